# Installation (the program, its gzipped manual page, the README and the
# licence, at the GNU standard places under the prefix) and the Debian package
# built from it by CPack. The version is written only in project(): the manual
# page's .TH line and the package changelog's newest entry carry the
# placeholder @PROJECT_VERSION@, filled in here at build time.
#
# Install components: the default one holds what every installation gets;
# "license" is LICENSE for `cmake --install` (the package carries the same
# text as its Debian copyright file instead, where lintian wants it); "deb"
# holds the files only the package has, and `cmake --install` leaves it out.
include(GNUInstallDirs)

install(TARGETS keylexicons RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# The terminal port, which the program loads for its screens (CMakeLists.txt):
# a private library, not executable, as Debian has shared libraries.
install(TARGETS keylex_terminal_port LIBRARY DESTINATION ${KEYLEX_PRIVATE_LIBDIR}
        PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/README.md DESTINATION ${CMAKE_INSTALL_DOCDIR})
# Completion of the options for bash, where bash-completion looks for it
# under the prefix (share/ is among its XDG_DATA_DIRS).
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/packaging/keylexicons.bash-completion
        DESTINATION ${CMAKE_INSTALL_DATADIR}/bash-completion/completions RENAME keylexicons)
install(FILES ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE DESTINATION ${CMAKE_INSTALL_DOCDIR}
        COMPONENT license)

# Debian ships manual pages and changelogs gzipped at the highest compression,
# with no name or time stamp in the header (gzip -9n), so that the package is
# reproducible. keylex_versioned_gz(OUTPUT_GZ SOURCE LINE_START) writes SOURCE
# with the version filled into its line starting with LINE_START next to
# OUTPUT_GZ, then compresses it.
find_program(KEYLEX_GZIP gzip REQUIRED)
function(keylex_versioned_gz output_gz source line_start)
  string(REGEX REPLACE "\\.gz$" "" plain ${output_gz})
  get_filename_component(folder ${plain} DIRECTORY)
  add_custom_command(
    OUTPUT ${plain} ${output_gz}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${folder}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${source} -DOUTPUT=${plain} -DLINE_START=${line_start}
            -DVERSION=${PROJECT_VERSION} -P ${PROJECT_SOURCE_DIR}/cmake/fill_version.cmake
    COMMAND ${KEYLEX_GZIP} -9nkf ${plain}
    DEPENDS ${source} ${PROJECT_SOURCE_DIR}/cmake/fill_version.cmake
    COMMENT "Filling in the version and compressing ${plain}"
    VERBATIM)
endfunction()

# The manual page as installed; tests/package formats and compares this build/man copy.
set(KEYLEX_MANUAL ${CMAKE_BINARY_DIR}/man/keylexicons.1)
keylex_versioned_gz(${KEYLEX_MANUAL}.gz ${CMAKE_CURRENT_SOURCE_DIR}/docs/keylexicons.1.in ".TH ")
install(FILES ${KEYLEX_MANUAL}.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)

# The package's changelog (a native package: the project's own changes, newest
# first) and its copyright file made from LICENSE, with the licence of the word
# and pair costs built into the program (packaging/word_costs.copyright, the
# language model's). lintian finds nothing to
# override in the package; an override it ever needs goes in
# share/lintian/overrides/keylexicons, in this component, one reason a line.
set(KEYLEX_DEB_FILES ${CMAKE_BINARY_DIR}/deb-files)
set(KEYLEX_DEB_CHANGELOG ${KEYLEX_DEB_FILES}/changelog)
keylex_versioned_gz(${KEYLEX_DEB_CHANGELOG}.gz ${CMAKE_CURRENT_SOURCE_DIR}/packaging/changelog
                    "${PROJECT_NAME} (")
set(KEYLEX_DEB_COPYRIGHT ${KEYLEX_DEB_FILES}/copyright)
add_custom_command(
  OUTPUT ${KEYLEX_DEB_COPYRIGHT}
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
          -DOUTPUT=${KEYLEX_DEB_COPYRIGHT} -DNAME=${PROJECT_NAME}
          "-DEXTRA=${CMAKE_CURRENT_SOURCE_DIR}/packaging/word_costs.copyright$<SEMICOLON>${KEYLEX_OFFENSIVE_COPYRIGHT}+${KEYLEX_OFFENSIVE_LICENSE}"
          -P ${PROJECT_SOURCE_DIR}/cmake/deb_copyright.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE ${PROJECT_SOURCE_DIR}/cmake/deb_copyright.cmake
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/word_costs.copyright
          ${KEYLEX_OFFENSIVE_COPYRIGHT} ${KEYLEX_OFFENSIVE_LICENSE}
  COMMENT "Writing the Debian copyright file from LICENSE"
  VERBATIM)
add_custom_target(keylex_release_files ALL
                  DEPENDS ${KEYLEX_MANUAL}.gz ${KEYLEX_DEB_CHANGELOG}.gz ${KEYLEX_DEB_COPYRIGHT})
install(FILES ${KEYLEX_DEB_CHANGELOG}.gz ${KEYLEX_DEB_COPYRIGHT}
        DESTINATION ${CMAKE_INSTALL_DOCDIR} COMPONENT deb EXCLUDE_FROM_ALL)

set(KEYLEX_PACKAGE_MAINTAINER "KEYLEXICONS developers <keylexicons@example.org>"
    CACHE STRING "Maintainer field of the Debian package: name <address>")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME keylexicons)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KEYLEX_PACKAGE_MAINTAINER})
# The Description field: its first line, then the text `apt show` prints below
# it (CPack indents it as a control field wants).
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "telephone keypad word utility for the terminal")
set(CPACK_PACKAGE_DESCRIPTION
    "KEYLEXICONS turns telephone numbers into the words their keypad letters\n"
    "spell, and words into the numbers they dial. It runs full screen in the\n"
    "terminal, on an 80-column, 25-row colour text screen: type a number and\n"
    "choose the letter of each digit with the function keys, or type a word\n"
    "to see the number it dials.\n"
    "\n"
    "From the command line it also searches a word list (those of the\n"
    "recommended scowl and wamerican packages) for the words a number spells,\n"
    "best first, and prints the number of a word.")
string(JOIN "" CPACK_PACKAGE_DESCRIPTION ${CPACK_PACKAGE_DESCRIPTION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KEYLEX_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
# The word lists that word search reads.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "scowl, wamerican")
# The package holds the default component and "deb", not "license".
set(CPACK_INSTALL_CMAKE_PROJECTS
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} Unspecified /
    ${CMAKE_BINARY_DIR} ${PROJECT_NAME} deb /)
# The dependencies (libc6, libncursesw6, libtinfo6 with their minimum versions;
# libstdc++6 and libgcc-s1 too where the C++ runtime is not linked in, see
# KEYLEX_STATIC_CXX_RUNTIME) come from the libraries the binary links, through
# dpkg-shlibdeps (package dpkg-dev).
find_program(KEYLEX_DPKG_SHLIBDEPS dpkg-shlibdeps)
if(KEYLEX_DPKG_SHLIBDEPS)
  set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
else()
  message(STATUS "dpkg-shlibdeps not found (package dpkg-dev): the Debian package "
                 "gets a fixed dependency list")
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6, libncursesw6 (>= 6), libtinfo6 (>= 6)")
  if(NOT KEYLEX_STATIC_CXX_RUNTIME OR KEYLEX_SANITIZE)
    string(APPEND CPACK_DEBIAN_PACKAGE_DEPENDS ", libstdc++6, libgcc-s1")
  endif()
endif()
include(CPack)
