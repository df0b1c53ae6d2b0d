// minimal-host: the smallest host of the level module. It opens the library,
// checks the interface version, creates the "LevelSystem" module, gives it a
// kernel and the seven sibling modules it looks for, loads one player,
// grants experience and prints what became of the player.
//
//     minimal-host MODULE.so RESOURCE_FOLDER
//
// The kernel keeps the int properties of one player in a map and hands every
// change of a watched property to the critical manager's handler, which is
// how the module hears of new experience and raises the level.
#include <dlfcn.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "NullKernel.h"
#include "host/ISiblingModules.h"
#include "module/Exports.h"
#include "module/ILevelSystem.h"
#include "module/IModuleCreator.h"

namespace {

// "CriticalManagerSystem": remembers the handlers and which property each
// object has them watch.
class CriticalManager final : public ICriticalManagerSystem {
public:
    bool RegisterCriticalFunc(IKernel*, CriticalFunction func, const char* name) override {
        handlers_[name] = func;
        return true;
    }
    bool AddCritical(IKernel*, const ObjectId&, const char* property, const char* name) override {
        watched_[property] = handlers_[name];  // one player: no need to key by object
        return true;
    }
    void Changed(IKernel* kernel, const ObjectId& obj, const char* property, int32_t old) {
        const auto found = watched_.find(property);
        if (found == watched_.end() || found->second == nullptr) return;
        VarValue value;
        value.typeWord = VTYPE_INT;
        value.value.intValue = old;
        found->second(kernel, obj, property, value);
    }

private:
    std::map<std::string, CriticalFunction> handlers_;
    std::map<std::string, CriticalFunction> watched_;
};

// "SysInfoSystem": prints the message and its int arguments.
class SysInfo final : public ISysInfoSystem {
public:
    bool SendSysInfo(IKernel*, const ObjectId&, int, const char* id, const IVarList& args) override {
        std::printf("message %s", id);
        for (uint64_t k = 0; k < args.GetCount(); ++k) {
            if (args.GetType(k) == VTYPE_INT) std::printf(" %d", args.IntVal(k));
            if (args.GetType(k) == VTYPE_FLOAT) std::printf(" %.2f", args.FloatVal(k));
        }
        std::printf("\n");
        return true;
    }
};

// The siblings whose answers this host leaves at "no effect".
class Unenthrall final : public IUnenthrallSystem {
public:
    int GetUnenthrallState(IKernel*, const ObjectId&, uint32_t) override { return 0; }
};
class GameWorld final : public IGameWorldSystem {
public:
    const char* GetWorldConfig(IKernel*, const char*) override { return ""; }
};
class MultiPrize final : public IMultiPrizeSystem {
public:
    float GetPrizeMul(IKernel*, int) override { return 0.0f; }
};
class Guild final : public IGuildSystem {};
class AreaPublic final : public IAreaPublicSystem {};

class MinimalKernel final : public NullKernel {
public:
    explicit MinimalKernel(std::string resources) : resources_(std::move(resources)) {
        if (resources_.empty() || resources_.back() != '/') resources_ += '/';
        siblings_ = {{"CriticalManagerSystem", &critical_}, {"SysInfoSystem", &sysInfo_},
                     {"UnenthrallSystem", &unenthrall_}, {"GameWorldSystem", &gameWorld_},
                     {"MultiPrizeSystem", &multiPrize_}, {"GuildSystem", &guild_},
                     {"AreaPublicSystem", &areaPublic_}};
    }

    // The host's own write: no handler runs.
    void Put(const char* name, int32_t value) { ints_[name] = value; }

    // Runs the "OnLoad" callbacks of class "player" for `player`.
    void Load(const ObjectId& player) {
        EmptyList none;
        for (ClassCallback callback : onLoad_) callback(this, player, player, none);
    }

    IModule* FindLogicModule(const char* name) override {
        const auto found = siblings_.find(name);
        return found == siblings_.end() ? nullptr : found->second;
    }
    bool AddClassCallback(const char* cls, const char* event, ClassCallback callback, int) override {
        if (std::strcmp(cls, "player") == 0 && std::strcmp(event, "OnLoad") == 0) {
            onLoad_.push_back(callback);
        }
        return true;
    }
    bool DeclareFunction(const char*, ScriptFunction) override { return true; }
    void Echo(const char* text) override { std::printf("echo: %s\n", text); }
    const char* GetResourcePath() override { return resources_.c_str(); }

