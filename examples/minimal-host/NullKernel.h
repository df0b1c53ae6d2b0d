// NullKernel and EmptyList: an IKernel and an IVarList whose every operation
// does nothing and answers "nothing" (false, 0, an empty text, no object).
// A host derives from them and overrides only what its modules use; the slot
// order comes from the interfaces, so nothing here can shift it.
#pragma once

#include <cstdint>

#include "host/IKernel.h"
#include "Utility/IVarList.h"

// Every override answers the empty value of its type: false, 0, an empty literal, a default
// ObjectId, or kNoRow for the row search. None stores anything, so a later query never sees an
// earlier set. The class is not final: MinimalKernel in the minimal host derives from it and
// replaces only the calls its module makes.
class NullKernel : public IKernel {
public:
    // Virtual, so deleting a derived host through a NullKernel pointer also runs the derived
    // destructor.
    virtual ~NullKernel() = default;

    // Refusing the script function means nothing is registered; MinimalKernel answers true
    // instead.
    bool DeclareFunction(const char*, ScriptFunction) override { return false; }
    // No module can be found by name, so a module that needs siblings gets null for each; the
    // minimal host overrides this with its map of seven.
    IModule* FindLogicModule(const char*) override { return nullptr; }
    // The callback is dropped, so no class event ever invokes it.
    bool AddClassCallback(const char*, const char*, ClassCallback, int) override { return false; }
    // Echo and Trace discard the text without reading it.
    void Echo(const char*) override {}
    void Trace(const char*) override {}
    ObjectId GetScene() override { return ObjectId(); }
    // A string literal has static storage, so the returned pointer stays valid after the call.
    const char* GetResourcePath() override { return ""; }
    bool AddProperty(int, const char*, int, bool, const char*) override { return false; }
    bool AddVisibleProperty(int, const char*, int, const char*, bool, bool, bool, const char*)
        override { return false; }
    // Nothing is written, so QueryInt below still answers 0 after any SetInt or IncInt.
    bool SetInt(const ObjectId&, const char*, int32_t) override { return false; }
    int32_t QueryInt(const ObjectId&, const char*) override { return 0; }
    float QueryFloat(const ObjectId&, const char*) override { return 0; }
    // The empty u"" literal keeps the pointer non-null and valid for the program's life.
    const char16_t* QueryWideStr(const ObjectId&, const char*) override { return u""; }
    bool IncInt(const ObjectId&, const char*, int32_t) override { return false; }
    bool AddRecord(int, const char*, int, int, bool) override { return false; }
    bool SetRecordColType(int, const char*, int, int) override { return false; }
    bool SetRecordVisible(int, const char*, const char*) override { return false; }
    // Temporary data cannot be created: AddData fails, so FindData stays false and QueryDataInt
    // stays 0 for any name.
    bool FindData(const ObjectId&, const char*) override { return false; }
    bool AddData(const ObjectId&, const char*, int) override { return false; }
    bool RemoveData(const ObjectId&, const char*) override { return false; }
    bool SetDataInt(const ObjectId&, const char*, int32_t) override { return false; }
    int32_t QueryDataInt(const ObjectId&, const char*) override { return 0; }
    // The argument list is never read, so any IVarList, even an EmptyList, may be passed.
    bool Command(const ObjectId&, const ObjectId&, const IVarList&) override { return false; }
    uint32_t GetPubSpaceIndex(const char16_t*) override { return 0; }
    bool FindPubSpace(const char16_t*) override { return false; }
    bool AddPubSpace(const char16_t*, bool) override { return false; }
    // The not-found answer is kNoRow, not the 0 the other lookups give.
    uint32_t FindPubRecordRowWideStr(uint32_t, const char*, int, const char16_t*)
        override { return kNoRow; }
    int32_t QueryPubRecordInt(uint32_t, const char*, uint32_t, int) override { return 0; }
    bool LoadScript(const char*) override { return false; }
    bool FindScript(const char*) override { return false; }
    bool FindScriptFunc(const char*, const char*) override { return false; }
    // The result list pointer is never dereferenced, so null is accepted and a given list is left
    // as it was.
    bool RunScript(const char*, const char*, const IVarList&, int, IVarList*)
        override { return false; }
    // None of the script-context calls dereference the context pointer. The kernel reports zero
    // arguments, so ArgInt and ArgObject answer 0 and a default ObjectId for every index, and the
    // Return calls drop their value.
    void ScriptError(IScriptContext*, const char*) override {}
    int GetArgCount(IScriptContext*) override { return 0; }
    bool IsArgInt(IScriptContext*, int) override { return false; }
    bool IsArgObject(IScriptContext*, int) override { return false; }
    int32_t ArgInt(IScriptContext*, int) override { return 0; }
    ObjectId ArgObject(IScriptContext*, int) override { return ObjectId(); }
    void ReturnBool(IScriptContext*, bool) override {}
    void ReturnInt(IScriptContext*, int32_t) override {}
    bool CheckGuildName(const char16_t*) override { return false; }
    // The save-mode declarations are refused just like AddProperty, AddVisibleProperty and
    // AddRecord above.
    bool AddPropertyWithSaveMode(int, const char*, int, int, const char*) override { return false; }
    bool AddVisiblePropertyWithSaveMode(int, const char*, int, const char*, bool, bool, int, const char*)
        override { return false; }
    bool AddRecordWithSaveMode(int, const char*, int, int, int) override { return false; }
    // Exists is false for every id, yet the queries below still answer their empty values rather
    // than failing.
    bool Exists(const ObjectId&) override { return false; }
    bool FindProperty(const ObjectId&, const char*) override { return false; }
    int GetPropertyType(const ObjectId&, const char*) override { return 0; }
    bool QueryPropertyFlag(const ObjectId&, const char*) override { return false; }
    // The list is neither filled nor cleared: anything the caller put in it stays.
    bool GetPropertyList(const ObjectId&, IVarList&) override { return false; }
    const char* QueryString(const ObjectId&, const char*) override { return ""; }
    ObjectId QueryObject(const ObjectId&, const char*) override { return ObjectId(); }
    bool SetFloat(const ObjectId&, const char*, float) override { return false; }
    bool SetString(const ObjectId&, const char*, const char*) override { return false; }
    bool SetWideStr(const ObjectId&, const char*, const char16_t*) override { return false; }
    bool SetObject(const ObjectId&, const char*, const ObjectId&) override { return false; }
    // GetDataList, like GetPropertyList and GetRecordList, leaves the caller's list untouched.
    bool GetDataList(const ObjectId&, IVarList&) override { return false; }
    int GetDataType(const ObjectId&, const char*) override { return 0; }
    float QueryDataFloat(const ObjectId&, const char*) override { return 0; }
    const char* QueryDataString(const ObjectId&, const char*) override { return ""; }
    const char16_t* QueryDataWideStr(const ObjectId&, const char*) override { return u""; }
    ObjectId QueryDataObject(const ObjectId&, const char*) override { return ObjectId(); }
    bool SetDataFloat(const ObjectId&, const char*, float) override { return false; }
    bool SetDataString(const ObjectId&, const char*, const char*) override { return false; }
    bool SetDataWideStr(const ObjectId&, const char*, const char16_t*) override { return false; }
    bool SetDataObject(const ObjectId&, const char*, const ObjectId&) override { return false; }
    bool FindRecord(const ObjectId&, const char*) override { return false; }
    bool GetRecordList(const ObjectId&, IVarList&) override { return false; }
    bool QueryRecordFlag(const ObjectId&, const char*) override { return false; }
    // With 0 columns and 0 rows reported, a loop bounded by these counts reads no cell.
    int GetRecordCols(const ObjectId&, const char*) override { return 0; }
    int GetRecordRows(const ObjectId&, const char*) override { return 0; }
    int GetRecordColType(const ObjectId&, const char*, int) override { return 0; }
    // AddRecordRow returns 0 without adding a row, so GetRecordRows still reports 0.
    int AddRecordRow(const ObjectId&, const char*, int) override { return 0; }
    bool ClearRecord(const ObjectId&, const char*) override { return false; }
    int32_t QueryRecordInt(const ObjectId&, const char*, int, int) override { return 0; }
    float QueryRecordFloat(const ObjectId&, const char*, int, int) override { return 0; }
    const char* QueryRecordString(const ObjectId&, const char*, int, int) override { return ""; }
    const char16_t* QueryRecordWideStr(const ObjectId&, const char*, int, int)
        override { return u""; }
    ObjectId QueryRecordObject(const ObjectId&, const char*, int, int)
        override { return ObjectId(); }
    bool SetRecordInt(const ObjectId&, const char*, int, int, int32_t) override { return false; }
    bool SetRecordFloat(const ObjectId&, const char*, int, int, float) override { return false; }
    bool SetRecordString(const ObjectId&, const char*, int, int, const char*)
        override { return false; }
    bool SetRecordWideStr(const ObjectId&, const char*, int, int, const char16_t*)
        override { return false; }
    bool SetRecordObject(const ObjectId&, const char*, int, int, const ObjectId&)
        override { return false; }
    ObjectId CreateObject(const ObjectId&, const char*) override { return ObjectId(); }
    // The date and time outputs are not written, so the caller's variables keep whatever they
    // held; initialize them before the call.
    void GetNowDateTime(float&, float&) override {}
    void DecodeDate(float, int&, int&, int&) override {}
    void DecodeTime(float, int&, int&, int&) override {}
};

