// The kernel's modules, classes, class callbacks, objects, declarations,
// messages, commands and the call log.
#include <algorithm>
#include <cstdio>

#include "Utility/VarList.h"
#include "refhost/lib/KernelImpl.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {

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

std::string KernelCall::Text() const {
    std::string out = op;
    for (const std::string& arg : args) out += " " + arg;
    return out;
}

std::string LogText(const char* text) { return text == nullptr ? "(null)" : text; }
std::string LogText(const char16_t* text) {
    return text == nullptr ? "(null)" : Utf16ToUtf8(text);
}
std::string LogText(const ObjectId& id) { return ObjectText(id); }
std::string LogInt(int64_t value) { return std::to_string(value); }
std::string LogFloat(float value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", static_cast<double>(value));
    return text;
}
std::string LogBool(bool value) { return value ? "1" : "0"; }

Kernel::Kernel(std::string resourcePath)
    : impl_(std::make_unique<Impl>()), resourcePath_(std::move(resourcePath)) {
    scripts_ = std::make_unique<ScriptEngine>(*this);
}

Kernel::~Kernel() = default;

void Kernel::LogCall(const char* op, std::vector<std::string> args) {
    callLog_.push_back(KernelCall{op, std::move(args)});
}

std::vector<std::string> Kernel::CallLogTexts() const {
    std::vector<std::string> out;
    out.reserve(callLog_.size());
    for (const KernelCall& call : callLog_) out.push_back(call.Text());
    return out;
}

// ---- Modules -------------------------------------------------------------------

void Kernel::RegisterModule(const std::string& name, IModule* module) {
    impl_->modules[name] = module;
}

void Kernel::UnregisterModule(const std::string& name) { impl_->modules.erase(name); }

IModule* Kernel::FindLogicModule(const char* name) {
    if (callLogEnabled_) LogCall("FindLogicModule", {LogText(name)});
    if (name == nullptr) return nullptr;
    auto it = impl_->modules.find(name);
    return it == impl_->modules.end() ? nullptr : it->second;
}

// ---- Classes and their callbacks ---------------------------------------------

bool Kernel::AddClassCallback(const char* className, const char* event, ClassCallback callback,
                              int priority) {
    if (callLogEnabled_) {
        LogCall("AddClassCallback", {LogText(className), LogText(event), LogInt(priority)});
    }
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
    entries.insert(at, entry);
    return true;
}

void Kernel::FireCallbacks(const std::string& className, const char* event, const ObjectId& self,
                           const ObjectId& sender, const IVarList& args) {
    auto byClass = impl_->callbacks.find(className);
    if (byClass == impl_->callbacks.end()) return;
    auto byEvent = byClass->second.find(event);
    if (byEvent == byClass->second.end()) return;
    // A copy: a callback may register further callbacks.
    const std::vector<ClassCallbackEntry> entries = byEvent->second;
    for (const ClassCallbackEntry& entry : entries) entry.callback(this, self, sender, args);
}

int Kernel::CreateClass(const char* name) {
    if (name == nullptr || *name == 0 || impl_->classByName.count(name) != 0) return -1;
    auto data = std::make_unique<ClassData>();
    data->info.name = name;
    data->info.index = static_cast<int>(impl_->classes.size()) + 1;
    const int index = data->info.index;
    impl_->classes.push_back(std::move(data));
    impl_->classByName[name] = index;
    CVarList args;
    args.AddInt(index);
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

// ---- Declarations ---------------------------------------------------------------

void Kernel::RefuseDeclaration(const std::string& name, unsigned ops) {
    impl_->refusals[name] |= ops;
}

void Kernel::ClearRefusals() { impl_->refusals.clear(); }

bool Kernel::DeclareProperty(int classIndex, const char* name, int type, bool save, int saveMode,
                             bool visible, const char* visibleName, bool isPublic,
                             bool isPrivate, const char* description) {
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || name == nullptr || *name == 0 || !IsStorableType(type)) return false;
    if (saveMode != 0 && saveMode != 2 && saveMode != 3) return false;
    if (impl_->Refused(name, kRefuseProperty)) return false;
    if (cls->propertyIndex.count(name) != 0 || cls->recordIndex.count(name) != 0) return false;
    PropertyDecl decl;
    decl.name = name;
    decl.type = type;
    decl.save = save || saveMode != 0;
    decl.saveMode = saveMode;
    decl.visible = visible;
    decl.isPublic = isPublic;
    decl.isPrivate = isPrivate;
    decl.visibleName = visibleName == nullptr ? "" : visibleName;
    decl.description = description == nullptr ? "" : description;
    cls->propertyIndex.emplace(cls->Intern(name), static_cast<int>(cls->info.properties.size()));
    cls->info.properties.push_back(std::move(decl));
    return true;
}

