// The accept file: findings a designer has looked at and keeps on purpose.
//
//     # level 31 is a cheap event level
//     curve-falls Rule/LevelDefine.ini:31
//     unknown-section Rule/LevelDefine.ini
//     maxlevel-absurd
//
// A line names a code, optionally the file (relative to the data directory)
// and a line of it; it accepts every finding it matches. Accepted findings
// are left out of the printed list and do not fail the check.
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "designer/check/DataCheck.h"
#include "platform/Files.h"

namespace refhost {

struct AcceptList::Entry {
    int line = 0;  // in the accept file
    std::string code;
    std::string file;  // empty: any file
    int fileLine = -1;  // -1: any line
    bool used = false;
};

namespace {

using AcceptEntry = AcceptList::Entry;

bool ParseLine(const std::string& text, AcceptEntry& entry) {
    std::istringstream words(text);
    std::string where, extra;
    words >> entry.code >> where >> extra;
    if (!extra.empty() || !DataFinding::IsKnownCode(entry.code)) return false;
    const size_t colon = where.rfind(':');
    if (colon == std::string::npos) {
        entry.file = where;
        return true;
    }
    const std::string number = where.substr(colon + 1);
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos ||
        number.size() > 9)
        return false;
    entry.file = where.substr(0, colon);
    entry.fileLine = std::atoi(number.c_str());
    return !entry.file.empty();
}

bool Matches(const AcceptEntry& entry, const std::string& directory, const DataFinding& finding) {
    return entry.code == finding.code &&
           (entry.file.empty() || directory + entry.file == finding.file) &&
           (entry.fileLine < 0 || entry.fileLine == finding.line);
}

}  // namespace

AcceptList::AcceptList(const std::string& directory)
    : directory_(directory), path_(directory + kAcceptFile) {
    std::string bytes;
    if (!platform::ReadWholeFile(path_.c_str(), bytes)) return;
    std::istringstream lines(bytes);
    int number = 0;
    for (std::string text; std::getline(lines, text);) {
        ++number;
        if (!text.empty() && text.back() == '\r') text.pop_back();
        const size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#') continue;
        Entry entry;
        entry.line = number;
        if (ParseLine(text, entry)) {
            entries_.push_back(entry);
        } else {
            badLines_.emplace_back(path_, number, "accept-bad-line",
                                   QuoteForMessage(text.substr(first)) +
                                       " is not \"CODE [FILE[:LINE]]\" with a code the checker "
                                       "reports: it accepts nothing");
        }
    }
}

AcceptList::~AcceptList() = default;

bool AcceptList::Accepts(const DataFinding& finding) {
    bool accepted = false;
    for (Entry& entry : entries_) {
        if (!Matches(entry, directory_, finding)) continue;
        accepted = true;
        entry.used = true;
    }
    return accepted;
}

std::vector<DataFinding> AcceptList::Problems() const {
    std::vector<DataFinding> problems = badLines_;
    for (const Entry& entry : entries_) {
        if (entry.used) continue;
        problems.emplace_back(path_, entry.line, "accept-unused",
                              "this line accepts no finding (fixed already?): remove it");
    }
    return problems;
}

void ApplyAcceptFile(const std::string& directory, std::vector<DataFinding>& findings) {
    AcceptList accept(directory);
    for (DataFinding& finding : findings)
        if (accept.Accepts(finding)) finding.accepted = true;
    const std::vector<DataFinding> problems = accept.Problems();
    findings.insert(findings.end(), problems.begin(), problems.end());
}

}  // namespace refhost
