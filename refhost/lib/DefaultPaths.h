// Where levelhost looks for the module and the sample resources when none
// are named: relative to its own executable, as the install lays them out
// (bin/levelhost, lib/libLevelModule.so.1, share/levelmodule/). The build
// tree mirrors that layout beside levelhost, so both trees work and no
// build-tree path is compiled in.
#pragma once

#include <string>

namespace refhost {

// The folder of the running executable, with a trailing '/'; "" when the
// system cannot tell.
std::string ExecutableFolder();

// `relative` resolved against ExecutableFolder().
std::string BesideExecutable(const std::string& relative);

// The module library and the resource folder (with a trailing '/') used
// when the command line names none.
std::string DefaultModulePath();
std::string DefaultResourceFolder();

}  // namespace refhost
