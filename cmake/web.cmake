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
  -sFORCE_FILESYSTEM -sEXPORTED_FUNCTIONS=_main,_keylex_search,_malloc,_free
  -sEXPORTED_RUNTIME_METHODS=FS,ccall,UTF8ToString,stringToUTF8)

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
add_custom_target(keylex_page ALL DEPENDS ${page_outputs} ${KEYLEX_WEB_DIR}/words.tar.gz
                  ${KEYLEX_WEB_DIR}/keylex-mono.woff ${KEYLEX_WEB_DIR}/copyright)
