// Fuzz target: date and time texts, and the current-date texts for any
// calendar fields the kernel's clock may report.
//
// Input: six clock fields (one int each), a tick start, then the text.
// Checked: a date-time text is -1 or a time from 1970 on; the date texts of
// a valid clock reading parse back to that day's midnight.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Utility/DateTime.h"
#include "fuzz/FuzzInput.h"
#include "refhost/lib/Kernel.h"

namespace {

refhost::Kernel& SharedKernel() {
    static refhost::Kernel* kernel = [] {
        auto* made = new refhost::Kernel("");
        made->GetTranscript().SetEnabled(false);
        return made;
    }();
    return *kernel;
}

void CurrentDate(fuzz::FuzzInput& in) {
    refhost::DateTime when;
    when.year = 1970 + in.Byte() % 130;
    when.month = 1 + in.Byte() % 12;
    when.day = 1 + in.Byte() % 28;
    when.hour = in.Byte() % 24;
    when.minute = in.Byte() % 60;
    when.second = in.Byte() % 60;
    refhost::Kernel& kernel = SharedKernel();
    kernel.SetFixedDateTime(when);
    const std::string today = GetDateTimeText(&kernel, true);
    if (ParseDateTime(today.c_str()) != GetCurrentTimeSeconds(&kernel, true)) std::abort();
    const std::string now = GetDateTimeText(&kernel, false);
    if (ParseDateTime(now.c_str()) != GetCurrentTimeSeconds(&kernel, false)) std::abort();
    GetTomorrowDateText(&kernel);
    int y, mo, d, h, mi, s;
    GetCurrentDateTime(&kernel, y, mo, d, h, mi, s);
    GetCurrentDateTime(nullptr, y, mo, d, h, mi, s);
    GetDateTimeText(nullptr, false);
    GetTomorrowDateText(nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::FuzzInput in(data, size);
    CurrentDate(in);
    GetTickElapsed(in.U32());
    const std::string text = in.Rest();
    const int64_t seconds = ParseDateTime(text.c_str());
    if (seconds < -1) std::abort();
    ParseTimeOfDay(text.c_str());
    ParseDateTime(nullptr);
    ParseTimeOfDay(nullptr);
    return 0;
}
