// refhost::Kernel: the reference host's in-memory IKernel.
//
// Everything a game server's kernel offers the module, held in memory:
// classes (created through the registered "OnCreateClass" callbacks, which
// declare properties and records by class index), objects with typed
// properties, records with typed columns and a row limit, temporary data
// items, public spaces with records, commands, Echo/Trace, the resource path,
// Lua scripts, script-call contexts, the date operations and CreateObject.
// Every outward effect arriving through IKernel is recorded in the transcript
// (Transcript.h); an optional call log records each IKernel call.
//
// Ownership: the kernel owns its classes, objects, spaces and the script
// engine. Modules registered with RegisterModule are borrowed and must
// outlive their registration. Texts the kernel returns through IKernel stay
// valid until the next call that may change the kernel's state.
//
// Type rules: a property, data item or column holds one of int, float,
// string, wide string, object, int64 (IsStorableType). Typed reads of another
// type answer the type's default; typed writes of another type are refused
// (false) and change nothing. IncInt wraps in 32 bits.
//
// Object ids: first = a serial number (1, 2, ...), second = the class index.
// Class indices start at 1. Names of properties and records are looked up
// through hash maps; no operation is linear in the number of objects.
//
// Not thread-safe: like a game server's logic thread, one caller at a time.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "host/IKernel.h"
#include "refhost/lib/KernelCallLog.h"
#include "refhost/lib/Transcript.h"
#include "refhost/lib/Value.h"

class IModule;

namespace refhost {

class ScriptEngine;

// A property as its class declared it; also what each of the four
// AddProperty forms asks the kernel to declare.
struct PropertyDecl {
    std::string name;
    int type = VTYPE_NONE;
    bool save = false;     // save flag, or a save mode was given
    int saveMode = 0;      // 0 (plain form), 2 or 3
    bool visible = false;  // declared with AddVisibleProperty*
    bool isPublic = false;
    bool isPrivate = false;
    std::string visibleName;
    std::string description;
};

// A record as its class declared it.
struct RecordDecl {
    std::string name;
    int cols = 0;
    int maxRows = 0;
    bool save = false;
    int saveMode = 0;
    std::vector<int> colTypes;  // VTYPE_NONE until SetRecordColType
    bool visible = false;
    std::string visibleName;
};

// A created class: what was declared on it, in declaration order.
struct ClassInfo {
    std::string name;
    int index = 0;
    std::vector<PropertyDecl> properties;
    std::vector<RecordDecl> records;

