# The Windows build's settings: one self-contained mrwuzzel.exe, cross-built with mingw-w64
#   cmake -S . -B build-win -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake
# and the tests, run under Wine (tools/win/run-wine-tests.sh). CMakeLists.txt describes
# the targets; this file sets what the Windows build gives them.
#
# Windows has no SDL2, FreeType, fontconfig or libpng here: the window backend is
# platform/backends/win32/, and the files and the fonts' faces are platform/os/win32/
# (with platform/os/portable/ for the pictures, PNG output and messages). The build-time
# tools (the embedder, the picture converter) are built for the build machine in the same
# command, as an external project (cmake/host-assets.cmake).
enable_language(RC)

# Everything linked statically: the program imports only Windows' own DLLs.
add_link_options(-static -static-libgcc -static-libstdc++)
add_compile_definitions(WIN32_LEAN_AND_MEAN NOMINMAX UNICODE _UNICODE _WIN32_WINNT=0x0601)
set(SYSTEM_LIBRARIES gdi32)
# The system's services that are the same in the browser build.
set(SYSTEM_SHARED_SOURCES)
foreach(n picture_decode png_file pixel_memory messages)
  list(APPEND SYSTEM_SHARED_SOURCES ${CMAKE_SOURCE_DIR}/platform/os/portable/${n}.cpp)
endforeach()
set(WINDOW_LIBRARIES user32 gdi32 winmm advapi32)
# The windows subsystem: no console window of its own; main() stays the entry.
set(EXE_KIND WIN32)

include(cmake/host-assets.cmake)

# --- Resources ---------------------------------------------------------------------------
# Pictures as decoded pixels and the bundled font faces (platform/os/win32/face_source.cpp)
# embedded (cmake/host-assets.cmake); the sounds and the help text as on Linux.
set(WIN_GENERATED ${CMAKE_BINARY_DIR}/generated)
set(EMBED_SYSTEM_ARGS)
set(EMBED_SYSTEM_DEPS ${BUNDLED_FONT_FILES})
foreach(f ${BUNDLED_FONT_FILES})
  get_filename_component(n ${f} NAME_WE)
  list(APPEND EMBED_SYSTEM_ARGS FONT ${n} ${f})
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
