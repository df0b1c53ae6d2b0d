/*
 * Tests CLogFile and the bounded string helpers on an injected clock: FakeNow hands out g_now, and
 * each test moves it to simulate time passing. The fixture sets the clock and a fresh working
 * directory before each test, then restores both afterwards. The tests cover fixed and dated file
 * names, the exact bytes of stamped entries and plain lines, date rollover, refusal of names that
 * are not regular files, and how failures are reported. A fault sweep checks that a failed append
 * leaves the file either unchanged or holding the whole entry.
 */
#include "Utility/LogFile.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Time.h"
#include "tests/support/FileFaults.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using platform::LocalTime;
using testsupport::TempDir;

// Fills every field of a LocalTime, narrowed to uint16_t; second and millisecond default to 0, so
// At(2012, 3, 4, 9, 5) is 09:05:00.000.
LocalTime At(int year, int month, int day, int hour, int minute, int second = 0, int ms = 0) {
    LocalTime t;
    t.year = static_cast<uint16_t>(year);
    t.month = static_cast<uint16_t>(month);
    t.day = static_cast<uint16_t>(day);
    t.hour = static_cast<uint16_t>(hour);
    t.minute = static_cast<uint16_t>(minute);
    t.second = static_cast<uint16_t>(second);
    t.milliseconds = static_cast<uint16_t>(ms);
    return t;
}

// The only clock the log sees once SetUp installs FakeNow; a test that assigns it changes every
// later stamp and dated name.
LocalTime g_now;
LocalTime FakeNow() { return g_now; }

// Runs every test on the injected clock, inside a fresh directory that is
// also the working directory (a dated log may create "log" there).
class LogFileTest : public ::testing::Test {
protected:
    void SetUp() override {
        // This start time is why stamps read "[2012-03-04 09:05:07 042]" and dated names opened at
        // once end in 201203040905.
        g_now = At(2012, 3, 4, 9, 5, 7, 42);
        platform::SetLocalTimeSource(FakeNow);
        // The old directory is saved before switching, so TearDown can return to it before the
        // clock source is cleared.
        oldCwd_ = fs::current_path();
        fs::current_path(dir_.Path());
    }
    void TearDown() override {
        fs::current_path(oldCwd_);
        platform::SetLocalTimeSource(nullptr);
    }
    // Appends the name straight onto the directory path with no separator added, as "fixed.log"
    // becomes dir_.Path() + "fixed.log".
    std::string Path(const std::string& relative) const { return dir_.Path() + relative; }
    static std::string Read(const std::string& path) { return TempDir::Read(path); }

    TempDir dir_;
    fs::path oldCwd_;
};

TEST(BoundedTextTest, CopyAndFormatCutAndAlwaysTerminate) {
    struct Case {
        size_t size;
        const char* source;
        const char* expected;  // null: the buffer is not touched
    };
    // A size of 0 must leave the buffer untouched, and any other size keeps at most size - 1
    // characters plus a terminator; for example, size 3 with "abc" gives "ab".
    const Case cases[] = {
        {0, "abc", nullptr}, {1, "abc", ""},   {3, "abc", "ab"},
        {4, "abc", "abc"},   {8, "abc", "abc"}, {4, "", ""},
    };
    for (const Case& c : cases) {
        char copied[16];
        char formatted[16];
        // Prefilling with '#' exposes both a buffer that was written when it should not be and a
        // terminator that is missing.
        std::memset(copied, '#', sizeof copied);
        std::memset(formatted, '#', sizeof formatted);
        CopyBounded(copied, c.size, c.source);
        FormatBounded(formatted, c.size, "%s", c.source);
        if (c.expected == nullptr) {
            EXPECT_EQ(copied[0], '#') << "size " << c.size;
            EXPECT_EQ(formatted[0], '#') << "size " << c.size;
        } else {
            EXPECT_STREQ(copied, c.expected) << "size " << c.size << " source " << c.source;
            EXPECT_STREQ(formatted, c.expected) << "size " << c.size << " source " << c.source;
        }
    }
}

TEST_F(LogFileTest, FixedNamesAreKeptAsGivenAndCutTo511) {
    const std::string longName(600, 'n');
    CLogFile fromConstructor(longName.c_str());
    // Both the constructor and Open keep only the first 511 of the 600 characters.
    EXPECT_EQ(std::string(fromConstructor.GetFileName()), longName.substr(0, 511));

    CLogFile opened;
    opened.Open(longName.c_str(), false);
    EXPECT_EQ(std::string(opened.GetFileName()), longName.substr(0, 511));

    // A fixed name is never dated, whatever the clock says.
    opened.Open("fixed.log", false);
    // GetFileNameAt gives back the fixed name unchanged even for a different date.
    EXPECT_STREQ(opened.GetFileNameAt(At(2013, 1, 1, 0, 0)), "fixed.log");
    g_now = At(2014, 6, 7, 8, 9);
    EXPECT_TRUE(opened.WriteLine("x"));
    EXPECT_STREQ(opened.GetFileName(), "fixed.log");
    EXPECT_EQ(Read(Path("fixed.log")), "x\r\n");
}

