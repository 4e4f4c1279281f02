// A log that cannot be written: a read-only working directory, a full
// folder, a full device, a directory in the log's place; and names in the
// log's place that lead elsewhere: symbolic links, a named pipe, a second
// name of another file. The game must play, draw and quit with status 0 all
// the same, leave what it found as it was and say why there is no log in one
// line on stderr. And a writable log where the directory takes no new file
// (read-only, or sticky with the log another user's): emptied and written in
// place all the same, and nothing said.
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <set>
#include <string>

#include "RandomPlay.h"
#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

constexpr const char *kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

constexpr const char *kEarlierLog = "|Time:  01 : 02 : 03|  Message:  an earlier game\n";

// An earlier game's log in the working directory.
void writeEarlierLog(const std::string &workdir, mode_t mode) {
  const std::string log = workdir + "/quillwork.log";
  std::ofstream(log) << kEarlierLog;
  ::chmod(log.c_str(), mode);
}

// What must stay of a file when it is written in place (kept before the run
// in "WORKDIR.before").
std::string fileIdentity(const std::string &path) {
  struct stat st;
  if (::lstat(path.c_str(), &st) != 0) {
    return "none";
  }
  return "inode " + std::to_string(st.st_ino) + ", owner " + std::to_string(st.st_uid) + ", mode " +
         std::to_string(st.st_mode & 07777) + ", links " + std::to_string(st.st_nlink);
}

struct Place {
  const char *name;
  // Makes the working directory under the test's directory; returns the
  // command to put in front of the game, or sets *skip.
  std::string (*make)(const std::string &workdir, std::string *skip);
  // What must hold of the directory after the run.
  void (*check)(const std::string &workdir);
  const char *said;  // the game's line on stderr, or "" for none
};

void PrintTo(const Place &place, std::ostream *out) { *out << place.name; }

// Runs the game as nobody when the test runs as root, who writes through
// any mode; "" when the test's own user is not root.
std::string asNobody(const std::string &workdir, std::string *skip) {
  if (::geteuid() != 0) {
    return "";
  }
  // Nobody must reach the directory and everything on the way to it.
  const std::string parent = workdir.substr(0, workdir.rfind('/'));
  ::chmod(parent.c_str(), 0755);
  int status = -1;
  shellOutput(std::string(kNobody) + " test -x " + quoted(gameBinary()), &status);
  if (status != 0) {
    *skip =
        "cannot run the game as nobody (setpriv missing, not permitted, or the binary "
        "is out of nobody's reach)";
  }
  return kNobody;
}

// A read-only working directory, holding an earlier game's writable log
// when `withLog`.
std::string readOnlyDirectory(const std::string &workdir, std::string *skip, bool withLog) {
  ::mkdir(workdir.c_str(), 0755);
  if (withLog) {
    writeEarlierLog(workdir, 0644);
  }
  ::chmod(workdir.c_str(), 0555);
  const std::string prefix = asNobody(workdir, skip);
  if (withLog && ::geteuid() == 0) {
    ::chown((workdir + "/quillwork.log").c_str(), 65534, 65534);  // nobody's own log
  }
  if (!prefix.empty() && skip->empty()) {
    int status = -1;
    shellOutput(prefix + " sh -c " + quoted("touch " + quoted(workdir + "/probe")) + " 2>/dev/null",
                &status);
    if (status == 0) {
      std::remove((workdir + "/probe").c_str());
      *skip = "cannot make a directory that the game may not write: nobody wrote into it";
    }
  }
  return prefix;
}

std::string readOnly(const std::string &workdir, std::string *skip) {
  return readOnlyDirectory(workdir, skip, false);
}

std::string readOnlyWithALog(const std::string &workdir, std::string *skip) {
  return readOnlyDirectory(workdir, skip, true);
}

// A sticky directory anyone may write, as /tmp is, with a log that anyone
// may write but that belongs to another user: root's, the game run as nobody.
std::string stickyWithAnothersLog(const std::string &workdir, std::string *skip) {
  if (::geteuid() != 0) {
    *skip = "only root can give the log to another user than the game's";
    return "";
  }
  ::mkdir(workdir.c_str(), 01777);
  ::chmod(workdir.c_str(), 01777);
  writeEarlierLog(workdir, 0666);
  return asNobody(workdir, skip);
}

