// The kernel's temporary data items: a short list of typed values per object,
// each change recorded as a data event.
#include "refhost/lib/KernelImpl.h"

namespace refhost {

// Scans the object's items in the order they were added and answers the first with that exact
// name; AddData refuses duplicate names, so there is at most one.
Value* ObjectData::FindData(const char* name) {
    for (auto& item : data) {
        if (item.first == name) return &item.second;
    }
    return nullptr;
}

// ---- Temporary data -------------------------------------------------------------

bool Kernel::FindData(const ObjectId& obj, const char* name) {
    // The call is logged before any check, so refused and failing calls still appear in the log.
    calls_.Add("FindData", obj, name);
    ObjectData* object = impl_->Find(obj);
    return object != nullptr && name != nullptr && object->FindData(name) != nullptr;
}

bool Kernel::AddData(const ObjectId& obj, const char* name, int type) {
    calls_.Add("AddData", obj, name, type);
    ObjectData* object = impl_->Find(obj);
    // An unknown object, a null or empty name or a type IsStorableType rejects gives false, with
    // nothing stored and no transcript event.
    if (object == nullptr || name == nullptr || *name == 0 || !IsStorableType(type)) return false;
    // A duplicate name is refused, and the existing item keeps its type and value.
    if (object->FindData(name) != nullptr) return false;
    object->data.emplace_back(name, Value::Default(type));
    // The add event carries the item's default value, the same one just stored.
    transcript_.RecordData(obj, name, "add", Value::Default(type));
    return true;
}

bool Kernel::RemoveData(const ObjectId& obj, const char* name) {
    calls_.Add("RemoveData", obj, name);
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return false;
    for (auto it = object->data.begin(); it != object->data.end(); ++it) {
        if (it->first == name) {
            object->data.erase(it);
            // The remove event carries an empty value, since nothing remains to report.
            transcript_.RecordData(obj, name, "remove", Value());
            return true;
        }
    }
    return false;
}

bool Kernel::WriteData(const ObjectId& obj, const char* name, const Value& value) {
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || name == nullptr) return false;
    Value* item = object->FindData(name);
    // Writes never create items; AddData must come first. The type must match exactly:
    // SetDataFloat on an int item gives false, leaving the item and the transcript untouched.
    if (item == nullptr || item->type != value.type) return false;
    *item = value;
    // A set event is recorded on every accepted write, even when the new value equals the old one.
    transcript_.RecordData(obj, name, "set", value);
    return true;
}

bool Kernel::SetDataInt(const ObjectId& obj, const char* name, int32_t value) {
    calls_.Add("SetDataInt", obj, name, value);
    // Each typed setter differs only in its log entry and how it builds the Value; the checks and
    // the event all happen in WriteData.
    return WriteData(obj, name, Value::Int(value));
}

bool Kernel::SetDataFloat(const ObjectId& obj, const char* name, float value) {
    calls_.Add("SetDataFloat", obj, name, value);
    return WriteData(obj, name, Value::Float(value));
}

bool Kernel::SetDataString(const ObjectId& obj, const char* name, const char* value) {
    calls_.Add("SetDataString", obj, name, value);
    return WriteData(obj, name, Value::String(value));
}

bool Kernel::SetDataWideStr(const ObjectId& obj, const char* name, const char16_t* value) {
    calls_.Add("SetDataWideStr", obj, name, value);
    return WriteData(obj, name, Value::Wide(value));
}

bool Kernel::SetDataObject(const ObjectId& obj, const char* name, const ObjectId& value) {
    calls_.Add("SetDataObject", obj, name, value);
    return WriteData(obj, name, Value::Object(value));
}

Value Kernel::HostGetData(const ObjectId& obj, const char* name) const {
    // Host reads bypass the call log and answer a copy of the item.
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
    // Answers the item only when its type matches, so a typed query on a mismatched item gets the
    // default: QueryDataInt on a float item gives 0.
    return item != nullptr && item->type == type ? item : nullptr;
}
}  // namespace

int32_t Kernel::QueryDataInt(const ObjectId& obj, const char* name) {
    calls_.Add("QueryDataInt", obj, name);
    const Value* item = TypedData(*impl_, obj, name, VTYPE_INT);
    return item == nullptr ? 0 : item->AsInt();
}

float Kernel::QueryDataFloat(const ObjectId& obj, const char* name) {
    calls_.Add("QueryDataFloat", obj, name);
    const Value* item = TypedData(*impl_, obj, name, VTYPE_FLOAT);
    return item == nullptr ? 0.0f : item->f;
}

const char* Kernel::QueryDataString(const ObjectId& obj, const char* name) {
    calls_.Add("QueryDataString", obj, name);
    const Value* item = TypedData(*impl_, obj, name, VTYPE_STRING);
    // The pointer refers to the stored string, so it lasts only until that item is changed or
    // removed.
    return item == nullptr ? "" : item->s.c_str();
}

const char16_t* Kernel::QueryDataWideStr(const ObjectId& obj, const char* name) {
    calls_.Add("QueryDataWideStr", obj, name);
    const Value* item = TypedData(*impl_, obj, name, VTYPE_WIDESTR);
    return item == nullptr ? kEmptyWide : item->w.c_str();
}

ObjectId Kernel::QueryDataObject(const ObjectId& obj, const char* name) {
    calls_.Add("QueryDataObject", obj, name);
    const Value* item = TypedData(*impl_, obj, name, VTYPE_OBJECT);
    return item == nullptr ? ObjectId() : item->o;
}

bool Kernel::GetDataList(const ObjectId& obj, IVarList& names) {
    calls_.Add("GetDataList", obj);
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    // Names are appended to the caller's list without clearing it; an object with no items answers
    // true and adds nothing.
    for (const auto& item : object->data) names.AddString(item.first.c_str());
    return true;
}

int Kernel::GetDataType(const ObjectId& obj, const char* name) {
    calls_.Add("GetDataType", obj, name);
    ObjectData* object = impl_->Find(obj);
    // VTYPE_NONE stands for both a missing object and a missing item.
    if (object == nullptr || name == nullptr) return VTYPE_NONE;
    const Value* item = object->FindData(name);
    return item == nullptr ? VTYPE_NONE : item->type;
}

}  // namespace refhost
