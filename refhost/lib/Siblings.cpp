/*
 * Implements the reference sibling modules: a world-settings table, a per-player state table, a
 * message recorder, a prize-multiplier table, and a property-watch dispatcher, plus SiblingSet,
 * which owns one of each and registers them with the kernel by name. CriticalManagerSystem
 * installs itself as the kernel's property watcher when it is built. AddCritical gives each
 * watched property a watch id that points into a shared list of handler lists. The kernel then
 * passes that id back to OnWatchedWrite on every write of the property. SiblingSet unregisters
 * every name when it is destroyed.
 */
#include "refhost/lib/Siblings.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace refhost {

namespace {
// Puts first in the high 32 bits and second in the low 32, so {1, 2} becomes 0x0000000100000002
// and each pair gets its own map key.
uint64_t PlayerKey(const ObjectId& id) {
    return (static_cast<uint64_t>(id.first) << 32) | id.second;
}
}  // namespace

// ---- GameWorldSystem --------------------------------------------------------------

const char* GameWorldSystem::GetWorldConfig(IKernel* /*kernel*/, const char* key) {
    // A null key answers "", as an unknown key does; the returned pointer is the stored string's
    // buffer.
    if (key == nullptr) return "";
    auto it = settings_.find(std::string_view(key));
    return it == settings_.end() ? "" : it->second.c_str();
}

void GameWorldSystem::SetWorldConfig(const std::string& key, const std::string& text) {
    settings_[key] = text;
}

// ---- UnenthrallSystem -------------------------------------------------------------

int UnenthrallSystem::GetUnenthrallState(IKernel* /*kernel*/, const ObjectId& player,
                                         uint32_t /*reason*/) {
    // Counted even for players never set, who answer 0.
    ++queries_;
    auto it = states_.find(PlayerKey(player));
    return it == states_.end() ? 0 : it->second;
}

void UnenthrallSystem::SetState(const ObjectId& player, int state) {
    states_[PlayerKey(player)] = state;
}

// ---- SysInfoSystem ----------------------------------------------------------------

bool SysInfoSystem::SendSysInfo(IKernel* /*kernel*/, const ObjectId& player, int kind,
                                const char* id, const IVarList& args) {
    Transcript& transcript = kernel_.GetTranscript();
    // With recording and transcript both off, nothing is built, but the send still reports
    // success.
    if (!recording_ && !transcript.Enabled()) return true;
    Message message;
    message.player = player;
    message.kind = kind;
    message.id = id == nullptr ? "" : id;
    for (uint64_t k = 0; k < args.GetCount(); ++k) message.args.push_back(Value::FromList(args, k));
    transcript.RecordSysInfo(player, kind, message.id, message.args);
    // Moved only after the transcript has read its fields.
    if (recording_) messages_.push_back(std::move(message));
    return true;
}

std::vector<std::string> SysInfoSystem::MessageIds() const {
    std::vector<std::string> ids;
    ids.reserve(messages_.size());
    for (const Message& message : messages_) ids.push_back(message.id);
    return ids;
}

// ---- MultiPrizeSystem -------------------------------------------------------------

float MultiPrizeSystem::GetPrizeMul(IKernel* /*kernel*/, int kind) {
    auto it = muls_.find(kind);
    return it == muls_.end() ? 0.0f : it->second;
}

void MultiPrizeSystem::SetPrizeMul(int kind, float mul) { muls_[kind] = mul; }

// ---- CriticalManagerSystem --------------------------------------------------------

CriticalManagerSystem::CriticalManagerSystem(Kernel& kernel) : kernel_(kernel) {
    // From here the kernel reports watched writes to OnWatchedWrite; the destructor clears this
    // again.
    kernel_.SetPropertyWatcher(this);
}

CriticalManagerSystem::~CriticalManagerSystem() { kernel_.SetPropertyWatcher(nullptr); }

bool CriticalManagerSystem::RegisterCriticalFunc(IKernel* /*kernel*/, CriticalFunction func,
                                                 const char* name) {
    // Registering a name again replaces its function, but handler lists already built keep their
    // copy of the old one.
    if (func == nullptr || name == nullptr || *name == 0) return false;
    funcs_[name] = func;
    return true;
}