bool Kernel::DeclareRecord(int classIndex, const char* name, int cols, int maxRows, bool save,
                           int saveMode) {
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || name == nullptr || *name == 0) return false;
    if (cols < 1 || cols > 256 || maxRows < 1) return false;
    if (saveMode != 0 && saveMode != 2) return false;
    if (impl_->Refused(name, kRefuseRecord)) return false;
    if (cls->recordIndex.count(name) != 0 || cls->propertyIndex.count(name) != 0) return false;
    RecordDecl decl;
    decl.name = name;
    decl.cols = cols;
    decl.maxRows = maxRows;
    decl.save = save || saveMode != 0;
    decl.saveMode = saveMode;
    decl.colTypes.assign(cols, VTYPE_NONE);
    cls->recordIndex.emplace(cls->Intern(name), static_cast<int>(cls->info.records.size()));
    cls->info.records.push_back(std::move(decl));
    return true;
}

bool Kernel::AddProperty(int classIndex, const char* name, int type, bool save,
                         const char* description) {
    if (callLogEnabled_) {
        LogCall("AddProperty", {LogInt(classIndex), LogText(name), LogInt(type), LogBool(save),
                                LogText(description)});
    }
    return DeclareProperty(classIndex, name, type, save, 0, false, "", false, false, description);
}

bool Kernel::AddVisibleProperty(int classIndex, const char* name, int type,
                                const char* visibleName, bool isPublic, bool isPrivate, bool save,
                                const char* description) {
    if (callLogEnabled_) {
        LogCall("AddVisibleProperty",
                {LogInt(classIndex), LogText(name), LogInt(type), LogText(visibleName),
                 LogBool(isPublic), LogBool(isPrivate), LogBool(save), LogText(description)});
    }
    return DeclareProperty(classIndex, name, type, save, 0, true, visibleName, isPublic, isPrivate,
                           description);
}

bool Kernel::AddPropertyWithSaveMode(int classIndex, const char* name, int type, int saveMode,
                                     const char* description) {
    if (callLogEnabled_) {
        LogCall("AddPropertyWithSaveMode", {LogInt(classIndex), LogText(name), LogInt(type),
                                            LogInt(saveMode), LogText(description)});
    }
    if (saveMode != 2 && saveMode != 3) return false;
    return DeclareProperty(classIndex, name, type, true, saveMode, false, "", false, false,
                           description);
}

bool Kernel::AddVisiblePropertyWithSaveMode(int classIndex, const char* name, int type,
                                            const char* visibleName, bool isPublic,
                                            bool isPrivate, int saveMode,
                                            const char* description) {
    if (callLogEnabled_) {
        LogCall("AddVisiblePropertyWithSaveMode",
                {LogInt(classIndex), LogText(name), LogInt(type), LogText(visibleName),
                 LogBool(isPublic), LogBool(isPrivate), LogInt(saveMode), LogText(description)});
    }
    if (saveMode != 2 && saveMode != 3) return false;
    return DeclareProperty(classIndex, name, type, true, saveMode, true, visibleName, isPublic,
                           isPrivate, description);
}

bool Kernel::AddRecord(int classIndex, const char* name, int cols, int maxRows, bool save) {
    if (callLogEnabled_) {
        LogCall("AddRecord",
                {LogInt(classIndex), LogText(name), LogInt(cols), LogInt(maxRows), LogBool(save)});
    }
    return DeclareRecord(classIndex, name, cols, maxRows, save, 0);
}

bool Kernel::AddRecordWithSaveMode(int classIndex, const char* name, int cols, int maxRows,
                                   int saveMode) {
    if (callLogEnabled_) {
        LogCall("AddRecordWithSaveMode", {LogInt(classIndex), LogText(name), LogInt(cols),
                                          LogInt(maxRows), LogInt(saveMode)});
    }
    if (saveMode != 2) return false;
    return DeclareRecord(classIndex, name, cols, maxRows, true, saveMode);
}

bool Kernel::SetRecordColType(int classIndex, const char* name, int col, int type) {
    if (callLogEnabled_) {
        LogCall("SetRecordColType", {LogInt(classIndex), LogText(name), LogInt(col), LogInt(type)});
    }
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || name == nullptr || !IsStorableType(type)) return false;
    if (impl_->Refused(name, kRefuseColumnType)) return false;
    auto it = cls->recordIndex.find(name);
    if (it == cls->recordIndex.end()) return false;
    RecordDecl& decl = cls->info.records[it->second];
    if (col < 0 || col >= decl.cols) return false;
    decl.colTypes[col] = type;
    return true;
}

