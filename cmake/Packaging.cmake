# The Debian package, made from a build directory with `cpack -G DEB`.
# It holds what `cmake --install` installs, under /usr, but for the game
# itself, which goes to /usr/games there (the component packaged_program)
# instead of /usr/bin (program). The maintainer is WILDJOG_MAINTAINER.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME wildjog)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "the Wild 12 Mile Jog authors")
set(CPACK_PACKAGE_CONTACT ${WILDJOG_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "small role-playing game for the text terminal")
set(CPACK_PACKAGE_DESCRIPTION
  "Wild 12 Mile Jog is a role-playing game for one player in a text terminal.
Walk across a field toward the flagpole, fight turn-based battles with a
party of four against the monsters met on the way, watch short conversations
between the party members and beat the boss at the pole. It is drawn in bold
white characters, with one red pennant, at 80x24 and played with the arrow
keys and z, x and q.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
# One package of these components; everything but the game is Unspecified.
set(CPACK_COMPONENTS_ALL Unspecified packaged_program)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_GROUPING ALL_COMPONENTS_IN_ONE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_NAME wildjog)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${WILDJOG_MAINTAINER})
# The dependencies (the ncurses runtime, the C++ runtime) are read from the
# binary by dpkg-shlibdeps, from Debian's dpkg-dev.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)

# Installed into DESTDIR (the package's staging folder, or one of the
# user's), the directories made for the files are rwxr-xr-x whatever the
# umask, as a package wants them: cmake makes them under the umask. Run as
# the last rule of each component, when its files are in the manifest.
foreach(component Unspecified packaged_program)
  install(CODE [[
    if(NOT "$ENV{DESTDIR}" STREQUAL "")
      set(wildjog_dirs "")
      foreach(file IN LISTS CMAKE_INSTALL_MANIFEST_FILES)
        get_filename_component(dir "${file}" DIRECTORY)
        while(NOT dir STREQUAL "/" AND NOT dir STREQUAL "")
          list(APPEND wildjog_dirs "$ENV{DESTDIR}${dir}")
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

# Every file and member of the package is dated with the release's date
# (cmake/Documents.cmake), which cpack takes from SOURCE_DATE_EPOCH: set
# here for cpack unless it is set when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackDate.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${WILDJOG_SOURCE_DATE_EPOCH})
endif()
")

include(CPack)
