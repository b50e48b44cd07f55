# rc_library(NAME SOURCES ... DEPS ...): a static library of one engine or game folder.
function(rc_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PRIVATE rc_warnings)
endfunction()

# rc_test(NAME SOURCES ... DEPS ... [ENV VAR=VALUE]): one GoogleTest executable, registered with
# CTest; ENV is set for each of its tests.
function(rc_test name)
  cmake_parse_arguments(ARG "" "ENV" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} GTest::gtest_main GTest::gmock rc_warnings)
  target_compile_definitions(${name} PRIVATE
    RC_SOURCE_DIR="${PROJECT_SOURCE_DIR}" RC_TEST_DIR="${PROJECT_SOURCE_DIR}/tests")
  include(GoogleTest)
  # Tests keep no shader programs between runs, so none depends on what an earlier run left;
  # the test of kept programs names its own folder.
  set(env "ROADCREW_CACHE=" ${ARG_ENV})
  set(props TIMEOUT 600 ENVIRONMENT "${env}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ${props})
endfunction()

# rc_bench(NAME SOURCES ... DEPS ...): one Google Benchmark executable.
function(rc_bench name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} rc_bench_common rc_warnings)
  target_compile_definitions(${name} PRIVATE RC_SOURCE_DIR="${PROJECT_SOURCE_DIR}")
endfunction()

# rc_script_library(NAME SOURCES ... DEPS ...): game scripts register themselves with a static
# registrar, so every consumer links the whole archive (nothing may be dropped by the linker).
function(rc_script_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name}_objs STATIC ${ARG_SOURCES})
  target_include_directories(${name}_objs PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name}_objs PUBLIC ${ARG_DEPS} PRIVATE rc_warnings)
  add_library(${name} INTERFACE)
  target_link_libraries(${name} INTERFACE "$<LINK_LIBRARY:WHOLE_ARCHIVE,${name}_objs>")
endfunction()
