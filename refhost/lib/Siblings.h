// The seven reference sibling modules the level system finds by name, and
// SiblingSet, which owns one of each and registers them with a Kernel.
//
// Each derives from its interface in host/ISiblingModules.h, so its
// operations sit at the places the host fixes. Besides the interface
// operations each offers what tests and scenarios need to set or read its
// state. They borrow the Kernel they were made for; a SiblingSet must be
// destroyed before its Kernel (it unregisters itself).
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "host/ISiblingModules.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/Value.h"

namespace refhost {

// "GameWorldSystem": world settings by key; an unknown key answers "".
class GameWorldSystem final : public IGameWorldSystem {
public:
    const char* GetWorldConfig(IKernel* kernel, const char* key) override;
    void SetWorldConfig(const std::string& key, const std::string& text);
    void ClearWorldConfig() { settings_.clear(); }

private:
    std::map<std::string, std::string, std::less<>> settings_;  // found by text view
};

// "GuildSystem": present, no operation.
class GuildSystem final : public IGuildSystem {};

// "AreaPublicSystem": present, no operation (the area data lives in the
// kernel's public space "Pub_AreaSpace").
class AreaPublicSystem final : public IAreaPublicSystem {};

// "UnenthrallSystem": an anti-addiction state per player, 0 by default.
class UnenthrallSystem final : public IUnenthrallSystem {
public:
    int GetUnenthrallState(IKernel* kernel, const ObjectId& player, uint32_t reason) override;
    void SetState(const ObjectId& player, int state);
    // How many times GetUnenthrallState was asked.
    int QueryCount() const { return queries_; }

private:
    std::unordered_map<uint64_t, int> states_;
    int queries_ = 0;
};

// "SysInfoSystem": records each message (and a sysinfo transcript event).
class SysInfoSystem final : public ISysInfoSystem {
public:
    struct Message {
        ObjectId player;
        int kind = 0;
        std::string id;
        std::vector<Value> args;
    };

    explicit SysInfoSystem(Kernel& kernel) : kernel_(kernel) {}
    bool SendSysInfo(IKernel* kernel, const ObjectId& player, int kind, const char* id,
                     const IVarList& args) override;
    // Every message sent, in order. Recording can be switched off for
    // benchmarks (the transcript event follows the transcript's switch).
    const std::vector<Message>& Messages() const { return messages_; }
    std::vector<std::string> MessageIds() const;
    void Clear() { messages_.clear(); }
    void SetRecording(bool on) { recording_ = on; }

private:
    Kernel& kernel_;
    std::vector<Message> messages_;
    bool recording_ = true;
};

// "MultiPrizeSystem": a multiplier per prize kind, 0.0 by default.
class MultiPrizeSystem final : public IMultiPrizeSystem {
public:
    float GetPrizeMul(IKernel* kernel, int kind) override;
    void SetPrizeMul(int kind, float mul);

private:
    std::unordered_map<int, float> muls_;
};

// "CriticalManagerSystem": handler registry and synchronous delivery.
//
// AddCritical binds a registered handler name to one property of one object
// (a handler is bound once; binding it again changes nothing); false when the
// name is not registered or the object has no such property. Every write of
// that property through the kernel, by the module or by the host, calls each
// bound handler at once with the old value, including writes made inside a
// handler (nested delivery, up to kMaxDepth levels deep; deeper writes are not
// delivered and one Echo line says so). SetDeliverNested(false) turns nested
// delivery off: writes made while a handler runs are then not delivered.
class CriticalManagerSystem final : public ICriticalManagerSystem, private PropertyWatcher {
public:
    static constexpr int kMaxDepth = 64;

    explicit CriticalManagerSystem(Kernel& kernel);
    ~CriticalManagerSystem() override;

    bool RegisterCriticalFunc(IKernel* kernel, CriticalFunction func, const char* name) override;
    bool AddCritical(IKernel* kernel, const ObjectId& obj, const char* property,
                     const char* name) override;

    void SetDeliverNested(bool on) { deliverNested_ = on; }
    bool DeliverNested() const { return deliverNested_; }
    // Handler calls made so far.
    uint64_t DeliveryCount() const { return deliveries_; }
    // Whether a handler is registered under the name.
    bool IsRegistered(const std::string& name) const { return funcs_.count(name) != 0; }

private:
    void OnWatchedWrite(const ObjectId& obj, const char* property, const VarValue& old,
                        uint32_t watchId) override;
    uint32_t WatchOf(const std::vector<CriticalFunction>& handlers);

    Kernel& kernel_;
    std::unordered_map<std::string, CriticalFunction> funcs_;
    std::vector<std::vector<CriticalFunction>> watchLists_;  // watch id - 1 -> handlers
    bool deliverNested_ = true;
    int depth_ = 0;
    uint64_t deliveries_ = 0;
    uint64_t bindings_ = 0;  // handlers bound so far
};

// One of each sibling, registered with the kernel under its name.
class SiblingSet {
public:
    // The names in the order the level system looks them up.
    static const char* const kNames[7];

    explicit SiblingSet(Kernel& kernel);
    ~SiblingSet();
    SiblingSet(const SiblingSet&) = delete;
    SiblingSet& operator=(const SiblingSet&) = delete;

    // Registers all seven, except the one named `leaveOut` (if any).
    void RegisterAll(const char* leaveOut = nullptr);
    void Unregister(const char* name);
    IModule* ByName(const char* name);

    GameWorldSystem gameWorld;
    GuildSystem guild;
    UnenthrallSystem unenthrall;
    SysInfoSystem sysInfo;
    AreaPublicSystem areaPublic;
    MultiPrizeSystem multiPrize;
    CriticalManagerSystem critical;

private:
    Kernel& kernel_;
};

}  // namespace refhost
