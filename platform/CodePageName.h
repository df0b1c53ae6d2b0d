// Code-page numbers: the ANSI code page that 0 stands for, and ICU's names
// of the pages that go through ICU's own converters.
#pragma once

#include <cstddef>
#include <cstdint>

namespace platform {

// `codePage`, or the ANSI code page for 0.
uint32_t ResolveCodePage(uint32_t codePage);

// Writes ICU's converter name for a resolved code page into `name`; false
// when the number names no code page we convert through ICU.
bool IcuConverterName(uint32_t codePage, char* name, size_t nameSize);

}  // namespace platform
