#include "Utility/LogFile.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>

#include "platform/Files.h"
#include "platform/MessageBox.h"

void CopyBounded(char* destination, size_t size, const char* source) {
    if (size == 0) return;
    if (source == nullptr) source = "";
    const size_t length = std::strlen(source);
    if (length + 1 > size) {
        std::memcpy(destination, source, size - 1);
        destination[size - 1] = '\0';
    } else {
        std::memcpy(destination, source, length + 1);
    }
}

void FormatBounded(char* destination, size_t size, const char* format, ...) {
    if (size == 0) return;
    va_list args;
    va_start(args, format);
    const int written = std::vsnprintf(destination, size, format, args);
    va_end(args);
    if (written < 1 || static_cast<size_t>(written) >= size) destination[size - 1] = '\0';
}

namespace {

uint32_t DateKey(const platform::LocalTime& time) {
    return static_cast<uint32_t>(time.year) * 10000u + time.month * 100u + time.day;
}

std::string FormatStamp(const platform::LocalTime& time) {
    char stamp[256];
    FormatBounded(stamp, sizeof stamp, "[%04d-%02d-%02d %02d:%02d:%02d %03d] ", time.year,
                  time.month, time.day, time.hour, time.minute, time.second,
                  time.milliseconds);
    return stamp;
}

// Opens the log's file by its name as composed; -1 when it cannot or when it
// is not a regular file. An empty name (a log never named, or one whose
// dated file could not be created) opens nothing.
int OpenLogFile(const char* name, int flags) {
    if (name[0] == '\0') return -1;
    return platform::OpenRegularFile(name, flags);
}

}  // namespace

CLogFile::CLogFile() = default;

CLogFile::CLogFile(const char* fileName) { CopyBounded(fileName_, sizeof fileName_, fileName); }

void CLogFile::Open(const char* name, bool dated) {
    dated_ = false;
    prefix_.clear();
    if (!dated) {
        CopyBounded(fileName_, sizeof fileName_, name);
        return;
    }
    dated_ = true;
    prefix_ = name != nullptr ? name : "";
    const platform::LocalTime now = platform::GetLocalTime();
    FormDatedName(now);
    if (!CreateDatedFile()) {
        platform::CreateDirectory("log");
        if (!CreateDatedFile()) {
            // No caller to tell: say it once, and leave a log that refuses
            // every write rather than ending the host's process.
            platform::ShowMessage("Unable open 'log\\*.log'");
            dated_ = false;
            prefix_.clear();
            fileName_[0] = '\0';
            date_ = kNoDate;
            return;
        }
    }
    date_ = DateKey(now);
}

// An existing file is kept as it is: a log opened again within the same
// minute gets the same name, and its entries must not be lost.
bool CLogFile::CreateDatedFile() const {
    const int fd = OpenLogFile(fileName_, O_WRONLY | O_CREAT);
    return fd >= 0 && platform::CloseFile(fd);
}

void CLogFile::FormDatedName(const platform::LocalTime& now) {
    FormatBounded(fileName_, sizeof fileName_, "%s%04d%02d%02d%02d%02d.log", prefix_.c_str(),
                  now.year, now.month, now.day, now.hour, now.minute);
}

// The whole date is compared, so a write on the same day of a later month
// starts a new file too.
void CLogFile::RollOver(const platform::LocalTime& now) {
    if (!dated_ || DateKey(now) == date_) return;
    FormDatedName(now);
    date_ = DateKey(now);
}

const char* CLogFile::GetFileNameAt(const platform::LocalTime& now) {
    RollOver(now);
    return fileName_;
}

// One write per entry: writers of the same file interleave by whole entries.
// A write that stops part way (a full disk) has its part cut off again, so a
// failed append leaves the file as it was.
bool CLogFile::Append(const std::string& bytes) const {
    const int fd = OpenLogFile(fileName_, O_WRONLY | O_CREAT | O_APPEND);
    if (fd < 0) return false;
    const size_t written = platform::WriteUntilFailure(fd, bytes.data(), bytes.size());
    const bool whole = written == bytes.size();
    if (!whole && written > 0) platform::RemoveTail(fd, written);
    const bool closed = platform::CloseFile(fd);
    return whole && closed;
}

bool CLogFile::WriteLine(const char* text) {
    RollOver(platform::GetLocalTime());
    std::string line = text != nullptr ? text : "";
    line += "\r\n";
    return Append(line);
}

bool CLogFile::WriteEntry(const char* text) {
    const platform::LocalTime now = platform::GetLocalTime();
    RollOver(now);
    std::string entry = FormatStamp(now);
    if (text != nullptr) entry += text;
    entry += "\r\n\r\n";
    return Append(entry);
}

int32_t CLogFile::GetFileSize() const {
    const int fd = OpenLogFile(fileName_, O_RDONLY);
    if (fd < 0) return 0;
    const int64_t size = platform::FileSize(fd);
    platform::CloseFile(fd);
    return size > 0 ? static_cast<int32_t>(static_cast<uint32_t>(size)) : 0;
}

bool CLogFile::Clear() const {
    const int fd = OpenLogFile(fileName_, O_WRONLY | O_CREAT | O_TRUNC);
    return fd >= 0 && platform::CloseFile(fd);
}