// The argument list of an event that carries no arguments; it takes none.
class EmptyList final : public IVarList {
public:
    // Each Add refuses its value, so the list stays empty; MinimalKernel::Load passes one as the
    // argument list of every OnLoad callback.
    bool AddInt(int32_t) override { return false; }
    bool AddInt64(int64_t) override { return false; }
    bool AddFloat(float) override { return false; }
    bool AddString(const char*) override { return false; }
    bool AddWideStr(const char16_t*) override { return false; }
    bool AddObject(const ObjectId&) override { return false; }
    bool AddUserData(const void*, uint64_t) override { return false; }
    bool AddTagInt(int, int32_t) override { return false; }
    bool AddTagFloat(int, float) override { return false; }
    bool AddTagString(int, const char*) override { return false; }
    bool AddTagWideStr(int, const char16_t*) override { return false; }
    bool AddTagObject(int, const ObjectId&) override { return false; }
    // Concat and Append ignore the source list and its range.
    bool Concat(const IVarList&) override { return false; }
    bool Append(const IVarList&, uint64_t, uint64_t) override { return false; }
    void Clear() override {}
    // IsEmpty is true and GetCount is 0 whatever was added, so a loop up to GetCount, like
    // SysInfo's in the minimal host, runs no iteration.
    bool IsEmpty() const override { return true; }
    uint64_t GetCount() const override { return 0; }
    // The per-index reads ignore the index, so any index, even out of range, answers 0, an empty
    // literal or a default ObjectId.
    uint32_t GetTypeWord(uint64_t) const override { return 0; }
    int GetType(uint64_t) const override { return 0; }
    int GetTag(uint64_t) const override { return 0; }
    int32_t IntVal(uint64_t) const override { return 0; }
    int64_t Int64Val(uint64_t) const override { return 0; }
    float FloatVal(uint64_t) const override { return 0; }
    const char* StringVal(uint64_t) const override { return ""; }
    const char16_t* WideStrVal(uint64_t) const override { return u""; }
    ObjectId ObjectVal(uint64_t) const override { return ObjectId(); }
    // The size out-parameter is left unwritten along with the null answer.
    const void* UserDataVal(uint64_t, uint64_t&) const override { return nullptr; }
    // Setters fail for every index, as there is no item to set.
    bool SetInt(uint64_t, int32_t) override { return false; }
    bool SetFloat(uint64_t, float) override { return false; }
    bool SetString(uint64_t, const char*) override { return false; }
    bool SetWideStr(uint64_t, const char16_t*) override { return false; }
    bool SetObject(uint64_t, const ObjectId&) override { return false; }
};
