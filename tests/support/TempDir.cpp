#include "TempDir.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace tempdir {
namespace {

// The watcher: a shell of its own that reads "+DIR" (made) and "-DIR"
// (removed or kept) a line, and once every copy of the writing end has
// closed, with the program gone, removes the folders still listed. A folder
// the program made read-only is made writable first.
constexpr const char *kWatcher =
    "while IFS= read -r line; do\n"
    "  case $line in\n"
    "  +*) set -- \"$@\" \"${line#+}\" ;;\n"
    "  -*) gone=${line#-}\n"
    "      for dir do shift; [ \"$dir\" = \"$gone\" ] || set -- \"$@\" \"$dir\"; done ;;\n"
    "  esac\n"
    "done\n"
    "[ $# -eq 0 ] && exit 0\n"
    "rm -rf -- \"$@\" 2>/dev/null && exit 0\n"
    "find \"$@\" -type d -exec chmod u+rwx {} \\; 2>/dev/null\n"
    "rm -rf -- \"$@\"\n";

// Descriptors a program has open when it makes its first folder are few;
// the watcher closes its copies of these.
constexpr int kDescriptorsToClose = 1024;

constexpr std::size_t kLongestPurpose = 60;

struct Folders {
  pid_t owner = -1;  // the process whose folders these are
  int watcher = -1;  // our end of the line to the watcher
  bool atExit = false;
  std::vector<std::string> dirs;
};

Folders &folders() {
  static Folders f;
  return f;
}

std::string programName() {
#if defined(__GLIBC__)
  return program_invocation_short_name;
#elif defined(__APPLE__) || defined(__FreeBSD__) || defined(__NetBSD__) || defined(__OpenBSD__)
  return getprogname();
#else
  return "test";
#endif
}

// A name a folder can carry: letters, digits, '.', '_' and '-'; a test's
// "Suite/Row" parts joined with '.'; at most kLongestPurpose characters,
// the middle cut out (a parameterised test's row is at its end).
std::string asName(const std::string &text) {
  std::string name;
  for (const char c : text) {
    const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                       c == '.' || c == '_' || c == '-';
    name += plain ? c : c == '/' ? '.' : '_';
  }
  if (name.size() > kLongestPurpose) {
    const std::size_t head = kLongestPurpose / 2;
    const std::size_t tail = kLongestPurpose - head - 1;
    name = name.substr(0, head) + "~" + name.substr(name.size() - tail);
  }
  return name;
}

void tellWatcher(char what, const std::string &dir) {
  const Folders &f = folders();
  if (f.watcher < 0 || dir.find('\n') != std::string::npos) {
    return;
  }
  const std::string line = what + dir + "\n";
#ifdef MSG_NOSIGNAL
  constexpr int kFlags = MSG_NOSIGNAL;  // a watcher gone must not end the program
#else
  constexpr int kFlags = 0;  // SO_NOSIGPIPE is set on the socket instead
#endif
  std::size_t done = 0;
  while (done < line.size()) {
    const ssize_t sent = ::send(f.watcher, line.data() + done, line.size() - done, kFlags);
    if (sent < 0 && errno == EINTR) {
      continue;
    }
    if (sent <= 0) {
      return;
    }
    done += static_cast<std::size_t>(sent);
  }
}

// In the watcher, between the fork and the shell: only calls that are safe
// after a fork of a process that may have threads.
[[noreturn]] void becomeWatcher(int writeEnd, int readEnd) {
  // Not the program's child, nor in its session: ctest's kill of a test and
  // its children, and signals to its process group, leave the watcher be.
  ::setsid();
  if (::fork() != 0) {
    ::_exit(0);
  }
  ::close(writeEnd);
  ::dup2(readEnd, STDIN_FILENO);
  const int null = ::open("/dev/null", O_RDWR);
  ::dup2(null, STDOUT_FILENO);  // ctest waits for every holder of the test's output
  ::dup2(null, STDERR_FILENO);
  for (int fd = STDERR_FILENO + 1; fd < kDescriptorsToClose; ++fd) {
    ::close(fd);
  }
  if (::chdir("/") != 0) {
    ::_exit(1);
  }
  ::execl("/bin/sh", "sh", "-c", kWatcher, static_cast<char *>(nullptr));
  ::_exit(127);
}

// The watcher's line, or -1 when there is none (the folders are then
// removed at exit only).
int startWatcher() {
  int ends[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ends) != 0) {
    return -1;
  }
  // Programs the tests start (the game, tmux, a shell) get no copy.
  ::fcntl(ends[0], F_SETFD, FD_CLOEXEC);
#ifdef SO_NOSIGPIPE
  const int on = 1;
  ::setsockopt(ends[0], SOL_SOCKET, SO_NOSIGPIPE, &on, sizeof on);
#endif
  const pid_t child = ::fork();
  if (child == 0) {
    becomeWatcher(ends[0], ends[1]);
  }
  ::close(ends[1]);
  if (child < 0) {
    ::close(ends[0]);
    return -1;
  }
  while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
  }
  return ends[0];
}

