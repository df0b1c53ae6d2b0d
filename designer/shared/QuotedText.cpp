// Quoting a designer's text for a message.
#include "designer/shared/QuotedText.h"

#include <cstdio>

namespace refhost {
namespace {

constexpr size_t kQuotedLength = 40;

}  // namespace

std::string QuoteForMessage(const std::string& text) {
    std::string out = "\"";
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        const bool insideRun = byte >= 0x80 && i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x80;
        if (shown >= kQuotedLength && (!insideRun || shown >= 4 * kQuotedLength)) {
            out += "...";
            break;
        }
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += text[i];
        }
        ++shown;
    }
    return out + "\"";
}

}  // namespace refhost
