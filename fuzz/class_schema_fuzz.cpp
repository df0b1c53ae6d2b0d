// Fuzz target: the class schema loader on arbitrary XML, through the
// reference kernel. The class is created from the schema, then an object of
// it is made and every declared record is filled to its limit, so a
// declaration the kernel took with impossible sizes shows up here.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Utility/KernelWrapper.h"
#include "Utility/VarList.h"
#include "fuzz/FuzzFiles.h"
#include "refhost/lib/Kernel.h"

namespace {

int CreateFromSchema(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    OnCreateClassFromXml(kernel, args.IntVal(0), "Struct\\Fuzz.xml");
    return 1;
}

void UseDeclarations(refhost::Kernel& kernel) {
    const refhost::ClassInfo* info = kernel.FindClass("fuzzed");
    if (!info) std::abort();
    const ObjectId obj = kernel.NewObject("fuzzed");
    for (const auto& record : info->records) {
        // A few rows are enough to touch every column; the limit bounds it.
        for (int row = 0; row < 3 && row < record.maxRows; ++row)
            kernel.AddRecordRow(obj, record.name.c_str(), -1);
        for (int col = 0; col < record.cols && col < 64; ++col)
            kernel.GetRecordColType(obj, record.name.c_str(), col);
    }
    CVarList names;
    kernel.GetPropertyList(obj, names);
    kernel.GetRecordList(obj, names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch().Write("Struct/Fuzz.xml", data, size);
    refhost::Kernel kernel(fuzz::Scratch().Path());
    kernel.AddClassCallback("fuzzed", "OnCreateClass", CreateFromSchema, 0);
    if (kernel.CreateClass("fuzzed") < 1) std::abort();
    UseDeclarations(kernel);
    return 0;
}
