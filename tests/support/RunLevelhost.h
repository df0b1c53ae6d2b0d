// RunLevelhost: runs the built levelhost as a user would, through the shell,
// and collects its exit status and output.
#pragma once

#include <string>
#include <vector>

namespace testsupport {

struct LevelhostRun {
    int status = -1;  // exit status; -1 when it could not run or did not exit
    std::string out;  // standard output (with standard error when merged)
    std::string err;  // standard error when kept apart
};

enum class Stderr { kMerged, kApart };

// `arguments` is shell text: quote paths with ShellQuote.
LevelhostRun RunLevelhost(const std::string& arguments, Stderr stderrMode = Stderr::kMerged);
// Each argument quoted, standard error kept apart.
LevelhostRun RunLevelhostArgs(const std::vector<std::string>& arguments);

std::string ShellQuote(const std::string& text);

// A command line that must fail: the exit status, a text its one-line
// message on standard error holds, and nothing on standard output.
struct LevelhostFailure {
    std::vector<std::string> args;
    int status;
    const char* inErr;
};
// Runs it; "" when it failed so, else what differed (with the output).
std::string CheckLevelhostFailure(const LevelhostFailure& failure);

}  // namespace testsupport
