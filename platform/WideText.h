// Lengths of NUL-terminated wide texts, found sixteen bytes at a time.
#pragma once

#include <cstddef>

namespace platform {

// The units before the terminator.
size_t WideLength(const char16_t* text);
// The same, and whether every one of them is below 0x80.
size_t WideLength(const char16_t* text, bool& ascii);

}  // namespace platform