std::string fullDevice(const std::string &workdir, std::string *skip) {
  if (::access("/dev/full", W_OK) != 0) {
    *skip = "no /dev/full, a device of Linux's, to put the log on";
    return "";
  }
  ::mkdir(workdir.c_str(), 0755);
  ::symlink("/dev/full", (workdir + "/quillwork.log").c_str());
  return "";
}

// A folder with no room left, `options` saying how small: a tmpfs, filled,
// mounted over the working directory in a mount namespace the game alone
// runs in, so that it goes when the game does. The namespace is root's, or
// a user namespace's where this user may make one.
std::string fullFolder(const std::string &workdir, std::string *skip, const std::string &options) {
  ::mkdir(workdir.c_str(), 0755);
  const std::string unshare = ::geteuid() == 0 ? "unshare --mount --propagation private"
                                               : "unshare --user --map-root-user --mount";
  const std::string fill = "mount -t tmpfs -o " + options +
                           ",mode=0755 wildjog-full . && cd \"$PWD\" || exit 97; "
                           "{ cat /dev/zero > filler; } 2>/dev/null; exec \"$@\"";
  const std::string prefix = unshare + " -- sh -c " + quoted(fill) + " sh";
  int status = -1;
  shellOutput("cd " + quoted(workdir) + " && " + prefix + " true 2>/dev/null", &status);
  if (status != 0) {
    *skip =
        "cannot mount a tmpfs in a mount namespace of its own (needs unshare, root or user "
        "namespaces, and a root that is a mount point, which a plain chroot's is not)";
  }
  return prefix;
}

// Not a byte left: the log is made, and none of its lines can be written.
std::string noRoomLeft(const std::string &workdir, std::string *skip) {
  return fullFolder(workdir, skip, "size=16k");
}

// Not a file left (the folder and the filler take its two inodes): the log
// cannot even be made.
std::string noFileLeft(const std::string &workdir, std::string *skip) {
  return fullFolder(workdir, skip, "size=16k,nr_inodes=2");
}

std::string directoryInTheWay(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  ::mkdir((workdir + "/quillwork.log").c_str(), 0755);
  return "";
}

void nothingWritten(const std::string &workdir) {
  EXPECT_FALSE(exists(workdir + "/quillwork.log")) << "a log appeared in a read-only directory";
}

// What the full folder covered is as empty as it was: the log and the filler
// went into the folder mounted over it.
void nothingBeneath(const std::string &workdir) {
  EXPECT_EQ(namesIn(workdir), std::set<std::string>{})
      << "written beside the full folder, not into it";
}

// The earlier log emptied and written by this game, the same file as before.
void writtenInPlace(const std::string &workdir) {
  EXPECT_TRUE(wellFormedLog(readText(workdir + "/quillwork.log")));
  EXPECT_EQ(fileIdentity(workdir + "/quillwork.log"), readText(workdir + ".before"));
}

void stillTheDevice(const std::string &workdir) {
  char target[64] = {};
  ::readlink((workdir + "/quillwork.log").c_str(), target, sizeof target - 1);
  EXPECT_STREQ(target, "/dev/full");
}

