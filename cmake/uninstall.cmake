# Removes what `cmake --install` installed, as listed in its manifest (one path
# a line), and then the project's own folders (named keylexicons) left empty;
# shared folders such as bin/ stay. A path already gone is reported, not an
# error, so the removal can be run again.
# Usage: cmake -DMANIFEST=build/install_manifest.txt -P uninstall.cmake
if(NOT DEFINED MANIFEST)
  message(FATAL_ERROR "uninstall.cmake needs -DMANIFEST=.../install_manifest.txt")
endif()
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "${MANIFEST} not found: nothing was installed from this build")
endif()

file(STRINGS "${MANIFEST}" paths)
set(folders "")
foreach(path IN LISTS paths)
  if(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing ${path}")
    file(REMOVE "${path}")
    if(EXISTS "${path}" OR IS_SYMLINK "${path}")
      message(FATAL_ERROR "could not remove ${path}")
    endif()
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  get_filename_component(folder "${path}" DIRECTORY)
  list(APPEND folders "${folder}")
endforeach()

list(REMOVE_DUPLICATES folders)
foreach(folder IN LISTS folders)
  get_filename_component(name "${folder}" NAME)
  if(name STREQUAL "keylexicons" AND IS_DIRECTORY "${folder}")
    # rmdir removes the folder only when it is empty.
    execute_process(COMMAND rmdir "${folder}" RESULT_VARIABLE kept ERROR_QUIET)
    if(kept EQUAL 0)
      message(STATUS "Removing folder ${folder}")
    else()
      message(STATUS "Kept ${folder}: it holds files not installed from this build")
    endif()
  endif()
endforeach()
