/*
 * Writes a command's error lines to its error stream as "levelhost NAME: message", or "levelhost:
 * message" for the unnamed scenario run, and hands back the exit status to return.
 */
#include "designer/shared/Command.h"

namespace refhost {
namespace {

std::string Prefix(const Command& command) {
    return *command.name == 0 ? std::string("levelhost") : "levelhost " + std::string(command.name);
}

}  // namespace

ExitStatus CommandOutput::UsageError(const std::string& message) const {
    std::fprintf(err, "%s: %s\n%s", Prefix(command).c_str(), message.c_str(), command.usage);
    return kExitUsage;
}

ExitStatus CommandOutput::Fail(const std::string& message, ExitStatus status) const {
    std::fprintf(err, "%s: %s\n", Prefix(command).c_str(), message.c_str());
    return status;
}

}  // namespace refhost
