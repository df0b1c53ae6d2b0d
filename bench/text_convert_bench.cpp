// Text conversion: StringToWideStr and WideStrToString against the strongest
// fair baselines, each measured in the same run and returning the same
// string type:
//   Floor         the result alone: allocating and copying the finished
//                 string, no conversion.
//   IcuConverter  ICU with its converter opened once (ucnv_toUChars /
//                 ucnv_fromUChars into a scratch buffer, then the string).
//   IcuUtf8       ICU's UTF-8 functions (u_strFromUTF8 / u_strToUTF8), for
//                 the UTF-8 texts.
//   IconvCached   iconv with a descriptor opened once.
//   IconvPerCall  iconv opened and closed on every call (a footnote: no real
//                 program does this).
//   Before        ASCII to narrow only: the way it was done before the
//                 word-at-a-time scan (length found one unit at a time).
//
// Texts: 16 bytes and 4 KB in their narrow form: ASCII (code page 936), GBK
// Chinese (936), Big5 Chinese (950), UTF-8 Chinese (65001). The wide inputs
// of WideStrToString are the same texts in UTF-16.
//
// Names: Text/<ToWide|ToNarrow>/<text>/<bytes>/<Ours|baseline>.
//
// The first conversion of a process (Text/FirstInProcess/<way>/<page>/<side>):
// each measurement starts first_conversion_probe afresh, which times one
// conversion of 16 bytes in a double-byte page from inside itself: ours
// (Ours) against opening ICU's converter of the page and converting once
// (Icu), the least a program converting with ICU pays for its first text.
#include <benchmark/benchmark.h>

#include <iconv.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unicode/ucnv.h>
#include <unicode/ustring.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Utility/TextConvert.h"

namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

struct Page {
    uint32_t number;
    const char* icuName;
    const char* iconvName;
};

const Page kGbk{936, "windows-936-2000", "CP936"};
const Page kBig5{950, "windows-950-2000", "CP950"};
const Page kUtf8{65001, "UTF-8", "UTF-8"};

struct Workload {
    const char* label;
    const Page* page;
    const char* piece;  // UTF-8; repeated to the size
};

const Workload kWorkloads[] = {
    {"Ascii", &kGbk, "Wolves_Guild_042"},
    {"GbkChinese", &kGbk, "经验值奖励已发放"},
    {"Big5Chinese", &kBig5, "經驗值獎勵已發放"},
    {"Utf8Chinese", &kUtf8, "经验值奖励!"},
};

// Scratch space of the baselines that convert into a buffer first.
constexpr size_t kScratchUnits = 16 * 1024;
char16_t g_wideScratch[kScratchUnits];
char g_narrowScratch[4 * kScratchUnits];

// The converters and descriptors the baselines keep for the whole run,
// closed at exit.
struct OpenedConverters {
    std::vector<UConverter*> icu;
    std::vector<iconv_t> iconv;
    ~OpenedConverters() {
        for (UConverter* converter : icu) ucnv_close(converter);
        for (iconv_t handle : iconv) iconv_close(handle);
    }
};
OpenedConverters g_opened;

UConverter* OpenIcu(const char* name) {
    UErrorCode error = U_ZERO_ERROR;
    UConverter* converter = ucnv_open(name, &error);
    if (U_FAILURE(error)) {
        std::fprintf(stderr, "ICU has no converter %s\n", name);
        std::exit(1);
    }
    ucnv_setFallback(converter, true);
    return converter;
}

iconv_t OpenIconv(const char* to, const char* from) {
    iconv_t handle = iconv_open(to, from);
    if (handle == kNoHandle) {
        std::fprintf(stderr, "iconv has no converter %s to %s\n", from, to);
        std::exit(1);
    }
    return handle;
}

size_t RunIconv(iconv_t handle, const void* in, size_t inBytes, void* out, size_t outBytes) {
    char* inPtr = const_cast<char*>(static_cast<const char*>(in));
    char* outPtr = static_cast<char*>(out);
    size_t outLeft = outBytes;
    iconv(handle, &inPtr, &inBytes, &outPtr, &outLeft);
    return outBytes - outLeft;
}

// ---- Texts -------------------------------------------------------------------------

struct Text {
    std::string narrow;  // in the workload's code page
    std::u16string wide;
};

