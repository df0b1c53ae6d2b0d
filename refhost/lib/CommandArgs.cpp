/*
 * Splits one subcommand's arguments into options with a value, flags and plain words in a single
 * pass over argv, checked against the two option sets the caller passes. Value then reads the
 * parsed map, with a fallback for an option that was not given.
 */
#include "refhost/lib/CommandArgs.h"

namespace refhost {

std::string CommandArgs::Value(const std::string& option, const std::string& fallback) const {
    const auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

bool ParseCommandArgs(int argc, char** argv, const std::set<std::string>& valueOptions,
                      const std::set<std::string>& flagOptions, CommandArgs& args,
                      std::string& error) {
    for (int i = 0; i < argc; ++i) {
        const std::string arg = argv[i];
        // A lone "-", or any word that does not start with '-', is plain. The loop starts at index
        // 0, so argv[0] is split like every other word.
        if (arg.size() < 2 || arg[0] != '-') {
            args.plain.push_back(arg);
            continue;
        }
        if (arg == "--help" || arg == "-h") {
            args.flags.insert("--help");
            continue;
        }
        const size_t equals = arg.find('=');
        // Only the part before '=' names a value option. Flags are matched on the whole word, so
        // "--json=1" is an unknown option.
        const std::string name = arg.substr(0, equals);
        if (valueOptions.count(name) != 0) {
            const bool inline_ = equals != std::string::npos;
            // A separate value may itself start with '-'. Only a missing next word or an empty one
            // is refused.
            if (!inline_ && (i + 1 >= argc || argv[i + 1][0] == 0)) {
                error = name + " needs a value";
                return false;
            }
            const std::string value = inline_ ? arg.substr(equals + 1) : argv[++i];
            if (value.empty()) {
                error = name + " needs a value";
                return false;
            }
            // When an option is given twice, the later value replaces the earlier one.
            args.values[name] = value;
        } else if (flagOptions.count(arg) != 0) {
            args.flags.insert(arg);
        } else {
            error = "unknown option " + arg;
            return false;
        }
    }
    return true;
}

}  // namespace refhost
