// `levelhost check`: both data files, their findings printed for a person or
// as one JSON document, and the exit status.
#include "refhost/lib/DataCheck.h"


#include <memory>

#include "platform/Files.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Json.h"
#include "refhost/lib/LevelCurve.h"

namespace refhost {
namespace {

constexpr size_t kQuotedLength = 40;

std::string WithSlash(const std::string& directory) {
    return directory.empty() || directory.back() == '/' ? directory : directory + '/';
}

void PrintText(const std::vector<DataFinding>& findings, size_t files, FILE* out) {
    for (const DataFinding& finding : findings) {
        const std::string where =
            finding.line > 0 ? finding.file + ":" + std::to_string(finding.line) : finding.file;
        std::fprintf(out, "%s: %s [%s]\n", where.c_str(), finding.message.c_str(),
                     finding.code.c_str());
    }
    if (findings.empty())
        std::fprintf(out, "levelhost check: %zu files, no findings\n", files);
    else
        std::fprintf(out, "levelhost check: %zu files, %zu findings\n", files, findings.size());
}

void PrintJson(const std::vector<DataFinding>& findings, int status, FILE* out) {
    std::fprintf(out, "{\"status\":%d,\"findings\":[", status);
    for (size_t i = 0; i < findings.size(); ++i) {
        const DataFinding& f = findings[i];
        std::fprintf(out, "%s\n  {\"file\":%s,\"line\":%d,\"code\":%s,\"message\":%s}",
                     i == 0 ? "" : ",", JsonString(f.file).c_str(), f.line,
                     JsonString(f.code).c_str(), JsonString(f.message).c_str());
    }
    std::fputs(findings.empty() ? "]}\n" : "\n]}\n", out);
}

// What the module makes of the files: its curve against the checker's table.
std::vector<DataFinding> CheckWithModule(const std::string& module, const std::string& directory,
                                         const LevelDefineCheck& levels) {
    Host host(directory);
    if (!host.LoadModuleLibrary(module) || !host.Start()) {
        return {DataFinding{module, 0, "module-failed",
                            "the module cannot be run on these files: " + host.Error()}};
    }
    return CompareWithModule(directory + "Rule/LevelDefine.ini", module, levels,
                             ReadLevelCurve(*host.LevelSystem()));
}

}  // namespace

bool ReadDataFile(const std::string& path, std::string& bytes) {
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenFile(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;  // missing, or not a regular file
    const int64_t size = platform::FileSize(fileno(file.get()));
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string QuoteForMessage(const std::string& text) {
    std::string out = "\"";
    size_t shown = 0;
    for (const char c : text) {
        if (shown == kQuotedLength) {
            out += "...";
            break;
        }
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F) {
            out += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        }
        ++shown;
    }
    return out + "\"";
}

int RunDataCheck(const std::string& module, const std::string& resources, bool json, FILE* out) {
    const std::string directory = WithSlash(resources);
    const LevelDefineCheck levels = CheckLevelDefine(directory + "Rule/LevelDefine.ini");
    const SchemaCheck schema = CheckLevelSchema(directory + "Struct/LevelSystem.xml");

    std::vector<DataFinding> findings = levels.findings;
    findings.insert(findings.end(), schema.findings.begin(), schema.findings.end());
    if (levels.read) {
        const std::vector<DataFinding> run = CheckWithModule(module, directory, levels);
        findings.insert(findings.end(), run.begin(), run.end());
    }
    const int status = !levels.read || !schema.read ? kCheckMissingFile
                       : findings.empty()           ? kCheckClean
                                                    : kCheckFindings;
    if (json)
        PrintJson(findings, status, out);
    else
        PrintText(findings, 2, out);
    return status;
}

}  // namespace refhost
