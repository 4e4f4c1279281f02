# Dates of the Gregorian calendar, counted one way for both places that
# need it: the release's date as seconds (cmake/Documents.cmake) and the
# Debian changelog's stamps (cmake/debian-changelog.cmake).

# days_since_epoch(YEAR MONTH DAY OUT): the days from 1970-01-01 to the date;
# MONTH and DAY may have a leading zero. The year is counted from 1 March,
# so that the leap day falls at its end.
function(days_since_epoch year month day out)
  math(EXPR y "${year}")
  math(EXPR m "${month}")  # math() reads "08" as eight
  math(EXPR d "${day}")
  if(m LESS_EQUAL 2)
    math(EXPR y "${y} - 1")
    math(EXPR m "${m} + 9")
  else()
    math(EXPR m "${m} - 3")
  endif()
  math(EXPR days "365 * ${y} + ${y} / 4 - ${y} / 100 + ${y} / 400 + (153 * ${m} + 2) / 5 + ${d} - 1 - 719468")
  set(${out} ${days} PARENT_SCOPE)
endfunction()

# rfc2822_date(YEAR MONTH DAY OUT): midnight UTC of the date as RFC 2822
# writes it, "Tue, 22 Dec 2026 00:00:00 +0000", as Debian's changelog wants.
function(rfc2822_date year month day out)
  days_since_epoch(${year} ${month} ${day} days)
  math(EXPR weekday "(${days} + 4) % 7")  # 1970-01-01 was a Thursday
  math(EXPR index "${month} - 1")
  math(EXPR d "${day}")
  set(names Sun Mon Tue Wed Thu Fri Sat)
  set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
  list(GET names ${weekday} dayName)
  list(GET months ${index} monthName)
  set(${out} "${dayName}, ${d} ${monthName} ${year} 00:00:00 +0000" PARENT_SCOPE)
endfunction()