    int32_t QueryInt(const ObjectId&, const char* name) override { return ints_[name]; }
    bool SetInt(const ObjectId& obj, const char* name, int32_t value) override {
        const int32_t old = ints_[name];
        ints_[name] = value;
        critical_.Changed(this, obj, name, old);
        return true;
    }
    bool IncInt(const ObjectId& obj, const char* name, int32_t delta) override {
        return SetInt(obj, name, static_cast<int32_t>(static_cast<uint32_t>(ints_[name]) +
                                                      static_cast<uint32_t>(delta)));
    }

    // Temporary data: the module keeps the reason of a grant here.
    bool FindData(const ObjectId&, const char* name) override { return data_.count(name) != 0; }
    bool AddData(const ObjectId&, const char* name, int) override { return data_.emplace(name, 0).second; }
    bool RemoveData(const ObjectId&, const char* name) override { return data_.erase(name) != 0; }
    bool SetDataInt(const ObjectId&, const char* name, int32_t value) override {
        data_[name] = value;
        return true;
    }
    int32_t QueryDataInt(const ObjectId&, const char* name) override { return data_[name]; }

    bool Command(const ObjectId&, const ObjectId&, const IVarList& args) override {
        std::printf("command");
        for (uint64_t k = 0; k < args.GetCount(); ++k) std::printf(" %d", args.IntVal(k));
        std::printf("\n");
        return true;
    }

private:
    std::string resources_;
    std::map<std::string, int32_t> ints_;
    std::map<std::string, int32_t> data_;
    std::vector<ClassCallback> onLoad_;
    CriticalManager critical_;
    SysInfo sysInfo_;
    Unenthrall unenthrall_;
    GameWorld gameWorld_;
    MultiPrize multiPrize_;
    Guild guild_;
    AreaPublic areaPublic_;
    std::map<std::string, IModule*> siblings_;
};

int Fail(const char* what, const char* detail) {
    std::fprintf(stderr, "minimal-host: %s%s\n", what, detail);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return Fail("usage: minimal-host MODULE.so RESOURCE_FOLDER", "");

    // 1. Open the library and check its interface version.
    void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) return Fail("cannot open the module: ", dlerror());
    auto getVersion = reinterpret_cast<ZoGetVersionFn>(dlsym(library, "ZoGameLogic_GetVersion"));
    auto getCreator =
        reinterpret_cast<ZoGetModuleCreatorFn>(dlsym(library, "ZoGameLogic_GetModuleCreator"));
    if (getVersion == nullptr || getCreator == nullptr) return Fail("not a game-logic module", "");
    if (getVersion() != kZoGameLogicVersion) return Fail("another interface version", "");

    // 2. Walk the factory list to "LevelSystem" and create the module.
    IModuleCreator* creator = getCreator();
    while (creator != nullptr && std::strcmp(creator->GetName(), "LevelSystem") != 0) {
        creator = creator->next;
    }
    if (creator == nullptr) return Fail("no LevelSystem in the library", "");
    auto* levels = static_cast<ILevelSystem*>(creator->Create());

    // 3. Init finds the siblings and loads the level table; AfterInit
    //    registers the callbacks and the experience handler.
    {
        MinimalKernel kernel(argv[2]);
        if (!levels->Init(&kernel) || !levels->AfterInit(&kernel)) return Fail("Init failed", "");

        // 4. A player of level 1, loaded: the module sets its next threshold
        //    and starts watching its experience.
        const ObjectId player{1, 1};
        kernel.Put("Level", 1);
        kernel.Load(player);

        // 5. Experience for killing NPCs (reason 0).
        levels->AddExp(&kernel, player, 500, 0);
        std::printf("level %d, experience %d of %d\n", levels->GetLevel(&kernel, player),
                    kernel.QueryInt(player, "PlayerExp"), kernel.QueryInt(player, "PlayerUpgradeExp"));
    }

    // 6. Unloading the library shuts the module down and frees it.
    dlclose(library);
    return 0;
}
