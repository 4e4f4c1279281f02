#define NCURSES_NOMACROS  // keep curses' function-like macros out of the test code
#include "GraphicsManager.h"

#include <gtest/gtest.h>
#include <ncurses.h>
#include <term.h>  // cur_term; its capability macros name nothing used here
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "GTestCompat.h"
#include "Position.h"
#include "TerminalProbe.h"
#include "TestTerminal.h"

namespace {

const std::string kDots(testterm::kColumns, '.');

class GraphicsManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { werase(graphics->getCurrentBuffer()); }

  // Covers the given rows with dots in colour 0, so that any stray cell shows.
  void dot(int firstRow, int lastRow) {
    for (int y = firstRow; y <= lastRow; ++y) {
      graphics->drawString(Position(0, y), kDots, LEFT_JUSTIFIED, 0);
    }
  }

  GraphicsManager *graphics = GraphicsManager::getInstance();
};

TEST_F(GraphicsManagerTest, ReportsTheTerminalSize) {
  EXPECT_EQ(graphics->getHorizontal(), 80);
  EXPECT_EQ(graphics->getVertical(), 24);
  // Both buffers cover the whole terminal.
  for (int swap = 0; swap < 2; ++swap) {
    SCOPED_TRACE(swap);
    EXPECT_EQ(getmaxx(graphics->getCurrentBuffer()), 80);
    EXPECT_EQ(getmaxy(graphics->getCurrentBuffer()), 24);
    graphics->swapBuffers();
  }
}

TEST_F(GraphicsManagerTest, BothBuffersLeaveTheCursorWhereDrawingLeftIt) {
  // On a terminal that cannot hide its cursor, it would otherwise be moved
  // back after every frame to wherever the window's own cursor stands.
  for (int swap = 0; swap < 2; ++swap) {
    SCOPED_TRACE(swap);
    EXPECT_TRUE(is_leaveok(graphics->getCurrentBuffer()));
    graphics->swapBuffers();
  }
}

TEST(GraphicsManagerDeathTest, SizeIsMinusOneWhenCursesCouldNotStart) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        setenv("TERM", "no-such-terminal", 1);
        const GraphicsManager *graphics = GraphicsManager::getInstance();
        // _exit: what curses holds of the screen it could not start is no leak to look for.
        _exit(graphics->getHorizontal() == -1 && graphics->getVertical() == -1 ? 0 : 1);
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(GraphicsManagerTest, JustificationPlacesTheString) {
  struct Case {
    const char *text;
    Justification just;
    int x;
    int first;  // column of the first character
  };
  const Case cases[] = {
      {"ABCDE", LEFT_JUSTIFIED, 10, 10},
      {"ABCDE", CENTER_JUSTIFIED, 10, 8},  // 8..12
      {"ABCD", CENTER_JUSTIFIED, 10, 8},   // 8..11
      {"A", CENTER_JUSTIFIED, 10, 10},
      {"ABC", RIGHT_JUSTIFIED, 10, 7},  // 7..9
      {"A", RIGHT_JUSTIFIED, 10, 9},
      {"'X' to restart", CENTER_JUSTIFIED, 30, 23},    // 23..36
      {"'Q' to quit", CENTER_JUSTIFIED, 30, 25},       // 25..35
      {"ABC", static_cast<Justification>(3), 10, 10},  // an unknown value counts as left
  };
  for (const Case &row : cases) {
    const std::string text = row.text;
    SCOPED_TRACE(text + " just " + std::to_string(static_cast<int>(row.just)) + " at " +
                 std::to_string(row.x));
    dot(5, 5);
    EXPECT_EQ(graphics->drawString(Position(row.x, 5), text, row.just, 3), 0);
    std::string expected = kDots;
    expected.replace(static_cast<std::size_t>(row.first), text.size(), text);
    EXPECT_EQ(testterm::row(5), expected);
    for (std::size_t i = 0; i < text.size(); ++i) {
      const int x = row.first + static_cast<int>(i);
      EXPECT_EQ(testterm::colourAt(x, 5), 3) << "column " << x;
      EXPECT_TRUE(testterm::boldAt(x, 5)) << "column " << x;
    }
  }
}

