// KernelCallLog: the reference kernel's optional log of the IKernel calls it
// receives, for tests that check which calls a module makes and in what
// order.
//
// Each entry holds the operation's name and its key arguments as text:
// objects "1.2", narrow text as its bytes, wide text as UTF-8, null texts
// "(null)", floats as %g, bools as 0/1, and one text per entry of a variant
// list. Off by default; while off, Add builds nothing.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "Utility/IVarList.h"
#include "host/ObjectId.h"

namespace refhost {

// One logged call. Text() joins the name and the arguments with single
// blanks: "IncInt 1.2 PlayerExp 5".
struct KernelCall {
    std::string op;
    std::vector<std::string> args;
    std::string Text() const;
};

class KernelCallLog {
public:
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }

    // Logs the call `op` with `args` when the log is on.
    template <typename... Args>
    void Add(const char* op, const Args&... args) {
        if (!enabled_) return;
        KernelCall call{op, {}};
        (Append(call.args, args), ...);
        calls_.push_back(std::move(call));
    }

    // Valid until the next Add or Clear.
    const std::vector<KernelCall>& Calls() const { return calls_; }
    // The texts of the logged calls, in order.
    std::vector<std::string> Texts() const;
    void Clear() { calls_.clear(); }

private:
    using TextList = std::vector<std::string>;
    static void Append(TextList& out, const char* text);
    static void Append(TextList& out, const char16_t* text);
    static void Append(TextList& out, const ObjectId& id);
    static void Append(TextList& out, bool value);
    static void Append(TextList& out, int32_t value);
    static void Append(TextList& out, uint32_t value);
    static void Append(TextList& out, float value);
    static void Append(TextList& out, const IVarList& list);

    bool enabled_ = false;
    std::vector<KernelCall> calls_;
};

}  // namespace refhost
