// EntryGuard: no exception leaves the module. Every entry point the host
// calls (the module's interface operations, class and property callbacks,
// script functions, the factory's Create) runs its body through Guarded: an
// exception the body lets out (std::bad_alloc above all, from the module or
// from a kernel call made in the body) is caught there, said in one Echo
// line, and the entry point answers its failure value. A host whose script
// engine is C, or that does not catch, would otherwise terminate.
#pragma once

#include "host/IKernel.h"

namespace level {

// Says why `where` failed, in one line: on the kernel's Echo, or on standard
// error when there is no kernel. Call only inside a catch block. Never throws.
void ReportCaught(IKernel* kernel, const char* where) noexcept;

// body() when it returns; `failed` when it throws.
template <typename Result, typename Body>
Result Guarded(IKernel* kernel, const char* where, Result failed, Body&& body) noexcept {
    try {
        return body();
    } catch (...) {
        ReportCaught(kernel, where);
        return failed;
    }
}

}  // namespace level
