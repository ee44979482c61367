# How common each word and pair of words is, generated from the US English
# trigram model of the pocketsphinx-en-us package (read with sphinxbase's
# library by tools/word_costs.cpp, keeping the words of scowl's lists) and
# built into keylex_search; included by the native build and by the page's
# (cmake/web.cmake), which builds the tool with the build machine's own
# compiler, as the library exists only for it.
set(KEYLEX_LANGUAGE_MODEL "/usr/share/pocketsphinx/model/en-us/en-us.lm.bin"
    CACHE FILEPATH "Trigram language model the word costs are made from")
set(KEYLEX_COST_WORDS "/usr/share/dict/scowl"
    CACHE PATH "Folder of the word lists whose words the cost table keeps")
if(NOT EXISTS "${KEYLEX_LANGUAGE_MODEL}")
  message(FATAL_ERROR "${KEYLEX_LANGUAGE_MODEL} is missing: install pocketsphinx-en-us")
endif()
if(NOT IS_DIRECTORY "${KEYLEX_COST_WORDS}")
  message(FATAL_ERROR "${KEYLEX_COST_WORDS} is missing: install scowl")
endif()
set(word_costs_source ${CMAKE_CURRENT_SOURCE_DIR}/tools/word_costs.cpp)
if(EMSCRIPTEN)
  find_program(KEYLEX_HOST_CXX NAMES c++ g++ REQUIRED)
  find_program(KEYLEX_PKG_CONFIG NAMES pkg-config REQUIRED)
  execute_process(COMMAND ${KEYLEX_PKG_CONFIG} --cflags --libs sphinxbase
                  OUTPUT_VARIABLE sphinxbase_flags OUTPUT_STRIP_TRAILING_WHITESPACE
                  RESULT_VARIABLE sphinxbase_found)
  if(NOT sphinxbase_found EQUAL 0)
    message(FATAL_ERROR "sphinxbase is missing: install libsphinxbase-dev")
  endif()
  separate_arguments(sphinxbase_flags)
  set(word_costs_command ${CMAKE_BINARY_DIR}/host/keylex_word_costs)
  add_custom_command(
    OUTPUT ${word_costs_command}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/host
    COMMAND ${KEYLEX_HOST_CXX} -std=c++20 -O2 ${word_costs_source} ${sphinxbase_flags} -pthread
            -o ${word_costs_command}
    DEPENDS ${word_costs_source}
    COMMENT "Building the word cost tool for the build machine"
    VERBATIM)
  set(word_costs_depends ${word_costs_command})
else()
  find_package(PkgConfig REQUIRED)
  pkg_check_modules(SPHINXBASE REQUIRED IMPORTED_TARGET sphinxbase)
  find_package(Threads REQUIRED)
  add_executable(keylex_word_costs ${word_costs_source})
  target_link_libraries(keylex_word_costs PRIVATE PkgConfig::SPHINXBASE Threads::Threads)
  set(word_costs_command $<TARGET_FILE:keylex_word_costs>)
  set(word_costs_depends keylex_word_costs)
endif()
set(word_costs_table ${CMAKE_BINARY_DIR}/generated/search/word_costs_table.inc)
add_custom_command(
  OUTPUT ${word_costs_table}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${CMAKE_BINARY_DIR}/generated/search
  # The library keeps a few small blocks of each model it reads to the end,
  # which the sanitizer build's leak check would take for the tool's fault.
  COMMAND ${CMAKE_COMMAND} -E env ASAN_OPTIONS=detect_leaks=0
          ${word_costs_command} "${KEYLEX_LANGUAGE_MODEL}" ${word_costs_table}
          "${KEYLEX_COST_WORDS}"
  DEPENDS ${word_costs_depends} "${KEYLEX_LANGUAGE_MODEL}"
  COMMENT "Word and pair costs from ${KEYLEX_LANGUAGE_MODEL}")
target_sources(keylex_search PRIVATE ${word_costs_table})
target_include_directories(keylex_search PUBLIC ${CMAKE_BINARY_DIR}/generated)
