// Telling a data file's encoding by its bytes. Decoding goes through the
// platform's code-page layer (platform/CodePage.h).
#include "designer/shared/TextEncoding.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/CodePage.h"

namespace refhost {
namespace {

// Enough of a file to tell UTF-16 and UTF-32 by where their NUL bytes fall.
constexpr size_t kSniffBytes = 4096;

bool StartsWith(const std::string& bytes, const char* prefix, size_t length) {
    return bytes.size() >= length && bytes.compare(0, length, prefix, length) == 0;
}

size_t Count(const std::u16string& text, char16_t unit) {
    return static_cast<size_t>(std::count(text.begin(), text.end(), unit));
}

size_t CountText(const std::string& bytes, const std::string& what) {
    size_t count = 0;
    for (size_t at = bytes.find(what); at != std::string::npos; at = bytes.find(what, at + 1))
        ++count;
    return count;
}

// Text of mostly ASCII characters in UTF-16 or UTF-32 has NUL bytes at fixed
// places of each unit: at 1 of 2 (UTF-16LE), 0 of 2 (BE), 1..3 of 4
// (UTF-32LE), 0..2 of 4 (BE). Most units of the file must agree.
TextEncoding WideByNulPattern(const std::string& bytes) {
    const size_t size = std::min(bytes.size(), kSniffBytes) / 4 * 4;
    if (size == 0) return TextEncoding::Unknown;
    std::array<size_t, 4> nulAt{};
    for (size_t i = 0; i < size; ++i)
        if (bytes[i] == 0) ++nulAt[i % 4];
    const size_t units = size / 4;
    auto most = [units](size_t count) { return count * 10 >= units * 9; };
    auto few = [units](size_t count) { return count * 10 <= units; };
    if (most(nulAt[1]) && most(nulAt[2]) && most(nulAt[3]) && few(nulAt[0])) return TextEncoding::Utf32Le;
    if (most(nulAt[0]) && most(nulAt[1]) && most(nulAt[2]) && few(nulAt[3])) return TextEncoding::Utf32Be;
    if (most(nulAt[1]) && most(nulAt[3]) && few(nulAt[0]) && few(nulAt[2])) return TextEncoding::Utf16Le;
    if (most(nulAt[0]) && most(nulAt[2]) && few(nulAt[1]) && few(nulAt[3])) return TextEncoding::Utf16Be;
    return TextEncoding::Unknown;
}

}  // namespace

// The layer puts the page's replacement character for each malformed
// sequence (U+FFFD in UTF-8, '?' in GBK): there are no more of them than
// the text itself holds.
bool DecodesWhole(const std::string& bytes, uint32_t codePage) {
    const std::u16string wide = platform::NarrowToWideString(codePage, bytes.data(), bytes.size());
    if (codePage == platform::kUtf8CodePage)
        return Count(wide, u'\uFFFD') == CountText(bytes, "\xEF\xBF\xBD");
    return Count(wide, u'?') == CountText(bytes, "?");
}

TextEncoding DetectEncoding(const std::string& bytes) {
    if (StartsWith(bytes, "\xFF\xFE\0\0", 4)) return TextEncoding::Utf32Le;
    if (StartsWith(bytes, "\0\0\xFE\xFF", 4)) return TextEncoding::Utf32Be;
    if (StartsWith(bytes, "\xFF\xFE", 2)) return TextEncoding::Utf16Le;
    if (StartsWith(bytes, "\xFE\xFF", 2)) return TextEncoding::Utf16Be;
    if (bytes.find('\0') != std::string::npos) return WideByNulPattern(bytes);
    if (std::all_of(bytes.begin(), bytes.end(), [](char c) { return (c & 0x80) == 0; }))
        return TextEncoding::Ascii;
    if (DecodesWhole(bytes, platform::kUtf8CodePage)) return TextEncoding::Utf8;
    if (DecodesWhole(bytes, platform::kGbkCodePage)) return TextEncoding::Gbk;
    return TextEncoding::Unknown;
}

const char* EncodingName(TextEncoding encoding) {
    switch (encoding) {
    case TextEncoding::Ascii: return "ASCII";
    case TextEncoding::Utf8: return "UTF-8";
    case TextEncoding::Gbk: return "GBK";
    case TextEncoding::Utf16Le: return "UTF-16LE";
    case TextEncoding::Utf16Be: return "UTF-16BE";
    case TextEncoding::Utf32Le: return "UTF-32LE";
    case TextEncoding::Utf32Be: return "UTF-32BE";
    case TextEncoding::Unknown: break;
    }
    return "unknown";
}

bool EncodingProblem(TextEncoding encoding, std::string& code, std::string& message) {
    const bool utf16 = encoding == TextEncoding::Utf16Le || encoding == TextEncoding::Utf16Be;
    const bool utf32 = encoding == TextEncoding::Utf32Le || encoding == TextEncoding::Utf32Be;
    if (utf16 || utf32) {
        code = utf16 ? "encoding-utf16" : "encoding-utf32";
        message = std::string("the file is saved as ") + EncodingName(encoding) +
                  (utf16 ? " (what some editors call \"Unicode\"), two" : ", four") +
                  " bytes per character: the module reads single bytes and finds no line it can "
                  "use; save it as \"UTF-8 without BOM\" or plain ASCII";
        return true;
    }
    if (encoding == TextEncoding::Unknown) {
        code = "encoding-unknown";
        message = "the file is neither UTF-8 nor GBK (or holds NUL bytes): its texts cannot be shown "
                  "and are printed as \\xNN; save it as \"UTF-8 without BOM\" or plain ASCII";
        return true;
    }
    return false;
}

}  // namespace refhost
