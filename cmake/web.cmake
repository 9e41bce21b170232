# The browser build's settings: the game compiled to WebAssembly with emscripten,
#   emcmake cmake -S . -B build-web -DCMAKE_BUILD_TYPE=Release && cmake --build build-web
# giving build-web/site/ (the page, mrwuzzel.js + .wasm, the fonts, the icons, the
# manifest: any static web server serves it as it is) and build-web/mrwuzzel-sim.js (the
# scenario runner under node). CMakeLists.txt describes the targets; this file sets what
# the browser build gives them.
#
# The window backend is platform/backends/web/ with its page in page/. The system's
# services: platform/os/web/ (the faces, through the browser's font engine), the posix
# sources that work over emscripten's file system, and platform/os/portable/. The pictures
# are embedded as pixels, decoded on the build machine as for Windows; zlib is built from
# Debian's source package (the emscripten ports would download theirs).
# emcc's own tools run under the machine's node, which finds Debian's acorn only through
# NODE_PATH: the configure step and every link get it, also where the shell has none.
if(NOT DEFINED ENV{NODE_PATH})
  set(ENV{NODE_PATH} /usr/share/nodejs)
endif()
set(CMAKE_CXX_LINKER_LAUNCHER ${CMAKE_COMMAND} -E env "NODE_PATH=$ENV{NODE_PATH}")

# -O2 rather than -Os: measured here, -Os saved 0.3 KB of the page's 404 KB gzipped
# (.wasm + .js) but replayed a game in the runner under node about 50 % slower.
set(MRWUZZEL_WEB_OPT -O2 CACHE STRING "The optimisation of the browser build (compile and link)")
set(CMAKE_CXX_FLAGS_RELEASE "${MRWUZZEL_WEB_OPT} -DNDEBUG")
# The game throws and catches (bad files, bad input): emscripten's default is to abort.
# -fexceptions, not -fwasm-exceptions, which crashes wasm-opt together with ASYNCIFY.
add_compile_options(-fexceptions)
add_link_options(-fexceptions -sALLOW_MEMORY_GROWTH=1)

# --- zlib, from Debian's source package, cached in the build folder ------------------------
set(WEB_ZLIB ${CMAKE_BINARY_DIR}/zlib)
execute_process(COMMAND bash ${CMAKE_SOURCE_DIR}/tools/web/build-zlib.sh ${CMAKE_BINARY_DIR}
                RESULT_VARIABLE zlib_result)
if(NOT zlib_result EQUAL 0)
  message(FATAL_ERROR "zlib could not be built for the browser (tools/web/build-zlib.sh)")
endif()
set(ZLIB_INCLUDE_DIR ${WEB_ZLIB}/include CACHE PATH "" FORCE)
set(ZLIB_LIBRARY ${WEB_ZLIB}/lib/libz.a CACHE FILEPATH "" FORCE)

# --- The system's services -----------------------------------------------------------------
# Emscripten's file system is POSIX to the program (openat, O_NOFOLLOW, O_EXCL, renameat,
# fsync, readdir, modes behave), so the posix files, temp folder and process services
# serve as they are, and where it differs they take their own ways round already: flock
# always succeeds and open-file locks are refused (one page runs one game: nothing to wait
# for), getpwuid knows no user (HOME is set), a link through /proc/self/fd fails (the
# copy is written instead), kill(pid, 0) of another id says EPERM (taken as running),
# signals are no-ops. The process id is always 42: a save's leftover of an earlier page
# (only a page closed half-way through a save that was synced leaves one) stays beside
# the file as if its game still ran, and the next save takes another name. What posix does with
# libintl, libpng, FreeType, fontconfig and huge pages has no counterpart here: those come
# from platform/os/portable/ (as on Windows) and platform/os/web/.
set(SYSTEM_SHARED_SOURCES)
foreach(n files temp_folder process)
  list(APPEND SYSTEM_SHARED_SOURCES ${CMAKE_SOURCE_DIR}/platform/os/posix/${n}.cpp)
