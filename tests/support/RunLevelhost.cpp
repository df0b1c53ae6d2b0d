/*
 * Runs the built levelhost through popen with the shell text given, reading all of its standard
 * output into a LevelhostRun. Standard error is either merged into that output or redirected to a
 * file in a TempDir and read back after pclose. RunLevelhostArgs quotes each argument and keeps
 * standard error apart, and CheckLevelhostFailure uses it to compare a run against the expected
 * exit status, error text and empty output.
 */
#include "tests/support/RunLevelhost.h"

#include <sys/wait.h>

#include <cstdio>

#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace testsupport {

std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    // Each embedded quote becomes '\'' (close, escaped quote, reopen), so it's becomes 'it'\''s'.
    for (char c : text) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

LevelhostRun RunLevelhost(const std::string& arguments, Stderr stderrMode) {
    TempDir dir;
    const std::string errFile = dir.Path() + "stderr.txt";
    std::string command = ShellQuote(testpaths::kLevelhost) + " " + arguments;
    // The error file lives in dir, which is removed when this function returns, so it is read
    // before returning.
    command += stderrMode == Stderr::kMerged ? " 2>&1" : " 2>" + ShellQuote(errFile);
    LevelhostRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) run.out.append(buffer, got);
    const int raw = pclose(pipe);
    // A process ended by a signal reports -1, the same as one that could not be started.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    if (stderrMode == Stderr::kApart) run.err = TempDir::Read(errFile);
    return run;
}

LevelhostRun RunLevelhostArgs(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += " " + ShellQuote(argument);
    return RunLevelhost(text, Stderr::kApart);
}

std::string CheckLevelhostFailure(const LevelhostFailure& failure) {
    const LevelhostRun run = RunLevelhostArgs(failure.args);
    std::string differs;
    if (run.status != failure.status) differs += "exit status " + std::to_string(run.status) + "; ";
    if (run.err.find(failure.inErr) == std::string::npos) differs += "no \"" + std::string(failure.inErr) + "\"; ";
    if (!run.out.empty()) differs += "standard output not empty; ";
    if (differs.empty()) return "";
    std::string command;
    // Arguments are joined unquoted, for reading in the report only.
    for (const std::string& arg : failure.args) command += " " + arg;
    return "levelhost" + command + ": " + differs + "\nout: " + run.out + "err: " + run.err;
}

}  // namespace testsupport
