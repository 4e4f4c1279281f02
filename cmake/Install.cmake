# Everything `cmake --install` puts in place, and the target that takes it
# away again (`cmake --build build --target uninstall`, DESTDIR as for the
# install). A plain install puts the game and its launcher in bin/ under the
# prefix (the component program); the Debian package, which takes only the
# components named in cmake/Packaging.cmake, in games/, where Debian keeps
# its games (packaged_program). Everything else is Unspecified.

# The directories an install makes are rwxr-xr-x (which a strict umask still
# narrows: the last rule below widens them again under DESTDIR).
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Each install destination, for the install's first step, which notes the
# directories the install will make (written to a file at the end of this
# one, when all are known).
set(WILDJOG_INSTALL_DESTINATIONS ${CMAKE_CURRENT_BINARY_DIR}/install_destinations.txt)
set(wildjog_destinations "")
function(wildjog_install)
  set(next_is_destination FALSE)
  foreach(argument IN LISTS ARGN)
    if(next_is_destination)
      list(APPEND wildjog_destinations ${argument})
      set(next_is_destination FALSE)
    elseif(argument STREQUAL "DESTINATION")
      set(next_is_destination TRUE)
    endif()
  endforeach()
  set(wildjog_destinations ${wildjog_destinations} PARENT_SCOPE)
  install(${ARGN})
endfunction()

