# What is installed beside the game: the manual page, the README and its
# pictures, the licence as a machine-readable copyright file, the changelog
# and the desktop entry with its icons. The same files go into a plain
# install and into the Debian package, which wants the copyright file and the
# changelog compressed under share/doc/wildjog.
find_program(WILDJOG_GZIP gzip REQUIRED)
set(WILDJOG_DOCS_OUT ${CMAKE_CURRENT_BINARY_DIR}/docs)

# The release's date, never the day of the build: SOURCE_DATE_EPOCH when
# that is set (read when configuring), else the date of CHANGELOG.md's newest
# entry, at midnight UTC. The manual page shows it; the package's files are
# dated with it (WILDJOG_SOURCE_DATE_EPOCH, in cmake/Packaging.cmake).
file(STRINGS CHANGELOG.md WILDJOG_NEWEST_ENTRY REGEX "^## " LIMIT_COUNT 1)
if(NOT WILDJOG_NEWEST_ENTRY MATCHES "^## [^ ]+ \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
  message(FATAL_ERROR "CHANGELOG.md: the newest entry's heading is not '## VERSION (YYYY-MM-DD)'")
endif()
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS CHANGELOG.md)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
  set(WILDJOG_SOURCE_DATE_EPOCH $ENV{SOURCE_DATE_EPOCH})
  string(TIMESTAMP WILDJOG_MAN_DATE "%Y-%m-%d" UTC)  # from SOURCE_DATE_EPOCH
else()
  set(WILDJOG_MAN_DATE "${CMAKE_MATCH_1}-${CMAKE_MATCH_2}-${CMAKE_MATCH_3}")
  # Days since 1970-01-01 of the proleptic Gregorian date, counted from
  # 1 March so that the leap day falls at the end of a year.
  math(EXPR year "${CMAKE_MATCH_1}")
  math(EXPR month "${CMAKE_MATCH_2}")  # math() reads "08" as eight
  math(EXPR day "${CMAKE_MATCH_3}")
  if(month LESS_EQUAL 2)
    math(EXPR year "${year} - 1")
    math(EXPR month "${month} + 9")
  else()
    math(EXPR month "${month} - 3")
  endif()
  math(EXPR leapDays "${year} / 4 - ${year} / 100 + ${year} / 400")
  math(EXPR days "365 * ${year} + ${leapDays} + (153 * ${month} + 2) / 5 + ${day} - 1 - 719468")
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

# --version names the holder and year of LICENSE's copyright line.
target_compile_definitions(wildjog PRIVATE WILDJOG_COPYRIGHT="${WILDJOG_COPYRIGHT}")

# The desktop launcher, wildjog-desktop, shares the game's page, by a link.
file(CREATE_LINK wildjog.6.gz ${WILDJOG_DOCS_OUT}/wildjog-desktop.6.gz SYMBOLIC)
install(FILES ${WILDJOG_DOCS_OUT}/wildjog.6.gz ${WILDJOG_DOCS_OUT}/wildjog-desktop.6.gz
  DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md ${WILDJOG_DOCS_OUT}/copyright ${WILDJOG_DOCS_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB WILDJOG_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
install(FILES ${WILDJOG_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)  # the README's
install(FILES docs/wildjog.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
# The entry's icon: PNGs of each size and an SVG where desktops look
# (made by tools/make-icons.py), and the XPM for older ones.
foreach(size 16 32 48 64 128 256)
  install(FILES docs/icons/hicolor-${size}.png
    DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps RENAME wildjog.png)
endforeach()
install(FILES docs/icons/hicolor.svg
  DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps RENAME wildjog.svg)
install(FILES docs/wildjog.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)
