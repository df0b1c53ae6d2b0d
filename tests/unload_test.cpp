// A library built from the module's core that has converted texts is
// unmapped by dlclose: no per-thread state of the code-page layer keeps it
// loaded until the converting thread ends.
#include <dlfcn.h>

#include <gtest/gtest.h>

#include <cstddef>
#include <thread>

namespace {

using ConvertSampleTexts = size_t (*)();

bool IsLoaded(const char* path) {
    void* handle = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    if (handle == nullptr) return false;
    dlclose(handle);
    return true;
}

// Loads the library, converts on the calling thread, unloads it.
void LoadConvertUnload(const char* path) {
    void* library = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << dlerror();
    auto convert = reinterpret_cast<ConvertSampleTexts>(dlsym(library, "ConvertSampleTexts"));
    ASSERT_NE(convert, nullptr) << dlerror();
    EXPECT_EQ(convert(), 2u + 4u + 1u + 4u + 4u);
    EXPECT_EQ(dlclose(library), 0);
}

}  // namespace

TEST(Unload, ConvertingLibraryIsUnmappedByDlclose) {
    const char* path = LEVELMODULE_CONVERTING_LIBRARY;
    ASSERT_FALSE(IsLoaded(path));
    // The main thread lives on after dlclose; so does this one while it checks.
    LoadConvertUnload(path);
    EXPECT_FALSE(IsLoaded(path));
    std::thread worker([path] {
        LoadConvertUnload(path);
        EXPECT_FALSE(IsLoaded(path));
    });
    worker.join();
}
