# The headers most of the libraries' and tests' sources include, compiled once
# (QUENDREL_PRECOMPILE_HEADERS): the standard library's and the value model's for every library
# over the value model, and the entity framework's besides for those over the framework; a test
# binary's besides GoogleTest's and GoogleMock's. A precompiled header serves only sources
# compiled with the same definitions and options, and a target's dependencies add their own
# (SDL's threads, Box2D's linkage), so once every target is defined the targets are grouped by
# layer and by those flags, and each group reuses the header of a target of its own. A path
# given as a quoted string (QUENDREL_SOURCE_DIR="...") names nothing the headers use: it splits
# no group, and stays on its target's own command line. A target whose folder changes the
# compiler's flags (the tests' lower optimisation) shares a header with those of the same
# flags; one whose folder adds definitions or options of its own compiles without one.
set(QUENDREL_PCH_RUNTIME
  <algorithm> <array> <cmath> <cstdint> <cstdio> <deque> <functional> <list> <map> <memory>
  <optional> <source_location> <span> <string> <string_view> <unordered_map> <unordered_set>
  <utility> <vector>
  [["runtime/fwd.h"]] [["runtime/Value.h"]] [["runtime/Class.h"]] [["runtime/Objects.h"]] [["runtime/Cycles.h"]]
  [["runtime/Reflect.h"]] [["runtime/Assert.h"]] [["runtime/Bind.h"]] [["runtime/Trace.h"]] [["runtime/SafeCall.h"]]
  [["geom/Vec2.h"]] [["geom/Mat23.h"]])
set(QUENDREL_PCH_ECS ${QUENDREL_PCH_RUNTIME}
  [["ecs/fwd.h"]] [["ecs/SizeClassPool.h"]] [["ecs/Component.h"]] [["ecs/ClassMap.h"]] [["ecs/signals/Signal.h"]]
  [["ecs/core/Entity.h"]] [["ecs/core/Node.h"]] [["ecs/core/System.h"]] [["ecs/core/Engine.h"]])
set(QUENDREL_PCH_TEST <gtest/gtest.h> <gmock/gmock.h>)
# Over a precompiled header g++ 12 no longer takes the standard headers for system headers and
# reports its memory-access warnings from inside them, on std::string's inlined code (a plain
# build of the same source reports nothing); those warnings are off where the header is used.
set(QUENDREL_PCH_OPTIONS "")
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
  set(QUENDREL_PCH_OPTIONS -Wno-array-bounds -Wno-stringop-overflow -Wno-stringop-overread -Wno-restrict)
endif()
# The targets the precompiled headers serve, noted by quendrel_library and quendrel_bench; the
# tests are found by what they link (quendrel_test_targets).
set_property(GLOBAL PROPERTY QUENDREL_PCH_TARGETS "")

# quendrel_usage(target out_links out_flags): the targets `target` compiles against (what it
# links, and what those link publicly) and the compile flags they and the target give its
# sources; out_flags is UNKNOWN where a linked name of a package is no target seen here (an
# imported target made in a folder for that folder only).
# Appends "PROPERTY=value" to `out` for each value of each of the target's properties.
function(quendrel_append_properties out target)
  set(list ${${out}})
  foreach(property IN LISTS ARGN)
    get_target_property(values ${target} ${property})
    if(values)
      foreach(value IN LISTS values)
        list(APPEND list "${property}=${value}")
      endforeach()
    endif()
  endforeach()
  set(${out} ${list} PARENT_SCOPE)
endfunction()

function(quendrel_usage target out_links out_flags)
  set(seen "")
  set(flags "")
  get_target_property(todo ${target} LINK_LIBRARIES)
  if(NOT todo)
    set(todo "")
  endif()
  quendrel_append_properties(flags ${target} COMPILE_DEFINITIONS COMPILE_OPTIONS)
  while(todo)
    list(POP_FRONT todo t)
    if(t MATCHES "^\\$<LINK_ONLY:" OR t IN_LIST seen)
      continue()
    endif()
    if(NOT TARGET ${t})
      if(t MATCHES "::")
        set(${out_flags} UNKNOWN PARENT_SCOPE)
        return()
      endif()
      continue()  # a library file (m, dl): no flags
    endif()
    list(APPEND seen ${t})
    quendrel_append_properties(flags ${t}
      INTERFACE_COMPILE_DEFINITIONS INTERFACE_COMPILE_OPTIONS INTERFACE_POSITION_INDEPENDENT_CODE)
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  list(REMOVE_DUPLICATES flags)
  list(SORT flags)
  set(${out_links} ${seen} PARENT_SCOPE)
  set(${out_flags} ${flags} PARENT_SCOPE)