TEST_F(GraphicsManagerTest, EmptyStringDrawsNothing) {
  dot(2, 2);
  for (const Justification just : {LEFT_JUSTIFIED, CENTER_JUSTIFIED, RIGHT_JUSTIFIED}) {
    SCOPED_TRACE(just);
    EXPECT_EQ(graphics->drawString(Position(10, 2), "", just, 4), 0);
    EXPECT_EQ(testterm::row(2), kDots);
    EXPECT_EQ(testterm::colourAt(10, 2), 0);
  }
}

TEST_F(GraphicsManagerTest, StringsAreClippedAtTheEdgesWithoutWrapping) {
  struct Case {
    const char *name;
    int x, y;
    Justification just;
    std::string row;  // row y afterwards; every other row stays as it was
  };
  const Case cases[] = {
      {"runs off the left", -2, 10, LEFT_JUSTIFIED, "CDE" + kDots.substr(3)},
      {"runs off the right", 77, 10, LEFT_JUSTIFIED, kDots.substr(3) + "ABC"},
      {"ends at the last column", 80, 10, RIGHT_JUSTIFIED, kDots.substr(5) + "ABCDE"},
      {"centred on column 0", 0, 10, CENTER_JUSTIFIED, "CDE" + kDots.substr(3)},
      {"wholly left", 0, 10, RIGHT_JUSTIFIED, kDots},
      {"wholly right", 80, 10, LEFT_JUSTIFIED, kDots},
      {"top row, off the left", -4, 0, LEFT_JUSTIFIED, "E" + kDots.substr(1)},
      {"into the bottom right corner", 75, 23, LEFT_JUSTIFIED, kDots.substr(5) + "ABCDE"},
      {"past the bottom right corner", 78, 23, LEFT_JUSTIFIED, kDots.substr(2) + "AB"},
      {"above the window", 10, -1, LEFT_JUSTIFIED, ""},
      {"below the window", 10, 24, LEFT_JUSTIFIED, ""},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    dot(0, 23);
    graphics->drawString(Position(row.x, row.y), "ABCDE", row.just, 2);
    for (int y = 0; y < testterm::kRows; ++y) {
      EXPECT_EQ(testterm::row(y), y == row.y ? row.row : kDots) << "row " << y;
    }
    for (int x = 0; x < testterm::kColumns && row.y >= 0 && row.y < testterm::kRows; ++x) {
      if (row.row[static_cast<std::size_t>(x)] != '.') {
        EXPECT_EQ(testterm::colourAt(x, row.y), 2) << "column " << x;
        EXPECT_TRUE(testterm::boldAt(x, row.y)) << "column " << x;
      }
    }
  }
}

// Text that is not all printable ASCII goes a character at a time, each
// placed as drawCh places it: a tab blanks up to the next tab stop and a
// control character shows as ^ and a letter, both then partly covered by the
// character after them.
TEST_F(GraphicsManagerTest, TextThatIsNotPlainGoesACharacterAtATime) {
  struct Case {
    const char *name;
    std::string text;
    int x;
    std::string row;  // row 5 afterwards
  };
  const Case cases[] = {
      {"a tab", "A\tB", 2, "..A B   " + kDots.substr(8)},
      {"a byte above 127", "x\xe9y", 10, kDots.substr(0, 10) + "x\xe9y" + kDots.substr(13)},
      {"a control character", "x\x01y", 10, kDots.substr(0, 10) + "x^y" + kDots.substr(13)},
      {"off the left", std::string("\xe9\xe9") + "AB", -2, "AB" + kDots.substr(2)},
      {"off the right", "AB\t\xe9", 78, kDots.substr(0, 78) + "AB"},
      // Nothing plain at all: each ^X form is still placed a cell after the
      // one before, the second covering the first's letter.
      {"control characters only", "\x01\x02", 10, kDots.substr(0, 10) + "^^B" + kDots.substr(13)},
      {"deletes only", "\x7f\x7f", 10, kDots.substr(0, 10) + "^^?" + kDots.substr(13)},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    dot(4, 6);
    EXPECT_EQ(graphics->drawString(Position(row.x, 5), row.text, LEFT_JUSTIFIED, 3), 0);
    EXPECT_EQ(testterm::row(4), kDots);
    EXPECT_EQ(testterm::row(5), row.row);
    EXPECT_EQ(testterm::row(6), kDots);
    for (int x = 0; x < testterm::kColumns; ++x) {
      if (row.row[static_cast<std::size_t>(x)] != '.') {
        EXPECT_EQ(testterm::colourAt(x, 5), 3) << "column " << x;
        EXPECT_TRUE(testterm::boldAt(x, 5)) << "column " << x;
      }
    }
  }
}

