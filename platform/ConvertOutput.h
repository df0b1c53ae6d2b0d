// Where a codec puts what it converts. Every codec is written once as a
// template over its output and runs in one of two modes: writing into a
// caller's bounded buffer, or measuring (counting the units it would write,
// with no limit and no buffer).
//
// Codecs work on a local copy of the output (WithLocalOutput): the compiler
// then keeps its pointers in registers, although the narrow buffer's bytes
// could alias anything.
#pragma once

#include <cstddef>

#include "platform/CodePage.h"

namespace platform {

template <typename Unit>
class BufferOutput {
public:
    static constexpr bool kMeasuring = false;

    BufferOutput(Unit* buffer, size_t capacity)
        : begin_(buffer), cursor_(buffer), end_(buffer + capacity) {}

    bool Fits(size_t units) const { return static_cast<size_t>(end_ - cursor_) >= units; }
    size_t Room() const { return static_cast<size_t>(end_ - cursor_); }
    // The caller has made sure the unit fits.
    void Put(Unit unit) { *cursor_++ = unit; }
    Unit* Cursor() { return cursor_; }
    void Advance(size_t units) { cursor_ += units; }
    size_t Written() const { return static_cast<size_t>(cursor_ - begin_); }

private:
    Unit* begin_;
    Unit* cursor_;
    Unit* end_;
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

// Runs `body` on a local copy of `out` and stores the copy back.
template <class Output, typename Body>
inline ConvertStatus WithLocalOutput(Output& out, Body body) {
    Output local = out;
    const ConvertStatus status = body(local);
    out = local;
    return status;
}

}  // namespace platform
