// The INI line scanner: CIniFile::LoadFromFile's line rules, with line
// numbers. Any change to the reader's rules must be made here too; the
// scanner tests compare the two on every kind of line.
#include <cstring>
#include <unordered_map>

#include "refhost/lib/DataCheck.h"

namespace refhost {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The reader's section key: names equal ignoring ASCII letter case are one.
std::string FoldCase(const char* text, size_t length) {
    std::string folded(text, length);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

class LineScanner {
public:
    explicit LineScanner(IniScan& scan) : scan_(scan) {}

    // One run of bytes between line ends, as the reader cuts it.
    void Line(const char* text, size_t length, int number) {
        while (length > 0 && IsBlank(*text)) ++text, --length;
        while (length > 0 && IsBlank(text[length - 1])) --length;
        if (length == 0) return;
        IniLine line;
        line.number = number;
        line.text.assign(text, length);
        line.kind = Classify(text, length, line);
        scan_.lines.push_back(std::move(line));
    }

private:
    IniLineKind Classify(const char* text, size_t length, IniLine& line) {
        if (length < 2) return IniLineKind::TooShort;
        if (length > 2 && text[0] == '[' && text[length - 1] == ']') {
            OpenSection(text + 1, length - 2, line);
            return IniLineKind::Header;
        }
        if (text[0] == ';' || (text[0] == '/' && text[1] == '/')) return IniLineKind::Comment;
        if (!inSection_) return IniLineKind::BeforeSection;
        const char* equals = static_cast<const char*>(std::memchr(text, '=', length));
        if (equals == nullptr) return IniLineKind::NoEquals;
        if (equals == text) return IniLineKind::NoKey;
        if (equals == text + length - 1) return IniLineKind::EmptyValue;
        line.section = current_;
        line.key = Trimmed(text, equals - text);
        line.value = Trimmed(equals + 1, text + length - equals - 1);
        return IniLineKind::Item;
    }

    void OpenSection(const char* name, size_t length, IniLine& line) {
        const auto [found, added] =
            sectionByName_.emplace(FoldCase(name, length), scan_.sections.size());
        if (added) scan_.sections.emplace_back(name, length);
        current_ = found->second;
        inSection_ = true;
        line.section = current_;
        line.reopens = !added;
    }

    static std::string Trimmed(const char* text, size_t length) {
        while (length > 0 && IsBlank(*text)) ++text, --length;
        while (length > 0 && IsBlank(text[length - 1])) --length;
        return std::string(text, length);
    }

    IniScan& scan_;
    std::unordered_map<std::string, size_t> sectionByName_;
    size_t current_ = 0;
    bool inSection_ = false;
};

}  // namespace

// The reader ends a line at every CR and every LF; an editor counts CR LF as
// one line end. Both views are kept: runs of bytes as the reader's lines,
// numbers as the editor's.
IniScan ScanIniText(const std::string& bytes) {
    IniScan scan;
    scan.byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    LineScanner scanner(scan);
    const char* const text = bytes.data();
    const size_t size = bytes.size();
    int number = 1;
    size_t start = 0;
    while (start < size) {
        size_t end = start;
        while (end < size && text[end] != '\r' && text[end] != '\n') ++end;
        if (end > start) scanner.Line(text + start, end - start, number);
        if (end == size) break;
        const bool crlf = text[end] == '\r' && end + 1 < size && text[end + 1] == '\n';
        start = end + (crlf ? 2 : 1);
        ++number;
    }
    return scan;
}

}  // namespace refhost
