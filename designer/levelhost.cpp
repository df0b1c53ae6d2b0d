// levelhost: runs the level module the way a game server does, on a
// resource directory and a Lua scenario, and offers the designer commands
// of the command table (designer/front/CommandTable.cpp).
#include <cstdio>
#include <string>
#include <vector>

#include "designer/front/CommandFront.h"

int main(int argc, char** argv) {
    const std::vector<std::string> words(argv + 1, argv + argc);
    return refhost::RunCommandLine(words, stdout, stderr);
}
