# The record an install keeps in the build directory for the uninstall,
# included by the scripts that write and read it: cmake/install-begin.cmake
# notes the directories the install is about to make, cmake/install-end.cmake
# writes the record, cmake/uninstall.cmake reads it. One line an entry:
#   destdir DESTDIR        the install's DESTDIR, empty for none (first line)
#   directory PATH         a directory the install made
#   file SHA256 PATH       a file it wrote, and the file's checksum then
#   link SHA256 PATH       a symbolic link it made, and the checksum of the
#                          link's target (the text the link holds)
# every PATH as the install wrote it, DESTDIR included. A whole install keeps
# install_record.txt; an install of one component (as cpack's are) keeps
# install_record_COMPONENT.txt, as CMake names its manifests, so that making
# the package leaves the record of the user's own install alone.

# install_record_files(BUILD_DIR COMPONENT RECORD_VAR MADE_VAR): the record's
# file and the file of the directories noted before the install.
function(install_record_files build component record made)
  set(suffix "")
  if(NOT component STREQUAL "")
    set(suffix "_${component}")
  endif()
  set(${record} "${build}/install_record${suffix}.txt" PARENT_SCOPE)
  set(${made} "${build}/install_made_directories${suffix}.txt" PARENT_SCOPE)
endfunction()

# install_entry_checksum(PATH KIND_VAR SUM_VAR): what PATH is now, "file",
# "link", "directory" or "none", and for a file or a link its checksum as
# the record keeps it.
function(install_entry_checksum path kind sum)
  set(${sum} "" PARENT_SCOPE)
  if(IS_SYMLINK "${path}")
    file(READ_SYMLINK "${path}" target)
    string(SHA256 checksum "${target}")
    set(${kind} link PARENT_SCOPE)
    set(${sum} ${checksum} PARENT_SCOPE)
  elseif(IS_DIRECTORY "${path}")
    set(${kind} directory PARENT_SCOPE)
  elseif(EXISTS "${path}")
    file(SHA256 "${path}" checksum)
    set(${kind} file PARENT_SCOPE)
    set(${sum} ${checksum} PARENT_SCOPE)
  else()
    set(${kind} none PARENT_SCOPE)
  endif()
endfunction()

# DESTDIR as the record compares it: without trailing slashes, which only
# double the one the prefix begins with.
function(install_destdir_key destdir out)
  string(REGEX REPLACE "/+$" "" destdir "${destdir}")
  set(${out} "${destdir}" PARENT_SCOPE)
endfunction()
