// LevelWorld: the level module linked into the test, handed to the reference
// host in-process, with the resource directory tests/data/level/ (a level
// table with M = 10: U(1..9) = 10, 20, 40, 60, 100, 200, 300, 400, 500).
//
// The module's process-wide pointers are reset when a world is made and when
// it goes away, so every test starts from a freshly loaded library's state.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "level/LevelSystem.h"
#include "refhost/lib/Host.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/Siblings.h"
#include "refhost/lib/Transcript.h"
#include "refhost/lib/Value.h"
#include "tests/support/LevelGlobalsReset.h"
#include "tests/support/TestPaths.h"

namespace leveltest {

using refhost::EventKind;
using refhost::Value;

inline std::string LevelData() { return std::string(testpaths::kTestData) + "/level/"; }

struct LevelWorld {
    refhost::Host host;
    LevelSystem module;

    explicit LevelWorld(const std::string& resources = LevelData()) : host(resources) {
        testsupport::ResetLevelGlobals();
        host.UseModule(&module);
    }
    ~LevelWorld() { testsupport::ResetLevelGlobals(); }

    // Init, AfterInit, the two classes and a scene; the transcript is then
    // cleared so a test sees only its own events.
    void Start() {
        ASSERT_TRUE(host.Start()) << host.Error();
        transcript().Clear();
    }

    refhost::Kernel& kernel() { return host.kernel(); }
    refhost::SiblingSet& siblings() { return host.siblings(); }
    refhost::Transcript& transcript() { return host.kernel().GetTranscript(); }
    ILevelSystem& api() { return module; }
    ObjectId scene() { return host.Scene(); }

    // A loaded player (handler attached); the transcript is cleared after.
    ObjectId LoadedPlayer(const std::vector<std::pair<std::string, Value>>& properties = {}) {
        const ObjectId player = host.CreatePlayer(properties);
        EXPECT_FALSE(player.IsNull()) << host.Error();
        transcript().Clear();
        return player;
    }
    // A player that was never loaded: no handler watches its "PlayerExp".
    ObjectId UnloadedPlayer(const std::vector<std::pair<std::string, Value>>& properties = {}) {
        const ObjectId player = kernel().NewObject("player");
        for (const auto& [name, value] : properties)
            EXPECT_TRUE(kernel().HostSet(player, name.c_str(), value)) << name;
        transcript().Clear();
        return player;
    }

    int32_t Int(const ObjectId& obj, const char* name) { return kernel().HostGet(obj, name).AsInt(); }
    void Set(const ObjectId& obj, const char* name, const Value& value) {
        ASSERT_TRUE(kernel().HostSet(obj, name, value)) << name;
    }

    // The system-information messages as "id(kind):arg,arg".
    std::vector<std::string> Messages() {
        std::vector<std::string> out;
        for (const auto& message : siblings().sysInfo.Messages()) {
            std::string text = message.id + "(" + std::to_string(message.kind) + "):";
            for (size_t i = 0; i < message.args.size(); ++i)
                text += (i ? "," : "") + message.args[i].ToText();
            out.push_back(text);
        }
        return out;
    }
    // The events of one kind, each as its readable line.
    std::vector<std::string> Lines(EventKind kind) {
        std::vector<std::string> out;
        for (const auto& event : transcript().OfKind(kind)) out.push_back(event.ToText());
        return out;
    }
    // The argument lists of the commands sent, as "a,b,c".
    std::vector<std::string> Commands() { return ArgLists(EventKind::Command); }
    std::vector<std::string> ScriptRuns() { return ArgLists(EventKind::RunScript); }

    std::vector<std::string> ArgLists(EventKind kind) {
        std::vector<std::string> out;
        for (const auto& event : transcript().OfKind(kind)) {
            std::string text;
            for (size_t i = 0; i < event.args.size(); ++i)
                text += (i ? "," : "") + event.args[i].ToText();
            out.push_back(text);
        }
        return out;
    }
    // How many "set" events wrote this property.
    int Writes(const char* property) {
        int count = 0;
        for (const auto& event : transcript().OfKind(EventKind::Set))
            count += event.name == property;
        return count;
    }
};

}  // namespace leveltest
