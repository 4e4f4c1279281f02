# Writes the software centres' metadata (AppStream) from its template: its
# id, APP_ID; the releases, each version and date from CHANGELOG.md and its
# notes, in the players' words, from NOTES (data/release-notes.md); and,
# when HOMEPAGE is not empty, the home page and the README's pictures as
# published there, under docs/, as screenshots.
#   cmake -DCHANGELOG=CHANGELOG.md -DNOTES=release-notes.md -DTEMPLATE=wildjog.metainfo.xml.in
#         -DAPP_ID=org.example.wildjog -DOUTPUT=ID.metainfo.xml [-DHOMEPAGE=https://...]
#         -P metainfo.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies
foreach(required CHANGELOG NOTES TEMPLATE APP_ID OUTPUT)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "metainfo.cmake: ${required} is not set")
  endif()
endforeach()

function(xml_escape text out)
  string(REPLACE "&" "&amp;" text "${text}")
  string(REPLACE "<" "&lt;" text "${text}")
  string(REPLACE ">" "&gt;" text "${text}")
  string(REPLACE "@SEMICOLON@" "&#59;" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The pictures of docs/, the first the default, each with its caption.
set(pictures title field battle boss gameover)
set(caption_title "The title page")
set(caption_field "The field: the party walks toward the flagpole")
set(caption_battle "A battle: the party of four against two monsters")
set(caption_boss "The boss battle at the flagpole")
set(caption_gameover "The game-over screen")

set(WILDJOG_HOMEPAGE_URL "")
set(WILDJOG_SCREENSHOTS "")
if(NOT "${HOMEPAGE}" STREQUAL "")
  string(REGEX REPLACE "/+$" "" home "${HOMEPAGE}")
  xml_escape("${home}" home)
  set(WILDJOG_HOMEPAGE_URL "  <url type=\"homepage\">${home}/</url>\n")
  set(WILDJOG_SCREENSHOTS "  <screenshots>\n")
  set(type " type=\"default\"")
  foreach(picture IN LISTS pictures)
    string(APPEND WILDJOG_SCREENSHOTS "    <screenshot${type}>\n"
      "      <caption>${caption_${picture}}</caption>\n"
      "      <image>${home}/docs/${picture}.png</image>\n"
      "    </screenshot>\n")
    set(type "")
  endforeach()
  string(APPEND WILDJOG_SCREENSHOTS "  </screenshots>\n")
endif()

# Lines as a list: a ';' of the text must not split it.
function(read_lines path out)
  file(READ "${path}" text)
  string(REPLACE ";" "@SEMICOLON@" text "${text}")
  string(REPLACE "`" "" text "${text}")
  string(REPLACE "\n" ";" text "${text}")
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

# The players' notes of each version, notes_VERSION, from NOTES: under each
# "## VERSION" heading a list, whose items' indented lines continue them.
read_lines("${NOTES}" lines)
set(version "")
set(item "")
macro(end_item)
  if(NOT item STREQUAL "")
    xml_escape("${item}" item)
    string(APPEND notes_${version} "          <li>${item}</li>\n")
    set(item "")
  endif()
endmacro()
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+)$")
    end_item()
    set(version "${CMAKE_MATCH_1}")
    set(notes_${version} "")
  elseif(version STREQUAL "")
    continue()
  elseif(line MATCHES "^- (.*)$")
    end_item()
    set(item "${CMAKE_MATCH_1}")
  elseif(line MATCHES "^  +(.*)$")
    string(APPEND item " ${CMAKE_MATCH_1}")
  endif()
endforeach()
end_item()

# The releases, newest first, each version and date as CHANGELOG.md has them
# ("## VERSION (YYYY-MM-DD)"), and its notes from NOTES, which every release
# must have.
read_lines("${CHANGELOG}" lines)
set(WILDJOG_RELEASES "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9])\\)$")
    set(version "${CMAKE_MATCH_1}")
    if("${notes_${version}}" STREQUAL "")
      message(FATAL_ERROR "${NOTES}: no notes for the players of ${version}, which ${CHANGELOG} has")
    endif()
    string(APPEND WILDJOG_RELEASES "    <release version=\"${version}\" date=\"${CMAKE_MATCH_2}\">\n"
      "      <description>\n        <ul>\n${notes_${version}}        </ul>\n      </description>\n"
      "    </release>\n")
  endif()
endforeach()
if(WILDJOG_RELEASES STREQUAL "")
  message(FATAL_ERROR "${CHANGELOG}: no entry '## VERSION (YYYY-MM-DD)'")
endif()
set(WILDJOG_APP_ID "${APP_ID}")
configure_file("${TEMPLATE}" "${OUTPUT}" @ONLY)
