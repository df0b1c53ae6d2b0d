// The kernel's typed values: properties (with their watches), temporary data
// items, object records and public spaces with their records.
#include <cstring>
#include <string_view>
#include <utility>

#include "refhost/lib/KernelImpl.h"

namespace refhost {

namespace {
// Stores the kernel's typed per-object values and its public tables. Properties and records are
// declared by an object's class and found by name through the class's index maps. FindPropertyRef
// and FindRecordRef resolve them to per-object storage that grows lazily to the class's current
// size. Temporary data items are added and removed per object, keep the type chosen at AddData,
// and are found by linear search. Public spaces are named groups of tables with fixed column types
// and a row cap. Writes demand the stored type exactly, and typed queries that fail return zero,
// an empty string or kEmptyWide, a static empty wide string whose pointer stays valid.
const char16_t kEmptyWide[] = u"";
}

// ---- Lookups --------------------------------------------------------------------

PropertySlot* ObjectData::Slot(int index) {
    // An index at or past the end means slots are missing, so the whole vector grows to the
    // class's current property count; index must be below that count, as indexes from
    // propertyIndex are.
    if (static_cast<size_t>(index) >= properties.size()) {
        // The class gained properties after this object was made.
        const size_t old = properties.size();
        // Resizing may move the vector, so slot pointers taken earlier for this object are not
        // valid after it grows.
        properties.resize(cls->info.properties.size());
        for (size_t k = old; k < properties.size(); ++k) {
            // New slots take the default of their declared type, so typed reads find the declared
            // type.
            properties[k].value = Value::Default(cls->info.properties[k].type);
        }
    }
    return &properties[index];
}

Rows& ObjectData::Record(int index) {
    // Records grow the same way; the new entries start with no rows.
    if (static_cast<size_t>(index) >= records.size()) records.resize(cls->info.records.size());
    return records[index];
}

Value* ObjectData::FindData(const char* name) {
    // Linear search; AddData refuses duplicate names, so the first match is the only one.
    for (auto& item : data) {
        if (item.first == name) return &item.second;
    }
    return nullptr;
}

PropertyRef FindPropertyRef(Kernel::Impl& impl, const ObjectId& obj, const char* name) {
    PropertyRef ref;
    // A default PropertyRef tests false; it is returned for a null name, an unknown object or a
    // name the class does not declare.
    if (name == nullptr) return ref;
    ObjectData* object = impl.Find(obj);
    if (object == nullptr) return ref;
    auto it = object->cls->propertyIndex.find(std::string_view(name));
    if (it == object->cls->propertyIndex.end()) return ref;
    ref.object = object;
    // Slot creates the slot if the object predates this declaration, so a found name always yields
    // a usable slot.
    ref.slot = object->Slot(it->second);
    ref.decl = &object->cls->info.properties[it->second];
    return ref;
}

RecordRef FindRecordRef(Kernel::Impl& impl, const ObjectId& obj, const char* record) {
    RecordRef ref;
    if (record == nullptr) return ref;
    ObjectData* object = impl.Find(obj);
    if (object == nullptr) return ref;
    auto it = object->cls->recordIndex.find(std::string_view(record));
    if (it == object->cls->recordIndex.end()) return ref;
    // Record may grow the object's record list first, as Slot does for properties.
    ref.rows = &object->Record(it->second);
    ref.decl = &object->cls->info.records[it->second];
    return ref;
}

Value* Cell(Rows& rows, const std::vector<int>& colTypes, int row, int col) {
    // An out-of-range row or column gives null; columns are bounded by colTypes, not by the row's
    // own length.
    if (row < 0 || col < 0 || static_cast<size_t>(row) >= rows.size() ||
        static_cast<size_t>(col) >= colTypes.size()) {
        return nullptr;
    }
    std::vector<Value>& cells = rows[row];
    // Short rows are padded to the column count on access, so even a read can change the table.
    if (cells.size() < colTypes.size()) cells.resize(colTypes.size());
    Value& cell = cells[col];
    // A cell holding another type is reset to the column's default, so a returned cell always has
    // the column type; ObjectCell's type check relies on this.
    if (cell.type != colTypes[col]) cell = Value::Default(colTypes[col]);
    return &cell;
}

int InsertRow(Rows& rows, const std::vector<int>& colTypes, int maxRows, int row) {
    // The cap is checked first, so a full table refuses even a valid position, and a maxRows of 0
    // or less refuses every insert.
    if (static_cast<int64_t>(rows.size()) >= maxRows) return -1;
    // Row -1 appends; 0 through size inserts before that row, and anything else fails with -1.
    if (row < -1 || row > static_cast<int>(rows.size())) return -1;
    std::vector<Value> cells;
    cells.reserve(colTypes.size());
    for (int type : colTypes) cells.push_back(Value::Default(type));
    // Example: with 3 rows, -1 gives index 3, while 1 inserts at 1 and moves old rows 1 and 2 to 2
    // and 3; the new row's index is returned.
    const int at = row == -1 ? static_cast<int>(rows.size()) : row;
    rows.insert(rows.begin() + at, std::move(cells));
    return at;
}

// ---- Property writes ------------------------------------------------------------

void Kernel::RecordSet(const ObjectId& obj, const char* name, const Value& value) {
    // Builds a Set event for the transcript; the callers here check transcript_.Enabled() first,
    // so no event is built when it is off.
    Event event;
    event.kind = EventKind::Set;
    event.object = obj;
    event.name = name;
    event.value = value;
    transcript_.Record(std::move(event));
}

bool Kernel::WriteProperty(const ObjectId& obj, const char* name, const Value& value,
                           bool record) {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // The value type must equal the declared type exactly, with no conversion, so SetFloat on an
    // int property returns false.
    if (!ref || ref.decl->type != value.type) return false;
    const uint32_t watch = ref.slot->watch;
    // With no watch on this slot or no watcher there is no one to notify, so the value is simply
    // stored.
    if (watch == 0 || watcher_ == nullptr) {
        ref.slot->value = value;
        if (record && transcript_.Enabled()) RecordSet(obj, name, value);
        return true;
    }
    // The old value is moved out rather than copied, since the slot is overwritten on the next
    // line.
    const Value old = std::move(ref.slot->value);
    ref.slot->value = value;
    // The Set event is recorded before the handler runs, so any writes the handler makes appear
    // after it in the transcript.
    if (record && transcript_.Enabled()) RecordSet(obj, name, value);
    // The slot may move while the handler runs; only copies are used now.
    watcher_->OnWatchedWrite(obj, name, old.ToVarValue(), watch);
    // Returns true once the value is stored, whatever the handler does.
    return true;
}

bool Kernel::WriteInt(const ObjectId& obj, const char* name, int32_t value, bool increment,
                      bool record) {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // Only int properties qualify; HostSet also sends int values here.
    if (!ref || ref.decl->type != VTYPE_INT) return false;
    const int32_t old = ref.slot->value.AsInt();
    // Adds in unsigned arithmetic so overflow wraps rather than being undefined: 2147483647 plus 1
    // gives -2147483648.
    const int32_t now = increment ? static_cast<int32_t>(static_cast<uint32_t>(old) +
                                                         static_cast<uint32_t>(value))
                                  : value;
    // The type was checked above, so writing the int member directly keeps the slot consistent.
    ref.slot->value.i = now;
    if (record && transcript_.Enabled()) RecordSet(obj, name, Value::Int(now));
    // The old int is already at hand, so the handler's old value is built directly rather than
    // converted from a Value.
    if (ref.slot->watch != 0 && watcher_ != nullptr) {
        VarValue oldValue;
        oldValue.typeWord = VTYPE_INT;
        oldValue.value.intValue = old;
        watcher_->OnWatchedWrite(obj, name, oldValue, ref.slot->watch);
    }
    return true;
}

bool Kernel::SetInt(const ObjectId& obj, const char* name, int32_t value) {
    // Public setters log the call and pass record true so the write reaches the transcript; the
    // work happens in WriteInt and WriteProperty.
    if (callLogEnabled_) LogCall("SetInt", {LogText(obj), LogText(name), LogInt(value)});
    return WriteInt(obj, name, value, false, true);
}

bool Kernel::IncInt(const ObjectId& obj, const char* name, int32_t delta) {
    if (callLogEnabled_) LogCall("IncInt", {LogText(obj), LogText(name), LogInt(delta)});
    return WriteInt(obj, name, delta, true, true);
}

bool Kernel::SetFloat(const ObjectId& obj, const char* name, float value) {
    if (callLogEnabled_) LogCall("SetFloat", {LogText(obj), LogText(name), LogFloat(value)});
    return WriteProperty(obj, name, Value::Float(value), true);
}

bool Kernel::SetString(const ObjectId& obj, const char* name, const char* value) {
    if (callLogEnabled_) LogCall("SetString", {LogText(obj), LogText(name), LogText(value)});
    return WriteProperty(obj, name, Value::String(value), true);
}

bool Kernel::SetWideStr(const ObjectId& obj, const char* name, const char16_t* value) {
    if (callLogEnabled_) LogCall("SetWideStr", {LogText(obj), LogText(name), LogText(value)});
    return WriteProperty(obj, name, Value::Wide(value), true);
}

bool Kernel::SetObject(const ObjectId& obj, const char* name, const ObjectId& value) {
    if (callLogEnabled_) LogCall("SetObject", {LogText(obj), LogText(name), LogText(value)});
    return WriteProperty(obj, name, Value::Object(value), true);
}

bool Kernel::HostSet(const ObjectId& obj, const char* name, const Value& value) {
    // Host writes pass record false: they still fire watches but leave no Set event in the
    // transcript.
    if (value.type == VTYPE_INT) return WriteInt(obj, name, value.AsInt(), false, false);
    return WriteProperty(obj, name, value, false);
}

Value Kernel::HostGet(const ObjectId& obj, const char* name) const {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // No type check and no logging; an unknown property gives an empty Value, and the result is a
    // copy.
    return ref ? ref.slot->value : Value();
}

// ---- Property reads -------------------------------------------------------------

int32_t Kernel::QueryInt(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryInt", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // A missing property and a type mismatch both give 0, as the queries below give their own
    // empty results.
    return ref && ref.decl->type == VTYPE_INT ? ref.slot->value.AsInt() : 0;
}

float Kernel::QueryFloat(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryFloat", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_FLOAT ? ref.slot->value.f : 0.0f;
}

const char16_t* Kernel::QueryWideStr(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryWideStr", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // The pointer refers into the stored string, so a later write to this property can invalidate
    // it; the fallback kEmptyWide never changes.
    return ref && ref.decl->type == VTYPE_WIDESTR ? ref.slot->value.w.c_str() : kEmptyWide;
}

const char* Kernel::QueryString(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryString", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_STRING ? ref.slot->value.s.c_str() : "";
}

ObjectId Kernel::QueryObject(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryObject", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_OBJECT ? ref.slot->value.o : ObjectId();
}

bool Kernel::FindProperty(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("FindProperty", {LogText(obj), LogText(name)});
    return static_cast<bool>(FindPropertyRef(*impl_, obj, name));
}

int Kernel::GetPropertyType(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("GetPropertyType", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref ? ref.decl->type : VTYPE_NONE;
}

bool Kernel::QueryPropertyFlag(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryPropertyFlag", {LogText(obj), LogText(name)});
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // Reports the declaration's save flag; an unknown property gives false.
    return ref && ref.decl->save;
}

bool Kernel::GetPropertyList(const ObjectId& obj, IVarList& names) {
    if (callLogEnabled_) LogCall("GetPropertyList", {LogText(obj)});
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    // Names are appended in declaration order and names is not cleared first, so entries already
    // in the list remain.
    for (const PropertyDecl& decl : object->cls->info.properties) names.AddString(decl.name.c_str());
    return true;
}

// ---- Watches --------------------------------------------------------------------

bool Kernel::SetWatch(const ObjectId& obj, const char* property, uint32_t watchId) {
    PropertyRef ref = FindPropertyRef(*impl_, obj, property);
    if (!ref) return false;
    // The watch belongs to this object's slot only; a watchId of 0 turns notification off, since
    // writes notify only when watch is nonzero.
    ref.slot->watch = watchId;
    return true;
}

uint32_t Kernel::GetWatch(const ObjectId& obj, const char* property) const {
    PropertyRef ref = FindPropertyRef(*impl_, obj, property);
    // 0 stands both for no watch and for an unknown property.
    return ref ? ref.slot->watch : 0;
}

// ---- Temporary data -------------------------------------------------------------

void Kernel::RecordData(const ObjectId& obj, const char* name, const char* op,
                        const Value& value) {
    Event event;
    event.kind = EventKind::Data;
    event.object = obj;
    event.name = name;
    // op is one of the literals add, remove or set passed by the methods below.
    event.op = op;
    event.value = value;
    transcript_.Record(std::move(event));
}

bool Kernel::FindData(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("FindData", {LogText(obj), LogText(name)});
    ObjectData* object = impl_->Find(obj);
    return object != nullptr && name != nullptr && object->FindData(name) != nullptr;
}

bool Kernel::AddData(const ObjectId& obj, const char* name, int type) {
    if (callLogEnabled_) LogCall("AddData", {LogText(obj), LogText(name), LogInt(type)});
    ObjectData* object = impl_->Find(obj);
    // Null or empty names and types that IsStorableType rejects are refused; the type fixed here
    // binds every later write.
    if (object == nullptr || name == nullptr || *name == 0 || !IsStorableType(type)) return false;
    // A duplicate name fails and leaves the existing item unchanged.
    if (object->FindData(name) != nullptr) return false;
    object->data.emplace_back(name, Value::Default(type));
    if (transcript_.Enabled()) RecordData(obj, name, "add", Value::Default(type));
    return true;
}

bool Kernel::RemoveData(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("RemoveData", {LogText(obj), LogText(name)});
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return false;
    for (auto it = object->data.begin(); it != object->data.end(); ++it) {
        if (it->first == name) {
            // Erasing keeps the remaining items in order, which GetDataList reports.
            object->data.erase(it);
            if (transcript_.Enabled()) RecordData(obj, name, "remove", Value());
            return true;
        }
    }
    return false;
}

bool Kernel::WriteData(const ObjectId& obj, const char* name, const Value& value) {
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return false;
    Value* item = object->FindData(name);
    // Writing an item not yet added, or one of another type, fails; the type from AddData never
    // changes.
    if (item == nullptr || item->type != value.type) return false;
    *item = value;
    if (transcript_.Enabled()) RecordData(obj, name, "set", value);
    return true;
}

bool Kernel::SetDataInt(const ObjectId& obj, const char* name, int32_t value) {
    if (callLogEnabled_) LogCall("SetDataInt", {LogText(obj), LogText(name), LogInt(value)});
    return WriteData(obj, name, Value::Int(value));
}

bool Kernel::SetDataFloat(const ObjectId& obj, const char* name, float value) {
    if (callLogEnabled_) LogCall("SetDataFloat", {LogText(obj), LogText(name), LogFloat(value)});
    return WriteData(obj, name, Value::Float(value));
}

bool Kernel::SetDataString(const ObjectId& obj, const char* name, const char* value) {
    if (callLogEnabled_) LogCall("SetDataString", {LogText(obj), LogText(name), LogText(value)});
    return WriteData(obj, name, Value::String(value));
}

bool Kernel::SetDataWideStr(const ObjectId& obj, const char* name, const char16_t* value) {
    if (callLogEnabled_) LogCall("SetDataWideStr", {LogText(obj), LogText(name), LogText(value)});
    return WriteData(obj, name, Value::Wide(value));
}

bool Kernel::SetDataObject(const ObjectId& obj, const char* name, const ObjectId& value) {
    if (callLogEnabled_) LogCall("SetDataObject", {LogText(obj), LogText(name), LogText(value)});
    return WriteData(obj, name, Value::Object(value));
}

Value Kernel::HostGetData(const ObjectId& obj, const char* name) const {
    // Returns a copy with no logging or transcript entry; an unknown item gives an empty Value.
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return Value();
    const Value* item = object->FindData(name);
    return item == nullptr ? Value() : *item;
}

namespace {
const Value* TypedData(Kernel::Impl& impl, const ObjectId& obj, const char* name, int type) {
    ObjectData* object = impl.Find(obj);
    if (object == nullptr || name == nullptr) return nullptr;
    const Value* item = object->FindData(name);
    // An item of another type counts as missing, so the typed queries below return their empty
    // results.
    return item != nullptr && item->type == type ? item : nullptr;
}
}  // namespace

int32_t Kernel::QueryDataInt(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryDataInt", {LogText(obj), LogText(name)});
    const Value* item = TypedData(*impl_, obj, name, VTYPE_INT);
    return item == nullptr ? 0 : item->AsInt();
}

float Kernel::QueryDataFloat(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryDataFloat", {LogText(obj), LogText(name)});
    const Value* item = TypedData(*impl_, obj, name, VTYPE_FLOAT);
    return item == nullptr ? 0.0f : item->f;
}

const char* Kernel::QueryDataString(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryDataString", {LogText(obj), LogText(name)});
    const Value* item = TypedData(*impl_, obj, name, VTYPE_STRING);
    return item == nullptr ? "" : item->s.c_str();
}

const char16_t* Kernel::QueryDataWideStr(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryDataWideStr", {LogText(obj), LogText(name)});
    const Value* item = TypedData(*impl_, obj, name, VTYPE_WIDESTR);
    return item == nullptr ? kEmptyWide : item->w.c_str();
}

ObjectId Kernel::QueryDataObject(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("QueryDataObject", {LogText(obj), LogText(name)});
    const Value* item = TypedData(*impl_, obj, name, VTYPE_OBJECT);
    return item == nullptr ? ObjectId() : item->o;
}

bool Kernel::GetDataList(const ObjectId& obj, IVarList& names) {
    if (callLogEnabled_) LogCall("GetDataList", {LogText(obj)});
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    // Names come out in the order the items were added, without removed ones.
    for (const auto& item : object->data) names.AddString(item.first.c_str());
    return true;
}

int Kernel::GetDataType(const ObjectId& obj, const char* name) {
    if (callLogEnabled_) LogCall("GetDataType", {LogText(obj), LogText(name)});
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return VTYPE_NONE;
    const Value* item = object->FindData(name);
    return item == nullptr ? VTYPE_NONE : item->type;
}

// ---- Object records -------------------------------------------------------------

bool Kernel::FindRecord(const ObjectId& obj, const char* record) {
    if (callLogEnabled_) LogCall("FindRecord", {LogText(obj), LogText(record)});
    return static_cast<bool>(FindRecordRef(*impl_, obj, record));
}

bool Kernel::GetRecordList(const ObjectId& obj, IVarList& names) {
    if (callLogEnabled_) LogCall("GetRecordList", {LogText(obj)});
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    for (const RecordDecl& decl : object->cls->info.records) names.AddString(decl.name.c_str());
    return true;
}

bool Kernel::QueryRecordFlag(const ObjectId& obj, const char* record) {
    if (callLogEnabled_) LogCall("QueryRecordFlag", {LogText(obj), LogText(record)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    return ref && ref.decl->save;
}

int Kernel::GetRecordCols(const ObjectId& obj, const char* record) {
    if (callLogEnabled_) LogCall("GetRecordCols", {LogText(obj), LogText(record)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    // The column count comes from the declaration and does not depend on how many rows exist.
    return ref ? ref.decl->cols : 0;
}

int Kernel::GetRecordRows(const ObjectId& obj, const char* record) {
    if (callLogEnabled_) LogCall("GetRecordRows", {LogText(obj), LogText(record)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    // 0 covers both an empty record and an unknown one; FindRecord tells them apart.
    return ref ? static_cast<int>(ref.rows->size()) : 0;
}

int Kernel::GetRecordColType(const ObjectId& obj, const char* record, int col) {
    if (callLogEnabled_) LogCall("GetRecordColType", {LogText(obj), LogText(record), LogInt(col)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    // Columns are bounded by the declared cols; out of range gives VTYPE_NONE.
    if (!ref || col < 0 || col >= ref.decl->cols) return VTYPE_NONE;
    return ref.decl->colTypes[col];
}

int Kernel::AddRecordRow(const ObjectId& obj, const char* record, int row) {
    if (callLogEnabled_) LogCall("AddRecordRow", {LogText(obj), LogText(record), LogInt(row)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    if (!ref) return -1;
    // Returns the new row's index, or -1 for an unknown record, a full record or a bad position.
    return InsertRow(*ref.rows, ref.decl->colTypes, ref.decl->maxRows, row);
}

bool Kernel::ClearRecord(const ObjectId& obj, const char* record) {
    if (callLogEnabled_) LogCall("ClearRecord", {LogText(obj), LogText(record)});
    RecordRef ref = FindRecordRef(*impl_, obj, record);
    if (!ref) return false;
    // Only the rows go; the column layout stays declared, so AddRecordRow works afterwards.
    ref.rows->clear();
    return true;
}

namespace {
Value* ObjectCell(Kernel::Impl& impl, const ObjectId& obj, const char* record, int row, int col,
                  int type) {
    RecordRef ref = FindRecordRef(impl, obj, record);
    if (!ref) return nullptr;
    Value* cell = Cell(*ref.rows, ref.decl->colTypes, row, col);
    // Cell has already given the cell its column's type, so this compares the requested type with
    // the column type, and a mismatched query or write gets null.
    return cell != nullptr && cell->type == type ? cell : nullptr;
}
}  // namespace

int32_t Kernel::QueryRecordInt(const ObjectId& obj, const char* record, int row, int col) {
    if (callLogEnabled_) {
        LogCall("QueryRecordInt", {LogText(obj), LogText(record), LogInt(row), LogInt(col)});
    }
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_INT);
    // Missing or wrong-typed cells read as 0, as the record queries below read as their empty
    // results.
    return cell == nullptr ? 0 : cell->AsInt();
}

float Kernel::QueryRecordFloat(const ObjectId& obj, const char* record, int row, int col) {
    if (callLogEnabled_) {
        LogCall("QueryRecordFloat", {LogText(obj), LogText(record), LogInt(row), LogInt(col)});
    }
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_FLOAT);
    return cell == nullptr ? 0.0f : cell->f;
}

const char* Kernel::QueryRecordString(const ObjectId& obj, const char* record, int row, int col) {
    if (callLogEnabled_) {
        LogCall("QueryRecordString", {LogText(obj), LogText(record), LogInt(row), LogInt(col)});
    }
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_STRING);
    return cell == nullptr ? "" : cell->s.c_str();
}

const char16_t* Kernel::QueryRecordWideStr(const ObjectId& obj, const char* record, int row,
                                           int col) {
    if (callLogEnabled_) {
        LogCall("QueryRecordWideStr", {LogText(obj), LogText(record), LogInt(row), LogInt(col)});
    }
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_WIDESTR);
    return cell == nullptr ? kEmptyWide : cell->w.c_str();
}

ObjectId Kernel::QueryRecordObject(const ObjectId& obj, const char* record, int row, int col) {
    if (callLogEnabled_) {
        LogCall("QueryRecordObject", {LogText(obj), LogText(record), LogInt(row), LogInt(col)});
    }
    Value* cell = ObjectCell(*impl_, obj, record, row, col, VTYPE_OBJECT);
    return cell == nullptr ? ObjectId() : cell->o;
}

namespace {
bool SetCell(Kernel::Impl& impl, const ObjectId& obj, const char* record, int row, int col,
             Value value) {
    // The value's own type is the required type, so SetRecordFloat on an int column returns false
    // without storing.
    Value* cell = ObjectCell(impl, obj, record, row, col, value.type);
    if (cell == nullptr) return false;
    *cell = std::move(value);
    return true;
}
}  // namespace

bool Kernel::SetRecordInt(const ObjectId& obj, const char* record, int row, int col,
                          int32_t value) {
    if (callLogEnabled_) {
        LogCall("SetRecordInt",
                {LogText(obj), LogText(record), LogInt(row), LogInt(col), LogInt(value)});
    }
    // Each setter builds a Value of its own type, which SetCell checks against the column.
    return SetCell(*impl_, obj, record, row, col, Value::Int(value));
}

bool Kernel::SetRecordFloat(const ObjectId& obj, const char* record, int row, int col,
                            float value) {
    if (callLogEnabled_) {
        LogCall("SetRecordFloat",
                {LogText(obj), LogText(record), LogInt(row), LogInt(col), LogFloat(value)});
    }
    return SetCell(*impl_, obj, record, row, col, Value::Float(value));
}

bool Kernel::SetRecordString(const ObjectId& obj, const char* record, int row, int col,
                             const char* value) {
    if (callLogEnabled_) {
        LogCall("SetRecordString",
                {LogText(obj), LogText(record), LogInt(row), LogInt(col), LogText(value)});
    }
    return SetCell(*impl_, obj, record, row, col, Value::String(value));
}

bool Kernel::SetRecordWideStr(const ObjectId& obj, const char* record, int row, int col,
                              const char16_t* value) {
    if (callLogEnabled_) {
        LogCall("SetRecordWideStr",
                {LogText(obj), LogText(record), LogInt(row), LogInt(col), LogText(value)});
    }
    return SetCell(*impl_, obj, record, row, col, Value::Wide(value));
}

bool Kernel::SetRecordObject(const ObjectId& obj, const char* record, int row, int col,
                             const ObjectId& value) {
    if (callLogEnabled_) {
        LogCall("SetRecordObject",
                {LogText(obj), LogText(record), LogInt(row), LogInt(col), LogText(value)});
    }
    return SetCell(*impl_, obj, record, row, col, Value::Object(value));
}

// ---- Public spaces --------------------------------------------------------------

PubSpace* Kernel::Impl::Space(const char16_t* name) {
    // Spaces are found by linear search on their wide name; a null name finds none.
    if (name == nullptr) return nullptr;
    for (PubSpace& space : spaces) {
        if (space.name == name) return &space;
    }
    return nullptr;
}

PubRecord* Kernel::Impl::PubRecordOf(uint32_t spaceIndex, const char* record) {
    // Finds the space by index through the other Space overload, then the record by name.
    PubSpace* space = Space(spaceIndex);
    if (space == nullptr || record == nullptr) return nullptr;
    auto it = space->records.find(std::string_view(record));
    return it == space->records.end() ? nullptr : &it->second;
}

uint32_t Kernel::GetPubSpaceIndex(const char16_t* space) {
    if (callLogEnabled_) LogCall("GetPubSpaceIndex", {LogText(space)});
    PubSpace* found = impl_->Space(space);
    // The index is the space's position in spaces, taken by pointer difference; an unknown name
    // gives kNoRow.
    return found == nullptr ? kNoRow : static_cast<uint32_t>(found - impl_->spaces.data());
}

bool Kernel::FindPubSpace(const char16_t* space) {
    if (callLogEnabled_) LogCall("FindPubSpace", {LogText(space)});
    return impl_->Space(space) != nullptr;
}

bool Kernel::AddPubSpace(const char16_t* space, bool save) {
    if (callLogEnabled_) LogCall("AddPubSpace", {LogText(space), LogBool(save)});
    // Null, empty and duplicate names are refused, so names stay unique and Space's first match is
    // the only one.
    if (space == nullptr || space[0] == 0 || impl_->Space(space) != nullptr) return false;
    PubSpace added;
    added.name = space;
    added.save = save;
    // push_back can move the vector's storage, which is why AddPubRecord looks the space up again
    // afterwards.
    impl_->spaces.push_back(std::move(added));
    return true;
}

uint32_t Kernel::FindPubRecordRowWideStr(uint32_t spaceIndex, const char* record, int col,
                                         const char16_t* key) {
    if (callLogEnabled_) {
        LogCall("FindPubRecordRowWideStr",
                {LogInt(spaceIndex), LogText(record), LogInt(col), LogText(key)});
    }
    PubRecord* table = impl_->PubRecordOf(spaceIndex, record);
    // Only a wide-string column can be searched; any other column type, a bad column or a null key
    // gives kNoRow.
    if (table == nullptr || key == nullptr || col < 0 ||
        static_cast<size_t>(col) >= table->colTypes.size() ||
        table->colTypes[col] != VTYPE_WIDESTR) {
        return kNoRow;
    }
    for (size_t row = 0; row < table->rows.size(); ++row) {
        const Value* cell = Cell(table->rows, table->colTypes, static_cast<int>(row), col);
        // The first matching row wins; the scan goes through Cell, which pads short rows.
        if (cell != nullptr && cell->w == key) return static_cast<uint32_t>(row);
    }
    return kNoRow;
}

int32_t Kernel::QueryPubRecordInt(uint32_t spaceIndex, const char* record, uint32_t row,
                                  int col) {
    if (callLogEnabled_) {
        LogCall("QueryPubRecordInt", {LogInt(spaceIndex), LogText(record), LogInt(row), LogInt(col)});
    }
    PubRecord* table = impl_->PubRecordOf(spaceIndex, record);
    // Rows above INT32_MAX are refused before the cast to int, where they could turn negative.
    if (table == nullptr || row > static_cast<uint32_t>(INT32_MAX)) return 0;
    const Value* cell = Cell(table->rows, table->colTypes, static_cast<int>(row), col);
    // A missing row or column, or a non-int column, gives 0.
    return cell != nullptr && cell->type == VTYPE_INT ? cell->AsInt() : 0;
}

bool Kernel::AddPubRecord(const char16_t* space, const char* record,
                          const std::vector<int>& colTypes, int maxRows) {
    // A record needs a non-empty name, at least one column and room for at least one row.
    if (record == nullptr || *record == 0 || colTypes.empty() || maxRows < 1) return false;
    for (int type : colTypes) {
        if (!IsStorableType(type)) return false;
    }
    // A missing space is created unsaved; AddPubSpace refuses null and empty names, so those make
    // this fail.
    if (impl_->Space(space) == nullptr && !AddPubSpace(space, false)) return false;
    // Looked up again after a possible push_back, so found points into current storage.
    PubSpace* found = impl_->Space(space);
    // An existing record of that name is kept and the call fails.
    if (found->records.count(record) != 0) return false;
    PubRecord table;
    table.colTypes = colTypes;
    table.maxRows = maxRows;
    found->records.emplace(record, std::move(table));
    return true;
}

int Kernel::AddPubRecordRow(const char16_t* space, const char* record,
                            const std::vector<Value>& cells) {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return -1;
    auto it = found->records.find(record);
    if (it == found->records.end()) return -1;
    PubRecord& table = it->second;
    // cells may be shorter than the column list and fill only the leading columns, each matching
    // its column type. With columns int, wide and float and two matching cells, the float column
    // keeps its default.
    if (cells.size() > table.colTypes.size()) return -1;
    for (size_t k = 0; k < cells.size(); ++k) {
        if (cells[k].type != table.colTypes[k]) return -1;
    }
    // Always appends; -1 from InsertRow here means the record is at maxRows.
    const int row = InsertRow(table.rows, table.colTypes, table.maxRows, -1);
    if (row < 0) return -1;
    // InsertRow filled the row with defaults, so only the given leading cells are overwritten.
    for (size_t k = 0; k < cells.size(); ++k) table.rows[row][k] = cells[k];
    return row;
}

Value Kernel::GetPubRecordCell(const char16_t* space, const char* record, int row,
                               int col) const {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return Value();
    auto it = found->records.find(record);
    if (it == found->records.end()) return Value();
    // Goes through Cell, so even this const read may pad a short row or reset a mistyped cell; the
    // result is a copy.
    const Value* cell = Cell(it->second.rows, it->second.colTypes, row, col);
    return cell == nullptr ? Value() : *cell;
}

int Kernel::GetPubRecordRows(const char16_t* space, const char* record) const {
    PubSpace* found = impl_->Space(space);
    if (found == nullptr || record == nullptr) return 0;
    auto it = found->records.find(record);
    // 0 covers an unknown space or record as well as an empty one.
    return it == found->records.end() ? 0 : static_cast<int>(it->second.rows.size());
}

}  // namespace refhost
