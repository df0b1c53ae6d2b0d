// SharedLibrary: loads a shared library and resolves its symbols (dlopen).
// Owns the handle: the library is unloaded when the object is destroyed,
// which runs the library's static destructors.
#pragma once

#include <string>

namespace platform {

class SharedLibrary {
public:
    SharedLibrary() = default;
    SharedLibrary(const SharedLibrary&) = delete;
    SharedLibrary& operator=(const SharedLibrary&) = delete;
    ~SharedLibrary() { Unload(); }

    // False with Error() set when the library cannot be loaded.
    bool Load(const std::string& path);
    void Unload();
    bool IsLoaded() const { return handle_ != nullptr; }
    // The symbol's address, or null with Error() set.
    void* Symbol(const char* name);
    const std::string& Error() const { return error_; }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace platform
