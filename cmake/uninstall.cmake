# Removes what an install from this build directory put in place: every
# file of its manifest, then each directory the install made (the note of
# its first rule, cmake/install-note-directories.cmake) that holds a removed
# file and is empty once it is gone. Directories that were there before, and
# files the manifest does not name, are never touched. DESTDIR as for the
# install.
#   cmake -DMANIFEST=install_manifest.txt -DMADE=install_made_directories.txt -P uninstall.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies: if(IN_LIST)
if(NOT EXISTS "${MANIFEST}")
  message(FATAL_ERROR "No ${MANIFEST}: nothing was installed from this build directory")
endif()
file(STRINGS "${MANIFEST}" files)
set(made "")
if(EXISTS "${MADE}")
  file(STRINGS "${MADE}" made)
endif()

set(emptied "")
foreach(file IN LISTS files)
  set(path "$ENV{DESTDIR}${file}")
  if(IS_DIRECTORY "${path}" AND NOT IS_SYMLINK "${path}")
    message(WARNING "Left in place, a directory now: ${path}")
    continue()
  elseif(EXISTS "${path}" OR IS_SYMLINK "${path}")
    message(STATUS "Removing: ${path}")
    file(REMOVE "${path}")
  else()
    message(STATUS "Already gone: ${path}")
  endif()
  get_filename_component(dir "${path}" DIRECTORY)
  while(dir IN_LIST made)
    list(APPEND emptied "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()

# Deepest first: in reverse order a folder comes before its parent. rmdir
# leaves a folder that still holds anything.
list(REMOVE_DUPLICATES emptied)
list(SORT emptied)
list(REVERSE emptied)
foreach(dir IN LISTS emptied)
  execute_process(COMMAND rmdir "${dir}" RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
  if(NOT failed)
    message(STATUS "Removing: ${dir}/")
    list(REMOVE_ITEM made "${dir}")
  endif()
endforeach()
string(REPLACE ";" "\n" made "${made}")
file(WRITE "${MADE}" "${made}\n")