void stillADirectory(const std::string &workdir) {
  struct stat st;
  ASSERT_EQ(::stat((workdir + "/quillwork.log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
}

constexpr const char *kPrecious = "precious\n";

// Another file of the directory, with something in it to lose.
void makePrecious(const std::string &workdir) { std::ofstream(workdir + "/precious") << kPrecious; }

std::string namedPipe(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  ::mkfifo((workdir + "/quillwork.log").c_str(), 0644);
  return "";
}

// A reader waiting on the pipe from before the game, as `cat quillwork.log`
// would: the game must not so much as open the pipe for writing.
int pipeReader = -1;

std::string namedPipeWithAReader(const std::string &workdir, std::string *skip) {
  namedPipe(workdir, skip);
  pipeReader = ::open((workdir + "/quillwork.log").c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  return "";
}

std::string linkToAnotherFile(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  makePrecious(workdir);
  ::symlink("precious", (workdir + "/quillwork.log").c_str());
  return "";
}

std::string linkToNowhere(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  ::symlink("missing", (workdir + "/quillwork.log").c_str());
  return "";
}

std::string secondName(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  makePrecious(workdir);
  ::link((workdir + "/precious").c_str(), (workdir + "/quillwork.log").c_str());
  return "";
}

void stillAPipe(const std::string &workdir) {
  struct stat st;
  ASSERT_EQ(::lstat((workdir + "/quillwork.log").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A writer that came and went is a hang-up to the reader.
void stillAPipeNoOneOpened(const std::string &workdir) {
  stillAPipe(workdir);
  pollfd reader = {pipeReader, POLLIN, 0};
  ASSERT_GE(::poll(&reader, 1, 0), 0);
  EXPECT_EQ(reader.revents & POLLHUP, 0) << "the game opened the pipe for writing";
  ::close(pipeReader);
}

void preciousUntouched(const std::string &workdir) {
  EXPECT_EQ(readText(workdir + "/precious"), kPrecious);
}

void linkUntouched(const std::string &workdir) {
  char target[64] = {};
  ::readlink((workdir + "/quillwork.log").c_str(), target, sizeof target - 1);
  EXPECT_STREQ(target, "precious");
  preciousUntouched(workdir);
}

void nothingCreated(const std::string &workdir) {
  EXPECT_FALSE(exists(workdir + "/missing")) << "the log was written through the link";
}

const Place kPlaces[] = {
    {"ReadOnlyDirectory", readOnly, nothingWritten,
     "wildjog: no log was written: quillwork.log: Permission denied\n"},
    {"FullFolder", noRoomLeft, nothingBeneath,
     "wildjog: no log was written: quillwork.log: No space left on device\n"},
    {"FolderWithNoFileLeft", noFileLeft, nothingBeneath,
     "wildjog: no log was written: quillwork.log: No space left on device\n"},
    {"WritableLogInAReadOnlyDirectory", readOnlyWithALog, writtenInPlace, ""},
    {"WritableLogOfAnotherUserInAStickyDirectory", stickyWithAnothersLog, writtenInPlace, ""},
    {"LogOnAFullDevice", fullDevice, stillTheDevice,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"DirectoryNamedLikeTheLog", directoryInTheWay, stillADirectory,
     "wildjog: no log was written: quillwork.log is a directory\n"},
    {"NamedPipeNamedLikeTheLog", namedPipe, stillAPipe,
     "wildjog: no log was written: quillwork.log is a named pipe\n"},
    {"NamedPipeWithAReaderNamedLikeTheLog", namedPipeWithAReader, stillAPipeNoOneOpened,
     "wildjog: no log was written: quillwork.log is a named pipe\n"},
    {"LinkToAnotherFile", linkToAnotherFile, linkUntouched,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"LinkToNowhere", linkToNowhere, nothingCreated,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"SecondNameOfAnotherFile", secondName, preciousUntouched,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
};

class UnwritableLog : public E2E, public ::testing::WithParamInterface<Place> {};

TEST_P(UnwritableLog, GamePlaysDrawsAndQuitsWithStatusZero) {
  const Place place = GetParam();
  const std::string workdir = game.dir() + "/" + place.name;
  std::string skip;
  const std::string prefix = place.make(workdir, &skip);
  if (!skip.empty()) {
    GTEST_SKIP() << skip;
  }
  std::ofstream(workdir + ".before") << fileIdentity(workdir + "/quillwork.log");
  game.setWorkdir(workdir);
  game.setWrapper(prefix);
  ASSERT_TRUE(game.start());
  if (prefix == kNobody) {
    const std::string status = readText("/proc/" + std::to_string(game.pid()) + "/status");
    ASSERT_NE(status.find("\nUid:\t65534\t"), std::string::npos) << "not run as nobody";
  }
  // It draws and takes keys.
  ASSERT_TRUE(
      game.waitFor([](const Screen &s) { return isScene(s, Scene::TitlePage); }, "the title page"));
  game.type("x");
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return isScene(s, Scene::Instructions); },
                           "the instructions page"));
  game.type("x");
  ASSERT_TRUE(game.waitFor([](const Screen &s) { return isScene(s, Scene::TitlePage); },
                           "the title page again"));
  // And plays on through scenes, each change a log line that goes nowhere.
  PlayStats stats;
  const auto begin = Clock::now();
  ASSERT_TRUE(playRandomly(game, 11, 150, &stats)) << stats.summary();
  game.type("q");
  ASSERT_TRUE(game.waitForExit()) << stats.summary();
  stats.ms = msSince(begin);
  EXPECT_EQ(game.exitStatus(), 0);
  EXPECT_TRUE(terminalGivenBack(game));
  EXPECT_EQ(takeStderr(game), place.said);
  std::printf("[ log     ] %s: %s\n", place.name, stats.summary().c_str());
  place.check(workdir);
}

INSTANTIATE_TEST_SUITE_P(Places, UnwritableLog, ::testing::ValuesIn(kPlaces), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
