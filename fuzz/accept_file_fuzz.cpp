// Fuzz target: the checker's accept file on any content. Findings named by
// the input's own words are offered to it; a line that accepts a finding
// is used, the problems name a line of the file, and nothing crashes on
// malformed lines, odd codes or huge line numbers.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "designer/check/DataCheck.h"
#include "fuzz/FuzzFiles.h"

namespace {

// Findings spelled from the input's first words, so accepted ones occur.
std::vector<refhost::DataFinding> FindingsFrom(const std::string& folder, const uint8_t* data,
                                              size_t size) {
    const std::string file = folder + "Rule/LevelDefine.ini";
    std::vector<refhost::DataFinding> findings;
    findings.emplace_back(file, 3, "level-missing", "fuzz");
    findings.emplace_back(folder + "Struct/LevelSystem.xml", 0, "no-object", "fuzz");
    std::string word;
    for (size_t k = 0; k < size && findings.size() < 8; ++k) {
        const char c = static_cast<char>(data[k]);
        if (c == ' ' || c == '\n') {
            if (!word.empty()) findings.emplace_back(file, static_cast<int>(k), word, "fuzz");
            word.clear();
        } else {
            word += c;
        }
    }
    return findings;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const testsupport::TempDir& scratch = fuzz::Scratch();
    const std::string acceptPath = scratch.Write(refhost::kAcceptFile, data, size);
    std::vector<refhost::DataFinding> findings = FindingsFrom(scratch.Path(), data, size);
    const size_t offered = findings.size();
    refhost::ApplyAcceptFile(scratch.Path(), findings);
    if (findings.size() < offered) std::abort();
    for (size_t k = offered; k < findings.size(); ++k) {
        const refhost::DataFinding& problem = findings[k];
        if (problem.message.empty() || problem.accepted) std::abort();
        if (problem.file != acceptPath || problem.line < 1) std::abort();
    }
    return 0;
}
