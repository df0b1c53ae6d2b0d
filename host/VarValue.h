// VarType and VarValue: the type codes and the value record shared by the
// variant list, the kernel's properties and the class schema.
//
// A VarValue is laid out like one entry of a variant list: a 32-bit type word
// (bits 0-3 type code, bits 4-7 tag) followed by an 8-byte value slot. The
// kernel hands a property's old value to a change handler in this form.
// Field order and sizes are part of the host contract.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/ObjectId.h"

// ORDER VarType: the codes are shared with the host and stored in files.
enum VarType : int {
    VTYPE_NONE = 0,
    VTYPE_BOOL = 1,     // schema type names only; never stored in a list
    VTYPE_INT = 2,      // signed 32-bit
    VTYPE_FLOAT = 3,    // 32-bit IEEE
    VTYPE_STRING = 4,   // NUL-terminated narrow text
    VTYPE_WIDESTR = 5,  // NUL-terminated 16-bit text
    VTYPE_OBJECT = 6,   // ObjectId
    VTYPE_USERDATA = 7, // bytes with a 64-bit length
    VTYPE_INT64 = 8,    // signed 64-bit
};

struct VarValue {
    uint32_t typeWord = 0;
    union Slot {
        int32_t intValue;
        float floatValue;
        int64_t int64Value;
        void* data;  // types 4-7: address of the copied value
    } value{};

    int Type() const { return static_cast<int>(typeWord & 0x0F); }
    int Tag() const { return static_cast<int>((typeWord >> 4) & 0x0F); }
};

static_assert(sizeof(VarValue) == 16, "type word, padding, 8-byte value slot");
static_assert(offsetof(VarValue, value) == 8, "the value slot follows the type word at offset 8");
