# quendrel_library(name SOURCES ... DEPS ...): one static library per folder. A folder without
# sources yet (or one that only gathers others) is an interface library: its place in the link
# graph, ready for its first class.
function(quendrel_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  if(ARG_SOURCES)
    add_library(${name} STATIC ${ARG_SOURCES})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
    target_link_libraries(${name} PUBLIC ${ARG_DEPS})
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
  gtest_discover_tests(${name} WORKING_DIRECTORY ${CMAKE_SOURCE_DIR} DISCOVERY_TIMEOUT 60
    PROPERTIES ${properties})
endfunction()

# quendrel_bench(name SOURCES ... DEPS ...): a Google Benchmark program, built but never run by tests.
function(quendrel_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/bench)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} benchmark::benchmark)
endfunction()
