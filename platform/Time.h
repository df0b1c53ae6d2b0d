// Time: local time with milliseconds and a millisecond tick count, the two
// clocks the utilities read.
//
// LocalTime carries the fields of the Windows local-time record, in its
// order. GetLocalTime and GetTickCount read the real clocks unless a test has
// installed a source of its own; a source is a plain function pointer, so it
// lives as long as the program, and passing null puts the real clock back.
// The sources are process-wide and not synchronised: install them before any
// thread reads the clocks.
#pragma once

#include <cstdint>

namespace platform {

struct LocalTime {
    uint16_t year = 0;          // e.g. 2012
    uint16_t month = 0;         // 1..12
    uint16_t dayOfWeek = 0;     // 0 = Sunday .. 6
    uint16_t day = 0;           // day of the month, 1..31
    uint16_t hour = 0;          // 0..23
    uint16_t minute = 0;        // 0..59
    uint16_t second = 0;        // 0..59 (60 on a leap second)
    uint16_t milliseconds = 0;  // 0..999
};

using LocalTimeSource = LocalTime (*)();
using TickSource = uint32_t (*)();

// The current local time (clock_gettime + localtime_r, or the installed source).
LocalTime GetLocalTime();

// Milliseconds of the monotonic clock, truncated to 32 bits: wraps about
// every 49.7 days (or the installed source).
uint32_t GetTickCount();

// Installs a source for the clocks above; null restores the real clock.
void SetLocalTimeSource(LocalTimeSource source);
void SetTickSource(TickSource source);

// The real clocks, whatever source is installed.
LocalTime ReadSystemLocalTime();
uint32_t ReadSystemTickCount();

}  // namespace platform
