// FuzzInput: reads typed values off the front of a fuzzer's input.
//
// Every read takes what is left and never fails: past the end, numbers read
// as 0 and texts as "". The input is borrowed for the reader's lifetime.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

namespace fuzz {

class FuzzInput {
public:
    FuzzInput(const uint8_t* data, size_t size) : data_(data), size_(size) {}

    bool Empty() const { return size_ == 0; }
    size_t Remaining() const { return size_; }

    uint8_t Byte() {
        if (size_ == 0) return 0;
        --size_;
        return *data_++;
    }
    uint16_t U16() { return static_cast<uint16_t>(Byte() | Byte() << 8); }
    uint32_t U32() {
        uint32_t value = 0;
        for (int i = 0; i < 4; ++i) value |= static_cast<uint32_t>(Byte()) << (8 * i);
        return value;
    }
    int32_t I32() { return static_cast<int32_t>(U32()); }
    float Float() {
        const uint32_t bits = U32();
        float value;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    bool Bool() { return Byte() & 1; }
    // An index below `count` (count > 0).
    size_t Pick(size_t count) { return Byte() % count; }

    // A text of up to 255 bytes: one length byte, then that many bytes.
    std::string Text() { return Bytes(Byte()); }
    // A wide text of up to 255 units: one length byte, then two bytes a unit.
    std::u16string WideText() {
        std::u16string text;
        for (size_t n = Byte(); n > 0 && size_ >= 2; --n) text.push_back(static_cast<char16_t>(U16()));
        return text;
    }
    std::string Bytes(size_t count) {
        if (count > size_) count = size_;
        std::string text(reinterpret_cast<const char*>(data_), count);
        data_ += count;
        size_ -= count;
        return text;
    }
    std::string Rest() { return Bytes(size_); }

private:
    const uint8_t* data_;
    size_t size_;
};

}  // namespace fuzz
