// FuzzFiles: a scratch directory for targets whose input is a file's
// contents. The directory is made once per process under the system's
// temporary directory and removed with its content at exit.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace fuzz {

// The scratch directory, with a trailing '/'.
const std::string& ScratchDir();
// Writes the bytes to ScratchDir() + relative (parent directories created)
// and returns the full path. Aborts when the file cannot be written: a
// target that runs on no file tests nothing.
std::string WriteScratchFile(const std::string& relative, const void* data, size_t size);
std::string WriteScratchFile(const std::string& relative, const std::string& content);
// Copies a file of the source tree into the scratch directory.
std::string CopyToScratch(const std::string& sourceRelative, const std::string& relative);

}  // namespace fuzz
