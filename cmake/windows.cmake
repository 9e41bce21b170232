# The Windows build: one self-contained mrwuzzel.exe, cross-built with mingw-w64
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# and the tests, run under Wine (tools/win/run-wine-tests.sh).
#
# Windows has no SDL2, FreeType, fontconfig or libpng here: the backend, the fonts, the
# files and the pictures have Windows versions in platform/win32/. The build-time tools
# (the embedder, the picture converter) are built for the build machine in the same
# command, as an external project.
enable_language(RC)
include(ExternalProject)

# Everything linked statically: the program imports only Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)

# --- Build-time tools, for the build machine ---------------------------------------------
find_program(HOST_CXX NAMES c++ g++ REQUIRED NO_CMAKE_FIND_ROOT_PATH)
set(HOST_TOOLS ${CMAKE_BINARY_DIR}/host-tools)
set(HOST_EMBED ${HOST_TOOLS}/embed)
set(HOST_WIN_ASSETS ${HOST_TOOLS}/win_assets)
ExternalProject_Add(host_tools
  SOURCE_DIR ${CMAKE_SOURCE_DIR}/cmake/host-tools
  BINARY_DIR ${HOST_TOOLS}
  CMAKE_ARGS -DCMAKE_BUILD_TYPE=Release -DCMAKE_CXX_COMPILER=${HOST_CXX}
  INSTALL_COMMAND ""
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${HOST_EMBED} ${HOST_WIN_ASSETS})

