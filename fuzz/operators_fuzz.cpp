// Fuzz target: comparison and update operators given as text, directly and
// through property access by text on a reference-kernel object with a
// property of every type.
//
// Input: an operator text, two ints, two floats, a property selector, two
// texts. Checked: an update that reports failure leaves its target as it
// was; comparisons of a value with itself agree with the operator's meaning.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Utility/IVarList.h"
#include "Utility/Operators.h"
#include "Utility/PropertyAccess.h"
#include "fuzz/FuzzInput.h"
#include "refhost/lib/Kernel.h"

namespace {

const char* const kOperators[] = {"==", ">=", "<=", ">", "<", "!=", "=", "+", "-", "*", "/"};
const char* const kProperties[] = {"Int", "Float", "Str", "Wide", "Obj", "Big", "Missing"};

void Direct(const char* op, int32_t a, int32_t b, float x, float y, const std::string& s,
            const std::string& t) {
    CompareInt(a, b, op);
    CompareFloat(x, y, op);
    CompareString(s, t, op);
    CompareWideStr(std::u16string(s.begin(), s.end()), std::u16string(t.begin(), t.end()), op);
    int32_t target = a;
    if (!ApplyInt(target, b, op) && target != a) std::abort();
    float real = x;
    const bool applied = ApplyFloat(real, y, op);
    if (!applied && std::memcmp(&real, &x, sizeof real) != 0) std::abort();

    // A value against itself: "==", ">=", "<=" hold, the others do not.
    if (op == nullptr) return;
    const bool reflexive = !std::strcmp(op, "==") || !std::strcmp(op, ">=") || !std::strcmp(op, "<=");
    const bool strict = !std::strcmp(op, ">") || !std::strcmp(op, "<") || !std::strcmp(op, "!=");
    if ((reflexive || strict) && CompareInt(a, a, op) != reflexive) std::abort();
    if ((reflexive || strict) && CompareString(s, s, op) != reflexive) std::abort();
}

int DeclareThing(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int index = args.IntVal(0);
    const int types[] = {VTYPE_INT, VTYPE_FLOAT, VTYPE_STRING, VTYPE_WIDESTR, VTYPE_OBJECT, VTYPE_INT64};
    for (int i = 0; i < 6; ++i) kernel->AddProperty(index, kProperties[i], types[i], false, "");
    return 1;
}

refhost::Kernel& SharedKernel() {
    static refhost::Kernel* kernel = [] {
        auto* made = new refhost::Kernel("");
        made->GetTranscript().SetEnabled(false);
        made->AddClassCallback("thing", "OnCreateClass", DeclareThing, 0);
        made->CreateClass("thing");
        return made;
    }();
    return *kernel;
}

void ThroughProperties(const char* op, const char* name, int32_t a, float x, const std::string& s,
                       const std::string& t) {
    refhost::Kernel& kernel = SharedKernel();
    const ObjectId one = kernel.NewObject("thing");
    const ObjectId two = kernel.NewObject("thing");
    SetPropertyInt(&kernel, one, name, a);
    SetPropertyFloat(&kernel, one, name, x);
    SetPropertyObject(&kernel, one, name, two);
    SetPropertyByText(&kernel, one, name, s.c_str());
    const std::u16string wide(t.begin(), t.end());
    SetPropertyByWideText(&kernel, two, name, wide.c_str());
    GetPropertyAsText(&kernel, one, name);
    CheckPropertyValue(&kernel, one, name, op, t.c_str());
    CheckPropertyValue(&kernel, one, name, op, nullptr);
    ComparePropertyValues(&kernel, one, two, name, op);
    const std::string before = GetPropertyAsText(&kernel, one, name);
    if (!ChangePropertyValue(&kernel, one, name, op, t.c_str()) &&
        GetPropertyAsText(&kernel, one, name) != before)
        std::abort();
    ChangePropertyValue(&kernel, one, name, op, nullptr);
    ChangePropertyValue(nullptr, one, name, op, "1");
    kernel.DestroyObject(one);
    kernel.DestroyObject(two);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint8_t choice = in.Byte();
    const int32_t a = in.I32();
    const int32_t b = in.I32();
    const float x = in.Float();
    const float y = in.Float();
    const char* name = kProperties[in.Pick(sizeof kProperties / sizeof kProperties[0])];
    const std::string s = in.Text();
    const std::string t = in.Text();
    // Half the inputs use a known operator (maybe in another letter case
    // or with a fuzzed suffix), half a fuzzed text.
    std::string op = choice < 128 ? std::string(kOperators[choice % 11]) : in.Text();
    if (choice >= 64 && choice < 128) op += in.Text();
    Direct(op.c_str(), a, b, x, y, s, t);
    ThroughProperties(op.c_str(), name, a, x, s, t);
    Direct(nullptr, a, b, x, y, s, t);
    return 0;
}
