// LogFile: a plain-text log file, and the two bounded string helpers it uses.
//
// A CLogFile names one file: either a fixed name, or a dated name
// "<prefix>YYYYMMDDhhmm.log" that moves to a new file when the local date
// changes. The file is never held open: each write opens it, appends one
// entry and closes it again, so entries of several writers interleave whole.
// Only regular files are written or measured: a name that points at a
// folder, a FIFO or a device fails at once (false, or a size of 0).
// Bytes are written as given; no character-set conversion takes place.
//
// The object owns its copy of the prefix and its file name buffer. The
// pointer GetFileName returns stays valid until the next Open, write or
// GetFileNameAt of the same object (a dated name may roll over) or its
// destruction. Not thread-safe: one object belongs to one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Time.h"

// Copies `source` into `destination` of `size` bytes, cutting it to size - 1
// bytes and terminating it when it does not fit. A size of 0 writes nothing;
// a null source counts as "".
void CopyBounded(char* destination, size_t size, const char* source);

// snprintf into `destination` of `size` bytes; the result is always
// terminated and holds the output cut to size - 1 bytes. A size of 0 writes
// nothing.
void FormatBounded(char* destination, size_t size, const char* format, ...)
    __attribute__((format(printf, 3, 4)));

class CLogFile {
public:
    static constexpr size_t kFileNameSize = 512;  // 511 characters and the NUL

    CLogFile();
    // A fixed name, cut to 511 characters.
    explicit CLogFile(const char* fileName);

    // Replaces the naming mode. A fixed name (dated false) is copied, cut to
    // 511 characters. A dated name takes `name` as the prefix, forms the file
    // name from the local time and creates that file (an existing one is kept
    // whole: a log opened again within the same minute gets the same name, and
    // no entry may be lost); when the file cannot be created, the directory "log" is created and the file
    // tried once more. If that fails too, the line "Unable open 'log\*.log'"
    // goes to standard error and the log is left without a file name, so
    // every later write returns false until the next Open.
    void Open(const char* name, bool dated);

    const char* GetFileName() const { return fileName_; }
    // The file name for the local time `now`, rolling a dated name over to a
    // new file when the date of `now` differs from the current file's date.
    const char* GetFileNameAt(const platform::LocalTime& now);

    // Appends `text` and CR LF. False when the file cannot be opened or the
    // bytes cannot all be written; a failed append leaves the file as it was
    // (the part of the entry that went out is cut off again), except when
    // only the close fails, after the whole entry is in.
    bool WriteLine(const char* text);
    // Appends "[YYYY-MM-DD hh:mm:ss mmm] ", `text` and CR LF CR LF; the
    // same results as WriteLine.
    bool WriteEntry(const char* text);

    // The size of the file in bytes (the low 32 bits); 0 when it cannot be
    // opened or is not a regular file. No roll-over.
    int32_t GetFileSize() const;
    // Empties the file, creating it when absent; false when it cannot be
    // opened. No roll-over.
    bool Clear() const;

private:
    static constexpr uint32_t kNoDate = 0xFFFFFFFFu;

    void FormDatedName(const platform::LocalTime& now);
    bool CreateDatedFile() const;
    void RollOver(const platform::LocalTime& now);
    bool Append(const std::string& bytes) const;

    bool dated_ = false;
    std::string prefix_;       // the dated name's beginning; unused when !dated_
    uint32_t date_ = kNoDate;  // YYYYMMDD of the current dated name
    char fileName_[kFileNameSize] = {};
};