// Whichever way a string is drawn, its colour ends with it: what comes next
// in another colour has that colour alone.
TEST_F(GraphicsManagerTest, AStringsColourEndsWithIt) {
  struct Case {
    const char *name;
    std::string text;
    int y;
  };
  const Case cases[] = {
      {"plain text", "plain", 3},
      {"text that is not plain", "not\tplain", 3},
      {"a string outside the window", "plain", -1},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    werase(graphics->getCurrentBuffer());
    graphics->drawString(Position(0, row.y), row.text, LEFT_JUSTIFIED, 5);
    graphics->drawString(Position(0, 8), "default", LEFT_JUSTIFIED, 0);
    graphics->drawString(Position(0, 9), "green", LEFT_JUSTIFIED, 2);
    graphics->drawCh(Position(0, 10), 'c', 0);
    for (int x = 0; x < 5; ++x) {
      EXPECT_EQ(testterm::colourAt(x, 8), 0) << "column " << x;
      EXPECT_EQ(testterm::colourAt(x, 9), 2) << "column " << x;
    }
    EXPECT_EQ(testterm::colourAt(0, 10), 0);
  }
}

// Plain text is handed to curses 128 cells at a time. On a terminal wider
// than that, a longer run lands in the same cells as a character at a time
// would, and no further.
TEST_F(GraphicsManagerTest, RunsLongerThan128CellsLandWhereTheyShould) {
  constexpr int kWide = 300;
  const testterm::ScopedSize wide(kWide, testterm::kRows);
  ASSERT_EQ(getmaxx(graphics->getCurrentBuffer()), kWide);

  std::string text;
  for (int i = 0; i < 400; ++i) {
    text += static_cast<char>('A' + i % 26);
  }
  struct Case {
    const char *name;
    int x;
    int length;
  };
  const Case cases[] = {
      {"129 cells", 0, 129},
      {"256 cells", 10, 256},
      {"two runs and a part", 7, 270},
      {"into the last column", 20, 280},
      {"from left of the window past its right", -50, 400},
  };
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    werase(graphics->getCurrentBuffer());
    graphics->drawString(Position(row.x, 11), text.substr(0, row.length), LEFT_JUSTIFIED, 4);
    std::string expected(kWide, ' ');
    for (int x = std::max(row.x, 0); x < std::min(row.x + row.length, kWide); ++x) {
      expected[static_cast<std::size_t>(x)] = text[static_cast<std::size_t>(x - row.x)];
      ASSERT_EQ(testterm::colourAt(x, 11), 4) << "column " << x;
    }
    EXPECT_EQ(testterm::row(11, kWide), expected);
    EXPECT_EQ(testterm::row(10, kWide), std::string(kWide, ' '));
    EXPECT_EQ(testterm::row(12, kWide), std::string(kWide, ' '));
  }
}

// The window's cursor after a string, where a character at a time would
// leave it: just past the last character, or at the start of the next row
// after one in the last column.
TEST_F(GraphicsManagerTest, PlainTextLeavesTheCursorAsACharacterAtATimeWould) {
  struct Case {
    const char *name;
    int x, y;
    std::string text;
    int cursorX, cursorY;
  };
  const Case cases[] = {
      {"mid-row", 10, 5, "abc", 13, 5},
      {"one character", 0, 5, "a", 1, 5},
      {"off the left", -2, 5, "ABCD", 2, 5},
      {"ending one short of the last column", 75, 5, "abcd", 79, 5},
      {"ending in the last column", 77, 5, "abc", 0, 6},
      {"clipped at the right", 78, 5, "abcd", 0, 6},
      {"a whole row", 0, 5, kDots, 0, 6},
      // Nothing of it inside: the cursor stays where it was (moved to 0,0).
      {"wholly left, ending at column 0", -3, 5, "abc", 0, 0},
      {"wholly right", 80, 5, "abc", 0, 0},
  };
  WINDOW *const window = graphics->getCurrentBuffer();
  for (const Case &row : cases) {
    SCOPED_TRACE(row.name);
    wmove(window, 0, 0);
    EXPECT_EQ(graphics->drawString(Position(row.x, row.y), row.text, LEFT_JUSTIFIED, 2), 0);
    EXPECT_EQ(getcurx(window), row.cursorX);
    EXPECT_EQ(getcury(window), row.cursorY);
  }
}

