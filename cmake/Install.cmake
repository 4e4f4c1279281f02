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

# Each install destination, for the uninstall's note of the directories the
# install makes (written at the end of this file, read by the first rule).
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

set(WILDJOG_INSTALL_DIRECTORIES ${CMAKE_CURRENT_BINARY_DIR}/install_directories.cmake)
foreach(component Unspecified program packaged_program)
  install(CODE "include(\"${WILDJOG_INSTALL_DIRECTORIES}\")" COMPONENT ${component})
endforeach()

# The game and its desktop launcher into a directory, as a component. The
# launcher is written at install time with the game's final path in it
# (cmake/install-launcher.cmake). A stripped install (--strip, and the
# package's) also drops the compiler's notes, as Debian's own packages do,
# where strip can (GNU's and LLVM's; not Apple's).
set(remove_section -1)
if(CMAKE_STRIP)
  execute_process(COMMAND "${CMAKE_STRIP}" --help OUTPUT_VARIABLE strip_help ERROR_VARIABLE strip_help)
  string(FIND "${strip_help}" "--remove-section" remove_section)
endif()
function(wildjog_install_game directory component)
  wildjog_install(TARGETS wildjog RUNTIME DESTINATION ${directory} COMPONENT ${component} ${ARGN})
  install(CODE "set(wildjog_directory \"${directory}\")
    set(wildjog_game_name \"$<TARGET_FILE_NAME:wildjog>\")
    set(wildjog_launcher_in \"${PROJECT_SOURCE_DIR}/data/wildjog-desktop.in\")
    set(wildjog_launcher_out \"${CMAKE_CURRENT_BINARY_DIR}/launcher/${component}/wildjog-desktop\")
    include(\"${PROJECT_SOURCE_DIR}/cmake/install-launcher.cmake\")" COMPONENT ${component} ${ARGN})
  set(wildjog_destinations ${wildjog_destinations} PARENT_SCOPE)
  if(remove_section EQUAL -1)
    return()
  endif()
  set(installed "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${directory}/$<TARGET_FILE_NAME:wildjog>")
  install(CODE "if(CMAKE_INSTALL_DO_STRIP)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"${installed}\" RESULT_VARIABLE result)
      if(NOT result EQUAL 0)
        message(FATAL_ERROR \"${CMAKE_STRIP} could not strip ${installed}: \${result}\")
      endif()
    endif()" COMPONENT ${component} ${ARGN})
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
# tools/make-icons.py), and the XPM for older ones.
wildjog_install(FILES data/${WILDJOG_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
wildjog_install(FILES ${WILDJOG_DOCS_OUT}/${WILDJOG_APP_ID}.metainfo.xml
  DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
foreach(size 16 32 48 64 128 256)
  wildjog_install(FILES data/icons/hicolor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wildjog.png)
endforeach()
wildjog_install(FILES data/icons/hicolor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME wildjog.svg)
wildjog_install(FILES data/wildjog.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)

# Installed into DESTDIR (the package's staging folder, or one of the
# user's), the directories made for the files are rwxr-xr-x whatever the
# umask, as a package wants them: cmake makes them under the umask. Those it
# found below the prefix keep their modes; the prefix itself and its parents
# are widened even when found, as cpack makes the package's /usr before the
# install. Run as the last rule of each component, when its files are in the
# manifest.
foreach(component Unspecified program packaged_program)
  install(CODE [[
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      set(wildjog_dirs "")
      set(dir "${CMAKE_INSTALL_PREFIX}")
      while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
        list(APPEND wildjog_dirs "$ENV{DESTDIR}${dir}")
        get_filename_component(dir "${dir}" DIRECTORY)
      endwhile()
      foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        get_filename_component(dir "${file}" DIRECTORY)
        while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
          list(FIND wildjog_made "$ENV{DESTDIR}${dir}" made)
          if(NOT made EQUAL -1)
            list(APPEND wildjog_dirs "$ENV{DESTDIR}${dir}")
          endif()
          get_filename_component(dir "${dir}" DIRECTORY)
        endwhile()
      endforeach()
      list(REMOVE_DUPLICATES wildjog_dirs)
      if(wildjog_dirs)
        execute_process(COMMAND chmod 0755 ${wildjog_dirs} RESULT_VARIABLE failed)
        if(failed)
          message(FATAL_ERROR "chmod of the installed directories failed")
        endif()
      endif()
    endif()]] COMPONENT ${component})
endforeach()

# The first rule of the install notes, in the build directory, each of the
# destinations' directories that is not there yet: the uninstall removes
# those that the install made and that are empty again, and no other.
list(REMOVE_DUPLICATES wildjog_destinations)
file(WRITE ${WILDJOG_INSTALL_DIRECTORIES} "# Written by cmake/Install.cmake.
set(wildjog_destinations \"${wildjog_destinations}\")
set(wildjog_note \"${CMAKE_CURRENT_BINARY_DIR}/install_made_directories.txt\")
include(\"${PROJECT_SOURCE_DIR}/cmake/install-note-directories.cmake\")
")
add_custom_target(uninstall
  COMMAND ${CMAKE_COMMAND} -DMANIFEST=${CMAKE_CURRENT_BINARY_DIR}/install_manifest.txt
    -DMADE=${CMAKE_CURRENT_BINARY_DIR}/install_made_directories.txt
    -P ${PROJECT_SOURCE_DIR}/cmake/uninstall.cmake
  COMMENT "Removing what the install put in place"
  VERBATIM)
