// refhost::Value: one typed value held by the reference kernel.
//
// Properties, temporary data items, record cells and transcript entries all
// hold their values as a Value: a VarType code plus the field of that type.
// Only the field named by `type` is meaningful; the others keep their
// defaults. Narrow text is kept as the bytes it came with (the ANSI code
// page); wide text as UTF-16.
#pragma once

#include <cstdint>
#include <string>

#include "Utility/IVarList.h"
#include "host/ObjectId.h"
#include "host/VarValue.h"

namespace refhost {

struct Value {
    int type = VTYPE_NONE;
    int64_t i = 0;  // VTYPE_INT (kept within 32 bits) and VTYPE_INT64
    float f = 0.0f;
    ObjectId o;
    std::string s;       // VTYPE_STRING; the bytes of VTYPE_USERDATA
    std::u16string w;    // VTYPE_WIDESTR

    static Value None() { return Value(); }
    static Value Int(int32_t v);
    static Value Int64(int64_t v);
    static Value Float(float v);
    static Value String(const char* v);  // null counts as ""
    static Value String(const std::string& v);
    static Value Wide(const char16_t* v);  // null counts as ""
    static Value Wide(const std::u16string& v);
    static Value Object(const ObjectId& v);
    static Value UserData(const void* data, uint64_t size);
    // The value a new property, data item or cell of `type` starts with:
    // 0, 0.0, "", the zero id; None for codes that hold no value.
    static Value Default(int type);

    // Entry `index` of a list, in its own type (None past the end).
    static Value FromList(const IVarList& list, uint64_t index);
    // Appends this value to a list in its own type; None appends nothing.
    void AppendTo(IVarList& list) const;

    // The property-change record of this value; text values point into
    // this object and stay valid while it lives unchanged.
    VarValue ToVarValue() const;

    // Short readable form: 12, 1.5, "text", 3.1 (objects), none.
    // Narrow text is shown as its bytes, wide text as UTF-8.
    std::string ToText() const;

    int32_t AsInt() const { return static_cast<int32_t>(i); }
};

bool operator==(const Value& a, const Value& b);
inline bool operator!=(const Value& a, const Value& b) { return !(a == b); }

// Whether a kernel property, data item or column may hold `type`:
// int, float, string, wide string, object and int64.
bool IsStorableType(int type);

// UTF-8 <-> UTF-16 through the code-page layer (malformed input and lone
// surrogates become U+FFFD).
std::u16string Utf8ToUtf16(const std::string& text);
std::string Utf16ToUtf8(const std::u16string& text);
std::string Utf16ToUtf8(const char16_t* text);
// Bytes in the ANSI code page to UTF-8, by the code page's decoding rules.
// Plain ASCII is returned unchanged without any conversion.
std::string AnsiToUtf8(const std::string& text);

}  // namespace refhost
