// Reading a players file: lines cut from a bounded buffer, each parsed by
// simdjson into a document that one parser reuses.
#include "designer/impact/PlayersFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstring>

#include <simdjson.h>

#include "designer/shared/QuotedText.h"
#include "platform/CodePage.h"
#include "platform/Files.h"

namespace refhost {
namespace {

// The object, and 64 levels of containers inside its values: deeper is
// refused, so a hostile line cannot make the parser's stack grow without end.
constexpr size_t kMaxDepth = 66;
constexpr size_t kMaxLineBytes = size_t{1} << 20;
constexpr size_t kReadBytes = size_t{1} << 16;
constexpr size_t kFirstCapacity = 4096;

bool Fail(const std::string& why, std::string& error) {
    error = why;
    return false;
}

bool Integer32(const simdjson::dom::element& value, int32_t& out) {
    int64_t parsed = 0;
    if (!value.is_int64() || value.get_int64().get(parsed) != simdjson::SUCCESS) return false;
    if (parsed < INT32_MIN || parsed > INT32_MAX) return false;
    out = static_cast<int32_t>(parsed);
    return true;
}

// A number as an id: integers as written, others in their shortest form.
bool IdText(const simdjson::dom::element& value, std::string& id) {
    if (value.is_string()) {
        id = std::string(value.get_string().value_unsafe());
    } else if (value.is_int64()) {
        id = std::to_string(value.get_int64().value_unsafe());
    } else if (value.is_uint64()) {
        id = std::to_string(value.get_uint64().value_unsafe());
    } else if (value.is_double()) {
        char text[32];
        const auto end = std::to_chars(text, text + sizeof text, value.get_double().value_unsafe()).ptr;
        id.assign(text, end);
    } else {
        return false;
    }
    return true;
}

std::string ParseError(simdjson::error_code code) {
    if (code == simdjson::DEPTH_ERROR) return "the line nests deeper than 64 levels";
    return std::string("the line is not JSON: ") + simdjson::error_message(code);
}

class PlayerLineParser {
public:
    PlayerLineParser() {
        if (parser_.allocate(kFirstCapacity, kMaxDepth) != simdjson::SUCCESS) allocated_ = false;
    }

    bool Parse(const char* text, size_t length, DumpedPlayer& player, std::string& error) {
        if (!allocated_) return Fail("no memory for the JSON parser", error);
        // A line in another encoding than UTF-8 comes from a GBK tool.
        if (!platform::IsWellFormedUtf8(text, length)) {
            const std::string utf8 = DesignerUtf8(std::string_view(text, length));
            return Fields(utf8.data(), utf8.size(), player, error);
        }
        return Fields(text, length, player, error);
    }

private:
    bool Fields(const char* text, size_t length, DumpedPlayer& player, std::string& error) {
        simdjson::dom::element line;
        if (const auto code = parser_.parse(text, length).get(line)) return Fail(ParseError(code), error);
        simdjson::dom::object object;
        if (line.get_object().get(object) != simdjson::SUCCESS) return Fail("the line is not a JSON object", error);
        bool hasLevel = false, hasExp = false, hasId = false;
        for (const simdjson::dom::key_value_pair field : object) {
            if (field.key == "level" || field.key == "exp") {
                const std::string key(field.key);
                bool& seen = key == "level" ? hasLevel : hasExp;
                if (seen) return Fail("\"" + key + "\" is given twice", error);
                seen = true;
                if (!Integer32(field.value, key == "level" ? player.level : player.exp))
                    return Fail("\"" + key + "\" is not a 32-bit integer", error);
            } else if (field.key == "id") {
                if (hasId) return Fail("\"id\" is given twice", error);
                hasId = true;
                if (!IdText(field.value, player.id)) return Fail("\"id\" is not a string or a number", error);
            }
        }
        if (!hasLevel || !hasExp) return Fail(std::string("\"") + (hasLevel ? "exp" : "level") + "\" is missing", error);
        return true;
    }

    simdjson::dom::parser parser_;
    bool allocated_ = true;
};

bool IsBlank(const char* text, size_t length) {
    for (size_t i = 0; i < length; ++i)
        if (text[i] != ' ' && text[i] != '\t' && text[i] != '\r') return false;
    return true;
}

// Cuts the stream into lines; the buffer holds the line at hand and what
// was read after it, never more than one line plus one read.
class LineSplitter {
public:
    explicit LineSplitter(int fd) : fd_(fd) {}

