# Quality builds on Linux: sanitizers, libFuzzer targets and the per-frame
# benchmark. Included after the plug-in, sim and test targets exist.
#   SKYHATCH_SANITIZE=ON  every target with ASan + UBSan, stopping at the first finding
#   SKYHATCH_FUZZ=ON      (clang only) the fuzz targets, instrumented for libFuzzer
# The benchmarks are built in the plain build only: the frame benchmark replaces
# the allocator to count allocations, which would fight the sanitizers' own,
# and the sortie benchmark times the plain skyhatch_sortie.

option(SKYHATCH_SANITIZE "Build everything with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)
option(SKYHATCH_FUZZ "Build the libFuzzer targets (clang only)" OFF)

set(_skyhatch_quality_dir "${CMAKE_CURRENT_LIST_DIR}/..")

# Applies the instrumentation to every target of the project, so the plug-in,
# the sim, the tests and the build tools are all built alike. Deferred to the
# end of the top-level CMakeLists.txt, so targets defined after this file are
# covered too.
function(skyhatch_instrument_all_targets)
  get_property(_targets DIRECTORY "${CMAKE_SOURCE_DIR}" PROPERTY BUILDSYSTEM_TARGETS)
  foreach(_target IN LISTS _targets)
    get_target_property(_type ${_target} TYPE)
    if(_type MATCHES "^(EXECUTABLE|STATIC_LIBRARY|SHARED_LIBRARY|MODULE_LIBRARY|OBJECT_LIBRARY)$")
      target_compile_options(${_target} PRIVATE ${SKYHATCH_INSTRUMENT_COMPILE})
      if(NOT _type MATCHES "^(STATIC_LIBRARY|OBJECT_LIBRARY)$")
        target_link_options(${_target} PRIVATE ${SKYHATCH_INSTRUMENT_LINK})
      endif()
    endif()
  endforeach()
endfunction()

# GCC leaves float-to-int overflow out of "undefined"; NaN and huge floats from
# the game must never reach such a conversion, so ask for it explicitly.
set(_skyhatch_sanitizers address,undefined,float-cast-overflow)

if(SKYHATCH_SANITIZE)
  set(SKYHATCH_INSTRUMENT_COMPILE -fsanitize=${_skyhatch_sanitizers} -fno-sanitize-recover=all
      -fno-omit-frame-pointer -g)
  set(SKYHATCH_INSTRUMENT_LINK -fsanitize=${_skyhatch_sanitizers})
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL skyhatch_instrument_all_targets)
endif()

if(SKYHATCH_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "SKYHATCH_FUZZ needs clang (configure with CXX=clang++)")
  endif()
  # clang knows printf-style checking only as "printf"; the plug-in names the
  # GNU dialect so that MinGW checks its formats the same way.
  set(_fuzz_common -fsanitize=${_skyhatch_sanitizers} -fno-sanitize-recover=all
      -fno-omit-frame-pointer -g -Wno-ignored-attributes)
  set(SKYHATCH_INSTRUMENT_COMPILE ${_fuzz_common} -fsanitize=fuzzer-no-link)
  set(SKYHATCH_INSTRUMENT_LINK -fsanitize=${_skyhatch_sanitizers})
  cmake_language(DEFER DIRECTORY "${CMAKE_SOURCE_DIR}" CALL skyhatch_instrument_all_targets)
  foreach(_fuzz_target fuzz_configuration fuzz_format_log fuzz_sortie)
    add_executable(${_fuzz_target} ${_skyhatch_quality_dir}/tests/fuzz/${_fuzz_target}.cpp)
    target_include_directories(${_fuzz_target} PRIVATE ${_skyhatch_quality_dir})
    target_link_libraries(${_fuzz_target} PRIVATE skyhatch_plugin skyhatch_sim)
    # -fsanitize=fuzzer-no-link comes with the rest of the project's instrumentation.
    target_link_options(${_fuzz_target} PRIVATE -fsanitize=fuzzer,${_skyhatch_sanitizers})
  endforeach()
endif()

if(NOT SKYHATCH_SANITIZE AND NOT SKYHATCH_FUZZ)
  # Flies long sorties with skyhatch_sortie, each in a process of its own.
  add_executable(skyhatch_sortie_bench ${_skyhatch_quality_dir}/bench/sortie_bench.cpp)
  add_dependencies(skyhatch_sortie_bench skyhatch_sortie)
  find_package(benchmark QUIET)
  if(benchmark_FOUND AND EXISTS "${_skyhatch_quality_dir}/bench/frame_bench.cpp")
    add_executable(skyhatch_bench ${_skyhatch_quality_dir}/bench/frame_bench.cpp)
    target_include_directories(skyhatch_bench PRIVATE ${_skyhatch_quality_dir})
    target_link_libraries(skyhatch_bench PRIVATE skyhatch_plugin skyhatch_sim benchmark::benchmark)
  else()
    message(STATUS "skyhatch_bench is not built (Google Benchmark not found)")
  endif()
endif()