TEST_F(GraphicsManagerTest, CellsOutsideTheWindowAreSkippedQuietly) {
  struct Case {
    int x, y;
  };
  const Case cases[] = {{-1, 12}, {80, 12}, {-1, 0},  {80, 23},    {0, -1},
                        {79, 24}, {40, -1}, {40, 24}, {1000, 1000}};
  for (const Case &row : cases) {
    SCOPED_TRACE("(" + std::to_string(row.x) + ", " + std::to_string(row.y) + ")");
    dot(0, 23);
    graphics->drawCh(Position(row.x, row.y), '#', 5);
    for (int y = 0; y < testterm::kRows; ++y) {
      ASSERT_EQ(testterm::row(y), kDots) << "row " << y;
    }
    // The attribute is switched off again on the skipped path as well.
    graphics->drawCh(Position(1, 1), 'o', 0);
    EXPECT_EQ(testterm::colourAt(1, 1), 0);
  }
}

TEST_F(GraphicsManagerTest, CornersOfTheWindowAreDrawn) {
  dot(0, 23);
  const Position corners[] = {Position(0, 0), Position(79, 0), Position(0, 23), Position(79, 23)};
  for (const Position &corner : corners) {
    graphics->drawCh(corner, '+', 6);
  }
  for (const Position &corner : corners) {
    SCOPED_TRACE(std::to_string(corner.getX()) + "," + std::to_string(corner.getY()));
    EXPECT_EQ(testterm::charAt(corner.getX(), corner.getY()), '+');
    EXPECT_EQ(testterm::colourAt(corner.getX(), corner.getY()), 6);
  }
  EXPECT_EQ(testterm::row(1), kDots);
  EXPECT_EQ(testterm::row(22), kDots);
}

TEST_F(GraphicsManagerTest, ColourPairsOneToSevenAreTheColoursOnBlack) {
  ASSERT_TRUE(has_colors());
  const short expected[] = {COLOR_RED,     COLOR_GREEN, COLOR_YELLOW, COLOR_BLUE,
                            COLOR_MAGENTA, COLOR_CYAN,  COLOR_WHITE};
  for (short pair = 1; pair <= 7; ++pair) {
    SCOPED_TRACE(pair);
    short foreground = -1;
    short background = -1;
    ASSERT_EQ(pair_content(pair, &foreground, &background), OK);
    EXPECT_EQ(foreground, expected[pair - 1]);
    EXPECT_EQ(background, COLOR_BLACK);
  }
}

TEST_F(GraphicsManagerTest, EachCellKeepsItsOwnColourAndIsBold) {
  // Colours drawn one after another must not mix: each is switched off after its cell.
  const int colours[] = {1, 2, 3, 4, 5, 6, 7, 0, 5, 2, 0};
  const int count = static_cast<int>(sizeof colours / sizeof colours[0]);
  for (int i = 0; i < count; ++i) {
    graphics->drawCh(Position(i, 7), static_cast<char>('a' + i), colours[i]);
  }
  for (int i = 0; i < count; ++i) {
    SCOPED_TRACE("cell " + std::to_string(i) + ", colour " + std::to_string(colours[i]));
    EXPECT_EQ(testterm::charAt(i, 7), 'a' + i);
    EXPECT_EQ(testterm::colourAt(i, 7), colours[i]);
    EXPECT_TRUE(testterm::boldAt(i, 7));
  }
}

