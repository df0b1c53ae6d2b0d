/*
 * Copies a kernel object's properties, temporary data items and records into a flat variant list,
 * and back. Each saver first appends an int placeholder, then one entry group per kept name, then
 * overwrites the placeholder with the number of groups written, so names it filters out never
 * throw the count off. Loading walks the list with one SnapshotReader, passed in turn to
 * LoadProperties, LoadData and LoadRecords, the order in which SaveObjectToVarList writes the
 * sections. Each loader checks that its entries lie inside the list before taking them. The names
 * list is scratch space that all three savers reuse.
 */
#include "Utility/Extern.h"

#include <string>

#include "Utility/TextBasics.h"
#include "Utility/VarList.h"
#include "host/IKernel.h"

namespace {

// ---- Saving -----------------------------------------------------------------

void AppendPropertyValue(IKernel* kernel, const ObjectId& obj, const char* name, int type,
                         IVarList& out) {
    // The type comes from the kernel; any type outside the five handled ones still appends "" so
    // that the value keeps its place for the loader.
    switch (type) {
        case VTYPE_INT: out.AddInt(kernel->QueryInt(obj, name)); break;
        case VTYPE_FLOAT: out.AddFloat(kernel->QueryFloat(obj, name)); break;
        case VTYPE_STRING: out.AddString(kernel->QueryString(obj, name)); break;
        case VTYPE_WIDESTR: out.AddWideStr(kernel->QueryWideStr(obj, name)); break;
        case VTYPE_OBJECT: out.AddObject(kernel->QueryObject(obj, name)); break;
        default: out.AddString(""); break;
    }
}

void AppendDataValue(IKernel* kernel, const ObjectId& obj, const char* name, int type,
                     IVarList& out) {
    switch (type) {
        case VTYPE_INT: out.AddInt(kernel->QueryDataInt(obj, name)); break;
        case VTYPE_FLOAT: out.AddFloat(kernel->QueryDataFloat(obj, name)); break;
        case VTYPE_STRING: out.AddString(kernel->QueryDataString(obj, name)); break;
        case VTYPE_WIDESTR: out.AddWideStr(kernel->QueryDataWideStr(obj, name)); break;
        case VTYPE_OBJECT: out.AddObject(kernel->QueryDataObject(obj, name)); break;
        default: out.AddString(""); break;
    }
}

void AppendCell(IKernel* kernel, const ObjectId& obj, const char* record, int row, int col,
                int type, IVarList& out) {
    switch (type) {
        case VTYPE_INT: out.AddInt(kernel->QueryRecordInt(obj, record, row, col)); break;
        case VTYPE_FLOAT: out.AddFloat(kernel->QueryRecordFloat(obj, record, row, col)); break;
        case VTYPE_STRING: out.AddString(kernel->QueryRecordString(obj, record, row, col)); break;
        case VTYPE_WIDESTR: out.AddWideStr(kernel->QueryRecordWideStr(obj, record, row, col)); break;
        case VTYPE_OBJECT: out.AddObject(kernel->QueryRecordObject(obj, record, row, col)); break;
        default: out.AddString(""); break;
    }
}

// Appends a count placeholder; the answer is its index for SetInt.
uint64_t AddCountSlot(IVarList& out) {
    out.AddInt(0);
    // GetCount is at least 1 after the add, so subtracting 1 cannot underflow.
    return out.GetCount() - 1;
}

void SaveProperties(IKernel* kernel, const ObjectId& obj, CVarList& names, IVarList& out,
                    bool includeObjects, bool includeAll) {
    // names is shared with SaveData and SaveRecords, so it is emptied before each kernel listing
    // fills it.
    names.Clear();
    kernel->GetPropertyList(obj, names);
    const uint64_t slot = AddCountSlot(out);
    int32_t written = 0;
    for (uint64_t i = 0; i < names.GetCount(); ++i) {
        const char* name = names.StringVal(i);
        // A name dropped here appends nothing and is not counted: written, not names.GetCount(),
        // becomes the section's count.
        if (!includeAll && !kernel->QueryPropertyFlag(obj, name)) continue;
        const int type = kernel->GetPropertyType(obj, name);
        if (type == VTYPE_OBJECT && !includeObjects) continue;
        out.AddString(name);
        AppendPropertyValue(kernel, obj, name, type, out);
        ++written;
    }
    out.SetInt(slot, written);
}

void SaveData(IKernel* kernel, const ObjectId& obj, CVarList& names, IVarList& out,
              bool includeObjects) {
    names.Clear();
    kernel->GetDataList(obj, names);
    const uint64_t slot = AddCountSlot(out);
    int32_t written = 0;
    for (uint64_t i = 0; i < names.GetCount(); ++i) {
        const char* name = names.StringVal(i);
        const int type = kernel->GetDataType(obj, name);
        if (type == VTYPE_OBJECT && !includeObjects) continue;
        // The type code goes first because the loader creates missing data items with it.
        // Properties need no code, since the loader asks the kernel for their type.
        out.AddInt(type);
        out.AddString(name);
        AppendDataValue(kernel, obj, name, type, out);
        ++written;
    }
    out.SetInt(slot, written);
}

void SaveRecords(IKernel* kernel, const ObjectId& obj, CVarList& names, IVarList& out,
                 bool includeObjects, bool includeAll) {
    names.Clear();
    kernel->GetRecordList(obj, names);
    const uint64_t slot = AddCountSlot(out);
    int32_t written = 0;
    for (uint64_t i = 0; i < names.GetCount(); ++i) {
        const char* name = names.StringVal(i);
        if (!includeAll && !kernel->QueryRecordFlag(obj, name)) continue;
        const int cols = kernel->GetRecordCols(obj, name);
        const int rows = kernel->GetRecordRows(obj, name);
        out.AddString(name);
        // A negative row count from the kernel is stored as 0, and the row loop below then adds no
        // cells.
        out.AddInt(rows > 0 ? rows : 0);
        for (int row = 0; row < rows; ++row) {
            for (int col = 0; col < cols; ++col) {
                const int type = kernel->GetRecordColType(obj, name, col);
                if (type == VTYPE_OBJECT && !includeObjects) {
                    // The empty string keeps the cell's place, so the loader's row * cols + col
                    // indexing still lands on the right entries.
                    out.AddString("");
                } else {
                    AppendCell(kernel, obj, name, row, col, type, out);
                }
            }
        }
        // Every record that passes the flag test is counted, even one with no rows or columns.
        ++written;
    }
    out.SetInt(slot, written);
}

// ---- Loading ----------------------------------------------------------------

// The numbers of the location lines are fixed texts that readers of the
// server's logs search for; they do not follow this file's line numbers.
constexpr int kLineObjectMissing = 673;
constexpr int kLinePropertyMissing = 691;
constexpr int kLineRecordMissing = 809;

// Emits two Echo lines: the message, then the fixed location text built from line.
void Report(IKernel* kernel, const std::string& message, int line) {
    kernel->Echo(message.c_str());
    kernel->Echo(("..\\Utility\\Extern (" + std::to_string(line) + ")").c_str());
}


// Reads the snapshot front to back; every read is inside the list.
class SnapshotReader {
public:
    // count_ is fixed at construction. Has tests n <= count_ - pos_ rather than pos_ + n <=
    // count_, so a huge n such as a rows * cols product cannot wrap the sum and pass.
    explicit SnapshotReader(const IVarList& list) : list_(list), count_(list.GetCount()) {}

