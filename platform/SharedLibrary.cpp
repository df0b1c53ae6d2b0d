/*
 * Wraps dlopen, dlsym and dlclose around one owned handle, keeping the last failure's text for
 * Error(); Load first unloads any library already held.
 */
#include "platform/SharedLibrary.h"

#include <dlfcn.h>

namespace platform {

namespace {
std::string LastDlError() {
    const char* text = dlerror();
    return text ? text : "unknown error";
}
}  // namespace

bool SharedLibrary::Load(const std::string& path) {
    Unload();
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) error_ = LastDlError();
    return handle_ != nullptr;
}

void SharedLibrary::Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

void* SharedLibrary::Symbol(const char* name) {
    if (handle_ == nullptr) {
        error_ = "library not loaded";
        return nullptr;
    }
    // Clears any earlier dlerror text, so a null address reports this lookup's own error.
    dlerror();
    void* address = dlsym(handle_, name);
    if (address == nullptr) error_ = LastDlError();
    return address;
}

}  // namespace platform
