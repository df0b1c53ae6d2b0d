// The library loads like a game-logic module: exports, factory list, the one
// module object, and its destruction at unload.
#include <gtest/gtest.h>

#include <cstring>

#include "module/Exports.h"
#include "module/IModuleCreator.h"
#include "platform/SharedLibrary.h"
#include "tests/support/AllocationCounter.h"
#include "tests/support/TestPaths.h"

namespace {

using testsupport::AllocationScope;

// Loads the module library for each test and resolves both exports by their undecorated names. A
// failed load is only an EXPECT failure, so the pointers may stay null; the first test asserts
// them before any call.
struct LoadedModule {
    platform::SharedLibrary library;
    ZoGetVersionFn getVersion = nullptr;
    ZoGetModuleCreatorFn getCreator = nullptr;

    LoadedModule() {
        EXPECT_TRUE(library.Load(testpaths::kModuleLibrary)) << library.Error();
        getVersion = reinterpret_cast<ZoGetVersionFn>(library.Symbol("ZoGameLogic_GetVersion"));
        getCreator =
            reinterpret_cast<ZoGetModuleCreatorFn>(library.Symbol("ZoGameLogic_GetModuleCreator"));
    }
};

TEST(ModuleBoundary, ExportsResolveByPlainNamesAndVersionIsConstant) {
    LoadedModule loaded;
    ASSERT_NE(loaded.getVersion, nullptr);
    ASSERT_NE(loaded.getCreator, nullptr);
    // The version is read before and after Create to show that making the module leaves it at
    // 0x20010011.
    EXPECT_EQ(loaded.getVersion(), 0x20010011u);
    IModuleCreator* creator = loaded.getCreator();
    creator->Create();
    EXPECT_EQ(loaded.getVersion(), 0x20010011u);
}

TEST(ModuleBoundary, FactoryAfterLoadIsTheOnlyLinkAndHasNoModule) {
    LoadedModule loaded;
    IModuleCreator* creator = loaded.getCreator();
    ASSERT_NE(creator, nullptr);
    // Right after load, the library's factory has no successor in the list and holds no module
    // until Create is called.
    EXPECT_EQ(creator->next, nullptr);
    EXPECT_EQ(creator->module, nullptr);
    EXPECT_STREQ(creator->GetName(), "LevelSystem");
    EXPECT_EQ(loaded.getCreator(), creator) << "asking again creates nothing";
}

TEST(ModuleBoundary, CreateMakesOneObjectAndAllocatesOnce) {
    LoadedModule loaded;
    IModuleCreator* creator = loaded.getCreator();
    IModule* first = nullptr;
    {
        // Each AllocationScope counts only the allocations and frees made while it lives. The
        // first Create allocates the one module object; the second returns that same pointer
        // without allocating.
        AllocationScope scope;
        first = creator->Create();
        EXPECT_EQ(scope.Allocations(), 1);
    }
    {
        AllocationScope scope;
        EXPECT_EQ(creator->Create(), first);
        EXPECT_EQ(scope.Allocations(), 0);
    }
    EXPECT_EQ(creator->module, first);
}

TEST(ModuleBoundary, UnloadAfterCreateFreesTheModule) {
    LoadedModule loaded;
    loaded.getCreator()->Create();
    AllocationScope scope;
    // Unloading after Create must free exactly one block: the module made above.
    loaded.library.Unload();
    EXPECT_EQ(scope.Deallocations(), 1) << "the module object, and nothing else";
}

TEST(ModuleBoundary, UnloadWithoutCreateTouchesNoModule) {
    LoadedModule loaded;
    AllocationScope scope;
    loaded.library.Unload();
    EXPECT_EQ(scope.Deallocations(), 0);
    EXPECT_EQ(scope.Allocations(), 0);
}

// The factory's destructor path, observed with a module that counts calls.
struct SpyModule : IModule {
    // These counters are shared by every SpyModule, and each test that reads them resets them
    // first.
    static inline int shuts = 0;
    static inline int destroyed = 0;
    bool Shut() override { ++shuts; return true; }
    ~SpyModule() override { ++destroyed; }
};

struct SpyCreator : IModuleCreator {
    const char* GetName() override { return "Spy"; }
    IModule* Create() override {
        // Creates the module once and keeps it in the base's module field, so later calls return
        // the same object.
        if (module == nullptr) module = new SpyModule();
        return module;
    }
};

// Two Create calls make one module. Leaving the scope runs the base destructor, which must call
// Shut once and delete that module once.
TEST(ModuleCreator, DestructionShutsOnceThenDestroysTheModule) {
    SpyModule::shuts = SpyModule::destroyed = 0;
    {
        SpyCreator creator;
        creator.Create();
        creator.Create();
    }
    EXPECT_EQ(SpyModule::shuts, 1);
    EXPECT_EQ(SpyModule::destroyed, 1);
}

TEST(ModuleCreator, DestructionWithoutCreateCallsNothing) {
    SpyModule::shuts = SpyModule::destroyed = 0;
    { SpyCreator creator; }
    EXPECT_EQ(SpyModule::shuts, 0);
    EXPECT_EQ(SpyModule::destroyed, 0);
}

// A newly constructed creator links in front of the earlier one, so second.next points at first,
// which has no module yet.
TEST(ModuleCreator, NewFactoriesBecomeTheListHead) {
    SpyCreator first;
    SpyCreator second;
    EXPECT_EQ(second.next, &first);
    EXPECT_EQ(first.module, nullptr);
}

}  // namespace
