// Code-page numbers and names: see CodePageName.h.
#include "platform/CodePageName.h"

#include <atomic>
#include <cstdio>

#include "platform/CodePage.h"

namespace platform {
namespace {

// Relaxed ordering suffices: the value is read and stored on its own, with no other data published
// through it.
std::atomic<uint32_t> g_ansiCodePage{kDefaultAnsiCodePage};

struct NamedPage {
    uint32_t codePage;
    const char* name;
};

constexpr NamedPage kNamedPages[] = {
    {65000, "UTF-7"},        {54936, "gb18030"},      {20127, "US-ASCII"},
    {20866, "KOI8-R"},       {21866, "KOI8-U"},       {51932, "EUC-JP"},
    {51949, "EUC-KR"},       {52936, "HZ-GB-2312"},   {50220, "ISO-2022-JP"},
    {50221, "ISO-2022-JP"},  {50222, "ISO-2022-JP"},  {50225, "ISO-2022-KR"},
    {874, "windows-874"},
};

// The IBM pages that the platform numbers as IBM does: DOS and EBCDIC.
constexpr uint32_t kIbmPages[] = {37,  437, 500, 737, 775, 850, 852, 855, 857,  858,  860,
                                  861, 862, 863, 864, 865, 866, 869, 875, 1026, 1047, 1140,
                                  1141, 1142, 1143, 1144, 1145, 1146, 1147, 1148, 1149};

bool IsIsoPage(uint32_t codePage) {
    return (codePage >= 28591 && codePage <= 28599) || codePage == 28603 || codePage == 28605;
}

}  // namespace

uint32_t AnsiCodePage() { return g_ansiCodePage.load(std::memory_order_relaxed); }

bool SetAnsiCodePage(uint32_t codePage) {
    // 0 would make the ANSI page name itself. An unsupported page is refused, so the stored page
    // is always one that was supported when set.
    if (codePage == kAnsiCodePage || !IsCodePageSupported(codePage)) return false;
    g_ansiCodePage.store(codePage, std::memory_order_relaxed);
    return true;
}

uint32_t ResolveCodePage(uint32_t codePage) {
    return codePage == kAnsiCodePage ? AnsiCodePage() : codePage;
}

bool IcuConverterName(uint32_t codePage, char* name, size_t nameSize) {
    // Exact numbers are checked first; the three ISO-2022-JP numbers share one converter name.
    for (const NamedPage& page : kNamedPages) {
        if (page.codePage == codePage) return std::snprintf(name, nameSize, "%s", page.name) > 0;
    }
    // Named by number: 1251 gives "windows-1251".
    if (codePage >= 1250 && codePage <= 1258) {
        return std::snprintf(name, nameSize, "windows-%u", static_cast<unsigned>(codePage)) > 0;
    }
    if (IsIsoPage(codePage)) {
        // The part number is the page minus 28590: 28595 gives ISO-8859-5 and 28605 gives
        // ISO-8859-15.
        return std::snprintf(name, nameSize, "ISO-8859-%u", static_cast<unsigned>(codePage - 28590)) > 0;
    }
    for (uint32_t ibm : kIbmPages) {
        // Named by number: 437 gives "ibm-437".
        if (ibm == codePage) return std::snprintf(name, nameSize, "ibm-%u", static_cast<unsigned>(codePage)) > 0;
    }
    // Pages with no name here, such as 932 or 65001, answer false.
    return false;
}

}  // namespace platform
