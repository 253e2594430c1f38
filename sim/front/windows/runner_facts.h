// What skyhatch_runner.exe did, for the Wine checks: key=value lines in the
// file named with --facts FILE. The runner's "runner:" lines on stdout are
// for the modder who reads them and may be worded anew; the checks read these
// lines instead, so they need not take the prose apart. Only the checks name
// the option, so --help does not show it (as it shows none of the game's test
// switches), and it is taken off the command line before the options the
// runner shares with skyhatch_sortie are read.
//
// Each fact is appended to the file, which is closed again at once: a runner
// that crashes in flight leaves every fact up to the crash, its scratch folder
// among them. A key a run comes to twice (a script that loads the plug-in
// again) is written twice, in order.
//
//   game_exe=PATH               the GTA5.exe or GTA5_Enhanced.exe it refused to fly beside
//   asi=PATH                    the Skyhatch.asi flown
//   ini=PATH                    the Skyhatch.ini copied into the scratch folder (empty: none)
//   scratch=PATH                the scratch folder
//   module=0x...                LoadLibraryA's handle of the plug-in
//   image=N                     the size of its image, in bytes
//   register_calls=N            scriptRegister calls during LoadLibraryA
//   registered_module=0x...     the module and script the last one registered
//   registered_script=0x...
//   host_imports=N              the plug-in's imports from ScriptHookV.dll,
//   host_imports_bound=N        and how many of them the loader bound into it
//   clock_import_rewritten=0|1  GetTickCount64 led into the simulated clock,
//   sound_import_rewritten=0|1  PlaySoundA into the sound recorder
//   thread_host_calls=N         host calls while a thread started and ended
//   sound_resource_languages=N...  with --check: the WAVE 101 resource's languages,
//   sound_resource_bytes=N      its size (0: not found)
//   sound_resource_header=...   and its header, as the runner prints it
//   freed=0|1                   what FreeLibrary returned
//   unregister_calls=N          scriptUnregister calls during FreeLibrary
//   unregistered_module=0x...   the module the last one named
#pragma once

#include <initializer_list>
#include <string>

namespace sim {

// Takes "--facts FILE" off the command line (argc and argv shortened) and
// removes what an earlier run left in FILE. A --facts without a file, or a
// second one, is left in place for the shared options to refuse with the
// usage. False, said on stderr, when FILE cannot be removed.
bool TakeRunnerFactsOption(int& argc, char** argv);

struct RunnerFact {
    const char* key;
    std::string value;
};
// Appends the facts, in order, when --facts named a file.
void RunnerFacts(std::initializer_list<RunnerFact> facts);

}  // namespace sim
