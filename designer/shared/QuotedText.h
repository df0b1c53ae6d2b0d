// QuotedText: a text from a designer's file, quoted for a message.
#pragma once

#include <string>

namespace refhost {

// `text` for a message: quoted, control characters as \xNN, bytes above
// 0x7F as they are (a finding says how to read them), cut after 40 bytes
// with "..." but not inside a run of bytes above 0x7F (up to 160 bytes).
std::string QuoteForMessage(const std::string& text);

}  // namespace refhost
