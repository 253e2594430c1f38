# Release sound, synthesised at build time by a host tool.
# Defines: target make_release_sound (native builds only), target
# release_sound, variable SKYHATCH_RELEASE_SOUND_WAV.

include(${CMAKE_CURRENT_LIST_DIR}/host_tool.cmake)
skyhatch_host_tool(make_release_sound ${CMAKE_CURRENT_LIST_DIR}/make_release_sound.cpp SKYHATCH_SOUND_TOOL_EXE)
if(TARGET make_release_sound AND CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
  # Fused multiply-adds would change the rounding and so the shipped bytes.
  target_compile_options(make_release_sound PRIVATE -ffp-contract=off)
endif()

set(SKYHATCH_RELEASE_SOUND_WAV "${CMAKE_BINARY_DIR}/release_sound.wav")
add_custom_command(
  OUTPUT "${SKYHATCH_RELEASE_SOUND_WAV}"
  COMMAND ${make_release_sound_COMMAND} "${SKYHATCH_RELEASE_SOUND_WAV}"
  DEPENDS ${make_release_sound_COMMAND}
  COMMENT "Generating release_sound.wav"
  VERBATIM)
add_custom_target(release_sound ALL DEPENDS "${SKYHATCH_RELEASE_SOUND_WAV}")
