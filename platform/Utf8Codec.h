// UTF-8 (code page 65001) to and from UTF-16. Malformed input: each byte
// that starts no well-formed sequence gives U+FFFD (overlong forms, encoded
// surrogates and code points past U+10FFFF are malformed); a lone surrogate
// gives U+FFFD (EF BF BD).
#pragma once

#include <cstddef>

#include "platform/CodePage.h"

namespace platform::utf8 {

template <class Output>
ConvertStatus Decode(const char* in, size_t inBytes, Output& out);
template <class Output>
ConvertStatus Encode(const char16_t* in, size_t inUnits, Output& out);

}  // namespace platform::utf8
