// PlayersFile: the players of a live game as a server dumps them, one JSON
// object per line (JSON Lines), for `levelhost impact --players`:
//
//     {"id": "1001", "level": 12, "exp": 9000}
//
// "level" and "exp" are required integers in the signed 32-bit range; "id"
// (a string or a number) names the player in reports, which name a player
// without one by its line; other keys are ignored, whatever their value
// (nested at most 64 deep). Blank lines are skipped. A line that is no such
// object is reported with its number and skipped; the rest of the file is
// still read. A line that is not UTF-8 is read as GBK.
//
// The file is read as it streams by (a line at most 1 MiB): nothing of it is
// kept but the line at hand. Results own their strings.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace refhost {

struct DumpedPlayer {
    std::string id;
    int32_t level = 0;
    int32_t exp = 0;
    int line = 0;  // counted from 1
};

// What reading a players file calls: `player` for each player read (false
// stops the reading), `badLine` for each line skipped, with its message
// ("players.jsonl:7: \"level\" is missing").
struct PlayersSink {
    std::function<bool(const DumpedPlayer&)> player;
    std::function<void(const std::string&)> badLine;
};

// Reads the file through `sink`. False with `error` set when it cannot be
// opened or read; false also when `sink.player` stopped it (`error` is then
// the sink's to tell).
bool StreamPlayersFile(const std::string& path, const PlayersSink& sink, std::string& error);

struct PlayersFile {
    std::vector<DumpedPlayer> players;
    std::vector<std::string> badLines;
};

// The whole file in memory (small files, tests). False with `error` set
// only when it cannot be opened or read.
bool ReadPlayersFile(const std::string& path, PlayersFile& file, std::string& error);

// One line as above; false with `error` set ("\"level\" is not an integer").
bool ParsePlayerLine(const std::string& line, DumpedPlayer& player, std::string& error);

}  // namespace refhost
