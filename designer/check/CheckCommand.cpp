// `levelhost check`: its row of the command table.
#include "designer/check/DataCheck.h"
#include "module/LevelDefineFile.h"
#include "module/LevelVocabulary.h"

namespace refhost {
namespace {

// The usage text is built once into a static, so the pointer that CheckCommand takes from c_str()
// stays valid for the life of the program.
const std::string& CheckUsage() {
    static const std::string usage =
        std::string(
            "usage: levelhost check [--module PATH] [--resources DIR] [--json]\n"
            "\n"
            "Lists every line of DIR/") +
        level_define::kFileWithSlash +
        " that the module ignores or\n"
        "misreads, the holes and falls of the level curve, what\n"
        "DIR/" +
        level_vocabulary::kSchemaFile +
        " lacks, unreadable encodings, and faults of the\n"
        "level-up and AFK scripts, as errors and warnings; DIR/check-accept.txt keeps\n"
        "findings on purpose. --json prints one JSON document. Exit status: 0 no\n"
        "error, 1 errors, 2 bad usage or a file missing. See docs/designers.md.\n";
    return usage;
}

ExitStatus RunCheckArgs(const CommandArgs& args, const CommandOutput& output) {
    // Only options are accepted; the first stray plain argument is named in the usage error.
    if (!args.plain.empty()) return output.UsageError("unexpected argument " + args.plain[0]);
    // The exit status of the data check is passed on as it stands, so errors give 1 and a missing
    // file gives 2.
    return RunDataCheck(args.Module(), args.Resources(), args.Has("--json"), output.out);
}

}  // namespace

Command CheckCommand() {
    // Per the usage text, --module and --resources take a value and --json stands alone.
    return {"check", "what the module ignores or misreads in the level and schema files",
            CheckUsage().c_str(),
            {{"--module", "--resources"}, {"--json"}},
            &RunCheckArgs};
}

}  // namespace refhost
