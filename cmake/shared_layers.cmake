# The layers every build compiles from the same sources: the tables, the
# console, the conversions, the search and the shell, with the generated
# version header, word costs and offensive-word table. Each build then adds
# its platform and links the shell to it (CMakeLists.txt for the terminal, cmake/web.cmake for the page).

keylex_layer(keylex_tables tables)
keylex_layer(keylex_console console)
keylex_layer(keylex_convert convert)
keylex_layer(keylex_search search)
keylex_layer(keylex_shell shell)

# The version header, generated from project(VERSION ...), the only place the
# version is written.
configure_file(src/shell/version.h.in ${CMAKE_BINARY_DIR}/generated/shell/version.h @ONLY)
target_include_directories(keylex_shell PUBLIC ${CMAKE_BINARY_DIR}/generated)

# Which characters a message shows as themselves, from the Unicode character
# database of the unicode-data package.
set(KEYLEX_UNICODE_DIR "/usr/share/unicode"
    CACHE PATH "Folder of UnicodeData.txt and DerivedCoreProperties.txt")
foreach(unicode_file UnicodeData.txt DerivedCoreProperties.txt)
  if(NOT EXISTS "${KEYLEX_UNICODE_DIR}/${unicode_file}")
    message(FATAL_ERROR "${KEYLEX_UNICODE_DIR}/${unicode_file} is missing: install unicode-data")
  endif()
endforeach()
set(shown_characters_table ${CMAKE_BINARY_DIR}/generated/shell/shown_characters.inc)
add_custom_command(
  OUTPUT ${shown_characters_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/shell
  COMMAND ${CMAKE_COMMAND} -DUNICODE_DATA=${KEYLEX_UNICODE_DIR}/UnicodeData.txt
          -DDERIVED=${KEYLEX_UNICODE_DIR}/DerivedCoreProperties.txt
          -DOUTPUT=${shown_characters_table} -P ${PROJECT_SOURCE_DIR}/cmake/shown_characters.cmake
  DEPENDS ${PROJECT_SOURCE_DIR}/cmake/shown_characters.cmake
          ${KEYLEX_UNICODE_DIR}/UnicodeData.txt ${KEYLEX_UNICODE_DIR}/DerivedCoreProperties.txt
  COMMENT "Characters shown in messages, from ${KEYLEX_UNICODE_DIR}")
target_sources(keylex_shell PRIVATE ${shown_characters_table})
# For the targets that compile typed_text.cpp outside keylex_shell (the fuzz
# build's command line).
add_custom_target(keylex_shown_characters DEPENDS ${shown_characters_table})

target_link_libraries(keylex_convert PUBLIC keylex_console keylex_tables)
target_link_libraries(keylex_search PUBLIC keylex_tables)
include(cmake/word_costs.cmake)
include(cmake/offensive_words.cmake)
target_link_libraries(keylex_shell PUBLIC keylex_convert keylex_search)
