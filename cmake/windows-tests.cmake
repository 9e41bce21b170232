# The Windows tests: the game's unit, scenario and soak tests on the headless backend
# with the Windows fonts, files and pictures, and tests of the Windows implementations
# themselves (tests/win/), cross-built with a GoogleTest built from the sources Debian's
# libgtest-dev ships, and run under Wine (tools/win/run-wine-tests.sh, or ctest).
if(NOT MRWUZZEL_TESTS)
  return()
endif()
set(GTEST_SOURCES /usr/src/googletest CACHE PATH "GoogleTest's sources (Debian: libgtest-dev)")
if(NOT EXISTS ${GTEST_SOURCES}/CMakeLists.txt)
  message(STATUS "No GoogleTest sources in ${GTEST_SOURCES}: the Windows tests are not built")
  return()
endif()
set(BUILD_GMOCK OFF CACHE BOOL "" FORCE)
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
add_subdirectory(${GTEST_SOURCES} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)

file(GLOB SUPPORT_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
add_library(wuzzel_test_support STATIC ${SUPPORT_SOURCES})
target_link_libraries(wuzzel_test_support PUBLIC wuzzel_headless_game)
target_compile_options(wuzzel_test_support PUBLIC "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/win/posix_compat.h")

# What cannot run on Windows: tests that fork, mount or change file modes, that read the
# pictures with libpng or the fonts with FreeType; tests/win/ covers those concerns for
# the Windows implementations. The SDL backend's own tests need SDL.
set(WIN_TEST_DIRS game help highscores menus presentation shell soak platform assets sim win)
set(WIN_TEST_EXCLUDED
  tests/platform/test_gdi.cpp tests/assets/test_pictures.cpp tests/highscores/test_faults.cpp
  tests/highscores/test_file_places.cpp tests/highscores/test_file_guards.cpp
  tests/platform/test_sdl_gamepad.cpp
  tests/platform/test_sdl_present.cpp
  tests/platform/x11_window_pixels.cpp
  tests/sim/sim_run.cpp tests/win/sim_run_win.cpp)
enable_testing()
set(WIN_TEST_TARGETS)
foreach(name ${WIN_TEST_DIRS})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/${name}/*.cpp)
  foreach(x ${WIN_TEST_EXCLUDED})
    list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/${x})
  endforeach()
  if(NOT srcs)
    continue()
  endif()
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE wuzzel_test_support GTest::gtest_main)
  target_compile_definitions(test_${name} PRIVATE ASSETS_DIR="${CMAKE_SOURCE_DIR}/assets")
  add_test(NAME win_${name} COMMAND test_${name})
  list(APPEND WIN_TEST_TARGETS test_${name})
endforeach()
# The scenario runner, run by the scenario tests from beside them.
add_executable(mrwuzzel-sim ${CMAKE_SOURCE_DIR}/tools/sim/main.cpp ${CMAKE_SOURCE_DIR}/tools/sim/state_json.cpp)
target_link_libraries(mrwuzzel-sim PRIVATE wuzzel_headless_game)
target_sources(test_sim PRIVATE ${CMAKE_SOURCE_DIR}/tests/win/sim_run_win.cpp)
add_dependencies(test_sim mrwuzzel-sim)
# The window system's own tests talk to it directly.
target_link_libraries(test_win PRIVATE wuzzel_win32 user32 psapi)
target_sources(test_win PRIVATE ${WIN_RC})  # the icon resource, as the program has it
target_compile_options(test_soak PRIVATE "SHELL:-include ${CMAKE_SOURCE_DIR}/tests/win/soak_compat.h")
add_custom_target(win_tests DEPENDS ${WIN_TEST_TARGETS})
