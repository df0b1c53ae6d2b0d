// The kernel's object records: typed tables per object with a row limit, and
// the table helpers that public records share.
#include "refhost/lib/KernelImpl.h"

namespace refhost {

// ---- Tables ---------------------------------------------------------------------

Rows& ObjectData::Record(int index) {
    // The vector grows to the class's record count, and each new table starts with no rows.
    // Growing moves the existing tables, which invalidates Rows references taken earlier from this
    // object.
    if (static_cast<size_t>(index) >= records.size()) records.resize(cls->info.records.size());
    return records[index];
}

RecordRef FindRecordRef(Kernel::Impl& impl, const ObjectId& obj, const char* record) {
    RecordRef ref;
    if (record == nullptr) return ref;
    ObjectData* object = impl.Find(obj);
    if (object == nullptr) return ref;
    auto it = object->cls->recordIndex.find(std::string_view(record));
    if (it == object->cls->recordIndex.end()) return ref;
    ref.rows = &object->Record(it->second);
    // decl points into info.records, which a later DeclareRecord push_back can reallocate, so a
    // ref must not outlive the call.
    ref.decl = &object->cls->info.records[it->second];
    return ref;
}

Value* Cell(Rows& rows, const std::vector<int>& colTypes, int row, int col) {
    // Returns null for a negative index, a row past the end or a column past the column list.
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows.size() ||
        static_cast<size_t>(col) >= colTypes.size()) {
        return nullptr;
    }
    std::vector<Value>& cells = rows[row];
    // A row shorter than the column list is padded, and the next line then corrects the padded
    // cell's type.
    if (cells.size() < colTypes.size()) cells.resize(colTypes.size());
    Value& cell = cells[col];
    // A cell whose type differs from its column's, such as one in a column retyped by
    // SetRecordColType, is replaced by the column's default. If a column holding 7 is retyped to
    // string, the next read gives "".
    if (cell.type != colTypes[col]) cell = Value::Default(colTypes[col]);
    return &cell;
}

int InsertRow(Rows& rows, const std::vector<int>& colTypes, int maxRows, int row) {
    // The row limit is checked first, so a full table refuses even a valid position. The size is
    // widened to int64_t for the comparison with the signed maxRows.
    if (static_cast<int64_t>(rows.size()) >= maxRows) return -1;
    // row -1 appends, 0..size inserts before that index, and size itself also appends.
    if (row < -1 || row > static_cast<int>(rows.size())) return -1;
    std::vector<Value> cells;
    cells.reserve(colTypes.size());
    for (int type : colTypes) cells.push_back(Value::Default(type));
    // Inserting at row 1 of 3 rows puts the new row at index 1, shifts the old rows 1 and 2 to 2
    // and 3, and returns 1.
    const int at = row == -1 ? static_cast<int>(rows.size()) : row;
    rows.insert(rows.begin() + at, std::move(cells));
    return at;
}

// ---- Object records -------------------------------------------------------------

bool Kernel::FindRecord(const ObjectId& obj, const char* record) {
    calls_.Add("FindRecord", obj, record);
    // The lookup also grows the object's table vector when the class gained records.
    return static_cast<bool>(FindRecordRef(*impl_, obj, record));
}

bool Kernel::GetRecordList(const ObjectId& obj, IVarList& names) {
    calls_.Add("GetRecordList", obj);
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    // Names are appended in declaration order, and the list is not cleared first.
    for (const RecordDecl& decl : object->cls->info.records) names.AddString(decl.name.c_str());
    return true;
}

bool Kernel::QueryRecordFlag(const ObjectId& obj, const char* record) {
    calls_.Add("QueryRecordFlag", obj, record);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    // Reports the stored save flag, which DeclareRecord sets for save mode 2.
    return ref && ref.decl->save;
}

int Kernel::GetRecordCols(const ObjectId& obj, const char* record) {
    calls_.Add("GetRecordCols", obj, record);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    return ref ? ref.decl->cols : 0;
}

int Kernel::GetRecordRows(const ObjectId& obj, const char* record) {
    calls_.Add("GetRecordRows", obj, record);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    return ref ? static_cast<int>(ref.rows->size()) : 0;
}

int Kernel::GetRecordColType(const ObjectId& obj, const char* record, int col) {
    calls_.Add("GetRecordColType", obj, record, col);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    // Out-of-range columns give VTYPE_NONE, which is also the type of a column never typed.
    if (!ref || col < 0 || col >= ref.decl->cols) return VTYPE_NONE;
    return ref.decl->colTypes[col];
}

