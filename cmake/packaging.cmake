# The program's version, its installed files and the Debian package.

# The version the program prints is the project's.
target_compile_definitions(wuzzel_shell PRIVATE MRWUZZEL_VERSION="${PROJECT_VERSION}")
if(TARGET test_desktop)
  target_compile_definitions(test_desktop PRIVATE PROJECT_VERSION="${PROJECT_VERSION}")
endif()
