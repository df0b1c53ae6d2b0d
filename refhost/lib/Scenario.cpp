// The scenario API: the Lua table `host` and `print`.
//
// Each function reads its arguments with Lua calls that raise no error, does
// its C++ work inside a try block, and raises a Lua error (bad arguments,
// a missing module) only after that block and its C++ locals are gone.
#include <lua.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Utility/TextConvert.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/ResourceFiles.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {

namespace {

// A scenario function: pushes its results and returns their count, or sets
// `error` and returns -1.
using ApiFunction = int (*)(lua_State* L, Host& host, std::string& error);

// Each ApiFunction is wrapped as a lua_CFunction through this template. The `error` string lives
// in an inner block. Its text is copied into a plain char array there, so nothing with a
// destructor is left on the C++ stack when luaL_error leaves the function.
template <ApiFunction Function>
int Api(lua_State* L) {
    // Upvalue 1 is the light userdata that Install gives every closure in `host`.
    Host* host = static_cast<Host*>(lua_touserdata(L, lua_upvalueindex(1)));
    // A longer message is cut by snprintf to 511 bytes plus the NUL. A 600-byte error reaches Lua
    // without its last 89 bytes.
    char message[512];
    int results = 0;
    {
        std::string error;
        try {
            results = Function(L, *host, error);
        } catch (...) {
            error = "out of memory";
            results = -1;
        }
        if (results < 0) std::snprintf(message, sizeof message, "%s", error.c_str());
    }
    // The message goes through "%s" so that a '%' inside it is not read as a format directive.
    if (results < 0) return luaL_error(L, "%s", message);
    return results;
}

// ---- Argument helpers -----------------------------------------------------------

bool ObjectArg(lua_State* L, int index, ObjectId& id, const char* what, std::string& error) {
    // Only a userdata carrying the object metatable passes, so a number or table fails with e.g.
    // "host.get: argument 1 must be an object".
    if (ScriptEngine::ToObject(L, index, &id)) return true;
    error = std::string(what) + ": argument " + std::to_string(index) + " must be an object";
    return false;
}

// The range an integer argument must fit: the C++ type the call passes it as.
struct IntRange {
    lua_Integer min;
    lua_Integer max;
    const char* name;
};
// This is the default range for IntegerArg, used for every argument that is cast to int or
// int32_t.
constexpr IntRange kInt32{INT32_MIN, INT32_MAX, "a 32-bit integer"};
// This range is used for the reason arguments cast to ExpReason. A reason of -1 fails with "(-1)
// does not fit an unsigned 32-bit integer".
constexpr IntRange kUInt32{0, UINT32_MAX, "an unsigned 32-bit integer"};

bool IntegerArg(lua_State* L, int index, lua_Integer& value, const char* what, std::string& error,
                const IntRange& range = kInt32, bool optional = false) {
    // An optional argument that is absent or nil reads as 0, so host.add_exp(p, 10) passes reason
    // 0.
    if (optional && lua_isnoneornil(L, index)) {
        value = 0;
        return true;
    }
    const std::string argument = std::string(what) + ": argument " + std::to_string(index);
    // lua_isinteger is true only for the integer subtype. The float 2.0 and the string "3" are
    // both rejected, not converted.
    if (!lua_isinteger(L, index)) {
        error = argument + " must be an integer";
        return false;
    }
    value = lua_tointeger(L, index);
    // Example: 2147483648 with kInt32 fails, because INT32_MAX is 2147483647.
    if (value >= range.min && value <= range.max) return true;
    error = argument + " (" + std::to_string(value) + ") does not fit " + range.name;
    return false;
}

bool NumberArg(lua_State* L, int index, double& value, const char* what, std::string& error) {
    // Only real numbers pass; a numeric string such as "1.5" is rejected, unlike in TextArg.
    if (lua_type(L, index) == LUA_TNUMBER) {
        value = lua_tonumber(L, index);
        return true;
    }
    error = std::string(what) + ": argument " + std::to_string(index) + " must be a number";
    return false;
}

bool TextArg(lua_State* L, int index, std::string& value, const char* what, std::string& error) {
    const int type = lua_type(L, index);
    // A number is accepted as text. lua_tolstring turns that stack slot into a string in place, so
    // host.world("k", 5) stores "5".
    if (type == LUA_TSTRING || type == LUA_TNUMBER) {
        size_t length = 0;
        const char* text = lua_tolstring(L, index, &length);
        // The copy uses the reported length, so embedded NUL bytes are kept.
        value.assign(text, length);
        return true;
    }
    error = std::string(what) + ": argument " + std::to_string(index) + " must be a string";
    return false;
}

const char* TypeName(int type) {
    switch (type) {
    case VTYPE_INT: return "int";
    case VTYPE_INT64: return "int64";
    case VTYPE_FLOAT: return "float";
    case VTYPE_STRING: return "string";
    case VTYPE_WIDESTR: return "wide string";
    case VTYPE_OBJECT: return "object";
    default: return "unknown";
    }
}

// The Lua value at index as a value of a property of `type`: integers for
// int and int64, any number for float, strings for string (bytes) and wide
// string (UTF-8), objects for object.
bool PropertyValue(lua_State* L, int index, int type, const std::string& name, Value& value,
                   std::string& error) {
    // The Lua type is taken before any conversion, so the error message names what the scenario
    // actually passed.
    const int luaType = lua_type(L, index);
    bool ok = false;
    switch (type) {
    case VTYPE_INT:
        if (lua_isinteger(L, index)) {
            const lua_Integer v = lua_tointeger(L, index);
            // An integer outside 32 bits fails here. Its message then says "not a Lua number",
            // since luaType is still number.
            ok = v >= INT32_MIN && v <= INT32_MAX;
            if (ok) value = Value::Int(static_cast<int32_t>(v));
        }
        break;
    case VTYPE_INT64:
        ok = lua_isinteger(L, index) != 0;
        if (ok) value = Value::Int64(lua_tointeger(L, index));
        break;
    case VTYPE_FLOAT:
        ok = luaType == LUA_TNUMBER;
        // Any Lua number, integer or float, is narrowed from double to float.
        if (ok) value = Value::Float(static_cast<float>(lua_tonumber(L, index)));
        break;
    case VTYPE_STRING:
    case VTYPE_WIDESTR:
        // Strings only: unlike TextArg, a number is not accepted for a string property.
        ok = luaType == LUA_TSTRING;
        if (ok) {
            size_t length = 0;
            const char* text = lua_tolstring(L, index, &length);
            const std::string bytes(text, length);
            value = type == VTYPE_STRING ? Value::String(bytes) : Value::Wide(Utf8ToUtf16(bytes));
        }
        break;
    case VTYPE_OBJECT: {
        ObjectId id;
        ok = ScriptEngine::ToObject(L, index, &id);
        if (ok) value = Value::Object(id);
        break;
    }
    // A property type with no case (for example VTYPE_NONE) always fails and reports "unknown".
    default: break;
    }
    if (!ok) {
        error = "property \"" + name + "\" is " + TypeName(type) + ", not a Lua " +
                lua_typename(L, luaType) + " like that";
    }
    return ok;
}

// A null result means no module is loaded; callers then return -1 with the message set here.
ILevelSystem* Module(Host& host, const char* what, std::string& error) {
    ILevelSystem* module = host.LevelSystem();
    if (module == nullptr) error = std::string(what) + ": no module is running";
    return module;
}

// ---- host.* ---------------------------------------------------------------------

int Player(lua_State* L, Host& host, std::string& error) {
    // The class is looked up first, so each table key can be checked against its declared
    // properties before anything is created.
    const ClassInfo* cls = host.kernel().FindClass("player");
    if (cls == nullptr) {
        error = "host.player: there is no class \"player\"";
        return -1;
    }
    std::vector<std::pair<std::string, Value>> properties;
    // The table is optional: no argument or nil creates the player with an empty property list.
    if (!lua_isnoneornil(L, 1)) {
        if (lua_type(L, 1) != LUA_TTABLE) {
            error = "host.player: argument 1 must be a table of property values";
            return -1;
        }
        // This is the lua_next protocol. A nil key starts the walk, and each step pushes a key and
        // a value. Popping one keeps the key for the next step, and every early exit pops two.
        // Keys are type-checked before lua_tostring, because converting a number key in place
        // would break lua_next.
        lua_pushnil(L);
        while (lua_next(L, 1) != 0) {
            if (lua_type(L, -2) != LUA_TSTRING) {
                lua_pop(L, 2);
                error = "host.player: property names must be strings";
                return -1;
            }
            const std::string name = lua_tostring(L, -2);
            const PropertyDecl* decl = cls->FindProperty(name);
            if (decl == nullptr) {
                lua_pop(L, 2);
                error = "host.player: class \"player\" has no property \"" + name + "\"";
                return -1;
            }
            Value value;
            // PropertyValue overwrites `error`, so the prefix is added afterwards.
            if (!PropertyValue(L, -1, decl->type, name, value, error)) {
                lua_pop(L, 2);
                error = "host.player: " + error;
                return -1;
            }
            properties.emplace_back(name, std::move(value));
            lua_pop(L, 1);
        }
        // Table order is arbitrary; write in name order so runs repeat.
        std::sort(properties.begin(), properties.end(),
                  [](const auto& a, const auto& b) { return a.first < b.first; });
    }
    // A null id means creation failed, and host.Error() holds the reason.
    const ObjectId id = host.CreatePlayer(properties);
    if (id.IsNull()) {
        error = "host.player: " + host.Error();
        return -1;
    }
    ScriptEngine::PushObject(L, id);
    return 1;
}

// Any arguments are ignored; the scene object is pushed as a userdata.
int Scene(lua_State* L, Host& host, std::string& /*error*/) {
    ScriptEngine::PushObject(L, host.Scene());
    return 1;
}

int Get(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    std::string name;
    if (!ObjectArg(L, 1, id, "host.get", error) || !TextArg(L, 2, name, "host.get", error)) return -1;
    // A property that does not exist comes back as VTYPE_NONE, which PushValue pushes as nil. Wide
    // text becomes a UTF-8 Lua string.
    Value value = host.kernel().HostGet(id, name.c_str());
    if (value.type == VTYPE_WIDESTR) value = Value::String(Utf16ToUtf8(value.w));
    ScriptEngine::PushValue(L, value);
    return 1;
}

int Set(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    std::string name;
    if (!ObjectArg(L, 1, id, "host.set", error) || !TextArg(L, 2, name, "host.set", error)) return -1;
    // The conversion is chosen by the current value's type. Setting an int property to 3.5
    // therefore fails instead of being truncated.
    const int type = host.kernel().HostGet(id, name.c_str()).type;
    if (type == VTYPE_NONE) {
        error = "host.set: object " + ObjectToString(id) + " has no property \"" + name + "\"";
        return -1;
    }
    Value value;
    if (!PropertyValue(L, 3, type, name, value, error)) {
        error = "host.set: " + error;
        return -1;
    }
    host.kernel().HostSet(id, name.c_str(), value);
    return 0;
}

int Data(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    std::string name;
    if (!ObjectArg(L, 1, id, "host.data", error) || !TextArg(L, 2, name, "host.data", error)) {
        return -1;
    }
    // This reads the object's data entry, not a property. Its result follows the same rules as
    // host.get.
    Value value = host.kernel().HostGetData(id, name.c_str());
    if (value.type == VTYPE_WIDESTR) value = Value::String(Utf16ToUtf8(value.w));
    ScriptEngine::PushValue(L, value);
    return 1;
}

int World(lua_State* L, Host& host, std::string& error) {
    std::string key, text;
    if (!TextArg(L, 1, key, "host.world", error) || !TextArg(L, 2, text, "host.world", error)) {
        return -1;
    }
    // Both arguments go through TextArg, so numbers become their string form.
    host.siblings().gameWorld.SetWorldConfig(key, text);
    return 0;
}

int Prize(lua_State* L, Host& host, std::string& error) {
    lua_Integer kind = 0;
    double mul = 0.0;
    if (!IntegerArg(L, 1, kind, "host.prize", error) || !NumberArg(L, 2, mul, "host.prize", error)) {
        return -1;
    }
    // `kind` has been checked against int32 range; `mul` can be any number and is narrowed to
    // float.
    host.siblings().multiPrize.SetPrizeMul(static_cast<int>(kind), static_cast<float>(mul));
    return 0;
}

int Unenthrall(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    lua_Integer state = 0;
    if (!ObjectArg(L, 1, id, "host.unenthrall", error) ||
        !IntegerArg(L, 2, state, "host.unenthrall", error)) {
        return -1;
    }
    host.siblings().unenthrall.SetState(id, static_cast<int>(state));
    return 0;
}

int Area(lua_State* L, Host& host, std::string& error) {
    std::string guild;
    lua_Integer rate = 0;
    if (!TextArg(L, 1, guild, "host.area", error) || !IntegerArg(L, 2, rate, "host.area", error)) {
        return -1;
    }
    // A negative row means no room is left; otherwise the row index is returned to the scenario.
    const int row = host.AddAreaRow(guild, static_cast<int32_t>(rate));
    if (row < 0) {
        error = "host.area: the area record is full";
        return -1;
    }
    lua_pushinteger(L, row);
    return 1;
}

int AddExp(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    lua_Integer amount = 0, reason = 0;
    if (!ObjectArg(L, 1, id, "host.add_exp", error) ||
        !IntegerArg(L, 2, amount, "host.add_exp", error) ||
        !IntegerArg(L, 3, reason, "host.add_exp", error, kUInt32, true)) {
        return -1;
    }
    ILevelSystem* module = Module(host, "host.add_exp", error);
    if (module == nullptr) return -1;
    // The amount is cast to int32_t only after IntegerArg has checked its range, so it cannot
    // wrap.
    const bool granted = module->AddExp(&host.kernel(), id, static_cast<int32_t>(amount),
                                        static_cast<ExpReason>(reason));
    lua_pushboolean(L, granted ? 1 : 0);
    return 1;
}

int ExpMul(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    lua_Integer reason = 0;
    if (!ObjectArg(L, 1, id, "host.exp_mul", error) ||
        !IntegerArg(L, 2, reason, "host.exp_mul", error, kUInt32, true)) {
        return -1;
    }
    ILevelSystem* module = Module(host, "host.exp_mul", error);
    if (module == nullptr) return -1;
    // The multiplier comes back as a Lua float.
    lua_pushnumber(L, module->GetExpMul(&host.kernel(), id, static_cast<ExpReason>(reason)));
    return 1;
}

int Level(lua_State* L, Host& host, std::string& error) {
    ObjectId id;
    if (!ObjectArg(L, 1, id, "host.level", error)) return -1;
    ILevelSystem* module = Module(host, "host.level", error);
    if (module == nullptr) return -1;
    lua_pushinteger(L, module->GetLevel(&host.kernel(), id));
    return 1;
}

int MaxLevel(lua_State* L, Host& host, std::string& error) {
    ILevelSystem* module = Module(host, "host.max_level", error);
    if (module == nullptr) return -1;
    lua_pushinteger(L, module->GetMaxLevel());
    return 1;
}

int UpgradeExp(lua_State* L, Host& host, std::string& error) {
    lua_Integer level = 0;
    if (!IntegerArg(L, 1, level, "host.upgrade_exp", error)) return -1;
    ILevelSystem* module = Module(host, "host.upgrade_exp", error);
    if (module == nullptr) return -1;
    // The level has been range-checked as int32 before the cast.
    lua_pushinteger(L, module->GetUpgradeExp(static_cast<int32_t>(level)));
    return 1;
}

// print(...): the arguments through tostring, separated by tabs, as one
// line to the host's print sink. The line is built in a Lua buffer, so the
// only C++ object is the final copy.
// host.write_file(path, text): the file below the resource folder.
int WriteFile(lua_State* L, Host& host, std::string& error) {
    std::string path, text;
    if (!TextArg(L, 1, path, "host.write_file", error) || !TextArg(L, 2, text, "host.write_file", error))
        return -1;
    // The folder is read from the kernel on every call, so after host.use_resource_copy writes go
    // to the copy.
    if (WriteResourceFile(host.kernel().ResourcePath(), path, text, error)) return 0;
    error = "host.write_file: " + error;
    return -1;
}

// host.read_file(path): the file's content, nil when there is none.
int ReadFile(lua_State* L, Host& host, std::string& error) {
    std::string path, text;
    bool exists = false;
    if (!TextArg(L, 1, path, "host.read_file", error)) return -1;
    if (!ReadResourceFile(host.kernel().ResourcePath(), path, text, exists, error)) {
        error = "host.read_file: " + error;
        return -1;
    }
    // nil and "" are kept apart: a missing file gives nil, while an empty file gives the empty
    // string.
    if (exists)
        lua_pushlstring(L, text.data(), text.size());
    else
        lua_pushnil(L);
    return 1;
}

// host.use_resource_copy(): the rest of the run works on a copy of the
// resource folder; answers the copy's path.
int UseResourceCopy(lua_State* L, Host& host, std::string& error) {
    // The returned path is whatever ResourcePath reports after the switch.
    if (!host.UseResourceCopy()) {
        error = "host.use_resource_copy: " + host.Error();
        return -1;
    }
    const std::string& copy = host.kernel().ResourcePath();
    lua_pushlstring(L, copy.data(), copy.size());
    return 1;
}

// This is installed as the global print rather than through Api, because it needs no ApiFunction
// result convention.
int Print(lua_State* L) {
    Host* host = static_cast<Host*>(lua_touserdata(L, lua_upvalueindex(1)));
    const int count = lua_gettop(L);
    luaL_Buffer buffer;
    luaL_buffinit(L, &buffer);
    for (int k = 1; k <= count; ++k) {
        if (k > 1) luaL_addchar(&buffer, '\t');
        // luaL_tolstring honours __tostring, so an object prints as "first.second". luaL_addvalue
        // then pops that string into the buffer, which needs it on top.
        luaL_tolstring(L, k, nullptr);
        luaL_addvalue(&buffer);
    }
    luaL_pushresult(&buffer);
    size_t length = 0;
    const char* text = lua_tolstring(L, -1, &length);
    // The flag defers luaL_error until the temporary std::string is gone.
    bool failed = false;
    try {
        host->Print(std::string(text, length));
    } catch (...) {
        failed = true;
    }
    if (failed) return luaL_error(L, "print: out of memory");
    return 0;
}

struct Entry {
    const char* name;
    lua_CFunction function;
};

// Each name becomes a field of the global table `host`, e.g. host.add_exp.
const Entry kApi[] = {
    {"player", &Api<Player>},         {"scene", &Api<Scene>},
    {"get", &Api<Get>},               {"set", &Api<Set>},
    {"data", &Api<Data>},             {"world", &Api<World>},
    {"prize", &Api<Prize>},           {"unenthrall", &Api<Unenthrall>},
    {"area", &Api<Area>},             {"add_exp", &Api<AddExp>},
    {"exp_mul", &Api<ExpMul>},        {"level", &Api<Level>},
    {"max_level", &Api<MaxLevel>},    {"upgrade_exp", &Api<UpgradeExp>},
    {"write_file", &Api<WriteFile>},  {"read_file", &Api<ReadFile>},
    {"use_resource_copy", &Api<UseResourceCopy>},
};

// This runs under lua_pcall from InstallScenarioApi, so a memory error while building the table
// comes back as a status. Argument 1 is the Host pointer.
int Install(lua_State* L) {
    Host* host = static_cast<Host*>(lua_touserdata(L, 1));
    // The table is presized for the entries in kApi.
    lua_createtable(L, 0, static_cast<int>(sizeof kApi / sizeof kApi[0]));
    for (const Entry& entry : kApi) {
        // Each closure gets its own copy of the Host pointer as upvalue 1.
        lua_pushlightuserdata(L, host);
        lua_pushcclosure(L, entry.function, 1);
        lua_setfield(L, -2, entry.name);
    }
    // This replaces any earlier `host` global; the next lines replace the standard library's
    // print.
    lua_setglobal(L, "host");
    lua_pushlightuserdata(L, host);
    lua_pushcclosure(L, &Print, 1);
    lua_setglobal(L, "print");
    return 0;
}

}  // namespace

void Host::InstallScenarioApi() {
    lua_State* L = kernel_.Scripts().State();
    // The stack top is saved so the error object can be dropped after a failed call.
    const int base = lua_gettop(L);
    lua_pushcfunction(L, &Install);
    lua_pushlightuserdata(L, this);
    if (lua_pcall(L, 1, 0, 0) != LUA_OK) {
        lua_settop(L, base);
        // Every failure of the protected install is reported as std::bad_alloc.
        throw std::bad_alloc();
    }
}

}  // namespace refhost
