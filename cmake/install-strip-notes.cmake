# A step of a stripped install (--strip, and the package's; cmake/Install.cmake):
# also drops the compiler's notes from the installed game, as Debian's own
# packages do. Does nothing when the install is not stripped.
#   cmake -DINSTALL_STRIP=1 -DINSTALL_DESTDIR=DESTDIR -DINSTALL_PREFIX=/usr -DGAME=games/wildjog
#         -DSTRIP=/usr/bin/strip -P install-strip-notes.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies
if(NOT INSTALL_STRIP)
  return()
endif()
foreach(required INSTALL_PREFIX GAME STRIP)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "install-strip-notes.cmake: ${required} is not set")
  endif()
endforeach()
set(installed "${INSTALL_DESTDIR}${INSTALL_PREFIX}/${GAME}")
execute_process(COMMAND "${STRIP}" --remove-section=.comment --remove-section=.note "${installed}"
  RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${STRIP} could not strip ${installed}: ${result}")
endif()
