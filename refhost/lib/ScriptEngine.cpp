#include "refhost/lib/ScriptEngine.h"

#include <lua.hpp>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/Files.h"
#include "refhost/lib/Kernel.h"

namespace refhost {

namespace {

constexpr const char* kObjectMeta = "refhost.object";
constexpr int kMaxResults = 64;
constexpr size_t kNameBuffer = 256;

// A script's key: its name with platform::NativePath's separators, in the
// caller's buffer when it fits.
std::string_view ScriptKey(const char* file, char (&buffer)[kNameBuffer], std::string& spill) {
    return platform::NativePathView(file, buffer, kNameBuffer, spill);
}

// ---- Protected calls ------------------------------------------------------------
// Every stretch of Lua work runs in a C function under lua_pcall, so a Lua
// error unwinds only to that pcall. The work functions hold no C++ object
// with a destructor while they call Lua.

template <class Work>
int Trampoline(lua_State* L) {
    Work* work = static_cast<Work*>(lua_touserdata(L, 1));
    lua_remove(L, 1);
    return (*work)(L);
}

}  // namespace

// The engine's instruction limit, reached from the hook through the
// state's extra space. Calls nest (a scenario calls the module, which runs
// a script): the limit counts from the outermost call.
struct ScriptEngine::CallBudget {
    int limit = 0;  // 0: none
    int depth = 0;  // protected calls running, nested ones included
};

namespace {

ScriptEngine::CallBudget& BudgetOf(lua_State* L) {
    return **static_cast<ScriptEngine::CallBudget**>(lua_getextraspace(L));
}

// The instruction limit's hook: the outermost call has run the whole limit.
// Every call still running fails at its next instruction too, so a loop
// that calls in gets no fresh budget from an inner call's error.
void RanTooLong(lua_State* L, lua_Debug*) {
    lua_sethook(L, &RanTooLong, LUA_MASKCOUNT, 1);
    luaL_error(L, "the script ran %d instructions without returning (an endless loop?)",
               BudgetOf(L).limit);
}

// Runs work(L) protected; its results stay on the stack above `base`
// (the caller reads them and resets the stack). On error the message goes
// to `error` and the stack is reset. An outermost call starts a fresh
// instruction limit.
template <class Work>
bool Protected(lua_State* L, Work& work, int base, std::string* error) {
    ScriptEngine::CallBudget& budget = BudgetOf(L);
    if (budget.depth == 0 && budget.limit > 0) lua_sethook(L, &RanTooLong, LUA_MASKCOUNT, budget.limit);
    ++budget.depth;
    lua_pushcfunction(L, &Trampoline<Work>);
    lua_pushlightuserdata(L, &work);
    const bool ok = lua_pcall(L, 1, LUA_MULTRET, 0) == LUA_OK;
    --budget.depth;
    if (ok) return true;
    if (error != nullptr) {
        const char* message = lua_type(L, -1) == LUA_TSTRING ? lua_tostring(L, -1) : nullptr;
        *error = message != nullptr ? message : "error object is not a string";
    }
    lua_settop(L, base);
    return false;
}

// ---- Objects --------------------------------------------------------------------

int ObjectEquals(lua_State* L) {
    ObjectId a, b;
    const bool same = ScriptEngine::ToObject(L, 1, &a) && ScriptEngine::ToObject(L, 2, &b) && a == b;
    lua_pushboolean(L, same ? 1 : 0);
    return 1;
}

int ObjectToString(lua_State* L) {
    ObjectId id;
    ScriptEngine::ToObject(L, 1, &id);
    lua_pushfstring(L, "%d.%d", static_cast<int>(static_cast<int32_t>(id.first)),
                    static_cast<int>(static_cast<int32_t>(id.second)));
    return 1;
}

// ---- Declared functions called from Lua ---------------------------------------

// Arguments straight from the Lua stack of the call.
class LuaCallContext final : public ScriptCallContext {
public:
    LuaCallContext(Kernel& kernel, lua_State* L) : ScriptCallContext(kernel), L_(L), count_(lua_gettop(L)) {}
    int ArgCount() const override { return count_; }
    Value Arg(int index) const override {
        if (index < 1 || index > count_) return Value();
        return ScriptEngine::ToValue(L_, index);
    }
    // An int argument is a Lua integer within 32 bits: a larger one would
    // reach the module cut to its low bits. A boolean is the int 1 or 0, as
    // Arg reads it ("zo_reload_level_table(true)").
    bool ArgIsInt(int index) const override {
        if (index < 1 || index > count_) return false;
        if (lua_isboolean(L_, index)) return true;
        if (!lua_isinteger(L_, index)) return false;
        const lua_Integer value = lua_tointeger(L_, index);
        return value >= INT32_MIN && value <= INT32_MAX;
    }

private:
    lua_State* L_;
    int count_;
};

struct DeclaredFunction {
    ScriptFunction func;
};

// Results of a declared function are ints (ReturnInt) and booleans
// (ReturnBool); they are pushed from this plain array once the C++ scope is
// over, so no Lua error can skip a destructor.
struct PlainResults {
    int count = 0;
    bool isBool[8];
    lua_Integer values[8];
};

int CallDeclared(lua_State* L) {
    auto* declared = static_cast<DeclaredFunction*>(lua_touserdata(L, lua_upvalueindex(1)));
    auto* engine = static_cast<ScriptEngine*>(lua_touserdata(L, lua_upvalueindex(2)));
    PlainResults results;
    bool failed = false;
    try {
        LuaCallContext context(engine->GetKernel(), L);
        declared->func(&context);
        for (const Value& value : context.Results()) {
            if (results.count == 8) break;
            results.isBool[results.count] = value.type == VTYPE_BOOL;
            results.values[results.count++] = value.i;
        }
    } catch (...) {
        failed = true;
    }
    if (failed) return luaL_error(L, "a declared function failed: out of memory");
    for (int k = 0; k < results.count; ++k) {
        if (results.isBool[k]) {
            lua_pushboolean(L, results.values[k] != 0);
        } else {
            lua_pushinteger(L, results.values[k]);
        }
    }
    return results.count;
}

}  // namespace

// ---- Construction ---------------------------------------------------------------

void ScriptEngine::SetInstructionLimit(int limit) {
    budget_->limit = std::max(limit, 0);
    if (limit > 0)
        lua_sethook(L_, &RanTooLong, LUA_MASKCOUNT, limit);
    else
        lua_sethook(L_, nullptr, 0, 0);
}

ScriptEngine::ScriptEngine(Kernel& kernel)
    : kernel_(kernel), budget_(std::make_unique<CallBudget>()), L_(luaL_newstate()) {
    if (L_ == nullptr) throw std::bad_alloc();
    *static_cast<CallBudget**>(lua_getextraspace(L_)) = budget_.get();
    auto setup = [](lua_State* L) {
        luaL_openlibs(L);
        luaL_newmetatable(L, kObjectMeta);
        lua_pushcfunction(L, &ObjectEquals);
        lua_setfield(L, -2, "__eq");
        lua_pushcfunction(L, &ObjectToString);
        lua_setfield(L, -2, "__tostring");
        lua_pushstring(L, "object");
        lua_setfield(L, -2, "__name");
        lua_pop(L, 1);
        return 0;
    };
    if (!Protected(L_, setup, 0, nullptr)) {
        lua_close(L_);
        throw std::bad_alloc();
    }
}

ScriptEngine::~ScriptEngine() { lua_close(L_); }

// ---- Lua values -----------------------------------------------------------------

void ScriptEngine::PushObject(lua_State* L, const ObjectId& id) {
    void* memory = lua_newuserdatauv(L, sizeof(ObjectId), 0);
    std::memcpy(memory, &id, sizeof id);
    luaL_setmetatable(L, kObjectMeta);
}

bool ScriptEngine::ToObject(lua_State* L, int index, ObjectId* id) {
    void* memory = luaL_testudata(L, index, kObjectMeta);
    if (memory == nullptr) return false;
    std::memcpy(id, memory, sizeof *id);
    return true;
}

void ScriptEngine::PushValue(lua_State* L, const Value& value) {
    switch (value.type) {
    case VTYPE_INT:
    case VTYPE_INT64: lua_pushinteger(L, value.i); break;
    case VTYPE_FLOAT: lua_pushnumber(L, value.f); break;
    case VTYPE_STRING:
    case VTYPE_USERDATA: lua_pushlstring(L, value.s.data(), value.s.size()); break;
    case VTYPE_WIDESTR: {
        // Callers convert wide text beforehand (Utf16ToUtf8) where they can;
        // this path is for values read back from the kernel.
        const std::string utf8 = Utf16ToUtf8(value.w);
        lua_pushlstring(L, utf8.data(), utf8.size());
        break;
    }
    case VTYPE_OBJECT: PushObject(L, value.o); break;
    default: lua_pushnil(L); break;
    }
}

Value ScriptEngine::ToValue(lua_State* L, int index) {
    switch (lua_type(L, index)) {
    case LUA_TNUMBER:
        if (lua_isinteger(L, index)) {
            const lua_Integer v = lua_tointeger(L, index);
            if (v >= INT32_MIN && v <= INT32_MAX) return Value::Int(static_cast<int32_t>(v));
            return Value::Int64(v);
        }
        return Value::Float(static_cast<float>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        return Value::String(std::string(text, length));
    }
    case LUA_TBOOLEAN: return Value::Int(lua_toboolean(L, index) ? 1 : 0);
    case LUA_TUSERDATA: {
        ObjectId id;
        if (ToObject(L, index, &id)) return Value::Object(id);
        return Value();
    }
    default: return Value();
    }
}

namespace {

// The UTF-8 forms of the wide-text arguments, in order: converted before
// entering Lua, where no C++ object may be built. Usually none.
std::vector<std::string> WideArgsAsUtf8(const IVarList& args) {
    std::vector<std::string> out;
    for (uint64_t k = 0; k < args.GetCount(); ++k) {
        if (args.GetType(k) == VTYPE_WIDESTR) {
            const char16_t* text = args.WideStrVal(k);
            out.push_back(Utf16ToUtf8(text != nullptr ? text : u""));
        }
    }
    return out;
}

// Pushes entry k of a list as PushValue pushes Value::FromList(args, k),
// reading the list in place; wide text comes from `nextWide`.
void PushListEntry(lua_State* L, const IVarList& args, uint64_t k, const std::string*& nextWide) {
    switch (args.GetType(k)) {
    case VTYPE_INT: lua_pushinteger(L, args.IntVal(k)); break;
    case VTYPE_INT64: lua_pushinteger(L, args.Int64Val(k)); break;
    case VTYPE_FLOAT: lua_pushnumber(L, args.FloatVal(k)); break;
    case VTYPE_STRING: {
        const char* text = args.StringVal(k);
        lua_pushstring(L, text != nullptr ? text : "");
        break;
    }
    case VTYPE_WIDESTR: {
        const std::string& utf8 = *nextWide++;
        lua_pushlstring(L, utf8.data(), utf8.size());
        break;
    }
    case VTYPE_OBJECT: ScriptEngine::PushObject(L, args.ObjectVal(k)); break;
    case VTYPE_USERDATA: {
        uint64_t size = 0;
        const void* data = args.UserDataVal(k, size);
        if (data == nullptr) size = 0;
        lua_pushlstring(L, data != nullptr ? static_cast<const char*>(data) : "", size);
        break;
    }
    default: lua_pushnil(L); break;
    }
}

// Appends the Lua values from `first` to the top, up to `limit`, stopping at
// the first nil or value of no list type.
void AppendResults(lua_State* L, int first, int limit, IVarList* results) {
    if (results == nullptr) return;
    const int top = lua_gettop(L);
    for (int index = first, added = 0; index <= top && added < limit; ++index, ++added) {
        const Value value = ScriptEngine::ToValue(L, index);
        if (value.type == VTYPE_NONE) break;
        value.AppendTo(*results);
    }
}

}  // namespace

// ---- Declarations ---------------------------------------------------------------

bool ScriptEngine::Declare(const char* name, ScriptFunction func) {
    if (name == nullptr || *name == 0 || func == nullptr) return false;
    declared_[name] = func;
    auto work = [&](lua_State* L) {
        auto* declared =
            static_cast<DeclaredFunction*>(lua_newuserdatauv(L, sizeof(DeclaredFunction), 0));
        declared->func = func;
        lua_pushlightuserdata(L, this);
        lua_pushcclosure(L, &CallDeclared, 2);
        lua_setglobal(L, name);
        return 0;
    };
    const int base = lua_gettop(L_);
    const bool ok = Protected(L_, work, base, nullptr);
    lua_settop(L_, base);
    return ok;
}

ScriptFunction ScriptEngine::FindDeclared(const char* name) const {
    if (name == nullptr) return nullptr;
    auto it = declared_.find(std::string_view(name));
    return it == declared_.end() ? nullptr : it->second;
}

void ScriptEngine::SetGlobalFromTop(const char* name) { lua_setglobal(L_, name); }

// ---- Loading --------------------------------------------------------------------

void ScriptEngine::RecordError(const std::string& message) {
    kernel_.GetTranscript().RecordText(EventKind::ScriptError, message);
}

bool ScriptEngine::LoadChunk(const std::string& name, const std::string& code,
                             const std::string& chunkName) {
    int ref = LUA_NOREF;
    auto work = [&](lua_State* L) {
        if (luaL_loadbufferx(L, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
            return lua_error(L);
        }
        lua_newtable(L);  // the script's environment; reads fall back to _G
        lua_newtable(L);
        lua_pushglobaltable(L);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_pushvalue(L, -1);
        lua_setupvalue(L, -3, 1);  // the chunk's _ENV
        lua_insert(L, -2);         // env, chunk
        lua_call(L, 0, 0);
        ref = luaL_ref(L, LUA_REGISTRYINDEX);
        return 0;
    };
    const int base = lua_gettop(L_);
    std::string error;
    const bool ok = Protected(L_, work, base, &error);
    lua_settop(L_, base);
    if (!ok) {
        RecordError(error);
        lastLoadReported_ = true;
        return false;
    }
    environments_[name] = ref;
    return true;
}

bool ScriptEngine::Load(const char* file) {
    const std::string name = platform::NativePath(file);
    if (name.empty()) return false;
    if (environments_.count(name) != 0) return true;
    const std::string path = kernel_.ResourcePath() + name;
    std::string code;
    if (!platform::ReadWholeFile(path.c_str(), code)) return false;
    return LoadChunk(name, code, "@" + name);
}

bool ScriptEngine::LoadText(const char* file, const std::string& code) {
    const std::string name = platform::NativePath(file);
    if (name.empty()) return false;
    auto it = environments_.find(name);
    if (it != environments_.end()) {
        luaL_unref(L_, LUA_REGISTRYINDEX, it->second);
        environments_.erase(it);
    }
    return LoadChunk(name, code, "@" + name);
}

bool ScriptEngine::IsLoaded(const char* file) const {
    char buffer[kNameBuffer];
    std::string spill;
    return environments_.count(ScriptKey(file, buffer, spill)) != 0;
}

bool ScriptEngine::HasFunction(const char* file, const char* function) {
    char buffer[kNameBuffer];
    std::string spill;
    auto it = environments_.find(ScriptKey(file, buffer, spill));
    return it != environments_.end() && EnvironmentHasFunction(it->second, function);
}

bool ScriptEngine::EnvironmentHasFunction(int ref, const char* function) {
    if (function == nullptr) return false;
    bool found = false;
    auto work = [&](lua_State* L) {
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_pushstring(L, function);
        lua_rawget(L, -2);
        found = lua_type(L, -1) == LUA_TFUNCTION;
        return 0;
    };
    const int base = lua_gettop(L_);
    Protected(L_, work, base, nullptr);
    lua_settop(L_, base);
    return found;
}

// ---- Running --------------------------------------------------------------------

void ScriptEngine::RecordRunError(std::string_view name, const char* function, const char* why) {
    if (!kernel_.GetTranscript().Enabled()) return;
    std::string message = "cannot run ";
    message.append(name).append(":").append(function == nullptr ? "" : function);
    RecordError(message.append(": ").append(why));
}

// A level-up runs a script on every grant that raises a level: the name is
// found through a stack buffer and the arguments are pushed straight from
// the list, so a call allocates nothing of its own on the C++ heap.
bool ScriptEngine::Run(const char* file, const char* function, const IVarList& args,
                       int resultCount, IVarList* results) {
    char buffer[kNameBuffer];
    std::string spill;
    const std::string_view name = ScriptKey(file, buffer, spill);
    auto it = environments_.find(name);
    if (it == environments_.end()) {
        lastLoadReported_ = false;
        if (!Load(file)) {
            // A script that failed to compile or run has said so already.
            if (!lastLoadReported_) RecordRunError(name, function, "no such script");
            return false;
        }
        it = environments_.find(name);
    }
    const int ref = it->second;
    if (!EnvironmentHasFunction(ref, function)) {
        RecordRunError(name, function, "no such function");
        return false;
    }
    const int wanted = resultCount < 0 ? 0 : (resultCount > kMaxResults ? kMaxResults : resultCount);
    const int base = lua_gettop(L_);
    std::string error;
    if (!PushArgsAndCall(args, ref, function, wanted, error)) {
        RecordError(error);
        return false;
    }
    AppendResults(L_, base + 1, wanted, results);
    lua_settop(L_, base);
    return true;
}

// Calls function of the environment `ref` with the list's entries; its
// `wanted` results stay on the stack. False with the Lua message on error.
bool ScriptEngine::PushArgsAndCall(const IVarList& args, int ref, const char* function, int wanted,
                                   std::string& error) {
    const std::vector<std::string> wide = WideArgsAsUtf8(args);
    const uint64_t count = args.GetCount();
    auto work = [&](lua_State* L) {
        luaL_checkstack(L, static_cast<int>(count) + 2, "too many arguments");
        lua_rawgeti(L, LUA_REGISTRYINDEX, ref);
        lua_getfield(L, -1, function);
        lua_remove(L, -2);
        const std::string* nextWide = wide.data();
        for (uint64_t k = 0; k < count; ++k) PushListEntry(L, args, k, nextWide);
        lua_call(L, static_cast<int>(count), wanted);
        return wanted;
    };
    return Protected(L_, work, lua_gettop(L_), &error);
}

bool ScriptEngine::RunChunk(const std::string& code, const std::string& chunkName,
                            IVarList* results, std::string* error, bool recordError) {
    auto work = [&](lua_State* L) {
        const int before = lua_gettop(L);
        if (luaL_loadbufferx(L, code.data(), code.size(), chunkName.c_str(), "t") != LUA_OK) {
            return lua_error(L);
        }
        lua_newtable(L);
        lua_newtable(L);
        lua_pushglobaltable(L);
        lua_setfield(L, -2, "__index");
        lua_setmetatable(L, -2);
        lua_setupvalue(L, -2, 1);
        lua_call(L, 0, LUA_MULTRET);
        return lua_gettop(L) - before;
    };
    const int base = lua_gettop(L_);
    std::string message;
    if (!Protected(L_, work, base, &message)) {
        if (recordError) RecordError(message);
        if (error != nullptr) *error = message;
        return false;
    }
    AppendResults(L_, base + 1, kMaxResults, results);
    lua_settop(L_, base);
    return true;
}

}  // namespace refhost