Text MakeText(const Workload& workload, size_t bytes) {
    UConverter* utf8 = OpenIcu("UTF-8");
    UConverter* page = OpenIcu(workload.page->icuName);
    UErrorCode error = U_ZERO_ERROR;
    std::u16string piece(64, u'\0');
    piece.resize(ucnv_toUChars(utf8, piece.data(), 64, workload.piece, -1, &error));
    char narrowPiece[128];
    const int32_t pieceBytes = ucnv_fromUChars(page, narrowPiece, sizeof narrowPiece, piece.data(),
                                               static_cast<int32_t>(piece.size()), &error);
    Text text;
    while (text.narrow.size() + pieceBytes <= bytes) {
        text.narrow.append(narrowPiece, pieceBytes);
        text.wide += piece;
    }
    while (text.narrow.size() < bytes) text.narrow += '.', text.wide += u'.';
    ucnv_close(utf8);
    ucnv_close(page);
    if (U_FAILURE(error)) std::exit(1);
    return text;
}

// ---- Narrow to wide ----------------------------------------------------------------------

void Check(benchmark::State& state, bool same, const char* what) {
    if (!same) state.SkipWithError(what);
}

template <typename Convert>
void Measure(benchmark::State& state, const std::u16string& expected, Convert convert) {
    Check(state, convert() == expected, "another text");
    for (auto _ : state) benchmark::DoNotOptimize(convert());
}

template <typename Convert>
void Measure(benchmark::State& state, const std::string& expected, Convert convert) {
    Check(state, convert() == expected, "another text");
    for (auto _ : state) benchmark::DoNotOptimize(convert());
}

void RegisterToWide(const Workload& workload, size_t bytes) {
    const std::string prefix = std::string("Text/ToWide/") + workload.label + "/" + std::to_string(bytes) + "/";
    const Text text = MakeText(workload, bytes);
    const uint32_t number = workload.page->number;
    auto add = [&](const char* name, auto convert) {
        benchmark::RegisterBenchmark((prefix + name).c_str(), [text, convert](benchmark::State& state) {
            Measure(state, text.wide, [&] { return convert(text); });
        });
    };
    add("Ours", [number](const Text& t) { return StringToWideStr(t.narrow.c_str(), number); });
    add("Floor", [](const Text& t) { return std::u16string(t.wide.data(), t.wide.size()); });
    UConverter* icu = OpenIcu(workload.page->icuName);
    g_opened.icu.push_back(icu);
    add("IcuConverter", [icu](const Text& t) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t units = ucnv_toUChars(icu, g_wideScratch, kScratchUnits, t.narrow.c_str(),
                                            static_cast<int32_t>(std::strlen(t.narrow.c_str())), &error);
        return std::u16string(g_wideScratch, units);
    });
    if (number == 65001) {
        add("IcuUtf8", [](const Text& t) {
            UErrorCode error = U_ZERO_ERROR;
            int32_t units = 0;
            u_strFromUTF8(g_wideScratch, kScratchUnits, &units, t.narrow.c_str(),
                          static_cast<int32_t>(std::strlen(t.narrow.c_str())), &error);
            return std::u16string(g_wideScratch, units);
        });
    }
    iconv_t cached = OpenIconv("UTF-16LE", workload.page->iconvName);
    g_opened.iconv.push_back(cached);
    add("IconvCached", [cached](const Text& t) {
        const size_t bytes = RunIconv(cached, t.narrow.c_str(), std::strlen(t.narrow.c_str()),
                                      g_wideScratch, sizeof g_wideScratch);
        return std::u16string(g_wideScratch, bytes / sizeof(char16_t));
    });
    const char* iconvName = workload.page->iconvName;
    add("IconvPerCall", [iconvName](const Text& t) {
        iconv_t handle = OpenIconv("UTF-16LE", iconvName);
        const size_t bytes = RunIconv(handle, t.narrow.c_str(), std::strlen(t.narrow.c_str()),
                                      g_wideScratch, sizeof g_wideScratch);
        iconv_close(handle);
        return std::u16string(g_wideScratch, bytes / sizeof(char16_t));
    });
}

// ---- Wide to narrow ----------------------------------------------------------------------

size_t WideLength(const char16_t* text) {
    size_t length = 0;
    while (text[length] != 0) ++length;
    return length;
}