endfunction()

# quendrel_test_targets(dir out): the targets of `dir` and the folders added under it that link
# GoogleTest (the test binaries, however they are made, and their shared fixtures).
function(quendrel_test_targets dir out)
  set(found "")
  get_directory_property(targets DIRECTORY ${dir} BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(links ${target} LINK_LIBRARIES)
    if(links AND ("GTest::gtest" IN_LIST links OR "GTest::gmock" IN_LIST links))
      list(APPEND found ${target})
    endif()
  endforeach()
  get_directory_property(subdirs DIRECTORY ${dir} SUBDIRECTORIES)
  foreach(subdir IN LISTS subdirs)
    quendrel_test_targets(${subdir} more)
    list(APPEND found ${more})
  endforeach()
  set(${out} ${found} PARENT_SCOPE)
endfunction()

# Gives every noted library and benchmark, and every test, the precompiled headers of its layer
# and flags; run once all targets are defined.
function(quendrel_assign_precompiled_headers)
  get_property(targets GLOBAL PROPERTY QUENDREL_PCH_TARGETS)
  quendrel_test_targets(${CMAKE_SOURCE_DIR} tests)
  set(build_type_flags CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE})
  string(TOUPPER ${build_type_flags} build_type_flags)
  foreach(target IN LISTS targets tests)
    get_target_property(dir ${target} SOURCE_DIR)
    # The compiler's flags of the target's folder where they are not the top folder's: part of
    # the group, and given to its header too (after the top folder's, so they win).
    set(folder_flags "")
    foreach(variable CMAKE_CXX_FLAGS ${build_type_flags})
      get_directory_property(value DIRECTORY ${dir} DEFINITION ${variable})
      if(NOT "${value}" STREQUAL "${${variable}}")
        list(APPEND folder_flags "${value}")
      endif()
    endforeach()
    set(same_flags TRUE)
    foreach(property COMPILE_DEFINITIONS COMPILE_OPTIONS)
      get_directory_property(value DIRECTORY ${dir} ${property})
      get_directory_property(top DIRECTORY ${CMAKE_SOURCE_DIR} ${property})
      if(NOT "${value}" STREQUAL "${top}")
        set(same_flags FALSE)
      endif()
    endforeach()
    quendrel_usage(${target} links flags)
    set(layer "")
    if(target STREQUAL quendrel_runtime OR quendrel_runtime IN_LIST links)
      set(layer RUNTIME)
    endif()
    if(target STREQUAL quendrel_ecs OR quendrel_ecs IN_LIST links)
      set(layer ECS)
    endif()
    set(headers ${QUENDREL_PCH_${layer}})
    if(target IN_LIST tests)
      string(PREPEND layer TEST)
      list(PREPEND headers ${QUENDREL_PCH_TEST})
    elseif(NOT layer)
      continue()  # under the value model: nothing to share
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.c$")
    if(NOT same_flags OR flags STREQUAL "UNKNOWN" OR sources)
      continue()  # or a C source, for which no header is made
    endif()
    # A package's definitions under a condition that is always false add nothing, and a path
    # (a quoted string) is nothing a header reads: neither splits a group.
    list(FILTER flags EXCLUDE REGEX "^[A-Z_]+=\\$<\\$<(BOOL:(OFF|FALSE|NO|0)|NOT:\\$<BOOL:(ON|TRUE|YES|1)>)>:[^$]*>$")
    list(FILTER flags EXCLUDE REGEX "^(INTERFACE_)?COMPILE_DEFINITIONS=[A-Za-z_][A-Za-z0-9_]*=\".*\"$")
    string(SHA1 key "${layer};${flags};${folder_flags}")
    string(SUBSTRING ${key} 0 8 key)
    string(TOLOWER ${layer} holder)
    set(holder quendrel_pch_${holder}_${key})
    if(NOT TARGET ${holder})
      file(WRITE ${CMAKE_BINARY_DIR}/pch/${holder}.cpp "// Compiles the precompiled headers that targets of the same flags reuse.\n")
      add_library(${holder} OBJECT ${CMAKE_BINARY_DIR}/pch/${holder}.cpp)
      target_include_directories(${holder} PRIVATE ${CMAKE_SOURCE_DIR}/src)
      foreach(flag IN LISTS flags)
        if(flag MATCHES "^(INTERFACE_)?COMPILE_DEFINITIONS=(.*)$")
          target_compile_definitions(${holder} PRIVATE "${CMAKE_MATCH_2}")
        elseif(flag MATCHES "^(INTERFACE_)?COMPILE_OPTIONS=(.*)$")
          target_compile_options(${holder} PRIVATE "${CMAKE_MATCH_2}")
        elseif(flag MATCHES "^INTERFACE_POSITION_INDEPENDENT_CODE=(.*)$")
          set_target_properties(${holder} PROPERTIES POSITION_INDEPENDENT_CODE ${CMAKE_MATCH_1})
        endif()
      endforeach()
      foreach(value IN LISTS folder_flags)
        separate_arguments(value UNIX_COMMAND "${value}")
        target_compile_options(${holder} PRIVATE ${value})
      endforeach()
      target_precompile_headers(${holder} PRIVATE ${headers})
      target_compile_options(${holder} PRIVATE ${QUENDREL_PCH_OPTIONS})
      if(CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
        # The header leaves out its files' times, as the compiler cache asks.
        target_compile_options(${holder} PRIVATE "SHELL:-Xclang -fno-pch-timestamp")
      endif()
    endif()
    target_precompile_headers(${target} REUSE_FROM ${holder})
    target_compile_options(${target} PRIVATE ${QUENDREL_PCH_OPTIONS})
  endforeach()
endfunction()
if(QUENDREL_PRECOMPILE_HEADERS)
  cmake_language(DEFER DIRECTORY ${CMAKE_SOURCE_DIR} CALL quendrel_assign_precompiled_headers)
endif()

# quendrel_library(name SOURCES ... [ALONE ...] DEPS ...): one static library per folder. A
# folder without sources yet (or one that only gathers others) is an interface library: its place
# in the link graph, ready for its first class.
# The sources compile as unity batches of QUENDREL_LIBRARY_UNITY_BATCH (0: one object a source),
# in the order they are listed, so a source's file-scope names (anonymous namespaces and statics
# included) must differ from those of the library's other sources. ALONE names the sources, of
# those listed, that compile on their own instead: the ones whose file-scope names are also a
# neighbour's (a `kPi` of their own, a helper of the same name), or that keep a type of their
# anonymous namespace in a class of a named one (in a batch g++ takes the source for a header and
# warns).
function(quendrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;ALONE;DEPS" ${ARGN})
  foreach(source IN LISTS ARG_ALONE)
    if(NOT source IN_LIST ARG_SOURCES)
      message(FATAL_ERROR "quendrel_library(${name}): ${source} is ALONE but not one of its SOURCES")
    endif()
  endforeach()
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    if(QUENDREL_LIBRARY_UNITY_BATCH GREATER 0)
      set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${QUENDREL_LIBRARY_UNITY_BATCH})
      set_source_files_properties(${ARG_ALONE} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
    endif()
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
    set_property(GLOBAL APPEND PROPERTY QUENDREL_PCH_TARGETS ${name})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# quendrel_test(name [TIMEOUT seconds] SOURCES ... DEPS ...): one GoogleTest binary per
# subsystem, run by CTest from the source root so relative asset paths resolve the way the
# game's do. The test presets (CMakePresets.json) give every test the headless window and sound
# and let the software GL driver draw in the test's own thread: CTest runs one test per core,
# and the driver's own threads (one per processor it counts, which may be far more than the
# cores a machine lets a test have) wait on each other at every small frame; under the
# sanitizers a few hundred frames took past the timeout that way. (The discovery writes each
# part of a list-valued ENVIRONMENT as a property name of its own, so only one variable here.)
# A binary is named after its folder (heist_<folder>_tests under tests/heist, engine_<folder>_tests
# under tests/engine) and CTest names each case "<binary>.<Suite>.<Name>", so `ctest -R heist_`
# runs the game's tests and `ctest -R engine_` the engine's.
function(quendrel_test name)
  cmake_parse_arguments(ARG "" "TIMEOUT" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest GTest::gtest_main GTest::gmock)
  target_compile_definitions(${name} PRIVATE
    QUENDREL_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
    QUENDREL_TEST_DIR="${CMAKE_CURRENT_SOURCE_DIR}"
    QUENDREL_CORPUS_DIR="${QUENDREL_CORPUS_DIR}")
  set(properties ENVIRONMENT SDL_VIDEODRIVER=offscreen)
  if(ARG_TIMEOUT)
    list(APPEND properties TIMEOUT ${ARG_TIMEOUT})
  endif()
  gtest_discover_tests(${name} TEST_PREFIX "${name}." WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()

# quendrel_bench(name SOURCES ... DEPS ...): a Google Benchmark program, built but never run by tests.
# Its sources' file-scope names must differ, as a test binary's do.
function(quendrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  # A benchmark's sources (its own and the test fixtures it borrows) parse their headers once, as
  # one unity file.
  set_target_properties(${name} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE 16)
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
  set_property(GLOBAL APPEND PROPERTY QUENDREL_PCH_TARGETS ${name})
endfunction()
