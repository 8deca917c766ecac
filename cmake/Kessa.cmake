# Shared helpers of the build.

# kessa_add_gtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [RESOURCE_LOCK ...] [TIMEOUT s])
# One GoogleTest program; every test case becomes a ctest test with a time-out.
include(GoogleTest)
function(kessa_add_gtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS;RESOURCE_LOCK" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gmock GTest::gtest_main Threads::Threads)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support)
  set(props TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    list(APPEND props LABELS "${T_LABELS}")
  endif()
  if(T_RESOURCE_LOCK)
    list(APPEND props RESOURCE_LOCK "${T_RESOURCE_LOCK}")
  endif()
  # Cases are named by their labels, never by the raw bytes of a parameter
  # (padding differs from build to build).
  gtest_discover_tests(${name}
    NO_PRETTY_VALUES
    DISCOVERY_TIMEOUT 120
    DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin
    PROPERTIES ${props})
endfunction()

# kessa_add_qtest(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s])
# One Qt Test program of widget tests, one ctest test with a time-out. A
# program of the GUI's widgets (NorlaFrame among its LIBS) has the GUI
# tests' modal watchdog from its start, as every GUI test program.
function(kessa_add_qtest name)
  cmake_parse_arguments(T "" "TIMEOUT" "SOURCES;LIBS;LABELS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 120)
  endif()
  add_executable(${name} ${T_SOURCES})
  find_package(Qt6 REQUIRED COMPONENTS Test)
  target_link_libraries(${name} PRIVATE ${T_LIBS} Qt6::Test)
  if(NorlaFrame IN_LIST T_LIBS)
    kessa_gui_test_start(${name})
  endif()
  add_test(NAME ${name} COMMAND ${name} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
  set_tests_properties(${name} PROPERTIES TIMEOUT ${T_TIMEOUT})
  if(T_LABELS)
    set_tests_properties(${name} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()

# kessa_gui_test_start(<target> [output folder])
# The GUI tests' harness in a program: its screenshots' folder and the modal
# watchdog from its application's start.
function(kessa_gui_test_start name)
  set(output ${CMAKE_BINARY_DIR}/test-output)
  # ARGC, not ARGV1: an unset ARGV1 reads the calling function's.
  if(ARGC GREATER 1 AND NOT "${ARGV1}" STREQUAL "")
    set(output ${output}/${ARGV1})
  endif()
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests/support/GuiTestStart.cpp)
  target_link_libraries(${name} PRIVATE KessaGuiTestSupport)
  target_compile_definitions(${name} PRIVATE KESSA_GUI_TEST_OUTPUT="${output}")
endfunction()

# kessa_add_gui_test(<name> SOURCES ... [LIBS ...] [LABELS ...] [TIMEOUT s] [OUTPUT subfolder]
#                    [FRESH_SCRIPT] [FRESH_LINKS entry ...] [FRESH_TMPDIR] [ASAN_OPTIONS options]
#                    [ENVIRONMENT var=value ...] [PARTS "part:function,function" ...] [NO_TEST])
# One GUI test program over the harness of tests/support (KessaGuiTestSupport),
# one ctest test. Its screenshots go to <build>/test-output/<subfolder>
# (kessa_test::outputFolder()); KESSA_TEST_OUTPUT names <build>/test-output.
# The program has the modal watchdog from its application's start. With
# FRESH_SCRIPT ctest runs it from a fresh folder through
# tests/support/run_fresh.sh (with FRESH_LINKS: more entries of the build
# folder linked there; skipped, code 77, without Xvfb); without it the program
# calls kessa_test::runFromFreshFolder itself where it needs one. PARTS:
# each part runs those test functions as a ctest test <name>_<part> of its
# own (instead of one test <name>). NO_TEST: only the program (its folder
# declares its tests).
function(kessa_add_gui_test name)
  cmake_parse_arguments(T "FRESH_SCRIPT;FRESH_TMPDIR;NO_TEST" "TIMEOUT;OUTPUT;ASAN_OPTIONS"
    "SOURCES;LIBS;LABELS;FRESH_LINKS;ENVIRONMENT;PARTS" ${ARGN})
  if(NOT T_TIMEOUT)
    set(T_TIMEOUT 300)
  endif()
  if(NOT T_ASAN_OPTIONS)
    # libxkbcommon-x11 reads keymap names with strndup past their end on
    # purpose (the X reply is not terminated): not ours to fix.
    set(T_ASAN_OPTIONS "detect_leaks=1:abort_on_error=1:strict_string_checks=0")
  endif()
  add_executable(${name} ${T_SOURCES})
  kessa_gui_test_start(${name} ${T_OUTPUT})
  target_link_libraries(${name} PRIVATE ${T_LIBS})
  target_compile_definitions(${name} PRIVATE KESSA_TEST_OUTPUT="${CMAKE_BINARY_DIR}/test-output")
  if(T_NO_TEST)
    return()
  endif()
  set(environment "ASAN_OPTIONS=${T_ASAN_OPTIONS}" ${T_ENVIRONMENT})
  set(tests)
  set(arguments)
  if(T_PARTS)
    foreach(part ${T_PARTS})
      string(REPLACE ":" ";" part ${part})
      list(GET part 0 part_name)
      list(GET part 1 functions)
      string(REPLACE "," ";" functions ${functions})
      list(APPEND tests ${name}_${part_name})
      set(arguments_${name}_${part_name} ${functions})
    endforeach()
  else()
    set(tests ${name})
  endif()
  if(T_FRESH_SCRIPT)
    foreach(test ${tests})
      add_test(NAME ${test}
        COMMAND ${PROJECT_SOURCE_DIR}/tests/support/run_fresh.sh $<TARGET_FILE:${name}> ${CMAKE_BINARY_DIR}/bin
                ${arguments_${test}})
    endforeach()
    if(T_FRESH_LINKS)
      string(REPLACE ";" " " links "${T_FRESH_LINKS}")
      list(APPEND environment "KESSA_FRESH_LINKS=${links}")
    endif()
    if(T_FRESH_TMPDIR)
      list(APPEND environment "KESSA_FRESH_TMPDIR=1")
    endif()
  else()
    foreach(test ${tests})
      add_test(NAME ${test} COMMAND ${name} ${arguments_${test}} WORKING_DIRECTORY ${CMAKE_BINARY_DIR}/bin)
    endforeach()
  endif()
  # 77: no Xvfb on the machine (the harness's start and run_fresh.sh skip).
  set_tests_properties(${tests} PROPERTIES TIMEOUT ${T_TIMEOUT} ENVIRONMENT "${environment}" SKIP_RETURN_CODE 77)
  if(T_LABELS)
    set_tests_properties(${tests} PROPERTIES LABELS "${T_LABELS}")
  endif()
endfunction()
