// Every finding code of `levelhost check` and its usual severity.
#include <cstring>

#include "designer/check/DataCheck.h"

namespace refhost {
namespace {

// One row of the code table: a finding code and the severity it gets unless a check sets another
// one.
struct CodeInfo {
    const char* code;
    Severity severity;
};

// Short aliases that keep the table below readable, three codes to a row.
constexpr Severity E = Severity::Error;
constexpr Severity W = Severity::Warning;

// Warnings: the module reads the file as the designer most likely meant, or
// the choice may be deliberate.
constexpr CodeInfo kCodes[] = {
    {"missing-file", E},         {"scanner-disagrees", E},   {"encoding-utf16", E},
    {"encoding-utf32", E},       {"encoding-unknown", W},    {"ignored-line", E},
    {"bom-hides-header", E},     {"header-case", W},         {"header-merged", E},
    {"unknown-section", W},      {"unknown-key", W},         {"maxlevel-missing", W},
    {"maxlevel-repeated", E},    {"maxlevel-not-number", E}, {"maxlevel-reads-as", E},
    {"maxlevel-refused", E},     {"maxlevel-absurd", W},     {"no-upgrade-section", E},
    {"level-not-number", E},     {"level-reads-as", W},      {"level-out-of-range", E},
    {"level-repeated", E},       {"value-not-number", E},    {"value-reads-as", W},
    {"value-zero", E},           {"value-negative", E},      {"level-missing", E},
    {"curve-falls", W},          {"xml-parse-error", E},     {"xml-too-deep", E},        {"no-object", E},
    {"element-ignored", W},      {"missing-id", E},          {"no-type", W},
    {"unknown-type", W},         {"name-repeated", E},       {"record-skipped", E},
    {"column-beyond-cols", E},   {"required-missing", E},    {"required-type", E},
    {"module-differs", E},       {"module-failed", E},       {"script-missing", W},
    {"script-no-function", W},   {"script-error", E},        {"script-not-float", W},
    {"accept-unused", W},        {"accept-bad-line", W},     {"level-digits-dropped", E},
    {"value-digits-dropped", E}, {"level-duplicate", W},     {"maxlevel-duplicate", W},
    {"nul-bytes", E},
};

// Linear scan comparing the code text with each row's C string; returns the matching row, or
// nullptr when the code is not in the table.
const CodeInfo* Find(const std::string& code) {
    for (const CodeInfo& info : kCodes)
        if (code == info.code) return &info;
    return nullptr;
}

}  // namespace

// A code missing from the table is treated as an Error rather than a Warning.
Severity DataFinding::SeverityOf(const std::string& code) {
    const CodeInfo* info = Find(code);
    return info != nullptr ? info->severity : Severity::Error;
}

// The accept file's line parser relies on this: a line naming a code not in the table is reported
// as accept-bad-line and accepts nothing.
bool DataFinding::IsKnownCode(const std::string& code) { return Find(code) != nullptr; }

}  // namespace refhost
