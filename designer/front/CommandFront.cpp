/*
 * Runs levelhost's command line. CommandWordAt finds the first word that is neither an option nor
 * an option's value, and FindCommand looks it up in the table. A command gets the words without
 * that word, parsed against its own options. Otherwise a word that names no file is refused with a
 * suggestion from ClosestCommand, and all other cases run the whole line as a scenario. Any
 * std::exception escaping parsing or running becomes one message on `err` and kExitFailure.
 */
#include "designer/front/CommandFront.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>

#include "designer/front/CommandTable.h"
#include "designer/front/ScenarioCommand.h"

namespace refhost {
namespace {

// The largest edit distance still worth suggesting. ClosestCommand starts `best` one above it, so
// only distances 0, 1 and 2 win.
constexpr size_t kMostEdits = 2;

// Levenshtein distance kept in one row: before step i, row[j] is the distance from a's first i-1
// characters to b's first j. `diagonal` carries the old row[j-1]. For example, "chek" against
// "check" gives 1, one insertion.
size_t EditDistance(const std::string& a, const std::string& b) {
    std::vector<size_t> row(b.size() + 1);
    for (size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (size_t i = 1; i <= a.size(); ++i) {
        size_t diagonal = row[0];
        row[0] = i;
        for (size_t j = 1; j <= b.size(); ++j) {
            const size_t above = row[j];
            // row[j]+1 drops a character of `a`, row[j-1]+1 adds one of `b`, and diagonal+0/1 is a
            // match or a substitution.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = above;
        }
    }
    return row[b.size()];
}

const Command* FindCommand(const std::string& word) {
    for (const Command& command : Commands())
        if (word == command.name) return &command;
    return nullptr;
}

// Where the command word stands: the first word that is no option and no
// option's value; words.size() when there is none.
size_t CommandWordAt(const std::vector<std::string>& words) {
    // The command is not known yet, so the value-taking options of the scenario and of every
    // command are pooled. For {"--module", "m.so", "impact"}, i=0 takes a value and steps to 1,
    // then the loop moves to 2 and returns 2.
    std::set<std::string> takeValues = ScenarioCommand().options.values;
    for (const Command& command : Commands())
        takeValues.insert(command.options.values.begin(), command.options.values.end());
    for (size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        // "-" and "" count as plain words, so either can stand as the command word.
        if (word.size() < 2 || word[0] != '-') return i;
        if (takeValues.count(word) != 0) ++i;  // "--module PATH"; "--module=PATH" is one word
    }
    return words.size();
}

// A scenario is named by a path: a word that exists, or that has a '/' or a
// '.' in it, is one even when it is missing (and the run says so).
bool NamesAFile(const std::string& word) {
    struct stat info;
    // A missing "demo.lua" or "levels/x" still counts as a file, so the scenario run reports it
    // missing instead of it being refused as a command.
    return stat(word.c_str(), &info) == 0 || word.find_first_of("/.") != std::string::npos;
}

ExitStatus UnknownCommand(const std::string& word, FILE* err) {
    const std::string closest = ClosestCommand(word);
    std::string names;
    for (const Command& command : Commands()) names += (names.empty() ? "" : ", ") + std::string(command.name);
    std::fprintf(err, "levelhost: unknown command '%s'%s\n", word.c_str(),
                 closest.empty() ? "" : (" \u2014 did you mean " + closest + "?").c_str());
    std::fprintf(err, "the commands are %s; a scenario is a file (levelhost --help)\n", names.c_str());
    return kExitUsage;
}

std::string GeneralHelp() {
    std::string text = ScenarioCommand().usage;
    text += "\ncommands:\n";
    for (const Command& command : Commands()) {
        std::string name = command.name;
        // Names shorter than 8 are padded to 8 columns. Longer names stay whole, with the summary
        // right after them.
        name.resize(std::max<size_t>(name.size(), 8), ' ');
        text += "  " + name + command.summary + "\n";
    }
    return text + "See docs/designers.md for the commands.\n";
}

ExitStatus RunCommand(const Command& command, const std::vector<std::string>& words, bool general,
                      FILE* out, FILE* err) {
    const CommandOutput output{out, err, command};
    CommandArgs args;
    std::string error;
    if (!ParseCommandArgs(words, command.options, args, error)) return output.UsageError(error);
    if (args.Has("--help")) {
        // `general` is true only for the scenario row, so `levelhost --help` prints the scenario
        // usage plus the command list, and `levelhost impact --help` prints impact's usage alone.
        std::fputs(general ? GeneralHelp().c_str() : command.usage, out);
        return kExitOk;
    }
    return command.run(args, output);
}

}  // namespace

std::string ClosestCommand(const std::string& word) {
    std::string closest;
    size_t best = kMostEdits + 1;
    for (const Command& command : Commands()) {
        const size_t distance = EditDistance(word, command.name);
        // A strict < keeps the earlier command of the table on a tie.
        if (distance < best) {
            best = distance;
            closest = command.name;
        }
    }
    return closest;
}

ExitStatus RunCommandLine(const std::vector<std::string>& words, FILE* out, FILE* err) {
    try {
        const size_t at = CommandWordAt(words);
        const Command* command = at < words.size() ? FindCommand(words[at]) : nullptr;
        if (command == nullptr) {
            // With no command word at all, or a file-like word, every word goes to the scenario
            // run, and the plain word becomes its scenario.
            if (at < words.size() && !NamesAFile(words[at])) return UnknownCommand(words[at], err);
            return RunCommand(ScenarioCommand(), words, true, out, err);
        }
        std::vector<std::string> rest = words;
        // Only the command word is removed, so options before and after it reach the command's
        // parser. "--module m.so impact a b" becomes "--module m.so a b".
        rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(at));
        return RunCommand(*command, rest, false, out, err);
    } catch (const std::exception& error) {
        std::fprintf(err, "levelhost: %s\n", error.what());
        return kExitFailure;
    }
}

}  // namespace refhost
