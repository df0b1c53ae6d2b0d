// Reading a players file: a small JSON reader for one object per line.
#include "designer/impact/PlayersFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>

namespace refhost {
namespace {

// Nesting deeper than this in an ignored value is refused, so a hostile
// line cannot exhaust the stack.
constexpr int kMaxDepth = 64;

struct Scalar {
    enum Kind { String, Number, Other } kind = Other;
    std::string text;  // the decoded string, or the number as written
};

class JsonLineReader {
public:
    explicit JsonLineReader(const std::string& text) : p_(text.data()), end_(p_ + text.size()) {}

    // Calls field(key, value) for each member of the one object on the line.
    template <typename Field>
    bool Object(Field&& field, std::string& error) {
        Blank();
        if (!Take('{')) return Fail("the line is not a JSON object", error);
        Blank();
        if (!Take('}')) {
            do {
                std::string key;
                Scalar value;
                Blank();
                if (!String(key)) return Fail("a key in quotes is expected", error);
                Blank();
                if (!Take(':')) return Fail("':' is expected after \"" + key + "\"", error);
                Blank();
                if (!Value(value, 0)) return Fail("the value of \"" + key + "\" is not JSON", error);
                if (!field(key, value, error)) return false;
                Blank();
            } while (Take(','));
            if (!Take('}')) return Fail("',' or '}' is expected", error);
        }
        Blank();
        return p_ == end_ || Fail("text follows the object", error);
    }

private:
    static bool Fail(const std::string& why, std::string& error) {
        error = why;
        return false;
    }
    void Blank() {
        while (p_ < end_ && (*p_ == ' ' || *p_ == '\t' || *p_ == '\r' || *p_ == '\n')) ++p_;
    }
    bool Take(char c) {
        if (p_ < end_ && *p_ == c) {
            ++p_;
            return true;
        }
        return false;
    }
    bool Word(const char* word) {
        const char* q = p_;
        for (; *word != 0; ++word, ++q)
            if (q >= end_ || *q != *word) return false;
        p_ = q;
        return true;
    }
    static int HexDigit(char c) {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        return -1;
    }
    bool Hex4(unsigned& unit) {
        unit = 0;
        for (int i = 0; i < 4; ++i, ++p_) {
            const int digit = p_ < end_ ? HexDigit(*p_) : -1;
            if (digit < 0) return false;
            unit = unit * 16 + static_cast<unsigned>(digit);
        }
        return true;
    }
    static void AppendUtf8(std::string& out, unsigned code) {
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    bool Escape(std::string& out) {
        const char* simple = "\"\"\\\\//b\bf\fn\nr\rt\t";
        for (const char* s = simple; *s != 0; s += 2) {
            if (Take(s[0])) {
                out += s[1];
                return true;
            }
        }
        unsigned unit = 0;
        if (!Take('u') || !Hex4(unit)) return false;
        if (unit >= 0xD800 && unit < 0xDC00) {  // a pair of UTF-16 units
            unsigned low = 0;
            if (!Word("\\u") || !Hex4(low) || low < 0xDC00 || low >= 0xE000) return false;
            unit = 0x10000 + ((unit - 0xD800) << 10) + (low - 0xDC00);
        } else if (unit >= 0xDC00 && unit < 0xE000) {
            return false;
        }
        AppendUtf8(out, unit);
        return true;
    }
    bool String(std::string& out) {
        if (!Take('"')) return false;
        while (p_ < end_ && *p_ != '"') {
            const unsigned char c = static_cast<unsigned char>(*p_++);
            if (c < 0x20) return false;
            if (c != '\\') {
                out += static_cast<char>(c);
            } else if (!Escape(out)) {
                return false;
            }
        }
        return Take('"');
    }
    bool Digits() {
        const char* start = p_;
        while (p_ < end_ && *p_ >= '0' && *p_ <= '9') ++p_;
        return p_ > start;
    }
    bool Number(std::string& out) {
        const char* start = p_;
        Take('-');
        if (!Take('0') && !Digits()) return false;
        if (Take('.') && !Digits()) return false;
        if (Take('e') || Take('E')) {
            if (!Take('+')) Take('-');
            if (!Digits()) return false;
        }
        out.assign(start, p_);
        return true;
    }
    bool Value(Scalar& value, int depth) {
        if (p_ >= end_ || depth > kMaxDepth) return false;
        if (*p_ == '"') {
            value.kind = Scalar::String;
            return String(value.text);
        }
        if (*p_ == '-' || (*p_ >= '0' && *p_ <= '9')) {
            value.kind = Scalar::Number;
            return Number(value.text);
        }
        value.kind = Scalar::Other;
        if (Word("true") || Word("false") || Word("null")) return true;
        const char close = *p_ == '{' ? '}' : *p_ == '[' ? ']' : 0;
        if (close == 0) return false;
        ++p_;
        Blank();
        if (Take(close)) return true;
        do {
            Scalar ignored;
            Blank();
            if (close == '}') {
                std::string key;
                if (!String(key)) return false;
                Blank();
                if (!Take(':')) return false;
                Blank();
            }
            if (!Value(ignored, depth + 1)) return false;
            Blank();
        } while (Take(','));
        return Take(close);
    }

    const char* p_;
    const char* end_;
};

// A JSON number that is a whole number in the signed 32-bit range.
bool Integer32(const Scalar& value, int32_t& out) {
    if (value.kind != Scalar::Number || value.text.find_first_of(".eE") != std::string::npos)
        return false;
    errno = 0;
    const long long parsed = std::strtoll(value.text.c_str(), nullptr, 10);
    if (errno != 0 || parsed < INT32_MIN || parsed > INT32_MAX) return false;
    out = static_cast<int32_t>(parsed);
    return true;
}

}  // namespace

bool ParsePlayerLine(const std::string& line, DumpedPlayer& player, std::string& error) {
    bool hasLevel = false, hasExp = false, hasId = false;
    const auto field = [&](const std::string& key, const Scalar& value, std::string& why) {
        if (key == "level" || key == "exp") {
            bool& seen = key == "level" ? hasLevel : hasExp;
            if (seen) return (why = "\"" + key + "\" is given twice"), false;
            seen = true;
            if (!Integer32(value, key == "level" ? player.level : player.exp))
                return (why = "\"" + key + "\" is not a 32-bit integer"), false;
        } else if (key == "id") {
            if (hasId) return (why = "\"id\" is given twice"), false;
            hasId = true;
            if (value.kind == Scalar::Other) return (why = "\"id\" is not a string or a number"), false;
            player.id = value.text;
        }
        return true;
    };
    if (!JsonLineReader(line).Object(field, error)) return false;
    if (!hasLevel || !hasExp) {
        error = std::string("\"") + (hasLevel ? "exp" : "level") + "\" is missing";
        return false;
    }
    return true;
}

bool ReadPlayersFile(const std::string& path, PlayersFile& file, std::string& error) {
    file = PlayersFile{};
    struct stat info;
    std::ifstream stream(path, std::ios::binary);
    if (!stream || stat(path.c_str(), &info) != 0 || S_ISDIR(info.st_mode)) {
        error = "cannot read the players file " + path;
        return false;
    }
    int number = 0;
    for (std::string line; std::getline(stream, line);) {
        // A byte order mark (Windows tools write one) is no part of the first object.
        if (++number == 1 && line.compare(0, 3, "\xEF\xBB\xBF") == 0) line.erase(0, 3);
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        DumpedPlayer player;
        std::string why;
        if (!ParsePlayerLine(line, player, why)) {
            file.badLines.push_back(path + ":" + std::to_string(number) + ": " + why);
            continue;
        }
        player.line = number;
        file.players.push_back(player);
    }
    if (stream.bad()) {
        error = "cannot read the players file " + path;
        return false;
    }
    return true;
}

}  // namespace refhost
