#ifndef BENCHTERMINAL_H
#define BENCHTERMINAL_H

// Curses for the benchmarks runs on a pseudo-terminal of the benchmark's own,
// 80 columns by 24 rows, so no real terminal is needed and nothing the
// benchmarks draw reaches the one they were started from. A background thread
// reads and throws away whatever curses writes to it.
namespace benchterm {

constexpr int kColumns = 80;
constexpr int kRows = 24;

// Opens the pseudo-terminal, points the graphics manager at it, sets TERM and
// moves into a fresh temporary working directory (so "quillwork.log" lands
// there), under $TMPDIR and removed when the program ends. Call once, before
// any manager exists.
void start();

}  // namespace benchterm

#endif
