# Writes the Debian package's machine-readable copyright file from LICENSE, so
# that the licence text is kept in one place: the holder comes from LICENSE's
# "Copyright (c)" line, the licence text is every line after it, indented as a
# control-file field continues (an empty line becomes " .").
# Paragraphs of other holders' work in the program (EXTRA, a list of files
# already in the format) follow; an element FILE+TEXT is FILE, ending in its
# "License:" line, then the licence text of TEXT, indented as LICENSE's is.
# Usage: cmake -DLICENSE=path -DOUTPUT=path -DNAME=upstream-name [-DEXTRA=paths]
#        -P deb_copyright.cmake
foreach(var LICENSE OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "deb_copyright.cmake needs -D${var}=...")
  endif()
endforeach()

# `text` as the continuation lines of a field: each line indented, an empty
# one " .".
function(indented text out)
  string(REPLACE "\n" "\n " text " ${text}")
  string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" text "${text}")
  # A second pass for runs of empty lines, which the first leaves every other one.
  string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

file(READ "${LICENSE}" text)
if(NOT text MATCHES "(^|\n)Copyright \\(c\\) ([^\n]+)\n(.*)$")
  message(FATAL_ERROR "${LICENSE} has no 'Copyright (c) ...' line")
endif()
set(holder "${CMAKE_MATCH_2}")
string(STRIP "${CMAKE_MATCH_3}" terms)
if(terms STREQUAL "")
  message(FATAL_ERROR "${LICENSE} has no licence text after its copyright line")
endif()
indented("${terms}" terms)

# The MIT licence in this wording is the one the copyright format calls Expat.
file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "${terms}\n")
foreach(paragraph IN LISTS EXTRA)
  string(REPLACE "+" ";" parts "${paragraph}")
  list(GET parts 0 path)
  file(READ "${path}" extra)
  file(APPEND "${OUTPUT}" "\n${extra}")
  list(LENGTH parts count)
  if(count GREATER 1)
    list(GET parts 1 licence)
    file(READ "${licence}" licence_text)
    string(STRIP "${licence_text}" licence_text)
    indented("${licence_text}" licence_text)
    file(APPEND "${OUTPUT}" "${licence_text}\n")
  endif()
endforeach()
