# The Windows side: the plug-in Skyhatch.asi, and the simulated game that runs
# it under Wine (a stand-in ScriptHookV.dll and skyhatch_runner.exe).
enable_language(C)

include(${CMAKE_SOURCE_DIR}/tools/release_sound.cmake)

find_program(SKYHATCH_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres REQUIRED)
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
endif()

# Every Windows binary: C and C++ runtimes linked in, no symbols, no link time
# stamp (so a rebuild of the same sources gives the same bytes).
set(SKYHATCH_WINDOWS_LINK_OPTIONS -static -s -Wl,--no-insert-timestamp)

# --- Skyhatch.asi -----------------------------------------------------------

# Import library of the script host: plain C names bound to its decorated exports.
set(SKYHATCH_HOST_IMPLIB ${CMAKE_BINARY_DIR}/host-import/libScriptHookV.a)
add_custom_command(
  OUTPUT ${SKYHATCH_HOST_IMPLIB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host-import
  COMMAND ${CMAKE_DLLTOOL} -d ${CMAKE_SOURCE_DIR}/host/ScriptHookV.def -l ${SKYHATCH_HOST_IMPLIB}
  DEPENDS ${CMAKE_SOURCE_DIR}/host/ScriptHookV.def
  COMMENT "Import library for ScriptHookV.dll"
  VERBATIM)
add_custom_target(scripthookv_import DEPENDS ${SKYHATCH_HOST_IMPLIB})

# The release sound resource, compiled straight to an object file.
set(SKYHATCH_SOUND_RES ${CMAKE_BINARY_DIR}/release_sound.res.o)
get_filename_component(_skyhatch_wav_dir ${SKYHATCH_RELEASE_SOUND_WAV} DIRECTORY)
add_custom_command(
  OUTPUT ${SKYHATCH_SOUND_RES}
  COMMAND ${SKYHATCH_WINDRES} -O coff -I ${_skyhatch_wav_dir}
          -i ${CMAKE_SOURCE_DIR}/bombing/release_sound.rc -o ${SKYHATCH_SOUND_RES}
  DEPENDS ${CMAKE_SOURCE_DIR}/bombing/release_sound.rc ${SKYHATCH_RELEASE_SOUND_WAV} release_sound
  COMMENT "Compiling the release sound resource"
  VERBATIM)
add_custom_target(release_sound_resource DEPENDS ${SKYHATCH_SOUND_RES})

add_library(skyhatch_asi MODULE ${SKYHATCH_PLUGIN_SOURCES} host/own_module_windows.cpp ${SKYHATCH_SOUND_RES})
set_source_files_properties(${SKYHATCH_SOUND_RES} PROPERTIES EXTERNAL_OBJECT TRUE GENERATED TRUE)
add_dependencies(skyhatch_asi scripthookv_import release_sound_resource)
target_include_directories(skyhatch_asi PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(skyhatch_asi PRIVATE ${SKYHATCH_HOST_IMPLIB} winmm)
target_link_options(skyhatch_asi PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS} -Wl,--exclude-all-symbols)
set_target_properties(skyhatch_asi PROPERTIES OUTPUT_NAME Skyhatch PREFIX "" SUFFIX ".asi")

install(FILES $<TARGET_FILE:skyhatch_asi> DESTINATION .)

# --- The simulated game under Wine ------------------------------------------

# The stand-in ScriptHookV.dll: the simulated world and host of the Linux
# tests, exporting the host's six functions under their decorated names.
add_library(skyhatch_standin SHARED ${SKYHATCH_SIM_SOURCES}
  sim/windows/script_fiber_win32.cpp
  sim/windows/standin.cpp
  sim/windows/ScriptHookV.def)
target_include_directories(skyhatch_standin PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(skyhatch_standin PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(skyhatch_standin PROPERTIES OUTPUT_NAME ScriptHookV PREFIX "" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

add_executable(skyhatch_runner sim/windows/runner.cpp)
target_include_directories(skyhatch_runner PRIVATE ${CMAKE_SOURCE_DIR})
target_link_libraries(skyhatch_runner PRIVATE skyhatch_standin)
target_link_options(skyhatch_runner PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(skyhatch_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

# The player's files at the top of dist/, the simulated game in dist/sim/.
install(PROGRAMS $<TARGET_FILE:skyhatch_standin> $<TARGET_FILE:skyhatch_runner> DESTINATION sim)

# --- End-to-end test programs (stay in the build folder) ---------------------

# A second, independent script host in plain C and a tiny game that loads the
# plug-in with it: tests/wine/run.sh puts them beside a copy of Skyhatch.asi.
add_library(other_host SHARED tests/wine/other_host.c tests/wine/other_host.def)
target_link_options(other_host PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
add_executable(other_loader tests/wine/other_loader.c)
target_link_options(other_loader PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(other_host other_loader PROPERTIES
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/other-host
  ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/other-host)
set_target_properties(other_host PROPERTIES OUTPUT_NAME ScriptHookV PREFIX "" SUFFIX ".dll")
