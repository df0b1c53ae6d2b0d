// A data file's encoding as a finding, and the file's bytes in messages:
// decoded for a terminal, kept as \xNN for tools. Decoding goes through the
// platform's code-page layer (platform/CodePage.h).
#include <algorithm>
#include <string>

#include "designer/check/DataCheck.h"
#include "platform/CodePage.h"

namespace refhost {
namespace {

bool IsPrintable(unsigned char byte) { return byte >= 0x20 && byte < 0x7F; }

void AppendHexByte(std::string& out, unsigned char byte) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    const char text[4] = {'\\', 'x', kDigits[byte >> 4], kDigits[byte & 0xF]};
    out.append(text, sizeof text);
}

}  // namespace

bool EncodingFinding(const std::string& file, TextEncoding encoding, DataFinding& finding) {
    std::string code, message;
    if (!EncodingProblem(encoding, code, message)) return false;
    finding = DataFinding(file, 0, code, message);
    return true;
}

// Runs of printable bytes are appended whole: a check of millions of lines
// escapes millions of messages.
std::string EscapeBytes(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    const auto printable = [](char c) { return IsPrintable(static_cast<unsigned char>(c)); };
    for (auto run = text.begin(); run != text.end();) {
        const auto runEnd = std::find_if_not(run, text.end(), printable);
        out.append(run, runEnd);
        if (runEnd == text.end()) break;
        AppendHexByte(out, static_cast<unsigned char>(*runEnd));
        run = runEnd + 1;
    }
    return out;
}

std::string DecodeForTerminal(const std::string& text, TextEncoding encoding) {
    const bool ascii = std::all_of(text.begin(), text.end(), [](char c) { return (c & 0x80) == 0; });
    if (ascii) return EscapeBytes(text);
    if (encoding == TextEncoding::Utf8 && DecodesWhole(text, platform::kUtf8CodePage))
        return text;
    if (encoding == TextEncoding::Gbk && DecodesWhole(text, platform::kGbkCodePage))
        return platform::NarrowToUtf8String(platform::kGbkCodePage, text.data(), text.size());
    return EscapeBytes(text);
}

}  // namespace refhost
