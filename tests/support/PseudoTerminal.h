#ifndef PSEUDOTERMINAL_H
#define PSEUDOTERMINAL_H

// openpty, forkpty and login_tty live in a different header on each system; CMake finds
// which (cmake/Platform.cmake) and the target wildjog_pty says so here.
#include <sys/types.h>  // FreeBSD's <libutil.h> wants it first

#if defined(WILDJOG_PTY_UTIL_H)
#include <util.h>  // macOS
#elif defined(WILDJOG_PTY_LIBUTIL_H)
#include <libutil.h>  // FreeBSD
#else
#include <pty.h>   // Linux
#include <utmp.h>  // login_tty
#endif

#endif
