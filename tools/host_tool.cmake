# skyhatch_host_tool(TARGET SOURCE CACHE_VARIABLE): a generator that runs on the
# build machine at build time. A native build makes it as target TARGET from
# SOURCE. A cross build could not run a tool it built for Windows, so it takes
# a natively built one from the cache variable CACHE_VARIABLE instead.
# Sets TARGET_COMMAND in the caller's scope: the tool for a custom command's
# COMMAND and DEPENDS (the bare target name makes CMake build the tool first).

function(skyhatch_host_tool target source cache_variable)
  if(CMAKE_CROSSCOMPILING)
    set(${cache_variable} "" CACHE FILEPATH "Host-built ${target} used when cross-compiling")
    if(NOT ${cache_variable})
      message(FATAL_ERROR "Cross-compiling: set ${cache_variable} to a host-built ${target}")
    endif()
    set(${target}_COMMAND "${${cache_variable}}" PARENT_SCOPE)
  else()
    add_executable(${target} ${source})
    target_compile_features(${target} PRIVATE cxx_std_17)
    set(${target}_COMMAND ${target} PARENT_SCOPE)
  endif()
endfunction()
