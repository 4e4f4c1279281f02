#include "LogManager.h"

#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>

#include "Clock.h"
#include "GTestCompat.h"
#include "GameManager.h"
#include "TestDir.h"
#include "TestTerminal.h"

namespace {

// The log as it is on disk now, without flushing anything first.
std::string logOnDisk() {
  std::ifstream file(testterm::workDir() + "quillwork.log");
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

std::string lastLine(const std::string &text) {
  if (text.empty() || text.back() != '\n') {
    return "<no complete line>";
  }
  const std::size_t start = text.rfind('\n', text.size() - 2);
  return text.substr(start == std::string::npos ? 0 : start + 1);
}

long lineCount(const std::string &text) {
  return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

// How many descriptors the process has open, among the first 1024.
int openDescriptors() {
  int count = 0;
  for (int fd = 0; fd < 1024; ++fd) {
    count += fcntl(fd, F_GETFD) != -1 ? 1 : 0;
  }
  return count;
}

std::string clockText(const std::tm &t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d : %02d : %02d", t.tm_hour, t.tm_min, t.tm_sec);
  return text;
}

// Local time now and a second later, so a check can straddle a tick.
std::string localNow(int plusSeconds) {
  const std::time_t now = std::time(nullptr) + plusSeconds;
  std::tm local{};
  localtime_r(&now, &local);
  return clockText(local);
}

// Moves the local time zone so that local time is, right now, the given time of day.
class ZoneShift {
 public:
  explicit ZoneShift(int secondsOfDay) {
    const char *old = std::getenv("TZ");
    hadZone = old != nullptr;
    if (hadZone) {
      oldZone = old;
    }
    const long utc = static_cast<long>(std::time(nullptr) % 86400);
    const long ahead = ((secondsOfDay - utc) % 86400 + 86400) % 86400;
    char zone[32];
    // POSIX zones count west as positive: "-hh:mm:ss" is ahead of UTC.
    std::snprintf(zone, sizeof zone, "WJT-%02ld:%02ld:%02ld", ahead / 3600, ahead / 60 % 60,
                  ahead % 60);
    setenv("TZ", zone, 1);
    tzset();
  }
  ~ZoneShift() {
    if (hadZone) {
      setenv("TZ", oldZone.c_str(), 1);
    } else {
      unsetenv("TZ");
    }
    tzset();
  }
  ZoneShift(const ZoneShift &) = delete;
  ZoneShift &operator=(const ZoneShift &) = delete;

 private:
  bool hadZone = false;
  std::string oldZone;
};

class LogManagerTest : public ::testing::Test {
 protected:
  void TearDown() override { log->setFlush(false); }
  LogManager *log = LogManager::getInstance();
};

TEST_F(LogManagerTest, LineIsTimeStampThenFormattedMessage) {
  const std::string before = localNow(0);
  EXPECT_EQ(log->writeLog("%d apples and %s, %05.1f%% ripe, 0x%x", 12, "pears", 7.25, 255), 0);
  const std::string after = localNow(0);
  const std::string line = lastLine(testterm::logText());

  static const std::regex format(
      R"(\|Time:  (\d\d : \d\d : \d\d)\|  Message:  12 apples and pears, 007\.2% ripe, 0xff\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(line, match, format)) << line;
  EXPECT_TRUE(match[1] == before || match[1] == after) << match[1] << " is not the local time";
}

TEST_F(LogManagerTest, EveryCallWritesExactlyOneLineEvenWhenEmpty) {
  const std::string before = testterm::logText();
  log->writeLog("%s", "");
  log->writeLog("plain");
  const std::string after = testterm::logText();
  ASSERT_EQ(after.compare(0, before.size(), before), 0) << "earlier lines changed";
  const std::string added = after.substr(before.size());
  EXPECT_EQ(lineCount(added), 2);
  static const std::regex lines(
      R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  \n\|Time:  \d\d : \d\d : \d\d\|  Message:  plain\n)");
  EXPECT_TRUE(std::regex_match(added, lines)) << added;
}

TEST_F(LogManagerTest, TimeIsLocalAndZeroFilled) {
  struct Case {
    int hour, minute, second;
  };
  const Case cases[] = {{0, 0, 7}, {9, 5, 3}, {13, 30, 0}, {23, 59, 58}};
  for (const Case &row : cases) {
    const int target = row.hour * 3600 + row.minute * 60 + row.second;
    std::tm expected{};
    expected.tm_hour = row.hour;
    expected.tm_min = row.minute;
    expected.tm_sec = row.second;
    std::tm nextSecond = expected;
    nextSecond.tm_sec += 1;  // the clock may tick between the shift and the read
    SCOPED_TRACE(clockText(expected));

    const ZoneShift shift(target);
    const std::string text = log->getTimeString();
    EXPECT_TRUE(text == clockText(expected) || text == clockText(nextSecond)) << text;
  }
}

TEST_F(LogManagerTest, TimeStringLivesInOneSharedBuffer) {
  char *const first = log->getTimeString();
  EXPECT_EQ(log->getTimeString(), first);
  EXPECT_EQ(std::string(first).size(), 12u);
}

TEST_F(LogManagerTest, FlushPutsEachLineOnDiskAtOnce) {
  log->setFlush(true);
  log->writeLog("flushed line %d", 1);
  const std::string disk = logOnDisk();
  EXPECT_NE(lastLine(disk).find("|  Message:  flushed line 1\n"), std::string::npos)
      << lastLine(disk);
}

TEST_F(LogManagerTest, WithoutFlushLinesWaitInTheBuffer) {
  log->setFlush(true);
  log->writeLog("buffer emptied");
  log->setFlush(false);
  static int run = 0;  // a line of its own each time the test runs
  const std::string message = "held back " + std::to_string(++run);
  log->writeLog("%s", message.c_str());
  EXPECT_EQ(logOnDisk().find(message), std::string::npos);
  EXPECT_NE(testterm::logText().find("|  Message:  " + message + "\n"), std::string::npos);
}

// Seconds of the clock the Clock reads (time() runs up to a tick behind it).
long long realSeconds() {
  timespec now{};
  clock_gettime(CLOCK_REALTIME, &now);
  return static_cast<long long>(now.tv_sec);
}

TEST_F(LogManagerTest, ClockLogsItsStartingSeconds) {
  const long long before = realSeconds();
  const Clock clock;
  const long long after = realSeconds();
  const std::string line = lastLine(testterm::logText());
  static const std::regex format(
      R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  clock initialized, starting time is: (\d+)\n)");
  std::smatch match;
  ASSERT_TRUE(std::regex_match(line, match, format)) << line;
  const long long seconds = std::stoll(match[1]);
  EXPECT_GE(seconds, before);
  EXPECT_LE(seconds, after);
}

// These need a fresh process, where the log manager does not exist yet.

TEST(LogManagerDeathTest, StartTruncatesTheOldLogAndDoesNotFlush) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        {
          std::ofstream stale("quillwork.log");
          for (int i = 0; i < 100; ++i) {
            stale << "a line of an earlier run\n";
          }
        }
        LogManager::getInstance();
        // Emptied at once, and the first line waits in the buffer: no flush by default.
        if (!logOnDisk().empty()) {
          std::fprintf(stderr, "on disk before any flush:\n%s", logOnDisk().c_str());
          std::exit(1);
        }
        const std::string text = testterm::logText();
        static const std::regex only(
            R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  log manager has started!\n)");
        if (!std::regex_match(text, only)) {
          std::fprintf(stderr, "log after start-up:\n%s", text.c_str());
          std::exit(1);
        }
        std::exit(0);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST(LogManagerDeathTest, StillWritesAfterShutDown) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogManager *log = LogManager::getInstance();
        log->shutDown();
        const bool stopped = !log->isStarted();
        log->writeLog("after shut-down %d", 2);
        const bool written =
            testterm::logText().find("|  Message:  after shut-down 2\n") != std::string::npos;
        std::exit(stopped && written ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A caller of the engine that has closed its standard input: the log's open
// is then given descriptor 0, which is a descriptor like any other.
TEST(LogManagerDeathTest, ALogOpenedAsDescriptorZeroIsWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        close(STDIN_FILENO);
        LogManager *log = LogManager::getInstance();
        log->writeLog("on descriptor zero");
        const bool onZero = fcntl(STDIN_FILENO, F_GETFD) != -1;
        const bool written =
            testterm::logText().find("|  Message:  on descriptor zero\n") != std::string::npos;
        std::fprintf(stderr, "descriptor 0 %s, the line %s\n", onZero ? "open" : "closed",
                     written ? "written" : "not written");
        std::exit(onZero && written && log->flush() == nullptr ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Started again, the log manager answers 1, as every manager does, and
// empties the same file: a reader that has it open, as `tail -f` does, reads
// the new start's line there.
TEST(LogManagerDeathTest, StartsAgainWithOneEmptyingTheSameFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogManager *log = LogManager::getInstance();
        log->setFlush(true);  // nothing of the first log left in its stream's buffer
        log->writeLog("from before");
        const int reader = open("quillwork.log", O_RDONLY | O_CLOEXEC);
        log->shutDown();
        const bool answered = log->startUp() == 1;
        log->writeLog("after");
        static const std::regex only(
            R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  log manager has started!\n)"
            R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  after\n)");
        const std::string byName = testterm::logText();
        char held[512] = {};
        const ssize_t length = pread(reader, held, sizeof held - 1, 0);
        const std::string byReader(held, length > 0 ? static_cast<std::size_t>(length) : 0);
        std::fprintf(stderr, "by name:\n%sby the reader:\n%s", byName.c_str(), byReader.c_str());
        std::exit(answered && log->isStarted() && std::regex_match(byName, only) &&
                          byReader == byName
                      ? 0
                      : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Started again with lines still waiting in the earlier stream: that stream
// is closed first, so its lines go out before the file is emptied and none
// of them lands in the new log later (as the exit would flush them), and it
// leaves no descriptor behind.
TEST(LogManagerDeathTest, AStartAgainClosesTheEarlierStreamFirst) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        LogManager *log = LogManager::getInstance();
        log->writeLog("waiting in the buffer");
        const int descriptors = openDescriptors();
        log->shutDown();
        log->startUp();
        log->writeLog("after");
        std::fflush(nullptr);  // every stream still open, as at the exit
        static const std::regex only(
            R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  log manager has started!\n)"
            R"(\|Time:  \d\d : \d\d : \d\d\|  Message:  after\n)");
        const std::string text = logOnDisk();
        std::fprintf(stderr, "the log:\n%s%d descriptors more\n", text.c_str(),
                     openDescriptors() - descriptors);
        std::exit(std::regex_match(text, only) && openDescriptors() == descriptors ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// A log that cannot be opened: the lines are dropped and the engine runs on.
TEST(LogManagerDeathTest, UnopenableLogDropsLinesQuietly) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        if (mkdir("quillwork.log", 0755) != 0) {
          std::exit(2);
        }
        LogManager *log = LogManager::getInstance();
        log->setFlush(true);
        log->writeLog("dropped %d", 1);
        log->setFlush(false);
        log->writeLog("%s", "");
        GameManager::getInstance()->setGameOver(true);
        GameManager::getInstance()->run(33);  // logs the clock and the end of the loop
        struct stat info {};
        const bool stillDirectory = stat("quillwork.log", &info) == 0 && S_ISDIR(info.st_mode);
        std::fprintf(stderr, "ran on\n");
        std::exit(stillDirectory && log->writeLog("x") == 0 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "ran on");
}

// The log's lines that cannot be written, as on a full disk (here a file
// grown to the process's limit on file sizes), or a log that cannot be
// opened for want of a descriptor: the lines are dropped, the engine runs on,
// and flush() names the file and the system's reason, telling a log cut
// short from one never written.
void limitFileSize(rlim_t bytes) {
  std::signal(SIGXFSZ, SIG_IGN);  // the write fails instead of ending the process
  rlimit limit{};
  getrlimit(RLIMIT_FSIZE, &limit);
  limit.rlim_cur = std::min(bytes, limit.rlim_max);
  setrlimit(RLIMIT_FSIZE, &limit);
}

void leaveNoDescriptor() {
  const int lowest = dup(0);
  close(lowest);
  rlimit limit{};
  getrlimit(RLIMIT_NOFILE, &limit);
  limit.rlim_cur = static_cast<rlim_t>(lowest);
  setrlimit(RLIMIT_NOFILE, &limit);
}

void liftFileSizeLimit() { limitFileSize(RLIM_INFINITY); }

TEST(LogManagerDeathTest, FlushNamesTheFileAndWhyItsLinesAreMissing) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *name;
    void (*limit)();        // in the child, before the log manager starts
    int lines;              // written then
    void (*beforeFlush)();  // what changes before flush()
    const char *said;       // flush()'s answer, or null
    long bytes;             // what the file holds then: -1 for no file, 0 for every line
  };
  // 200 lines are some 9000 bytes: more than the stream's buffer holds, so
  // that lines go out while they are written; 3 lines wait for flush().
  const Case cases[] = {
      {"every line written", [] {}, 200, [] {}, nullptr, 0},
      {"not a byte may be written", [] { limitFileSize(0); }, 200, [] {},
       "no log was written: quillwork.log: File too large", 0},
      {"a short log, that flush() alone writes", [] { limitFileSize(0); }, 3, [] {},
       "no log was written: quillwork.log: File too large", 0},
      {"the first lines fit", [] { limitFileSize(300); }, 200, [] {},
       "the log is incomplete: quillwork.log: File too large", 300},
      {"one byte fits", [] { limitFileSize(1); }, 200, [] {},
       "the log is incomplete: quillwork.log: File too large", 1},
      // Lines lost on the way stay said, though the last ones reach the file.
      {"room again before the end", [] { limitFileSize(300); }, 200, liftFileSizeLimit,
       "the log is incomplete: quillwork.log: File too large", -2},
      {"no descriptor left to open it with", leaveNoDescriptor, 200, [] {},
       "no log was written: quillwork.log: Too many open files", -1},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizers' own checks open descriptors (a pipe to test memory
    // with): with none left they report the process, whatever the log does.
    if (row.limit == leaveNoDescriptor) {
      continue;
    }
#endif
    EXPECT_EXIT(
        {
          row.limit();
          LogManager *log = LogManager::getInstance();
          bool allZero = true;
          for (int i = 0; i < row.lines; ++i) {
            allZero = log->writeLog("line %d of a game that goes on", i) == 0 && allZero;
          }
          row.beforeFlush();
          const char *said = log->flush();
          const bool saidRight = said == nullptr
                                     ? row.said == nullptr
                                     : row.said != nullptr && std::string(said) == row.said;
          // Read without the limit, which the reading's own stream would meet.
          liftFileSizeLimit();
          const std::string text = logOnDisk();
          struct stat info {};
          const long bytes =
              stat("quillwork.log", &info) == 0 ? static_cast<long>(text.size()) : -1;
          // -2: whatever reached the file, which is not every line.
          const bool held = row.said == nullptr ? lineCount(text) == row.lines + 1
                            : row.bytes == -2   ? bytes > 0 && lineCount(text) < row.lines + 1
                                                : bytes == row.bytes;
          // What reached the file is the log's beginning.
          const std::string start = "|Time:  ";
          const std::size_t shown = std::min(text.size(), start.size());
          const bool fromTheStart = text.compare(0, shown, start, 0, shown) == 0;
          std::fprintf(stderr, "said %s; %ld bytes on disk\n", said == nullptr ? "nothing" : said,
                       bytes);
          std::exit(allZero && saidRight && held && fromTheStart ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// Started again, the log manager tells of the new log alone: an earlier
// one's failure is not said again.
TEST(LogManagerDeathTest, AStartAgainForgetsTheEarlierLogsFailure) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        limitFileSize(0);
        LogManager *log = LogManager::getInstance();
        log->writeLog("lost");
        const bool failed = log->flush() != nullptr;
        liftFileSizeLimit();
        log->shutDown();
        log->startUp();
        log->writeLog("kept");
        const char *said = log->flush();
        std::fprintf(stderr, "the first said%s; the second said %s\n", failed ? "" : " nothing",
                     said == nullptr ? "nothing" : said);
        std::exit(failed && said == nullptr && lineCount(logOnDisk()) == 2 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Whether this process may make a device file (root, allowed to by its
// container): tried in a directory of its own.
bool canMakeDevices() {
  const std::string scratch = makeTestDir();
  if (scratch.empty()) {
    return false;
  }
  const bool made = mknod((scratch + "/null").c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0;
  tempdir::remove(scratch);
  return made;
}

// An access list of its own on `path` (nobody may read it too), written as
// the kernel keeps it, so no tool is needed; false where the file system
// keeps none.
bool giveAccessList(const char *path) {
  struct Entry {
    std::uint16_t tag, permissions;
    std::uint32_t id;
  };
  struct List {
    std::uint32_t version;
    Entry entries[5];
  };
  // The owner, the user nobody, the group, the mask, the others.
  const List list = {2, {{0x01, 6, 0}, {0x02, 4, 65534}, {0x04, 0, 0}, {0x10, 4, 0}, {0x20, 0, 0}}};
  return setxattr(path, "system.posix_acl_access", &list, sizeof list, 0) == 0;
}

std::string accessList(const char *path) {
  char list[256];
  const ssize_t length = getxattr(path, "system.posix_acl_access", list, sizeof list);
  return length > 0 ? std::string(list, static_cast<std::size_t>(length)) : "";
}

// Whether this file system keeps access lists: tried on a file of its own.
bool keepsAccessLists() {
  std::ofstream("acl-probe");
  const bool kept = giveAccessList("acl-probe");
  std::remove("acl-probe");
  return kept;
}

// What may have the log's name when the game starts. The log is written only
// to an ordinary file; anything else is left as it was, with a reason to give.
TEST(LogManagerDeathTest, OnlyAnOrdinaryFileBecomesTheLog) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *name;
    void (*make)();       // in the fresh working directory of the child
    const char *reason;   // what flush() says after "no log was written: ", or null
    bool (*untouched)();  // what was there is as it was
    bool needsRoot;       // only root may make it
  };
  static const char kPrecious[] = "precious\n";
  static struct stat earlier;  // the earlier log, as it was
  static std::string earlierList;
  static auto makePrecious = [] { std::ofstream("precious") << kPrecious; };
  static auto preciousIntact = [] {
    std::ifstream in("precious");
    std::stringstream text;
    text << in.rdbuf();
    return text.str() == kPrecious;
  };
  const Case cases[] = {
      // Made for anyone to read and write, but for the umask.
      {"nothing", [] {}, nullptr,
       [] {
         struct stat info {};
         return stat("quillwork.log", &info) == 0 && (info.st_mode & 07777) == 0666;
       },
       false},
      // Emptied in place: the same file, its mode and its access list kept.
      {"an ordinary file",
       [] {
         std::ofstream("quillwork.log") << "an earlier run\n";
         chmod("quillwork.log", 0600);
         giveAccessList("quillwork.log");  // where the file system keeps one
         stat("quillwork.log", &earlier);
         earlierList = accessList("quillwork.log");
       },
       nullptr,
       [] {
         struct stat info {};
         return stat("quillwork.log", &info) == 0 && info.st_ino == earlier.st_ino &&
                info.st_mode == earlier.st_mode && accessList("quillwork.log") == earlierList;
       },
       false},
      {"a link to another file",
       [] {
         makePrecious();
         symlink("precious", "quillwork.log");
       },
       "quillwork.log is a symbolic link", [] { return preciousIntact(); }, false},
      {"a link to nowhere", [] { symlink("missing", "quillwork.log"); },
       "quillwork.log is a symbolic link",
       [] {
         struct stat info {};
         return stat("missing", &info) != 0;
       },
       false},
      {"a named pipe", [] { mkfifo("quillwork.log", 0644); }, "quillwork.log is a named pipe",
       [] {
         struct stat info {};
         return lstat("quillwork.log", &info) == 0 && S_ISFIFO(info.st_mode);
       },
       false},
      {"a directory", [] { mkdir("quillwork.log", 0755); }, "quillwork.log is a directory",
       [] {
         struct stat info {};
         return stat("quillwork.log", &info) == 0 && S_ISDIR(info.st_mode);
       },
       false},
      {"a second name of another file",
       [] {
         makePrecious();
         link("precious", "quillwork.log");
       },
       "quillwork.log has more than one name (a hard link)", [] { return preciousIntact(); },
       false},
      // A character device, as /dev/null is.
      {"a device", [] { mknod("quillwork.log", S_IFCHR | 0666, makedev(1, 3)); },
       "quillwork.log is a device",
       [] {
         struct stat info {};
         return lstat("quillwork.log", &info) == 0 && S_ISCHR(info.st_mode) &&
                info.st_rdev == makedev(1, 3);
       },
       true},
      {"a socket",
       [] {
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         std::snprintf(address.sun_path, sizeof address.sun_path, "quillwork.log");
         bind(socket(AF_UNIX, SOCK_STREAM, 0), reinterpret_cast<const sockaddr *>(&address),
              sizeof address);
       },
       "quillwork.log is a socket",
       [] {
         struct stat info {};
         return lstat("quillwork.log", &info) == 0 && S_ISSOCK(info.st_mode);
       },
       false},
  };
  if (!keepsAccessLists()) {
    std::printf("[ skipped  ] an access list on the log: this file system keeps none\n");
  }
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    if (row.needsRoot && !canMakeDevices()) {
      std::printf("[ skipped  ] %s: only root (with CAP_MKNOD) may make one\n", row.name);
      continue;
    }
    EXPECT_EXIT(
        {
          // Nothing masked: the log's own mode shows.
          umask(0);
          row.make();
          const int descriptors = openDescriptors();
          LogManager *log = LogManager::getInstance();
          log->setFlush(true);
          log->writeLog("a line");
          const char *reason = log->flush();
          const bool reasonRight =
              reason == nullptr
                  ? row.reason == nullptr
                  : row.reason != nullptr &&
                        std::string(reason) == std::string("no log was written: ") + row.reason;
          // An ordinary log holds this run's two lines and nothing older.
          // (The others are not read: a named pipe would wait for a writer.)
          bool written = true;
          if (row.reason == nullptr) {
            const std::string text = testterm::logText();
            written = text.find("an earlier run") == std::string::npos && lineCount(text) == 2;
          }
          // Nothing left open but the log itself, when there is one.
          const bool closed = openDescriptors() == descriptors + (row.reason == nullptr ? 1 : 0);
          std::fprintf(
              stderr, "reason %s, reason right %d, written right %d, untouched %d, closed %d\n",
              reason == nullptr ? "none" : reason, reasonRight, written, row.untouched(), closed);
          std::exit(reasonRight && written && row.untouched() && closed ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

// The name changing hands while the log starts: another process gives
// another file the log's name, as a second name or a symbolic link, and takes
// it away again as fast as it can. Whatever the timing, the other file is
// never emptied nor written, and nothing but the log and that file is left
// in the directory.
TEST(LogManagerDeathTest, ANameComingAndGoingNeverLetsTheLogReachAnotherFile) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  struct Case {
    const char *name;
    int (*giveName)(const char *, const char *);
  };
  const Case cases[] = {{"a second name", link}, {"a symbolic link", symlink}};
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    EXPECT_EXIT(
        {
          static const char kPrecious[] = "precious\n";
          std::ofstream("precious") << kPrecious;
          const pid_t racer = fork();
          if (racer == 0) {
            for (;;) {
              row.giveName("precious", "quillwork.log");
              unlink("quillwork.log");
            }
          }
          LogManager *log = LogManager::getInstance();
          for (int start = 0; start < 2000; ++start) {
            log->shutDown();
            log->startUp();
            log->setFlush(true);
            log->writeLog("start %d", start);
          }
          kill(racer, SIGKILL);
          waitpid(racer, nullptr, 0);
          std::ifstream in("precious");
          std::stringstream text;
          text << in.rdbuf();
          std::string strays;
          if (DIR *dir = opendir(".")) {
            while (const dirent *entry = readdir(dir)) {
              const std::string name = entry->d_name;
              if (name != "." && name != ".." && name != "precious" && name != "quillwork.log") {
                strays += name + " ";
              }
            }
            closedir(dir);
          }
          std::fprintf(stderr, "precious now: %s; left behind: %s\n", text.str().c_str(),
                       strays.c_str());
          std::exit(text.str() == kPrecious && strays.empty() ? 0 : 1);
        },
        ::testing::ExitedWithCode(0), "");
  }
}

}  // namespace
