# The program's messages in German: po/de.po becomes a gettext catalogue beside the
# program (locale/de/LC_MESSAGES/mrwuzzel.mo in the build folder, where the program
# looks first) and is installed into the system's locale folder. Without msgfmt the
# messages stay English.
include(GNUInstallDirs)
find_program(MSGFMT_EXECUTABLE msgfmt)
find_program(XGETTEXT_EXECUTABLE xgettext)
find_program(MSGCMP_EXECUTABLE msgcmp)
set_property(SOURCE ${CMAKE_SOURCE_DIR}/platform/os/posix/messages.cpp APPEND PROPERTY
  COMPILE_DEFINITIONS MRWUZZEL_LOCALEDIR="${CMAKE_INSTALL_FULL_LOCALEDIR}")
if(MSGFMT_EXECUTABLE)
  set(MRWUZZEL_DE_MO ${CMAKE_BINARY_DIR}/locale/de/LC_MESSAGES/mrwuzzel.mo)
  add_custom_command(
    OUTPUT ${MRWUZZEL_DE_MO}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/locale/de/LC_MESSAGES
    COMMAND ${MSGFMT_EXECUTABLE} --check -o ${MRWUZZEL_DE_MO} ${CMAKE_SOURCE_DIR}/po/de.po
    DEPENDS ${CMAKE_SOURCE_DIR}/po/de.po
    COMMENT "Compiling the German messages"
    VERBATIM)
  add_custom_target(translations ALL DEPENDS ${MRWUZZEL_DE_MO})
  install(FILES ${MRWUZZEL_DE_MO} DESTINATION ${CMAKE_INSTALL_LOCALEDIR}/de/LC_MESSAGES)
else()
  message(STATUS "msgfmt not found: the messages stay English")
endif()

# Every message the program marks for translation has its German text.
if(MRWUZZEL_TESTS AND XGETTEXT_EXECUTABLE AND MSGCMP_EXECUTABLE)
  add_test(NAME translations_complete
    COMMAND bash ${CMAKE_SOURCE_DIR}/po/check-complete.sh ${XGETTEXT_EXECUTABLE}
            ${MSGCMP_EXECUTABLE} ${CMAKE_BINARY_DIR}/mrwuzzel.pot
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR})
  set_tests_properties(translations_complete PROPERTIES LABELS translations)
endif()
