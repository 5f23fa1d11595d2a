# GoogleTest from Debian's googletest sources, built for whichever target this
# build is for. Windows test programs run under Wine through the emulator.
set(MYGAME_GTEST_SOURCE /usr/src/googletest CACHE PATH "GoogleTest sources")
set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
add_subdirectory(${MYGAME_GTEST_SOURCE} ${CMAKE_BINARY_DIR}/_googletest EXCLUDE_FROM_ALL)
include(GoogleTest)

# add_native_test(name SOURCES ... LIBS ...): a host test program.
function(add_native_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest_main)
  mygame_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS native)
endfunction()

# add_windows_test(name SOURCES ... LIBS ... [PROPERTIES ...]): a Windows test
# program, run by ctest under Wine on the display that scripts/test provides.
# PROPERTIES go to each of its tests (a RESOURCE_LOCK, say).
function(add_windows_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS;PROPERTIES" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} testsupport_gtest GTest::gtest_main)
  mygame_warnings(${name})
  gtest_discover_tests(${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR} PROPERTIES LABELS windows TIMEOUT 120 ${T_PROPERTIES})
endfunction()
