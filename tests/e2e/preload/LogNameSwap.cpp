// Preloaded into the game by the log's window tests: another process's move,
// made at the worst moment while the game opens its log, and made once.
// WILDJOG_LOG_SWAP=when:what, in the game's working directory, takes the name
// quillwork.log from whatever has it and gives it to `what`:
// - when "look": just after the game's look at quillwork.log (its lstat);
// - when "opened": just after the game's open of quillwork.log, before it
//   can look at what it opened;
// - what "hardlink": a second name of the file "precious"; "symlink": a
//   symbolic link to it; "directory": an empty directory; "pipe": a named
//   pipe; "socket": a socket bound to the name.
// Each swap made is written, as the name it took, to the file "swapped".
#include <dlfcn.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdarg>
#include <cstdlib>
#include <cstring>

struct stat;  // passed through only; Debian 11's sys/stat.h defines lstat inline

namespace {

using Open = int (*)(const char *, int, ...);

Open realOpen() {
  static const Open real = reinterpret_cast<Open>(dlsym(RTLD_NEXT, "open"));
  return real;
}

// "look" or "fresh" and what to make, from WILDJOG_LOG_SWAP; false once made.
bool swapWanted(const char *when, const char **what) {
  static bool made = false;
  const char *swap = std::getenv("WILDJOG_LOG_SWAP");
  const std::size_t length = std::strlen(when);
  if (made || swap == nullptr || std::strncmp(swap, when, length) != 0 || swap[length] != ':') {
    return false;
  }
  made = true;
  *what = swap + length + 1;
  return true;
}

// mkdir and mkfifo are declared beside lstat, in the header left out.
int callWithMode(const char *function, const char *name, unsigned mode) {
  using Make = int (*)(const char *, unsigned);
  return reinterpret_cast<Make>(dlsym(RTLD_DEFAULT, function))(name, mode);
}

void giveNameTo(const char *name, const char *what) {
  if (unlink(name) != 0) {
    rmdir(name);
  }
  if (std::strcmp(what, "hardlink") == 0) {
    link("precious", name);
  } else if (std::strcmp(what, "symlink") == 0) {
    symlink("precious", name);
  } else if (std::strcmp(what, "directory") == 0) {
    callWithMode("mkdir", name, 0755);
  } else if (std::strcmp(what, "pipe") == 0) {
    callWithMode("mkfifo", name, 0644);
  } else if (std::strcmp(what, "socket") == 0) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, name, sizeof address.sun_path - 1);
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    bind(listener, reinterpret_cast<const sockaddr *>(&address), sizeof address);
  }
  const int record = realOpen()("swapped", O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (record >= 0) {
    write(record, name, std::strlen(name));
    write(record, "\n", 1);
    close(record);
  }
}

void afterTheLook(const char *path) {
  const char *what = nullptr;
  if (std::strcmp(path, "quillwork.log") == 0 && swapWanted("look", &what)) {
    giveNameTo(path, what);
  }
}

}  // namespace

extern "C" {

int lstat(const char *path, struct stat *info);
int __lxstat(int version, const char *path, struct stat *info);

int lstat(const char *path, struct stat *info) {
  using Lstat = int (*)(const char *, struct stat *);
  static const Lstat real = reinterpret_cast<Lstat>(dlsym(RTLD_NEXT, "lstat"));
  const int result = real(path, info);
  afterTheLook(path);
  return result;
}

// glibc before 2.33 (Debian 11) has lstat call this.
int __lxstat(int version, const char *path, struct stat *info) {
  using Lxstat = int (*)(int, const char *, struct stat *);
  static const Lxstat real = reinterpret_cast<Lxstat>(dlsym(RTLD_NEXT, "__lxstat"));
  const int result = real(version, path, info);
  afterTheLook(path);
  return result;
}

int open(const char *path, int flags, ...) {
  int mode = 0;
  if ((flags & O_CREAT) != 0) {
    va_list arguments;
    va_start(arguments, flags);
    mode = va_arg(arguments, int);
    va_end(arguments);
  }
  const int fd = realOpen()(path, flags, mode);
  const char *what = nullptr;
  if (std::strcmp(path, "quillwork.log") == 0 && swapWanted("opened", &what)) {
    giveNameTo(path, what);
  }
  return fd;
}

}  // extern "C"
