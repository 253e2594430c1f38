# Skyhatch-Controls.txt for players, generated at build time from the control
# data the name table is checked against, so the two name the same controls.
# Defines: target make_controls_list (native builds only), target
# controls_list, variables SKYHATCH_CONTROLS_DATA and SKYHATCH_CONTROLS_TXT.

include(${CMAKE_CURRENT_LIST_DIR}/host_tool.cmake)
skyhatch_host_tool(make_controls_list ${CMAKE_CURRENT_LIST_DIR}/make_controls_list.cpp SKYHATCH_CONTROLS_TOOL_EXE)

set(SKYHATCH_CONTROLS_DATA "${CMAKE_SOURCE_DIR}/config/game-controls.tsv")
set(SKYHATCH_CONTROLS_TXT "${CMAKE_BINARY_DIR}/release/Skyhatch-Controls.txt")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/release")
add_custom_command(
  OUTPUT "${SKYHATCH_CONTROLS_TXT}"
  COMMAND ${make_controls_list_COMMAND} "${SKYHATCH_CONTROLS_DATA}" "${SKYHATCH_CONTROLS_TXT}"
  DEPENDS ${make_controls_list_COMMAND} "${SKYHATCH_CONTROLS_DATA}"
  COMMENT "Generating Skyhatch-Controls.txt"
  VERBATIM)
add_custom_target(controls_list ALL DEPENDS "${SKYHATCH_CONTROLS_TXT}")
