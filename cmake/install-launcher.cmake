# A step of the install (cmake/Install.cmake): writes the desktop launcher
# with the game's final path in it, INSTALL_PREFIX/GAME (the prefix of this
# install, never DESTDIR, where a staged file only waits for its place), for
# the install's next rule to put in place.
#   cmake -DINSTALL_PREFIX=/usr -DGAME=games/wildjog -DTEMPLATE=data/wildjog-desktop.in
#         -DOUTPUT=build/launcher/COMPONENT/wildjog-desktop -P install-launcher.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies
foreach(required INSTALL_PREFIX GAME TEMPLATE OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "install-launcher.cmake: ${required} is not set")
  endif()
endforeach()
# Inside the launcher's single quotes, a quote of the path as '\''.
string(REPLACE "'" "'\\''" WILDJOG_INSTALLED_GAME "${INSTALL_PREFIX}/${GAME}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
