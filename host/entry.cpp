// The library entry: registering the script with the host, start-up and the endless loop.
#include "host/entry.h"

#include "host/platform.h"
#include "host/plugin.h"

PluginState plugin;

namespace {

// Never returns: the host simply stops resuming the script's fibre.
void MainLoop() {
    for (;;) {
        Tick();
        scriptWait(0);
    }
}

}  // namespace

int DllMain(void* module, uint32_t reason, void* /*reserved*/) {
    switch (reason) {
        case kProcessAttach:
            scriptRegister(module, ScriptMain);
            break;
        case kProcessDetach:
            // The doors, the weapon lock and the camera are left to the game:
            // the process is going away or the host is reloading scripts.
            scriptUnregister(module);
            break;
        default:
            break;
    }
    return 1;
}

void ScriptMain() {
    OpenLog();
    ReadConfiguration();
    MainLoop();
}
