/*
 * Checks the date and time helpers: parsing date text and time-of-day text into seconds, reading
 * the kernel's current date as text, seconds and fields, naming the next day, and measuring tick
 * differences across the 32-bit wrap. The fixture sets the time zone to UTC once for the suite, so
 * every calendar result is a fixed number. SetNow fixes the kernel's clock before each check that
 * reads it, and TearDown removes any fake tick source.
 */
#include "Utility/DateTime.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "platform/Time.h"
#include "refhost/lib/Kernel.h"

namespace {

// Local time is UTC throughout, so calendar seconds are known numbers.
class DateTimeTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // tzset makes the C library read TZ again, so later local-time conversions use UTC.
        setenv("TZ", "UTC", 1);
        tzset();
    }
    // Runs after every test, failed ones included, so a fake tick source never outlives the test
    // that installed it.
    void TearDown() override { platform::SetTickSource(nullptr); }

    // Hour, minute and second default to 0, so SetNow(2012, 3, 4) fixes the clock at midnight of
    // 2012-03-04.
    void SetNow(int year, int month, int day, int hour = 0, int minute = 0, int second = 0) {
        refhost::DateTime when;
        when.year = year;
        when.month = month;
        when.day = day;
        when.hour = hour;
        when.minute = minute;
        when.second = second;
        kernel_.SetFixedDateTime(when);
    }

    refhost::Kernel kernel_{"resources/"};
};

TEST_F(DateTimeTest, ParseDateTime) {
    struct Case {
        const char* text;
        int64_t seconds;
    };
    // Worked example: 2012-03-04 00:00:00 is 1325376000 plus 63 days (31 + 29 + 3) of 86400
    // seconds, which is 1330819200. Adding 5*3600 + 6*60 + 7 = 18367 gives 1330837567. A result of
    // -1 is both the rejection value and the true time one second before 1970, so those rows check
    // only the number.
    const Case cases[] = {
        {"2012-01-01 00:00:00", 1325376000},
        {"2012-1-1", 1325376000},                 // 8 characters: the time part is 0
        {"2012-3-4 5:6:7", 1330837567},
        {"2012-02-30 10:00:00", 1330596000},      // carried into 2012-03-01 10:00:00
        {"2012-12-31 24:00:00", 1356998400},      // carried into 2013-01-01
        {"1970-01-01 00:00:00", 0},
        {"1969-12-31 23:59:59", -1},              // before 1970
        {"2012-25-1 00:00:00", 1388534400},       // months carried into 2014-01-01
        {"2012--11-1 00:00:00", 1293840000},      // months borrowed: 2011-01-01
        {"-2147483648-1-1 00:00:00", -1},         // extreme fields: no int overflow
        {"2012--2147483648-1 00:00:00", -1},
        {"2147483647-2147483647-1 00:00:00", -1}, // past any representable year
        {"2012-1", -1},                           // 6 characters: too short
        {"", -1},
        {"not a date", -1},                       // nothing read: year 0
        {nullptr, -1},
    };
    // A null pointer is shown as "(null)", because streaming a null char pointer is undefined.
    for (const Case& c : cases)
        EXPECT_EQ(ParseDateTime(c.text), c.seconds) << (c.text ? c.text : "(null)");
}

TEST_F(DateTimeTest, ParseTimeOfDay) {
    struct Case {
        const char* text;
        int32_t seconds;
    };
    // Fields are not limited: "1:90:00" is 3600 + 5400 = 9000. "12:30" is read as 45000, while the
    // shorter "12" and "1:2" give 0. One million hours is 3600000000 seconds, which exceeds
    // int32_t, so that case expects the wrapped value.
    const Case cases[] = {
        {"1:2:3", 3723},   {"12:30", 45000},  {"1:90:00", 9000}, {"12", 0},
        {"1:2", 0},        {"0:0:0", 0},      {"-1:0:0", -3600}, {"99999:0:0", 359996400},
        {"1000000:0:0", static_cast<int32_t>(3600000000u)},      // wraps in 32 bits
        {nullptr, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseTimeOfDay(c.text), c.seconds) << (c.text ? c.text : "(null)");
}

TEST_F(DateTimeTest, CurrentDateAndTimeFromTheKernel) {
    // Midnight, 1330819200, plus 9*3600 + 5*60 + 7 = 32707 gives 1330851907. With the flag set to
    // true, the time of day is zeroed in both the text and the seconds. Fields are printed without
    // zero padding.
    SetNow(2012, 3, 4, 9, 5, 7);
    EXPECT_EQ(GetDateTimeText(&kernel_, false), "2012-3-4 9:5:7");
    EXPECT_EQ(GetDateTimeText(&kernel_, true), "2012-3-4 0:0:0");
    EXPECT_EQ(GetCurrentTimeSeconds(&kernel_, false), 1330851907);
    EXPECT_EQ(GetCurrentTimeSeconds(&kernel_, true), 1330819200);

    int fields[6] = {-1, -1, -1, -1, -1, -1};
    GetCurrentDateTime(&kernel_, fields[0], fields[1], fields[2], fields[3], fields[4], fields[5]);
    const int expected[6] = {2012, 3, 4, 9, 5, 7};
    for (int i = 0; i < 6; ++i) EXPECT_EQ(fields[i], expected[i]) << "field " << i;

    SetNow(2012, 12, 31, 23, 59, 59);
    EXPECT_EQ(GetDateTimeText(&kernel_, false), "2012-12-31 23:59:59");
}

TEST_F(DateTimeTest, TomorrowCrossesMonthsYearsAndLeapDays) {
    struct Case {
        int year, month, day;
        const char* tomorrow;
    };
    // 2000 is divisible by 400 and so is a leap year. 2100 is divisible only by 100, so it has no
    // 29 February.
    const Case cases[] = {
        {2012, 12, 31, "2013-1-1"}, {2012, 2, 28, "2012-2-29"}, {2012, 2, 29, "2012-3-1"},
        {2013, 2, 28, "2013-3-1"},  {2000, 2, 28, "2000-2-29"}, {2100, 2, 28, "2100-3-1"},
        {2012, 3, 4, "2012-3-5"},
    };
    for (const Case& c : cases) {
        SetNow(c.year, c.month, c.day, 23, 59, 59);
        EXPECT_EQ(GetTomorrowDateText(&kernel_), c.tomorrow)
            << c.year << "-" << c.month << "-" << c.day;
    }
}

uint32_t g_tick = 0;
uint32_t FakeTick() { return g_tick; }

TEST_F(DateTimeTest, TickElapsedAcrossTheWrap) {
    platform::SetTickSource(FakeTick);
    struct Case {
        uint32_t start, now;
        int32_t elapsed;
    };
    // Worked wrap: from 4294967000 up to 2^32 is 296 ticks, and 704 more after the wrap makes
    // 1000. From 0xFFFFFFFF to 0 is 1 tick.
    const Case cases[] = {
        {4294967000u, 704, 1000}, {1000, 3500, 2500}, {5, 5, 0}, {0xFFFFFFFFu, 0, 1},
    };
    for (const Case& c : cases) {
        g_tick = c.now;
        EXPECT_EQ(GetTickElapsed(c.start), c.elapsed) << "start " << c.start << " now " << c.now;
    }
    // With the real tick source back, the time elapsed since a fresh reading must be at least 0
    // and under 1000.
    platform::SetTickSource(nullptr);
    const uint32_t start = platform::GetTickCount();
    const int32_t elapsed = GetTickElapsed(start);
    EXPECT_TRUE(elapsed >= 0 && elapsed < 1000) << elapsed;
}

}  // namespace
