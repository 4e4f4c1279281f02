# What differs between Linux, macOS and the BSDs, decided here once: the
# linker's hardening flags, the curses of the system, the pseudo-terminal
# header and library, and whether the tests that lean on Linux itself
# (LD_PRELOAD, /proc, /dev/full) can run. Included after find_package(Curses).
include(CheckCXXSymbolExists)
include(CheckIncludeFileCXX)
include(CheckIncludeFiles)
include(CheckLinkerFlag)

# Read-only relocations bound at start-up: a flag of ELF linkers; Apple's
# linker refuses it and makes its own binaries this way.
check_linker_flag(CXX "-Wl,-z,relro,-z,now" WILDJOG_LINKER_RELRO)
if(WILDJOG_LINKER_RELRO)
  add_link_options(-Wl,-z,relro,-z,now)
endif()

# tiparm is ncurses 6's; the system curses of macOS (5.7) has only X/Open's tparm.
set(CMAKE_REQUIRED_INCLUDES ${CURSES_INCLUDE_DIRS})
set(CMAKE_REQUIRED_LIBRARIES ${CURSES_LIBRARIES})
check_cxx_symbol_exists(tiparm "curses.h;term.h" WILDJOG_HAVE_TIPARM)
unset(CMAKE_REQUIRED_INCLUDES)
unset(CMAKE_REQUIRED_LIBRARIES)

# openpty and forkpty, for the tests and benchmarks that run curses on a
# pseudo-terminal of their own: <pty.h> on Linux, <util.h> on macOS,
# <libutil.h> on FreeBSD; in libc, or in libutil (glibc before 2.34, FreeBSD).
# The target wildjog_pty carries the choice to tests/support/PseudoTerminal.h.
add_library(wildjog_pty INTERFACE)
target_include_directories(wildjog_pty INTERFACE ${PROJECT_SOURCE_DIR}/tests/support)
check_include_file_cxx(pty.h WILDJOG_HAVE_PTY_H)
if(WILDJOG_HAVE_PTY_H)
  set(pty_header pty.h)
else()
  check_include_file_cxx(util.h WILDJOG_HAVE_UTIL_H)
  if(WILDJOG_HAVE_UTIL_H)
    set(pty_header util.h)
    target_compile_definitions(wildjog_pty INTERFACE WILDJOG_PTY_UTIL_H)
  else()
    check_include_files("sys/types.h;libutil.h" WILDJOG_HAVE_LIBUTIL_H LANGUAGE CXX)
    if(WILDJOG_HAVE_LIBUTIL_H)
      set(pty_header "sys/types.h;libutil.h")
      target_compile_definitions(wildjog_pty INTERFACE WILDJOG_PTY_LIBUTIL_H)
    endif()
  endif()
endif()
if(DEFINED pty_header)
  check_cxx_symbol_exists(openpty "${pty_header}" WILDJOG_OPENPTY_IN_LIBC)
  if(NOT WILDJOG_OPENPTY_IN_LIBC)
    set(CMAKE_REQUIRED_LIBRARIES util)
    check_cxx_symbol_exists(openpty "${pty_header}" WILDJOG_OPENPTY_IN_LIBUTIL)
    unset(CMAKE_REQUIRED_LIBRARIES)
    if(WILDJOG_OPENPTY_IN_LIBUTIL)
      target_link_libraries(wildjog_pty INTERFACE util)
    endif()
  endif()
endif()
if(NOT WILDJOG_OPENPTY_IN_LIBC AND NOT WILDJOG_OPENPTY_IN_LIBUTIL)
  set(WILDJOG_TESTS OFF)
  message(WARNING "no openpty found (<pty.h>, <util.h> or <libutil.h>): the tests are off")
endif()

# Tests that preload a library into the game or read /proc and /dev/full need
# Linux; elsewhere they are built all the same and skip with a reason.
if(CMAKE_SYSTEM_NAME STREQUAL "Linux")
  set(WILDJOG_LINUX ON)
else()
  set(WILDJOG_LINUX OFF)
endif()