void removeTree(const std::string &path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return;
  }
  if (!S_ISDIR(st.st_mode)) {
    ::unlink(path.c_str());
    return;
  }
  // A test may leave a folder read-only, or unreadable, behind.
  ::chmod(path.c_str(), (st.st_mode & 07777) | S_IRWXU);
  std::vector<std::string> names;
  if (DIR *dir = ::opendir(path.c_str())) {
    while (const dirent *entry = ::readdir(dir)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") {
        names.push_back(name);
      }
    }
    ::closedir(dir);
  }
  for (const std::string &name : names) {
    removeTree(path + "/" + name);
  }
  ::rmdir(path.c_str());
}

// At exit, in the process that made the folders only.
void removeAll() {
  Folders &f = folders();
  if (f.owner != ::getpid()) {
    return;
  }
  for (const std::string &dir : f.dirs) {
    removeTree(dir);
  }
  f.dirs.clear();
  if (f.watcher >= 0) {
    ::close(f.watcher);
    f.watcher = -1;
  }
}

// This process's folders: a forked copy of the program starts with none of
// its own, and a watcher of its own.
Folders &mine() {
  Folders &f = folders();
  if (f.owner != ::getpid()) {
    if (f.watcher >= 0) {
      ::close(f.watcher);
    }
    f.owner = ::getpid();
    f.dirs.clear();
    f.watcher = startWatcher();
  }
  if (!f.atExit) {
    f.atExit = std::atexit(removeAll) == 0;
  }
  return f;
}

// Forgets a folder of this process; false if it is none of its own.
bool forget(const std::string &dir) {
  Folders &f = folders();
  if (f.owner != ::getpid()) {
    return false;
  }
  const auto found = std::find(f.dirs.begin(), f.dirs.end(), dir);
  if (found == f.dirs.end()) {
    return false;
  }
  f.dirs.erase(found);
  tellWatcher('-', dir);
  return true;
}

}  // namespace

std::string base() {
  const char *tmp = std::getenv("TMPDIR");
  std::string dir = tmp != nullptr && *tmp != '\0' ? tmp : "/tmp";
  if (dir[0] != '/') {
    // The program may change its working directory; the folders' paths may not.
    char here[4096];
    if (::getcwd(here, sizeof here) != nullptr) {
      dir = std::string(here) + "/" + dir;
    }
  }
  while (dir.size() > 1 && dir.back() == '/') {
    dir.pop_back();
  }
  return dir;
}

std::string make(const std::string &purpose) {
  Folders &f = mine();
  const std::string name = asName(purpose.empty() ? programName() : programName() + "-" + purpose);
  std::string path = base() + "/wildjog-" + name + "-XXXXXX";
  std::vector<char> pattern(path.begin(), path.end());
  pattern.push_back('\0');
  if (::mkdtemp(pattern.data()) == nullptr) {
    return "";
  }
  path = pattern.data();
  f.dirs.push_back(path);
  tellWatcher('+', path);
  return path;
}

void remove(const std::string &dir) {
  if (forget(dir)) {
    removeTree(dir);
  }
}

void keep(const std::string &dir, const std::string &what) {
  if (forget(dir)) {
    std::printf("[ kept    ] %s: %s\n", what.c_str(), dir.c_str());
    std::fflush(stdout);
  }
}

}  // namespace tempdir
