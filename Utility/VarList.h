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
//
// The adds, reads and the common case of destruction are defined here: the
// class is final, so calls made through a CVarList (not through IVarList) are
// direct and inline. Growing the entry array, heap copies and whole-list
// operations stay out of line.
#pragma once

#include <cstring>
#include <new>
#include <string>

#include "Utility/IVarList.h"

class CVarList final : public IVarList {
public:
    static constexpr uint64_t kInlineEntries = 8;
    static constexpr uint64_t kInlineData = 64;

    // The inline entries are raw storage: an entry is made when it is added.
    CVarList() noexcept
        : entries_(InlineEntries()), capacity_(kInlineEntries), count_(0), dataUsed_(0),
          heapCopies_(false) {}
    CVarList(const CVarList& src);
    explicit CVarList(const IVarList& src);
    CVarList& operator=(const CVarList& src);
    CVarList& operator=(const IVarList& src);
    ~CVarList() override {
        if (heapCopies_) FreeHeapCopies();
        if (entries_ != InlineEntries()) ::operator delete(entries_);
    }

    bool AddInt(int32_t value) override { return AddTagInt(0, value); }
    bool AddInt64(int64_t value) override {
        VarValue::Slot slot{};
        slot.int64Value = value;
        PushEntry(TypeWord(VTYPE_INT64, 0), slot);
        return true;
    }
    bool AddFloat(float value) override { return AddTagFloat(0, value); }
    bool AddString(const char* value) override { return AddTagString(0, value); }
    bool AddWideStr(const char16_t* value) override { return AddTagWideStr(0, value); }
    bool AddObject(const ObjectId& value) override { return AddTagObject(0, value); }
    bool AddUserData(const void* data, uint64_t size) override;
    bool AddTagInt(int tag, int32_t value) override {
        PushEntry(TypeWord(VTYPE_INT, tag), IntSlot(value));
        return true;
    }
    bool AddTagFloat(int tag, float value) override {
        PushEntry(TypeWord(VTYPE_FLOAT, tag), FloatSlot(value));
        return true;
    }
    bool AddTagString(int tag, const char* value) override {
        AddText(TypeWord(VTYPE_STRING, tag), value != nullptr ? value : "");
        return true;
    }
    bool AddTagWideStr(int tag, const char16_t* value) override {
        AddText(TypeWord(VTYPE_WIDESTR, tag), value != nullptr ? value : u"");
        return true;
    }
    bool AddTagObject(int tag, const ObjectId& value) override {
        AddCopy(TypeWord(VTYPE_OBJECT, tag), &value, sizeof(ObjectId), 1);
        return true;
    }

    bool Concat(const IVarList& src) override;
    bool Append(const IVarList& src, uint64_t start, uint64_t count) override;
    void Clear() override {
        if (heapCopies_) FreeHeapCopies();
        count_ = 0;
        dataUsed_ = 0;
    }
    bool IsEmpty() const override { return count_ == 0; }
    uint64_t GetCount() const override { return count_; }

    uint32_t GetTypeWord(uint64_t index) const override {
        return index < count_ ? entries_[index].typeWord : 0;
    }
    int GetType(uint64_t index) const override {
        return index < count_ ? entries_[index].Type() : VTYPE_NONE;
    }
    int GetTag(uint64_t index) const override {
        return index < count_ ? entries_[index].Tag() : 0;
    }
    int32_t IntVal(uint64_t index) const override {
        const VarValue* entry = Find(index, VTYPE_INT);
        return entry ? entry->value.intValue : 0;
    }
    int64_t Int64Val(uint64_t index) const override {
        const VarValue* entry = Find(index, VTYPE_INT64);
        return entry ? entry->value.int64Value : 0;
    }
    float FloatVal(uint64_t index) const override {
        const VarValue* entry = Find(index, VTYPE_FLOAT);
        return entry ? entry->value.floatValue : 0.0f;
    }
    const char* StringVal(uint64_t index) const override {
        const VarValue* entry = Find(index, VTYPE_STRING);
        return entry ? static_cast<const char*>(entry->value.data) : "";
    }
    const char16_t* WideStrVal(uint64_t index) const override {
        const VarValue* entry = Find(index, VTYPE_WIDESTR);
        return entry ? static_cast<const char16_t*>(entry->value.data) : u"";
    }
    ObjectId ObjectVal(uint64_t index) const override {
        ObjectId id;
        if (const VarValue* entry = Find(index, VTYPE_OBJECT)) {
            std::memcpy(&id, entry->value.data, sizeof(ObjectId));
        }
        return id;
    }
    const void* UserDataVal(uint64_t index, uint64_t& size) const override {
        const VarValue* entry = Find(index, VTYPE_USERDATA);
        if (!entry) {
            size = 0;
            return nullptr;
        }
        auto* block = static_cast<const unsigned char*>(entry->value.data);
        std::memcpy(&size, block, sizeof(uint64_t));
        return block + sizeof(uint64_t);
    }

    bool SetInt(uint64_t index, int32_t value) override {
        VarValue* entry = FindMutable(index, VTYPE_INT);
        if (entry) entry->value.intValue = value;
        return entry != nullptr;
    }
    bool SetFloat(uint64_t index, float value) override {
        VarValue* entry = FindMutable(index, VTYPE_FLOAT);
        if (entry) entry->value.floatValue = value;
        return entry != nullptr;
    }
    bool SetString(uint64_t index, const char* value) override;
    bool SetWideStr(uint64_t index, const char16_t* value) override;
    bool SetObject(uint64_t index, const ObjectId& value) override {
        VarValue* entry = FindMutable(index, VTYPE_OBJECT);
        if (entry) std::memcpy(entry->value.data, &value, sizeof(ObjectId));
        return entry != nullptr;
    }

