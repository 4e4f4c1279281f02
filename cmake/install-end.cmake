# The install's last step (cmake/Install.cmake), once its files are in place:
# under a DESTDIR (the package's staging folder, or one of the user's), the
# directories made for them, the prefix and the prefix's parents get mode
# rwxr-xr-x whatever the umask, as a package wants them (cmake makes them
# under the umask; cpack makes the package's /usr before the install), while
# those found below the prefix keep theirs. Then writes the install's record
# for the uninstall (cmake/install-record.cmake): its DESTDIR, the
# directories it made (cmake/install-begin.cmake noted them), and every file
# it wrote with its checksum.
#   cmake -DINSTALL_DESTDIR=DESTDIR -DINSTALL_PREFIX=/usr -DINSTALL_COMPONENT=COMPONENT
#         -DINSTALL_FILES="FILE;..." -DBUILD_DIR=build -P install-end.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies: if(IN_LIST)
include("${CMAKE_CURRENT_LIST_DIR}/install-record.cmake")
foreach(required INSTALL_PREFIX BUILD_DIR)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "install-end.cmake: ${required} is not set")
  endif()
endforeach()
install_record_files("${BUILD_DIR}" "${INSTALL_COMPONENT}" record made_note)
set(made "")
if(EXISTS "${made_note}")
  file(STRINGS "${made_note}" made)
endif()

if(NOT "${INSTALL_DESTDIR}" STREQUAL "")
  set(widened "")
  set(dir "${INSTALL_PREFIX}")
  while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
    list(APPEND widened "${INSTALL_DESTDIR}${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
  foreach(file IN LISTS INSTALL_FILES)
    get_filename_component(dir "${INSTALL_DESTDIR}${file}" DIRECTORY)
    while(dir IN_LIST made)
      list(APPEND widened "${dir}")
      get_filename_component(dir "${dir}" DIRECTORY)
    endwhile()
  endforeach()
  list(REMOVE_DUPLICATES widened)
  if(widened)
    execute_process(COMMAND chmod 0755 ${widened} RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR "chmod of the installed directories failed")
    endif()
  endif()
endif()

install_destdir_key("${INSTALL_DESTDIR}" destdir)
set(lines "destdir ${destdir}\n")
foreach(dir IN LISTS made)
  if(IS_DIRECTORY "${dir}")
    string(APPEND lines "directory ${dir}\n")
  endif()
endforeach()
foreach(file IN LISTS INSTALL_FILES)
  set(path "${INSTALL_DESTDIR}${file}")
  install_entry_checksum("${path}" kind checksum)
  if(kind STREQUAL "file" OR kind STREQUAL "link")
    string(APPEND lines "${kind} ${checksum} ${path}\n")
  else()
    message(WARNING "Installed but not there now, so not recorded: ${path}")
  endif()
endforeach()
file(WRITE "${record}" "${lines}")
