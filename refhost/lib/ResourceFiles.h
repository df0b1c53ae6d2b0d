// Files of the resource folder for scenarios (host.write_file, host.read_file):
// a scenario names a file by its path relative to the resource folder, and
// nothing outside that folder can be reached, whatever the name says.
#pragma once

#include <string>

namespace refhost {

// The full path of `relative` below `folder`, with the links on it followed,
// or false with `error` set when the name is empty, absolute, holds a NUL,
// has a part too long for a file name, or leads out of the folder (a ".."
// part, or a link inside the folder that points out of it, whether or not
// what it points at exists). '\' counts as '/'.
bool ResolveResourceFile(const std::string& folder, const std::string& relative, std::string& full,
                         std::string& error);

// Makes the file hold exactly `text`, creating the folders on its way; the
// old content stays whole until the new one is complete (written beside it,
// then renamed over it). False with `error` set when it cannot.
bool WriteResourceFile(const std::string& folder, const std::string& relative,
                       const std::string& text, std::string& error);

// The file's whole content in `text`; `exists` false when there is no file.
// False with `error` set for a name that leaves the folder or a file that
// exists but cannot be read (a folder or FIFO included).
bool ReadResourceFile(const std::string& folder, const std::string& relative, std::string& text,
                      bool& exists, std::string& error);

// Copies `folder` (links followed) into a new folder under the system's
// temporary folder (TMPDIR) and sets `copy` to it, with a trailing '/'.
// False with `error` set, and nothing left behind, when it cannot.
bool CopyResourceFolder(const std::string& folder, std::string& copy, std::string& error);

}  // namespace refhost
