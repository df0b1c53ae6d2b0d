// ScriptEngine: the reference kernel's Lua 5.4 scripts.
//
// One Lua state per kernel. Each script file is loaded once, from the
// resource directory, into an environment of its own whose reads fall back
// to the globals; the functions a file defines live in its environment.
// Script names are resource-relative paths with '\' mapped to '/', so
// "Player\Player.lua" and "Player/Player.lua" name the same script.
// DeclareFunction puts a C function into the globals, callable from every
// script. Objects are a userdata type with == and tostring "first.second".
//
// Lua errors never unwind through C++ frames: every call into Lua runs under
// lua_pcall, and the C functions called from Lua raise their errors only
// after their C++ locals are gone. An error becomes a script_error event.
//
// Values across the boundary: an int list entry becomes a Lua integer, an
// int64 an integer, a float a Lua float, a narrow string its bytes, a wide
// string UTF-8, an object the object userdata. Back from Lua: an integer
// becomes an int entry (an int64 entry when it does not fit 32 bits), a float
// a float entry, a string a string entry, a boolean an int 0/1, an object an
// object entry; nil (or a table, a function) ends the results. So a script
// that must answer a float returns 2.0, not 2. A declared function's
// ReturnInt reaches Lua as an integer, its ReturnBool as a boolean.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "host/IKernel.h"
#include "refhost/lib/Value.h"

struct lua_State;

namespace refhost {

class Kernel;

// The kernel's script-call context: what a declared function is called with.
// Two kinds: a call from Lua, and a call from C++ (Kernel::CallFunction).
class ScriptCallContext : public IScriptContext {
public:
    explicit ScriptCallContext(Kernel& kernel) : kernel_(kernel) {}
    IKernel* GetKernel() override;

    virtual int ArgCount() const = 0;
    // The argument (1-based) as a value; None when out of range.
    virtual Value Arg(int index) const = 0;
    // True only for an integer (a Lua integer, an int list entry).
    virtual bool ArgIsInt(int index) const = 0;
    void AddResult(const Value& value) { results_.push_back(value); }
    const std::vector<Value>& Results() const { return results_; }

protected:
    ~ScriptCallContext() = default;

private:
    Kernel& kernel_;
    std::vector<Value> results_;
};

class ScriptEngine {
public:
    explicit ScriptEngine(Kernel& kernel);
    ~ScriptEngine();
    ScriptEngine(const ScriptEngine&) = delete;
    ScriptEngine& operator=(const ScriptEngine&) = delete;

    lua_State* State() { return L_; }

    // Each call into Lua (a load, a function, a chunk) that runs more than
    // `limit` VM instructions, the calls it makes into Lua through the host
    // included, fails with a Lua error, as an endless loop would otherwise
    // hang the host; 0 (the default) sets no limit.
    void SetInstructionLimit(int limit);
    struct CallBudget;  // the limit and the calls running

    bool Declare(const char* name, ScriptFunction func);
    ScriptFunction FindDeclared(const char* name) const;

    // Loads the file once (true when it is loaded afterwards). A missing file
    // gives false quietly; a syntax or run error also records a script_error.
    bool Load(const char* file);
    bool LoadText(const char* file, const std::string& code);
    bool IsLoaded(const char* file) const;
    bool HasFunction(const char* file, const char* function);
    // Calls file:function (loading the file first when needed).
    bool Run(const char* file, const char* function, const IVarList& args, int resultCount,
             IVarList* results);
    // Runs a chunk in a fresh environment; results appended as above.
    // `error` (when not null) receives the Lua message of a failure, which
    // is also recorded as a script_error unless recordError is false.
    bool RunChunk(const std::string& code, const std::string& chunkName, IVarList* results,
                  std::string* error, bool recordError = true);
    // Sets a global (the scenario's `host` table is installed this way by
    // pushing it first): pops the top of the stack into _G[name].
    void SetGlobalFromTop(const char* name);

    // Lua helpers shared with the scenario API.
    static void PushObject(lua_State* L, const ObjectId& id);
    static bool ToObject(lua_State* L, int index, ObjectId* id);
    static void PushValue(lua_State* L, const Value& value);
    // The value at index converted as results are; None for nil and others.
    static Value ToValue(lua_State* L, int index);

    Kernel& GetKernel() { return kernel_; }

private:
    bool LoadChunk(const std::string& name, const std::string& code, const std::string& chunkName);
    void RecordError(const std::string& message);
    // "cannot run name:function: why", built only when the transcript is on.
    void RecordRunError(std::string_view name, const char* function, const char* why);
    // Whether the environment (a registry ref) holds a function of that name.
    bool EnvironmentHasFunction(int ref, const char* function);
    bool PushArgsAndCall(const IVarList& args, int ref, const char* function, int wanted,
                         std::string& error);

    Kernel& kernel_;
    std::unique_ptr<CallBudget> budget_;
    lua_State* L_ = nullptr;
    // Keyed by name and found by any text view (std::less<>), so running a
    // script looks it up without building a string.
    std::map<std::string, int, std::less<>> environments_;  // script name -> registry ref
    std::map<std::string, ScriptFunction, std::less<>> declared_;
    bool lastLoadReported_ = false;  // the last failed load recorded its error
};

}  // namespace refhost
