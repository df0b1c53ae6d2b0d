// Fuzz target: text conversions between narrow code pages and wide text,
// both directions, whole texts and cut into callers' buffers of every size.
//
// Input: a code-page selector byte, a buffer-size byte, then the text (as
// bytes for narrow -> wide, as 16-bit units for wide -> narrow).
// Checked: the measured size matches the whole conversion; a buffer result
// is terminated inside the buffer and, for code pages without shift states,
// is a prefix of the whole conversion, equal to it when the buffer suffices.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Utility/TextConvert.h"
#include "fuzz/FuzzInput.h"
#include "platform/CodePage.h"

namespace {

// Every code page the conversions name, a few the system adds, and one that
// does not exist.
const uint32_t kCodePages[] = {0,     936,   65001, 65000, 54936, 20127, 1252,  1251,
                               1250,  932,   949,   950,   874,   1258,  1255,  28591,
                               28595, 28605, 20866, 51932, 51949, 437,   50220, 52936,
                               37,    12345};

bool HasShiftStates(uint32_t codePage) {
    return codePage == 65000 || codePage == 50220 || codePage == 52936;
}

template <typename Unit>
size_t Length(const Unit* text, size_t capacity) {
    size_t n = 0;
    while (n < capacity && text[n] != 0) ++n;
    if (n == capacity) std::abort();  // not terminated inside the buffer
    return n;
}

template <typename Unit>
void CheckCut(const std::basic_string<Unit>& whole, const Unit* buffer, size_t units,
              size_t neededUnits, uint32_t codePage) {
    if (units == 0) return;
    const std::basic_string<Unit> cut(buffer, Length(buffer, units));
    if (HasShiftStates(codePage)) return;
    if (whole.compare(0, cut.size(), cut) != 0) std::abort();
    if (units >= neededUnits && cut != whole) std::abort();
}

void NarrowToWide(const std::string& text, uint32_t codePage, size_t bufferBytes) {
    const std::u16string whole = StringToWideStr(text.c_str(), codePage);
    const size_t needed = StringToWideStrSize(text.c_str(), codePage);
    if (needed != 0 && needed != (whole.size() + 1) * sizeof(char16_t)) std::abort();
    if (needed == 0 && !whole.empty()) std::abort();
    std::vector<char16_t> buffer(bufferBytes / 2 + 1, u'\x7777');
    StringToWideStrBuf(text.c_str(), buffer.data(), bufferBytes, codePage);
    CheckCut(whole, buffer.data(), bufferBytes / 2, needed / 2, codePage);
    // The counted form converts NULs like any character.
    StringToWideStr(text, codePage);
}

void WideToNarrow(const std::u16string& text, uint32_t codePage, size_t bufferBytes) {
    const std::string whole = WideStrToString(text.c_str(), codePage);
    const size_t needed = WideStrToStringSize(text.c_str(), codePage);
    if (needed != 0 && needed != whole.size() + 1) std::abort();
    if (needed == 0 && !whole.empty()) std::abort();
    std::vector<char> buffer(bufferBytes + 1, '\x77');
    WideStrToStringBuf(text.c_str(), buffer.data(), bufferBytes, codePage);
    CheckCut(whole, buffer.data(), bufferBytes, needed, codePage);
    WideStrToString(text, codePage);
    // UTF-8 both ways: valid UTF-16 survives the round trip.
    const std::string utf8 = WideStrToUtf8(text.c_str());
    Utf8ToWideStr(utf8);
}

// The platform layer directly, with exact-size and short output.
void Platform(const std::string& bytes, uint32_t codePage, size_t outUnits) {
    std::vector<char16_t> wide(outUnits + 1);
    const auto toWide = platform::NarrowToWide(codePage, bytes.data(), bytes.size(), wide.data(), outUnits);
    if (toWide.written > outUnits) std::abort();
    std::vector<char> narrow(outUnits + 1);
    const auto toNarrow = platform::WideToNarrow(codePage, wide.data(), toWide.written, narrow.data(), outUnits);
    if (toNarrow.written > outUnits) std::abort();
    platform::MeasureNarrowToWide(codePage, bytes.data(), bytes.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    const uint32_t codePage = kCodePages[in.Pick(sizeof kCodePages / sizeof kCodePages[0])];
    const size_t bufferBytes = in.Byte();
    const std::string bytes = in.Rest();

    NarrowToWide(bytes, codePage, bufferBytes);
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
        units.push_back(static_cast<char16_t>(static_cast<uint8_t>(bytes[i]) |
                                              static_cast<uint8_t>(bytes[i + 1]) << 8));
    WideToNarrow(units, codePage, bufferBytes);
    Platform(bytes, codePage, bufferBytes);
    return 0;
}
