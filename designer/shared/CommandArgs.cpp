/*
 * Splits a command's words into valued options, flags and plain arguments in one left-to-right
 * pass, and looks up values with fallbacks. Module and Resources fall back to levelhost's default
 * paths. An option name is checked against the valued options before the flags, so a name in both
 * sets is read as a valued option.
 */
#include "designer/shared/CommandArgs.h"

#include "refhost/lib/DefaultPaths.h"

namespace refhost {

std::string CommandArgs::Value(const std::string& option, const std::string& fallback) const {
    const auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

std::string CommandArgs::Module() const { return Value("--module", DefaultModulePath()); }

std::string CommandArgs::Resources() const { return Value("--resources", DefaultResourceFolder()); }

bool ParseCommandArgs(const std::vector<std::string>& words, const CommandOptions& options,
                      CommandArgs& args, std::string& error) {
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& arg = words[i];
        // Empty words, a lone "-" and any word not starting with '-' are plain arguments.
        if (arg.size() < 2 || arg[0] != '-') {
            args.plain.push_back(arg);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            args.flags.insert("--help");
            continue;
        }
        const size_t equals = arg.find('=');
        const std::string name = arg.substr(0, equals);
        if (options.values.count(name) != 0) {
            const bool inline_ = equals != std::string::npos;
            // The separate form takes the next word whatever it is, so "--svg --json" gives --svg
            // the value "--json"; a missing or empty next word fails, and "--svg=" fails at the
            // check below.
            if (!inline_ && (i + 1 >= words.size() || words[i + 1].empty())) {
                error = name + " needs a value";
                return false;
            }
            const std::string value = inline_ ? arg.substr(equals + 1) : words[++i];
            if (value.empty()) {
                error = name + " needs a value";
                return false;
            }
            // A repeated option keeps its last value.
            args.values[name] = value;
        } else if (options.flags.count(arg) != 0) {
            args.flags.insert(arg);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace refhost
