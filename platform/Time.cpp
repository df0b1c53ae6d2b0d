/*
 * Reads the real clocks and lets a test replace either one with a function of its own.
 * GetLocalTime and GetTickCount call the installed pointer when it is set, and fall back to the
 * Read functions when it is null. The pointers are plain globals that only the Set functions
 * write, with no locking.
 */
#include "platform/Time.h"

#include <ctime>

namespace platform {

namespace {

LocalTimeSource g_localTimeSource = nullptr;  // written only by SetLocalTimeSource
TickSource g_tickSource = nullptr;            // written only by SetTickSource

}  // namespace

LocalTime ReadSystemLocalTime() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    std::tm local{};
    localtime_r(&now.tv_sec, &local);
    LocalTime result;
    // localtime_r counts years from 1900 and months from 0, so tm_year 112 and tm_mon 0 become
    // 2012 and month 1.
    result.year = static_cast<uint16_t>(local.tm_year + 1900);
    result.month = static_cast<uint16_t>(local.tm_mon + 1);
    result.dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    result.day = static_cast<uint16_t>(local.tm_mday);
    result.hour = static_cast<uint16_t>(local.tm_hour);
    result.minute = static_cast<uint16_t>(local.tm_min);
    result.second = static_cast<uint16_t>(local.tm_sec);
    result.milliseconds = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return result;
}

uint32_t ReadSystemTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const uint64_t ms = static_cast<uint64_t>(now.tv_sec) * 1000u +
                        static_cast<uint64_t>(now.tv_nsec) / 1000000u;
    // Keeps the low 32 bits, so 4294967296 ms becomes 0.
    return static_cast<uint32_t>(ms);
}

LocalTime GetLocalTime() {
    return g_localTimeSource ? g_localTimeSource() : ReadSystemLocalTime();
}

uint32_t GetTickCount() {
    return g_tickSource ? g_tickSource() : ReadSystemTickCount();
}

void SetLocalTimeSource(LocalTimeSource source) { g_localTimeSource = source; }

void SetTickSource(TickSource source) { g_tickSource = source; }

}  // namespace platform
