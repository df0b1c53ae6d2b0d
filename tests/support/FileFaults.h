// FileFaults: makes the platform's file calls (platform/FileCalls.h) fail
// from the N-th one on, as a disk that fills up or goes away does, so a test
// can sweep N over an operation and check every outcome.
//
// While an object lives, the calls are counted from 1; the call numbered
// `failAt` and every later one fails: open, fsync and rename answer -1 and do
// nothing, close releases the descriptor and answers -1, and the first failing
// write of more than one byte writes half of its bytes and reports that short
// count (what a filling disk gives before it says it is full), the later ones
// answer -1. A `failAt` of 0 fails nothing and only counts. The destructor
// puts the system's calls back. One object at a time, on one thread.
#pragma once

#include <cstddef>

namespace testsupport {

class FileFaults {
public:
    explicit FileFaults(size_t failAt);
    FileFaults(const FileFaults&) = delete;
    FileFaults& operator=(const FileFaults&) = delete;
    ~FileFaults();

    // The calls made so far.
    size_t Calls() const;
    // True once the call numbered `failAt` was reached.
    bool Failed() const;
};

// Runs `attempt(failAt)` for failAt = 1, 2, ... until a run reaches no
// failing call (the operation made fewer calls), with `before()` run ahead
// of each to put the files back. Returns the number of calls of that last,
// undisturbed run.
template <typename Before, typename Attempt>
size_t SweepFileFaults(Before&& before, Attempt&& attempt) {
    for (size_t failAt = 1;; ++failAt) {
        before();
        FileFaults faults(failAt);
        attempt(failAt, faults);
        if (!faults.Failed()) return faults.Calls();
    }
}

}  // namespace testsupport
