# Writes the README as it is installed, in share/doc/wildjog: its relative
# links must lead to what is installed there. The pictures (docs/*.png) are
# installed beside it, CHANGELOG.md and LICENSE as changelog.gz and
# copyright; a link to any other file of the source tree becomes its text.
#   cmake -DINPUT=README.md -DOUTPUT=build/docs/README.md -P installed-readme.cmake
cmake_minimum_required(VERSION 3.18)  # the project's policies
file(READ "${INPUT}" text)
set(out "")
# From the last link back to the first: the greedy head leaves the last one.
while(text MATCHES "^(.*)\\[([^]\n]*)\\]\\(([^)\n]*)\\)(.*)$")
  set(head "${CMAKE_MATCH_1}")
  set(label "${CMAKE_MATCH_2}")
  set(target "${CMAKE_MATCH_3}")
  set(tail "${CMAKE_MATCH_4}")
  if(target MATCHES "^([a-z]+:|#)")
    set(link "[${label}](${target})")  # a web address, or a place in the README
  elseif(target MATCHES "^docs/[^/]+\\.png$")
    set(link "[${label}](${target})")
  elseif(target STREQUAL "CHANGELOG.md")
    set(link "[${label}](changelog.gz)")
  elseif(target STREQUAL "LICENSE")
    set(link "[${label}](copyright)")
  else()
    set(link "${label}")
    string(REGEX REPLACE "!$" "" head "${head}")  # a picture's text, without the picture
  endif()
  set(out "${link}${tail}${out}")
  set(text "${head}")
endwhile()
file(WRITE "${OUTPUT}" "${text}${out}")
