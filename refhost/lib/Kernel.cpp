// The kernel's modules, classes, class callbacks, objects, messages and
// commands.
#include <algorithm>

#include "Utility/VarList.h"
#include "refhost/lib/KernelImpl.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {

// Linear search by name, so the first matching declaration wins. The pointer stays valid only
// while the properties vector is unchanged.
const PropertyDecl* ClassInfo::FindProperty(const std::string& propertyName) const {
    for (const PropertyDecl& decl : properties) {
        if (decl.name == propertyName) return &decl;
    }
    return nullptr;
}

const RecordDecl* ClassInfo::FindRecord(const std::string& recordName) const {
    for (const RecordDecl& decl : records) {
        if (decl.name == recordName) return &decl;
    }
    return nullptr;
}

Kernel::Kernel(std::string resourcePath)
    : impl_(std::make_unique<Impl>()), resourcePath_(std::move(resourcePath)) {
    // Created in the body, so the engine receives a kernel whose members are all initialized.
    scripts_ = std::make_unique<ScriptEngine>(*this);
}

Kernel::~Kernel() = default;

// ---- Modules -------------------------------------------------------------------

void Kernel::RegisterModule(const std::string& name, IModule* module) {
    // Registering a name again replaces the earlier module.
    impl_->modules[name] = module;
}

void Kernel::UnregisterModule(const std::string& name) { impl_->modules.erase(name); }

IModule* Kernel::FindLogicModule(const char* name) {
    // The call is logged before its argument is checked, so rejected calls also appear in calls_.
    calls_.Add("FindLogicModule", name);
    if (name == nullptr) return nullptr;
    auto it = impl_->modules.find(name);
    return it == impl_->modules.end() ? nullptr : it->second;
}

// ---- Classes and their callbacks ---------------------------------------------

bool Kernel::AddClassCallback(const char* className, const char* event, ClassCallback callback,
                              int priority) {
    calls_.Add("AddClassCallback", className, event, priority);
    // Null or empty names and a null callback are rejected with false, after the call has been
    // logged.
    if (className == nullptr || event == nullptr || callback == nullptr || *className == 0 ||
        *event == 0) {
        return false;
    }
    auto& entries = impl_->callbacks[className][event];
    ClassCallbackEntry entry{priority, impl_->callbackSequence++, callback};
    // Lower priorities run first; equal priorities in registration order.
    auto at = std::upper_bound(entries.begin(), entries.end(), entry,
                               [](const ClassCallbackEntry& a, const ClassCallbackEntry& b) {
                                   return a.priority < b.priority;
                               });
    // Inserting at upper_bound puts the new entry after every entry of equal priority. With
    // priorities 0, 5, 5, a new 5 lands fourth and a new 1 lands second.
    entries.insert(at, entry);
    return true;
}

void Kernel::FireCallbacks(const std::string& className, const char* event, const ObjectId& self,
                           const ObjectId& sender, const IVarList& args) {
    // A class or event with no callbacks is simply a no-op.
    auto byClass = impl_->callbacks.find(className);
    if (byClass == impl_->callbacks.end()) return;
    auto byEvent = byClass->second.find(event);
    if (byEvent == byClass->second.end()) return;
    // A copy: a callback may register further callbacks.
    const std::vector<ClassCallbackEntry> entries = byEvent->second;
    for (const ClassCallbackEntry& entry : entries) entry.callback(this, self, sender, args);
}

int Kernel::CreateClass(const char* name) {
    // Null, empty or already used names fail with -1.
    if (name == nullptr || *name == 0 || impl_->classByName.count(name) != 0) return -1;
    auto data = std::make_unique<ClassData>();
    data->info.name = name;
    // Indexes start at 1: the third class created gets index 3.
    data->info.index = static_cast<int>(impl_->classes.size()) + 1;
    const int index = data->info.index;
    impl_->classes.push_back(std::move(data));
    impl_->classByName[name] = index;
    CVarList args;
    args.AddInt(index);
    // Callbacks can be registered under a name before its class exists, and those callbacks
    // receive OnCreateClass with the new index.
    FireCallbacks(name, "OnCreateClass", ObjectId(), ObjectId(), args);
    return index;
}

int Kernel::ClassIndex(const char* name) const {
    if (name == nullptr) return -1;
    auto it = impl_->classByName.find(name);
    return it == impl_->classByName.end() ? -1 : it->second;
}

const ClassInfo* Kernel::FindClass(const char* name) const { return GetClass(ClassIndex(name)); }

const ClassInfo* Kernel::GetClass(int classIndex) const {
    ClassData* data = impl_->Class(classIndex);
    return data == nullptr ? nullptr : &data->info;
}

// ---- Objects --------------------------------------------------------------------

