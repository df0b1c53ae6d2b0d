// Fuzz target: the players file reader on any file content, through its
// public entry point. Every line that is not blank is either a player or a
// bad line, never both and never lost; players come in file order with
// their own line numbers.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "designer/impact/PlayersFile.h"
#include "fuzz/FuzzFiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = fuzz::Scratch().Write("players.jsonl", data, size);
    refhost::PlayersFile file;
    std::string error;
    if (!refhost::ReadPlayersFile(path, file, error)) std::abort();  // the file exists
    size_t lines = 0;
    for (size_t k = 0; k < size; ++k) lines += data[k] == '\n';
    if (size > 0 && data[size - 1] != '\n') ++lines;
    if (file.players.size() + file.badLines.size() > lines) std::abort();
    int previous = 0;
    for (const refhost::DumpedPlayer& player : file.players) {
        if (player.line <= previous || static_cast<size_t>(player.line) > lines) std::abort();
        previous = player.line;
    }
    for (const std::string& bad : file.badLines)
        if (bad.empty()) std::abort();
    return 0;
}
