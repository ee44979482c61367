# Writes the Debian package's machine-readable copyright file from LICENSE, so
# that the licence text is kept in one place: the holder comes from LICENSE's
# "Copyright (c)" line, the licence text is every line after it, indented as a
# control-file field continues (an empty line becomes " .").
# Paragraphs of other holders' work in the program (EXTRA, already in the
# format) follow.
# Usage: cmake -DLICENSE=path -DOUTPUT=path -DNAME=upstream-name [-DEXTRA=path]
#        -P deb_copyright.cmake
foreach(var LICENSE OUTPUT NAME)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "deb_copyright.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${LICENSE}" text)
if(NOT text MATCHES "(^|\n)Copyright \\(c\\) ([^\n]+)\n(.*)$")
  message(FATAL_ERROR "${LICENSE} has no 'Copyright (c) ...' line")
endif()
set(holder "${CMAKE_MATCH_2}")
string(STRIP "${CMAKE_MATCH_3}" terms)
if(terms STREQUAL "")
  message(FATAL_ERROR "${LICENSE} has no licence text after its copyright line")
endif()
string(REPLACE "\n" "\n " terms " ${terms}")
string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" terms "${terms}")
# A second pass for runs of empty lines, which the first leaves every other one.
string(REGEX REPLACE "\n [ \t]*(\n|$)" "\n .\\1" terms "${terms}")

# The MIT licence in this wording is the one the copyright format calls Expat.
file(WRITE "${OUTPUT}"
     "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
     "Upstream-Name: ${NAME}\n"
     "\n"
     "Files: *\n"
     "Copyright: ${holder}\n"
     "License: Expat\n"
     "${terms}\n")
if(DEFINED EXTRA)
  file(READ "${EXTRA}" extra)
  file(APPEND "${OUTPUT}" "\n${extra}")
endif()
