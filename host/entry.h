// The library entry point. Windows' DLL start-up code calls DllMain by name;
// the Linux tests call it directly with the same reasons.
#pragma once

#include <cstdint>

constexpr uint32_t kProcessDetach = 0;
constexpr uint32_t kProcessAttach = 1;

extern "C" int DllMain(void* module, uint32_t reason, void* reserved);
