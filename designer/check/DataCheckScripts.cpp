// The scripts the module calls, run on the reference host as the module
// runs them: a script that raises an error, or an AFK factor that is not a
// float (an integer reads as the factor 0: all AFK experience is lost).
#include <string>
#include <vector>

#include "Utility/VarList.h"
#include "designer/check/DataCheck.h"
#include "host/VarValue.h"
#include "module/LevelScripts.h"
#include "platform/Files.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/ScriptEngine.h"
#include "refhost/lib/Transcript.h"

namespace refhost {
namespace {

// Far beyond what a level-up or an AFK factor needs: a script that runs
// longer is taken for an endless loop rather than hang the check.
constexpr int kInstructionLimit = 10000000;

class ScriptChecker {
public:
    ScriptChecker(Host& host, const std::string& directory) : host_(host), directory_(directory) {}

    void LevelUp() {
        const char* file = level_scripts::kLevelUpFile;
        const char* function = level_scripts::kLevelUpFunction;
        if (!Loaded(file, function, "players level up with no script effect")) return;
        const ObjectId player = host_.CreatePlayer();
        CVarList args;
        args.AddObject(player);
        args.AddInt(1);
        args.AddInt(2);
        if (!host_.kernel().RunScript(file, function, args, 0, nullptr))
            Add(file, "script-error", Call(function, "(player, 1, 2)") + " fails: " + LastError());
    }

    void AfkFactor() {
        const char* file = level_scripts::kAfkFile;
        const char* function = level_scripts::kAfkFunction;
        if (!Loaded(file, function, "the module uses the AFK factor 1.0")) return;
        CVarList args;
        CVarList results;
        if (!host_.kernel().RunScript(file, function, args, 1, &results)) {
            Add(file, "script-error", Call(function, "()") + " fails: " + LastError());
            return;
        }
        const int type = results.GetCount() > 0 ? results.GetType(0) : VTYPE_NONE;
        if (type == VTYPE_FLOAT) return;
        std::string answer = "nothing";
        if (type == VTYPE_INT) {
            const std::string value = std::to_string(results.IntVal(0));
            answer = value + ", an integer; write " + value + ".0";
        } else if (type == VTYPE_STRING) {
            answer = "the text " + QuoteForMessage(results.StringVal(0));
        } else if (type != VTYPE_NONE) {
            answer = "a value of type " + std::to_string(type);
        }
        Add(file, "script-not-float",
            Call(function, "()") + " answers " + answer +
                ": the module reads only a float and takes the factor as 0, so AFK farming "
                "earns no experience at all");
    }

    std::vector<DataFinding> findings;
    size_t files = 0;

private:
    std::string Shown(const char* file) const { return directory_ + platform::NativePath(file); }
    static std::string Call(const char* function, const char* args) {
        return std::string(function) + args;
    }

    void Add(const char* file, const char* code, const std::string& message) {
        findings.emplace_back(Shown(file), 0, code, message);
    }

    std::string LastError() {
        const std::vector<std::string> errors =
            host_.kernel().GetTranscript().Texts(EventKind::ScriptError);
        return errors.empty() ? "no reason given" : errors.back();
    }

    // The script is there, loads and has the function; what happens
    // otherwise (`without`) is told in the finding.
    bool Loaded(const char* file, const char* function, const char* without) {
        std::string bytes;
        if (!platform::ReadWholeFile(Shown(file).c_str(), bytes)) {
            Add(file, "script-missing",
                std::string("the script is missing: ") + without + " (" + function + " is not run)");
            return false;
        }
        ++files;
        Kernel& kernel = host_.kernel();
        if (!kernel.FindScript(file) && !kernel.LoadScript(file)) {
            Add(file, "script-error", "the script does not load: " + LastError());
            return false;
        }
        if (!kernel.FindScriptFunc(file, function)) {
            Add(file, "script-no-function",
                std::string("the script has no function ") + function + ": " + without);
            return false;
        }
        return true;
    }

    Host& host_;
    const std::string& directory_;
};

}  // namespace

std::vector<DataFinding> CheckScripts(Host& host, const std::string& directory, size_t& files) {
    host.kernel().Scripts().SetInstructionLimit(kInstructionLimit);
    ScriptChecker checker(host, directory);
    checker.LevelUp();
    checker.AfkFactor();
    files = checker.files;
    return checker.findings;
}

}  // namespace refhost
