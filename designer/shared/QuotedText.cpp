// Quoting a designer's text for a message.
#include "designer/shared/QuotedText.h"

#include <cstdio>

#include "platform/CodePage.h"

namespace refhost {
namespace {

// The byte count after which a quote is cut; a run of bytes above 0x7F may stretch it to 4 times,
// 160 bytes.
constexpr size_t kQuotedLength = 40;

void AppendHex(std::string& out, unsigned byte) {
    char escaped[8];
    // "\xNN" and its terminator need 5 of the 8 bytes.
    std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
    out += escaped;
}

}  // namespace

std::string DesignerUtf8(std::string_view text) {
    // Well-formed UTF-8 is returned as it is; anything else is converted whole from GBK.
    if (platform::IsWellFormedUtf8(text.data(), text.size())) return std::string(text);
    return platform::NarrowToUtf8String(platform::kGbkCodePage, text.data(), text.size());
}

std::string ShownText(std::string_view text) {
    const std::string utf8 = DesignerUtf8(text);
    std::string out;
    out.reserve(utf8.size());
    for (size_t i = 0; i < utf8.size(); ++i) {
        const auto byte = static_cast<unsigned char>(utf8[i]);
        const auto next = i + 1 < utf8.size() ? static_cast<unsigned char>(utf8[i + 1]) : 0u;
        if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out, byte);
        } else if (byte == 0xC2 && next >= 0x80 && next <= 0x9F) {  // U+0080-U+009F
            AppendHex(out, next);
            ++i;
        } else {
            out += utf8[i];
        }
    }
    return out;
}

std::string QuoteForMessage(const std::string& text) {
    std::string out = "\"";
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // A byte above 0x7F that follows another is inside a run, so the cut waits for the run to
        // end, up to 160 bytes.
        const bool insideRun = byte >= 0x80 && i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x80;
        if (shown >= kQuotedLength && (!insideRun || shown >= 4 * kQuotedLength)) {
            out += "...";
            break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            AppendHex(out, byte);
        } else {
            out += text[i];
        }
        ++shown;
    }
    return out + "\"";
}

}  // namespace refhost
