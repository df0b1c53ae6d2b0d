// `levelhost check`: both data files, their findings printed for a person or
// as one JSON document, and the exit status.
#include "refhost/lib/DataCheck.h"


#include <algorithm>
#include <memory>

#include "platform/Files.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Json.h"
#include "refhost/lib/LevelCurve.h"

namespace refhost {
namespace {

// QuoteForMessage cuts after this many source bytes. A run of bytes at or above 0x80 may go on up
// to four times as long, so that a character written in several bytes is not cut in half.
constexpr size_t kQuotedLength = 40;

// "1 finding", "2 findings".
std::string Counted(size_t count, const char* noun) {
    return std::to_string(count) + " " + noun + (count == 1 ? "" : "s");
}

const char* SeverityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

void PrintText(const std::vector<DataFinding>& findings, size_t files, FILE* out) {
    // Accepted findings are counted for the summary but never printed on their own line.
    size_t errors = 0, warnings = 0, accepted = 0;
    for (const DataFinding& finding : findings) {
        if (finding.accepted) {
            ++accepted;
            continue;
        }
        // The conditional picks which counter gets the increment, so each shown finding counts
        // once as an error or as a warning.
        ++(finding.severity == Severity::Error ? errors : warnings);
        const std::string where =
            finding.line > 0 ? finding.file + ":" + std::to_string(finding.line) : finding.file;
        std::fprintf(out, "%s: %s: %s [%s]\n", where.c_str(), SeverityName(finding.severity),
                     DecodeForTerminal(finding.message, finding.encoding).c_str(),
                     finding.code.c_str());
    }
    // Example: 3 files, 1 error, 1 warning and 2 accepted findings give "levelhost check: 3 files,
    // 2 findings (1 error, 1 warning), 2 accepted in " followed by the accept file's name.
    std::string summary = "levelhost check: " + Counted(files, "file") + ", ";
    if (errors + warnings == 0) {
        summary += "no findings";
    } else {
        summary += Counted(errors + warnings, "finding") + " (" + Counted(errors, "error") + ", " +
                   Counted(warnings, "warning") + ")";
    }
    if (accepted > 0) summary += ", " + std::to_string(accepted) + " accepted in " + kAcceptFile;
    std::fprintf(out, "%s\n", summary.c_str());
}

// Messages keep the file's bytes as \xNN; "encoding" says how to read them.
void PrintJson(const std::vector<DataFinding>& findings, int status, FILE* out) {
    // The status comes first. Every finding after the first is preceded by a comma, which keeps
    // the array valid JSON.
    std::fprintf(out, "{\"status\":%d,\"findings\":[", status);
    for (size_t i = 0; i < findings.size(); ++i) {
        const DataFinding& f = findings[i];
        std::fprintf(out,
                     "%s\n  {\"file\":%s,\"line\":%d,\"code\":%s,\"severity\":\"%s\","
                     "\"accepted\":%s,\"encoding\":\"%s\",\"message\":%s}",
                     i == 0 ? "" : ",", JsonString(f.file).c_str(), f.line,
                     JsonString(f.code).c_str(), SeverityName(f.severity),
                     f.accepted ? "true" : "false", EncodingName(f.encoding),
                     JsonString(EscapeBytes(f.message)).c_str());
    }
    // With no findings the array closes on the same line as "[".
    std::fputs(findings.empty() ? "]}\n" : "\n]}\n", out);
}

// What the module makes of the files: its curve against the checker's
// table, and the scripts it calls.
std::vector<DataFinding> CheckWithModule(const std::string& module, const std::string& directory,
                                         const LevelDefineCheck& levels, size_t& scripts) {
    Host host(directory);
    // Output the scripts print is dropped, so it cannot mix with the report on `out`.
    host.SetPrintSink([](const std::string&) {});  // what the scripts print is theirs
    // If the module cannot be loaded or started, the result is a single finding and neither the
    // curve comparison nor the script run happens.
    if (!host.LoadModuleLibrary(module) || !host.Start()) {
        return {DataFinding(module, 0, "module-failed",
                            "the module cannot be run on these files: " + host.Error())};
    }
    // The curve is read back from the running host's level system and compared with the table the
    // checker read itself.
    std::vector<DataFinding> findings = CompareWithModule(
        directory + "Rule/LevelDefine.ini", module, levels, ReadLevelCurve(*host.LevelSystem()));
    const std::vector<DataFinding> run = CheckScripts(host, directory, scripts);
    findings.insert(findings.end(), run.begin(), run.end());
    return findings;
}

}  // namespace

std::string WithSlash(const std::string& directory) {
    // An empty directory stays empty, so the paths built from it are relative to the current
    // directory. "data" becomes "data/".
    return directory.empty() || directory.back() == '/' ? directory : directory + '/';
}

bool ReadDataFile(const std::string& path, std::string& bytes) {
    // The unique_ptr closes the file on every return path.
    std::unique_ptr<FILE, int (*)(FILE*)> file(platform::OpenFile(path.c_str(), "rb"), &std::fclose);
    if (!file) return false;  // missing, or not a regular file
    const int64_t size = platform::FileSize(fileno(file.get()));
    // A negative size means the size cannot be known, and the file counts as unreadable.
    if (size < 0) return false;
    bytes.resize(static_cast<size_t>(size));
    // A short read returns false, so a file read only in part is treated like a missing one.
    return std::fread(bytes.data(), 1, bytes.size(), file.get()) == bytes.size();
}

std::string QuoteForMessage(const std::string& text) {
    std::string out = "\"";
    size_t shown = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        // insideRun is true when this byte and the one before it are both at or above 0x80.
        const bool insideRun = byte >= 0x80 && i > 0 && static_cast<unsigned char>(text[i - 1]) >= 0x80;
        // Example: 50 ASCII bytes show 40 and then "...". A non-ASCII run that crosses byte 40
        // keeps going until the run ends or 160 bytes have been shown.
        if (shown >= kQuotedLength && (!insideRun || shown >= 4 * kQuotedLength)) {
            out += "...";
            break;
        }
        // Only control bytes and DEL are escaped here. Bytes at or above 0x80 are copied as they
        // are, and the printers turn them into text later (EscapeBytes for JSON, DecodeForTerminal
        // for the terminal).
        if (byte < 0x20 || byte == 0x7F) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            out += escaped;
        } else {
            out += text[i];
        }
        // An escaped byte still counts as one toward the cut.
        ++shown;
    }
    return out + "\"";
}

