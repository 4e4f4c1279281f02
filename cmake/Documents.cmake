# What is installed beside the game: the manual page, the README and its
# pictures, the licence as a machine-readable copyright file, the changelog
# and the desktop entry with its icon. The same files go into a plain install and into the
# Debian package, which wants the copyright file and the changelog compressed
# under share/doc/wildjog.
find_program(WILDJOG_GZIP gzip REQUIRED)
set(WILDJOG_DOCS_OUT ${CMAKE_CURRENT_BINARY_DIR}/docs)

# The manual page carries the project's version; it is installed compressed,
# as Debian wants. The date follows SOURCE_DATE_EPOCH when that is set.
string(TIMESTAMP WILDJOG_MAN_DATE "%Y-%m-%d" UTC)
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

install(FILES ${WILDJOG_DOCS_OUT}/wildjog.6.gz DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES README.md ${WILDJOG_DOCS_OUT}/copyright ${WILDJOG_DOCS_OUT}/changelog.gz
  DESTINATION ${CMAKE_INSTALL_DOCDIR})
file(GLOB WILDJOG_PICTURES CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/docs/*.png)
install(FILES ${WILDJOG_PICTURES} DESTINATION ${CMAKE_INSTALL_DOCDIR}/docs)  # the README's
install(FILES docs/wildjog.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES docs/wildjog.xpm DESTINATION ${CMAKE_INSTALL_DATADIR}/pixmaps)  # the entry's icon