ObjectId Kernel::NewObject(const char* className, const ObjectId& parent) {
    // An unknown class name yields the null id.
    ClassData* cls = impl_->Class(ClassIndex(className));
    if (cls == nullptr) return ObjectId();
    auto object = std::make_unique<ObjectData>();
    // The serial comes from a kernel-wide counter and is paired with the class index in the id.
    object->id = ObjectId{impl_->nextSerial++, static_cast<uint32_t>(cls->info.index)};
    object->cls = cls;
    object->parent = parent;
    // Each property slot starts at its declared type's default, and there is one record slot per
    // declared record.
    object->properties.resize(cls->info.properties.size());
    for (size_t k = 0; k < object->properties.size(); ++k) {
        object->properties[k].value = Value::Default(cls->info.properties[k].type);
    }
    object->records.resize(cls->info.records.size());
    const ObjectId id = object->id;
    impl_->objects.emplace(Impl::Key(id), std::move(object));
    CVarList args;
    // OnCreate fires after the object is stored, so callbacks can already find it. The parent is
    // passed as the sender.
    FireCallbacks(cls->info.name, "OnCreate", id, parent, args);
    return id;
}

bool Kernel::FireEvent(const ObjectId& obj, const char* event, const ObjectId& sender,
                       const IVarList& args) {
    ObjectData* object = impl_->Find(obj);
    if (object == nullptr || event == nullptr) return false;
    const std::string className = object->cls->info.name;
    FireCallbacks(className, event, obj, sender, args);
    return true;
}

bool Kernel::LoadObject(const ObjectId& obj) {
    CVarList args;
    return FireEvent(obj, "OnLoad", ObjectId(), args);
}

bool Kernel::DestroyObject(const ObjectId& obj) {
    // Clears the current scene if it is the object being destroyed. No callbacks fire, and
    // children keep the destroyed id as their parent.
    if (scene_ == obj) scene_ = ObjectId();
    return impl_->objects.erase(Impl::Key(obj)) != 0;
}

ObjectId Kernel::Parent(const ObjectId& obj) const {
    const ObjectData* object = impl_->Find(obj);
    return object == nullptr ? ObjectId() : object->parent;
}

size_t Kernel::ObjectCount() const { return impl_->objects.size(); }

ObjectId Kernel::CreateScene(const char* className) {
    // The class is created on demand. The scene becomes current only when an object was made;
    // otherwise the previous scene stays.
    if (ClassIndex(className) < 0) CreateClass(className);
    const ObjectId scene = NewObject(className);
    if (!scene.IsNull()) scene_ = scene;
    return scene;
}

ObjectId Kernel::GetScene() {
    calls_.Add("GetScene");
    return scene_;
}

void Kernel::DefineConfig(const std::string& config, const std::string& className) {
    impl_->configs[config] = className;
}

ObjectId Kernel::CreateObject(const ObjectId& parent, const char* config) {
    calls_.Add("CreateObject", parent, config);
    if (config == nullptr || *config == 0) return ObjectId();
    // A non-null parent must exist; a null parent makes a top-level object.
    if (!parent.IsNull() && impl_->Find(parent) == nullptr) return ObjectId();
    auto it = impl_->configs.find(config);
    // An undefined config is used as a class name, so "npc" with no config entry creates an object
    // of class "npc".
    const std::string className = it == impl_->configs.end() ? config : it->second;
    return NewObject(className.c_str(), parent);
}

bool Kernel::Exists(const ObjectId& obj) {
    calls_.Add("Exists", obj);
    return impl_->Find(obj) != nullptr;
}

// ---- Messages and commands ------------------------------------------------------

void Kernel::Echo(const char* text) {
    calls_.Add("Echo", text);
    transcript_.RecordText(EventKind::Echo, text);
}

void Kernel::Trace(const char* text) {
    calls_.Add("Trace", text);
    transcript_.RecordText(EventKind::Trace, text);
}

bool Kernel::Command(const ObjectId& target, const ObjectId& sender, const IVarList& args) {
    calls_.Add("Command", target, sender, args);
    transcript_.RecordCommand(target, sender, args);
    // The command is recorded even when the target does not exist; the result only tells whether
    // the target exists.
    return impl_->Find(target) != nullptr;
}

const char* Kernel::GetResourcePath() {
    calls_.Add("GetResourcePath");
    // The pointer stays valid until resourcePath_ is next changed.
    return resourcePath_.c_str();
}

bool Kernel::CheckGuildName(const char16_t* name) {
    calls_.Add("CheckGuildName", name);
    // Accepts 1 to 32 UTF-16 units containing no C0 control, DEL or C1 control. A 33-unit name
    // fails when length reaches 32.
    if (name == nullptr || name[0] == 0) return false;
    size_t length = 0;
    for (; name[length] != 0; ++length) {
        const char16_t c = name[length];
        if (c < 0x20 || (c >= 0x7F && c <= 0x9F)) return false;
        if (length >= 32) return false;
    }
    return true;
}

}  // namespace refhost
