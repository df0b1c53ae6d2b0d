// PlayersFile: the players of a live game as a server dumps them, one JSON
// object per line (JSON Lines), for `levelhost impact --players`:
//
//     {"id": "1001", "level": 12, "exp": 9000}
//
// "level" and "exp" are required integers in the signed 32-bit range; "id"
// (a string or a number) names the player in reports, which name a player
// without one by its line; other keys are ignored, whatever their value. Blank lines
// are skipped. A line that is no such object is reported with its number
// and skipped; the rest of the file is still read.
//
// Results own their strings.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

struct DumpedPlayer {
    std::string id;
    int32_t level = 0;
    int32_t exp = 0;
    int line = 0;  // counted from 1
};

struct PlayersFile {
    std::vector<DumpedPlayer> players;
    std::vector<std::string> badLines;  // "players.jsonl:7: \"level\" is missing"
};

// Reads the file. False with `error` set only when it cannot be opened.
bool ReadPlayersFile(const std::string& path, PlayersFile& file, std::string& error);

// One line as above; false with `error` set ("\"level\" is not an integer").
bool ParsePlayerLine(const std::string& line, DumpedPlayer& player, std::string& error);

}  // namespace refhost
