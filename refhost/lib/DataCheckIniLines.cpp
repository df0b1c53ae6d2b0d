// The INI line scan of the checker: the reader's own line parser, with the
// checker's section bookkeeping on top (the reader's merging of headers
// that differ only in letter case).
#include <unordered_map>

#include "Utility/IniLines.h"
#include "refhost/lib/DataCheck.h"

namespace refhost {
namespace {

std::string FoldCase(const char* text, size_t length) {
    std::string folded(text, length);
    for (char& c : folded)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return folded;
}

class ScanBuilder {
public:
    explicit ScanBuilder(IniScan& scan) : scan_(scan) {}

    void operator()(const IniLine& line) {
        IniScanLine scanned;
        scanned.number = static_cast<int>(line.number);
        scanned.kind = line.kind;
        scanned.text.assign(line.text, line.length);
        if (line.kind == IniLineKind::Header) {
            const auto [found, added] =
                sectionByName_.emplace(FoldCase(line.name, line.nameLength), scan_.sections.size());
            if (added) scan_.sections.emplace_back(line.name, line.nameLength);
            current_ = found->second;
            scanned.section = current_;
            scanned.reopens = !added;
        } else if (line.kind == IniLineKind::Item) {
            scanned.section = current_;
            scanned.key.assign(line.key, line.keyLength);
            scanned.value.assign(line.value, line.valueLength);
        }
        scan_.lines.push_back(std::move(scanned));
    }

private:
    IniScan& scan_;
    std::unordered_map<std::string, size_t> sectionByName_;
    size_t current_ = 0;
};

}  // namespace

IniScan ScanIniText(const std::string& bytes) {
    IniScan scan;
    scan.byteOrderMark = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0;
    ParseIniText(bytes.data(), bytes.size(), ScanBuilder(scan));
    return scan;
}

}  // namespace refhost
