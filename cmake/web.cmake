# The page: the program compiled to WebAssembly with emscripten, and the folder
# of static files it is served from (build-web/web/: the page, the glue and the
# .wasm, the packed word lists, the font and the copyright file). The console,
# the conversions, the search and the shell are the same sources as the
# native build; the platform is the browser port alone.

# C++ exceptions are off by default here; the run ends by one (ProgramEnd).
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

include(cmake/shared_layers.cmake)
keylex_layer(keylex_browser platform/browser)
target_link_libraries(keylex_browser PUBLIC keylex_console keylex_tables)

# The command line's JSON answers use the header-only nlohmann-json3-dev of the
# build machine: its folder alone is linked into an include folder of this
# build, as /usr/include itself would bring the host's C library headers in.
find_path(KEYLEX_NLOHMANN_INCLUDE nlohmann/json.hpp PATHS /usr/include NO_DEFAULT_PATH
          NO_CMAKE_FIND_ROOT_PATH REQUIRED)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/host-include)
file(CREATE_LINK ${KEYLEX_NLOHMANN_INCLUDE}/nlohmann ${CMAKE_BINARY_DIR}/host-include/nlohmann
     SYMBOLIC)
target_include_directories(keylex_shell SYSTEM PUBLIC ${CMAKE_BINARY_DIR}/host-include)

set(KEYLEX_WEB_DIR ${CMAKE_BINARY_DIR}/web)
set(KEYLEX_DICT_DIR "/usr/share/dict" CACHE PATH "Where the word lists packed for the page are read")
set(KEYLEX_FONT "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf" CACHE FILEPATH
    "The monospace font the page serves, cut down to the glyphs it needs")
set(KEYLEX_PYTHON3 "/usr/bin/python3" CACHE FILEPATH "Debian's python3, which has fontTools")
set(KEYLEX_FONT_COPYRIGHT "/usr/share/doc/fonts-dejavu-core/copyright" CACHE FILEPATH
    "The font's licence, copied into the page's copyright file")

add_executable(keylexicons_web src/shell/browser_main.cpp)
target_link_libraries(keylexicons_web PRIVATE keylex_shell keylex_browser)
set_target_properties(keylexicons_web PROPERTIES OUTPUT_NAME keylexicons SUFFIX ".js"
                      RUNTIME_OUTPUT_DIRECTORY ${KEYLEX_WEB_DIR})
# Asyncify lets a key wait sleep until the page's promise resolves; FS lets the
# page unpack the word lists where the command line's search reads them.
target_link_options(keylexicons_web PRIVATE
  -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH -sENVIRONMENT=web
  -sFORCE_FILESYSTEM -sEXPORTED_FUNCTIONS=_main,_keylex_command,_keylex_command_output,_keylex_command_errors,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,UTF8ToString,stringToUTF8,setValue)

# The word lists of the default search (scowl's English and American lists of
# every kind up to level 70, as shell/word_lists.h chooses them), packed once
# into one gzip'd tar that the page unpacks.
file(GLOB word_list_paths CONFIGURE_DEPENDS ${KEYLEX_DICT_DIR}/scowl/english-*.*
     ${KEYLEX_DICT_DIR}/scowl/american-*.*)
set(KEYLEX_WORD_LISTS)
foreach(path ${word_list_paths})
  get_filename_component(name ${path} NAME)
  string(REGEX MATCH "[0-9]+$" level ${name})
  if(level AND level LESS_EQUAL 70)
    list(APPEND KEYLEX_WORD_LISTS scowl/${name})
  endif()
endforeach()
list(SORT KEYLEX_WORD_LISTS)
list(TRANSFORM KEYLEX_WORD_LISTS PREPEND ${KEYLEX_DICT_DIR}/ OUTPUT_VARIABLE word_list_paths)
add_custom_command(
  OUTPUT ${KEYLEX_WEB_DIR}/words.tar.gz
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEYLEX_WEB_DIR}
  COMMAND ${CMAKE_COMMAND} -E tar czf ${KEYLEX_WEB_DIR}/words.tar.gz --format=gnutar
          --mtime=2026-01-01 -- ${KEYLEX_WORD_LISTS}
  WORKING_DIRECTORY ${KEYLEX_DICT_DIR}
  DEPENDS ${word_list_paths}
  COMMENT "Packing the word lists for the page")

