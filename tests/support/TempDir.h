#ifndef TEMPDIR_H
#define TEMPDIR_H

#include <string>

// Folders that the tests, the fuzzer and the benchmarks make for their own
// use. Each goes under $TMPDIR (else /tmp), is named after the program and
// what it is for, and is gone when the program ends, however it ends: at its
// exit, by the process that made it and never by a forked copy of it (a
// death test's child); and when it dies instead (a crash, an abort, ctest's
// kill at a timeout), by a watcher that outlives it.
namespace tempdir {

// Makes $TMPDIR/wildjog-PROGRAM-PURPOSE-XXXXXX (PURPOSE cut short in its
// middle when long, left out when empty) and returns its path; "" with
// errno set when it cannot be made.
std::string make(const std::string &purpose);

// Removes a folder that this process made, now, whatever the modes of what
// it holds. Any other path is left alone.
void remove(const std::string &dir);

// Leaves a folder that this process made for a person to look at: never
// removed, and the line "[ kept    ] WHAT: DIR" on stdout says where it is.
void keep(const std::string &dir, const std::string &what);

// Where make() puts its folders: $TMPDIR, made absolute, else /tmp.
std::string base();

}  // namespace tempdir

#endif