// A terminal narrower than the notice's box shows its three lines alone,
// from the left edge, each over blanks to the right edge, whatever the frame
// had drawn there; in the middle rows, from the top on a terminal too short.
TEST_F(GraphicsManagerTest, TheNarrowNoticeCoversItsRowsWithBlanks) {
  struct Case {
    int width;
    int height;
    int top;
  };
  const Case cases[] = {{33, 24, 10}, {33, 4, 0}, {33, 2, 0}};
  const std::string notice[] = {"This terminal is too small.", "needs 80x24, this is ",
                                "Enlarge it to see the game."};
  for (const Case &row : cases) {
    SCOPED_TRACE(std::to_string(row.width) + "x" + std::to_string(row.height));
    const testterm::ScopedSize narrow(row.width, row.height);
    dot(0, row.height - 1);
    graphics->swapBuffers();
    for (int y = 0; y < row.height; ++y) {
      char shown[81] = {};
      mvwinnstr(curscr, y, 0, shown, row.width);
      std::string want(static_cast<std::size_t>(row.width), '.');
      const int line = y - row.top;
      if (line >= 0 && line < 3) {
        want = notice[line];
        if (line == 1) {
          want += std::to_string(row.width) + "x" + std::to_string(row.height);
        }
        want.resize(static_cast<std::size_t>(row.width), ' ');
      }
      EXPECT_EQ(std::string(shown), want) << "row " << y;
    }
  }
}

TEST_F(GraphicsManagerTest, TwoSwapsReturnToTheSameBufferAndEachStartsBlank) {
  WINDOW *const first = graphics->getCurrentBuffer();
  graphics->drawString(Position(0, 0), "first frame", LEFT_JUSTIFIED, 7);
  graphics->swapBuffers();
  WINDOW *const second = graphics->getCurrentBuffer();
  EXPECT_NE(second, first);
  EXPECT_NE(second, nullptr);

  graphics->drawString(Position(0, 1), "second frame", LEFT_JUSTIFIED, 1);
  EXPECT_TRUE(testterm::boldAt(0, 1)) << "the second buffer draws bold too";
  graphics->swapBuffers();
  EXPECT_EQ(graphics->getCurrentBuffer(), first);

  // The buffer that held the first frame was erased for the third.
  for (int y = 0; y < testterm::kRows; ++y) {
    ASSERT_EQ(testterm::row(y), std::string(testterm::kColumns, ' ')) << "row " << y;
  }
  graphics->swapBuffers();
  EXPECT_EQ(graphics->getCurrentBuffer(), second);
  EXPECT_EQ(testterm::row(1), std::string(testterm::kColumns, ' '));
}

// The check of the terminal's description, asked with curses already running
// on the test terminal: it must answer for TERM as set, and leave the running
// screen's description as it was.
TEST_F(GraphicsManagerTest, TerminalProblemNamesWhatIsWrongWithTerm) {
  struct Case {
    const char *term;  // nullptr: unset
    const char *said;  // in the answer, or "" for a terminal that serves
  };
  const Case cases[] = {
      {nullptr, "TERM is not set"},
      {"", "TERM is not set"},
      {"no-such-terminal", "unknown TERM 'no-such-terminal'"},
      {"dumb", "'dumb' cannot move the cursor"},
      {"xterm-256color", ""},
      {"vt100", ""},  // no colours, but a cursor to move
  };
  const std::string kept = std::getenv("TERM");
  TERMINAL *const running = cur_term;
  for (const Case &row : cases) {
    SCOPED_TRACE(row.term == nullptr ? "unset" : row.term);
    if (row.term == nullptr) {
      unsetenv("TERM");
    } else {
      setenv("TERM", row.term, 1);
    }
    const std::string answer = TerminalProbe::problem();
    if (*row.said == '\0') {
      EXPECT_EQ(answer, "");
    } else {
      EXPECT_NE(answer.find(row.said), std::string::npos) << answer;
      EXPECT_EQ(answer.find('\n'), std::string::npos) << "one line: " << answer;
    }
    EXPECT_EQ(cur_term, running);
  }
  setenv("TERM", kept.c_str(), 1);

  // The running screen still draws and shows.
  graphics->drawString(Position(0, 0), "after", LEFT_JUSTIFIED, 7);
  EXPECT_EQ(testterm::row(0).substr(0, 5), "after");
  EXPECT_EQ(testterm::colourAt(0, 0), 7);
  graphics->swapBuffers();
  EXPECT_EQ(graphics->getHorizontal(), 80);
  EXPECT_EQ(graphics->getVertical(), 24);
}

}  // namespace
