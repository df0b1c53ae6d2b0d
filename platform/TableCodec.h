// The double-byte code pages 932, 936, 949 and 950 by table. The tables are
// learnt from ICU's converter of each page (fallbacks on), with the
// platform's own differences for 932 applied by hand, when the library is
// built (tables/GenerateDoubleByteTables.cpp): read-only data of about
// 192 KiB a page, ready before the first call, shared by every process that
// loads the library and paged in as it is read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/CodePage.h"

namespace platform::table {

struct DoubleByteTables {
    // The character of a byte on its own; 0 for a lead byte. A byte that is
    // neither holds the page's replacement character.
    char16_t single[256];
    // [lead - 0x80][trail]: the pair's character; the replacement character
    // for a trail-range byte that the table leaves undefined; 0 when `trail`
    // is outside the trail range (the lead byte then stands alone).
    char16_t pairs[128][256];
    // By UTF-16 unit: 0 when the page has no character or best fit for it;
    // below 0x100 one byte; else the lead byte and the trail byte.
    uint16_t encode[0x10000];
    char16_t replacement;
};

// Generated at build time, one source file a page.
extern const DoubleByteTables kTables932;
extern const DoubleByteTables kTables936;
extern const DoubleByteTables kTables949;
extern const DoubleByteTables kTables950;

// The tables of a resolved code page; null when it is not a table page.
const DoubleByteTables* TablesFor(uint32_t codePage);

template <class Output>
ConvertStatus Decode(const DoubleByteTables& tables, const char* in, size_t inBytes, Output& out);
template <class Output>
ConvertStatus Encode(const DoubleByteTables& tables, const char16_t* in, size_t inUnits,
                     Output& out);

}  // namespace platform::table
