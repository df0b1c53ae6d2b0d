/*
 * Checks the level file under a resource folder before any module runs, then creates a Host on the
 * folder, loads the module library and starts it. StartedModule carries the host, the module's
 * notes, a status and the error. A refused level file returns before any host is created.
 */
#include "designer/shared/StartModule.h"

#include "Utility/IniFile.h"
#include "Utility/LevelFileRules.h"
#include "designer/shared/LevelCurve.h"
#include "platform/Files.h"
#include "refhost/lib/Transcript.h"

namespace refhost {

LevelFileCheck LevelFileProblem(const std::string& resources) {
    // Messages show the native form of the path, while reading uses the path as built.
    const std::string path = platform::NativePath(LevelDefinePath(resources).c_str());
    std::string bytes;
    CIniFile ini;
    if (!platform::ReadWholeFile(LevelDefinePath(resources).c_str(), bytes) ||
        !ini.LoadFromText(bytes.data(), bytes.size()))
        return {kExitUsage, "cannot read " + path};
    const LevelFileDiagnosis diagnosis = DiagnoseLevelFile(bytes, ini);
    if (diagnosis.Usable()) return {};
    const std::string line = diagnosis.line != 0 ? ":" + std::to_string(diagnosis.line) : "";
    return {kExitFailure, path + line + ": " + diagnosis.cause};
}

StartedModule StartModuleOn(const std::string& modulePath, const std::string& resources) {
    StartedModule started;
    const LevelFileCheck file = LevelFileProblem(resources);
    if (file.status != kExitOk) {
        started.status = file.status;
        started.levelFileRefused = true;
        started.error = file.error;
        return started;
    }
    auto host = std::make_unique<Host>(platform::WithTrailingSlash(resources));
    // What the module's scripts print is theirs, never the command's output.
    host->SetPrintSink([](const std::string&) {});
    if (!host->LoadModuleLibrary(modulePath) || !host->Start()) {
        started.status = kExitFailure;
        started.error = host->Error();
        return started;
    }
    // The Echo texts are collected before the host is moved into the result.
    started.notes = host->kernel().GetTranscript().Texts(EventKind::Echo);
    started.host = std::move(host);
    return started;
}

}  // namespace refhost
