# The program's version, its installed files and the Debian package (cpack -G DEB in the
# build folder).
include(GNUInstallDirs)

# The version the program prints is the project's.
target_compile_definitions(wuzzel_shell PRIVATE MRWUZZEL_VERSION="${PROJECT_VERSION}")
if(TARGET test_desktop)
  target_compile_definitions(test_desktop PRIVATE PROJECT_VERSION="${PROJECT_VERSION}")
endif()

set(MRWUZZEL_APPSTREAM_ID org.example.mrwuzzel)
configure_file(${CMAKE_SOURCE_DIR}/packaging/mrwuzzel.6.in ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6 @ONLY)

# The pictures, sounds and help text are inside the executable; what lies beside it is
# for the desktop: the menu entry, the icons, the software centre's metadata, the
# manual page and the licence.
install(TARGETS mrwuzzel RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(FILES packaging/mrwuzzel.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${MRWUZZEL_APPSTREAM_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  install(FILES packaging/icons/mrwuzzel-${size}.png
          DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME mrwuzzel.png)
endforeach()
install(FILES packaging/icons/mrwuzzel.svg DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_BINARY_DIR}/generated/mrwuzzel.6 DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES packaging/copyright README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})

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
  set_tests_properties(packaging_install packaging_command_line PROPERTIES LABELS packaging)
endif()
