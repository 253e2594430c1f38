# The rooms of sim/ (sim/README.md), each a library of its own, built so that
# a step against their direction fails the build. Static archives alone would
# not hold it: at the final link any archive on the line resolves any symbol,
# and what a header does never reaches the linker. So each room
#   - compiles with an include root of its own, holding only itself and what
#     its "may include" column names (rooms, and the plug-in's headers): an
#     include of anything else is a file that is not there;
#   - is linked on its own (on Linux), whole, into a shared check object with
#     -Wl,--no-undefined against only the rooms it may include: a call into
#     any other is a symbol that is not there.
# A relative include ("../") would step around the roots, so configuring
# refuses one anywhere in sim/.

set(SKYHATCH_ROOMS_DIR ${CMAKE_BINARY_DIR}/rooms)
# Made afresh at every configure, so that a room taken off a column is gone
# from its root too (the links are removed, not what they lead to).
file(REMOVE_RECURSE ${SKYHATCH_ROOMS_DIR})

file(GLOB_RECURSE _skyhatch_sim_files CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/sim/*.h ${CMAKE_SOURCE_DIR}/sim/*.cpp)
foreach(_file IN LISTS _skyhatch_sim_files)
  file(STRINGS ${_file} _stepping_out REGEX "^[ \t]*#[ \t]*include[ \t]*[\"<][^\">]*\\.\\./")
  if(_stepping_out)
    file(RELATIVE_PATH _shown ${CMAKE_SOURCE_DIR} ${_file})
    message(FATAL_ERROR "${_shown}: an include through \"../\" steps around the rooms' include roots "
                        "(name the file from the source root, as sim/game/world.h): ${_stepping_out}")
  endif()
endforeach()

# skyhatch_room_root(ROOM MAY_INCLUDE...): ROOM's include root, made at
# configure time, in SKYHATCH_ROOM_ROOT_<ROOM>. Each entry names a room
# (game) or a plug-in header (host/entry.h).
function(skyhatch_room_root room)
  set(root ${SKYHATCH_ROOMS_DIR}/${room})
  file(MAKE_DIRECTORY ${root}/sim)
  foreach(entry IN ITEMS ${room} ${ARGN})
    if(entry MATCHES "/")
      get_filename_component(folder ${root}/${entry} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/${entry} ${root}/${entry} SYMBOLIC)
    else()
      file(CREATE_LINK ${CMAKE_SOURCE_DIR}/sim/${entry} ${root}/sim/${entry} SYMBOLIC)
    endif()
  endforeach()
  set(SKYHATCH_ROOM_ROOT_${room} ${root} PARENT_SCOPE)
endfunction()

# skyhatch_room(ROOM SOURCES file... MAY_INCLUDE entry... [LINK library...]):
# the room's library skyhatch_sim_ROOM, linked with the rooms it may include
# and LINK (libraries from outside the project); and on Linux its check.
function(skyhatch_room room)
  cmake_parse_arguments(PARSE_ARGV 1 arg "" "" "SOURCES;MAY_INCLUDE;LINK")
  skyhatch_room_root(${room} ${arg_MAY_INCLUDE})
  add_library(skyhatch_sim_${room} STATIC ${arg_SOURCES})
  # Its own: a room that includes this one has a root without what this may include.
  target_include_directories(skyhatch_sim_${room} PRIVATE ${SKYHATCH_ROOM_ROOT_${room}})
  set(below ${arg_MAY_INCLUDE})
  list(FILTER below EXCLUDE REGEX "/")
  list(TRANSFORM below PREPEND skyhatch_sim_)
  target_link_libraries(skyhatch_sim_${room} PUBLIC ${below} ${arg_LINK})
  set(SKYHATCH_ROOM_ROOT_${room} ${SKYHATCH_ROOM_ROOT_${room}} PARENT_SCOPE)
  set(SKYHATCH_ROOM_BELOW_${room} ${below} PARENT_SCOPE)
  if(WIN32 OR SKYHATCH_FUZZ)
    # A DLL is always linked whole on Windows, and clang's sanitizers leave
    # their runtime out of a shared object.
    return()
  endif()
  # The check links into a shared object, so every room's code is position
  # independent; without interposition, as an executable's code is.
  set_target_properties(skyhatch_sim_${room} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  target_compile_options(skyhatch_sim_${room} PRIVATE -fno-semantic-interposition)
  # Beside the roots, not among them, so that a configure does not make
  # every check link again.
  set(check_source ${CMAKE_BINARY_DIR}/room-checks/${room}_check.cpp)
  file(CONFIGURE OUTPUT ${check_source} CONTENT "// The room ${room}, linked alone against the rooms below it.\n")
  add_library(skyhatch_sim_${room}_check SHARED ${check_source})
  target_link_libraries(skyhatch_sim_${room}_check PRIVATE "$<LINK_LIBRARY:WHOLE_ARCHIVE,skyhatch_sim_${room}>")
  target_link_options(skyhatch_sim_${room}_check PRIVATE -Wl,--no-undefined)
  set_target_properties(skyhatch_sim_${room}_check PROPERTIES LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/room-checks)
endfunction()

# That the roots and checks reject what they should, shown on the picture
# (which may include the game only) stepping up into the stand-in host: with
# the picture's root, an include of its header does not compile; and linked
# as the picture's check is, a call into it does not link. Called once the
# sanitizers' link options are known, which the link needs.
function(skyhatch_room_rejection_tests)
  set(probes ${CMAKE_BINARY_DIR}/room-checks/probes)
  file(MAKE_DIRECTORY ${probes})
  file(WRITE ${probes}/includes_standin.cpp "#include \"sim/standin/host.h\"\n")
  # Declared here, so that it compiles and only the link can refuse it.
  set(below)
  foreach(room IN LISTS SKYHATCH_ROOM_BELOW_picture)
    list(APPEND below $<TARGET_FILE:${room}>)
  endforeach()
  file(WRITE ${probes}/calls_standin.cpp "namespace sim { void StartScript(); }\nvoid Probe() { sim::StartScript(); }\n")
  add_test(NAME rooms.AnIncludeAgainstTheDirectionDoesNotCompile
    COMMAND ${CMAKE_CXX_COMPILER} -std=c++17 -fsyntax-only -I ${SKYHATCH_ROOM_ROOT_picture} ${probes}/includes_standin.cpp)
  set_tests_properties(rooms.AnIncludeAgainstTheDirectionDoesNotCompile PROPERTIES
    PASS_REGULAR_EXPRESSION "sim/standin/host\\.h: No such file or directory")
  add_test(NAME rooms.ACallAgainstTheDirectionDoesNotLink
    COMMAND ${CMAKE_CXX_COMPILER} -shared -fPIC -Wl,--no-undefined -o ${probes}/calls_standin.so
            ${probes}/calls_standin.cpp -Wl,--whole-archive $<TARGET_FILE:skyhatch_sim_picture> -Wl,--no-whole-archive
            ${below} ${SKYHATCH_INSTRUMENT_LINK})
  set_tests_properties(rooms.ACallAgainstTheDirectionDoesNotLink PROPERTIES
    PASS_REGULAR_EXPRESSION "undefined reference to `sim::StartScript\\(\\)'")
endfunction()