# wildjog_install_step(COMPONENT SCRIPT [EXCLUDE_FROM_ALL] [NAME=VALUE...]):
# a step of the install that is more than putting files in place: the script
# cmake/SCRIPT, run with cmake -P when the install reaches it, given the
# install's DESTDIR, prefix, strip flag, component and files installed so far
# (INSTALL_DESTDIR, INSTALL_PREFIX, INSTALL_STRIP, INSTALL_COMPONENT,
# INSTALL_FILES) and the values NAME=VALUE of this build. Its failure fails
# the install.
function(wildjog_install_step component script)
  set(exclude "")
  set(definitions "")
  foreach(argument IN LISTS ARGN)
    if(argument STREQUAL "EXCLUDE_FROM_ALL")
      set(exclude EXCLUDE_FROM_ALL)
    else()
      string(APPEND definitions " [==[-D${argument}]==]")
    endif()
  endforeach()
  install(CODE "execute_process(COMMAND [==[${CMAKE_COMMAND}]==]
      \"-DINSTALL_DESTDIR=\$ENV{DESTDIR}\" \"-DINSTALL_PREFIX=\${CMAKE_INSTALL_PREFIX}\"
      \"-DINSTALL_STRIP=\${CMAKE_INSTALL_DO_STRIP}\" \"-DINSTALL_COMPONENT=\${CMAKE_INSTALL_COMPONENT}\"
      \"-DINSTALL_FILES=\${CMAKE_INSTALL_MANIFEST_FILES}\"${definitions}
      -P [==[${PROJECT_SOURCE_DIR}/cmake/${script}]==] RESULT_VARIABLE failed)
    if(failed)
      message(FATAL_ERROR [==[The install's step cmake/${script} failed]==])
    endif()" COMPONENT ${component} ${exclude})
endfunction()

# The first rule of each component notes the directories not there yet
# (cmake/install-begin.cmake); in a whole install each does the same, before
# any file is in place.
foreach(component Unspecified program packaged_program)
  wildjog_install_step(${component} install-begin.cmake BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
    DESTINATIONS=${WILDJOG_INSTALL_DESTINATIONS})
endforeach()

# The game and its desktop launcher into a directory, as a component. The
# launcher is written at install time with the game's final path in it
# (cmake/install-launcher.cmake). A stripped install (--strip, and the
# package's) also drops the compiler's notes, as Debian's own packages do,
# where strip can (GNU's and LLVM's; not Apple's: cmake/install-strip-notes.cmake).
set(remove_section -1)
if(CMAKE_STRIP)
  execute_process(COMMAND "${CMAKE_STRIP}" --help OUTPUT_VARIABLE strip_help ERROR_VARIABLE strip_help)
  string(FIND "${strip_help}" "--remove-section" remove_section)
endif()
function(wildjog_install_game directory component)
  set(game ${directory}/$<TARGET_FILE_NAME:wildjog>)
  set(launcher ${CMAKE_CURRENT_BINARY_DIR}/launcher/${component}/wildjog-desktop)
  wildjog_install(TARGETS wildjog RUNTIME DESTINATION ${directory} COMPONENT ${component} ${ARGN})
  wildjog_install_step(${component} install-launcher.cmake ${ARGN} GAME=${game}
    TEMPLATE=${PROJECT_SOURCE_DIR}/data/wildjog-desktop.in OUTPUT=${launcher})
  install(PROGRAMS ${launcher} DESTINATION ${directory} COMPONENT ${component} ${ARGN})
  if(NOT remove_section EQUAL -1)
    wildjog_install_step(${component} install-strip-notes.cmake ${ARGN} GAME=${game}
      STRIP=${CMAKE_STRIP})
  endif()
  set(wildjog_destinations ${wildjog_destinations} PARENT_SCOPE)
endfunction()
wildjog_install_game(${CMAKE_INSTALL_BINDIR} program)
wildjog_install_game(games packaged_program EXCLUDE_FROM_ALL)
# The launcher in the build tree, beside the game built there, for trying it
# before an install.
set(WILDJOG_INSTALLED_GAME "")
configure_file(data/wildjog-desktop.in ${CMAKE_CURRENT_BINARY_DIR}/game/wildjog-desktop @ONLY)

# The manual pages; the launcher shares the game's, by a link.
file(CREATE_LINK wildjog.6.gz ${WILDJOG_DOCS_OUT}/wildjog-desktop.6.gz SYMBOLIC)
wildjog_install(FILES ${WILDJOG_DOCS_OUT}/wildjog.6.gz ${WILDJOG_DOCS_OUT}/wildjog-desktop.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The README (its links made to point at what is installed beside it), its
# pictures, the licence as a copyright file and the changelog.
wildjog_install(FILES ${WILDJOG_DOCS_OUT}/README.md ${WILDJOG_DOCS_OUT}/copyright
  ${WILDJOG_DOCS_OUT}/changelog.gz DESTINATION ${CMAKE_INSTALL_DOCDIR})
wildjog_install(FILES ${WILDJOG_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)

# The desktop entry, the software centres' metadata, and the entry's icon:
# PNGs of each size and an SVG where desktops look (made by
# tools/make-icons.py), and the XPM for older ones; all named after
# WILDJOG_APP_ID, as the software centres look for them.
wildjog_install(FILES ${WILDJOG_DOCS_OUT}/${WILDJOG_APP_ID}.desktop
  DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
wildjog_install(FILES ${WILDJOG_DOCS_OUT}/${WILDJOG_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  wildjog_install(FILES data/icons/hicolor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME ${WILDJOG_APP_ID}.png)
endforeach()
wildjog_install(FILES data/icons/hicolor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME ${WILDJOG_APP_ID}.svg)
wildjog_install(FILES data/wildjog.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps
  RENAME ${WILDJOG_APP_ID}.xpm)

# The last rule of each component, when its files are in place: the modes
# of the directories made under a DESTDIR, and the install's record for the
# uninstall (cmake/install-end.cmake); in a whole install each writes the same.
foreach(component Unspecified program packaged_program)
  wildjog_install_step(${component} install-end.cmake BUILD_DIR=${CMAKE_CURRENT_BINARY_DIR})
endforeach()

list(REMOVE_DUPLICATES wildjog_destinations)
string(REPLACE ";" "\n" destinations "${wildjog_destinations}")
file(WRITE ${WILDJOG_INSTALL_DESTINATIONS} "${destinations}\n")

# The uninstall takes away what the last whole install from this build
# directory made, and only that (cmake/uninstall.cmake).
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DBUILD_DIR=${CMAKE_CURRENT_BINARY_DIR}
    -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the install put in place"
  VERBATIM)
