// Double-byte code pages by table: see TableCodec.h.
#include "platform/TableCodec.h"

#include <unicode/ucnv.h>

#include "platform/AsciiRun.h"
#include "platform/ConvertOutput.h"
#include "platform/Utf16.h"

namespace platform::table {
namespace {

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

// Where the platform's 932 differs from ICU's converter: four single bytes
// that it maps to U+0080 and the private-use area and back, and three best
// fits of the narrowing.
struct SingleByte {
    unsigned char byte;
    char16_t unit;
};
constexpr SingleByte k932SingleBytes[] = {
    {0x80, 0x0080}, {0xA0, 0xF8F0}, {0xFD, 0xF8F1}, {0xFE, 0xF8F2}, {0xFF, 0xF8F3}};
struct BestFit {
    char16_t unit;
    uint16_t code;
};
constexpr BestFit k932BestFits[] = {{0x00A2, 0x8191}, {0x00A3, 0x8192}, {0x00AC, 0x81CA}};

void Apply932Differences(DoubleByteTables& tables) {
    for (const SingleByte& single : k932SingleBytes) {
        tables.single[single.byte] = single.unit;
        tables.encode[single.unit] = single.byte;
    }
    for (const BestFit& fit : k932BestFits) tables.encode[fit.unit] = fit.code;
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
        if (produced == 2 && lead >= 0x80) return static_cast<uint16_t>(lead << 8 | static_cast<unsigned char>(bytes[1]));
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
        if (!ascii && !IsSurrogate(unit)) tables.encode[unit] = oracle.Encode(static_cast<char16_t>(unit));
    }
}

bool Build(const TablePage& page, DoubleByteTables& tables) {
    Oracle oracle(page.icuName);
    if (!oracle.IsOpen()) return false;
    tables.replacement = page.replacement;
    LearnDecoding(oracle, tables);
    LearnEncoding(oracle, tables);
    if (page.codePage == 932) Apply932Differences(tables);
    return true;
}

template <size_t kIndex>
const DoubleByteTables* TablesOf() {
    static DoubleByteTables storage;
    static const DoubleByteTables* const built = Build(kTablePages[kIndex], storage) ? &storage : nullptr;
    return built;
}

}  // namespace

const DoubleByteTables* TablesFor(uint32_t codePage) {
    switch (codePage) {
    case 932: return TablesOf<0>();
    case 936: return TablesOf<1>();
    case 949: return TablesOf<2>();
    case 950: return TablesOf<3>();
    default: return nullptr;
    }
}

template <class Output>
ConvertStatus Decode(const DoubleByteTables& tables, const char* input, size_t inBytes, Output& out) {
    return WithLocalOutput(out, [&](Output& out) {
        const auto* in = reinterpret_cast<const unsigned char*>(input);
        size_t read = 0;
        while (read < inBytes) {
            const unsigned char byte = in[read];
            if (byte < 0x80) {
                if (!TakeAsciiRun(in, inBytes, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            const char16_t single = tables.single[byte];
            if (single == 0 && read + 1 < inBytes) {
                const char16_t pair = tables.pairs[byte - 0x80][in[read + 1]];
                if (pair != 0) {
                    if (!out.Fits(1)) return ConvertStatus::kInsufficientBuffer;
                    out.Put(pair);
                    read += 2;
                    continue;
                }
            }
            // A byte of its own; or a lead byte alone at the end, or before
            // a byte that is no trail byte: the replacement character.
            if (!out.Fits(1)) return ConvertStatus::kInsufficientBuffer;
            out.Put(single != 0 ? single : tables.replacement);
            ++read;
        }
        return ConvertStatus::kOk;
    });
}

template <class Output>
ConvertStatus Encode(const DoubleByteTables& tables, const char16_t* in, size_t inUnits, Output& out) {
    return WithLocalOutput(out, [&](Output& out) {
        size_t read = 0;
        while (read < inUnits) {
            if (in[read] < 0x80) {
                if (!TakeAsciiRun(in, inUnits, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            const uint16_t code = tables.encode[in[read]];
            if (code >= 0x100) {
                if (!out.Fits(2)) return ConvertStatus::kInsufficientBuffer;
                out.Put(static_cast<char>(code >> 8));
                out.Put(static_cast<char>(code & 0xFF));
                ++read;
                continue;
            }
            size_t step = 1;
            if (code == 0) NextCodePoint(in + read, inUnits - read, step);  // a surrogate pair is one '?'
            if (!out.Fits(1)) return ConvertStatus::kInsufficientBuffer;
            out.Put(static_cast<char>(code != 0 ? code : '?'));
            read += step;
        }
        return ConvertStatus::kOk;
    });
}

template ConvertStatus Decode(const DoubleByteTables&, const char*, size_t, BufferOutput<char16_t>&);
template ConvertStatus Decode(const DoubleByteTables&, const char*, size_t, MeasuringOutput<char16_t>&);
template ConvertStatus Encode(const DoubleByteTables&, const char16_t*, size_t, BufferOutput<char>&);
template ConvertStatus Encode(const DoubleByteTables&, const char16_t*, size_t, MeasuringOutput<char>&);

}  // namespace platform::table
