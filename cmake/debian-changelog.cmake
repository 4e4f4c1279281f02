# Writes the Debian changelog of the package from CHANGELOG.md.
#   cmake -DINPUT=CHANGELOG.md -DOUTPUT=changelog -DPACKAGE=wildjog
#         -DVERSION=1.0.0 -DMAINTAINER="Name <mail>" -P debian-changelog.cmake
# An entry of CHANGELOG.md is a heading "## VERSION (YYYY-MM-DD)" followed by
# a list ("- " items, continued by indented lines); anything else is left
# out. The newest entry must be VERSION, so that the package never ships a
# changelog that misses its own release.
foreach(required INPUT OUTPUT PACKAGE VERSION MAINTAINER)
  if(NOT DEFINED ${required})
    message(FATAL_ERROR "debian-changelog.cmake: ${required} is not set")
  endif()
endforeach()

include("${CMAKE_CURRENT_LIST_DIR}/dates.cmake")  # rfc2822_date

file(READ "${INPUT}" text)
# Lines as a list: a ';' of the text must not split it.
string(REPLACE ";" "@SEMICOLON@" text "${text}")
string(REPLACE "`" "" text "${text}")
string(REPLACE "\n" ";" lines "${text}")

set(out "")
set(trailer "")
set(first "")
foreach(line IN LISTS lines)
  if(line MATCHES "^## ([^ ]+) \\(([0-9][0-9][0-9][0-9])-([0-9][0-9])-([0-9][0-9])\\)$")
    set(version ${CMAKE_MATCH_1})
    set(year ${CMAKE_MATCH_2})
    math(EXPR month "${CMAKE_MATCH_3}")  # without the leading zero
    math(EXPR day "${CMAKE_MATCH_4}")
    if(first STREQUAL "")
      set(first ${version})
    else()
      string(APPEND out "${trailer}\n")
    endif()
    rfc2822_date(${year} ${month} ${day} stamp)
    string(APPEND out "${PACKAGE} (${version}) unstable; urgency=medium\n\n")
    set(trailer "\n -- ${MAINTAINER}  ${stamp}\n")
  elseif(first STREQUAL "")
    continue()
  elseif(line MATCHES "^- (.*)$")
    string(APPEND out "  * ${CMAKE_MATCH_1}\n")
  elseif(line MATCHES "^  +(.*)$")
    string(APPEND out "    ${CMAKE_MATCH_1}\n")
  endif()
endforeach()
string(APPEND out "${trailer}")

if(NOT first STREQUAL VERSION)
  message(FATAL_ERROR "${INPUT}: the newest entry is '${first}', not ${VERSION}")
endif()
string(REPLACE "@SEMICOLON@" ";" out "${out}")
file(WRITE "${OUTPUT}" "${out}")
