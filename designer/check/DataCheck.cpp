// `levelhost check`: both data files, their findings printed for a person or
// as one JSON document, and the exit status.
#include "designer/check/DataCheck.h"

#include <memory>

#include "designer/shared/LevelCurve.h"
#include "designer/shared/QuotedText.h"
#include "designer/shared/StartModule.h"
#include "module/LevelDefineFile.h"
#include "module/LevelVocabulary.h"
#include "platform/Files.h"
#include "refhost/lib/Counted.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Json.h"

namespace refhost {
namespace {


const char* SeverityName(Severity severity) {
    return severity == Severity::Error ? "error" : "warning";
}

// Prints findings as they come and counts them. A person's list goes
// straight out, without the accepted ones; the JSON document names the
// status before the findings, so they wait in a temporary file (in memory
// only when none can be made) until it is known. Messages in JSON keep the
// file's bytes as \xNN; "encoding" says how to read them.
class FindingPrinter {
public:
    FindingPrinter(bool json, FILE* out)
        : json_(json), out_(out), spool_(json ? std::tmpfile() : nullptr, &CloseSpool) {}

    void Print(const DataFinding& f) {
        if (f.accepted)
            ++accepted_;
        else
            ++(f.severity == Severity::Error ? errors_ : warnings_);
        if (json_) {
            char head[64];
            std::snprintf(head, sizeof head, "%s\n  {\"file\":", printed_++ == 0 ? "" : ",");
            Spool(head + JsonString(DesignerUtf8(f.file)) + ",\"line\":" + std::to_string(f.line) +
                  ",\"code\":" + JsonString(f.code) + ",\"severity\":\"" + SeverityName(f.severity) +
                  "\",\"accepted\":" + (f.accepted ? "true" : "false") + ",\"encoding\":\"" +
                  EncodingName(f.encoding) + "\",\"message\":" + JsonString(EscapeBytes(f.message)) +
                  "}");
            return;
        }
        if (f.accepted) return;
        const std::string file = ShownText(f.file);
        if (f.line > 0)
            std::fprintf(out_, "%s:%d: ", file.c_str(), f.line);
        else
            std::fprintf(out_, "%s: ", file.c_str());
        std::fprintf(out_, "%s: %s [%s]\n", SeverityName(f.severity),
                     DecodeForTerminal(f.message, f.encoding).c_str(), f.code.c_str());
    }

    void Finish(int status, size_t files) {
        if (json_)
            FinishJson(status);
        else
            FinishText(files);
    }

private:
    static void CloseSpool(FILE* file) {
        if (file) std::fclose(file);
    }

    void Spool(const std::string& text) {
        if (!spool_ || std::fwrite(text.data(), 1, text.size(), spool_.get()) != text.size()) held_ += text;
    }

    void FinishText(size_t files) {
        std::string summary = "levelhost check: " + Counted(files, "file") + ", ";
        if (errors_ + warnings_ == 0) {
            summary += "no findings";
        } else {
            summary += Counted(errors_ + warnings_, "finding") + " (" + Counted(errors_, "error") +
                       ", " + Counted(warnings_, "warning") + ")";
        }
        if (accepted_ > 0) summary += ", " + std::to_string(accepted_) + " accepted in " + kAcceptFile;
        std::fprintf(out_, "%s\n", summary.c_str());
    }

    void FinishJson(int status) {
        std::fprintf(out_, "{\"status\":%d,\"findings\":[", status);
        if (spool_) {
            std::rewind(spool_.get());
            char block[1 << 16];
            for (size_t got; (got = std::fread(block, 1, sizeof block, spool_.get())) > 0;)
                std::fwrite(block, 1, got, out_);
        }
        std::fputs(held_.c_str(), out_);
        std::fputs(printed_ == 0 ? "]}\n" : "\n]}\n", out_);
    }

    bool json_;
    FILE* out_;
    std::unique_ptr<FILE, void (*)(FILE*)> spool_;
    std::string held_;  // what the spool could not take
    size_t printed_ = 0, errors_ = 0, warnings_ = 0, accepted_ = 0;
};

// What the module makes of the files: its curve against the checker's
// table, and the scripts it calls.
std::vector<DataFinding> CheckWithModule(const std::string& module, const std::string& directory,
                                         const LevelDefineCheck& levels, size_t& scripts) {
    const StartedModule started = StartModuleOn(module, directory);
    // The level file's own findings say why the module is not run on it.
    if (started.levelFileRefused) return {};
    if (!started.Started()) {
        return {DataFinding(module, 0, "module-failed",
                            "the module cannot be run on these files: " + started.error)};
    }
    Host& host = *started.host;
    std::vector<DataFinding> findings = CompareWithModule(
        directory + level_define::kFileWithSlash, module, levels, ReadLevelCurve(*host.LevelSystem()));
    const std::vector<DataFinding> run = CheckScripts(host, directory, scripts);
    findings.insert(findings.end(), run.begin(), run.end());
    return findings;
}

}  // namespace

// The level file's findings are handed on as the check makes them: a file
// of millions of lines gives millions of findings, and none is kept.
ExitStatus CheckResources(const std::string& module, const std::string& resources,
                          const FindingSink& sink, size_t& files) {
    const std::string directory = platform::WithTrailingSlash(resources);
    AcceptList accept(directory);
    bool errors = false;
    const auto hand = [&](const DataFinding& finding) {
        errors = errors || finding.severity == Severity::Error;
        sink(finding);
    };
    // A finding is copied only to mark it accepted: the level file of
    // millions of lines makes millions of them.
    const auto judge = [&](const DataFinding& finding) {
        if (!accept.Accepts(finding)) {
            hand(finding);
            return;
        }
        DataFinding accepted = finding;
        accepted.accepted = true;
        sink(accepted);
    };
    const LevelDefineCheck levels = CheckLevelDefine(directory + level_define::kFileWithSlash, judge);
    const SchemaCheck schema = CheckLevelSchema(directory + level_vocabulary::kSchemaFile);
    for (const DataFinding& finding : schema.findings) judge(finding);
    size_t scripts = 0;
    if (levels.read)
        for (const DataFinding& finding : CheckWithModule(module, directory, levels, scripts)) judge(finding);
    for (const DataFinding& finding : accept.Problems()) hand(finding);
    files = 2 + scripts;
    return !levels.read || !schema.read ? kExitUsage : errors ? kExitFailure : kExitOk;
}

ExitStatus RunDataCheck(const std::string& module, const std::string& resources, bool json,
                        FILE* out) {
    FindingPrinter printer(json, out);
    size_t files = 0;
    const ExitStatus status = CheckResources(
        module, resources, [&printer](const DataFinding& finding) { printer.Print(finding); }, files);
    printer.Finish(status, files);
    return status;
}

}  // namespace refhost
