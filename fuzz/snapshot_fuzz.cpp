// Fuzz target: object snapshots. A variant list decoded from the input is
// loaded into a reference-kernel object (LoadObjectFromVarList); the object
// is then saved, the save loaded into a fresh object and saved again.
// Checked: the two saves are identical, entry by entry, and the record never
// holds more rows than its limit. The decoded list also goes through the
// list's copy operations.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Utility/Extern.h"
#include "Utility/IVarList.h"
#include "Utility/VarList.h"
#include "fuzz/FuzzInput.h"
#include "refhost/lib/Kernel.h"

namespace {

// Only the first six names are declared as properties, and "Items" and "Empty" as records; "Temp",
// "Missing" and "" name nothing on the class, so decoded entries that pick them reach the loader's
// unknown-name paths.
const char* const kNames[] = {"Int", "Float", "Str", "Wide", "Obj", "Big", "Items",
                              "Empty", "Temp", "Missing", ""};
constexpr size_t kMaxEntries = 512;

// Runs as the class's "OnCreateClass" handler with the class index as the first int of args.
// Properties at even positions (Int, Str, Obj) get true as the save flag, and each "Items" column
// takes the type of the property at the same position.
int DeclareBox(IKernel* kernel, const ObjectId&, const ObjectId&, const IVarList& args) {
    const int index = args.IntVal(0);
    const int types[] = {VTYPE_INT, VTYPE_FLOAT, VTYPE_STRING, VTYPE_WIDESTR, VTYPE_OBJECT, VTYPE_INT64};
    for (int i = 0; i < 6; ++i) kernel->AddProperty(index, kNames[i], types[i], i % 2 == 0, "");
    kernel->AddRecord(index, "Items", 6, 16, true);
    for (int col = 0; col < 6; ++col) kernel->SetRecordColType(index, "Items", col, types[col]);
    kernel->AddRecord(index, "Empty", 1, 2, false);
    return 1;
}

// Each op byte picks an entry kind by op % 9; decoding stops when the input runs out or the list
// reaches kMaxEntries.
void Decode(fuzz::FuzzInput& in, CVarList& list) {
    while (!in.Empty() && list.GetCount() < kMaxEntries) {
        const uint8_t op = in.Byte();
        switch (op % 9) {
        // Small signed values from -5 to 5, e.g. byte 0xFB gives int8 -5 and -5 % 6 = -5.
        case 0: list.AddInt(static_cast<int8_t>(in.Byte()) % 6); break;  // counts, rows, types
        case 1: list.AddInt(in.I32()); break;
        case 2: list.AddFloat(in.Float()); break;
        case 3: list.AddString(kNames[in.Pick(sizeof kNames / sizeof kNames[0])]); break;
        case 4: list.AddString(in.Text().c_str()); break;
        case 5: list.AddWideStr(in.WideText().c_str()); break;
        case 6: list.AddObject(ObjectId{in.Byte() % 4u, in.Byte() % 3u}); break;
        // The shift places the value above 32 bits, so an int64 entry differs from any int entry.
        case 7: list.AddInt64(static_cast<int64_t>(in.U32()) << 16); break;
        default: {
            const std::string bytes = in.Text();
            list.AddUserData(bytes.data(), bytes.size());
        }
        }
    }
}

// Floats are compared bit for bit, so a NaN matches itself and 0.0 does not match -0.0; entries of
// other types (int64, user data) pass on type alone.
bool SameEntry(const IVarList& a, const IVarList& b, uint64_t i) {
    if (a.GetType(i) != b.GetType(i)) return false;
    switch (a.GetType(i)) {
    case VTYPE_INT: return a.IntVal(i) == b.IntVal(i);
    case VTYPE_FLOAT: {
        const float x = a.FloatVal(i), y = b.FloatVal(i);
        return std::memcmp(&x, &y, sizeof x) == 0;
    }
    case VTYPE_STRING: return std::strcmp(a.StringVal(i), b.StringVal(i)) == 0;
    case VTYPE_WIDESTR: return std::u16string(a.WideStrVal(i)) == b.WideStrVal(i);
    case VTYPE_OBJECT: return a.ObjectVal(i) == b.ObjectVal(i);
    default: return true;
    }
}

void CheckSame(const IVarList& a, const IVarList& b) {
    if (a.GetCount() != b.GetCount()) std::abort();
    for (uint64_t i = 0; i < a.GetCount(); ++i)
        if (!SameEntry(a, b, i)) std::abort();
}

void ListCopies(const CVarList& list, uint64_t start, uint64_t count) {
    CVarList copy(list);
    CheckSame(list, copy);
    CVarList part;
    part.Append(list, start, count);
    copy.Concat(part);
    copy = part;
    copy.Clear();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    // These two bytes choose the slice that ListCopies appends, and they may run past the list's
    // end.
    const uint64_t start = in.Byte();
    const uint64_t count = in.Byte();
    CVarList list;
    Decode(in, list);
    ListCopies(list, start, count);

    refhost::Kernel kernel("");
    // The handler is registered before CreateClass so that the class gets its properties and
    // records.
    kernel.AddClassCallback("box", "OnCreateClass", DeclareBox, 0);
    kernel.CreateClass("box");
    const ObjectId first = kernel.NewObject("box");
    const ObjectId second = kernel.NewObject("box");
    const ObjectId third = kernel.NewObject("box");
    LoadObjectFromVarList(&kernel, first, list);
    // This id was never created by NewObject.
    LoadObjectFromVarList(&kernel, ObjectId{99, 99}, list);
    // "Items" was declared with at most 16 rows.
    if (kernel.GetRecordRows(first, "Items") > 16) std::abort();

    CVarList saved;
    if (!SaveObjectToVarList(&kernel, first, saved, true, true)) std::abort();
    LoadObjectFromVarList(&kernel, second, saved);
    CVarList again;
    SaveObjectToVarList(&kernel, second, again, true, true);
    // The second save must match the first, entry by entry.
    CheckSame(saved, again);

    CVarList flagged;
    // Saved with both flags false and loaded into the third object with no check, only to run
    // those paths.
    SaveObjectToVarList(&kernel, first, flagged, false, false);
    LoadObjectFromVarList(&kernel, third, flagged);
    return 0;
}
