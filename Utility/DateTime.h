// DateTime: date and time texts to numbers, the host's current date as
// numbers or text, and elapsed milliseconds of the tick count.
//
// Calendar seconds count from 1970-01-01 00:00:00 UTC and are made from local
// calendar fields by the mktime rules: fields out of range carry into the
// next larger field, and the fields are taken as standard time (no daylight
// saving). A time before 1970 or one mktime cannot represent gives -1.
//
// The functions keep no state. Those that take the kernel read the current
// date through its GetNowDateTime, DecodeDate and DecodeTime operations only;
// with a null kernel they read every field as 0.
#pragma once

#include <cstdint>
#include <string>

class IKernel;

// "%d-%d-%d %d:%d:%d" (year, month, day, hour, minute, second, no fixed
// widths) to calendar seconds. Fields the text does not supply are 0; a null
// text or one of 6 characters or fewer gives -1.
int64_t ParseDateTime(const char* text);

// "%d:%d:%d" to (hours * 60 + minutes) * 60 + seconds, wrapping in signed
// 32-bit arithmetic; no field is limited to its usual range ("1:90:00" gives
// 9000). Missing fields are 0; a null text or one of 3 characters or fewer
// gives 0.
int32_t ParseTimeOfDay(const char* text);

// The calendar seconds of the host's current local time, or of the local
// midnight that began the current day when `dateOnly` is true.
int64_t GetCurrentTimeSeconds(IKernel* kernel, bool dateOnly);

// The host's current local date and time as numbers (month 1..12).
void GetCurrentDateTime(IKernel* kernel, int& year, int& month, int& day, int& hour,
                        int& minute, int& second);

// "Y-M-D h:m:s" in plain decimal without leading zeros ("2012-3-4 9:5:7");
// with `dateOnly` the time part is still there, as "0:0:0".
std::string GetDateTimeText(IKernel* kernel, bool dateOnly);

// The date of the day after the host's current local date, "Y-M-D".
std::string GetTomorrowDateText(IKernel* kernel);

// Milliseconds from the tick count `start` to now, right across a wrap of
// the 32-bit counter.
int32_t GetTickElapsed(uint32_t start);
