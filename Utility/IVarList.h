// IVarList: the variant argument list, an ordered sequence of typed values.
//
// Every list of values that crosses the module boundary is an IVarList: the
// arguments of class callbacks, commands, system-information messages and
// script calls, and the results of script calls. A list handed in by the host
// may be of the host's own implementation: read it only through this
// interface. CVarList (VarList.h) is this library's implementation.
//
// Reads past the end, or of an entry of another type, yield the type's
// default (0, 0.0, "", the zero ObjectId, a null pointer); they never convert.
// Pointers returned by the read operations point into the list and stay valid
// until that entry is overwritten, the list is cleared or destroyed.
//
// A null text passed to an add or set operation counts as the empty text.
//
// Slot order is part of the host contract: add nothing in between.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ObjectId.h"
#include "host/VarValue.h"

class IVarList {
public:
    virtual ~IVarList() = default;

    // Every add returns true (memory exhaustion raises std::bad_alloc).
    virtual bool AddInt(int32_t value) = 0;
    virtual bool AddInt64(int64_t value) = 0;
    virtual bool AddFloat(float value) = 0;
    virtual bool AddString(const char* value) = 0;
    virtual bool AddWideStr(const char16_t* value) = 0;
    virtual bool AddObject(const ObjectId& value) = 0;
    virtual bool AddUserData(const void* data, uint64_t size) = 0;
    // Tagged adds: only tag & 15 is kept, in bits 4-7 of the type word.
    virtual bool AddTagInt(int tag, int32_t value) = 0;
    virtual bool AddTagFloat(int tag, float value) = 0;
    virtual bool AddTagString(int tag, const char* value) = 0;
    virtual bool AddTagWideStr(int tag, const char16_t* value) = 0;
    virtual bool AddTagObject(int tag, const ObjectId& value) = 0;

    // Copies every entry of src (tags are not copied).
    virtual bool Concat(const IVarList& src) = 0;
    // Copies src[start, start + count); false, copying nothing, when that
    // range is not inside src.
    virtual bool Append(const IVarList& src, uint64_t start, uint64_t count) = 0;
    virtual void Clear() = 0;
    virtual bool IsEmpty() const = 0;
    virtual uint64_t GetCount() const = 0;

    virtual uint32_t GetTypeWord(uint64_t index) const = 0;
    virtual int GetType(uint64_t index) const = 0;
    virtual int GetTag(uint64_t index) const = 0;
    virtual int32_t IntVal(uint64_t index) const = 0;
    virtual int64_t Int64Val(uint64_t index) const = 0;
    virtual float FloatVal(uint64_t index) const = 0;
    virtual const char* StringVal(uint64_t index) const = 0;
    virtual const char16_t* WideStrVal(uint64_t index) const = 0;
    virtual ObjectId ObjectVal(uint64_t index) const = 0;
    virtual const void* UserDataVal(uint64_t index, uint64_t& size) const = 0;

    // Overwrites keep the tag; false past the end or on another type.
    virtual bool SetInt(uint64_t index, int32_t value) = 0;
    virtual bool SetFloat(uint64_t index, float value) = 0;
    virtual bool SetString(uint64_t index, const char* value) = 0;
    virtual bool SetWideStr(uint64_t index, const char16_t* value) = 0;
    virtual bool SetObject(uint64_t index, const ObjectId& value) = 0;
};

// IResultName: holds one wide string (a result name). Slot order is part of
// the host contract.
class IResultName {
public:
    virtual ~IResultName() = default;
    // Copies value (null counts as the empty text).
    virtual void SetName(const char16_t* value) = 0;
    // Valid until the next SetName or destruction.
    virtual const char16_t* GetName() const = 0;
};
