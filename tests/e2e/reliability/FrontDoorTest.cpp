// The way in: options are answered at once, before the game touches a
// terminal or its log; a wrong option or an argument gets one line and
// status 2; and where the game cannot be played (no terminal on its input or
// output, TERM unset or unknown, a terminal that cannot move the cursor) it
// says why in one line and exits 1, leaving an earlier log as it was.
#include <unistd.h>

#include <fstream>
#include <string>
#include <vector>

#include "Reliability.h"

namespace e2e {
namespace reliability {
namespace {

const std::string kEarlierLog = "|Time:  01 : 02 : 03|  Message:  an earlier run\n";

// The game started with these arguments (shell words) as the harness starts
// it; the options need no terminal, but the harness's TERM is there all the
// same.
GameLaunch withArguments(const std::string &arguments) {
  GameLaunch launch;
  launch.term = "xterm-256color";
  launch.arguments = arguments;
  return launch;
}

std::vector<std::string> linesOf(const std::string &text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    lines.push_back(line);
  }
  return lines;
}

// An entry of the build's cache ("NAME:TYPE"), or "": the binary is BUILD/game/wildjog.
std::string cached(const std::string &entry) {
  std::string build = gameBinary();
  build.erase(build.rfind('/'));
  build.erase(build.rfind('/'));
  std::ifstream cache(build + "/CMakeCache.txt");
  const std::string key = entry + "=";
  std::string line;
  while (std::getline(cache, line)) {
    if (line.rfind(key, 0) == 0) {
      return line.substr(key.size());
    }
  }
  return "";
}

// The holder and year of LICENSE's line "Copyright (c) ...", or "".
std::string licenceHolder() {
  std::ifstream licence(cached("wildjog_SOURCE_DIR:STATIC") + "/LICENSE");
  const std::string key = "Copyright (c) ";
  std::string line;
  while (std::getline(licence, line)) {
    if (line.rfind(key, 0) == 0) {
      return line.substr(key.size());
    }
  }
  return "";
}

// What one run of the binary left in its directory.
struct Outcome {
  int status = -1;
  std::string out;
  std::string err;
  std::string log;  // quillwork.log, which held kEarlierLog before the run
};

Outcome collect(const std::string &dir, int status) {
  Outcome run;
  run.status = status;
  run.out = readText(dir + "/out.txt");
  run.err = readText(dir + "/err.txt");
  run.log = readText(dir + "/quillwork.log");
  return run;
}

// ---------------------------------------------------------------- options

struct Options {
  const char *name;
  const char *args;
  const char *stdoutTo;  // where standard output goes
  int status;
  const char *printed;          // the start of standard output, or "" for none
  const char *named;            // in the one line on standard error, or nullptr for none
  const char *argv0 = nullptr;  // the name the game is started under, if not its path
};

void PrintTo(const Options &options, std::ostream *out) { *out << options.name; }

const Options kOptions[] = {
    {"Help", "--help", "out.txt", 0, "Usage: wildjog [-h | --help] [-v | -V | --version]\n",
     nullptr},
    {"ShortHelp", "-h", "out.txt", 0, "Usage: wildjog [-h | --help] [-v | -V | --version]\n",
     nullptr},
    {"Version", "--version", "out.txt", 0, "wildjog ", nullptr},
    {"ShortVersion", "-v", "out.txt", 0, "wildjog ", nullptr},
    {"CapitalShortVersion", "-V", "out.txt", 0, "wildjog ", nullptr},
    {"UnknownLongOption", "--bogus", "out.txt", 2, "", "invalid option '--bogus'"},
    {"UnknownShortOption", "-x", "out.txt", 2, "", "invalid option '-x'"},
    {"UnknownOptionAfterHelp", "-hx", "out.txt", 2, "", "invalid option '-x'"},
    // Inside a cluster the bad letter is named, not the word before it.
    {"UnknownOptionOpeningACluster", "--version -xh", "out.txt", 2, "", "invalid option '-x'"},
    {"UnknownOptionInACluster", "--help -yq", "out.txt", 2, "", "invalid option '-y'"},
    {"UnknownOptionUnderAnOddName", "-xh", "out.txt", 2, "", "invalid option '-x'", "--odd"},
    {"HelpWithAValue", "--help=yes", "out.txt", 2, "", "invalid option '--help=yes'"},
    // Three dashes are no option getopt knows: named as written, too.
    {"ThreeDashes", "---x", "out.txt", 2, "", "invalid option '---x'"},
    {"AnArgument", "north", "out.txt", 2, "", "unexpected argument 'north'"},
    {"ArgumentAfterVersion", "--version north", "out.txt", 2, "", "unexpected argument 'north'"},
    {"VersionToAFullDevice", "--version", "/dev/full", 1, "", "cannot write to standard output"},
};

class OptionsAnswered : public E2E, public ::testing::WithParamInterface<Options> {};

// With no terminal anywhere (input from /dev/null, output to a file): an
// option that started the game would hang or be refused, not answer.
TEST_P(OptionsAnswered, AtOnceWithoutTouchingTheLog) {
  const Options options = GetParam();
  if (shellOutput("command -v timeout").empty()) {
    GTEST_SKIP() << "no timeout(1) to bound the run (coreutils; not on macOS)";
  }
  if (std::string(options.stdoutTo) == "/dev/full" && ::access("/dev/full", W_OK) != 0) {
    GTEST_SKIP() << "no /dev/full, a device of Linux's";
  }
  const std::string dir = game.dir();
  { std::ofstream(dir + "/quillwork.log") << kEarlierLog; }
  const int limit = 10 * slowdown();
  int status = -1;
  GameLaunch launch = withArguments(options.args);
  launch.wrapper = "timeout -s KILL " + std::to_string(limit);
  if (options.argv0 != nullptr) {
    // bash's exec gives the game another argv[0].
    launch.wrapper += " bash -c 'exec -a \"$0\" \"$@\"' " + quoted(options.argv0);
  }
  const std::string echoed =
      shellOutput("cd " + quoted(dir) + " && " + launch.commandLine() + " < /dev/null > " +
                      options.stdoutTo + " 2> err.txt; echo $?",
                  &status);
  const Outcome run = collect(dir, std::atoi(echoed.c_str()));
  ASSERT_EQ(status, 0);
  ASSERT_NE(run.status, 137) << "no answer within " << limit << " s";
  EXPECT_EQ(run.status, options.status);
  EXPECT_EQ(run.log, kEarlierLog) << "the log was touched";

  if (std::string(options.printed).empty()) {
    EXPECT_EQ(run.out, "");
  } else {
    EXPECT_EQ(run.out.rfind(options.printed, 0), 0u) << run.out;
  }
  if (options.named == nullptr) {
    EXPECT_EQ(run.err, "");
  } else {
    const std::vector<std::string> lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("wildjog: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(options.named), std::string::npos) << lines[0];
    if (options.status == 2) {
      EXPECT_NE(lines[0].find("--help"), std::string::npos) << "no pointer to --help";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Options, OptionsAnswered, ::testing::ValuesIn(kOptions), RowName());

// The GNU form: name and version, LICENSE's copyright, the licence and the
// absence of warranty; the three spellings say the same.
TEST_F(E2E, VersionNamesTheProjectsVersionCopyrightAndLicence) {
  const std::string dir = game.dir();
  auto answer = [&](const std::string &option) {
    return shellOutput("cd " + quoted(dir) + " && " + withArguments(option).commandLine() +
                       " </dev/null");
  };
  const std::string version = answer("-v");
  EXPECT_EQ(answer("-V"), version);
  EXPECT_EQ(answer("--version"), version);
  const std::string expected = cached("CMAKE_PROJECT_VERSION:STATIC");
  ASSERT_FALSE(expected.empty()) << "no project version in the build's CMakeCache.txt";
  const std::string holder = licenceHolder();
  ASSERT_FALSE(holder.empty()) << "no line 'Copyright (c) ...' in LICENSE";

  const std::vector<std::string> lines = linesOf(version);
  ASSERT_EQ(lines.size(), 5u) << version;
  EXPECT_EQ(lines[0], "wildjog " + expected);
  EXPECT_EQ(lines[1], "Copyright (C) " + holder);
  EXPECT_EQ(lines[2].rfind("License MIT: ", 0), 0u) << lines[2];
  EXPECT_EQ(lines[3], "This is free software: you are free to change and redistribute it.");
  EXPECT_EQ(lines[4], "There is NO WARRANTY, to the extent permitted by law.");
  EXPECT_FALSE(exists(dir + "/quillwork.log")) << "an option wrote a log";
}

TEST_F(E2E, HelpNamesTheKeysTheLogTheManualPageAndWhereToReportBugs) {
  const std::string dir = game.dir();
  auto answer = [&](const std::string &option) {
    return shellOutput("cd " + quoted(dir) + " && " + withArguments(option).commandLine() +
                       " </dev/null");
  };
  const std::string help = answer("-h");
  EXPECT_EQ(answer("--help"), help);
  for (const char *part : {"--help", "--version", "-V", "arrow keys", "  z ", "  x ", "  q ",
                           "quillwork.log", "See wildjog(6)."}) {
    EXPECT_NE(help.find(part), std::string::npos) << "the usage lacks '" << part << "':\n" << help;
  }
  const std::vector<std::string> lines = linesOf(help);
  for (const std::string &line : lines) {
    EXPECT_LE(line.size(), 79u) << "too wide for an 80-column terminal: " << line;
  }
  // The project's bug address, or else the maintainer's.
  std::string address = cached("WILDJOG_BUG_ADDRESS:STRING");
  if (address.empty()) {
    const std::string maintainer = cached("WILDJOG_MAINTAINER:STRING");
    const std::size_t open = maintainer.find('<');
    ASSERT_NE(open, std::string::npos) << "no address in WILDJOG_MAINTAINER: " << maintainer;
    address = maintainer.substr(open + 1, maintainer.find('>', open) - open - 1);
  }
  ASSERT_FALSE(lines.empty());
  EXPECT_EQ(lines.back(), "Report bugs to: " + address);
  EXPECT_FALSE(exists(dir + "/quillwork.log")) << "an option wrote a log";
}

// ---------------------------------------------------------------- refusals

struct Refusal {
  const char *name;
  const char *term;      // TERM, or nullptr for none
  const char *terminfo;  // TERMINFO, or nullptr for none
  const char *redirect;  // after the binary's own 2> err.txt
  const char *said;      // in the one line on standard error
};

void PrintTo(const Refusal &refusal, std::ostream *out) { *out << refusal.name; }

const Refusal kRefusals[] = {
    {"InputFromAFile", "xterm-256color", nullptr, "< /dev/null",
     "standard input is not a terminal"},
    {"OutputToAFile", "xterm-256color", nullptr, "> out.txt", "standard output is not a terminal"},
    {"OutputIntoAPipe", "xterm-256color", nullptr, "| cat > out.txt",
     "standard output is not a terminal"},
    {"TermUnset", nullptr, nullptr, "", "TERM is not set"},
    {"TermEmpty", "", nullptr, "", "TERM is not set"},
    {"TermUnknown", "no-such-terminal", nullptr, "", "unknown TERM 'no-such-terminal'"},
    {"TermDumb", "dumb", nullptr, "", "terminal type 'dumb' cannot move the cursor"},
    // a printing terminal, described by the entry each test compiles (below);
    // a name short enough for the line to fit in 80 columns
    {"TermHardCopy", "hcpy", "terminfo", "", "terminal type 'hcpy' cannot move the cursor"},
};

// A terminal that prints on paper: found, but curses will not run on it.
const char *const kHardCopyEntry =
    "hcpy|a printing terminal,\n"
    "\thc, os, cols#72, bel=^G, cr=\\r, cud1=\\n, ind=\\n,\n";

class Refused : public E2E, public ::testing::WithParamInterface<Refusal> {};

// Run from the pane's shell, so that whatever is not redirected is a terminal.
TEST_P(Refused, InOneLineWithStatusOneAndTheEarlierLogKept) {
  const Refusal refusal = GetParam();
  const std::string dir = game.dir();
  { std::ofstream(dir + "/quillwork.log") << kEarlierLog; }
  { std::ofstream(dir + "/hardcopy.src") << kHardCopyEntry; }
  int compiled = -1;
  const std::string tic =
      shellOutput("cd " + quoted(dir) + " && tic -o terminfo hardcopy.src 2>&1", &compiled);
  ASSERT_EQ(compiled, 0) << "tic: " << tic;
  GameLaunch launch;
  if (refusal.term != nullptr) {
    launch.term = refusal.term;
  } else {
    launch.unset = {"TERM"};
  }
  if (refusal.terminfo != nullptr) {
    launch.environment = {{"TERMINFO", refusal.terminfo}};
  }
  // The command written out, so that the line typed at the pane's shell is
  // short and the same whatever the game's environment.
  std::ofstream(dir + "/refused.sh") << launch.commandLine() << " 2> err.txt " << refusal.redirect
                                     << "; echo ${PIPESTATUS[0]} > rc.tmp\n";
  const std::string line =
      "cd \"$WILDJOG_E2E_DIR\" && stty -g > stty.before; bash refused.sh; stty -g > stty.after; "
      "mv rc.tmp rc";
  game.type(line);
  game.press("Enter");
  const auto begin = Clock::now();
  while (!exists(dir + "/rc") && msSince(begin) < 10000 * slowdown()) {
    pauseMs(kPollMs);
  }
  ASSERT_TRUE(exists(dir + "/rc")) << "no answer:\n" << game.screen().picture();
  const Outcome run = collect(dir, std::atoi(readText(dir + "/rc").c_str()));

  EXPECT_EQ(run.status, 1);
  const std::vector<std::string> lines = linesOf(run.err);
  ASSERT_EQ(lines.size(), 1u) << run.err;
  EXPECT_EQ(lines[0].rfind("wildjog: ", 0), 0u) << lines[0];
  EXPECT_NE(lines[0].find(refusal.said), std::string::npos) << lines[0];
  EXPECT_LE(lines[0].size(), 80u) << "wider than a terminal: " << lines[0];
  EXPECT_EQ(run.log, kEarlierLog) << "the log was touched";
  EXPECT_EQ(run.out, "") << "the game wrote to its redirected output";
  EXPECT_EQ(readText(dir + "/stty.after"), readText(dir + "/stty.before"));
  EXPECT_FALSE(game.alternateScreen());
}

INSTANTIATE_TEST_SUITE_P(Refusals, Refused, ::testing::ValuesIn(kRefusals), RowName());

}  // namespace
}  // namespace reliability
}  // namespace e2e
