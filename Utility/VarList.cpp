// CVarList and CResultName: see VarList.h.
#include "Utility/VarList.h"

#include <cstring>
#include <limits>
#include <new>

#include "platform/WideText.h"

namespace {

const char16_t kEmptyWideStr[1] = u"";

uint64_t DataAlignment(uint32_t typeWord) {
    return (typeWord & 15) == VTYPE_WIDESTR ? alignof(char16_t) : 1;
}

bool HoldsCopy(int type) {
    return type == VTYPE_STRING || type == VTYPE_WIDESTR || type == VTYPE_OBJECT ||
           type == VTYPE_USERDATA;
}

}  // namespace

// ---------------------------------------------------------------------------
// Construction, copying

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

// Entries are plain records: they move by copying their bytes.
void CVarList::GrowEntries() {
    uint64_t newCapacity = capacity_ * 2;
    auto* grown = static_cast<VarValue*>(::operator new(newCapacity * sizeof(VarValue)));
    std::memcpy(static_cast<void*>(grown), entries_, count_ * sizeof(VarValue));
    if (entries_ != InlineEntries()) ::operator delete(entries_);
    entries_ = grown;
    capacity_ = newCapacity;
}

void* CVarList::HeapBlock(uint64_t size) {
    void* block = ::operator new(size);
    heapCopies_ = true;
    return block;
}

void CVarList::FreeData(void* data) {
    if (!IsInlineData(data)) ::operator delete(data);
}

void CVarList::FreeHeapCopies() {
    for (uint64_t i = 0; i < count_; ++i) {
        if (HoldsCopy(entries_[i].Type())) FreeData(entries_[i].value.data);
    }
    heapCopies_ = false;
}

// ---------------------------------------------------------------------------
// Adds and whole-list operations

bool CVarList::AddUserData(const void* data, uint64_t size) {
    // A null block counts as an empty one; a size that cannot be stored with
    // its length word is memory that cannot be had.
    if (data == nullptr) size = 0;
    if (size > std::numeric_limits<uint64_t>::max() - sizeof(uint64_t)) throw std::bad_alloc();
    if (count_ == capacity_) GrowEntries();
    auto* copy = static_cast<unsigned char*>(PlaceData(size + sizeof(uint64_t), 1));
    std::memcpy(copy, &size, sizeof(uint64_t));
    if (size != 0) std::memcpy(copy + sizeof(uint64_t), data, size);
    PushEntry(TypeWord(VTYPE_USERDATA, 0), DataSlot(copy));
    return true;
}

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

// ---------------------------------------------------------------------------
// Overwrites of texts (the tag stays)

bool CVarList::SetString(uint64_t index, const char* value) {
    VarValue* entry = FindMutable(index, VTYPE_STRING);
    if (!entry) return false;
    if (value == nullptr) value = "";
    ReplaceCopy(*entry, value, std::strlen(value) + 1);
    return true;
}

bool CVarList::SetWideStr(uint64_t index, const char16_t* value) {
    VarValue* entry = FindMutable(index, VTYPE_WIDESTR);
    if (!entry) return false;
    if (value == nullptr) value = kEmptyWideStr;
    ReplaceCopy(*entry, value, (platform::WideLength(value) + 1) * sizeof(char16_t));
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
    uint64_t length = platform::WideLength(value);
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
