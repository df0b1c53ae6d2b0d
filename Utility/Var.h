// Var: CVar, one typed value whose type is chosen at run time: bool, int,
// float, double, narrow string, wide string or ObjectId.
//
// Scalars live in the value itself; texts and object ids live in a data
// block that the value alone owns. A narrow string's block holds its bytes
// and at least two NULs (size = length + 3 with the lowest bit cleared), a
// wide string's its units and the terminator (size = (length + 1) * 2), an
// object's the 8 id bytes and two zero bytes (size 10). Every block is thus
// terminated both as narrow and as wide text.
//
// Copies own blocks of their own. Pointers returned by GetString, GetWideStr
// and the Set... functions stay valid until the block is replaced or
// released (a Set..., SetType to a scalar type, assignment, Swap, or
// destruction). Not thread-safe.
//
// This is not the variant list's entry: its type codes are its own (9 is
// double).
#pragma once

#include <cstdint>
#include <memory>

#include "host/ObjectId.h"

enum CVarType : uint16_t {
    CVAR_NONE = 0,
    CVAR_BOOL = 1,
    CVAR_INT = 2,
    CVAR_FLOAT = 3,
    CVAR_STRING = 4,   // data: narrow text
    CVAR_WIDESTR = 5,  // data: wide text
    CVAR_OBJECT = 6,   // data: ObjectId
    CVAR_DOUBLE = 9,
};

class CVar {
public:
    CVar() : CVar(CVAR_NONE) {}
    // That type with scalar 0 and no data.
    explicit CVar(CVarType type);
    explicit CVar(bool value);
    explicit CVar(int32_t value);
    explicit CVar(float value);
    explicit CVar(double value);
    explicit CVar(const char* text);          // null counts as ""
    explicit CVar(const char16_t* text);      // null counts as u""
    explicit CVar(const ObjectId& object);

    CVar(const CVar& other);
    CVar(CVar&& other) noexcept;
    CVar& operator=(const CVar& other);
    CVar& operator=(CVar&& other) noexcept;
    ~CVar() = default;

    void Swap(CVar& other) noexcept;

    uint16_t GetType() const { return type_; }
    // Sets the type code (any code). Leaving the data types (4, 5, 6) for
    // another releases the data block; its size is kept.
    void SetType(uint16_t type);

    // The scalar as the asked kind when the type is that kind, else 0/false.
    bool GetBool() const;
    int32_t GetInt() const;
    float GetFloat() const;
    double GetDouble() const;

    // Replace the data block; the type code is not changed. Each returns the
    // new block, or null when the text's block would not fit the 32-bit size
    // field (4 GiB or more): the value is then left as it was.
    const char* SetString(const char* text);
    const char16_t* SetWideStr(const char16_t* text);
    // Through the process's ANSI code page; text that cannot be converted
    // is cut (no room) or becomes empty (anything else).
    const char* SetStringFromWide(const char16_t* text);
    const char16_t* SetWideFromString(const char* text);
    void SetObject(const ObjectId& object);

    // The data block read as text, or an empty text when there is none.
    const char* GetString() const;
    const char16_t* GetWideStr() const;
    // The id in the data block when there is one of 10 bytes, else the
    // null id.
    ObjectId GetObject() const;

    // The raw data block (null when none) and its size in bytes. The size is
    // kept when SetType releases the block.
    const void* GetData() const { return data_.get(); }
    uint32_t GetSize() const { return size_; }

    // Same type code and same value: bool, int, float and double by value
    // (IEEE: NaN equals nothing), texts up to their terminator (no data
    // counts as empty), objects by id; two values of code 0 or of code 7 are
    // equal; other codes never are.
    bool Equals(const CVar& other) const;

private:
    template <typename T>
    T Scalar() const;
    template <typename T>
    void SetScalar(T value);
    // Makes a fresh zeroed block of `size` bytes (even) the data block.
    char* NewBlock(uint32_t size);

    uint16_t type_ = CVAR_NONE;
    unsigned char scalar_[8] = {};
    // Held as 16-bit units (every size is even) so the block reads as wide
    // text without reinterpreting narrow storage.
    std::unique_ptr<char16_t[]> data_;
    uint32_t size_ = 0;
};
