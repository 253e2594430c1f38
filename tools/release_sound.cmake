# Release sound, synthesised at build time by a host tool.
# Defines: target make_release_sound (native builds only), target
# release_sound, variables SKYHATCH_SOUND_TOOL and SKYHATCH_RELEASE_SOUND_WAV.

if(CMAKE_CROSSCOMPILING)
  # A Windows-targeted tool could not run on the build host; point this at a
  # natively built make_release_sound instead.
  set(SKYHATCH_SOUND_TOOL_EXE "" CACHE FILEPATH
      "Host-built make_release_sound used when cross-compiling")
  if(NOT SKYHATCH_SOUND_TOOL_EXE)
    message(FATAL_ERROR "Cross-compiling: set SKYHATCH_SOUND_TOOL_EXE to a host-built make_release_sound")
  endif()
  set(SKYHATCH_SOUND_TOOL "${SKYHATCH_SOUND_TOOL_EXE}")
  set(_skyhatch_sound_cmd "${SKYHATCH_SOUND_TOOL_EXE}")
else()
  add_executable(make_release_sound ${CMAKE_CURRENT_LIST_DIR}/make_release_sound.cpp)
  target_compile_features(make_release_sound PRIVATE cxx_std_17)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    # Fused multiply-adds would change the rounding and so the shipped bytes.
    target_compile_options(make_release_sound PRIVATE -ffp-contract=off)
  endif()
  set(SKYHATCH_SOUND_TOOL "$<TARGET_FILE:make_release_sound>")
  # The bare target name makes CMake rebuild the tool before running it.
  set(_skyhatch_sound_cmd make_release_sound)
endif()

set(SKYHATCH_RELEASE_SOUND_WAV "${CMAKE_BINARY_DIR}/release_sound.wav")
add_custom_command(
  OUTPUT "${SKYHATCH_RELEASE_SOUND_WAV}"
  COMMAND ${_skyhatch_sound_cmd} "${SKYHATCH_RELEASE_SOUND_WAV}"
  DEPENDS ${_skyhatch_sound_cmd}
  COMMENT "Generating release_sound.wav"
  VERBATIM)
add_custom_target(release_sound ALL DEPENDS "${SKYHATCH_RELEASE_SOUND_WAV}")