bool CriticalManagerSystem::AddCritical(IKernel* /*kernel*/, const ObjectId& obj,
                                        const char* property, const char* name) {
    if (property == nullptr || name == nullptr) return false;
    auto func = funcs_.find(name);
    if (func == funcs_.end()) return false;
    // A property that reads as VTYPE_NONE counts as absent.
    if (kernel_.HostGet(obj, property).type == VTYPE_NONE) return false;
    const uint32_t watch = kernel_.GetWatch(obj, property);
    std::vector<CriticalFunction> handlers;
    // A copy, so other objects that share the old list are not affected.
    if (watch != 0) handlers = watchLists_[watch - 1];
    if (std::find(handlers.begin(), handlers.end(), func->second) != handlers.end()) return true;
    handlers.push_back(func->second);
    // Example: an object on watch 1 = [f] that binds g moves to the list [f, g], reusing it if it
    // already exists or else appending it as a new id.
    kernel_.SetWatch(obj, property, WatchOf(handlers));
    // OnWatchedWrite compares this counter to notice bindings made inside a handler.
    ++bindings_;
    return true;
}

// Objects whose property has the same handlers share one watch: a host that
// makes and drops millions of players keeps a few lists, not one each.
uint32_t CriticalManagerSystem::WatchOf(const std::vector<CriticalFunction>& handlers) {
    const auto same = std::find(watchLists_.begin(), watchLists_.end(), handlers);
    // Ids are index + 1, so 0 can mean "not watched"; lists are never removed, so an id stays
    // valid.
    if (same != watchLists_.end()) return static_cast<uint32_t>(same - watchLists_.begin()) + 1;
    watchLists_.push_back(handlers);
    return static_cast<uint32_t>(watchLists_.size());
}

void CriticalManagerSystem::OnWatchedWrite(const ObjectId& obj, const char* property,
                                           const VarValue& old, uint32_t watchId) {
    if (watchId == 0 || watchId > watchLists_.size()) return;
    // depth_ above 0 means a handler of some watch is running, so this is a nested write.
    if (depth_ > 0 && !deliverNested_) return;
    if (depth_ >= kMaxDepth) {
        kernel_.Echo("CriticalManagerSystem: nested property changes too deep; change not delivered");
        return;
    }
    // Walked by index and read afresh each time: a handler may bind more
    // handlers while it runs, which moves the object to the list with them
    // appended (the ones before keep their places). The property name is the
    // writer's, valid for the length of this call.
    ++depth_;
    for (size_t k = 0; k < watchLists_[watchId - 1].size(); ++k) {
        const CriticalFunction handler = watchLists_[watchId - 1][k];
        ++deliveries_;
        const uint64_t bindings = bindings_;
        handler(&kernel_, obj, property, old);
        // A new binding can move the object to another list; that list keeps the old handlers in
        // front, so index k stays correct and the loop goes on with the next one.
        if (bindings_ == bindings) continue;
        const uint32_t now = kernel_.GetWatch(obj, property);
        // The property is no longer watched, so no more handlers are called.
        if (now == 0) break;
        watchId = now;
    }
    --depth_;
}

// ---- SiblingSet -------------------------------------------------------------------

const char* const SiblingSet::kNames[7] = {
    "GameWorldSystem",  "GuildSystem",      "UnenthrallSystem",      "SysInfoSystem",
    "AreaPublicSystem", "MultiPrizeSystem", "CriticalManagerSystem",
};

// Building critical installs the watcher, so the kernel must outlive this set.
SiblingSet::SiblingSet(Kernel& kernel) : sysInfo(kernel), critical(kernel), kernel_(kernel) {}

SiblingSet::~SiblingSet() {
    // Runs for all seven names, even one left out or never registered.
    for (const char* name : kNames) kernel_.UnregisterModule(name);
}

IModule* SiblingSet::ByName(const char* name) {
    if (name == nullptr) return nullptr;
    // Same order as kNames, so index k matches the name.
    IModule* modules[7] = {&gameWorld, &guild, &unenthrall, &sysInfo,
                           &areaPublic, &multiPrize, &critical};
    for (int k = 0; k < 7; ++k) {
        if (std::strcmp(kNames[k], name) == 0) return modules[k];
    }
    return nullptr;
}

void SiblingSet::RegisterAll(const char* leaveOut) {
    for (const char* name : kNames) {
        if (leaveOut != nullptr && std::strcmp(leaveOut, name) == 0) {
            // Removed as well, so an earlier registration under that name does not stay behind.
            kernel_.UnregisterModule(name);
            continue;
        }
        kernel_.RegisterModule(name, ByName(name));
    }
}

void SiblingSet::Unregister(const char* name) {
    if (name != nullptr) kernel_.UnregisterModule(name);
}

}  // namespace refhost
