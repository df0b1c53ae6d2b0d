/*
 * Drives a Kernel and its SiblingSet through one module's lifecycle. The constructor registers the
 * siblings and installs the scenario API. A module is then loaded from a library or supplied
 * directly. Start runs Init and then AfterInit, and Stop or the destructor unloads a loaded
 * library. Helpers create players, fill the public area record and run Lua chunks through the
 * kernel's script engine, and every failure leaves its message in error_. An optional temporary
 * copy of the resource folder replaces the kernel's resource path and is deleted with the host.
 */
#include "refhost/lib/Host.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

#include "platform/Files.h"
#include "refhost/lib/ResourceFiles.h"
#include "refhost/lib/ScriptEngine.h"

namespace refhost {

namespace {
const char16_t kAreaSpace[] = u"Pub_AreaSpace";
const char kAreaRecord[] = "AreaPublicRec";
constexpr int kAreaRows = 256;
}  // namespace

// siblings_ is built from kernel_, which works because kernel_ is declared before it and so is
// constructed first.
Host::Host(std::string resourcePath) : kernel_(std::move(resourcePath)), siblings_(kernel_) {
    siblings_.RegisterAll();
    InstallScenarioApi();
}

Host::~Host() {
    // The module is unloaded before the copied folder goes. Removal errors are swallowed into an
    // error_code so the destructor never throws.
    Stop();
    if (!resourceCopy_.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(resourceCopy_, ignored);
    }
}

bool Host::UseResourceCopy() {
    if (!resourceCopy_.empty()) return true;  // already working on one
    // On failure the kernel keeps its original resource path and resourceCopy_ stays empty.
    if (!CopyResourceFolder(kernel_.ResourcePath(), resourceCopy_, error_)) return false;
    kernel_.SetResourcePath(resourceCopy_);
    return true;
}

bool Host::LoadModuleLibrary(const std::string& path, const char* moduleName) {
    if (!loader_.Load(path, moduleName)) {
        error_ = loader_.Error();
        return false;
    }
    module_ = loader_.Module();
    return true;
}

void Host::UseModuleCreator(IModuleCreator* creator) {
    // A null creator clears the current module rather than keeping the previous one.
    module_ = creator == nullptr ? nullptr : creator->Create();
}

bool Host::InitModule() {
    if (module_ == nullptr) {
        error_ = "no module to run";
        return false;
    }
    if (!module_->Init(&kernel_)) {
        error_ = "the module's Init failed";
        return false;
    }
    return true;
}

bool Host::AfterInitModule() {
    if (module_ == nullptr) {
        error_ = "no module to run";
        return false;
    }
    if (!module_->AfterInit(&kernel_)) {
        error_ = "the module's AfterInit failed";
        return false;
    }
    // Classes the module already created are kept and only missing ones are added; then a
    // BaseScene object becomes the current scene.
    for (const char* name : {"player", "BaseScene"}) {
        if (kernel_.ClassIndex(name) < 0) kernel_.CreateClass(name);
    }
    kernel_.CreateScene("BaseScene");
    return true;
}

bool Host::Start() { return InitModule() && AfterInitModule(); }

void Host::Stop() {
    // When no library was loaded, module_ is left as it is, so a module set by UseModule survives.
    if (loader_.Module() != nullptr) {
        loader_.Unload();
        module_ = nullptr;
    }
}

ObjectId Host::CreatePlayer(const std::vector<std::pair<std::string, Value>>& properties) {
    const ClassInfo* player = kernel_.FindClass("player");
    if (player == nullptr) {
        error_ = "there is no class \"player\"";
        return ObjectId();
    }
    // Every property is checked before the object exists, so a bad name or type creates no player
    // and fires no OnCreate.
    for (const auto& property : properties) {
        const PropertyDecl* decl = player->FindProperty(property.first);
        if (decl == nullptr) {
            error_ = "class \"player\" has no property \"" + property.first + "\"";
            return ObjectId();
        }
        if (decl->type != property.second.type) {
            error_ = "property \"" + property.first + "\" is of type " +
                     std::to_string(decl->type) + ", not " + std::to_string(property.second.type);
            return ObjectId();
        }
    }
    const ObjectId id = kernel_.NewObject("player");
    for (const auto& property : properties) {
        kernel_.HostSet(id, property.first.c_str(), property.second);
    }
    // OnLoad fires only after all given values are written, and the count rises only for a
    // completed player.
    kernel_.LoadObject(id);
    ++playerCount_;
    return id;
}

int Host::AddAreaRow(const std::string& guild, int32_t rate) {
    // The record is declared only while it has no rows, with kAreaRows passed as its size, and the
    // host limits the record to that many rows.
    if (kernel_.GetPubRecordRows(kAreaSpace, kAreaRecord) == 0) {
        // Columns: area number, area name, guild id, guild name, held
        // since (days), bonus rate in tenths of a percent.
        kernel_.AddPubRecord(kAreaSpace, kAreaRecord,
                             {VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_WIDESTR, VTYPE_INT, VTYPE_INT},
                             kAreaRows);
    }
    // Area numbers are 1-based: with 3 rows present, the new row is numbered 4 and named "Area 4".
    // Guild id and held-since start at 0.
    const int area = kernel_.GetPubRecordRows(kAreaSpace, kAreaRecord) + 1;
    const std::u16string areaName = Utf8ToUtf16("Area " + std::to_string(area));
    return kernel_.AddPubRecordRow(
        kAreaSpace, kAreaRecord,
        {Value::Int(area), Value::Wide(areaName), Value::Int(0), Value::Wide(Utf8ToUtf16(guild)),
         Value::Int(0), Value::Int(rate)});
}

bool Host::RunScenarioFile(const std::string& path) {
    std::string code;
    if (!platform::ReadWholeFile(path.c_str(), code)) {
        error_ = "cannot open scenario '" + path + "'";
        return false;
    }
    const size_t slash = path.find_last_of('/');
    // The chunk name is '@' plus the file name without its folders, so "/tmp/s/a.lua" becomes
    // "@a.lua", which Lua reports as a file source.
    return RunScenarioText(code, "@" + (slash == std::string::npos ? path : path.substr(slash + 1)));
}

bool Host::RunScenarioText(const std::string& code, const std::string& chunkName) {
    std::string message;
    // The engine's error message becomes Error() unchanged.
    if (!kernel_.Scripts().RunChunk(code, chunkName, nullptr, &message, false)) {
        error_ = message;
        return false;
    }
    return true;
}

void Host::SetPrintSink(std::function<void(const std::string&)> sink) {
    printSink_ = std::move(sink);
}

void Host::Print(const std::string& line) {
    // An empty std::function means no sink is set, so the line goes to stdout with a newline
    // added.
    if (printSink_) {
        printSink_(line);
    } else {
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
    }
}

}  // namespace refhost
