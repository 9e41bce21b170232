# What the Windows and the browser builds share: the build-time tools built for the build
# machine (in the same command, as an external project), the pictures decoded there into
# pixels (platform/os/portable/picture_decode.cpp reads them), and the bundled font faces
# from Debian's font packages (the Windows build embeds them, the page serves them).
#
# Sets EMBED_TOOL, HOST_WIN_ASSETS, EMBED_PICTURES_ARGS/_DEPS and BUNDLED_FONT_FILES.
include(ExternalProject)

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

# --- Pictures as decoded pixels ------------------------------------------------------------
set(PIXELS_GENERATED ${CMAKE_BINARY_DIR}/generated/pixels)
file(MAKE_DIRECTORY ${PIXELS_GENERATED})
file(GLOB ASSET_PICTURES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/assets/*.png)
set(EMBED_PICTURES_ARGS)
set(EMBED_PICTURES_DEPS host_tools ${HOST_EMBED})
foreach(f ${ASSET_PICTURES})
  get_filename_component(n ${f} NAME_WE)
  set(px ${PIXELS_GENERATED}/${n}.px)
  add_custom_command(OUTPUT ${px}
    COMMAND ${HOST_WIN_ASSETS} pixels ${f} ${px}
    DEPENDS host_tools ${HOST_WIN_ASSETS} ${f}
    VERBATIM)
  list(APPEND EMBED_PICTURES_ARGS PNG ${n} ${px})
  list(APPEND EMBED_PICTURES_DEPS ${px})
endforeach()

# --- The bundled font faces: package, file -------------------------------------------------
set(BUNDLED_FONTS
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Bold.otf
  fonts-comic-neue /usr/share/fonts/opentype/comic-neue/ComicNeue-Regular.otf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf
  fonts-liberation2 /usr/share/fonts/truetype/liberation2/LiberationSans-Bold.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
  fonts-dejavu-core /usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf)
set(BUNDLED_FONT_FILES)
list(LENGTH BUNDLED_FONTS n)
math(EXPR last "${n} - 1")
foreach(i RANGE 0 ${last} 2)
  math(EXPR j "${i} + 1")
  list(GET BUNDLED_FONTS ${i} package)
  list(GET BUNDLED_FONTS ${j} f)
  if(NOT EXISTS ${f})
    message(FATAL_ERROR "${f} is missing: install the Debian package ${package} (tools/install-deps.sh)")
  endif()
  list(APPEND BUNDLED_FONT_FILES ${f})
endforeach()
