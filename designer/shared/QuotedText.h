// QuotedText: a text from a designer's file, quoted for a message.
#pragma once

#include <string>
#include <string_view>

namespace refhost {

// `text` for a message: quoted, control characters as \xNN, bytes above
// 0x7F as they are (a finding says how to read them), cut after 40 bytes
// with "..." but not inside a run of bytes above 0x7F (up to 160 bytes).
std::string QuoteForMessage(const std::string& text);

// The one path for a designer's text (an id, a key, a value, a file name)
// on its way to any output:
// - `text` as UTF-8: kept when it is well-formed UTF-8, else read as GBK
//   (the page designers' tools save in). JSON strings take this form.
std::string DesignerUtf8(std::string_view text);
// - the same for a terminal or a table: control characters (C0, DEL and
//   the C1 range U+0080-U+009F, which start terminal escape sequences) as
//   \xNN, so an id cannot retitle or recolour the terminal.
std::string ShownText(std::string_view text);

}  // namespace refhost
