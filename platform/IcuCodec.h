// Every code page that is neither UTF-8 nor a table page, through ICU's own
// converter (fallbacks on): malformed or undefined input gives U+FFFD, a
// character the page lacks '?'. Converters come from a process-wide pool:
// opened once per page and thread that needs one at the same time, reset
// between uses, closed when the library is unloaded.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/CodePage.h"

namespace platform::icuconv {

// False for a number that names no page ICU converts.
bool Supports(uint32_t codePage);
// True when the page maps the characters 1-127 to themselves both ways.
bool KeepsAscii(uint32_t codePage);

template <class Output>
ConvertStatus Decode(uint32_t codePage, const char* in, size_t inBytes, Output& out);
template <class Output>
ConvertStatus Encode(uint32_t codePage, const char16_t* in, size_t inUnits, Output& out);

}  // namespace platform::icuconv
