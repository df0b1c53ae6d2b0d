// IKernel: the host's service interface.
//
// The host passes a kernel pointer into Init, AfterInit and every callback;
// script functions take it from their call context. The module keeps no copy
// between calls. Objects pass as ObjectId by reference, argument lists as
// IVarList, texts as NUL-terminated narrow strings (the process's ANSI code
// page) unless called wide (char16_t, UTF-16).
//
// Lifetime of returned texts: a text the kernel returns (QueryString,
// QueryWideStr, GetResourcePath, ...) stays valid only until the next call
// that may change the kernel's state; copy it at once when it must live
// longer.
//
// Slot order is part of the host contract. The first block follows the host's
// main operation table in its order; the second block (object, data, record,
// date operations used by the object and date utilities) follows it in the
// order declared here. Add nothing in between; add new operations at the end.
#pragma once

#include <cstdint>

#include "host/ObjectId.h"
#include "host/VarValue.h"

class IKernel;
class IModule;
class IVarList;

// The host-defined object a script function is called with. The module
// reaches the kernel through it and passes it unchanged to the kernel's
// argument, result and error operations.
class IScriptContext {
public:
    virtual IKernel* GetKernel() = 0;

protected:
    ~IScriptContext() = default;
};

// A class event handler ("OnCreateClass", "OnCreate", "OnLoad", ...).
// For "OnCreateClass" the class index is the first int of args. Returns 1.
using ClassCallback = int (*)(IKernel* kernel, const ObjectId& self, const ObjectId& sender,
                              const IVarList& args);
// A script function declared with DeclareFunction. Returns 1.
using ScriptFunction = int (*)(IScriptContext* context);
// A property-change handler registered with the critical manager. `old` is
// the property's value before the change. Returns 1.
using CriticalFunction = int (*)(IKernel* kernel, const ObjectId& self, const char* property,
                                 const VarValue& old);

// Row answer of FindPubRecordRowWideStr when no row matches.
constexpr uint32_t kNoRow = 0xFFFFFFFFu;