    const PropertyDecl* FindProperty(const std::string& propertyName) const;
    const RecordDecl* FindRecord(const std::string& recordName) const;
};

// Local calendar date and time as the kernel's clock reports it.
struct DateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Told of every write of a property that carries a watch id (the critical
// manager). `old` is the value before the write; its text pointers stay
// valid during the call.
class PropertyWatcher {
public:
    virtual void OnWatchedWrite(const ObjectId& obj, const char* property, const VarValue& old,
                                uint32_t watchId) = 0;

protected:
    ~PropertyWatcher() = default;
};

// Which declaration calls RefuseDeclaration makes fail.
enum RefuseOp : unsigned {
    kRefuseProperty = 1,    // AddProperty, AddVisibleProperty and their save-mode forms
    kRefuseRecord = 2,      // AddRecord, AddRecordWithSaveMode
    kRefuseColumnType = 4,  // SetRecordColType
    kRefuseVisible = 8,     // SetRecordVisible
    kRefuseAll = 15,
};

class Kernel final : public IKernel {
public:
    // `resourcePath` is the prefix GetResourcePath answers; give it with its
    // trailing separator ("resources/").
    explicit Kernel(std::string resourcePath);
    ~Kernel();
    Kernel(const Kernel&) = delete;
    Kernel& operator=(const Kernel&) = delete;

    // ---- Sibling and other logic modules ------------------------------------
    // FindLogicModule(name) answers `module` from now on (borrowed).
    void RegisterModule(const std::string& name, IModule* module);
    void UnregisterModule(const std::string& name);

    // ---- Classes ------------------------------------------------------------
    // Creates the class: assigns the next class index (1, 2, ...) and fires its
    // "OnCreateClass" callbacks with self and sender zero and the class index
    // as the one int of the argument list. -1 when the name is empty or taken.
    int CreateClass(const char* name);
    // The class index, or -1.
    int ClassIndex(const char* name) const;
    // Null when unknown. Valid until the next CreateClass.
    const ClassInfo* FindClass(const char* name) const;
    const ClassInfo* GetClass(int classIndex) const;

    // ---- Objects --------------------------------------------------------------
    // An object of the class, every property and record at its default, then
    // the class's "OnCreate" callbacks (self = the object, sender = parent).
    // The zero id when the class is unknown.
    ObjectId NewObject(const char* className, const ObjectId& parent = ObjectId());
    // Fires the object's "OnLoad" callbacks; false when it does not exist.
    bool LoadObject(const ObjectId& obj);
    // Fires `event` callbacks of the object's class with self = obj and the
    // given sender and args; false when the object does not exist.
    bool FireEvent(const ObjectId& obj, const char* event, const ObjectId& sender,
                   const IVarList& args);
    bool DestroyObject(const ObjectId& obj);
    // The parent given at creation (the zero id for none).
    ObjectId Parent(const ObjectId& obj) const;
    size_t ObjectCount() const;
    // A new object of the class (created when missing) that becomes the
    // current scene (GetScene).
    ObjectId CreateScene(const char* className = "BaseScene");
    void SetScene(const ObjectId& scene) { scene_ = scene; }
    // CreateObject(parent, config): the config names a class directly, or a
    // class through DefineConfig. The new object is made as NewObject does
    // (its "OnCreate" fires) with `parent` as parent; the zero id for an
    // empty or unknown config or a missing parent (a zero parent is allowed).
    void DefineConfig(const std::string& config, const std::string& className);

    // ---- Host-side access (not in the transcript; watches still fire) -------
    // Writes a property; the value's type must be the property's type.
    bool HostSet(const ObjectId& obj, const char* name, const Value& value);
    // The property's value; None when the object or property is missing.
    Value HostGet(const ObjectId& obj, const char* name) const;
    // The data item's value; None when missing.
    Value HostGetData(const ObjectId& obj, const char* name) const;

    // ---- Refusal on demand (for tests of failure paths) ----------------------
    // The chosen declaration calls fail for this property or record name.
    void RefuseDeclaration(const std::string& name, unsigned ops = kRefuseAll);
    void ClearRefusals();

    // ---- Public spaces --------------------------------------------------------
    // Spaces are numbered in creation order; GetPubSpaceIndex answers kNoRow
    // for an unknown space. Declares a record in a public space (creating the space when missing);
    // column types from colTypes. False when the record exists or a type is
    // not storable.
    bool AddPubRecord(const char16_t* space, const char* record, const std::vector<int>& colTypes,
                      int maxRows);
    // Appends a row with the given cells (the first cells.size() columns,
    // typed as the columns; missing cells stay default). The row, or -1 when
    // the space or record is missing, the record full or a cell mistyped.
    int AddPubRecordRow(const char16_t* space, const char* record, const std::vector<Value>& cells);
    // A cell of a public record; None when out of range.
    Value GetPubRecordCell(const char16_t* space, const char* record, int row, int col) const;
    int GetPubRecordRows(const char16_t* space, const char* record) const;

    // ---- Property watches (used by the critical manager) ---------------------
    void SetPropertyWatcher(PropertyWatcher* watcher) { watcher_ = watcher; }
    // Attaches a watch id (0 detaches); false when the property is missing.
    bool SetWatch(const ObjectId& obj, const char* property, uint32_t watchId);
    // The watch id of the property; 0 when none or missing.
    uint32_t GetWatch(const ObjectId& obj, const char* property) const;

    // ---- Scripts --------------------------------------------------------------
    ScriptEngine& Scripts() { return *scripts_; }
    // Calls a declared script function the way a script would: the function
    // sees `args` through the script-call context operations; ReturnInt adds
    // an int, ReturnBool an int 0 or 1 to `results` (when not null). False,
    // calling nothing, when no function of that name is declared.
    bool CallFunction(const char* name, const IVarList& args, IVarList* results);
    // Runs a Lua chunk in an environment of its own that reads the globals
    // (declared functions included). Its return values are appended to
    // `results` as RunScript converts them. A Lua error is recorded as a
    // script_error event and gives false.
    bool RunLua(const std::string& code, IVarList* results = nullptr,
                const std::string& chunkName = "=lua");
    // Loads a script from text under a file name, as LoadScript would load
    // the file (the name is the key FindScript and RunScript use).
    bool LoadScriptText(const char* file, const std::string& code);

    // ---- Transcript, call log, clock, resource path --------------------------
    Transcript& GetTranscript() { return transcript_; }
    // Off by default; when on, every IKernel call is appended to the log.
    void EnableCallLog(bool enabled) { calls_.SetEnabled(enabled); }
    const std::vector<KernelCall>& CallLog() const { return calls_.Calls(); }
    // The texts of the logged calls, in order.
    std::vector<std::string> CallLogTexts() const { return calls_.Texts(); }
    void ClearCallLog() { calls_.Clear(); }
    // The clock GetNowDateTime reads; the local system time by default.
    void SetClock(std::function<DateTime()> clock);
    void SetFixedDateTime(const DateTime& when);
    void UseSystemClock();
    void SetResourcePath(std::string resourcePath) { resourcePath_ = std::move(resourcePath); }
    const std::string& ResourcePath() const { return resourcePath_; }

    // ---- IKernel ----------------------------------------------------------------
    bool DeclareFunction(const char* name, ScriptFunction func) override;
    IModule* FindLogicModule(const char* name) override;
    bool AddClassCallback(const char* className, const char* event, ClassCallback callback,
                          int priority) override;
    void Echo(const char* text) override;
    void Trace(const char* text) override;
    ObjectId GetScene() override;
    const char* GetResourcePath() override;
    bool AddProperty(int classIndex, const char* name, int type, bool save,
                     const char* description) override;
    bool AddVisibleProperty(int classIndex, const char* name, int type, const char* visibleName,
                            bool isPublic, bool isPrivate, bool save,
                            const char* description) override;
    bool SetInt(const ObjectId& obj, const char* name, int32_t value) override;
    int32_t QueryInt(const ObjectId& obj, const char* name) override;
    float QueryFloat(const ObjectId& obj, const char* name) override;
    const char16_t* QueryWideStr(const ObjectId& obj, const char* name) override;
    bool IncInt(const ObjectId& obj, const char* name, int32_t delta) override;
    bool AddRecord(int classIndex, const char* name, int cols, int maxRows, bool save) override;
    bool SetRecordColType(int classIndex, const char* name, int col, int type) override;
    bool SetRecordVisible(int classIndex, const char* name, const char* visibleName) override;
    bool FindData(const ObjectId& obj, const char* name) override;
    bool AddData(const ObjectId& obj, const char* name, int type) override;
    bool RemoveData(const ObjectId& obj, const char* name) override;
    bool SetDataInt(const ObjectId& obj, const char* name, int32_t value) override;
    int32_t QueryDataInt(const ObjectId& obj, const char* name) override;
    bool Command(const ObjectId& target, const ObjectId& sender, const IVarList& args) override;
    uint32_t GetPubSpaceIndex(const char16_t* space) override;
    bool FindPubSpace(const char16_t* space) override;
    bool AddPubSpace(const char16_t* space, bool save) override;
    uint32_t FindPubRecordRowWideStr(uint32_t spaceIndex, const char* record, int col,
                                     const char16_t* key) override;
    int32_t QueryPubRecordInt(uint32_t spaceIndex, const char* record, uint32_t row,
                              int col) override;
    bool LoadScript(const char* file) override;
    bool FindScript(const char* file) override;
    bool FindScriptFunc(const char* file, const char* function) override;
    bool RunScript(const char* file, const char* function, const IVarList& args, int resultCount,
                   IVarList* results) override;
    void ScriptError(IScriptContext* context, const char* message) override;
    int GetArgCount(IScriptContext* context) override;
    bool IsArgInt(IScriptContext* context, int index) override;
    bool IsArgObject(IScriptContext* context, int index) override;
    int32_t ArgInt(IScriptContext* context, int index) override;
    ObjectId ArgObject(IScriptContext* context, int index) override;
    void ReturnBool(IScriptContext* context, bool value) override;
    void ReturnInt(IScriptContext* context, int32_t value) override;
    bool CheckGuildName(const char16_t* name) override;
    bool AddPropertyWithSaveMode(int classIndex, const char* name, int type, int saveMode,
                                 const char* description) override;
    bool AddVisiblePropertyWithSaveMode(int classIndex, const char* name, int type,
                                        const char* visibleName, bool isPublic, bool isPrivate,
                                        int saveMode, const char* description) override;
    bool AddRecordWithSaveMode(int classIndex, const char* name, int cols, int maxRows,
                               int saveMode) override;

    bool Exists(const ObjectId& obj) override;
    bool FindProperty(const ObjectId& obj, const char* name) override;
    int GetPropertyType(const ObjectId& obj, const char* name) override;
    bool QueryPropertyFlag(const ObjectId& obj, const char* name) override;
    bool GetPropertyList(const ObjectId& obj, IVarList& names) override;
    const char* QueryString(const ObjectId& obj, const char* name) override;
    ObjectId QueryObject(const ObjectId& obj, const char* name) override;
    bool SetFloat(const ObjectId& obj, const char* name, float value) override;
    bool SetString(const ObjectId& obj, const char* name, const char* value) override;
    bool SetWideStr(const ObjectId& obj, const char* name, const char16_t* value) override;
    bool SetObject(const ObjectId& obj, const char* name, const ObjectId& value) override;

    bool GetDataList(const ObjectId& obj, IVarList& names) override;
    int GetDataType(const ObjectId& obj, const char* name) override;
    float QueryDataFloat(const ObjectId& obj, const char* name) override;
    const char* QueryDataString(const ObjectId& obj, const char* name) override;
    const char16_t* QueryDataWideStr(const ObjectId& obj, const char* name) override;
    ObjectId QueryDataObject(const ObjectId& obj, const char* name) override;
    bool SetDataFloat(const ObjectId& obj, const char* name, float value) override;
    bool SetDataString(const ObjectId& obj, const char* name, const char* value) override;
    bool SetDataWideStr(const ObjectId& obj, const char* name, const char16_t* value) override;
    bool SetDataObject(const ObjectId& obj, const char* name, const ObjectId& value) override;

    bool FindRecord(const ObjectId& obj, const char* record) override;
    bool GetRecordList(const ObjectId& obj, IVarList& names) override;
    bool QueryRecordFlag(const ObjectId& obj, const char* record) override;
    int GetRecordCols(const ObjectId& obj, const char* record) override;
    int GetRecordRows(const ObjectId& obj, const char* record) override;
    int GetRecordColType(const ObjectId& obj, const char* record, int col) override;
    int AddRecordRow(const ObjectId& obj, const char* record, int row) override;
    bool ClearRecord(const ObjectId& obj, const char* record) override;
    int32_t QueryRecordInt(const ObjectId& obj, const char* record, int row, int col) override;
    float QueryRecordFloat(const ObjectId& obj, const char* record, int row, int col) override;
    const char* QueryRecordString(const ObjectId& obj, const char* record, int row,
                                  int col) override;
    const char16_t* QueryRecordWideStr(const ObjectId& obj, const char* record, int row,
                                       int col) override;
    ObjectId QueryRecordObject(const ObjectId& obj, const char* record, int row, int col) override;
    bool SetRecordInt(const ObjectId& obj, const char* record, int row, int col,
                      int32_t value) override;
    bool SetRecordFloat(const ObjectId& obj, const char* record, int row, int col,
                        float value) override;
    bool SetRecordString(const ObjectId& obj, const char* record, int row, int col,
                         const char* value) override;
    bool SetRecordWideStr(const ObjectId& obj, const char* record, int row, int col,
                          const char16_t* value) override;
    bool SetRecordObject(const ObjectId& obj, const char* record, int row, int col,
                         const ObjectId& value) override;

    ObjectId CreateObject(const ObjectId& parent, const char* config) override;

    // The date number counts whole days since 1970-01-01; the time number is
    // the fraction of the day (seconds / 86400).
    void GetNowDateTime(float& date, float& time) override;
    void DecodeDate(float date, int& year, int& month, int& day) override;
    void DecodeTime(float time, int& hour, int& minute, int& second) override;

    struct Impl;  // defined in KernelImpl.h

private:
    // The one path of every property write: type check, the write, the set
    // event (when `record`), then the watch delivery with the old value.
    bool WriteProperty(const ObjectId& obj, const char* name, const Value& value, bool record);
    bool WriteInt(const ObjectId& obj, const char* name, int32_t value, bool increment,
                  bool record);
    bool WriteData(const ObjectId& obj, const char* name, const Value& value);
    void FireCallbacks(const std::string& className, const char* event, const ObjectId& self,
                       const ObjectId& sender, const IVarList& args);
    // The checks and the declaration shared by the AddProperty and AddRecord
    // forms; `decl.save` is set when a save mode is given.
    bool DeclareProperty(int classIndex, PropertyDecl decl);
    bool DeclareRecord(int classIndex, RecordDecl decl);

    std::unique_ptr<Impl> impl_;
    std::unique_ptr<ScriptEngine> scripts_;
    Transcript transcript_;
    std::string resourcePath_;
    ObjectId scene_;
    PropertyWatcher* watcher_ = nullptr;
    KernelCallLog calls_;
    std::function<DateTime()> clock_;
};

}  // namespace refhost
