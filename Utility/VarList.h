// CVarList: this library's variant list (see IVarList.h for the contract).
//
// Built for short lives on the stack: up to 8 entries and 64 bytes of copied
// strings, object ids and user data live inside the object and make no heap
// allocation. Beyond that the entry array doubles (16, 32, ...) and each value
// that does not fit the inline data area gets a heap block of its own.
// Inline data space is given back only by Clear, never on overwrite. Wide
// texts start at an even offset of the data area, so the char16_t pointers
// handed out are aligned; the byte of padding never sends to the heap a wide
// text that would fit without it (its size is even, the area's too).
//
// Copies (constructor, assignment, Concat, Append) read the source through
// IVarList only and drop tags. Assigning a list to itself leaves it unchanged.
#pragma once

#include "Utility/IVarList.h"

class CVarList final : public IVarList {
public:
    static constexpr uint64_t kInlineEntries = 8;
    static constexpr uint64_t kInlineData = 64;

    CVarList();
    CVarList(const CVarList& src);
    explicit CVarList(const IVarList& src);
    CVarList& operator=(const CVarList& src);
    CVarList& operator=(const IVarList& src);
    ~CVarList() override;

    bool AddInt(int32_t value) override;
    bool AddInt64(int64_t value) override;
    bool AddFloat(float value) override;
    bool AddString(const char* value) override;
    bool AddWideStr(const char16_t* value) override;
    bool AddObject(const ObjectId& value) override;
    bool AddUserData(const void* data, uint64_t size) override;
    bool AddTagInt(int tag, int32_t value) override;
    bool AddTagFloat(int tag, float value) override;
    bool AddTagString(int tag, const char* value) override;
    bool AddTagWideStr(int tag, const char16_t* value) override;
    bool AddTagObject(int tag, const ObjectId& value) override;

    bool Concat(const IVarList& src) override;
    bool Append(const IVarList& src, uint64_t start, uint64_t count) override;
    void Clear() override;
    bool IsEmpty() const override;
    uint64_t GetCount() const override;

    uint32_t GetTypeWord(uint64_t index) const override;
    int GetType(uint64_t index) const override;
    int GetTag(uint64_t index) const override;
    int32_t IntVal(uint64_t index) const override;
    int64_t Int64Val(uint64_t index) const override;
    float FloatVal(uint64_t index) const override;
    const char* StringVal(uint64_t index) const override;
    const char16_t* WideStrVal(uint64_t index) const override;
    ObjectId ObjectVal(uint64_t index) const override;
    const void* UserDataVal(uint64_t index, uint64_t& size) const override;

    bool SetInt(uint64_t index, int32_t value) override;
    bool SetFloat(uint64_t index, float value) override;
    bool SetString(uint64_t index, const char* value) override;
    bool SetWideStr(uint64_t index, const char16_t* value) override;
    bool SetObject(uint64_t index, const ObjectId& value) override;

    // Introspection for tests and benchmarks.
    uint64_t GetCapacity() const { return capacity_; }
    uint64_t GetInlineDataUsed() const { return dataUsed_; }

private:
    void CopyRange(const IVarList& src, uint64_t first, uint64_t last);
    bool IsInlineData(const void* data) const;
    void ReserveEntry();
    void* PlaceData(uint64_t size, uint64_t align);
    void FreeData(void* data);
    void FreeHeapCopies();
    VarValue& AddEntry(uint32_t typeWord);
    bool AddCopy(uint32_t typeWord, const void* bytes, uint64_t size);
    void ReplaceCopy(VarValue& entry, const void* bytes, uint64_t size);
    const VarValue* Find(uint64_t index, int type) const;

    // Field order follows the documented layout of the list.
    VarValue inlineEntries_[kInlineEntries];
    alignas(8) unsigned char inlineData_[kInlineData];
    VarValue* entries_;
    uint64_t capacity_;
    uint64_t count_;
    uint64_t dataUsed_;
};

// CResultName: IResultName with a 128-character inline buffer; longer names
// move to a heap buffer of 2 * length + 2 characters.
class CResultName final : public IResultName {
public:
    static constexpr uint64_t kInlineChars = 128;

    CResultName();
    CResultName(const CResultName&) = delete;
    CResultName& operator=(const CResultName&) = delete;
    ~CResultName() override;

    void SetName(const char16_t* value) override;
    const char16_t* GetName() const override;

    uint64_t GetCapacity() const { return capacity_; }
    uint64_t GetLength() const { return length_; }

private:
    char16_t inline_[kInlineChars];
    char16_t* buffer_;
    uint64_t capacity_;
    uint64_t length_;
};
