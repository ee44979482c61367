# The table of offensive words built into keylex_search, generated from the
# lists in src/search/data (cmake/offensive_table.cmake); included by the
# native build and by the page's (cmake/web.cmake).
set(offensive_data ${PROJECT_SOURCE_DIR}/src/search/data)
set(offensive_table ${CMAKE_BINARY_DIR}/generated/search/offensive_table.inc)
add_custom_command(
  OUTPUT ${offensive_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/search
  COMMAND ${CMAKE_COMMAND} -DLIST=${offensive_data}/naughty-words-en.json
          -DEXTRA=${offensive_data}/offensive-extra.txt
          -DINNOCENT=${offensive_data}/offensive-innocent.txt -DOUTPUT=${offensive_table}
          -P ${PROJECT_SOURCE_DIR}/cmake/offensive_table.cmake
  DEPENDS ${offensive_data}/naughty-words-en.json ${offensive_data}/offensive-extra.txt
          ${offensive_data}/offensive-innocent.txt ${PROJECT_SOURCE_DIR}/cmake/offensive_table.cmake
  COMMENT "Offensive-word table from ${offensive_data}"
  VERBATIM)
target_sources(keylex_search PRIVATE ${offensive_table})
# Where the list's licence is, for the copyright files of the package and the page.
set(KEYLEX_OFFENSIVE_COPYRIGHT ${PROJECT_SOURCE_DIR}/packaging/offensive_words.copyright)
set(KEYLEX_OFFENSIVE_LICENSE ${offensive_data}/naughty-words-LICENSE)
