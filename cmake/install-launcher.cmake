# Part of the install (cmake/Install.cmake): writes the desktop launcher with
# the game's final path in it, $CMAKE_INSTALL_PREFIX/$wildjog_directory (the
# prefix of this install, never DESTDIR, where a staged file only waits for
# its place), and installs it there.
set(game "${CMAKE_INSTALL_PREFIX}/${wildjog_directory}/${wildjog_game_name}")
# Inside the launcher's single quotes, a quote of the path as '\''.
string(REPLACE "'" "'\\''" WILDJOG_INSTALLED_GAME "${game}")
configure_file("${wildjog_launcher_in}" "${wildjog_launcher_out}" @ONLY)
file(INSTALL DESTINATION "${CMAKE_INSTALL_PREFIX}/${wildjog_directory}" TYPE PROGRAM
  FILES "${wildjog_launcher_out}")
