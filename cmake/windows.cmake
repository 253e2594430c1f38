# The Windows side: the plug-in Skyhatch.asi, and the simulated game that runs
# it under Wine (a stand-in ScriptHookV.dll and skyhatch_runner.exe).
enable_language(C)

include(${CMAKE_SOURCE_DIR}/tools/release_sound.cmake)
include(${CMAKE_SOURCE_DIR}/tools/controls_list.cmake)
include(${CMAKE_SOURCE_DIR}/tools/sortie_reference.cmake)

find_program(SKYHATCH_WINDRES NAMES ${CMAKE_RC_COMPILER} x86_64-w64-mingw32-windres REQUIRED)
if(NOT CMAKE_DLLTOOL)
  find_program(CMAKE_DLLTOOL x86_64-w64-mingw32-dlltool REQUIRED)
endif()

# Every Windows binary: C and C++ runtimes linked in, no symbols, no link time
# stamp (so a rebuild of the same sources gives the same bytes).
set(SKYHATCH_WINDOWS_LINK_OPTIONS -static -s -Wl,--no-insert-timestamp)

# --- Skyhatch.asi -----------------------------------------------------------

# Import library of the script host: plain C names bound to its decorated exports.
# dlltool leaves two empty files in the temp folder at every run, so it gets
# a temp folder of its own, removed when it is done.
set(SKYHATCH_HOST_IMPLIB ${CMAKE_BINARY_DIR}/host-import/libScriptHookV.a)
set(_skyhatch_dlltool_temp ${CMAKE_BINARY_DIR}/host-import/temp)
add_custom_command(
  OUTPUT ${SKYHATCH_HOST_IMPLIB}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_skyhatch_dlltool_temp}
  COMMAND ${CMAKE_COMMAND} -E env TMPDIR=${_skyhatch_dlltool_temp}
          ${CMAKE_DLLTOOL} -d ${CMAKE_SOURCE_DIR}/host/ScriptHookV.def -l ${SKYHATCH_HOST_IMPLIB}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_skyhatch_dlltool_temp}
  DEPENDS ${CMAKE_SOURCE_DIR}/host/ScriptHookV.def
  COMMENT "Import library for ScriptHookV.dll"
  VERBATIM)
add_custom_target(scripthookv_import DEPENDS ${SKYHATCH_HOST_IMPLIB})

