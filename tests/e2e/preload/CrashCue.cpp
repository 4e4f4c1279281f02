// Preloaded into the game by the crash tests, to crash it on cue in ways no
// signal sent from outside can:
// - WILDJOG_OVERFLOW_KEY=c: once the game reads the byte c from its terminal,
//   the read recurses without end and overflows the stack, as a runaway
//   recursion of the game's own would.
// - WILDJOG_CRASH_AFTER_END=path: as the process exits, after the game has
//   given the terminal back, it makes the file `path`, waits (up to ten
//   seconds) for a line typed at the terminal, leaves it unread, and dies of a
//   segmentation fault.
// - WILDJOG_SHORT_WRITES=n: every write to a terminal takes at most n bytes
//   and says so, as a terminal may that takes its bytes in pieces; the writer
//   must write the rest itself.
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

volatile int keepDiving = 1;               // never cleared: the compiler cannot see an end
volatile int *volatile nowhere = nullptr;  // a fault on writing

// Each frame hands its own to the next, so none can be reused or turned into
// a loop.
int dive(volatile char *above) {
  volatile char frame[512];
  frame[0] = static_cast<char>(above[0] + 1);
  if (keepDiving != 0) {
    dive(frame);
  }
  return frame[1];
}

// WILDJOG_SHORT_WRITES, read once (the first write comes long before any
// crash handler could run): 0 for whole writes.
size_t mostPerWrite() {
  static const size_t most = [] {
    const char *text = std::getenv("WILDJOG_SHORT_WRITES");
    return text != nullptr ? static_cast<size_t>(std::atol(text)) : size_t{0};
  }();
  return most;
}

}  // namespace

extern "C" {

ssize_t write(int fd, const void *buffer, size_t count) {
  using Write = ssize_t (*)(int, const void *, size_t);
  static const Write real = reinterpret_cast<Write>(dlsym(RTLD_NEXT, "write"));
  const size_t most = mostPerWrite();
  return real(fd, buffer, most > 0 && count > most && isatty(fd) != 0 ? most : count);
}

ssize_t read(int fd, void *buffer, size_t count) {
  using Read = ssize_t (*)(int, void *, size_t);
  static const Read real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
  const ssize_t n = real(fd, buffer, count);
  const char *key = std::getenv("WILDJOG_OVERFLOW_KEY");
  if (n > 0 && key != nullptr && key[0] != '\0' &&
      std::memchr(buffer, key[0], static_cast<size_t>(n)) != nullptr) {
    volatile char top[1] = {0};
    dive(top);
  }
  return n;
}

}  // extern "C"

__attribute__((destructor)) static void crashAfterTheEnd() {
  const char *waiting = std::getenv("WILDJOG_CRASH_AFTER_END");
  if (waiting == nullptr || waiting[0] == '\0') {
    return;
  }
  close(open(waiting, O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
  pollfd typed = {STDIN_FILENO, POLLIN, 0};
  poll(&typed, 1, 10000);
  *nowhere = 1;
}