# --- Resources ---------------------------------------------------------------------------
# Pictures as decoded pixels (platform/win32/picture_decode.cpp), the recordings, the
# help text, and the bundled font faces (platform/win32/fonts.cpp), from Debian's
# font packages.
set(WIN_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${WIN_GENERATED}/pixels)
file(GLOB ASSET_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.png)
file(GLOB ASSET_SOUNDS CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/sounds/*.wav)
set(ASSET_HELP ${CMAKE_SOURCE_DIR}/assets/help.txt)
set(BUNDLED_FONTS
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

set(EMBED_ARGS)
set(EMBED_DEPS ${ASSET_SOUNDS} ${ASSET_HELP})
foreach(f ${ASSET_PICTURES})
  get_filename_component(n ${f} NAME_WE)
  set(px ${WIN_GENERATED}/pixels/${n}.px)
  add_custom_command(OUTPUT ${px}
    COMMAND ${HOST_WIN_ASSETS} pixels ${f} ${px}
    DEPENDS host_tools ${HOST_WIN_ASSETS} ${f}
    VERBATIM)
  list(APPEND EMBED_ARGS PNG ${n} ${px})
  list(APPEND EMBED_DEPS ${px})
endforeach()
foreach(f ${ASSET_SOUNDS})
  get_filename_component(n ${f} NAME_WE)
  list(APPEND EMBED_ARGS WAVE ${n} ${f})
endforeach()
list(LENGTH BUNDLED_FONTS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET BUNDLED_FONTS ${i} package)
  list(GET BUNDLED_FONTS ${j} f)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: install the Debian package ${package} (tools/install-deps.sh)")
  endif()
  get_filename_component(n ${f} NAME_WE)
  list(APPEND EMBED_ARGS FONT ${n} ${f})
  list(APPEND EMBED_DEPS ${f})
endforeach()
list(APPEND EMBED_ARGS STRINGS help ${ASSET_HELP})
set(RESOURCES_CPP ${WIN_GENERATED}/resources_data.cpp)
add_custom_command(
  OUTPUT ${RESOURCES_CPP}
  COMMAND ${HOST_EMBED} ${RESOURCES_CPP} ${EMBED_ARGS}
  DEPENDS host_tools ${HOST_EMBED} ${EMBED_DEPS}
  COMMENT "Embedding assets"
  VERBATIM)

# The .exe's own icon, for Explorer and the task bar.
set(WIN_ICON ${WIN_GENERATED}/mrwuzzel.ico)
set(WIN_ICON_SIZES)
foreach(size 16 32 48 64 128 256)
  list(APPEND WIN_ICON_SIZES ${CMAKE_SOURCE_DIR}/packaging/icons/mrwuzzel-${size}.png)
endforeach()
add_custom_command(OUTPUT ${WIN_ICON}
  COMMAND ${HOST_WIN_ASSETS} ico ${WIN_ICON} ${WIN_ICON_SIZES}
  DEPENDS host_tools ${HOST_WIN_ASSETS} ${WIN_ICON_SIZES}
  VERBATIM)
set(WIN_RC ${WIN_GENERATED}/mrwuzzel.rc)
file(WRITE ${WIN_RC}.in "1 ICON \"@WIN_ICON@\"\n")
configure_file(${WIN_RC}.in ${WIN_RC} @ONLY)
set_source_files_properties(${WIN_RC} PROPERTIES OBJECT_DEPENDS ${WIN_ICON})

# --- The platform layer ------------------------------------------------------------------
file(GLOB PLATFORM_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/*.cpp)
# The POSIX and library-bound services, replaced by their Windows versions.
foreach(f files fonts png_file picture_decode messages process)
  list(REMOVE_ITEM PLATFORM_SOURCES ${CMAKE_SOURCE_DIR}/platform/${f}.cpp)
endforeach()
set(WIN_PLATFORM_SOURCES files fonts gdi_text png_file picture_decode messages process)
list(TRANSFORM WIN_PLATFORM_SOURCES PREPEND ${CMAKE_SOURCE_DIR}/platform/win32/)
list(TRANSFORM WIN_PLATFORM_SOURCES APPEND .cpp)
add_library(wuzzel_platform STATIC ${PLATFORM_SOURCES} ${WIN_PLATFORM_SOURCES} ${RESOURCES_CPP})
target_include_directories(wuzzel_platform PUBLIC ${CMAKE_SOURCE_DIR})
target_link_libraries(wuzzel_platform PRIVATE gdi32)

file(GLOB HEADLESS_SOURCES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/headless/*.cpp)
add_library(wuzzel_headless STATIC ${HEADLESS_SOURCES})
target_link_libraries(wuzzel_headless PUBLIC wuzzel_platform)

add_library(wuzzel_win32 STATIC ${CMAKE_SOURCE_DIR}/platform/win32/win32_backend.cpp
                                ${CMAKE_SOURCE_DIR}/platform/win32/window_system.cpp)
target_link_libraries(wuzzel_win32 PUBLIC wuzzel_platform PRIVATE user32 gdi32 winmm advapi32)

# --- The game, one floor a folder (as in the Linux build) ------------------------------
function(wuzzel_floor folder)
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/${folder}/*.cpp)
  list(REMOVE_ITEM srcs ${CMAKE_SOURCE_DIR}/shell/main.cpp)
  add_library(wuzzel_${folder} STATIC ${srcs})
  target_link_libraries(wuzzel_${folder} PUBLIC ${ARGN})
endfunction()
wuzzel_floor(state wuzzel_platform)
wuzzel_floor(presentation wuzzel_state)
wuzzel_floor(game wuzzel_presentation)
wuzzel_floor(menus wuzzel_presentation)
wuzzel_floor(highscores wuzzel_presentation)
wuzzel_floor(help wuzzel_presentation)
wuzzel_floor(shell wuzzel_game wuzzel_menus wuzzel_highscores wuzzel_help)
target_compile_definitions(wuzzel_shell PRIVATE MRWUZZEL_VERSION="${PROJECT_VERSION}")

# WIN32: the windows subsystem, no console window of its own; main() stays the entry.
add_executable(mrwuzzel WIN32 ${CMAKE_SOURCE_DIR}/shell/main.cpp ${WIN_RC})
target_link_libraries(mrwuzzel PRIVATE wuzzel_shell wuzzel_win32)

add_library(wuzzel_headless_game INTERFACE)
target_link_libraries(wuzzel_headless_game INTERFACE wuzzel_shell wuzzel_headless)

include(${CMAKE_CURRENT_LIST_DIR}/windows-tests.cmake)
