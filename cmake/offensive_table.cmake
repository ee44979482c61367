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

function(write_array name values)
  list(REMOVE_DUPLICATES values)
  list(SORT values)
  set(text "inline constexpr std::string_view ${name}[] = {\n")
  foreach(value IN LISTS values)
    string(APPEND text "    \"${value}\",\n")
  endforeach()
  string(APPEND text "};\n")
  file(APPEND "${OUTPUT}.new" "${text}")
endfunction()

file(WRITE "${OUTPUT}.new"
     "// Generated at build time by cmake/offensive_table.cmake from src/search/data/.\n")
write_array(kOffensiveWords "${words}")
write_array(kOffensivePhrases "${phrases}")
write_array(kInnocentWords "${innocent}")
file(RENAME "${OUTPUT}.new" "${OUTPUT}")
