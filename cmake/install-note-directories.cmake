# The install's first rule (cmake/Install.cmake): adds to the note
# wildjog_note each directory of wildjog_destinations, and each of its
# parents, that is not there yet, DESTDIR included, so that the uninstall
# can tell the directories this install made from those it found. The list
# is left in wildjog_made for the install's last rule.
set(wildjog_made "")
if(EXISTS "${wildjog_note}")
  file(STRINGS "${wildjog_note}" wildjog_made)
endif()
foreach(destination IN LISTS wildjog_destinations)
  if(IS_ABSOLUTE "${destination}")
    set(dir "$ENV{DESTDIR}${destination}")
  else()
    set(dir "$ENV{DESTDIR}${CMAKE_INSTALL_PREFIX}/${destination}")
  endif()
  while(NOT EXISTS "${dir}" AND NOT IS_SYMLINK "${dir}")
    list(APPEND wildjog_made "${dir}")
    get_filename_component(dir "${dir}" DIRECTORY)
  endwhile()
endforeach()
list(REMOVE_DUPLICATES wildjog_made)
string(REPLACE ";" "\n" note "${wildjog_made}")
file(WRITE "${wildjog_note}" "${note}\n")
