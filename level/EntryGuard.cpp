#include "level/EntryGuard.h"

#include <cstdio>
#include <exception>
#include <new>

#include "platform/MessageBox.h"

namespace level {

namespace {

// What the exception being handled says; no allocation.
const char* CaughtReason() noexcept {
    try {
        throw;
    } catch (const std::bad_alloc&) {
        return "out of memory";
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void ReportCaught(IKernel* kernel, const char* where) noexcept {
    // A fixed buffer: the report must not need the memory that ran out.
    char line[256];
    std::snprintf(line, sizeof line, "[Error]%s: %s; the call failed", where, CaughtReason());
    try {
        if (kernel != nullptr)
            kernel->Echo(line);
        else
            platform::ShowMessage(line);
    } catch (...) {
        // The kernel could not take the report either; the answer still says it failed.
    }
}

}  // namespace level
