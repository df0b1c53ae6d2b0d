#include "designer/shared/StartModule.h"

#include "designer/shared/LevelCurve.h"
#include "platform/Files.h"
#include "refhost/lib/Transcript.h"

namespace refhost {

std::string LevelFileProblem(const std::string& resources) {
    if (!LevelDefineReadable(resources))
        return "cannot read " + platform::NativePath(LevelDefinePath(resources).c_str());
    return "";
}

StartedModule StartModuleOn(const std::string& modulePath, const std::string& resources) {
    StartedModule started;
    started.error = LevelFileProblem(resources);
    if (!started.error.empty()) {
        started.status = kExitUsage;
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
    started.notes = host->kernel().GetTranscript().Texts(EventKind::Echo);
    started.host = std::move(host);
    return started;
}

}  // namespace refhost
