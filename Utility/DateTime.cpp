/*
 * Turns date and time texts and the host kernel's current date into calendar seconds, seconds of
 * the day or text. Every path to calendar seconds goes through ToCalendarSeconds, and every kernel
 * read goes through ReadKernelDateTime, whose CalendarFields keeps 0 in any field it does not
 * read. GetTickElapsed stands apart and only subtracts tick counts.
 */
#include "Utility/DateTime.h"

#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>

#include "host/IKernel.h"
#include "Utility/TextConvert.h"
#include "platform/Time.h"

namespace {

struct CalendarFields {
    int year = 0;
    int month = 0;
    int day = 0;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// mktime of the fields as local standard time; -1 before 1970 (glibc would
// answer negative counts there) or when mktime cannot represent them. The
// month is carried into the year here, in 64 bits: texts may hold any int in
// any field, and year - 1900 or month - 1 would overflow at the extremes.
int64_t ToCalendarSeconds(const CalendarFields& f) {
    const int64_t months = int64_t{f.month} - 1;
    // Floor division lets months below 1 borrow from the year. Month 0 gives months -1, carried -1
    // and tm_mon 11 of the year before; month 13 gives carried 1 and tm_mon 0.
    const int64_t carried = months >= 0 ? months / 12 : -((-months + 11) / 12);
    const int64_t year = int64_t{f.year} - 1900 + carried;
    if (year < std::numeric_limits<int>::min() || year > std::numeric_limits<int>::max())
        return -1;
    std::tm local{};
    local.tm_year = static_cast<int>(year);
    local.tm_mon = static_cast<int>(months - carried * 12);
    local.tm_mday = f.day;
    local.tm_hour = f.hour;
    local.tm_min = f.minute;
    local.tm_sec = f.second;
    local.tm_isdst = 0;
    const time_t seconds = std::mktime(&local);
    return seconds < 0 ? -1 : static_cast<int64_t>(seconds);
}

CalendarFields ReadKernelDateTime(IKernel* kernel, bool withTime) {
    CalendarFields f;
    // A null kernel leaves every field 0, which ToCalendarSeconds turns into -1 because year 0
    // lies before 1970.
    if (kernel == nullptr) return f;
    float date = 0.0f;
    float time = 0.0f;
    kernel->GetNowDateTime(date, time);
    kernel->DecodeDate(date, f.year, f.month, f.day);
    // Without withTime the hour, minute and second stay 0, so the fields name the local midnight
    // that began the day.
    if (withTime) kernel->DecodeTime(time, f.hour, f.minute, f.second);
    return f;
}

std::string DateText(int year, int month, int day) {
    return IntToString(year) + "-" + IntToString(month) + "-" + IntToString(day);
}

}  // namespace

int64_t ParseDateTime(const char* text) {
    CalendarFields f;
    // Fields the text stops before keep 0, so "2012-3-4" yields the midnight that begins that day.
    if (text != nullptr && std::strlen(text) > 6)
        std::sscanf(text, "%d-%d-%d %d:%d:%d", &f.year, &f.month, &f.day, &f.hour, &f.minute,
                    &f.second);
    return ToCalendarSeconds(f);
}

int32_t ParseTimeOfDay(const char* text) {
    if (text == nullptr || std::strlen(text) <= 3) return 0;
    int hours = 0;
    int minutes = 0;
    int seconds = 0;
    std::sscanf(text, "%d:%d:%d", &hours, &minutes, &seconds);
    // Unsigned arithmetic wraps where signed arithmetic would overflow.
    const uint32_t total = (static_cast<uint32_t>(hours) * 60u + static_cast<uint32_t>(minutes)) *
                               60u +
                           static_cast<uint32_t>(seconds);
    return static_cast<int32_t>(total);
}

int64_t GetCurrentTimeSeconds(IKernel* kernel, bool dateOnly) {
    return ToCalendarSeconds(ReadKernelDateTime(kernel, !dateOnly));
}

void GetCurrentDateTime(IKernel* kernel, int& year, int& month, int& day, int& hour,
                        int& minute, int& second) {
    const CalendarFields f = ReadKernelDateTime(kernel, true);
    year = f.year;
    month = f.month;
    day = f.day;
    hour = f.hour;
    minute = f.minute;
    second = f.second;
}

std::string GetDateTimeText(IKernel* kernel, bool dateOnly) {
    const CalendarFields f = ReadKernelDateTime(kernel, !dateOnly);
    return DateText(f.year, f.month, f.day) + " " + IntToString(f.hour) + ":" +
           IntToString(f.minute) + ":" + IntToString(f.second);
}

std::string GetTomorrowDateText(IKernel* kernel) {
    const int64_t midnight = ToCalendarSeconds(ReadKernelDateTime(kernel, false));
    // Adds one day in seconds; localtime_r then rebuilds the calendar fields, so month and year
    // ends carry (Jan 31 becomes Feb 1).
    const time_t tomorrow = static_cast<time_t>(midnight + 86400);
    std::tm local{};
    if (localtime_r(&tomorrow, &local) == nullptr) return std::string();
    return DateText(local.tm_year + 1900, local.tm_mon + 1, local.tm_mday);
}

int32_t GetTickElapsed(uint32_t start) {
    // The unsigned difference wraps modulo 2^32: a start of 0xFFFFFFF0 and a tick count of 0x10
    // give 32.
    return static_cast<int32_t>(platform::GetTickCount() - start);
}