TEST_F(LogFileTest, EntriesAndLinesAreWrittenByteForByte) {
    fs::create_directory(Path("sub"));
    CLogFile log("sub\\app.log");  // composed with a backslash, opened as sub/app.log
    EXPECT_TRUE(log.WriteEntry("hello"));
    EXPECT_TRUE(log.WriteEntry(""));
    EXPECT_TRUE(log.WriteLine("plain"));
    EXPECT_TRUE(log.WriteLine(""));
    EXPECT_STREQ(log.GetFileName(), "sub\\app.log");
    EXPECT_EQ(Read(Path("sub/app.log")),
              "[2012-03-04 09:05:07 042] hello\r\n\r\n"
              "[2012-03-04 09:05:07 042] \r\n\r\n"
              "plain\r\n"
              "\r\n");
    // The stamp "[2012-03-04 09:05:07 042] " is 26 bytes and an entry ends in 4, while a line ends
    // in 2: 26+5+4 + 26+4 + 7 + 2 = 74.
    EXPECT_EQ(log.GetFileSize(), 26 + 5 + 4 + 26 + 4 + 7 + 2);
}

TEST_F(LogFileTest, DatedLogRollsOverWhenTheWholeDateChanges) {
    struct Case {
        const char* what;
        LocalTime opened;
        LocalTime written;
        const char* openedName;
        const char* writtenName;
    };
    // Dated names are the prefix plus yyyyMMddhhmm plus ".log". A write changes the file only when
    // the year, month or day differs; the new name then takes the minute of the write, as 23:59 on
    // the 4th becomes 201203050001 at 00:01 on the 5th.
    const Case cases[] = {
        {"same day, later", At(2012, 3, 4, 9, 5), At(2012, 3, 4, 22, 0), "run_201203040905.log",
         "run_201203040905.log"},
        {"across midnight", At(2012, 3, 4, 23, 59), At(2012, 3, 5, 0, 1), "run_201203042359.log",
         "run_201203050001.log"},
        {"same day number, next month", At(2012, 3, 4, 10, 0), At(2012, 4, 4, 8, 0),
         "run_201203041000.log", "run_201204040800.log"},
        {"same date, next year", At(2012, 3, 4, 10, 0), At(2013, 3, 4, 10, 0),
         "run_201203041000.log", "run_201303041000.log"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case uses its own directory, so a file left by one case cannot satisfy the next
        // case's exists check.
        TempDir dir;
        const std::string prefix = dir.Path() + "run_";
        g_now = c.opened;
        CLogFile log;
        log.Open(prefix.c_str(), true);
        EXPECT_EQ(std::string(log.GetFileName()), dir.Path() + c.openedName);
        EXPECT_TRUE(fs::exists(dir.Path() + c.openedName));

        g_now = c.written;
        EXPECT_TRUE(log.WriteLine("entry"));
        EXPECT_EQ(std::string(log.GetFileName()), dir.Path() + c.writtenName);
        EXPECT_EQ(Read(dir.Path() + c.writtenName), "entry\r\n");
        // Asking for a later name rolls over the same way.
        EXPECT_EQ(std::string(log.GetFileNameAt(At(2020, 1, 2, 3, 4))),
                  dir.Path() + "run_202001020304.log");
    }
}

TEST_F(LogFileTest, DatedOpenCreatesTheLogDirectoryAndKeepsEntriesOfTheSameMinute) {
    CLogFile log;
    // The relative "log" directory is created inside the temporary working directory that the
    // fixture switched to.
    log.Open("log\\run_", true);  // "log" does not exist yet
    EXPECT_STREQ(log.GetFileName(), "log\\run_201203040905.log");
    EXPECT_TRUE(log.WriteLine("one"));

    // Opened again within the same minute: the same name, nothing lost.
    CLogFile again;
    // A second log opened in the same minute gets the same name and appends to the file, so "one"
    // survives.
    again.Open("log\\run_", true);
    EXPECT_STREQ(again.GetFileName(), "log\\run_201203040905.log");
    EXPECT_TRUE(again.WriteLine("two"));
    EXPECT_EQ(Read(Path("log/run_201203040905.log")), "one\r\ntwo\r\n");
}

TEST_F(LogFileTest, UnopenableDatedLogReportsOnceAndRefusesWrites) {
    CLogFile log;
    const std::string prefix = Path("no/such/dir/run_");
    ::testing::internal::CaptureStderr();
    log.Open(prefix.c_str(), true);
    // The report is printed during Open, and its text stays the same whatever prefix was given.
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Unable open 'log\\*.log'\n");

    EXPECT_FALSE(log.WriteLine("lost"));
    // Once a dated Open has failed, a change of date does not make the log retry opening.
    g_now = At(2012, 3, 5, 0, 0);  // a new day does not revive it
    EXPECT_FALSE(log.WriteEntry("lost"));
    EXPECT_FALSE(log.Clear());
    EXPECT_EQ(log.GetFileSize(), 0);
    // The failed Open created no part of the missing path.
    EXPECT_FALSE(fs::exists(Path("no")));

    // The next Open makes it usable again.
    log.Open(Path("ok_").c_str(), true);
    EXPECT_TRUE(log.WriteLine("kept"));
    // The clock still reads 00:00 on the 5th, so the new name takes that minute.
    EXPECT_EQ(Read(Path("ok_201203050000.log")), "kept\r\n");
}

TEST_F(LogFileTest, SizeAndClearOfMissingFiles) {
    CLogFile log(Path("missing.log").c_str());
    EXPECT_EQ(log.GetFileSize(), 0);
    // Clear on a file that does not exist yet creates it empty and reports success.
    EXPECT_TRUE(log.Clear());
    EXPECT_TRUE(fs::exists(Path("missing.log")));
    EXPECT_EQ(log.GetFileSize(), 0);

    EXPECT_TRUE(log.WriteLine("12345678"));
    // "12345678\r\n" is 10 bytes.
    EXPECT_EQ(log.GetFileSize(), 10);
    EXPECT_TRUE(log.Clear());
    EXPECT_EQ(log.GetFileSize(), 0);

    CLogFile inMissingDir(Path("gone/x.log").c_str());
    // When the directory is missing, both creating the file and appending to it fail.
    EXPECT_FALSE(inMissingDir.Clear());
    EXPECT_FALSE(inMissingDir.WriteLine("x"));
    EXPECT_EQ(inMissingDir.GetFileSize(), 0);

    CLogFile unnamed;
    // A log with no name refuses to write.
    EXPECT_FALSE(unnamed.WriteEntry("x"));
}

// A name that is not a regular file is refused at once: no hang in open on a
// FIFO, no folder size, nothing written into a pipe.
TEST_F(LogFileTest, NamesThatAreNotRegularFilesFailAtOnce) {
    fs::create_directory(Path("folder"));
    ASSERT_EQ(::mkfifo(Path("lonely.fifo").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo(Path("read.fifo").c_str(), 0600), 0);
    // Keeping a reader open means a writer's open of read.fifo would succeed, so this case shows
    // the refusal does not rely on open failing.
    const int reader = ::open(Path("read.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    for (const char* name : {"folder", "lonely.fifo", "read.fifo"}) {
        SCOPED_TRACE(name);
        CLogFile log(Path(name).c_str());
        EXPECT_FALSE(log.WriteLine("x"));
        EXPECT_FALSE(log.WriteEntry("x"));
        EXPECT_FALSE(log.Clear());
        EXPECT_EQ(log.GetFileSize(), 0);
    }
    char byte;
    // With no writer attached, read returns 0; with a writer but no data, it returns -1; either
    // way no byte arrived.
    EXPECT_LE(::read(reader, &byte, 1), 0);  // nothing reached the pipe
    ::close(reader);
}

// Fault mended: an append that stopped part way (a full disk) returned
// false and left the part of the entry that went out. Every failure now
// leaves the file as it was, unless only the close failed after the whole
// entry was in; a fully written entry is never reported as failed otherwise.
TEST_F(LogFileTest, FailedAppendLeavesTheFileAsItWas) {
    const std::string before = "[2012-03-04 09:05:07 042] earlier\r\n\r\n";
    const std::string text(1030, 'e');
    const std::string entry = "[2012-03-04 09:05:07 042] " + text + "\r\n\r\n";
    const std::string line = text + "\r\n";
    CLogFile log("app.log");
    // The same sweep is run once through WriteEntry and once through WriteLine.
    for (const bool stamped : {true, false}) {
        const std::string after = before + (stamped ? entry : line);
        const size_t calls = testsupport::SweepFileFaults(
            [&] { dir_.Write("app.log", before); },
            [&](size_t failAt, testsupport::FileFaults& faults) {
                const bool written = stamped ? log.WriteEntry(text.c_str()) : log.WriteLine(text.c_str());
                const std::string content = Read(Path("app.log"));
                // Success must be reported exactly when no injected fault fired during the call.
                EXPECT_EQ(written, !faults.Failed()) << "call " << failAt;
                EXPECT_TRUE(content == before || content == after)
                    << "call " << failAt << ", stamped " << stamped << ": " << content.size() << " bytes";
            });
        EXPECT_EQ(calls, 3u);  // open, write, close
    }
}

TEST_F(LogFileTest, FailedWriteIsNotReportedAsSuccess) {
    // /dev/full accepts an open but fails every write with ENOSPC, so both calls must report the
    // failure.
    if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
    CLogFile full("/dev/full");
    EXPECT_FALSE(full.WriteLine("does not fit"));
    EXPECT_FALSE(full.WriteEntry("does not fit"));
}

}  // namespace
