/*
 * Holds a variant value: a type tag plus either a scalar in an inline byte array (bool, int,
 * float, double) or a heap block of char16_t units. The block's byte count is kept in size_, and
 * the block is used for narrow text, wide text and object ids. Setters allocate a fresh
 * zero-filled block through NewBlock. Getters return zero or empty when the type or block does not
 * match. Copying duplicates the block; moving and both assignments go through Swap.
 */
#include "Utility/Var.h"

#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "Utility/TextBasics.h"
#include "Utility/TextConvert.h"
#include "platform/WideText.h"

namespace {

const ObjectId kNullObject{};
// The size field is 32 bits wide; a block must be describable by it.
constexpr uint64_t kMaxBlockSize = UINT32_MAX;

size_t Length(const char* text) { return std::strlen(OrEmpty(text)); }
size_t Length(const char16_t* text) { return platform::WideLength(OrEmpty(text)); }

}  // namespace

template <typename T>
T CVar::Scalar() const {
    T value;
    std::memcpy(&value, scalar_, sizeof value);
    return value;
}

template <typename T>
void CVar::SetScalar(T value) {
    std::memcpy(scalar_, &value, sizeof value);
}

CVar::CVar(CVarType type) : type_(type) {}
CVar::CVar(bool value) : type_(CVAR_BOOL) { SetScalar(value); }
CVar::CVar(int32_t value) : type_(CVAR_INT) { SetScalar(value); }
CVar::CVar(float value) : type_(CVAR_FLOAT) { SetScalar(value); }
CVar::CVar(double value) : type_(CVAR_DOUBLE) { SetScalar(value); }
CVar::CVar(const char* text) : type_(CVAR_STRING) { SetString(text); }
CVar::CVar(const char16_t* text) : type_(CVAR_WIDESTR) { SetWideStr(text); }
CVar::CVar(const ObjectId& object) : type_(CVAR_OBJECT) { SetObject(object); }

// A value whose block SetType released keeps its size but has no data: the
// copy then has no data either, and nothing is read from the missing block.
CVar::CVar(const CVar& other) : type_(other.type_), size_(other.size_) {
    std::memcpy(scalar_, other.scalar_, sizeof scalar_);
    if (other.data_) {
        data_.reset(new char16_t[size_ / 2]);
        std::memcpy(data_.get(), other.data_.get(), size_);
    }
}

// Swapping with this freshly built value hands over other's type, scalar, block and size. Other is
// left with the members' initial values.
CVar::CVar(CVar&& other) noexcept { Swap(other); }

CVar& CVar::operator=(const CVar& other) {
    // The copy is made before anything changes, so self-assignment works and a failed allocation
    // leaves this value as it was.
    CVar copy(other);
    Swap(copy);
    return *this;
}

CVar& CVar::operator=(CVar&& other) noexcept {
    CVar taken(std::move(other));
    Swap(taken);
    return *this;
}

void CVar::Swap(CVar& other) noexcept {
    std::swap(type_, other.type_);
    std::swap(scalar_, other.scalar_);
    std::swap(data_, other.data_);
    std::swap(size_, other.size_);
}

void CVar::SetType(uint16_t type) {
    const bool keepsData = type == CVAR_NONE || type == CVAR_STRING || type == CVAR_WIDESTR ||
                           type == CVAR_OBJECT;
    // Scalar types drop the block but keep size_ and scalar_. Between string, wide-string and
    // object types the bytes stay and are only read differently.
    if (data_ && !keepsData) data_.reset();
    type_ = type;
}

// Each getter gives 0 or false when the type differs; no conversion between types is made.
bool CVar::GetBool() const { return type_ == CVAR_BOOL && scalar_[0] != 0; }
int32_t CVar::GetInt() const { return type_ == CVAR_INT ? Scalar<int32_t>() : 0; }
float CVar::GetFloat() const { return type_ == CVAR_FLOAT ? Scalar<float>() : 0.0f; }
double CVar::GetDouble() const { return type_ == CVAR_DOUBLE ? Scalar<double>() : 0.0; }

char* CVar::NewBlock(uint32_t size) {
    // The trailing () zero-fills the block, so text setters get their terminator without writing
    // it. The size is halved into units, so callers pass even sizes. The old block is freed when
    // data_ is replaced.
    std::unique_ptr<char16_t[]> block(new char16_t[size / 2]());
    data_ = std::move(block);
    size_ = size;
    return reinterpret_cast<char*>(data_.get());
}

const char* CVar::SetString(const char* text) {
    const size_t length = Length(text);
    // Adds one byte for the terminator and rounds up to an even count: length 4 gives (4 + 3) & ~1
    // = 6 bytes, length 5 gives 8.
    const uint64_t size = (uint64_t{length} + 3) & ~uint64_t{1};
    // Too large a text returns null and leaves the previous block and size in place.
    if (size > kMaxBlockSize) return nullptr;
    char* block = NewBlock(static_cast<uint32_t>(size));
    if (length > 0) std::memcpy(block, text, length);
    return block;
}

const char16_t* CVar::SetWideStr(const char16_t* text) {
    const size_t length = Length(text);
    const uint64_t size = (uint64_t{length} + 1) * 2;
    if (size > kMaxBlockSize) return nullptr;
    NewBlock(static_cast<uint32_t>(size));
    if (length > 0) std::memcpy(data_.get(), text, length * 2);
    return data_.get();
}

const char* CVar::SetStringFromWide(const char16_t* text) {
    // The text goes through code page 0. The temporary std::string lives until SetString has
    // copied it.
    return SetString(WideStrToString(text != nullptr ? text : u"", 0).c_str());
}

const char16_t* CVar::SetWideFromString(const char* text) {
    return SetWideStr(StringToWideStr(text != nullptr ? text : "", 0).c_str());
}

void CVar::SetObject(const ObjectId& object) {
    char* block = NewBlock(10);
    std::memcpy(block, &object, sizeof object);
}

const char* CVar::GetString() const {
    return data_ ? reinterpret_cast<const char*>(data_.get()) : "";
}

const char16_t* CVar::GetWideStr() const { return data_ ? data_.get() : u""; }

ObjectId CVar::GetObject() const {
    // Only a block of the 10 bytes SetObject allocates is read; a released block or another size
    // gives the null object.
    if (!data_ || size_ != 10) return kNullObject;
    ObjectId object;
    std::memcpy(static_cast<void*>(&object), data_.get(), sizeof object);
    return object;
}

bool CVar::Equals(const CVar& other) const {
    if (type_ != other.type_) return false;
    switch (type_) {
        case CVAR_NONE:
        case 7:
            return true;
        case CVAR_BOOL:
            return scalar_[0] == other.scalar_[0];
        case CVAR_INT:
            return Scalar<int32_t>() == other.Scalar<int32_t>();
        case CVAR_FLOAT:
            // 0.0 equals -0.0, and a NaN equals nothing, itself included.
            return Scalar<float>() == other.Scalar<float>();
        case CVAR_DOUBLE:
            return Scalar<double>() == other.Scalar<double>();
        case CVAR_STRING:
            return std::strcmp(GetString(), other.GetString()) == 0;
        case CVAR_WIDESTR:
            return std::u16string_view(GetWideStr()) == std::u16string_view(other.GetWideStr());
        case CVAR_OBJECT:
            return GetObject() == other.GetObject();
        default:
            return false;
    }
}