# The release sound and the version resource, compiled straight to an object
# file. The version resource takes its numbers from project() and its
# copyright from LICENSE, through a header the resource script includes.
set(SKYHATCH_SOUND_RES ${CMAKE_BINARY_DIR}/release_sound.res.o)
get_filename_component(_skyhatch_wav_dir ${SKYHATCH_RELEASE_SOUND_WAV} DIRECTORY)
file(STRINGS ${CMAKE_SOURCE_DIR}/LICENSE SKYHATCH_COPYRIGHT REGEX "^Copyright " LIMIT_COUNT 1)
set(SKYHATCH_VERSION_HEADER ${CMAKE_BINARY_DIR}/resource/skyhatch_version.h)
file(CONFIGURE OUTPUT ${SKYHATCH_VERSION_HEADER} CONTENT [[
#define SKYHATCH_VERSION_FIXED @PROJECT_VERSION_MAJOR@,@PROJECT_VERSION_MINOR@,@PROJECT_VERSION_PATCH@,0
#define SKYHATCH_VERSION_TEXT "@PROJECT_VERSION@"
#define SKYHATCH_COPYRIGHT "@SKYHATCH_COPYRIGHT@"
]] @ONLY)
add_custom_command(
  OUTPUT ${SKYHATCH_SOUND_RES}
  COMMAND ${SKYHATCH_WINDRES} -O coff -I ${_skyhatch_wav_dir} -I ${CMAKE_BINARY_DIR}/resource
          -i ${CMAKE_SOURCE_DIR}/bombing/release_sound.rc -o ${SKYHATCH_SOUND_RES}
  DEPENDS ${CMAKE_SOURCE_DIR}/bombing/release_sound.rc ${SKYHATCH_RELEASE_SOUND_WAV} release_sound
          ${SKYHATCH_VERSION_HEADER}
  COMMENT "Compiling the release sound and version resources"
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

# --- The release: Skyhatch.ini, Skyhatch-README.txt, Skyhatch-Controls.txt,
# Skyhatch-LICENSE.txt and the zip of all five

# Every release file's name begins with "Skyhatch", so that a zip unpacked
# whole into the game folder overwrites no other mod's README or licence.
# Skyhatch-README.txt names the version of project() and has Windows line
# ends, as players open it on Windows; Skyhatch-Controls.txt
# (tools/controls_list.cmake) and Skyhatch-LICENSE.txt, the repository's
# LICENSE, have them too. Skyhatch.ini is shipped as it is.
set(SKYHATCH_README ${CMAKE_BINARY_DIR}/release/Skyhatch-README.txt)
configure_file(${CMAKE_SOURCE_DIR}/release/README.txt.in ${SKYHATCH_README} @ONLY NEWLINE_STYLE CRLF)
set(SKYHATCH_LICENSE ${CMAKE_BINARY_DIR}/release/Skyhatch-LICENSE.txt)
configure_file(${CMAKE_SOURCE_DIR}/LICENSE ${SKYHATCH_LICENSE} @ONLY NEWLINE_STYLE CRLF)
set(SKYHATCH_INI ${CMAKE_SOURCE_DIR}/release/Skyhatch.ini)

# The zip holds the five files at its top level, in sorted order, each with
# mode 644 and the release date of CMakeLists.txt at 00:00 (a zip keeps no
# time zone), and no extra fields, so the same files always give the same
# zip bytes.
find_program(SKYHATCH_ZIP zip REQUIRED)
set(SKYHATCH_RELEASE_ZIP ${CMAKE_BINARY_DIR}/Skyhatch-${PROJECT_VERSION}.zip)
set(_skyhatch_stage ${CMAKE_BINARY_DIR}/release/zip)
set(_skyhatch_release_files Skyhatch-Controls.txt Skyhatch-LICENSE.txt Skyhatch-README.txt Skyhatch.asi Skyhatch.ini)
file(MAKE_DIRECTORY ${_skyhatch_stage})
add_custom_command(
  OUTPUT ${SKYHATCH_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${SKYHATCH_RELEASE_ZIP}
  COMMAND ${CMAKE_COMMAND} -E copy ${SKYHATCH_CONTROLS_TXT} ${SKYHATCH_LICENSE} ${SKYHATCH_README} ${SKYHATCH_INI}
          $<TARGET_FILE:skyhatch_asi> ${_skyhatch_stage}
  COMMAND chmod 644 ${_skyhatch_release_files}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC touch -d "${SKYHATCH_RELEASE_DATE} 00:00:00" ${_skyhatch_release_files}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${SKYHATCH_ZIP} -X -D -q ${SKYHATCH_RELEASE_ZIP}
          ${_skyhatch_release_files}
  WORKING_DIRECTORY ${_skyhatch_stage}
  DEPENDS skyhatch_asi ${SKYHATCH_README} ${SKYHATCH_LICENSE} ${SKYHATCH_INI} ${SKYHATCH_CONTROLS_TXT} controls_list
  COMMENT "Packing Skyhatch-${PROJECT_VERSION}.zip"
  VERBATIM)
add_custom_target(release_zip ALL DEPENDS ${SKYHATCH_RELEASE_ZIP})

# The SHA-256 sums of the zip and of the five files it holds, in the form
# sha256sum writes and checks, published beside the zip (not in it) for a
# player whose antivirus took Skyhatch.asi to compare with.
set(SKYHATCH_SHA256_LIST ${CMAKE_BINARY_DIR}/Skyhatch-SHA256.txt)
list(TRANSFORM _skyhatch_release_files PREPEND ${_skyhatch_stage}/ OUTPUT_VARIABLE _skyhatch_staged_files)
add_custom_command(
  OUTPUT ${SKYHATCH_SHA256_LIST}
  COMMAND ${CMAKE_COMMAND} -P ${CMAKE_SOURCE_DIR}/tools/sha256_list.cmake ${SKYHATCH_SHA256_LIST}
          ${SKYHATCH_RELEASE_ZIP} ${_skyhatch_staged_files}
  DEPENDS ${SKYHATCH_RELEASE_ZIP} release_zip ${CMAKE_SOURCE_DIR}/tools/sha256_list.cmake
  COMMENT "Listing the SHA-256 sums of the release"
  VERBATIM)
add_custom_target(sha256_list ALL DEPENDS ${SKYHATCH_SHA256_LIST})

install(FILES ${SKYHATCH_INI} ${SKYHATCH_README} ${SKYHATCH_CONTROLS_TXT} ${SKYHATCH_LICENSE} ${SKYHATCH_RELEASE_ZIP}
  ${SKYHATCH_SHA256_LIST} DESTINATION .)

# --- The simulated game under Wine ------------------------------------------

# The stand-in ScriptHookV.dll: the simulated world and host of the Linux
# tests, exporting the host's six functions under their decorated names.
add_library(skyhatch_standin SHARED ${SKYHATCH_FRONT_RECORD_SOURCES}
  sim/front/windows/standin.cpp
  sim/front/windows/ScriptHookV.def)
target_include_directories(skyhatch_standin PRIVATE ${SKYHATCH_ROOM_ROOT_front})
target_link_libraries(skyhatch_standin PRIVATE skyhatch_sim_language skyhatch_sim_picture)
target_link_options(skyhatch_standin PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
# It names its release when a program other than the runner loads it.
target_compile_definitions(skyhatch_standin PRIVATE SKYHATCH_VERSION_TEXT="${PROJECT_VERSION}")
set_target_properties(skyhatch_standin PROPERTIES OUTPUT_NAME ScriptHookV PREFIX "" SUFFIX ".dll"
  RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

add_executable(skyhatch_runner sim/front/windows/runner.cpp sim/front/windows/runner_facts.cpp ${SKYHATCH_FRONT_SHARED_SOURCES})
target_include_directories(skyhatch_runner PRIVATE ${SKYHATCH_ROOM_ROOT_front})
target_link_libraries(skyhatch_runner PRIVATE skyhatch_standin)
target_link_options(skyhatch_runner PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(skyhatch_runner PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/sim)

# The player's files at the top of dist/, the simulated game in dist/sim/.
install(PROGRAMS $<TARGET_FILE:skyhatch_standin> $<TARGET_FILE:skyhatch_runner> DESTINATION sim)

# --- The modders' zip: the simulated game for Windows --------------------------

# Skyhatch-Sim-VERSION.zip holds one folder, Skyhatch-Sim-VERSION/, with all
# a modder needs to fly a sortie on Windows: the runner, the stand-in DLL, the
# plug-in and its ini as the players' zip has them, the two sorties of
# sim/sorties/, the language's reference and a README (CR LF, as modders
# open them on Windows). One folder, so that the stand-in ScriptHookV.dll
# never lands beside a game's by unpacking. Packed as the players' zip is:
# sorted, mode 644, the release date, no extra fields, so the same files
# give the same bytes.
set(SKYHATCH_SIM_ZIP ${CMAKE_BINARY_DIR}/Skyhatch-Sim-${PROJECT_VERSION}.zip)
set(SKYHATCH_SIM_README ${CMAKE_BINARY_DIR}/release/sim/README.txt)
configure_file(${CMAKE_SOURCE_DIR}/release/sim/README.txt.in ${SKYHATCH_SIM_README} @ONLY NEWLINE_STYLE CRLF)
set(_skyhatch_sim_top Skyhatch-Sim-${PROJECT_VERSION})
set(_skyhatch_sim_stage ${CMAKE_BINARY_DIR}/release/sim-zip)
set(_skyhatch_sim_files README.txt ScriptHookV.dll Skyhatch.asi Skyhatch.ini demo.sortie skyhatch_runner.exe
  sortie-language.txt turn.sortie)
list(TRANSFORM _skyhatch_sim_files PREPEND ${_skyhatch_sim_top}/ OUTPUT_VARIABLE _skyhatch_sim_entries)
file(MAKE_DIRECTORY ${_skyhatch_sim_stage})
add_custom_command(
  OUTPUT ${SKYHATCH_SIM_ZIP}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${SKYHATCH_SIM_ZIP} ${_skyhatch_sim_stage}/${_skyhatch_sim_top}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_skyhatch_sim_stage}/${_skyhatch_sim_top}
  COMMAND ${CMAKE_COMMAND} -E copy ${SKYHATCH_SIM_README} $<TARGET_FILE:skyhatch_standin> $<TARGET_FILE:skyhatch_asi>
          ${SKYHATCH_INI} ${CMAKE_SOURCE_DIR}/sim/sorties/demo.sortie $<TARGET_FILE:skyhatch_runner>
          ${SKYHATCH_SORTIE_REFERENCE_TXT} ${CMAKE_SOURCE_DIR}/sim/sorties/turn.sortie
          ${_skyhatch_sim_stage}/${_skyhatch_sim_top}
  COMMAND chmod 644 ${_skyhatch_sim_entries}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC touch -d "${SKYHATCH_RELEASE_DATE} 00:00:00" ${_skyhatch_sim_entries}
  COMMAND ${CMAKE_COMMAND} -E env TZ=UTC LC_ALL=C ${SKYHATCH_ZIP} -X -D -q ${SKYHATCH_SIM_ZIP} ${_skyhatch_sim_entries}
  WORKING_DIRECTORY ${_skyhatch_sim_stage}
  DEPENDS skyhatch_standin skyhatch_asi skyhatch_runner sortie_reference ${SKYHATCH_SORTIE_REFERENCE_TXT}
          ${SKYHATCH_SIM_README} ${SKYHATCH_INI} ${CMAKE_SOURCE_DIR}/sim/sorties/demo.sortie
          ${CMAKE_SOURCE_DIR}/sim/sorties/turn.sortie
  COMMENT "Packing Skyhatch-Sim-${PROJECT_VERSION}.zip"
  VERBATIM)
add_custom_target(sim_zip ALL DEPENDS ${SKYHATCH_SIM_ZIP})
install(FILES ${SKYHATCH_SIM_ZIP} DESTINATION .)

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

# A program other than the runner that loads the stand-in ScriptHookV.dll and
# the plug-in beside it: tests/wine/run.sh puts it beside copies of both.
add_executable(standin_loader tests/wine/standin_loader.c)
target_include_directories(standin_loader PRIVATE ${CMAKE_SOURCE_DIR})
target_link_options(standin_loader PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(standin_loader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/standin-loader)

# What Windows reads from a file's version resource, and the bytes of its
# release sound: tests/wine/run.sh runs it on Skyhatch.asi.
add_executable(version_reader tests/wine/version_reader.c)
target_link_libraries(version_reader PRIVATE version)
target_link_options(version_reader PRIVATE ${SKYHATCH_WINDOWS_LINK_OPTIONS})
set_target_properties(version_reader PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/version-reader)
