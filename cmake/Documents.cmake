# The documents made from the source for the install (cmake/Install.cmake):
# the manual page, the README as installed, the licence as a machine-readable
# copyright file, the changelog and the software centres' metadata. The same
# files go into a plain install and into the Debian package, which wants the
# copyright file and the changelog compressed under share/doc/wildjog.
find_program(WILDJOG_GZIP gzip REQUIRED)
set(WILDJOG_DOCS_OUT ${CMAKE_CURRENT_BINARY_DIR}/docs)

# The release's date, never the day of the build: SOURCE_DATE_EPOCH when
# that is set (read when configuring), else the date of CHANGELOG.md's newest
# entry, at midnight UTC. The manual page shows it; the package's files are
# dated with it (WILDJOG_SOURCE_DATE_EPOCH, in cmake/Packaging.cmake).
include(cmake/dates.cmake)
file(STRINGS CHANGELOG.md WILDJOG_NEWEST_ENTRY REGEX "^## " LIMIT_COUNT 1)
if(NOT WILDJOG_NEWEST_ENTRY MATCHES "^## [^ ]+ \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest entry's heading is not '## VERSION (YYYY-MM-DD)'")
endif()
set(newest_year ${CMAKE_MATCH_1})
set(newest_month ${CMAKE_MATCH_2})
set(newest_day ${CMAKE_MATCH_3})
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WILDJOG_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP WILDJOG_MAN_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH
else()
  set(WILDJOG_MAN_DATE "${newest_year}-${newest_month}-${newest_day}")
  days_since_epoch(${newest_year} ${newest_month} ${newest_day} days)
  math(EXPR WILDJOG_SOURCE_DATE_EPOCH "86400 * ${days}")
endif()

# The manual page carries the project's version and the release's date; it
# is installed compressed, without gzip's own name and date, as Debian wants.
configure_file(docs/wildjog.6.in ${WILDJOG_DOCS_OUT}/wildjog.6 @ONLY)
add_custom_command(
  OUTPUT ${WILDJOG_DOCS_OUT}/wildjog.6.gz
  COMMAND ${WILDJOG_GZIP} -9 -n -f -k wildjog.6
  DEPENDS ${WILDJOG_DOCS_OUT}/wildjog.6
  WORKING_DIRECTORY ${WILDJOG_DOCS_OUT}
  COMMENT "Compressing the manual page"
  VERBATIM)

# The copyright file: LICENSE in Debian's machine-readable format, its
# holders from the line "Copyright (c) ..." and its text indented, blank
# lines as " .".
file(READ LICENSE WILDJOG_LICENSE)
if(NOT WILDJOG_LICENSE MATCHES "Copyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
  message(FATAL_ERROR "LICENSE has no line 'Copyright (c) ...' followed by the licence text")
endif()
set(WILDJOG_COPYRIGHT ${CMAKE_MATCH_1})
string(REPLACE "\n\n" "\n.\n" WILDJOG_LICENSE_TEXT "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " WILDJOG_LICENSE_TEXT " ${WILDJOG_LICENSE_TEXT}")
configure_file(cmake/copyright.in ${WILDJOG_DOCS_OUT}/copyright @ONLY)
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS LICENSE)

# The changelog, in Debian's format, from CHANGELOG.md.
add_custom_command(
  OUTPUT ${WILDJOG_DOCS_OUT}/changelog.gz
  COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
    -DOUTPUT=${WILDJOG_DOCS_OUT}/changelog -DPACKAGE=wildjog -DVERSION=${PROJECT_VERSION}
    -DMAINTAINER=${WILDJOG_MAINTAINER} -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/debian-changelog.cmake
  COMMAND ${WILDJOG_GZIP} -9 -n -f changelog
  DEPENDS CHANGELOG.md cmake/debian-changelog.cmake
  WORKING_DIRECTORY ${WILDJOG_DOCS_OUT}
  COMMENT "Writing the changelog"
  VERBATIM)

add_custom_target(documents ALL
  DEPENDS ${WILDJOG_DOCS_OUT}/wildjog.6.gz ${WILDJOG_DOCS_OUT}/changelog.gz)
# The game's target alone, which the README's play command builds, makes
# them too: an install after it finds everything it takes.
add_dependencies(wildjog documents)

# --version names the holder and year of LICENSE's copyright line.
target_compile_definitions(wildjog PRIVATE WILDJOG_COPYRIGHT="${WILDJOG_COPYRIGHT}")

# The README as installed: its pictures are installed beside it, under
# docs/; a link to a file that is not installed is made plain text, or
# points at the installed form (cmake/installed-readme.cmake).
file(GLOB WILDJOG_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
execute_process(COMMAND ${CMAKE_COMMAND} -DINPUT=${CMAKE_CURRENT_SOURCE_DIR}/README.md
    -DOUTPUT=${WILDJOG_DOCS_OUT}/README.md -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/installed-readme.cmake
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The installed README could not be written")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS README.md cmake/installed-readme.cmake)

# The desktop entry and the software centres' metadata (AppStream), named
# after WILDJOG_APP_ID; the metadata's releases from CHANGELOG.md with the
# players' notes of data/release-notes.md, and with WILDJOG_HOMEPAGE also
# the home page and the pictures there as screenshots (cmake/metainfo.cmake).
configure_file(data/wildjog.desktop.in ${WILDJOG_DOCS_OUT}/${WILDJOG_APP_ID}.desktop @ONLY)
execute_process(COMMAND ${CMAKE_COMMAND} -DCHANGELOG=${CMAKE_CURRENT_SOURCE_DIR}/CHANGELOG.md
    -DNOTES=${CMAKE_CURRENT_SOURCE_DIR}/data/release-notes.md
    -DTEMPLATE=${CMAKE_CURRENT_SOURCE_DIR}/data/wildjog.metainfo.xml.in -DAPP_ID=${WILDJOG_APP_ID}
    -DOUTPUT=${WILDJOG_DOCS_OUT}/${WILDJOG_APP_ID}.metainfo.xml -DHOMEPAGE=${WILDJOG_HOMEPAGE}
    -P ${CMAKE_CURRENT_SOURCE_DIR}/cmake/metainfo.cmake
  RESULT_VARIABLE failed)
if(failed)
  message(FATAL_ERROR "The AppStream metadata could not be written")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS
  data/wildjog.metainfo.xml.in data/release-notes.md cmake/metainfo.cmake)
