# Installation (the program and its gzipped manual page, at the GNU standard
# places under the prefix) and the Debian package built from it by CPack.
include(GNUInstallDirs)

install(TARGETS keylexicons RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Debian ships manual pages gzipped, with no name or time stamp in the header
# (gzip -n) so that the package is reproducible.
find_program(KEYLEX_GZIP gzip REQUIRED)
set(KEYLEX_MANUAL_SOURCE ${CMAKE_CURRENT_SOURCE_DIR}/docs/keylexicons.1)
set(KEYLEX_MANUAL_GZ ${CMAKE_BINARY_DIR}/man/keylexicons.1.gz)
add_custom_command(
  OUTPUT ${KEYLEX_MANUAL_GZ}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/man
  COMMAND ${CMAKE_COMMAND} -E copy ${KEYLEX_MANUAL_SOURCE} ${CMAKE_BINARY_DIR}/man/keylexicons.1
  COMMAND ${KEYLEX_GZIP} -9nf ${CMAKE_BINARY_DIR}/man/keylexicons.1
  DEPENDS ${KEYLEX_MANUAL_SOURCE}
  COMMENT "Compressing the manual page"
  VERBATIM)
add_custom_target(keylex_manual ALL DEPENDS ${KEYLEX_MANUAL_GZ})
install(FILES ${KEYLEX_MANUAL_GZ} DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

set(KEYLEX_PACKAGE_MAINTAINER "KEYLEXICONS developers <keylexicons@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keylexicons)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KEYLEX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telephone keypad word utility for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "A full-screen 80x25 colour text utility that turns telephone numbers into\n"
    "the words their keypad letters spell, choosing the letter of each digit\n"
    "with the function keys, and words into the numbers they dial.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KEYLEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The dependencies (libc6, libstdc++6, libncursesw6, libtinfo6 with their
# minimum versions) come from the libraries the binary links, through
# dpkg-shlibdeps (package dpkg-dev).
find_program(KEYLEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KEYLEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the Debian package "
                 "gets a fixed dependency list")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libstdc++6, libgcc-s1, libncursesw6 (>= 6), libtinfo6 (>= 6)")
endif()
include(CPack)
