// TextEncoding: which encoding a designer's data file is saved in, and
// what a tool says of one that the module cannot read.
#pragma once

#include <cstdint>
#include <string>

namespace refhost {

// How a data file is saved. The module reads narrow text in its ANSI code
// page (GBK); UTF-8 and plain ASCII read the same for everything it uses.
enum class TextEncoding { Ascii, Utf8, Gbk, Utf16Le, Utf16Be, Utf32Le, Utf32Be, Unknown };

// From a byte-order mark, the NUL bytes of UTF-16 and UTF-32 text, or which
// of ASCII, UTF-8 and GBK (in that order) decodes every byte.
TextEncoding DetectEncoding(const std::string& bytes);
const char* EncodingName(TextEncoding encoding);  // "UTF-16LE", "GBK", "unknown"
// Whether every byte of `bytes` decodes in `codePage` (65001 or 936).
bool DecodesWhole(const std::string& bytes, uint32_t codePage);

// What is wrong with a file so saved: its code ("encoding-utf16",
// "encoding-utf32": the module finds nothing it can use; "encoding-unknown":
// its texts cannot be shown) and the message; false for ASCII, UTF-8 and GBK.
bool EncodingProblem(TextEncoding encoding, std::string& code, std::string& message);

}  // namespace refhost
