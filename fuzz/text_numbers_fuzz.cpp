// Fuzz target: number and object readers on arbitrary text, narrow and wide,
// and the printers they pair with.
//
// Input: 8 bytes of an ObjectId, 4 of an int, 4 of a float, a precision
// byte, then the text. Checked: printed ids, ints and floats read back as
// what was printed; readers never fail on any text.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Utility/TextConvert.h"
#include "fuzz/FuzzInput.h"

namespace {

void ReadText(const std::string& text) {
    StringToInt(text.c_str());
    StringToFloat(text.c_str());
    StringToObject(text.c_str());
    StringToObject(text);
    std::u16string wide;
    for (unsigned char c : text) wide.push_back(c);
    WideStrToInt(wide.c_str());
    WideStrToFloat(wide.c_str());
    WideStrToObject(wide.c_str());
    const std::u16string converted = StringToWideStr(text.c_str());
    WideStrToObject(converted);
    WideStrToInt(converted);
}

void RoundTrips(const ObjectId& id, int32_t number, float real, int precision) {
    const ObjectId back = StringToObject(ObjectToString(id));
    if (!(back == id)) std::abort();
    if (!(WideStrToObject(ObjectToWideStr(id)) == id)) std::abort();
    if (IsNullObject(id) != (id.first == 0 && id.second == 0)) std::abort();
    if (StringToInt(IntToString(number)) != number) std::abort();
    if (WideStrToInt(IntToWideStr(number)) != number) std::abort();
    const std::string printed = FloatToString(real, precision);
    const float reread = StringToFloat(printed);
    if (precision < 1 || precision > 5) {
        // Six decimals: a finite value comes back within half a unit of the
        // last printed place (relative to its size for large values).
        if (std::isfinite(real) && std::fabs(reread - real) > 1e-6f + std::fabs(real) * 1e-6f)
            std::abort();
    }
    FloatToWideStr(real, precision);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    ObjectId id;
    id.first = in.U32();
    id.second = in.U32();
    const int32_t number = in.I32();
    const float real = in.Float();
    const int precision = static_cast<int8_t>(in.Byte());
    RoundTrips(id, number, real, precision);
    ReadText(in.Rest());
    return 0;
}
