# How common each word is, generated from the newspaper lexicon of the
# festlex-poslex package (tools/word_costs.cpp) and built into keylex_search;
# included by the native build and by the page's (cmake/web.cmake).
set(KEYLEX_WORD_LEXICON "/usr/share/festival/dicts/wsj.wp39.poslexR"
    CACHE FILEPATH "Part-of-speech lexicon the word costs are made from")
if(NOT EXISTS "${KEYLEX_WORD_LEXICON}")
  message(FATAL_ERROR "${KEYLEX_WORD_LEXICON} is missing: install festlex-poslex")
endif()
add_executable(keylex_word_costs tools/word_costs.cpp)
set(word_costs_command keylex_word_costs)
if(EMSCRIPTEN)
  # The page's build runs the tool under node (the toolchain's emulator), on
  # the build machine's files; the .wasm is inside the .js, as this glue
  # would fetch() a separate one, which node cannot do from a file path.
  target_link_options(keylex_word_costs PRIVATE -sNODERAWFS -sENVIRONMENT=node
                      -sALLOW_MEMORY_GROWTH -sSINGLE_FILE)
  set(word_costs_command ${CMAKE_CROSSCOMPILING_EMULATOR} $<TARGET_FILE:keylex_word_costs>)
endif()
set(word_costs_table ${CMAKE_BINARY_DIR}/generated/search/word_costs_table.inc)
add_custom_command(
  OUTPUT ${word_costs_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/search
  COMMAND ${word_costs_command} "${KEYLEX_WORD_LEXICON}" ${word_costs_table}
  DEPENDS keylex_word_costs "${KEYLEX_WORD_LEXICON}"
  COMMENT "Word costs from ${KEYLEX_WORD_LEXICON}")
target_sources(keylex_search PRIVATE ${word_costs_table})
target_include_directories(keylex_search PUBLIC ${CMAKE_BINARY_DIR}/generated)