int RunDataCheck(const std::string& module, const std::string& resources, bool json, FILE* out) {
    const std::string directory = WithSlash(resources);
    // Both files are checked whether or not the other one could be read.
    const LevelDefineCheck levels = CheckLevelDefine(directory + "Rule/LevelDefine.ini");
    const SchemaCheck schema = CheckLevelSchema(directory + "Struct/LevelSystem.xml");

    std::vector<DataFinding> findings = levels.findings;
    findings.insert(findings.end(), schema.findings.begin(), schema.findings.end());
    size_t scripts = 0;
    // The module runs only when the level file was read. Otherwise `scripts` stays 0.
    if (levels.read) {
        const std::vector<DataFinding> run = CheckWithModule(module, directory, levels, scripts);
        findings.insert(findings.end(), run.begin(), run.end());
    }
    // Accepted findings are marked before errors are counted, so an accepted error does not change
    // the status.
    ApplyAcceptFile(directory, findings);
    const bool errors = std::any_of(findings.begin(), findings.end(), [](const DataFinding& f) {
        return !f.accepted && f.severity == Severity::Error;
    });
    // A missing file wins over findings. Warnings alone still give kCheckClean.
    const int status = !levels.read || !schema.read ? kCheckMissingFile
                       : errors                     ? kCheckFindings
                                                    : kCheckClean;
    if (json)
        PrintJson(findings, status, out);
    else
        PrintText(findings, 2 + scripts, out);
    return status;
}

}  // namespace refhost