void RegisterToNarrow(const Workload& workload, size_t bytes) {
    const std::string prefix = std::string("Text/ToNarrow/") + workload.label + "/" + std::to_string(bytes) + "/";
    const Text text = MakeText(workload, bytes);
    const uint32_t number = workload.page->number;
    auto add = [&](const char* name, auto convert) {
        benchmark::RegisterBenchmark((prefix + name).c_str(), [text, convert](benchmark::State& state) {
            Measure(state, text.narrow, [&] { return convert(text); });
        });
    };
    add("Ours", [number](const Text& t) { return WideStrToString(t.wide.c_str(), number); });
    add("Floor", [](const Text& t) { return std::string(t.narrow.data(), t.narrow.size()); });
    UConverter* icu = OpenIcu(workload.page->icuName);
    g_opened.icu.push_back(icu);
    add("IcuConverter", [icu](const Text& t) {
        UErrorCode error = U_ZERO_ERROR;
        const int32_t written = ucnv_fromUChars(icu, g_narrowScratch, sizeof g_narrowScratch, t.wide.c_str(),
                                                static_cast<int32_t>(WideLength(t.wide.c_str())), &error);
        return std::string(g_narrowScratch, written);
    });
    if (number == 65001) {
        add("IcuUtf8", [](const Text& t) {
            UErrorCode error = U_ZERO_ERROR;
            int32_t written = 0;
            u_strToUTF8(g_narrowScratch, sizeof g_narrowScratch, &written, t.wide.c_str(),
                        static_cast<int32_t>(WideLength(t.wide.c_str())), &error);
            return std::string(g_narrowScratch, written);
        });
    }
    iconv_t cached = OpenIconv(workload.page->iconvName, "UTF-16LE");
    g_opened.iconv.push_back(cached);
    add("IconvCached", [cached](const Text& t) {
        const size_t written = RunIconv(cached, t.wide.c_str(), WideLength(t.wide.c_str()) * sizeof(char16_t),
                                        g_narrowScratch, sizeof g_narrowScratch);
        return std::string(g_narrowScratch, written);
    });
    const char* iconvName = workload.page->iconvName;
    add("IconvPerCall", [iconvName](const Text& t) {
        iconv_t handle = OpenIconv(iconvName, "UTF-16LE");
        const size_t written = RunIconv(handle, t.wide.c_str(), WideLength(t.wide.c_str()) * sizeof(char16_t),
                                        g_narrowScratch, sizeof g_narrowScratch);
        iconv_close(handle);
        return std::string(g_narrowScratch, written);
    });
    if (std::strcmp(workload.label, "Ascii") == 0) {
        // ASCII narrowed as before: the length and the ASCII check one unit
        // at a time, then the units copied into the result.
        add("Before", [](const Text& t) {
            const char16_t* wide = t.wide.c_str();
            size_t length = 0;
            char16_t bits = 0;
            for (; wide[length] != 0; ++length) bits |= wide[length];
            benchmark::DoNotOptimize(bits);
            return std::string(wide, wide + length);
        });
    }
}

// ---- The first conversion of a process ---------------------------------------------

extern "C" char** environ;

// Runs the probe with `arguments`; the nanoseconds it reports, or -1 when it
// could not run or gave another text.
double RunProbe(const std::vector<std::string>& arguments) {
    std::vector<char*> argv{const_cast<char*>(LEVELMODULE_FIRST_CONVERSION_PROBE)};
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeEnds[0]);
    pid_t child = 0;
    const int spawned = posix_spawn(&child, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[1]);
    char reply[32] = {};
    size_t got = 0;
    for (ssize_t n = 1; n > 0 && got < sizeof reply - 1; got += n > 0 ? n : 0) {
        n = read(pipeEnds[0], reply + got, sizeof reply - 1 - got);
    }
    close(pipeEnds[0]);
    int status = 0;
    if (spawned != 0 || waitpid(child, &status, 0) != child) return -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return -1;
    return std::strtod(reply, nullptr);
}

void FirstInProcess(benchmark::State& state, std::vector<std::string> arguments) {
    for (auto _ : state) {
        const double nanoseconds = RunProbe(arguments);
        if (nanoseconds < 0) {
            state.SkipWithError("the probe failed or gave another text");
            break;
        }
        state.SetIterationTime(nanoseconds * 1e-9);
    }
}

// A process start costs about a millisecond: a fixed count of starts keeps
// each repetition short.
constexpr int kProcessStarts = 16;

void RegisterFirstInProcess() {
    for (const char* way : {"ToWide", "ToNarrow"}) {
        for (const char* page : {"932", "936", "949", "950"}) {
            for (const char* side : {"Ours", "Icu"}) {
                const std::string name = std::string("Text/FirstInProcess/") + way + "/" + page + "/" + side;
                const std::vector<std::string> arguments{std::strcmp(side, "Ours") == 0 ? "ours" : "icu",
                                                         std::strcmp(way, "ToWide") == 0 ? "to-wide" : "to-narrow",
                                                         page};
                benchmark::RegisterBenchmark(name.c_str(), FirstInProcess, arguments)
                    ->UseManualTime()
                    ->Iterations(kProcessStarts)
                    ->Unit(benchmark::kMicrosecond);
            }
        }
    }
}

void RegisterAll() {
    for (const Workload& workload : kWorkloads) {
        for (size_t bytes : {size_t{16}, size_t{4096}}) {
            RegisterToWide(workload, bytes);
            RegisterToNarrow(workload, bytes);
        }
    }
    RegisterFirstInProcess();
}

const bool g_registered = (RegisterAll(), true);

}  // namespace
