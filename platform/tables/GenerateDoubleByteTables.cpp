// Writes the tables of one double-byte code page (932, 936, 949 or 950) as
// C++ source: learnt from ICU's converter of the page (fallbacks on), with
// the platform's own differences for 932 applied on top. Run by the build,
// so that no process ever builds a table at run time.
//
//     generate_double_byte_tables CODE_PAGE OUTPUT.cpp
#include <unicode/ucnv.h>
#include <unicode/uversion.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "platform/TableCodec.h"
#include "platform/Utf16.h"

namespace {

using platform::table::DoubleByteTables;

struct TablePage {
    uint32_t codePage;
    const char* icuName;
    char16_t replacement;
};

constexpr TablePage kTablePages[] = {
    {932, "ibm-943_P15A-2003", 0x30FB},
    {936, "windows-936-2000", u'?'},
    {949, "windows-949-2000", u'?'},
    {950, "windows-950-2000", u'?'},
};

// Where the platform's 932 differs from ICU's converter: five single bytes
// that it maps to U+0080 and the private-use area and back, and the best
// fits of its narrowing that ICU lacks (Latin-1 letters to their plain
// letters, signs to their nearest ASCII or double-byte sign, the hiragana
// VU to the katakana one).
struct SingleByte {
    unsigned char byte;
    char16_t unit;
};
constexpr SingleByte k932SingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};

// Units `first`..`last` all narrow to `code`.
struct BestFit {
    char16_t first;
    char16_t last;
    uint16_t code;
};
constexpr BestFit k932BestFits[] = {
    {0x00A1, 0x00A1, 0x21},   {0x00A2, 0x00A2, 0x8191}, {0x00A3, 0x00A3, 0x8192},
    {0x00A6, 0x00A6, 0x7C},   {0x00A9, 0x00A9, 0x63},   {0x00AA, 0x00AA, 0x61},
    {0x00AB, 0x00AB, 0x81E1}, {0x00AC, 0x00AC, 0x81CA}, {0x00AD, 0x00AD, 0x2D},
    {0x00AE, 0x00AE, 0x52},   {0x00AF, 0x00AF, 0x8150}, {0x00B2, 0x00B2, 0x32},
    {0x00B3, 0x00B3, 0x33},   {0x00B5, 0x00B5, 0x83CA}, {0x00B7, 0x00B7, 0x8145},
    {0x00B8, 0x00B8, 0x8143}, {0x00B9, 0x00B9, 0x31},   {0x00BA, 0x00BA, 0x6F},
    {0x00BB, 0x00BB, 0x81E2}, {0x00C0, 0x00C6, 0x41},   {0x00C7, 0x00C7, 0x43},
    {0x00C8, 0x00CB, 0x45},   {0x00CC, 0x00CF, 0x49},   {0x00D0, 0x00D0, 0x44},
    {0x00D1, 0x00D1, 0x4E},   {0x00D2, 0x00D6, 0x4F},   {0x00D8, 0x00D8, 0x4F},
    {0x00D9, 0x00DC, 0x55},   {0x00DD, 0x00DD, 0x59},   {0x00DE, 0x00DE, 0x54},
    {0x00DF, 0x00DF, 0x73},   {0x00E0, 0x00E6, 0x61},   {0x00E7, 0x00E7, 0x63},
    {0x00E8, 0x00EB, 0x65},   {0x00EC, 0x00EF, 0x69},   {0x00F0, 0x00F0, 0x64},
    {0x00F1, 0x00F1, 0x6E},   {0x00F2, 0x00F6, 0x6F},   {0x00F8, 0x00F8, 0x6F},
    {0x00F9, 0x00FC, 0x75},   {0x00FD, 0x00FD, 0x79},   {0x00FE, 0x00FE, 0x74},
    {0x00FF, 0x00FF, 0x79},   {0x3094, 0x3094, 0x8394},
};

void Apply932Differences(DoubleByteTables& tables) {
    for (const SingleByte& single : k932SingleBytes) {
        tables.single[single.byte] = single.unit;
        tables.encode[single.unit] = single.byte;
    }
    for (const BestFit& fit : k932BestFits) {
        for (char32_t unit = fit.first; unit <= fit.last; ++unit) tables.encode[unit] = fit.code;
    }
}

// One ICU converter, asked one character at a time.
class Oracle {
public:
    explicit Oracle(const char* name) {
        UErrorCode error = U_ZERO_ERROR;
        converter_ = ucnv_open(name, &error);
        if (U_FAILURE(error)) {
            converter_ = nullptr;
            return;
        }
        ucnv_setFallback(converter_, true);
        ucnv_setToUCallBack(converter_, UCNV_TO_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        ucnv_setFromUCallBack(converter_, UCNV_FROM_U_CALLBACK_STOP, nullptr, nullptr, nullptr, &error);
        if (U_FAILURE(error)) Close();
    }
    ~Oracle() { Close(); }
    Oracle(const Oracle&) = delete;
    Oracle& operator=(const Oracle&) = delete;

    bool IsOpen() const { return converter_ != nullptr; }

    // The one unit that `bytes` decode to; 0 when they are no character.
    // `truncated` tells a lead byte waiting for its trail.
    char16_t Decode(const char* bytes, int32_t length, bool& truncated) {
        UChar units[4];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t produced = ucnv_toUChars(converter_, units, 4, bytes, length, &error);
        truncated = error == U_TRUNCATED_CHAR_FOUND;
        return U_SUCCESS(error) && produced == 1 ? units[0] : 0;
    }

    // The bytes of `unit` (table, then best fit): 0 when there are none.
    uint16_t Encode(char16_t unit) {
        char bytes[8];
        UErrorCode error = U_ZERO_ERROR;
        const int32_t produced = ucnv_fromUChars(converter_, bytes, sizeof bytes, &unit, 1, &error);
        if (U_FAILURE(error)) return 0;
        const auto lead = static_cast<unsigned char>(bytes[0]);
        if (produced == 1) return lead;
        if (produced == 2 && lead >= 0x80) {
            return static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[1]));
        }
        return 0;
    }

