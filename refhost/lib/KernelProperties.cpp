// The kernel's property store: typed slots per object, the one write path
// with its set events and watch deliveries, the typed reads, and the watches.
#include "refhost/lib/KernelImpl.h"

namespace refhost {

// ---- Lookups --------------------------------------------------------------------

PropertySlot* ObjectData::Slot(int index) {
    // Objects made before the class gained properties have fewer slots than there are
    // declarations. The vector grows to the class's full count, and each new slot gets the default
    // of its declared type. For example, an object with 2 slots asked for index 4 of a 5-property
    // class gets slots 2..4 defaulted. The resize can reallocate, which invalidates slot pointers
    // taken earlier from this object.
    if (static_cast<size_t>(index) >= properties.size()) {
        // The class gained properties after this object was made.
        const size_t old = properties.size();
        properties.resize(cls->info.properties.size());
        for (size_t k = old; k < properties.size(); ++k) {
            properties[k].value = Value::Default(cls->info.properties[k].type);
        }
    }
    return &properties[index];
}

// An empty ref, which tests false, stands for a null name, an unknown object or an undeclared
// name.
PropertyRef FindPropertyRef(Kernel::Impl& impl, const ObjectId& obj, const char* name) {
    PropertyRef ref;
    if (name == nullptr) return ref;
    ObjectData* object = impl.Find(obj);
    if (object == nullptr) return ref;
    // The index is keyed by string_view, so the name is wrapped without building a std::string.
    auto it = object->cls->propertyIndex.find(std::string_view(name));
    if (it == object->cls->propertyIndex.end()) return ref;
    ref.object = object;
    ref.slot = object->Slot(it->second);
    // decl points into info.properties, which a later DeclareProperty push_back can reallocate, so
    // a ref must not outlive the current call.
    ref.decl = &object->cls->info.properties[it->second];
    return ref;
}

// ---- Property writes ------------------------------------------------------------

bool Kernel::WriteProperty(const ObjectId& obj, const char* name, const Value& value,
                           bool record) {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // The value's type must equal the declared type exactly; nothing is converted, so writing a
    // float to an int property fails.
    if (!ref || ref.decl->type != value.type) return false;
    const uint32_t watch = ref.slot->watch;
    // Without a watch id or a watcher, the write is a plain store plus an optional transcript
    // entry.
    if (watch == 0 || watcher_ == nullptr) {
        ref.slot->value = value;
        if (record) transcript_.RecordSet(obj, name, value);
        return true;
    }
    // The old value is moved out first so it can be reported after the new value is stored and
    // recorded; the handler therefore sees the slot already holding the new value.
    const Value old = std::move(ref.slot->value);
    ref.slot->value = value;
    if (record) transcript_.RecordSet(obj, name, value);
    // The slot may move while the handler runs; only copies are used now.
    watcher_->OnWatchedWrite(obj, name, old.ToVarValue(), watch);
    return true;
}

bool Kernel::WriteInt(const ObjectId& obj, const char* name, int32_t value, bool increment,
                      bool record) {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    if (!ref || ref.decl->type != VTYPE_INT) return false;
    const int32_t old = ref.slot->value.AsInt();
    // The addition is done in unsigned arithmetic, so it wraps instead of overflowing a signed
    // int: INT32_MAX incremented by 1 becomes INT32_MIN.
    const int32_t now = increment ? static_cast<int32_t>(static_cast<uint32_t>(old) +
                                                         static_cast<uint32_t>(value))
                                  : value;
    // Only the int member is written; the declared type was confirmed as VTYPE_INT above.
    ref.slot->value.i = now;
    if (record) transcript_.RecordSet(obj, name, Value::Int(now));
    if (ref.slot->watch != 0 && watcher_ != nullptr) {
        // The old value is built directly as an int VarValue rather than converted through Value.
        VarValue oldValue;
        oldValue.typeWord = VTYPE_INT;
        oldValue.value.intValue = old;
        watcher_->OnWatchedWrite(obj, name, oldValue, ref.slot->watch);
    }
    return true;
}

bool Kernel::SetInt(const ObjectId& obj, const char* name, int32_t value) {
    calls_.Add("SetInt", obj, name, value);
    return WriteInt(obj, name, value, false, true);
}

bool Kernel::IncInt(const ObjectId& obj, const char* name, int32_t delta) {
    calls_.Add("IncInt", obj, name, delta);
    // delta is added with the same wrapping as WriteInt.
    return WriteInt(obj, name, delta, true, true);
}

bool Kernel::SetFloat(const ObjectId& obj, const char* name, float value) {
    calls_.Add("SetFloat", obj, name, value);
    return WriteProperty(obj, name, Value::Float(value), true);
}

bool Kernel::SetString(const ObjectId& obj, const char* name, const char* value) {
    calls_.Add("SetString", obj, name, value);
    return WriteProperty(obj, name, Value::String(value), true);
}

bool Kernel::SetWideStr(const ObjectId& obj, const char* name, const char16_t* value) {
    calls_.Add("SetWideStr", obj, name, value);
    return WriteProperty(obj, name, Value::Wide(value), true);
}

bool Kernel::SetObject(const ObjectId& obj, const char* name, const ObjectId& value) {
    calls_.Add("SetObject", obj, name, value);
    return WriteProperty(obj, name, Value::Object(value), true);
}

// Host writes pass record false, so they leave no call log or transcript entry, but they still
// reach watchers. Ints go through WriteInt so their old value is reported as an int.
bool Kernel::HostSet(const ObjectId& obj, const char* name, const Value& value) {
    if (value.type == VTYPE_INT) return WriteInt(obj, name, value.AsInt(), false, false);
    return WriteProperty(obj, name, value, false);
}

Value Kernel::HostGet(const ObjectId& obj, const char* name) const {
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // Returns a copy, or an empty Value when the property is missing.
    return ref ? ref.slot->value : Value();
}

// ---- Property reads -------------------------------------------------------------

int32_t Kernel::QueryInt(const ObjectId& obj, const char* name) {
    calls_.Add("QueryInt", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // Each typed read returns that type's zero when the property is missing or declared with
    // another type.
    return ref && ref.decl->type == VTYPE_INT ? ref.slot->value.AsInt() : 0;
}

float Kernel::QueryFloat(const ObjectId& obj, const char* name) {
    calls_.Add("QueryFloat", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_FLOAT ? ref.slot->value.f : 0.0f;
}

const char16_t* Kernel::QueryWideStr(const ObjectId& obj, const char* name) {
    calls_.Add("QueryWideStr", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // The pointer refers to the slot's own string, so it stays valid only until that slot is
    // written or the slot vector grows.
    return ref && ref.decl->type == VTYPE_WIDESTR ? ref.slot->value.w.c_str() : kEmptyWide;
}

const char* Kernel::QueryString(const ObjectId& obj, const char* name) {
    calls_.Add("QueryString", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_STRING ? ref.slot->value.s.c_str() : "";
}

ObjectId Kernel::QueryObject(const ObjectId& obj, const char* name) {
    calls_.Add("QueryObject", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref && ref.decl->type == VTYPE_OBJECT ? ref.slot->value.o : ObjectId();
}

bool Kernel::FindProperty(const ObjectId& obj, const char* name) {
    calls_.Add("FindProperty", obj, name);
    // The lookup also grows the object's slot vector if needed, so this query can allocate.
    return static_cast<bool>(FindPropertyRef(*impl_, obj, name));
}

int Kernel::GetPropertyType(const ObjectId& obj, const char* name) {
    calls_.Add("GetPropertyType", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    return ref ? ref.decl->type : VTYPE_NONE;
}

bool Kernel::QueryPropertyFlag(const ObjectId& obj, const char* name) {
    calls_.Add("QueryPropertyFlag", obj, name);
    PropertyRef ref = FindPropertyRef(*impl_, obj, name);
    // Reports the stored save flag, which DeclareProperty sets for every save mode.
    return ref && ref.decl->save;
}

bool Kernel::GetPropertyList(const ObjectId& obj, IVarList& names) {
    calls_.Add("GetPropertyList", obj);
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr) return false;
    // Names are appended in declaration order, and the list is not cleared first.
    for (const PropertyDecl& decl : object->cls->info.properties) names.AddString(decl.name.c_str());
    return true;
}

// ---- Watches --------------------------------------------------------------------

bool Kernel::SetWatch(const ObjectId& obj, const char* property, uint32_t watchId) {
    // Watches are set without logging. A watchId of 0 switches notification off, since the write
    // paths treat 0 as having no watch.
    PropertyRef ref = FindPropertyRef(*impl_, obj, property);
    if (!ref) return false;
    ref.slot->watch = watchId;
    return true;
}

uint32_t Kernel::GetWatch(const ObjectId& obj, const char* property) const {
    PropertyRef ref = FindPropertyRef(*impl_, obj, property);
    // A missing property reads as 0, the same answer as an unwatched one.
    return ref ? ref.slot->watch : 0;
}

}  // namespace refhost