    // Introspection for tests and benchmarks.
    uint64_t GetCapacity() const { return capacity_; }
    uint64_t GetInlineDataUsed() const { return dataUsed_; }

private:
    static uint32_t TypeWord(int type, int tag) {
        return static_cast<uint32_t>(type) | (static_cast<uint32_t>(tag & 15) << 4);
    }

    // memcpy, with the sizes of short texts done in place: two overlapping
    // moves of 8, 4 or 1 bytes instead of a library call. Each branch runs
    // only for sizes it covers; g++'s bounds warning looks into the branches
    // a short literal never takes, hence the pragma.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds"
#pragma GCC diagnostic ignored "-Wstringop-overread"
#endif
    static void CopyBytes(void* to, const void* from, uint64_t size) {
        auto* out = static_cast<unsigned char*>(to);
        auto* in = static_cast<const unsigned char*>(from);
        if (size > 16) {
            std::memcpy(out, in, size);
        } else if (size >= 8) {
            CopyPair<uint64_t>(out, in, size);
        } else if (size >= 4) {
            CopyPair<uint32_t>(out, in, size);
        } else if (size != 0) {
            const unsigned char first = in[0], middle = in[size / 2], last = in[size - 1];
            out[0] = first;
            out[size / 2] = middle;
            out[size - 1] = last;
        }
    }
    template <typename Word>
    static void CopyPair(unsigned char* out, const unsigned char* in, uint64_t size) {
        Word head, tail;
        std::memcpy(&head, in, sizeof(Word));
        std::memcpy(&tail, in + size - sizeof(Word), sizeof(Word));
        std::memcpy(out, &head, sizeof(Word));
        std::memcpy(out + size - sizeof(Word), &tail, sizeof(Word));
    }
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

    VarValue* InlineEntries() { return reinterpret_cast<VarValue*>(inlineEntries_); }

    // Appends an entry, growing the array when it is full. The entry is
    // written in one piece: type word and value slot, nothing twice.
    void PushEntry(uint32_t typeWord, VarValue::Slot value) {
        const uint64_t index = count_;
        if (__builtin_expect(index == capacity_, 0)) GrowEntries();
        ::new (static_cast<void*>(entries_ + index)) VarValue{typeWord, value};
        count_ = index + 1;
    }
    static VarValue::Slot IntSlot(int32_t value) {
        VarValue::Slot slot{};
        slot.intValue = value;
        return slot;
    }
    static VarValue::Slot FloatSlot(float value) {
        VarValue::Slot slot{};
        slot.floatValue = value;
        return slot;
    }
    static VarValue::Slot DataSlot(void* data) {
        VarValue::Slot slot{};
        slot.data = data;
        return slot;
    }

    // The copy is made before the entry is taken, so a failed allocation
    // leaves the list as it was.
    void AddCopy(uint32_t typeWord, const void* bytes, uint64_t size, uint64_t align) {
        const uint64_t index = count_;
        if (__builtin_expect(index == capacity_, 0)) GrowEntries();
        VarValue* entry = entries_ + index;
        void* copy = PlaceData(size, align);
        CopyBytes(copy, bytes, size);
        ::new (static_cast<void*>(entry)) VarValue{typeWord, DataSlot(copy)};
        count_ = index + 1;
    }

    // Texts go to the inline data area when they fit (wide texts from an
    // even offset), else to a heap block.
    template <typename Char>
    void AddText(uint32_t typeWord, const Char* text) {
        AddCopy(typeWord, text, (std::char_traits<Char>::length(text) + 1) * sizeof(Char),
                alignof(Char));
    }

    // The inline data area while it has room (wide texts at an even offset),
    // else a heap block of exactly `size`. The offset never passes the end:
    // dataUsed_ is at most 64, a multiple of every alignment.
    void* PlaceData(uint64_t size, uint64_t align) {
        const uint64_t offset = (dataUsed_ + align - 1) & ~(align - 1);
        if (__builtin_expect(size <= kInlineData - offset, 1)) {
            dataUsed_ = offset + size;
            return inlineData_ + offset;
        }
        return HeapBlock(size);
    }

    const VarValue* Find(uint64_t index, int type) const {
        if (index >= count_ || entries_[index].Type() != type) return nullptr;
        return &entries_[index];
    }
    VarValue* FindMutable(uint64_t index, int type) {
        return const_cast<VarValue*>(Find(index, type));
    }

    void CopyRange(const IVarList& src, uint64_t first, uint64_t last);
    bool IsInlineData(const void* data) const;
    void GrowEntries();
    void* HeapBlock(uint64_t size);
    void FreeData(void* data);
    void FreeHeapCopies();
    void ReplaceCopy(VarValue& entry, const void* bytes, uint64_t size);

    // Field order follows the documented layout of the list; heapCopies_
    // comes last. The inline entries are VarValue records laid out as an
    // array of VarValue, left unwritten until each is added.
    alignas(VarValue) unsigned char inlineEntries_[kInlineEntries * sizeof(VarValue)];
    alignas(8) unsigned char inlineData_[kInlineData];
    VarValue* entries_;
    uint64_t capacity_;
    uint64_t count_;
    uint64_t dataUsed_;
    // True once a value copy was put in a heap block of its own (until
    // Clear): destruction and Clear skip the walk over the entries otherwise.
    bool heapCopies_;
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