class IKernel {
public:
    // ---- Main table (host order) ----------------------------------------
    // Scripts calling `name` reach `func`.
    virtual bool DeclareFunction(const char* name, ScriptFunction func) = 0;
    // The sibling logic module of that name, or null.
    virtual IModule* FindLogicModule(const char* name) = 0;
    // `callback` runs on `event` for every object of the class. The module
    // passes priority 3.
    virtual bool AddClassCallback(const char* className, const char* event, ClassCallback callback,
                                  int priority) = 0;
    virtual void Echo(const char* text) = 0;
    virtual void Trace(const char* text) = 0;
    virtual ObjectId GetScene() = 0;
    // Prefix of resource paths; callers append a relative path directly.
    virtual const char* GetResourcePath() = 0;
    virtual bool AddProperty(int classIndex, const char* name, int type, bool save,
                             const char* description) = 0;
    virtual bool AddVisibleProperty(int classIndex, const char* name, int type,
                                    const char* visibleName, bool isPublic, bool isPrivate,
                                    bool save, const char* description) = 0;
    virtual bool SetInt(const ObjectId& obj, const char* name, int32_t value) = 0;
    virtual int32_t QueryInt(const ObjectId& obj, const char* name) = 0;
    virtual float QueryFloat(const ObjectId& obj, const char* name) = 0;
    // Never null: "" when missing or of another type. Copy at once.
    virtual const char16_t* QueryWideStr(const ObjectId& obj, const char* name) = 0;
    // The stored value grows by delta (wrapping in 32 bits).
    virtual bool IncInt(const ObjectId& obj, const char* name, int32_t delta) = 0;
    virtual bool AddRecord(int classIndex, const char* name, int cols, int maxRows, bool save) = 0;
    virtual bool SetRecordColType(int classIndex, const char* name, int col, int type) = 0;
    virtual bool SetRecordVisible(int classIndex, const char* name, const char* visibleName) = 0;
    // Temporary per-object data items.
    virtual bool FindData(const ObjectId& obj, const char* name) = 0;
    virtual bool AddData(const ObjectId& obj, const char* name, int type) = 0;
    virtual bool RemoveData(const ObjectId& obj, const char* name) = 0;
    virtual bool SetDataInt(const ObjectId& obj, const char* name, int32_t value) = 0;
    virtual int32_t QueryDataInt(const ObjectId& obj, const char* name) = 0;
    // Sends an in-game command; its number is the first entry of args.
    virtual bool Command(const ObjectId& target, const ObjectId& sender, const IVarList& args) = 0;
    // Public data spaces shared by all modules.
    virtual uint32_t GetPubSpaceIndex(const char16_t* space) = 0;
    virtual bool FindPubSpace(const char16_t* space) = 0;
    virtual bool AddPubSpace(const char16_t* space, bool save) = 0;
    // First row whose wide-string column equals key, or kNoRow.
    virtual uint32_t FindPubRecordRowWideStr(uint32_t spaceIndex, const char* record, int col,
                                             const char16_t* key) = 0;
    virtual int32_t QueryPubRecordInt(uint32_t spaceIndex, const char* record, uint32_t row,
                                      int col) = 0;
    // Scripts: file names are relative to the resource directory.
    virtual bool LoadScript(const char* file) = 0;
    virtual bool FindScript(const char* file) = 0;
    virtual bool FindScriptFunc(const char* file, const char* function) = 0;
    // Runs file:function with args; when results is not null, up to
    // resultCount results are appended to it.
    virtual bool RunScript(const char* file, const char* function, const IVarList& args,
                           int resultCount, IVarList* results) = 0;
    // Script-call context operations; argument indices are 1-based.
    virtual void ScriptError(IScriptContext* context, const char* message) = 0;
    virtual int GetArgCount(IScriptContext* context) = 0;
    virtual bool IsArgInt(IScriptContext* context, int index) = 0;
    virtual bool IsArgObject(IScriptContext* context, int index) = 0;
    virtual int32_t ArgInt(IScriptContext* context, int index) = 0;
    virtual ObjectId ArgObject(IScriptContext* context, int index) = 0;
    virtual void ReturnBool(IScriptContext* context, bool value) = 0;
    virtual void ReturnInt(IScriptContext* context, int32_t value) = 0;
    virtual bool CheckGuildName(const char16_t* name) = 0;
    // Save-mode forms: a save mode (2 or 3) instead of the save flag.
    virtual bool AddPropertyWithSaveMode(int classIndex, const char* name, int type, int saveMode,
                                         const char* description) = 0;
    virtual bool AddVisiblePropertyWithSaveMode(int classIndex, const char* name, int type,
                                                const char* visibleName, bool isPublic,
                                                bool isPrivate, int saveMode,
                                                const char* description) = 0;
    virtual bool AddRecordWithSaveMode(int classIndex, const char* name, int cols, int maxRows,
                                       int saveMode) = 0;

    // ---- Object, data, record and date operations (this order) ------------
    virtual bool Exists(const ObjectId& obj) = 0;
    virtual bool FindProperty(const ObjectId& obj, const char* name) = 0;
    // VarType of the property, 0 when missing.
    virtual int GetPropertyType(const ObjectId& obj, const char* name) = 0;
    // True when the property is saved with the object.
    virtual bool QueryPropertyFlag(const ObjectId& obj, const char* name) = 0;
    // Appends the names of the object's properties as string entries.
    virtual bool GetPropertyList(const ObjectId& obj, IVarList& names) = 0;
    // Never null: "" when missing or of another type. Copy at once.
    virtual const char* QueryString(const ObjectId& obj, const char* name) = 0;
    virtual ObjectId QueryObject(const ObjectId& obj, const char* name) = 0;
    virtual bool SetFloat(const ObjectId& obj, const char* name, float value) = 0;
    virtual bool SetString(const ObjectId& obj, const char* name, const char* value) = 0;
    virtual bool SetWideStr(const ObjectId& obj, const char* name, const char16_t* value) = 0;
    virtual bool SetObject(const ObjectId& obj, const char* name, const ObjectId& value) = 0;

