// Text conversion: StringToWideStr and WideStrToString against the plain
// use of iconv that opens a converter for every call (iconv_open, iconv,
// iconv_close), converting into a stack buffer and returning the same
// string type.
//
// Texts: 16 and 200 bytes in their narrow form, ASCII only or non-ASCII,
// in GBK (code page 936) and UTF-8 (65001). The wide inputs of WideStrToString
// are the same texts in UTF-16.
//
// Names: Text/<ToWide|ToNarrow>/<GBK|UTF8>/<Ascii|NonAscii><bytes>/<Ours|IconvPerCall>.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "Utility/TextConvert.h"

namespace {

const iconv_t kNoHandle = reinterpret_cast<iconv_t>(-1);

struct CodePage {
    const char* label;  // in benchmark names
    uint32_t number;
    const char* iconvName;  // the name the code-page layer gives iconv
};

const CodePage kGbk{"GBK", 936, "CP936"};
const CodePage kUtf8{"UTF8", 65001, "UTF-8"};

// ---- The baseline ----------------------------------------------------------------

size_t RunIconv(const char* to, const char* from, const char* in, size_t inBytes, char* out,
                size_t outBytes) {
    iconv_t handle = iconv_open(to, from);
    if (handle == kNoHandle) return 0;
    char* inPtr = const_cast<char*>(in);
    char* outPtr = out;
    size_t outLeft = outBytes;
    iconv(handle, &inPtr, &inBytes, &outPtr, &outLeft);
    iconv_close(handle);
    return outBytes - outLeft;
}

std::u16string IconvToWide(const char* text, const char* charset) {
    char16_t buffer[512];
    const size_t bytes = RunIconv("UTF-16LE", charset, text, std::strlen(text),
                                  reinterpret_cast<char*>(buffer), sizeof buffer);
    return std::u16string(buffer, bytes / sizeof(char16_t));
}

std::string IconvToNarrow(const std::u16string& text, const char* charset) {
    char buffer[1024];
    const size_t bytes = RunIconv(charset, "UTF-16LE", reinterpret_cast<const char*>(text.c_str()),
                                  text.size() * sizeof(char16_t), buffer, sizeof buffer);
    return std::string(buffer, bytes);
}

// ---- Texts -------------------------------------------------------------------------

// UTF-8 source texts; their GBK forms are made with iconv at start.
const char* const kAscii16 = "Wolves_Guild_042";  // a name with a number
const char* const kChinese16Utf8 = "经验值奖励!";   // 5 three-byte characters and '!'
const char* const kChinese8 = "经验值奖励已发放";   // 8 characters: 16 bytes in GBK

std::string Repeat(const std::string& piece, size_t bytes) {
    std::string text;
    while (text.size() + piece.size() <= bytes) text += piece;
    while (text.size() < bytes) text += '.';
    return text;
}

std::string Recode(const std::string& text, const char* to, const char* from) {
    char buffer[1024];
    const size_t bytes = RunIconv(to, from, text.c_str(), text.size(), buffer, sizeof buffer);
    return std::string(buffer, bytes);
}

struct Text {
    std::string narrow;     // in the code page
    std::u16string wide;
};

Text MakeText(const CodePage& codePage, bool ascii, size_t bytes) {
    std::string utf8;
    if (ascii) {
        utf8 = bytes == 16 ? kAscii16 : Repeat("Level 42 reached by Wolves. ", bytes);
    } else if (codePage.number == 936) {
        // Two bytes per character in GBK.
        utf8 = Recode(Repeat(Recode(kChinese8, "CP936", "UTF-8"), bytes), "UTF-8", "CP936");
    } else {
        utf8 = bytes == 16 ? kChinese16Utf8 : Repeat("经验值奖励已发放", bytes);
    }
    Text text;
    text.narrow = codePage.number == 936 ? Recode(utf8, "CP936", "UTF-8") : utf8;
    const std::string utf16 = Recode(utf8, "UTF-16LE", "UTF-8");
    text.wide.assign(reinterpret_cast<const char16_t*>(utf16.data()), utf16.size() / 2);
    if (text.narrow.size() != bytes) {
        std::fprintf(stderr, "benchmark text of %zu bytes instead of %zu\n", text.narrow.size(),
                     bytes);
        std::exit(1);
    }
    return text;
}

// ---- Benchmarks --------------------------------------------------------------------

void ToWideOurs(benchmark::State& state, const CodePage* codePage, Text text) {
    if (StringToWideStr(text.narrow.c_str(), codePage->number) != text.wide)
        state.SkipWithError("StringToWideStr gives another text");
    for (auto _ : state) benchmark::DoNotOptimize(StringToWideStr(text.narrow.c_str(), codePage->number));
}

void ToWideIconv(benchmark::State& state, const CodePage* codePage, Text text) {
    if (IconvToWide(text.narrow.c_str(), codePage->iconvName) != text.wide)
        state.SkipWithError("iconv gives another text");
    for (auto _ : state)
        benchmark::DoNotOptimize(IconvToWide(text.narrow.c_str(), codePage->iconvName));
}

void ToNarrowOurs(benchmark::State& state, const CodePage* codePage, Text text) {
    if (WideStrToString(text.wide.c_str(), codePage->number) != text.narrow)
        state.SkipWithError("WideStrToString gives another text");
    for (auto _ : state) benchmark::DoNotOptimize(WideStrToString(text.wide.c_str(), codePage->number));
}

void ToNarrowIconv(benchmark::State& state, const CodePage* codePage, Text text) {
    if (IconvToNarrow(text.wide, codePage->iconvName) != text.narrow)
        state.SkipWithError("iconv gives another text");
    for (auto _ : state) benchmark::DoNotOptimize(IconvToNarrow(text.wide, codePage->iconvName));
}

void RegisterAll() {
    for (const CodePage* codePage : {&kGbk, &kUtf8}) {
        for (bool ascii : {true, false}) {
            for (size_t bytes : {size_t{16}, size_t{200}}) {
                const Text text = MakeText(*codePage, ascii, bytes);
                const std::string suffix = std::string("/") + codePage->label + "/" +
                                           (ascii ? "Ascii" : "NonAscii") + std::to_string(bytes);
                benchmark::RegisterBenchmark(("Text/ToWide" + suffix + "/Ours").c_str(), ToWideOurs,
                                             codePage, text);
                benchmark::RegisterBenchmark(("Text/ToWide" + suffix + "/IconvPerCall").c_str(),
                                             ToWideIconv, codePage, text);
                benchmark::RegisterBenchmark(("Text/ToNarrow" + suffix + "/Ours").c_str(),
                                             ToNarrowOurs, codePage, text);
                benchmark::RegisterBenchmark(("Text/ToNarrow" + suffix + "/IconvPerCall").c_str(),
                                             ToNarrowIconv, codePage, text);
            }
        }
    }
}

const bool g_registered = (RegisterAll(), true);

}  // namespace
