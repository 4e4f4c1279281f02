// Wild 12 Mile Jog: the program's entry point.
#include <getopt.h>

#include <csignal>
#include <cstdio>
#include <string>

#include "GameManager.h"
#include "InputManager.h"
#include "Keys.h"
#include "LogManager.h"
#include "TerminalProbe.h"
#include "TitleScreen.h"

namespace {
constexpr int kFrameTimeMs = 33;  // 33 ms: about 30 frames a second

// Exit statuses besides 0: the game cannot run here, or was asked wrongly.
constexpr int kCannotRun = 1;
constexpr int kBadUsage = 2;

constexpr const char *kUsage =
    "Usage: wildjog [-h | --help] [-v | -V | --version]\n"
    "Wild 12 Mile Jog, a small role-playing game for a terminal of 80x24 or more.\n"
    "\n"
    "  -h, --help         show this help and exit\n"
    "  -v, -V, --version  show the version and the licence and exit\n"
    "\n"
    "Keys (lower-case letters only):\n"
    "  z              start a new game; in a battle, carry out the chosen command\n"
    "  x              the instructions on the title page; the next line of a\n"
    "                 conversation; back to the title page after the game is over\n"
    "  arrow keys     walk on the field; in a battle, choose the command (up, down)\n"
    "                 and the monster (left, right)\n"
    "  q              quit\n"
    "\n"
    "The log, quillwork.log, is written in the directory the game is started from\n"
    "and emptied at each start.\n"
    "\n"
    "See wildjog(6).\n"
    "\n"
    "Report bugs to: " WILDJOG_BUG_ADDRESS "\n";

// The version, the copyright of LICENSE and the licence, as GNU programs say them.
constexpr const char *kVersion =
    "wildjog " WILDJOG_VERSION "\nCopyright (C) " WILDJOG_COPYRIGHT
    "\nLicense MIT: the MIT License <https://opensource.org/licenses/MIT>."
    "\nThis is free software: you are free to change and redistribute it."
    "\nThere is NO WARRANTY, to the extent permitted by law.\n";

// The first scene; the world owns it from its construction.
void populateWorld() { new TitleScreen; }

// Prints text on standard output and returns the status to exit with: 0,
// or kCannotRun when it could not be written (a full disk, a closed pipe).
int printText(const char *text) {
  std::fputs(text, stdout);
  if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
    std::fprintf(stderr, "wildjog: cannot write to standard output\n");
    return kCannotRun;
  }
  return 0;
}

int badUsage(const char *what, const std::string &word) {
  std::fprintf(stderr, "wildjog: %s '%s'; see 'wildjog --help'\n", what, word.c_str());
  return kBadUsage;
}

// Reads the command line before anything else happens. Returns the status to
// exit with at once, or -1 to go on and play.
int takeOptions(int argc, char **argv) {
  static const option kOptions[] = {
      {"help", no_argument, nullptr, 'h'},
      {"version", no_argument, nullptr, 'v'},
      {nullptr, 0, nullptr, 0},
  };
  opterr = 0;  // the messages below are ours
  bool help = false;
  bool version = false;
  for (;;) {
    // The word getopt reads now: "+" takes the words in order and stops at
    // the first that is not an option, and inside a cluster of short options
    // optind stays on the cluster until its last letter.
    const int wordIndex = optind;
    const int option = getopt_long(argc, argv, "+hvV", kOptions, nullptr);
    if (option == -1) {
      break;
    }
    if (option == 'h') {
      help = true;
    } else if (option == 'v' || option == 'V') {
      version = true;
    } else {
      // A long option is named as written (with a value it does not take,
      // too); a short one by its letter.
      const std::string word = argv[wordIndex];
      const bool longForm = word.rfind("--", 0) == 0;
      return badUsage("invalid option", longForm ? word : "-" + std::string(1, char(optopt)));
    }
  }
  if (optind < argc) {
    return badUsage("unexpected argument", argv[optind]);
  }
  if (help) {
    return printText(kUsage);
  }
  if (version) {
    return printText(kVersion);
  }
  return -1;
}

}  // namespace

int main(int argc, char **argv) {
  // Options and refusals come before the managers: nothing has touched the
  // terminal or the log yet.
  const int exitNow = takeOptions(argc, argv);
  if (exitNow >= 0) {
    return exitNow;
  }
  // It needs a terminal to draw on and to read keys from, of a type it can
  // draw with.
  const std::string problem = TerminalProbe::problem();
  if (!problem.empty()) {
    std::fprintf(stderr, "wildjog: %s\n", problem.c_str());
    return kCannotRun;
  }

  GameManager *game = GameManager::getInstance();
  InputManager::getInstance()->setQuitKey(QUIT_KEY);
  LogManager::getInstance()->setFlush(false);
  populateWorld();
  game->run(kFrameTimeMs);
  LogManager::getInstance()->writeLog("the game is over");
  game->shutDown();

  // With the terminal back, a word on a log that is missing or cut short:
  // something else had its name, or its lines could not be written.
  if (const char *why = LogManager::getInstance()->flush()) {
    std::fprintf(stderr, "wildjog: %s\n", why);
  }
  // Ended by a signal: once the terminal is back, die of it, so that the
  // shell sees why the game stopped.
  const int signalNumber = game->getCaughtSignal();
  if (signalNumber != 0) {
    std::fflush(nullptr);
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
  }
  return 0;
}
