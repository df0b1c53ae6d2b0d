// The INI line parser: what each line is, numbered as an editor numbers it,
// and the reader's sections and items agreeing with the lines it was handed.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "Utility/IniFile.h"
#include "Utility/IniLines.h"
#include "tests/support/TempDir.h"

namespace {

using testsupport::TempDir;

// Renders a test text on one line for failure messages. CR and LF become \r and \n, and any other
// control or non-ASCII byte is written as "\x" followed by its decimal value.
std::string Printable(const std::string& text) {
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '\r') out += "\\r";
        else if (c == '\n') out += "\\n";
        else if (byte < 0x20 || byte >= 0x7F) out += "\\x" + std::to_string(byte);
        else out += c;
    }
    return out;
}

// Sections and items as the reader holds them: "[name]" then "key=value".
std::vector<std::string> ReaderView(const std::string& text) {
    // Each call writes to its own temporary directory, so no file is left over between texts.
    TempDir dir;
    CIniFile ini(dir.Write("t.ini", text).c_str());
    EXPECT_TRUE(ini.LoadFromFile());
    std::vector<std::string> view;
    for (size_t s = 0; s < ini.GetSectionCount(); ++s) {
        // Sections come back in the reader's index order, each followed by its items as
        // "key=value". This flat list is what LinesView must reproduce.
        view.push_back("[" + std::string(ini.GetSectionByIndex(s)) + "]");
        for (size_t i = 0; i < ini.GetItemCount(s); ++i) {
            const char* key = nullptr;
            const char* value = nullptr;
            ini.GetItemByIndex(s, i, key, value);
            // The reader hands back C strings, so a key or value holding a NUL ends at that byte
            // here.
            view.push_back(std::string(key) + "=" + value);
        }
    }
    return view;
}

// The same from the parser's lines, merging headers by lowercased name.
std::vector<std::string> LinesView(const std::string& text) {
    std::vector<std::string> names;
    std::vector<std::vector<std::string>> items;
    std::unordered_map<std::string, size_t> byName;
    // Indexes names and items. It relies on lines before the first header coming as BeforeSection
    // rather than Item, so an Item always finds a slot.
    size_t current = 0;
    ParseIniText(text.data(), text.size(), [&](const IniLine& line) {
        if (line.kind == IniLineKind::Header) {
            std::string folded(line.name, line.nameLength);
            for (char& c : folded)
                if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
            // A repeated header under any letter case reuses the first one's slot and keeps its
            // first spelling. For "[A]\nk=v\n[a]\nk2=v2\n[B]\nk=1\n[A]\nz=9" the view is [A], k=v,
            // k2=v2, z=9, [B], k=1.
            const auto [found, added] = byName.emplace(folded, names.size());
            if (added) {
                names.emplace_back(line.name, line.nameLength);
                items.emplace_back();
            }
            current = found->second;
        } else if (line.kind == IniLineKind::Item) {
            // Each piece passes through c_str(), which cuts it at its first NUL. This matches what
            // ReaderView gets from the reader's C strings.
            items[current].push_back(std::string(line.key, line.keyLength).c_str() + std::string("=") +
                                     std::string(line.value, line.valueLength).c_str());
        }
    });
    std::vector<std::string> view;
    for (size_t s = 0; s < names.size(); ++s) {
        // c_str() cuts the name at a NUL, as the reader's section name is cut, so "[T\0U]"
        // compares as "[T]".
        view.push_back("[" + std::string(names[s].c_str()) + "]");
        view.insert(view.end(), items[s].begin(), items[s].end());
    }
    return view;
}

TEST(IniLines, TheReaderHoldsWhatTheLinesSay) {
    std::vector<std::string> texts = {
        "[A]\nk=v\n[a]\nk2=v2\n[B]\nk=1\n[A]\nz=9",
        "x=1\n[S]\n;c=1\n//d=2\n/e=3\n#f=4\n=g\nh=\nh= \t\n i = a = b \t\n",
        "[]\n[ A ]\nk=v\n[\n]\n[x\ny]\n[S]]\n[[S]\nq=1",
        "\xEF\xBB\xBF[S]\nk=v\n[S]\nk=w",
        "[S]\rk=v\r\n\r\nm=n\n\rlast=no line end",
        std::string("[S]\nk\0ey=v\0al\n[T\0U]\na=b", 23),
        "[S]\n\t \n  x  \nab\n",
        "[S]\nlong key of more than sixteen bytes = and a value = of more than sixteen\n"
        "0123456789abcdef=0123456789abcdef\n0123456789abcde=f\n",
    };
    // Random files over the fragments that matter to the line rules.
    const std::vector<std::string> fragments = {
        "[S]", "[s]", "[T]", "[ S ]", "[]", "[", "]", "k=v", " k = v ", "k=", "=v", "k", "=",
        "==", ";k=v", "//k=v", "/k=v", "x", " ", "\t", "a=b=c", "\xEF\xBB\xBF", "5abc=1",
        "a key that is longer than sixteen=1"};
    const std::vector<std::string> ends = {"\n", "\r", "\r\n", "\n\n", ""};
    // A fixed seed makes every run produce the same 300 files, so a failure can be reproduced from
    // the printed text.
    std::mt19937 random(20240607);
    for (int file = 0; file < 300; ++file) {
        std::string text;
        // Each file gets 0 to 11 lines. In about one line out of three, two fragments are glued
        // together. The empty end lets a fragment run straight into the next line's fragment.
        const int lines = static_cast<int>(random() % 12);
        for (int i = 0; i < lines; ++i) {
            text += fragments[random() % fragments.size()];
            if (random() % 3 == 0) text += fragments[random() % fragments.size()];
            text += ends[random() % ends.size()];
        }
        texts.push_back(text);
    }
    for (const std::string& text : texts)
        EXPECT_EQ(LinesView(text), ReaderView(text)) << "file: " << Printable(text);
}

TEST(IniLines, NumbersLinesAsAnEditorAndNamesWhatTheReaderDoes) {
    using K = IniLineKind;
    const struct {
        std::string text;
        std::vector<std::pair<size_t, K>> lines;
    } cases[] = {
        {"a=1\r\n[S]\r\n\r\nk=v\rx\n\n;c\n//c", {{1, K::BeforeSection}, {2, K::Header}, {4, K::Item},
                                                {5, K::TooShort}, {7, K::Comment}, {8, K::Comment}}},
        {"[S]\nno equals\n=v\nk=\nk= \t\n[]\n[S", {{1, K::Header}, {2, K::NoEquals}, {3, K::NoKey},
                                                  {4, K::EmptyValue}, {5, K::EmptyValue},
                                                  {6, K::NoEquals}, {7, K::NoEquals}}},
        {" \t \n\n\n[S]", {{4, K::Header}}},
        // Line ends and "=" past the first sixteen bytes of a line.
        {"[a section name that is long]\r\nkey of more than sixteen bytes\r\n"
         "key of more than sixteen bytes=1\n0123456789abcdef0123=\n",
         {{1, K::Header}, {2, K::NoEquals}, {3, K::Item}, {4, K::EmptyValue}}},
    };
    // Each case checks both the numbering and the kind of every line that is reported, in order.
    for (const auto& c : cases) {
        std::vector<std::pair<size_t, K>> got;
        ParseIniText(c.text.data(), c.text.size(),
                     [&](const IniLine& line) { got.emplace_back(line.number, line.kind); });
        EXPECT_EQ(got, c.lines) << Printable(c.text);
    }
}

}  // namespace
