// Fuzz target: object data files on arbitrary XML, through the reference
// kernel. The object's class has a property and a record column of every
// value type, object-typed ones included, so nested data blocks create
// objects of the same class to whatever depth the file goes.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Utility/IVarList.h"
#include "Utility/ObjectXml.h"
#include "Utility/VarList.h"
#include "fuzz/FuzzFiles.h"
#include "refhost/lib/Kernel.h"

namespace {

const int kTypes[] = {VTYPE_INT, VTYPE_FLOAT, VTYPE_STRING, VTYPE_WIDESTR, VTYPE_OBJECT, VTYPE_INT64};
const char* const kNames[] = {"Int", "Float", "Str", "Wide", "Child", "Big"};

int DeclareItem(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int index = args.IntVal(0);
    for (int i = 0; i < 6; ++i) kernel->AddProperty(index, kNames[i], kTypes[i], false, "");
    kernel->AddRecord(index, "Bag", 6, 8, false);
    for (int col = 0; col < 6; ++col) kernel->SetRecordColType(index, "Bag", col, kTypes[col]);
    kernel->AddRecord(index, "Untyped", 2, 4, false);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::Scratch().Write("Data/Fuzz.xml", data, size);
    refhost::Kernel kernel(fuzz::Scratch().Path());
    kernel.AddClassCallback("item", "OnCreateClass", DeclareItem, 0);
    kernel.CreateClass("item");
    kernel.DefineConfig("ItemConfig", "item");
    const ObjectId obj = kernel.NewObject("item");
    LoadObjectFromXml(&kernel, obj, "Data\\Fuzz.xml");
    LoadObjectFromXmlElement(&kernel, obj, nullptr);
    // The record never holds more rows than its limit.
    if (kernel.GetRecordRows(obj, "Bag") > 8) std::abort();
    CVarList names;
    kernel.GetPropertyList(obj, names);
    return 0;
}
