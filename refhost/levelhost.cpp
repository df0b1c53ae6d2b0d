// levelhost: loads the level module the way a game server does.
#include <cstdio>
#include <cstring>

#include "module/Exports.h"
#include "refhost/lib/ModuleLoader.h"

int main(int argc, char** argv) {
    const char* modulePath = LEVELMODULE_DEFAULT_MODULE;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--module") == 0 && i + 1 < argc) modulePath = argv[++i];
    }
    refhost::ModuleLoader loader;
    if (!loader.Load(modulePath, "LevelSystem")) {
        std::fprintf(stderr, "levelhost: %s\n", loader.Error().c_str());
        return 1;
    }
    std::printf("loaded %s: version 0x%08X, module %s created\n", modulePath, kZoGameLogicVersion,
                loader.Creator()->GetName());
    loader.Unload();
    std::printf("unloaded\n");
    return 0;
}