int Kernel::AddRecordRow(const ObjectId& obj, const char* record, int row) {
    calls_.Add("AddRecordRow", obj, record, row);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    if (!ref) return -1;
    // Returns -1 for a missing record, a full table or a bad position.
    return InsertRow(*ref.rows, ref.decl->colTypes, ref.decl->maxRows, row);
}

bool Kernel::ClearRecord(const ObjectId& obj, const char* record) {
    calls_.Add("ClearRecord", obj, record);
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    if (!ref) return false;
    // Only the rows go; the declaration and its column types remain.
    ref.rows->clear();
    return true;
}

namespace {
Value* ObjectCell(Kernel::Impl& impl, const ObjectId& obj, const char* record, int row, int col,
                  int type) {
    RecordRef ref = FindRecordRef(impl, obj, record);
    if (!ref) return nullptr;
    Value* cell = Cell(*ref.rows, ref.decl->colTypes, row, col);
    // The type is compared after Cell's reset, so asking for an int from a string column yields
    // null, and the caller answers with its own zero.
    return cell != nullptr && cell->type == type ? cell : nullptr;
}
}  // namespace

int32_t Kernel::QueryRecordInt(const ObjectId& obj, const char* record, int row, int col) {
    calls_.Add("QueryRecordInt", obj, record, row, col);
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_INT);
    return cell == nullptr ? 0 : cell->AsInt();
}

float Kernel::QueryRecordFloat(const ObjectId& obj, const char* record, int row, int col) {
    calls_.Add("QueryRecordFloat", obj, record, row, col);
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_FLOAT);
    return cell == nullptr ? 0.0f : cell->f;
}

const char* Kernel::QueryRecordString(const ObjectId& obj, const char* record, int row, int col) {
    calls_.Add("QueryRecordString", obj, record, row, col);
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_STRING);
    // The pointer refers to the cell's own string and is valid only until that cell changes or the
    // table's rows move.
    return cell == nullptr ? "" : cell->s.c_str();
}

const char16_t* Kernel::QueryRecordWideStr(const ObjectId& obj, const char* record, int row,
                                           int col) {
    calls_.Add("QueryRecordWideStr", obj, record, row, col);
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_WIDESTR);
    return cell == nullptr ? kEmptyWide : cell->w.c_str();
}

ObjectId Kernel::QueryRecordObject(const ObjectId& obj, const char* record, int row, int col) {
    calls_.Add("QueryRecordObject", obj, record, row, col);
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_OBJECT);
    return cell == nullptr ? ObjectId() : cell->o;
}

namespace {
bool SetCell(Kernel::Impl& impl, const ObjectId& obj, const char* record, int row, int col,
             Value value) {
    // The value's own type must equal the column's; nothing is converted.
    Value* cell = ObjectCell(impl, obj, record, row, col, value.type);
    if (cell == nullptr) return false;
    *cell = std::move(value);
    return true;
}
}  // namespace

bool Kernel::SetRecordInt(const ObjectId& obj, const char* record, int row, int col,
                          int32_t value) {
    // Record writes are logged as calls but, unlike property writes, leave no transcript entry and
    // notify no watcher.
    calls_.Add("SetRecordInt", obj, record, row, col, value);
    return SetCell(*impl_, obj, record, row, col, Value::Int(value));
}

bool Kernel::SetRecordFloat(const ObjectId& obj, const char* record, int row, int col,
                            float value) {
    calls_.Add("SetRecordFloat", obj, record, row, col, value);
    return SetCell(*impl_, obj, record, row, col, Value::Float(value));
}

bool Kernel::SetRecordString(const ObjectId& obj, const char* record, int row, int col,
                             const char* value) {
    calls_.Add("SetRecordString", obj, record, row, col, value);
    return SetCell(*impl_, obj, record, row, col, Value::String(value));
}

bool Kernel::SetRecordWideStr(const ObjectId& obj, const char* record, int row, int col,
                              const char16_t* value) {
    calls_.Add("SetRecordWideStr", obj, record, row, col, value);
    return SetCell(*impl_, obj, record, row, col, Value::Wide(value));
}

bool Kernel::SetRecordObject(const ObjectId& obj, const char* record, int row, int col,
                             const ObjectId& value) {
    calls_.Add("SetRecordObject", obj, record, row, col, value);
    return SetCell(*impl_, obj, record, row, col, Value::Object(value));
}

}  // namespace refhost
