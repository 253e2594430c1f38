// The Linux link-time stand-ins for Script Hook V and the two Windows calls.
#include <cstdint>

#include "host/platform.h"
#include "sim/game/world.h"
#include "sim/standin/host.h"

namespace {
char fakeModule;  // any unique address serves as the module handle
}

extern "C" {
void scriptRegister(void* module, ScriptFunction scriptMain) { sim::HostScriptRegister(module, scriptMain); }
void scriptUnregister(void* module) { sim::HostScriptUnregister(module); }
void scriptWait(uint32_t milliseconds) { sim::HostScriptWait(milliseconds); }
void nativeInit(uint64_t hash) { sim::BeginNative(hash); }
void nativePush64(uint64_t slot) { sim::PushArgument(slot); }
uint64_t* nativeCall() { return sim::RunNative(); }

uint64_t GetTickCount64() { return sim::ReadClock(); }
int PlaySoundA(const char* sound, void* module, uint32_t flags) {
    sim::RecordSound(reinterpret_cast<uintptr_t>(sound), module, flags);
    return 1;
}
}

void* OwnModule() { return &fakeModule; }
