// Where a codec puts what it converts. Every codec is written once as a
// template over its output and runs in one of two modes: writing into a
// caller's bounded buffer, or measuring (counting the units it would write,
// with no limit and no buffer).
#pragma once

#include <cstddef>

namespace platform {

template <typename Unit>
class BufferOutput {
public:
    static constexpr bool kMeasuring = false;

    BufferOutput(Unit* buffer, size_t capacity) : buffer_(buffer), capacity_(capacity) {}

    bool Fits(size_t units) const { return capacity_ - written_ >= units; }
    size_t Room() const { return capacity_ - written_; }
    // The caller has made sure the unit fits.
    void Put(Unit unit) { buffer_[written_++] = unit; }
    Unit* Cursor() { return buffer_ + written_; }
    void Advance(size_t units) { written_ += units; }
    size_t Written() const { return written_; }

private:
    Unit* buffer_;
    size_t capacity_;
    size_t written_ = 0;
};

template <typename Unit>
class MeasuringOutput {
public:
    static constexpr bool kMeasuring = true;

    bool Fits(size_t) const { return true; }
    void Put(Unit) { ++written_; }
    void Advance(size_t units) { written_ += units; }
    size_t Written() const { return written_; }

private:
    size_t written_ = 0;
};

}  // namespace platform