endforeach()
foreach(n picture_decode png_file pixel_memory messages)
  list(APPEND SYSTEM_SHARED_SOURCES ${CMAKE_SOURCE_DIR}/platform/os/portable/${n}.cpp)
endforeach()
set(SYSTEM_LIBRARIES)
set(WINDOW_LIBRARIES)

include(cmake/host-assets.cmake)
# The pictures as pixels; the faces are the page's (site/fonts/), not embedded.
set(EMBED_SYSTEM_ARGS)
set(EMBED_SYSTEM_DEPS)

# --- Link flags ----------------------------------------------------------------------------
# The JavaScript the C++ side calls through its extern "C" functions.
file(GLOB WEB_OS_JS_LIBRARIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/os/web/*.lib.js)
file(GLOB WEB_BACKEND_JS_LIBRARIES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/platform/backends/web/*.lib.js)

# The program: a module the page creates (createWuzzel) and starts with callMain and its
# arguments (INVOKE_RUN=0: emscripten 3.1.6 has no INVOKE_MAIN), once the fonts are
# loaded and the storage is mounted. ASYNCIFY lets the game sleep deep in its call stack
# (its waits and sequences stay as they are); its stack must be larger than the default,
# which aborts at depth.
set(WEB_PROGRAM_LINK_FLAGS
  -sMODULARIZE=1 -sEXPORT_NAME=createWuzzel
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536
  -sENVIRONMENT=web
  -lidbfs.js
  -sEXPORTED_RUNTIME_METHODS=FS,ENV,callMain -sINVOKE_RUN=0)
# >>> The window backend's own link flags (platform/backends/web/) go here, one a line.
list(APPEND WEB_PROGRAM_LINK_FLAGS
)
# <<< end of the window backend's link flags

# The scenario runner under node: one file (node cannot fetch a separate .wasm by its
# path), the host's files directly (NODERAWFS, which crashes with ASYNCIFY: the headless
# backend never really sleeps, so it needs none), and main's return is the exit code.
set(WEB_SIM_LINK_FLAGS -sENVIRONMENT=node -sNODERAWFS=1 -sSINGLE_FILE=1 -sEXIT_RUNTIME=1)

# --- The site folder -----------------------------------------------------------------------
set(WEB_SITE ${CMAKE_BINARY_DIR}/site)
set(WEB_PAGE ${CMAKE_SOURCE_DIR}/platform/backends/web/page)
file(GLOB_RECURSE WEB_PAGE_FILES CONFIGURE_DEPENDS ${WEB_PAGE}/*)
set(WEB_SITE_FILES)
foreach(f ${WEB_PAGE_FILES})
  file(RELATIVE_PATH rel ${WEB_PAGE} ${f})
  add_custom_command(OUTPUT ${WEB_SITE}/${rel}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE}/${rel}
    DEPENDS ${f} VERBATIM)
  list(APPEND WEB_SITE_FILES ${WEB_SITE}/${rel})
endforeach()
# The faces the Windows build embeds, each a CSS family named by its file's base name,
# with their licences. DejaVu's licence allows a changed copy under its own name: its two
# files (1.4 MB of the page's 2.3 MB of fonts) are cut down to the characters the game
# can draw (tools/web/subset-font.py, Debian's fonttools), which the browser draws exactly
# as from the whole files. Liberation's and Comic Neue's licences reserve their names for
# the fonts as they are: those are served whole.
find_program(WEB_FONT_PYTHON python3 PATHS /usr/bin NO_DEFAULT_PATH REQUIRED)
execute_process(COMMAND ${WEB_FONT_PYTHON} -c "import fontTools.subset"
                RESULT_VARIABLE fonttools_result OUTPUT_QUIET ERROR_QUIET)
if(NOT fonttools_result EQUAL 0)
  message(FATAL_ERROR "fontTools is missing: install the Debian package fonttools (tools/install-deps.sh)")
endif()
set(fonts_json "[")
set(sep "")
foreach(f ${BUNDLED_FONT_FILES})
  get_filename_component(name ${f} NAME)
  get_filename_component(family ${f} NAME_WE)
  if(name MATCHES "^DejaVu")
    add_custom_command(OUTPUT ${WEB_SITE}/fonts/${name}
      COMMAND ${WEB_FONT_PYTHON} ${CMAKE_SOURCE_DIR}/tools/web/subset-font.py ${f} ${WEB_SITE}/fonts/${name}
      DEPENDS ${f} ${CMAKE_SOURCE_DIR}/tools/web/subset-font.py VERBATIM)
  else()
    add_custom_command(OUTPUT ${WEB_SITE}/fonts/${name}
      COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE}/fonts/${name}
      DEPENDS ${f} VERBATIM)
  endif()
  list(APPEND WEB_SITE_FILES ${WEB_SITE}/fonts/${name})
  string(APPEND fonts_json "${sep}\n  {\"family\": \"${family}\", \"file\": \"${name}\"}")
  set(sep ",")
endforeach()
string(APPEND fonts_json "\n]\n")
file(GLOB FONT_LICENCES ${CMAKE_SOURCE_DIR}/platform/os/win32/font-licences/*.txt)
foreach(f ${FONT_LICENCES})
  get_filename_component(name ${f} NAME)
  add_custom_command(OUTPUT ${WEB_SITE}/fonts/${name}
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE}/fonts/${name}
    DEPENDS ${f} VERBATIM)
  list(APPEND WEB_SITE_FILES ${WEB_SITE}/fonts/${name})
endforeach()
file(CONFIGURE OUTPUT ${WEB_SITE}/fonts/fonts.json CONTENT "${fonts_json}" @ONLY)
foreach(size 16 32 48 64 128 256)
  set(f ${CMAKE_SOURCE_DIR}/packaging/icons/mrwuzzel-${size}.png)
  add_custom_command(OUTPUT ${WEB_SITE}/icons/mrwuzzel-${size}.png
    COMMAND ${CMAKE_COMMAND} -E copy ${f} ${WEB_SITE}/icons/mrwuzzel-${size}.png
    DEPENDS ${f} VERBATIM)
  list(APPEND WEB_SITE_FILES ${WEB_SITE}/icons/mrwuzzel-${size}.png)
endforeach()
add_custom_target(site ALL DEPENDS ${WEB_SITE_FILES})

# Called from CMakeLists.txt once the targets exist.
function(web_link_targets)
  foreach(lib ${WEB_OS_JS_LIBRARIES})
    target_link_options(mrwuzzel-sim PRIVATE "SHELL:--js-library ${lib}")
  endforeach()
  set_property(TARGET mrwuzzel-sim APPEND PROPERTY LINK_DEPENDS ${WEB_OS_JS_LIBRARIES})
  target_link_options(mrwuzzel-sim PRIVATE ${WEB_SIM_LINK_FLAGS})
  if(TARGET mrwuzzel)
    foreach(lib ${WEB_OS_JS_LIBRARIES} ${WEB_BACKEND_JS_LIBRARIES})
      target_link_options(mrwuzzel PRIVATE "SHELL:--js-library ${lib}")
    endforeach()
    set_property(TARGET mrwuzzel APPEND PROPERTY LINK_DEPENDS
                 ${WEB_OS_JS_LIBRARIES} ${WEB_BACKEND_JS_LIBRARIES})
    target_link_options(mrwuzzel PRIVATE ${WEB_PROGRAM_LINK_FLAGS})
    set_target_properties(mrwuzzel PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${WEB_SITE} SUFFIX .js)
    add_dependencies(site mrwuzzel)
  endif()
endfunction()
