// The plug-in's whole view of the outside world: the six functions the script
// host exports, the two Windows calls it makes, and its own module handle.
// On Windows they come from ScriptHookV.dll, KERNEL32 and WINMM; on Linux the
// simulated game supplies them at link time. Nothing else is platform code.
#pragma once

#include <cstdint>

using ScriptFunction = void (*)();

extern "C" {
// Script Hook V. Imported under the host's decorated names (see ScriptHookV.def).
void scriptRegister(void* module, ScriptFunction scriptMain);
void scriptUnregister(void* module);
void scriptWait(uint32_t milliseconds);
void nativeInit(uint64_t hash);
void nativePush64(uint64_t slot);
uint64_t* nativeCall();

// Windows. x64 has a single calling convention, so plain declarations link
// against the system import libraries without pulling in <windows.h>.
uint64_t GetTickCount64();
int PlaySoundA(const char* sound, void* module, uint32_t flags);
}

// The module that holds the plug-in's resources (the release sound).
void* OwnModule();
