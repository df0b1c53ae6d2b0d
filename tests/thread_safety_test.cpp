// What the headers promise about threads, exercised from several threads at
// once: text conversions from any thread (Utility/TextConvert.h,
// platform/CodePage.h), one CIniFile and one CLogFile per thread, and log
// objects of several threads appending to one file by whole entries.
//
// The test command builds and runs this file twice: in the test build, and
// in a build of its own with ThreadSanitizer (tests/threads/), which reports
// any data race or use of freed memory the runs touch.
#include <gtest/gtest.h>

#include <cstdint>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/LogFile.h"
#include "Utility/TextConvert.h"
#include "platform/CodePage.h"
#include "tests/support/TempDir.h"

namespace {

constexpr int kThreads = 4;

// Runs body(thread) on kThreads threads at once and waits for them all.
template <typename Body>
void OnThreads(Body&& body) {
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) threads.emplace_back([&body, t] { body(t); });
    for (std::thread& thread : threads) thread.join();
}

struct Conversion {
    uint32_t codePage;
    std::u16string wide;
    std::string narrow;       // WideStrToString of wide
    std::u16string back;      // StringToWideStr of narrow
    size_t narrowSize;        // WideStrToStringSize of wide
    std::u16string viaUtf8;   // wide to UTF-8 and back (a cut surrogate pair comes back as U+FFFD)
};

// Texts of every length from 1 to 40 units, so that heap texts end at every
// place of a 16-byte block, in pages of each kind: the ANSI page, tables,
// ICU converters, UTF-8 and UTF-7.
std::vector<Conversion> Conversions() {
    const std::u16string sample = u"Level \u4F60\u597D \u00E9t\u00E9 \u3042\u308A \uD55C\uAE00 \U0001F600 99";
    std::vector<Conversion> conversions;
    for (const uint32_t codePage : {0u, 936u, 932u, 949u, 950u, 1252u, 1251u, 65001u, 65000u}) {
        for (size_t length = 1; length <= 40; ++length) {
            Conversion c{codePage, {}, {}, {}, 0, {}};
            for (size_t i = 0; c.wide.size() < length; ++i) c.wide += sample[i % sample.size()];
            conversions.push_back(c);
        }
    }
    return conversions;
}

void Convert(Conversion& c) {
    c.narrow = WideStrToString(c.wide.c_str(), c.codePage);
    c.back = StringToWideStr(c.narrow.c_str(), c.codePage);
    c.narrowSize = WideStrToStringSize(c.wide.c_str(), c.codePage);
    c.viaUtf8 = Utf8ToWideStr(WideStrToUtf8(c.wide));
}

TEST(ThreadSafety, ConversionsFromManyThreadsGiveWhatOneThreadGives) {
    std::vector<Conversion> expected = Conversions();
    for (Conversion& c : expected) Convert(c);
    std::vector<int> mismatches(kThreads, 0);
    OnThreads([&](int thread) {
        for (int round = 0; round < 3; ++round) {
            for (const Conversion& want : expected) {
                // A fresh heap copy each time: its end moves through memory
                // that other threads have just freed.
                Conversion got{want.codePage, std::u16string(want.wide), {}, {}, 0, {}};
                Convert(got);
                char buffer[16];
                WideStrToStringBuf(got.wide.c_str(), buffer, sizeof buffer, got.codePage);
                const bool same = got.narrow == want.narrow && got.back == want.back &&
                                  got.narrowSize == want.narrowSize && got.viaUtf8 == want.viaUtf8;
                mismatches[thread] += same ? 0 : 1;
            }
        }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(mismatches[t], 0) << "thread " << t;
}

TEST(ThreadSafety, OneIniFilePerThread) {
    testsupport::TempDir dir;
    std::vector<int> wrong(kThreads, 0);
    OnThreads([&](int thread) {
        const std::string path = dir.Path() + "thread" + std::to_string(thread) + ".ini";
        for (int round = 0; round < 20; ++round) {
            CIniFile ini(path.c_str());
            ini.LoadFromFile();
            for (int key = 0; key < 20; ++key)
                ini.WriteInteger("Thread", ("key" + std::to_string(key)).c_str(), thread * 100 + round);
            ini.SaveToFile();
            CIniFile reread(path.c_str());
            const bool loaded = reread.LoadFromFile();
            wrong[thread] += loaded && reread.ReadInteger("Thread", "key19", -1) == thread * 100 + round ? 0 : 1;
        }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(wrong[t], 0) << "thread " << t;
}

// One log object per thread, all on one file: every entry arrives whole.
TEST(ThreadSafety, LogsOfManyThreadsAppendWholeEntriesToOneFile) {
    testsupport::TempDir dir;
    const std::string path = dir.Path() + "shared.log";
    constexpr int kEntries = 200;
    const std::string padding(100, '.');
    std::vector<int> failed(kThreads, 0);
    OnThreads([&](int thread) {
        CLogFile log(path.c_str());
        for (int i = 0; i < kEntries; ++i) {
            const std::string text = std::to_string(thread) + " " + std::to_string(i) + " " + padding;
            failed[thread] += log.WriteEntry(text.c_str()) ? 0 : 1;
        }
    });
    for (int t = 0; t < kThreads; ++t) EXPECT_EQ(failed[t], 0) << "thread " << t;

    const std::string content = testsupport::TempDir::Read(path);
    std::set<std::string> seen;
    size_t start = 0;
    for (size_t end; (end = content.find("\r\n\r\n", start)) != std::string::npos; start = end + 4) {
        const std::string entry = content.substr(start, end - start);
        // "[YYYY-MM-DD hh:mm:ss mmm] " and the text.
        ASSERT_GT(entry.size(), 26u) << entry;
        ASSERT_EQ(entry[0], '[') << entry;
        ASSERT_EQ(entry.substr(24, 2), "] ") << entry;
        const std::string text = entry.substr(26);
        ASSERT_EQ(text.size() - text.rfind(' ') - 1, padding.size()) << entry;
        seen.insert(text.substr(0, text.rfind(' ')));
    }
    EXPECT_EQ(start, content.size());
    EXPECT_EQ(seen.size(), static_cast<size_t>(kThreads * kEntries));
}

}  // namespace
