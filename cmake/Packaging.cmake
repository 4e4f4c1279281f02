# The Debian package, made from a build directory with
# `cmake --build build --target deb`. It holds what `cmake --install`
# (cmake/Install.cmake) installs, under /usr, but for the game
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
if(NOT WILDJOG_HOMEPAGE STREQUAL "")
  set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${WILDJOG_HOMEPAGE})
endif()

# Every file and member of the package is dated with the release's date
# (cmake/Documents.cmake), which cpack takes from SOURCE_DATE_EPOCH: set
# here for cpack unless it is set when cpack runs.
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_BINARY_DIR}/CPackDate.cmake)
file(WRITE ${CPACK_PROJECT_CONFIG_FILE} "if(NOT DEFINED ENV{SOURCE_DATE_EPOCH})
  set(ENV{SOURCE_DATE_EPOCH} ${WILDJOG_SOURCE_DATE_EPOCH})
endif()
")

include(CPack)

# What cpack needs besides CMake and the compiler's tools, each as
# TOOL=DEBIAN_PACKAGE: dpkg-shlibdeps reads the dependencies off the game
# (with objdump, which dpkg-dev brings), and cpack finds the binaries to
# give it with file. The target first looks for them and, when one is
# missing, stops with one line naming the packages to install.
set(WILDJOG_DEB_TOOLS dpkg-shlibdeps=dpkg-dev file=file)
# cpack gives the members of the .deb (debian-binary, control.tar.gz,
# data.tar.gz) the modes its umask leaves, so the package is made under
# umask 022 whatever the caller's: the same bytes under any umask.
# The command is one line: a Makefile takes no other.
string(CONCAT make_deb
  [[missing=; packages=; ]]
  [[for need; do ]]
  [[command -v "${need%%=*}" >/dev/null 2>&1 || ]]
  [[{ missing="$missing ${need%%=*}"; packages="$packages ${need#*=}"; }; ]]
  [[done; ]]
  [[if [ -n "$missing" ]; then ]]
  [[echo "deb: cannot make the package without$missing: apt-get install$packages" >&2; exit 1; ]]
  [[fi; ]]
  [[umask 022 && exec "$0" -G DEB --config CPackConfig.cmake]])
add_custom_target(deb
  COMMAND sh -c "${make_deb}" ${CMAKE_CPACK_COMMAND} ${WILDJOG_DEB_TOOLS}
  WORKING_DIRECTORY ${CMAKE_BINARY_DIR}
  COMMENT "Making the Debian package under umask 022"
  VERBATIM)
add_dependencies(deb wildjog)  # and so the documents
