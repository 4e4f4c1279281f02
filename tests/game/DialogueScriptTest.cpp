#include <gtest/gtest.h>

#include <string>

#include "Dialogue.h"
#include "Keys.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"

namespace {

using namespace scenetest;

class DialogueScriptTest : public SceneTest {};

bool isEndMarker(int index) { return std::string(Dialogue::scriptLine(index)) == "endPoint"; }

// Every start the game names, with the line it must open on: a start that
// slipped by an entry would open another conversation, or none.
TEST_F(DialogueScriptTest, EveryNamedStartOpensItsConversationAndReachesAnEndMarker) {
  struct Start {
    const char *name;
    int start;
    const char *firstLine;
  };
  const Start starts[] = {
      {"opening", SCRIPT_OPENING, "Brant: We gotta hurry, it's almost 3:00 p.m."},
      {"before the first battle", SCRIPT_BEFORE_FIRST_BATTLE, "Brant: Why can't we move?"},
      {"after the first battle", SCRIPT_AFTER_FIRST_BATTLE, "Brant: So, we can move again right?"},
      {"before the second battle", SCRIPT_BEFORE_SECOND_BATTLE, "Brant: Oh no, not again."},
      {"after the second battle", SCRIPT_AFTER_SECOND_BATTLE,
       "Brant: I think I'm getting kind of used to these."},
      {"before the eleventh battle", SCRIPT_BEFORE_ELEVENTH_BATTLE,
       "Brant: Oh my God, I'm so sick of these random encounters. This is so not fair."},
      {"level remark", SCRIPT_LEVEL_REMARK, "Brant: Yeah, we're definetly over leveled."},
      {"before the twenty-first battle", SCRIPT_BEFORE_TWENTY_FIRST_BATTLE, "Brant: Aww, c'mon."},
      {"after the twenty-first battle", SCRIPT_AFTER_TWENTY_FIRST_BATTLE,
       "Brant: Enough is enough."},
      {"goal", SCRIPT_GOAL, "Varek: So, you actually decided to show up."},
      {"closing", SCRIPT_CLOSING, "Narrator: And then they kicked his ass."},
  };
  for (const Start &s : starts) {
    SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(s.start));
    ASSERT_GE(s.start, 0);
    ASSERT_LT(s.start, SCRIPT_LENGTH);
    EXPECT_TRUE(s.start == 0 || isEndMarker(s.start - 1)) << "not right after an end marker";
    EXPECT_STREQ(Dialogue::scriptLine(s.start), s.firstLine);
    int end = s.start;
    while (end < SCRIPT_LENGTH && !isEndMarker(end)) {
      ++end;
    }
    EXPECT_LT(end, SCRIPT_LENGTH) << "runs off the script without an end marker";
    EXPECT_GT(end, s.start) << "opens on an end marker: nothing to show";
  }
}

// The constructor trusts its caller with the action; a wrong one must still
// take the conversation off the screen and give the party back its field.
TEST_F(DialogueScriptTest, AnUnknownEndActionStillEndsTheConversationOnTheField) {
  for (const int action : {-1, 4}) {
    SCOPED_TRACE("end action " + std::to_string(action));
    testterm::clearWorld();
    Player *party = new Player;
    keepOnly(party);  // without its opening conversation
    new Dialogue(party, SCRIPT_BEFORE_SECOND_BATTLE, action);
    keyToWorld(NEXT_KEY);
    EXPECT_TRUE(objectsOf<Dialogue>().empty());
    EXPECT_EQ(party->getMode(), MODE_FIELD);
    EXPECT_EQ(party->getDialogueCount(), 0);
  }
}

}  // namespace
