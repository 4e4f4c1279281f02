// A log that cannot be written: a read-only working directory, a full
// device, a directory in the log's place; and names in the log's place that
// lead elsewhere: symbolic links, a named pipe, a second name of another file.
// The game must play, draw and quit with status 0 all the same, leave what it
// found as it was and, when something else had the log's name, say so in one
// line on stderr.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "Launched.h"
#include "RandomPlay.h"
#include "TerminalBack.h"

namespace e2e {
namespace reliability {
namespace {

constexpr const char *kNobody = "setpriv --reuid=65534 --regid=65534 --clear-groups";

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

std::string readOnly(const std::string &workdir, std::string *skip) {
  ::mkdir(workdir.c_str(), 0555);
  ::chmod(workdir.c_str(), 0555);
  if (::geteuid() != 0) {
    return "";  // the mode alone keeps an ordinary user out
  }
  // Root writes through any mode: the game runs as nobody instead, for whom
  // the directory and everything on the way to it must be readable.
  const std::string parent = workdir.substr(0, workdir.rfind('/'));
  ::chmod(parent.c_str(), 0755);
  int status = -1;
  shellOutput(std::string(kNobody) + " sh -c " + quoted("touch " + quoted(workdir + "/probe")) +
                  " 2>/dev/null",
              &status);
  if (status == 0) {
    std::remove((workdir + "/probe").c_str());
    *skip = "cannot make a directory that the game may not write: nobody wrote into it";
    return "";
  }
  shellOutput(std::string(kNobody) + " test -x " + quoted(WILDJOG_E2E_BINARY), &status);
  if (status != 0) {
    *skip =
        "cannot run the game as nobody (setpriv missing, not permitted, or the binary "
        "is out of nobody's reach)";
    return "";
  }
  return kNobody;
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

std::string directoryInTheWay(const std::string &workdir, std::string *) {
  ::mkdir(workdir.c_str(), 0755);
  ::mkdir((workdir + "/quillwork.log").c_str(), 0755);
  return "";
}

void nothingWritten(const std::string &workdir) {
  EXPECT_FALSE(exists(workdir + "/quillwork.log")) << "a log appeared in a read-only directory";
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
    {"ReadOnlyDirectory", readOnly, nothingWritten, ""},
    {"LogOnAFullDevice", fullDevice, stillTheDevice,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"DirectoryNamedLikeTheLog", directoryInTheWay, stillADirectory,
     "wildjog: no log was written: quillwork.log is a directory\n"},
    {"NamedPipeNamedLikeTheLog", namedPipe, stillAPipe,
     "wildjog: no log was written: quillwork.log is a named pipe\n"},
    {"LinkToAnotherFile", linkToAnotherFile, linkUntouched,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"LinkToNowhere", linkToNowhere, nothingCreated,
     "wildjog: no log was written: quillwork.log is a symbolic link\n"},
    {"SecondNameOfAnotherFile", secondName, preciousUntouched,
     "wildjog: no log was written: quillwork.log has more than one name (a hard link)\n"},
};

class UnwritableLog : public Launched, public ::testing::WithParamInterface<Place> {};

TEST_P(UnwritableLog, GamePlaysDrawsAndQuitsWithStatusZero) {
  const Place place = GetParam();
  const std::string workdir = game.dir() + "/" + place.name;
  std::string skip;
  const std::string prefix = place.make(workdir, &skip);
  if (!skip.empty()) {
    GTEST_SKIP() << skip;
  }
  ASSERT_TRUE(launch(game, workdir, prefix, &pid));
  if (!prefix.empty()) {
    const std::string status = readText("/proc/" + std::to_string(pid) + "/status");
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
