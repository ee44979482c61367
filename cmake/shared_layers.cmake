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

target_link_libraries(keylex_convert PUBLIC keylex_console keylex_tables)
target_link_libraries(keylex_search PUBLIC keylex_tables)
include(cmake/word_costs.cmake)
include(cmake/offensive_words.cmake)
target_link_libraries(keylex_shell PUBLIC keylex_convert keylex_search)
