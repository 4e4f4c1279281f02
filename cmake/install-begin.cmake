# The install's first step (cmake/Install.cmake): notes each directory of the
# install's destinations, and each of its parents, that is not there yet,
# DESTDIR included, so that the uninstall can tell the directories this
# install made from those it found. A directory that the recorded install
# into the same DESTDIR made, and that is still there, counts as made again:
# installing twice over leaves the uninstall the same to do.
#   cmake -DINSTALL_DESTDIR=DESTDIR -DINSTALL_PREFIX=/usr -DINSTALL_COMPONENT=COMPONENT
#         -DBUILD_DIR=build -DDESTINATIONS=build/install_destinations.txt -P install-begin.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies
include("${CMAKE_CURRENT_LIST_DIR}/install-record.cmake")
foreach(required INSTALL_PREFIX BUILD_DIR DESTINATIONS)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "install-begin.cmake: ${required} is not set")
  endif()
endforeach()
install_record_files("${BUILD_DIR}" "${INSTALL_COMPONENT}" record made_note)
install_destdir_key("${INSTALL_DESTDIR}" destdir)

set(made "")
set(entries "")
if(EXISTS "${record}")
  file(STRINGS "${record}" entries)
endif()
if(entries)
  list(GET entries 0 first)
  if(first STREQUAL "destdir ${destdir}")
    foreach(entry IN LISTS entries)
      if(entry MATCHES "^directory (.+)$" AND IS_DIRECTORY "${CMAKE_MATCH_1}")
        list(APPEND made "${CMAKE_MATCH_1}")
      endif()
    endforeach()
  endif()
endif()

file(STRINGS "${DESTINATIONS}" destinations)
foreach(destination IN LISTS destinations)
  if(IS_ABSOLUTE "${destination}")
    set(dir "${INSTALL_DESTDIR}${destination}")
  else()
    set(dir "${INSTALL_DESTDIR}${INSTALL_PREFIX}/${destination}")
  endif()
  while(NOT EXISTS "${dir}" AND NOT IS_SYMLINK "${dir}")
    list(APPEND made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES made)
string(REPLACE ";" "\n" made "${made}")
file(WRITE "${made_note}" "${made}\n")
