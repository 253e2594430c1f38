# sortie-language.txt for the modders' zip: the sortie language's reference,
# written at build time by the language itself, so it is the text --help
# prints. A cross build takes the host-built tool from the cache.
# Defines: target make_sortie_reference (native builds only), target
# sortie_reference, variable SKYHATCH_SORTIE_REFERENCE_TXT.

include(${CMAKE_CURRENT_LIST_DIR}/host_tool.cmake)
skyhatch_host_tool(make_sortie_reference ${CMAKE_CURRENT_LIST_DIR}/make_sortie_reference.cpp
  SKYHATCH_REFERENCE_TOOL_EXE)
if(NOT CMAKE_CROSSCOMPILING)
  target_include_directories(make_sortie_reference PRIVATE ${SKYHATCH_ROOM_ROOT_front})
  target_link_libraries(make_sortie_reference PRIVATE skyhatch_sim_language)
endif()

set(SKYHATCH_SORTIE_REFERENCE_TXT "${CMAKE_BINARY_DIR}/release/sim/sortie-language.txt")
file(MAKE_DIRECTORY "${CMAKE_BINARY_DIR}/release/sim")
add_custom_command(
  OUTPUT "${SKYHATCH_SORTIE_REFERENCE_TXT}"
  COMMAND ${make_sortie_reference_COMMAND} "${SKYHATCH_SORTIE_REFERENCE_TXT}"
  DEPENDS ${make_sortie_reference_COMMAND}
  COMMENT "Writing sortie-language.txt"
  VERBATIM)
add_custom_target(sortie_reference ALL DEPENDS "${SKYHATCH_SORTIE_REFERENCE_TXT}")
