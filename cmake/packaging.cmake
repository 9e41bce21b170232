# The program's version, its installed files and the Debian package (cpack -G DEB in the
# build folder).
include(GNUInstallDirs)

if(TARGET test_desktop)
  target_compile_definitions(test_desktop PRIVATE PROJECT_VERSION="${PROJECT_VERSION}")
endif()

set(MRWUZZEL_APPSTREAM_ID org.example.mrwuzzel)
configure_file(${CMAKE_SOURCE_DIR}/packaging/mrwuzzel.6.in ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6 @ONLY)

# The manual page and the changelog are installed compressed, as Debian wants them;
# gzip -n leaves out the name and the time, so the same input gives the same bytes. The
# package is the project's own (a native one: its version is the program's, with no
# packaging revision), so its changelog is changelog.gz, not changelog.Debian.gz; the
# first entry of packaging/changelog names the project's version.
find_program(GZIP_EXECUTABLE gzip REQUIRED)
set(MRWUZZEL_MAN_GZ ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6.gz)
set(MRWUZZEL_CHANGELOG_GZ ${CMAKE_BINARY_DIR}/generated/changelog.gz)
add_custom_command(OUTPUT ${MRWUZZEL_MAN_GZ}
  COMMAND ${GZIP_EXECUTABLE} -9nkf ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6
  DEPENDS ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6 ${CMAKE_SOURCE_DIR}/packaging/mrwuzzel.6.in
  VERBATIM)
add_custom_command(OUTPUT ${MRWUZZEL_CHANGELOG_GZ}
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/packaging/changelog
          ${CMAKE_BINARY_DIR}/generated/changelog
  COMMAND ${GZIP_EXECUTABLE} -9nf ${CMAKE_BINARY_DIR}/generated/changelog
  DEPENDS ${CMAKE_SOURCE_DIR}/packaging/changelog
  VERBATIM)
add_custom_target(compressed_docs ALL DEPENDS ${MRWUZZEL_MAN_GZ} ${MRWUZZEL_CHANGELOG_GZ})

# Debian's place for games is /usr/games (/usr/local/games for a local install); the
# menu entry finds the program on the PATH, which holds it.
set(MRWUZZEL_GAMESDIR games CACHE STRING "Where the program goes, below the install prefix")

# The pictures, sounds and help text are inside the executable; what lies beside it is
# for the desktop: the menu entry, the icons, the software centre's metadata, the
# manual page and the licence.
install(TARGETS mrwuzzel RUNTIME DESTINATION ${MRWUZZEL_GAMESDIR})
install(FILES packaging/mrwuzzel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${MRWUZZEL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES packaging/icons/mrwuzzel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME mrwuzzel.png)
endforeach()
install(FILES packaging/icons/mrwuzzel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${MRWUZZEL_MAN_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright README.md ${MRWUZZEL_CHANGELOG_GZ} DESTINATION ${CMAKE_INSTALL_DOCDIR})
# What the README refers to, beside it as in the sources, so its references hold there.
install(FILES docs/replay-format.md docs/replay-window.png DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

set(CPACK_PACKAGE_NAME mrwuzzel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "arcade maze game: eat every pill and flee from the ghosts")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Steer mr. Wuzzel through a maze with the arrow keys, eat every pill before\n"
  "the countdown runs out and flee from up to six ghosts; a blinking power pill\n"
  "turns the hunt around. Eight mazes in a cycle that gets faster, four\n"
  "difficulties, a top-ten high-score list, a built-in manual and a boss key.\n"
  "The game's texts are in German.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(MRWUZZEL_MAINTAINER "the mr. Wuzzel developers" CACHE STRING "The Debian package's Maintainer field")
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${MRWUZZEL_MAINTAINER}")
# The libraries come from the executable (dpkg-shlibdeps); the fonts are looked up by
# fontconfig at run time, so no library names them.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "fonts-comic-neue, fonts-liberation2, fonts-dejavu-core")
include(CPack)

# The installed files, the metadata and the menu entry checked by their validators.
if(MRWUZZEL_TESTS)
  add_test(NAME packaging_install
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop/check-install.sh ${CMAKE_BINARY_DIR} ${PROJECT_VERSION})
  add_test(NAME packaging_command_line
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop/check-command-line.sh $<TARGET_FILE:mrwuzzel> ${PROJECT_VERSION})
  add_test(NAME packaging_lintian
           COMMAND bash ${CMAKE_SOURCE_DIR}/tests/desktop/check-lintian.sh ${CMAKE_BINARY_DIR})
  set_tests_properties(packaging_install packaging_command_line packaging_lintian PROPERTIES LABELS packaging)
endif()