    // The next line without its '\n' (`tooLong`: cut at the limit, the rest
    // skipped); false at the end or on a read error (`Failed()`).
    bool Next(std::string_view& line, bool& tooLong) {
        tooLong = false;
        for (;;) {
            const char* begin = buffer_.data() + start_;
            const char* newline = static_cast<const char*>(std::memchr(begin, '\n', buffer_.size() - start_));
            if (newline != nullptr) {
                line = std::string_view(begin, static_cast<size_t>(newline - begin));
                start_ += line.size() + 1;
                return true;
            }
            if (buffer_.size() - start_ > kMaxLineBytes) return SkipLongLine(line, tooLong);
            if (!Fill()) return false;
            if (ended_) {
                if (start_ == buffer_.size()) return false;
                line = std::string_view(buffer_.data() + start_, buffer_.size() - start_);
                start_ = buffer_.size();
                return true;
            }
        }
    }
    bool Failed() const { return failed_; }

private:
    // Reads more after what is left; `ended_` at the end of the file.
    bool Fill() {
        buffer_.erase(0, start_);
        start_ = 0;
        const size_t kept = buffer_.size();
        buffer_.resize(kept + kReadBytes);
        ssize_t got = 0;
        do {
            got = read(fd_, buffer_.data() + kept, kReadBytes);
        } while (got < 0 && errno == EINTR);
        buffer_.resize(kept + static_cast<size_t>(got < 0 ? 0 : got));
        failed_ = got < 0;
        ended_ = got == 0;
        return !failed_;
    }
    // Drops the rest of a line past the limit, through its '\n'.
    bool SkipLongLine(std::string_view& line, bool& tooLong) {
        tooLong = true;
        line = std::string_view();
        for (;;) {
            const char* begin = buffer_.data() + start_;
            const char* newline = static_cast<const char*>(std::memchr(begin, '\n', buffer_.size() - start_));
            if (newline != nullptr) {
                start_ += static_cast<size_t>(newline - begin) + 1;
                return true;
            }
            start_ = buffer_.size();
            if (!Fill()) return false;
            if (ended_) return true;
        }
    }

    int fd_;
    std::string buffer_;
    size_t start_ = 0;
    bool ended_ = false;
    bool failed_ = false;
};

struct OpenFile {
    int fd;
    ~OpenFile() {
        if (fd >= 0) platform::CloseFile(fd);
    }
};

}  // namespace

bool ParsePlayerLine(const std::string& line, DumpedPlayer& player, std::string& error) {
    return PlayerLineParser().Parse(line.data(), line.size(), player, error);
}

bool StreamPlayersFile(const std::string& path, const PlayersSink& sink, std::string& error) {
    const OpenFile file{platform::OpenRegularFile(path.c_str(), O_RDONLY)};
    if (file.fd < 0) return Fail("cannot read the players file " + path, error);
    PlayerLineParser parser;
    LineSplitter lines(file.fd);
    std::string_view line;
    bool tooLong = false;
    const std::string shownPath = ShownText(path);
    for (int number = 1; lines.Next(line, tooLong); ++number) {
        // A byte order mark (Windows tools write one) is no part of the first object.
        if (number == 1 && line.substr(0, 3) == "\xEF\xBB\xBF") line.remove_prefix(3);
        if (!tooLong && IsBlank(line.data(), line.size())) continue;
        DumpedPlayer player;
        std::string why;
        if (tooLong) why = "the line is longer than " + std::to_string(kMaxLineBytes) + " bytes";
        if (tooLong || !parser.Parse(line.data(), line.size(), player, why)) {
            sink.badLine(shownPath + ":" + std::to_string(number) + ": " + why);
            continue;
        }
        player.line = number;
        if (!sink.player(player)) return false;
    }
    if (lines.Failed()) return Fail("cannot read the players file " + path, error);
    return true;
}

bool ReadPlayersFile(const std::string& path, PlayersFile& file, std::string& error) {
    file = PlayersFile{};
    const PlayersSink sink{[&](const DumpedPlayer& player) { return file.players.push_back(player), true; },
                           [&](const std::string& line) { file.badLines.push_back(line); }};
    return StreamPlayersFile(path, sink, error);
}

}  // namespace refhost
