// Double-byte code pages by table: see TableCodec.h.
#include "platform/TableCodec.h"

#include "platform/AsciiRun.h"
#include "platform/ConvertOutput.h"
#include "platform/Utf16.h"

namespace platform::table {

// Only the four double-byte pages with built-in tables answer; any other number gets null.
const DoubleByteTables* TablesFor(uint32_t codePage) {
    switch (codePage) {
    case 932: return &kTables932;
    case 936: return &kTables936;
    case 949: return &kTables949;
    case 950: return &kTables950;
    default: return nullptr;
    }
}

template <class Output>
ConvertStatus Decode(const DoubleByteTables& tables, const char* input, size_t inBytes, Output& out) {
    return WithLocalOutput(out, [&](Output& out) {
        const auto* in = reinterpret_cast<const unsigned char*>(input);
        // read moves by one or two bytes per character and never passes inBytes, since a pair is
        // tried only when a trail byte remains.
        size_t read = 0;
        while (read < inBytes) {
            const unsigned char byte = in[read];
            // Bytes below 0x80 go through TakeAsciiRun, which advances read past the run; false
            // from it means the output is full.
            if (byte < 0x80) {
                if (!TakeAsciiRun(in, inBytes, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            const char16_t single = tables.single[byte];
            // A zero single entry marks a lead byte; the pair table is indexed by the lead minus
            // 0x80 and then the trail byte, so lead 0x81 with trail 0x40 reads pairs[1][0x40].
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
            // Units below 0x80 are copied as an ASCII run, as in decoding.
            if (in[read] < 0x80) {
                if (!TakeAsciiRun(in, inUnits, read, out)) return ConvertStatus::kInsufficientBuffer;
                continue;
            }
            // The encode table is indexed by the UTF-16 unit itself; a code of 0x100 or more is
            // two bytes, high then low, so 0x8140 writes 0x81 then 0x40.
            const uint16_t code = tables.encode[in[read]];
            if (code >= 0x100) {
                if (!out.Fits(2)) return ConvertStatus::kInsufficientBuffer;
                out.Put(static_cast<char>(code >> 8));
                out.Put(static_cast<char>(code & 0xFF));
                ++read;
                continue;
            }
            // A nonzero code below 0x100 is one byte; zero means the page lacks the character,
            // which becomes '?'.
            size_t step = 1;
            if (code == 0) NextCodePoint(in + read, inUnits - read, step);  // a surrogate pair is one '?'
            if (!out.Fits(1)) return ConvertStatus::kInsufficientBuffer;
            out.Put(static_cast<char>(code != 0 ? code : '?'));
            read += step;
        }
        return ConvertStatus::kOk;
    });
}

// Instantiated here for the buffer and measuring outputs, so callers need not see these
// definitions.
template ConvertStatus Decode(const DoubleByteTables&, const char*, size_t, BufferOutput<char16_t>&);
template ConvertStatus Decode(const DoubleByteTables&, const char*, size_t, MeasuringOutput<char16_t>&);
template ConvertStatus Encode(const DoubleByteTables&, const char16_t*, size_t, BufferOutput<char>&);
template ConvertStatus Encode(const DoubleByteTables&, const char16_t*, size_t, MeasuringOutput<char>&);

}  // namespace platform::table