private:
    void Close() {
        if (converter_ != nullptr) ucnv_close(converter_);
        converter_ = nullptr;
    }
    UConverter* converter_ = nullptr;
};

// Single bytes, then every pair after each lead byte; the trail range is
// every byte that ends some defined pair. The platform keeps every byte below
// 0x80 as itself (ICU's 943 swaps three IBM control characters).
void LearnDecoding(Oracle& oracle, DoubleByteTables& tables) {
    bool isTrail[256] = {};
    for (int byte = 0; byte < 256; ++byte) {
        const char alone = static_cast<char>(byte);
        bool lead = false;
        if (byte < 0x80) {
            tables.single[byte] = static_cast<char16_t>(byte);
            continue;
        }
        const char16_t unit = oracle.Decode(&alone, 1, lead);
        if (!lead) {
            tables.single[byte] = unit != 0 ? unit : tables.replacement;
            continue;
        }
        tables.single[byte] = 0;
        for (int trail = 0; trail < 256; ++trail) {
            const char pair[2] = {alone, static_cast<char>(trail)};
            bool truncated = false;
            const char16_t both = oracle.Decode(pair, 2, truncated);
            tables.pairs[byte - 0x80][trail] = both;
            if (both != 0) isTrail[trail] = true;
        }
    }
    for (auto& row : tables.pairs) {
        for (int trail = 0; trail < 256; ++trail) {
            if (row[trail] == 0 && isTrail[trail]) row[trail] = tables.replacement;
        }
    }
}

void LearnEncoding(Oracle& oracle, DoubleByteTables& tables) {
    for (uint32_t unit = 0; unit < 0x10000; ++unit) {
        const bool ascii = unit < 0x80;
        tables.encode[unit] = ascii ? static_cast<uint16_t>(unit) : 0;
        if (!ascii && !platform::IsSurrogate(unit)) {
            tables.encode[unit] = oracle.Encode(static_cast<char16_t>(unit));
        }
    }
}

bool Learn(const TablePage& page, DoubleByteTables& tables) {
    Oracle oracle(page.icuName);
    if (!oracle.IsOpen()) return false;
    tables.replacement = page.replacement;
    LearnDecoding(oracle, tables);
    LearnEncoding(oracle, tables);
    if (page.codePage == 932) Apply932Differences(tables);
    return true;
}

// One array as a braced list, sixteen values a line; an array of zeros as {}.
template <typename Unit>
void WriteArray(std::FILE* out, const Unit* values, size_t count) {
    bool allZero = true;
    for (size_t i = 0; i < count && allZero; ++i) allZero = values[i] == 0;
    if (allZero) {
        std::fputs("{}", out);
        return;
    }
    std::fputs("{", out);
    for (size_t i = 0; i < count; ++i) {
        std::fprintf(out, "%s%#x,", i % 16 == 0 ? "\n" : "", static_cast<unsigned>(values[i]));
    }
    std::fputs("}", out);
}

bool Write(const TablePage& page, const DoubleByteTables& tables, const char* path) {
    std::FILE* out = std::fopen(path, "w");
    if (out == nullptr) return false;
    std::fprintf(out,
                 "// Generated by generate_double_byte_tables from ICU %s (%s): do not edit.\n"
                 "#include \"platform/TableCodec.h\"\n\n"
                 "namespace platform::table {\n\n"
                 "const DoubleByteTables kTables%u = {\n",
                 U_ICU_VERSION, page.icuName, page.codePage);
    WriteArray(out, tables.single, 256);
    std::fputs(",\n{", out);
    for (const auto& row : tables.pairs) {
        WriteArray(out, row, 256);
        std::fputs(",\n", out);
    }
    std::fputs("},\n", out);
    WriteArray(out, tables.encode, 0x10000);
    std::fprintf(out, ",\n%#x};\n\n}  // namespace platform::table\n", static_cast<unsigned>(tables.replacement));
    return std::fclose(out) == 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s CODE_PAGE OUTPUT.cpp\n", argv[0]);
        return 2;
    }
    const uint32_t codePage = static_cast<uint32_t>(std::strtoul(argv[1], nullptr, 10));
    for (const TablePage& page : kTablePages) {
        if (page.codePage != codePage) continue;
        auto tables = std::make_unique<DoubleByteTables>();
        if (!Learn(page, *tables)) {
            std::fprintf(stderr, "%s: ICU has no converter \"%s\" for code page %u\n", argv[0],
                         page.icuName, codePage);
            return 1;
        }
        if (!Write(page, *tables, argv[2])) {
            std::fprintf(stderr, "%s: cannot write %s: %s\n", argv[0], argv[2], std::strerror(errno));
            std::remove(argv[2]);
            return 1;
        }
        return 0;
    }
    std::fprintf(stderr, "%s: %s is not a double-byte table page\n", argv[0], argv[1]);
    return 2;
}
