/*
 * Builds and converts the kernel's typed values. Each factory sets type and the one field that
 * type uses, leaving the rest at their defaults. FromList and AppendTo move a Value in and out of
 * an IVarList in its own type, and ToVarValue lends a change record that points into the Value.
 * ToText and operator== read only the field named by type, and the text conversions all go through
 * the platform code-page layer.
 */
#include "refhost/lib/Value.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "Utility/TextConvert.h"
#include "platform/CodePage.h"

namespace refhost {

Value Value::Int(int32_t v) {
    Value value;
    value.type = VTYPE_INT;
    value.i = v;
    return value;
}

Value Value::Int64(int64_t v) {
    Value value;
    value.type = VTYPE_INT64;
    value.i = v;
    return value;
}

Value Value::Float(float v) {
    Value value;
    value.type = VTYPE_FLOAT;
    value.f = v;
    return value;
}

Value Value::String(const char* v) {
    Value value;
    value.type = VTYPE_STRING;
    if (v != nullptr) value.s = v;
    return value;
}

Value Value::String(const std::string& v) {
    Value value;
    value.type = VTYPE_STRING;
    value.s = v;
    return value;
}

Value Value::Wide(const char16_t* v) {
    Value value;
    value.type = VTYPE_WIDESTR;
    if (v != nullptr) value.w = v;
    return value;
}

Value Value::Wide(const std::u16string& v) {
    Value value;
    value.type = VTYPE_WIDESTR;
    value.w = v;
    return value;
}

Value Value::Object(const ObjectId& v) {
    Value value;
    value.type = VTYPE_OBJECT;
    value.o = v;
    return value;
}

Value Value::UserData(const void* data, uint64_t size) {
    Value value;
    value.type = VTYPE_USERDATA;
    // A null pointer or zero size leaves s empty, so the value holds zero bytes rather than
    // reading from data.
    if (data != nullptr && size > 0) value.s.assign(static_cast<const char*>(data), size);
    return value;
}

Value Value::Default(int type) {
    // Userdata is admitted here though IsStorableType rejects it; any other code outside the
    // storable set, none included, gives None. The new value keeps the zero default of its field.
    if (!IsStorableType(type) && type != VTYPE_USERDATA) return Value();
    Value value;
    value.type = type;
    return value;
}

Value Value::FromList(const IVarList& list, uint64_t index) {
    // An index past the end, or an entry of a type not listed, gives None instead of reading the
    // list.
    if (index >= list.GetCount()) return Value();
    switch (list.GetType(index)) {
    case VTYPE_INT: return Int(list.IntVal(index));
    case VTYPE_INT64: return Int64(list.Int64Val(index));
    case VTYPE_FLOAT: return Float(list.FloatVal(index));
    case VTYPE_STRING: return String(list.StringVal(index));
    case VTYPE_WIDESTR: return Wide(list.WideStrVal(index));
    case VTYPE_OBJECT: return Object(list.ObjectVal(index));
    case VTYPE_USERDATA: {
        uint64_t size = 0;
        const void* data = list.UserDataVal(index, size);
        return UserData(data, size);
    }
    default: return Value();
    }
}

void Value::AppendTo(IVarList& list) const {
    switch (type) {
    // Int values go out through AsInt, which narrows i to 32 bits; None adds no entry.
    case VTYPE_INT: list.AddInt(AsInt()); break;
    case VTYPE_INT64: list.AddInt64(i); break;
    case VTYPE_FLOAT: list.AddFloat(f); break;
    case VTYPE_STRING: list.AddString(s.c_str()); break;
    case VTYPE_WIDESTR: list.AddWideStr(w.c_str()); break;
    case VTYPE_OBJECT: list.AddObject(o); break;
    case VTYPE_USERDATA: list.AddUserData(s.data(), s.size()); break;
    default: break;
    }
}

VarValue Value::ToVarValue() const {
    VarValue record;
    record.typeWord = static_cast<uint32_t>(type) & 0x0F;
    switch (type) {
    case VTYPE_INT: record.value.intValue = AsInt(); break;
    case VTYPE_INT64: record.value.int64Value = i; break;
    case VTYPE_FLOAT: record.value.floatValue = f; break;
    case VTYPE_STRING:
    // String and userdata both point at s, and c_str gives a buffer ending in a terminator. The
    // pointers go stale once this Value changes or is destroyed.
    case VTYPE_USERDATA: record.value.data = const_cast<char*>(s.c_str()); break;
    case VTYPE_WIDESTR: record.value.data = const_cast<char16_t*>(w.c_str()); break;
    case VTYPE_OBJECT: record.value.data = const_cast<ObjectId*>(&o); break;
    default: break;
    }
    return record;
}

namespace {
std::string FloatText(float v) {
    char text[32];
    // %g keeps six significant digits, so 2.0f prints "2" and 1.5f "1.5"; the transcript's
    // readable form uses its own round-trip formatting instead.
    std::snprintf(text, sizeof text, "%g", static_cast<double>(v));
    return text;
}
}  // namespace

std::string Value::ToText() const {
    switch (type) {
    case VTYPE_INT:
    case VTYPE_INT64: return std::to_string(i);
    case VTYPE_FLOAT: return FloatText(f);
    case VTYPE_STRING: return "\"" + s + "\"";
    case VTYPE_WIDESTR: return "\"" + Utf16ToUtf8(w) + "\"";
    case VTYPE_OBJECT: return ObjectToString(o);
    // Only the size of user data is shown: three bytes print as "<3 bytes>".
    case VTYPE_USERDATA: return "<" + std::to_string(s.size()) + " bytes>";
    default: return "none";
    }
}

bool operator==(const Value& a, const Value& b) {
    // Values of different types never compare equal, so Value::Int(1) differs from
    // Value::Int64(1).
    if (a.type != b.type) return false;
    switch (a.type) {
    case VTYPE_INT:
    case VTYPE_INT64: return a.i == b.i;
    // Plain float comparison: NaN never equals itself, while 0.0 and -0.0 are equal.
    case VTYPE_FLOAT: return a.f == b.f;
    case VTYPE_STRING:
    case VTYPE_USERDATA: return a.s == b.s;
    case VTYPE_WIDESTR: return a.w == b.w;
    case VTYPE_OBJECT: return a.o == b.o;
    // Type codes without a field, None included, are equal whenever the types match.
    default: return true;
    }
}

bool IsStorableType(int type) {
    switch (type) {
    case VTYPE_INT:
    case VTYPE_FLOAT:
    case VTYPE_STRING:
    case VTYPE_WIDESTR:
    case VTYPE_OBJECT:
    case VTYPE_INT64: return true;
    default: return false;
    }
}

// Conversions go through the module's own code-page layer: one codec in the
// project.
std::u16string Utf8ToUtf16(const std::string& text) {
    return platform::NarrowToWideString(platform::kUtf8CodePage, text.data(), text.size());
}

std::string Utf16ToUtf8(const char16_t* text) {
    if (text == nullptr) return {};
    return platform::WideToNarrowString(platform::kUtf8CodePage, text, std::char_traits<char16_t>::length(text));
}

std::string Utf16ToUtf8(const std::u16string& text) {
    return platform::WideToNarrowString(platform::kUtf8CodePage, text.data(), text.size());
}

std::string AnsiToUtf8(const std::string& text) {
    return platform::NarrowToUtf8String(platform::kAnsiCodePage, text.data(), text.size());
}

}  // namespace refhost
