#include "refhost/lib/Value.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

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
    if (data != nullptr && size > 0) value.s.assign(static_cast<const char*>(data), size);
    return value;
}

Value Value::Default(int type) {
    if (!IsStorableType(type) && type != VTYPE_USERDATA) return Value();
    Value value;
    value.type = type;
    return value;
}

Value Value::FromList(const IVarList& list, uint64_t index) {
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
    case VTYPE_OBJECT: return ObjectText(o);
    case VTYPE_USERDATA: return "<" + std::to_string(s.size()) + " bytes>";
    default: return "none";
    }
}

bool operator==(const Value& a, const Value& b) {
    if (a.type != b.type) return false;
    switch (a.type) {
    case VTYPE_INT:
    case VTYPE_INT64: return a.i == b.i;
    case VTYPE_FLOAT: return a.f == b.f;
    case VTYPE_STRING:
    case VTYPE_USERDATA: return a.s == b.s;
    case VTYPE_WIDESTR: return a.w == b.w;
    case VTYPE_OBJECT: return a.o == b.o;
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

std::string ObjectText(const ObjectId& id) {
    char text[32];
    std::snprintf(text, sizeof text, "%d.%d", static_cast<int32_t>(id.first),
                  static_cast<int32_t>(id.second));
    return text;
}

namespace {
constexpr char32_t kReplacement = 0xFFFD;

void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Decodes one UTF-8 sequence at text[pos]; advances pos. Invalid or
// overlong sequences give U+FFFD and consume one byte.
char32_t DecodeUtf8(const std::string& text, size_t& pos) {
    const auto byte = [&](size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char lead = byte(pos);
    int extra = 0;
    char32_t c = 0;
    char32_t minimum = 0;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, c = lead & 0x1F, minimum = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, c = lead & 0x0F, minimum = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, c = lead & 0x07, minimum = 0x10000;
    } else {
        ++pos;
        return kReplacement;
    }
    if (pos + extra >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (int k = 1; k <= extra; ++k) {
        if ((byte(pos + k) & 0xC0) != 0x80) {
            ++pos;
            return kReplacement;
        }
        c = (c << 6) | (byte(pos + k) & 0x3F);
    }
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return c;
}
}  // namespace

std::u16string Utf8ToUtf16(const std::string& text) {
    std::u16string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        char32_t c = DecodeUtf8(text, pos);
        if (c >= 0x10000) {
            c -= 0x10000;
            out += static_cast<char16_t>(0xD800 + (c >> 10));
            out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
    }
    return out;
}

std::string Utf16ToUtf8(const char16_t* text) {
    std::string out;
    if (text == nullptr) return out;
    for (size_t k = 0; text[k] != 0; ++k) {
        char32_t c = text[k];
        if (c >= 0xD800 && c <= 0xDBFF && text[k + 1] >= 0xDC00 && text[k + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[k + 1] - 0xDC00);
            ++k;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = kReplacement;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::string Utf16ToUtf8(const std::u16string& text) { return Utf16ToUtf8(text.c_str()); }

namespace {
bool IsAscii(const std::string& text) {
    for (unsigned char c : text) {
        if (c >= 0x80) return false;
    }
    return true;
}

// One iconv descriptor for the process's lifetime: the host converts on its
// one thread, and only when it prints.
class GbkToUtf8 {
public:
    GbkToUtf8() : cd_(iconv_open("UTF-8", "CP936")) {}
    ~GbkToUtf8() {
        if (cd_ != reinterpret_cast<iconv_t>(-1)) iconv_close(cd_);
    }
    GbkToUtf8(const GbkToUtf8&) = delete;
    GbkToUtf8& operator=(const GbkToUtf8&) = delete;

    std::string Convert(const std::string& text) {
        std::string out;
        if (cd_ == reinterpret_cast<iconv_t>(-1)) return Fallback(text);
        iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        std::vector<char> buffer(text.size() * 3 + 8);
        char* in = const_cast<char*>(text.data());
        size_t inLeft = text.size();
        while (inLeft > 0) {
            char* outPtr = buffer.data();
            size_t outLeft = buffer.size();
            size_t result = iconv(cd_, &in, &inLeft, &outPtr, &outLeft);
            out.append(buffer.data(), buffer.size() - outLeft);
            if (result != static_cast<size_t>(-1)) break;
            if (errno == E2BIG) continue;
            AppendUtf8(out, kReplacement);  // invalid or cut sequence: skip a byte
            ++in;
            --inLeft;
            iconv(cd_, nullptr, nullptr, nullptr, nullptr);
        }
        return out;
    }

private:
    static std::string Fallback(const std::string& text) {
        std::string out;
        for (unsigned char c : text) AppendUtf8(out, c < 0x80 ? c : kReplacement);
        return out;
    }
    iconv_t cd_;
};
}  // namespace

std::string AnsiToUtf8(const std::string& text) {
    if (IsAscii(text)) return text;
    static GbkToUtf8 converter;
    return converter.Convert(text);
}

}  // namespace refhost