    virtual bool GetDataList(const ObjectId& obj, IVarList& names) = 0;
    virtual int GetDataType(const ObjectId& obj, const char* name) = 0;
    virtual float QueryDataFloat(const ObjectId& obj, const char* name) = 0;
    virtual const char* QueryDataString(const ObjectId& obj, const char* name) = 0;
    virtual const char16_t* QueryDataWideStr(const ObjectId& obj, const char* name) = 0;
    virtual ObjectId QueryDataObject(const ObjectId& obj, const char* name) = 0;
    virtual bool SetDataFloat(const ObjectId& obj, const char* name, float value) = 0;
    virtual bool SetDataString(const ObjectId& obj, const char* name, const char* value) = 0;
    virtual bool SetDataWideStr(const ObjectId& obj, const char* name, const char16_t* value) = 0;
    virtual bool SetDataObject(const ObjectId& obj, const char* name, const ObjectId& value) = 0;

    virtual bool FindRecord(const ObjectId& obj, const char* record) = 0;
    virtual bool GetRecordList(const ObjectId& obj, IVarList& names) = 0;
    // True when the record is saved with the object.
    virtual bool QueryRecordFlag(const ObjectId& obj, const char* record) = 0;
    virtual int GetRecordCols(const ObjectId& obj, const char* record) = 0;
    virtual int GetRecordRows(const ObjectId& obj, const char* record) = 0;
    virtual int GetRecordColType(const ObjectId& obj, const char* record, int col) = 0;
    // Inserts a row before `row` (-1 appends); the new row's index, or -1.
    virtual int AddRecordRow(const ObjectId& obj, const char* record, int row) = 0;
    virtual bool ClearRecord(const ObjectId& obj, const char* record) = 0;
    virtual int32_t QueryRecordInt(const ObjectId& obj, const char* record, int row, int col) = 0;
    virtual float QueryRecordFloat(const ObjectId& obj, const char* record, int row, int col) = 0;
    virtual const char* QueryRecordString(const ObjectId& obj, const char* record, int row,
                                          int col) = 0;
    virtual const char16_t* QueryRecordWideStr(const ObjectId& obj, const char* record, int row,
                                               int col) = 0;
    virtual ObjectId QueryRecordObject(const ObjectId& obj, const char* record, int row,
                                       int col) = 0;
    virtual bool SetRecordInt(const ObjectId& obj, const char* record, int row, int col,
                              int32_t value) = 0;
    virtual bool SetRecordFloat(const ObjectId& obj, const char* record, int row, int col,
                                float value) = 0;
    virtual bool SetRecordString(const ObjectId& obj, const char* record, int row, int col,
                                 const char* value) = 0;
    virtual bool SetRecordWideStr(const ObjectId& obj, const char* record, int row, int col,
                                  const char16_t* value) = 0;
    virtual bool SetRecordObject(const ObjectId& obj, const char* record, int row, int col,
                                 const ObjectId& value) = 0;

    // Creates an object under `parent` from a configuration name; the zero
    // id when it cannot.
    virtual ObjectId CreateObject(const ObjectId& parent, const char* config) = 0;

    // Current local date and time as the kernel's date number (whole days)
    // and time number (fraction of a day); only meaningful to the two
    // decoders below.
    virtual void GetNowDateTime(float& date, float& time) = 0;
    virtual void DecodeDate(float date, int& year, int& month, int& day) = 0;
    virtual void DecodeTime(float time, int& hour, int& minute, int& second) = 0;

protected:
    ~IKernel() = default;
};