    // Whether entries [pos, pos + n) are all in the list.
    bool Has(uint64_t n) const { return pos_ <= count_ && n <= count_ - pos_; }
    uint64_t Pos() const { return pos_; }
    void Skip(uint64_t n) { pos_ += n; }

    // The int at the position taken as a count (a negative one counts as 0).
    uint64_t TakeCount() {
        const int32_t value = list_.IntVal(pos_++);
        return value > 0 ? static_cast<uint64_t>(value) : 0;
    }
    int32_t TakeInt() { return list_.IntVal(pos_++); }
    const char* TakeString() { return OrEmpty(list_.StringVal(pos_++)); }

    const IVarList& List() const { return list_; }

private:
    const IVarList& list_;
    const uint64_t count_;
    uint64_t pos_ = 0;
};

void WriteProperty(IKernel* kernel, const ObjectId& obj, const char* name, const IVarList& list,
                   uint64_t index) {
    // The type comes from the object's property, not from the list. An entry of another type reads
    // as that type's default under IVarList's rules, so a string entry for an int property writes
    // 0.
    switch (kernel->GetPropertyType(obj, name)) {
        case VTYPE_INT: kernel->SetInt(obj, name, list.IntVal(index)); break;
        case VTYPE_FLOAT: kernel->SetFloat(obj, name, list.FloatVal(index)); break;
        case VTYPE_STRING: kernel->SetString(obj, name, OrEmpty(list.StringVal(index))); break;
        case VTYPE_WIDESTR: kernel->SetWideStr(obj, name, OrEmpty(list.WideStrVal(index))); break;
        case VTYPE_OBJECT: kernel->SetObject(obj, name, list.ObjectVal(index)); break;
        default: break;
    }
}

void WriteData(IKernel* kernel, const ObjectId& obj, const char* name, int type,
               const IVarList& list, uint64_t index) {
    // Here the type is the snapshot's own code, the same one used when a missing item is created.
    switch (type) {
        case VTYPE_INT: kernel->SetDataInt(obj, name, list.IntVal(index)); break;
        case VTYPE_FLOAT: kernel->SetDataFloat(obj, name, list.FloatVal(index)); break;
        case VTYPE_STRING: kernel->SetDataString(obj, name, OrEmpty(list.StringVal(index))); break;
        case VTYPE_WIDESTR: kernel->SetDataWideStr(obj, name, OrEmpty(list.WideStrVal(index))); break;
        case VTYPE_OBJECT: kernel->SetDataObject(obj, name, list.ObjectVal(index)); break;
        default: break;
    }
}

void WriteCell(IKernel* kernel, const ObjectId& obj, const char* record, int row, int col,
               const IVarList& list, uint64_t index) {
    switch (kernel->GetRecordColType(obj, record, col)) {
        case VTYPE_INT: kernel->SetRecordInt(obj, record, row, col, list.IntVal(index)); break;
        case VTYPE_FLOAT: kernel->SetRecordFloat(obj, record, row, col, list.FloatVal(index)); break;
        case VTYPE_STRING:
            kernel->SetRecordString(obj, record, row, col, OrEmpty(list.StringVal(index)));
            break;
        case VTYPE_WIDESTR:
            kernel->SetRecordWideStr(obj, record, row, col, OrEmpty(list.WideStrVal(index)));
            break;
        case VTYPE_OBJECT: kernel->SetRecordObject(obj, record, row, col, list.ObjectVal(index)); break;
        default: break;
    }
}

// Each loader answers false when the list ended inside its section, which
// ends the reading.
bool LoadProperties(IKernel* kernel, const ObjectId& obj, SnapshotReader& in) {
    if (!in.Has(1)) return false;
    const uint64_t count = in.TakeCount();
    for (uint64_t i = 0; i < count; ++i) {
        // Both the name and the value entry must be present before either is taken.
        if (!in.Has(2)) return false;
        const char* name = in.TakeString();
        if (kernel->FindProperty(obj, name)) {
            WriteProperty(kernel, obj, name, in.List(), in.Pos());
        } else {
            Report(kernel, std::string("Property ") + name + " can't be found!", kLinePropertyMissing);
        }
        // The value entry is skipped whether or not it was written, so a missing property costs
        // only its own pair and the next name is read from the right place.
        in.Skip(1);
    }
    return true;
}

bool LoadData(IKernel* kernel, const ObjectId& obj, SnapshotReader& in) {
    if (!in.Has(1)) return false;
    const uint64_t count = in.TakeCount();
    for (uint64_t i = 0; i < count; ++i) {
        // Three entries are needed: the type code, the name and the value.
        if (!in.Has(3)) return false;
        const int type = in.TakeInt();
        const char* name = in.TakeString();
        // AddData runs only for a missing item; an existing item is written through the setter of
        // the snapshot's type, whatever its own type is.
        if (!kernel->FindData(obj, name)) kernel->AddData(obj, name, type);
        WriteData(kernel, obj, name, type, in.List(), in.Pos());
        in.Skip(1);
    }
    return true;
}

// One record at the reader's position. False when reading must stop: the
// record is missing on the object, or its entries run past the list's end.
bool LoadRecord(IKernel* kernel, const ObjectId& obj, SnapshotReader& in) {
    if (!in.Has(2)) return false;
    const char* name = in.TakeString();
    if (!kernel->FindRecord(obj, name)) {
        Report(kernel, std::string("Record ") + name + " can't be found!", kLineRecordMissing);
        // The row count has not been read, and the cell count depends on this record's column
        // count, which is unknown, so the next record's position cannot be found.
        return false;
    }
    // rows is at most INT32_MAX because TakeCount reads a 32-bit int.
    const uint64_t rows = in.TakeCount();
    const int colCount = kernel->GetRecordCols(obj, name);
    const uint64_t cols = colCount > 0 ? static_cast<uint64_t>(colCount) : 0;
    // rows < 2^31 and cols < 2^31: the product fits in 64 bits.
    if (!in.Has(rows * cols)) return false;
    // Clearing comes only after the size check, so a record whose cells run past the list's end
    // keeps its old contents.
    kernel->ClearRecord(obj, name);
    // With zero columns no rows are added, even when the snapshot counted some; the Skip below
    // then moves by 0.
    for (uint64_t row = 0; cols > 0 && row < rows; ++row) {
        // A kernel whose ClearRecord removes the rows would refuse the cell
        // writes: give the record the row first.
        if (kernel->GetRecordRows(obj, name) <= static_cast<int64_t>(row)) {
            kernel->AddRecordRow(obj, name, -1);
        }
        for (uint64_t col = 0; col < cols; ++col) {
            // Cells are read in place without moving the reader: row 1, column 2 of a 3-column
            // record is entry Pos() + 5.
            WriteCell(kernel, obj, name, static_cast<int>(row), static_cast<int>(col), in.List(),
                      in.Pos() + row * cols + col);
        }
    }
    // One skip over all n x c cells leaves the reader at the next record's name.
    in.Skip(rows * cols);
    return true;
}

void LoadRecords(IKernel* kernel, const ObjectId& obj, SnapshotReader& in) {
    if (!in.Has(1)) return;
    const uint64_t count = in.TakeCount();
    for (uint64_t i = 0; i < count; ++i) {
        // A missing or truncated record ends the whole records section.
        if (!LoadRecord(kernel, obj, in)) return;
    }
}

}  // namespace

bool SaveObjectToVarList(IKernel* kernel, const ObjectId& obj, IVarList& out, bool includeObjects,
                         bool includeAll) {
    // The existence check comes before anything is appended, so a false answer leaves out
    // unchanged.
    if (kernel == nullptr || !kernel->Exists(obj)) return false;
    CVarList names;
    SaveProperties(kernel, obj, names, out, includeObjects, includeAll);
    SaveData(kernel, obj, names, out, includeObjects);
    SaveRecords(kernel, obj, names, out, includeObjects, includeAll);
    return true;
}

bool LoadObjectFromVarList(IKernel* kernel, const ObjectId& obj, const IVarList& list) {
    if (kernel == nullptr) return false;
    if (!kernel->Exists(obj)) {
        Report(kernel, "Object is not exists!", kLineObjectMissing);
        return false;
    }
    SnapshotReader in(list);
    // Records are read only when both earlier sections were complete. A truncated list still
    // answers true, because the object exists.
    if (LoadProperties(kernel, obj, in) && LoadData(kernel, obj, in)) LoadRecords(kernel, obj, in);
    return true;
}
