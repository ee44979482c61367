# Writes the table of offensive words and phrases compiled into the search
# (src/search/offensive_words.cpp) from the vendored list (a JSON array of
# entries) and this project's own lists (one entry a line, '#' comments).
# Each entry is folded as the word lists are: small letters, apostrophes
# dropped; a hyphen separates words as a space does. An entry with any other
# character is left out: no word of a spelling can hold it. The words and the
# phrases (words joined by one space) come out sorted, each once.
# Usage: cmake -DLIST=json -DEXTRA=txt -DINNOCENT=txt -DOUTPUT=inc -P offensive_table.cmake
foreach(var LIST EXTRA INNOCENT OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "offensive_table.cmake needs -D${var}=...")
  endif()
endforeach()

# Folds `entry` into the variable `out`, empty when it is left out.
function(fold_entry entry out)
  string(TOLOWER "${entry}" folded)
  string(REPLACE "'" "" folded "${folded}")
  string(REPLACE "-" " " folded "${folded}")
  string(REGEX REPLACE "[ \t]+" " " folded "${folded}")
  string(STRIP "${folded}" folded)
  if(NOT folded MATCHES "^[a-z]+( [a-z]+)*$")
    set(folded "")
  endif()
  set(${out} "${folded}" PARENT_SCOPE)
endfunction()

# The entries of a list of one a line.
function(read_lines path out)
  file(STRINGS "${path}" lines)
  set(entries "")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*(#|$)")
      list(APPEND entries "${line}")
    endif()
  endforeach()
  set(${out} "${entries}" PARENT_SCOPE)
endfunction()

file(READ "${LIST}" json)
string(JSON count LENGTH "${json}")
set(entries "")
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
  string(JSON entry GET "${json}" ${i})
  list(APPEND entries "${entry}")
endforeach()
read_lines("${EXTRA}" extra)
list(APPEND entries ${extra})
read_lines("${INNOCENT}" innocent_entries)

set(words "")
set(phrases "")
foreach(entry IN LISTS entries)
  fold_entry("${entry}" folded)
  if(folded MATCHES " ")
    list(APPEND phrases "${folded}")
  elseif(NOT folded STREQUAL "")
    list(APPEND words "${folded}")
  endif()
endforeach()
set(innocent "")
foreach(entry IN LISTS innocent_entries)
  fold_entry("${entry}" folded)
  if(folded STREQUAL "" OR folded MATCHES " ")
    message(FATAL_ERROR "${INNOCENT}: '${entry}' is not one word of letters")
  endif()
  list(APPEND innocent "${folded}")
endforeach()

# A WordTable (src/search/offensive_words.cpp): the sorted entries' letters
# as one block and each entry's place in it, so that the table holds no
# pointer for the loader to relocate.
function(write_array name values)
  list(REMOVE_DUPLICATES values)
  list(SORT values)
  list(LENGTH values count)
  set(letters "")
  set(places "")
  set(at 0)
  foreach(value IN LISTS values)
    string(LENGTH "${value}" size)
    string(APPEND letters "     \"${value}\"\n")
    string(APPEND places "     {${at}, ${size}},\n")
    math(EXPR at "${at} + ${size}")
  endforeach()
  if(at GREATER 65535)
    message(FATAL_ERROR "${name}: more letters than a table's places can address")
  endif()
  math(EXPR bytes "${at} + 1")
  file(APPEND "${OUTPUT}.new"
       "inline constexpr WordTable<${count}, ${bytes}> ${name} = {\n    {\n${letters}    },\n"
       "    {\n${places}    }};\n")
endfunction()

file(WRITE "${OUTPUT}.new"
     "// Generated at build time by cmake/offensive_table.cmake from src/search/data/.\n")
write_array(kOffensiveWords "${words}")
write_array(kOffensivePhrases "${phrases}")
write_array(kInnocentWords "${innocent}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
