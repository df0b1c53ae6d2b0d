// CVarList and CResultName: see VarList.h.
#include "Utility/VarList.h"

#include <cstring>
#include <limits>
#include <new>

namespace {

const char kEmptyString[1] = "";
const char16_t kEmptyWideStr[1] = u"";

uint32_t MakeTypeWord(int type, int tag) {
    return static_cast<uint32_t>(type) | (static_cast<uint32_t>(tag & 15) << 4);
}

size_t WideLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

uint64_t DataAlignment(uint32_t typeWord) {
    return (typeWord & 15) == VTYPE_WIDESTR ? alignof(char16_t) : 1;
}

bool HoldsCopy(int type) {
    return type == VTYPE_STRING || type == VTYPE_WIDESTR || type == VTYPE_OBJECT ||
           type == VTYPE_USERDATA;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copying, destruction

CVarList::CVarList()
    : entries_(inlineEntries_), capacity_(kInlineEntries), count_(0), dataUsed_(0) {}

CVarList::CVarList(const CVarList& src) : CVarList() { CopyRange(src, 0, src.GetCount()); }

CVarList::CVarList(const IVarList& src) : CVarList() { CopyRange(src, 0, src.GetCount()); }

CVarList& CVarList::operator=(const CVarList& src) {
    return *this = static_cast<const IVarList&>(src);
}

CVarList& CVarList::operator=(const IVarList& src) {
    // Clearing first would empty the source too; a list assigned to itself
    // keeps its entries.
    if (&src == this) return *this;
    Clear();
    CopyRange(src, 0, src.GetCount());
    return *this;
}

CVarList::~CVarList() {
    FreeHeapCopies();
    if (entries_ != inlineEntries_) delete[] entries_;
}

// Reads the source only through IVarList: it may be another implementation.
// Untagged adds, so copies carry tag 0.
void CVarList::CopyRange(const IVarList& src, uint64_t first, uint64_t last) {
    for (uint64_t i = first; i < last; ++i) {
        switch (src.GetType(i)) {
        case VTYPE_INT: AddInt(src.IntVal(i)); break;
        case VTYPE_INT64: AddInt64(src.Int64Val(i)); break;
        case VTYPE_FLOAT: AddFloat(src.FloatVal(i)); break;
        case VTYPE_STRING: AddString(src.StringVal(i)); break;
        case VTYPE_WIDESTR: AddWideStr(src.WideStrVal(i)); break;
        case VTYPE_OBJECT: AddObject(src.ObjectVal(i)); break;
        case VTYPE_USERDATA: {
            uint64_t size = 0;
            const void* data = src.UserDataVal(i, size);
            AddUserData(data, size);
            break;
        }
        default: break;
        }
    }
}

// ---------------------------------------------------------------------------
// Storage

bool CVarList::IsInlineData(const void* data) const {
    auto* p = static_cast<const unsigned char*>(data);
    return p >= inlineData_ && p < inlineData_ + kInlineData;
}

void CVarList::ReserveEntry() {
    if (count_ < capacity_) return;
    uint64_t newCapacity = capacity_ * 2;
    auto* grown = new VarValue[newCapacity];
    std::memcpy(static_cast<void*>(grown), entries_, count_ * sizeof(VarValue));
    if (entries_ != inlineEntries_) delete[] entries_;
    entries_ = grown;
    capacity_ = newCapacity;
}

// Inline data area while it has room, else a heap block of exactly `size`.
// Wide texts start at an even offset (`align` 2) so that the char16_t
// pointers handed out are aligned; everything else is packed.
void* CVarList::PlaceData(uint64_t size, uint64_t align) {
    uint64_t offset = (dataUsed_ + align - 1) & ~(align - 1);
    if (offset <= kInlineData && size <= kInlineData - offset) {
        dataUsed_ = offset + size;
        return inlineData_ + offset;
    }
    return ::operator new(size);
}

void CVarList::FreeData(void* data) {
    if (!IsInlineData(data)) ::operator delete(data);
}

void CVarList::FreeHeapCopies() {
    for (uint64_t i = 0; i < count_; ++i) {
        if (HoldsCopy(entries_[i].Type())) FreeData(entries_[i].value.data);
    }
}

// The copy is made before the entry is taken, so a failed allocation leaves
// the list as it was.
bool CVarList::AddCopy(uint32_t typeWord, const void* bytes, uint64_t size) {
    ReserveEntry();
    void* copy = PlaceData(size, DataAlignment(typeWord));
    std::memcpy(copy, bytes, size);
    VarValue& entry = entries_[count_++];
    entry.typeWord = typeWord;
    entry.value.data = copy;
    return true;
}

VarValue& CVarList::AddEntry(uint32_t typeWord) {
    ReserveEntry();
    VarValue& entry = entries_[count_++];
    entry.typeWord = typeWord;
    entry.value.int64Value = 0;
    return entry;
}

const VarValue* CVarList::Find(uint64_t index, int type) const {
    if (index >= count_ || entries_[index].Type() != type) return nullptr;
    return &entries_[index];
}

// ---------------------------------------------------------------------------
// Adds

bool CVarList::AddInt(int32_t value) { return AddTagInt(0, value); }

bool CVarList::AddInt64(int64_t value) {
    AddEntry(MakeTypeWord(VTYPE_INT64, 0)).value.int64Value = value;
    return true;
}

bool CVarList::AddFloat(float value) { return AddTagFloat(0, value); }
bool CVarList::AddString(const char* value) { return AddTagString(0, value); }
bool CVarList::AddWideStr(const char16_t* value) { return AddTagWideStr(0, value); }
bool CVarList::AddObject(const ObjectId& value) { return AddTagObject(0, value); }

bool CVarList::AddUserData(const void* data, uint64_t size) {
    // A null block counts as an empty one; a size that cannot be stored with
    // its length word is memory that cannot be had.
    if (data == nullptr) size = 0;
    if (size > std::numeric_limits<uint64_t>::max() - sizeof(uint64_t)) throw std::bad_alloc();
    ReserveEntry();
    auto* copy = static_cast<unsigned char*>(PlaceData(size + sizeof(uint64_t), 1));
    std::memcpy(copy, &size, sizeof(uint64_t));
    if (size != 0) std::memcpy(copy + sizeof(uint64_t), data, size);
    VarValue& entry = entries_[count_++];
    entry.typeWord = MakeTypeWord(VTYPE_USERDATA, 0);
    entry.value.data = copy;
    return true;
}

bool CVarList::AddTagInt(int tag, int32_t value) {
    AddEntry(MakeTypeWord(VTYPE_INT, tag)).value.intValue = value;
    return true;
}

bool CVarList::AddTagFloat(int tag, float value) {
    AddEntry(MakeTypeWord(VTYPE_FLOAT, tag)).value.floatValue = value;
    return true;
}

bool CVarList::AddTagString(int tag, const char* value) {
    if (value == nullptr) value = kEmptyString;
    return AddCopy(MakeTypeWord(VTYPE_STRING, tag), value, std::strlen(value) + 1);
}

bool CVarList::AddTagWideStr(int tag, const char16_t* value) {
    if (value == nullptr) value = kEmptyWideStr;
    return AddCopy(MakeTypeWord(VTYPE_WIDESTR, tag), value,
                   (WideLength(value) + 1) * sizeof(char16_t));
}

bool CVarList::AddTagObject(int tag, const ObjectId& value) {
    return AddCopy(MakeTypeWord(VTYPE_OBJECT, tag), &value, sizeof(ObjectId));
}

// ---------------------------------------------------------------------------
// Whole-list operations

bool CVarList::Concat(const IVarList& src) {
    CopyRange(src, 0, src.GetCount());
    return true;
}

bool CVarList::Append(const IVarList& src, uint64_t start, uint64_t count) {
    uint64_t srcCount = src.GetCount();
    // Compared without start + count, which could wrap around.
    if (start >= srcCount || count > srcCount - start) return false;
    CopyRange(src, start, start + count);
    return true;
}

void CVarList::Clear() {
    FreeHeapCopies();
    count_ = 0;
    dataUsed_ = 0;
}

bool CVarList::IsEmpty() const { return count_ == 0; }
uint64_t CVarList::GetCount() const { return count_; }

// ---------------------------------------------------------------------------
// Reads

uint32_t CVarList::GetTypeWord(uint64_t index) const {
    return index < count_ ? entries_[index].typeWord : 0;
}

int CVarList::GetType(uint64_t index) const {
    return index < count_ ? entries_[index].Type() : VTYPE_NONE;
}

int CVarList::GetTag(uint64_t index) const {
    return index < count_ ? entries_[index].Tag() : 0;
}

int32_t CVarList::IntVal(uint64_t index) const {
    const VarValue* entry = Find(index, VTYPE_INT);
    return entry ? entry->value.intValue : 0;
}

int64_t CVarList::Int64Val(uint64_t index) const {
    const VarValue* entry = Find(index, VTYPE_INT64);
    return entry ? entry->value.int64Value : 0;
}

float CVarList::FloatVal(uint64_t index) const {
    const VarValue* entry = Find(index, VTYPE_FLOAT);
    return entry ? entry->value.floatValue : 0.0f;
}

const char* CVarList::StringVal(uint64_t index) const {
    const VarValue* entry = Find(index, VTYPE_STRING);
    return entry ? static_cast<const char*>(entry->value.data) : kEmptyString;
}

const char16_t* CVarList::WideStrVal(uint64_t index) const {
    const VarValue* entry = Find(index, VTYPE_WIDESTR);
    return entry ? static_cast<const char16_t*>(entry->value.data) : kEmptyWideStr;
}

ObjectId CVarList::ObjectVal(uint64_t index) const {
    ObjectId id;
    if (const VarValue* entry = Find(index, VTYPE_OBJECT)) {
        std::memcpy(&id, entry->value.data, sizeof(ObjectId));
    }
    return id;
}

const void* CVarList::UserDataVal(uint64_t index, uint64_t& size) const {
    const VarValue* entry = Find(index, VTYPE_USERDATA);
    if (!entry) {
        size = 0;
        return nullptr;
    }
    auto* block = static_cast<const unsigned char*>(entry->value.data);
    std::memcpy(&size, block, sizeof(uint64_t));
    return block + sizeof(uint64_t);
}

// ---------------------------------------------------------------------------
// Overwrites (the tag stays)

bool CVarList::SetInt(uint64_t index, int32_t value) {
    if (!Find(index, VTYPE_INT)) return false;
    entries_[index].value.intValue = value;
    return true;
}

bool CVarList::SetFloat(uint64_t index, float value) {
    if (!Find(index, VTYPE_FLOAT)) return false;
    entries_[index].value.floatValue = value;
    return true;
}

bool CVarList::SetString(uint64_t index, const char* value) {
    if (!Find(index, VTYPE_STRING)) return false;
    if (value == nullptr) value = kEmptyString;
    ReplaceCopy(entries_[index], value, std::strlen(value) + 1);
    return true;
}

bool CVarList::SetWideStr(uint64_t index, const char16_t* value) {
    if (!Find(index, VTYPE_WIDESTR)) return false;
    if (value == nullptr) value = kEmptyWideStr;
    ReplaceCopy(entries_[index], value, (WideLength(value) + 1) * sizeof(char16_t));
    return true;
}

bool CVarList::SetObject(uint64_t index, const ObjectId& value) {
    if (!Find(index, VTYPE_OBJECT)) return false;
    std::memcpy(entries_[index].value.data, &value, sizeof(ObjectId));
    return true;
}

// The new copy is made before the old one is freed: the value may be the
// entry's own text, and a failed allocation leaves the entry as it was.
// The old copy's inline space is not reused.
void CVarList::ReplaceCopy(VarValue& entry, const void* bytes, uint64_t size) {
    void* copy = PlaceData(size, DataAlignment(entry.typeWord));
    std::memcpy(copy, bytes, size);
    FreeData(entry.value.data);
    entry.value.data = copy;
}

// ---------------------------------------------------------------------------
// CResultName

CResultName::CResultName() : buffer_(inline_), capacity_(kInlineChars), length_(0) {
    inline_[0] = 0;
}

CResultName::~CResultName() {
    if (buffer_ != inline_) delete[] buffer_;
}

void CResultName::SetName(const char16_t* value) {
    if (value == nullptr) value = kEmptyWideStr;
    uint64_t length = WideLength(value);
    if (length < capacity_) {
        // memmove: the value may be this holder's own name.
        std::memmove(buffer_, value, (length + 1) * sizeof(char16_t));
        length_ = length;
        return;
    }
    uint64_t capacity = 2 * length + 2;
    auto* grown = new char16_t[capacity];
    std::memcpy(grown, value, (length + 1) * sizeof(char16_t));
    if (buffer_ != inline_) delete[] buffer_;
    buffer_ = grown;
    capacity_ = capacity;
    length_ = length;
}

const char16_t* CResultName::GetName() const { return buffer_; }
