# Writes a copy of a text file with the project version filled into one line:
# the first line starting with LINE_START must hold @PROJECT_VERSION@, which
# becomes VERSION there and nowhere else; every other line is copied as it is.
# Fails when that line or its placeholder is missing, so no copy can carry a
# stale version.
# Usage: cmake -DINPUT=in -DOUTPUT=out -DLINE_START=prefix -DVERSION=x.y.z -P fill_version.cmake
foreach(var INPUT OUTPUT LINE_START VERSION)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "fill_version.cmake needs -D${var}=...")
  endif()
endforeach()

file(READ "${INPUT}" text)
# The offset of "\n<start>" in "\n<text>" is the offset of the line in <text>.
string(FIND "\n${text}" "\n${LINE_START}" line_at)
if(line_at LESS 0)
  message(FATAL_ERROR "${INPUT}: no line starts with '${LINE_START}'")
endif()
string(SUBSTRING "${text}" 0 ${line_at} before)
string(SUBSTRING "${text}" ${line_at} -1 rest)
string(FIND "${rest}" "\n" line_end)
if(line_end LESS 0)
  set(line "${rest}")
  set(after "")
else()
  string(SUBSTRING "${rest}" 0 ${line_end} line)
  string(SUBSTRING "${rest}" ${line_end} -1 after)
endif()
string(FIND "${line}" "@PROJECT_VERSION@" placeholder_at)
if(placeholder_at LESS 0)
  message(FATAL_ERROR "${INPUT}: the line '${line}' lacks @PROJECT_VERSION@; "
                      "the version is written only in project() (CMakeLists.txt)")
endif()
string(REPLACE "@PROJECT_VERSION@" "${VERSION}" line "${line}")
file(WRITE "${OUTPUT}" "${before}${line}${after}")
