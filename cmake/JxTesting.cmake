find_package(GTest REQUIRED)
include(GoogleTest)

# No test may hang: one that has not ended after this many seconds fails. About
# five times what the slowest of them takes under the sanitizers on two cores;
# tests that run the program (several runs each) get more, and the few tests of
# large inputs, named at their registration, the longest.
set(JX_TEST_TIMEOUT 10 CACHE STRING "Seconds after which a test that has not ended fails")
set(JX_E2E_TEST_TIMEOUT 30 CACHE STRING "The same for the tests that run the program")
set(JX_LONG_TEST_TIMEOUT 120 CACHE STRING "The same for the tests of large inputs")

# What every test runs with: the offscreen platform, the C locale by LANG alone
# (the variables that would take precedence over it are empty, so a test picks
# its language by LANG), where the fixtures are, a configuration folder in the
# build tree instead of the user's, and fonts that do not depend on what else
# is installed.
set(JX_TEST_ENVIRONMENT
    "QT_QPA_PLATFORM=offscreen;LANG=C;LC_ALL=;LC_MESSAGES=;LC_COLLATE=;LANGUAGE=;JX_TEST_FIXTURES=${PROJECT_SOURCE_DIR}/tests/fixtures;XDG_CONFIG_HOME=${PROJECT_BINARY_DIR}/test-config"
    "FONTCONFIG_FILE=${PROJECT_SOURCE_DIR}/tests/fixtures/fontconfig/fonts.conf")

# jx_add_test(<name> SOURCES ... [LIBS ...] [GUI] [TIMEOUT <seconds>] [LONG <test>...])
# One test executable per unit. GUI tests get a QApplication on the offscreen
# platform, the others a QCoreApplication. Its tests end after TIMEOUT seconds
# (JX_TEST_TIMEOUT when not given); those named by LONG (as ctest names them)
# after JX_LONG_TEST_TIMEOUT.
function(jx_add_test name)
    cmake_parse_arguments(ARG "GUI" "TIMEOUT" "SOURCES;LIBS;LONG" ${ARGN})
    if(NOT ARG_TIMEOUT)
        set(ARG_TIMEOUT ${JX_TEST_TIMEOUT})
    endif()
    add_executable(${name} ${ARG_SOURCES})
    if(ARG_GUI)
        target_link_libraries(${name} PRIVATE jx_test_main_gui)
    else()
        target_link_libraries(${name} PRIVATE jx_test_main_core)
    endif()
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} jx_test_support GTest::gtest GTest::gmock)
    # Tests are named by gtest's own names (a parameterised one by its name
    # generator), never by the bytes of a parameter, which change from build to build.
    gtest_discover_tests(${name}
        NO_PRETTY_VALUES
        DISCOVERY_TIMEOUT 60
        PROPERTIES TIMEOUT ${ARG_TIMEOUT})
    # The environment is no property given to gtest_discover_tests: its values
    # pass through several list expansions there, which split a list such as
    # ENVIRONMENT at its semicolons. ctest reads this file after the tests file
    # of the executable, which leaves the discovered names in <name>_TESTS.
    set(environment_file "${CMAKE_CURRENT_BINARY_DIR}/${name}_environment.cmake")
    string(CONFIGURE [=[
if(@name@_TESTS)
  set_tests_properties(${@name@_TESTS} PROPERTIES ENVIRONMENT [==[@JX_TEST_ENVIRONMENT@]==])
  foreach(test IN ITEMS @ARG_LONG@)
    list(FIND @name@_TESTS "${test}" found)
    if(found GREATER -1)
      set_tests_properties("${test}" PROPERTIES TIMEOUT @JX_LONG_TEST_TIMEOUT@)
    endif()
  endforeach()
endif()
]=] environment_script @ONLY)
    file(WRITE "${environment_file}" "${environment_script}")
    set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${environment_file}")
endfunction()