# The page's own files, the font, and the copyright file: the program's licence,
# that of the word costs built into it, and the font's.
file(GLOB page_files CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/*)
set(page_outputs)
foreach(file ${page_files})
  get_filename_component(name ${file} NAME)
  # The service worker is made from its template below.
  if(name STREQUAL "sw.js")
    continue()
  endif()
  add_custom_command(OUTPUT ${KEYLEX_WEB_DIR}/${name}
                     COMMAND ${CMAKE_COMMAND} -E copy ${file} ${KEYLEX_WEB_DIR}/${name}
                     DEPENDS ${file})
  list(APPEND page_outputs ${KEYLEX_WEB_DIR}/${name})
endforeach()
# The font, cut down to what the screen and the page show (ASCII, Latin-1,
# and the blocks that hold the code page 437 glyphs: Greek, arrows, maths,
# box drawing, blocks, shapes, the symbols of codes 1-31) as a WOFF file,
# about a sixth of the whole font.
set(KEYLEX_FONT_GLYPHS "U+0020-007E,U+00A0-00FF,U+0192,U+0391-03C9,U+2022,U+203C,U+207F,U+20A7,U+2190-21FF,U+2200-22FF,U+2302,U+2310,U+2320-2321,U+2500-25FF,U+263A-266F")
add_custom_command(
  OUTPUT ${KEYLEX_WEB_DIR}/keylex-mono.woff ${KEYLEX_WEB_DIR}/copyright
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KEYLEX_WEB_DIR}
  COMMAND ${KEYLEX_PYTHON3} -m fontTools.subset ${KEYLEX_FONT} --unicodes=${KEYLEX_FONT_GLYPHS}
          --flavor=woff --output-file=${KEYLEX_WEB_DIR}/keylex-mono.woff
  COMMAND ${CMAKE_COMMAND} -DLICENSE=${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
          -DFONT_COPYRIGHT=${KEYLEX_FONT_COPYRIGHT} -DOUTPUT=${KEYLEX_WEB_DIR}/copyright
          -DWORD_COSTS=${CMAKE_CURRENT_SOURCE_DIR}/packaging/word_costs.copyright
          -DOFFENSIVE=${KEYLEX_OFFENSIVE_COPYRIGHT} -DOFFENSIVE_LICENSE=${KEYLEX_OFFENSIVE_LICENSE}
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_copyright.cmake
  DEPENDS ${KEYLEX_FONT} ${KEYLEX_FONT_COPYRIGHT} ${CMAKE_CURRENT_SOURCE_DIR}/LICENSE
          ${CMAKE_CURRENT_SOURCE_DIR}/packaging/word_costs.copyright
          ${KEYLEX_OFFENSIVE_COPYRIGHT} ${KEYLEX_OFFENSIVE_LICENSE}
          ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_copyright.cmake)

# The service worker that keeps the page's files for offline use: its template
# with their names and a version made from their contents, so that every build
# that changes one gets a new cache.
set(offline_files)
foreach(output ${page_outputs})
  get_filename_component(name ${output} NAME)
  if(NOT name STREQUAL "index.html")
    list(APPEND offline_files ${name})
  endif()
endforeach()
list(APPEND offline_files keylexicons.js keylexicons.wasm keylex-mono.woff words.tar.gz)
# (The link writes keylexicons.wasm with keylexicons.js: the target stands for both.)
set(offline_paths ${offline_files})
list(FILTER offline_paths EXCLUDE REGEX "^keylexicons\\.")
list(TRANSFORM offline_paths PREPEND ${KEYLEX_WEB_DIR}/)
list(JOIN offline_files "," offline_names)
add_custom_command(
  OUTPUT ${KEYLEX_WEB_DIR}/sw.js
  COMMAND ${CMAKE_COMMAND} -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js -DFOLDER=${KEYLEX_WEB_DIR}
          -DFILES=${offline_names} -DOUTPUT=${KEYLEX_WEB_DIR}/sw.js
          -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_offline.cmake
  DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/web/sw.js ${CMAKE_CURRENT_SOURCE_DIR}/cmake/web_offline.cmake
          ${KEYLEX_WEB_DIR}/index.html ${offline_paths} keylexicons_web
  COMMENT "Making the page's service worker")

# Each file that compresses is also written gzip'd (.gz) and, where Debian's
# brotli is installed, as brotli (.br) beside it, for a server that sends them
# to browsers that ask (`make web-run`'s, or nginx's gzip_static). The font and
# the word lists are compressed already.
find_program(KEYLEX_GZIP gzip REQUIRED)
find_program(KEYLEX_BROTLI brotli)
set(compressed_outputs)
foreach(name ${offline_files} index.html sw.js copyright)
  if(name MATCHES "\\.(woff|gz)$")
    continue()
  endif()
  set(file ${KEYLEX_WEB_DIR}/${name})
  set(outputs ${file}.gz)
  set(commands COMMAND ${KEYLEX_GZIP} -9 -n -k -f ${file})
  if(KEYLEX_BROTLI)
    list(APPEND outputs ${file}.br)
    # brotli keeps the time in whole seconds; the server sends a copy only if
    # it is at least as new as its file, so it gets the file's own.
    list(APPEND commands COMMAND ${KEYLEX_BROTLI} -q 11 -k -f ${file} COMMAND touch -r ${file} ${file}.br)
  endif()
  set(depends ${file})
  if(name MATCHES "^keylexicons\\.")
    set(depends keylexicons_web)
  endif()
  add_custom_command(OUTPUT ${outputs} ${commands} DEPENDS ${depends})
  list(APPEND compressed_outputs ${outputs})
endforeach()
if(NOT KEYLEX_BROTLI)
  message(STATUS "brotli is not installed: the page's files are precompressed with gzip only")
endif()

add_custom_target(keylex_page ALL DEPENDS ${page_outputs} ${KEYLEX_WEB_DIR}/words.tar.gz
                  ${KEYLEX_WEB_DIR}/keylex-mono.woff ${KEYLEX_WEB_DIR}/copyright
                  ${KEYLEX_WEB_DIR}/sw.js ${compressed_outputs})