bool Kernel::SetRecordVisible(int classIndex, const char* name, const char* visibleName) {
    if (callLogEnabled_) {
        LogCall("SetRecordVisible", {LogInt(classIndex), LogText(name), LogText(visibleName)});
    }
    ClassData* cls = impl_->Class(classIndex);
    if (cls == nullptr || name == nullptr) return false;
    if (impl_->Refused(name, kRefuseVisible)) return false;
    auto it = cls->recordIndex.find(name);
    if (it == cls->recordIndex.end()) return false;
    RecordDecl& decl = cls->info.records[it->second];
    decl.visible = true;
    decl.visibleName = visibleName == nullptr ? "" : visibleName;
    return true;
}

// ---- Objects --------------------------------------------------------------------

ObjectId Kernel::NewObject(const char* className, const ObjectId& parent) {
    ClassData* cls = impl_->Class(ClassIndex(className));
    if (cls == nullptr) return ObjectId();
    auto object = std::make_unique<ObjectData>();
    object->id = ObjectId{impl_->nextSerial++, static_cast<uint32_t>(cls->info.index)};
    object->cls = cls;
    object->parent = parent;
    object->properties.resize(cls->info.properties.size());
    for (size_t k = 0; k < object->properties.size(); ++k) {
        object->properties[k].value = Value::Default(cls->info.properties[k].type);
    }
    object->records.resize(cls->info.records.size());
    const ObjectId id = object->id;
    impl_->objects.emplace(Impl::Key(id), std::move(object));
    CVarList args;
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
    if (scene_ == obj) scene_ = ObjectId();
    return impl_->objects.erase(Impl::Key(obj)) != 0;
}

ObjectId Kernel::Parent(const ObjectId& obj) const {
    const ObjectData* object = impl_->Find(obj);
    return object == nullptr ? ObjectId() : object->parent;
}

size_t Kernel::ObjectCount() const { return impl_->objects.size(); }

ObjectId Kernel::CreateScene(const char* className) {
    if (ClassIndex(className) < 0) CreateClass(className);
    const ObjectId scene = NewObject(className);
    if (!scene.IsNull()) scene_ = scene;
    return scene;
}

ObjectId Kernel::GetScene() {
    if (callLogEnabled_) LogCall("GetScene", {});
    return scene_;
}

void Kernel::DefineConfig(const std::string& config, const std::string& className) {
    impl_->configs[config] = className;
}

ObjectId Kernel::CreateObject(const ObjectId& parent, const char* config) {
    if (callLogEnabled_) LogCall("CreateObject", {LogText(parent), LogText(config)});
    if (config == nullptr || *config == 0) return ObjectId();
    if (!parent.IsNull() && impl_->Find(parent) == nullptr) return ObjectId();
    auto it = impl_->configs.find(config);
    const std::string className = it == impl_->configs.end() ? config : it->second;
    return NewObject(className.c_str(), parent);
}

bool Kernel::Exists(const ObjectId& obj) {
    if (callLogEnabled_) LogCall("Exists", {LogText(obj)});
    return impl_->Find(obj) != nullptr;
}

// ---- Messages and commands ------------------------------------------------------

void Kernel::Echo(const char* text) {
    if (callLogEnabled_) LogCall("Echo", {LogText(text)});
    if (!transcript_.Enabled()) return;
    Event event;
    event.kind = EventKind::Echo;
    event.text = text == nullptr ? "" : text;
    transcript_.Record(std::move(event));
}

void Kernel::Trace(const char* text) {
    if (callLogEnabled_) LogCall("Trace", {LogText(text)});
    if (!transcript_.Enabled()) return;
    Event event;
    event.kind = EventKind::Trace;
    event.text = text == nullptr ? "" : text;
    transcript_.Record(std::move(event));
}

bool Kernel::Command(const ObjectId& target, const ObjectId& sender, const IVarList& args) {
    if (callLogEnabled_) {
        std::vector<std::string> logArgs{LogText(target), LogText(sender)};
        for (uint64_t k = 0; k < args.GetCount(); ++k) {
            logArgs.push_back(Value::FromList(args, k).ToText());
        }
        LogCall("Command", std::move(logArgs));
    }
    if (transcript_.Enabled()) {
        Event event;
        event.kind = EventKind::Command;
        event.object = target;
        event.sender = sender;
        for (uint64_t k = 0; k < args.GetCount(); ++k) {
            event.args.push_back(Value::FromList(args, k));
        }
        transcript_.Record(std::move(event));
    }
    return impl_->Find(target) != nullptr;
}

const char* Kernel::GetResourcePath() {
    if (callLogEnabled_) LogCall("GetResourcePath", {});
    return resourcePath_.c_str();
}

bool Kernel::CheckGuildName(const char16_t* name) {
    if (callLogEnabled_) LogCall("CheckGuildName", {LogText(name)});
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
