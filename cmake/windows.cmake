# The Windows build's settings: one self-contained mrwuzzel.exe, cross-built with mingw-w64
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# and the tests, run under Wine (tools/win/run-wine-tests.sh). CMakeLists.txt describes
# the targets; this file sets what the Windows build gives them.
#
# Windows has no SDL2, FreeType, fontconfig or libpng here: the window backend is
# platform/backends/win32/, and the files, the fonts' faces and the pictures are
# platform/os/win32/. The build-time tools (the embedder, the picture converter) are
# built for the build machine in the same command, as an external project.
enable_language(RC)
include(ExternalProject)

# Everything linked statically: the program imports only Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)
set(SYSTEM_LIBRARIES gdi32)
set(WINDOW_LIBRARIES user32 gdi32 winmm advapi32)
# The windows subsystem: no console window of its own; main() stays the entry.
set(EXE_KIND WIN32)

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
set(EMBED_TOOL ${HOST_EMBED})

# --- Resources ---------------------------------------------------------------------------
# Pictures as decoded pixels (platform/os/win32/picture_decode.cpp), and the bundled font
# faces (platform/os/win32/face_source.cpp), from Debian's font packages; the sounds and the
# help text as on Linux.
set(WIN_GENERATED ${CMAKE_BINARY_DIR}/generated)
file(MAKE_DIRECTORY ${WIN_GENERATED}/pixels)
file(GLOB ASSET_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.png)
set(BUNDLED_FONTS
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)

set(EMBED_PICTURES_ARGS)
set(EMBED_PICTURES_DEPS host_tools ${HOST_EMBED})
foreach(f ${ASSET_PICTURES})
  get_filename_component(n ${f} NAME_WE)
  set(px ${WIN_GENERATED}/pixels/${n}.px)
  add_custom_command(OUTPUT ${px}
    COMMAND ${HOST_WIN_ASSETS} pixels ${f} ${px}
    DEPENDS host_tools ${HOST_WIN_ASSETS} ${f}
    VERBATIM)
  list(APPEND EMBED_PICTURES_ARGS PNG ${n} ${px})
  list(APPEND EMBED_PICTURES_DEPS ${px})
endforeach()
set(EMBED_SYSTEM_ARGS)
set(EMBED_SYSTEM_DEPS)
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
  list(APPEND EMBED_SYSTEM_ARGS FONT ${n} ${f})
  list(APPEND EMBED_SYSTEM_DEPS ${f})
endforeach()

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
set(EXE_RESOURCES ${WIN_RC})
