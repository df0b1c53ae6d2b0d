// refhost::Host: a kernel, the seven siblings and one logic module, run the
// way a game server runs them, plus the Lua scenario API (`host.*`).
//
// The module comes from a library (LoadModuleLibrary: dlopen, version check,
// factory walk, Create) or is handed in (UseModule / UseModuleCreator, for
// tests that link the module's code). Start runs Init and, when it succeeded,
// AfterInit, then creates the classes "player" and "BaseScene" and one scene.
//
// Ownership: the Host owns its Kernel and SiblingSet and a loaded library;
// a module handed in is borrowed. Destroying the Host unloads the library
// (whose factory shuts down and frees the module).
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "module/ILevelSystem.h"
#include "module/IModule.h"
#include "module/IModuleCreator.h"
#include "platform/Files.h"
#include "refhost/lib/Kernel.h"
#include "refhost/lib/ModuleLoader.h"
#include "refhost/lib/Siblings.h"
#include "refhost/lib/Value.h"

namespace refhost {

class Host {
public:
    // The kernel gets `resourcePath` (with its trailing separator); all seven
    // siblings are registered.
    explicit Host(std::string resourcePath);
    // A resource directory as the kernel answers it: with a trailing '/'.
    static std::string ResourcePath(const std::string& directory) {
        return platform::WithTrailingSlash(directory);
    }
    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    Kernel& kernel() { return kernel_; }
    SiblingSet& siblings() { return siblings_; }

    // ---- The module -----------------------------------------------------------
    // Loads the library and creates its module named `moduleName`. False
    // with Error() set ("cannot load module ...", "... has interface
    // version ...", ...).
    bool LoadModuleLibrary(const std::string& path, const char* moduleName = "LevelSystem");
    // Uses a module linked into the process (borrowed).
    void UseModule(IModule* module) { module_ = module; }
    // Calls the factory's Create and uses its module (the factory keeps it).
    void UseModuleCreator(IModuleCreator* creator);
    IModule* Module() const { return module_; }
    // The module as the level system's interface (the module named
    // "LevelSystem" is one); null without a module.
    ILevelSystem* LevelSystem() const { return static_cast<ILevelSystem*>(module_); }

    // Init; false (with Error() set) when there is no module or Init fails.
    bool InitModule();
    // AfterInit, then the classes "player" and "BaseScene" and one scene.
    bool AfterInitModule();
    // InitModule and AfterInitModule.
    bool Start();
    // Unloads the library, if one was loaded; a module handed in is left.
    void Stop();
    // Makes a copy of the resource folder in the temporary folder the
    // kernel's resource path from now on, so a scenario changes files of
    // the copy only; the copy is removed with the host (a killed host leaves
    // it in TMPDIR, never a changed resource folder). False with Error() set.
    bool UseResourceCopy();

    ObjectId Scene() { return kernel_.GetScene(); }
    // A player: a "player" object ("OnCreate"), the given property values
    // written as the host (no transcript; watches fire), then "OnLoad".
    // Properties the class lacks, or values of another type, are an error:
    // the zero id with Error() set, and no "OnLoad".
    ObjectId CreatePlayer(const std::vector<std::pair<std::string, Value>>& properties = {});
    // How many players CreatePlayer has made.
    int PlayerCount() const { return playerCount_; }
    // Appends a row to the public record "AreaPublicRec" in "Pub_AreaSpace"
    // (declared on first use): the guild name (UTF-8) in column 3, the bonus
    // rate in tenths of a percent in column 5. The row, or -1 when the record
    // is full.
    int AddAreaRow(const std::string& guild, int32_t rate);

    // ---- Scenarios ----------------------------------------------------------
    // Runs a Lua scenario with the `host` table and `print`. False with
    // Error() set when the file is missing or the scenario raises an error.
    bool RunScenarioFile(const std::string& path);
    bool RunScenarioText(const std::string& code, const std::string& chunkName = "=scenario");
    // Where the scenario's print lines go (stdout by default); no newline.
    void SetPrintSink(std::function<void(const std::string&)> sink);
    void Print(const std::string& line);

    const std::string& Error() const { return error_; }

private:
    void InstallScenarioApi();

    Kernel kernel_;
    SiblingSet siblings_;
    ModuleLoader loader_;
    IModule* module_ = nullptr;
    int playerCount_ = 0;
    std::function<void(const std::string&)> printSink_;
    std::string error_;
    std::string resourceCopy_;  // made by UseResourceCopy; "" for none
};

}  // namespace refhost
