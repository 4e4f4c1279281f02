// What each key does in each scene: one row a scene and the keys that do the
// same there, each key pressed in a frame of its own on the scene made afresh,
// and what the world holds after it. The scenes' own tests go into the detail
// of what a key starts (a new game, a command, the next line).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Battle.h"
#include "BossBattle.h"
#include "Dialogue.h"
#include "EventKeyboard.h"
#include "GameManager.h"
#include "Keys.h"
#include "Lose.h"
#include "Object.h"
#include "Player.h"
#include "SceneTestKit.h"
#include "TestTerminal.h"
#include "TitleScreen.h"

namespace {

using namespace scenetest;

// What a player could tell of one object of the world.
std::string look(const Object *object) {
  if (const auto *title = dynamic_cast<const TitleScreen *>(object)) {
    return title->getInstructions() == 0 ? "title page" : "instructions page";
  }
  if (const auto *party = dynamic_cast<const Player *>(object)) {
    const int mode = party->getMode();
    const char *const modes[] = {"on the field", "in battle", "in conversation"};
    return "party at (" + std::to_string(party->getPosition().getX()) + ", " +
           std::to_string(party->getPosition().getY()) + ") " +
           (mode >= MODE_FIELD && mode <= MODE_DIALOGUE ? modes[mode]
                                                        : "in mode " + std::to_string(mode));
  }
  if (const auto *dialogue = dynamic_cast<const Dialogue *>(object)) {
    return "conversation at line " + std::to_string(dialogue->getIndex());
  }
  if (const auto *battle = dynamic_cast<const Battle *>(object)) {
    return "battle '" + battle->getMessage() + "', row " + std::to_string(battle->getSelection()) +
           ", target " + std::to_string(battle->getTarget()) + ", turn " +
           std::to_string(battle->getTurn()) + ", HP " + std::to_string(battle->getMonsterHP(0)) +
           " " + std::to_string(battle->getMonsterHP(1));
  }
  if (const auto *boss = dynamic_cast<const BossBattle *>(object)) {
    return "boss battle '" + boss->getMessage() + "', row " + std::to_string(boss->getSelection()) +
           ", target " + std::to_string(boss->getTarget()) + ", turn " +
           std::to_string(boss->getTurn()) + ", HP " + std::to_string(boss->getBossHP());
  }
  if (dynamic_cast<const Lose *>(object) != nullptr) {
    return "game-over screen";
  }
  return "an object of type '" + object->getType() + "'";
}

// The world, an object a line, in construction order.
std::vector<std::string> lookAtWorld() {
  std::vector<std::string> looks;
  for (const Object *object : worldObjects()) {
    looks.push_back(look(object));
  }
  return looks;
}

std::string keyName(int key) {
  switch (key) {
    case KEYCODE_UP:
      return "up";
    case KEYCODE_DOWN:
      return "down";
    case KEYCODE_LEFT:
      return "left";
    case KEYCODE_RIGHT:
      return "right";
    case ' ':
      return "space";
    case '\n':
      return "Enter";
    case 27:
      return "Escape";
    default:
      return std::string("'") + static_cast<char>(key) + "'";
  }
}

enum Scene {
  TITLE_PAGE,
  INSTRUCTIONS_PAGE,
  FIELD,                  // the party alone, on the field
  PARTY_IN_BATTLE,        // the party alone, in battle mode
  PARTY_IN_CONVERSATION,  // the party alone, in conversation mode
  CONVERSATION,           // the party and the opening conversation
  BATTLE,                 // the party and a random battle
  BOSS_BATTLE,            // the party and the boss battle
  BOSS_BATTLE_ON_SPELLS,  // ... its spell row chosen
  GAME_OVER_SCREEN,
};

// Each scene as it is made, before any key.
struct SceneStart {
  Scene scene;
  const char *name;
  std::vector<std::string> looks;
};

const char *const kPartyFighting = "party at (0, 20) in battle";
const char *const kPartyTalking = "party at (0, 20) in conversation";
const char *const kFreshBattle = "battle 'Monsters Appear', row 0, target 0, turn 0, HP 175 175";
const char *const kFreshBoss =
    "boss battle 'Creature of Darkness partially emerges from the shadows', row 0, target 0, "
    "turn 0, HP 1000";

const SceneStart kScenes[] = {
    {TITLE_PAGE, "the title page", {"title page"}},
    {INSTRUCTIONS_PAGE, "the instructions page", {"instructions page"}},
    {FIELD, "the field", {"party at (0, 20) on the field"}},
    {PARTY_IN_BATTLE, "the party in battle", {kPartyFighting}},
    {PARTY_IN_CONVERSATION, "the party in conversation", {kPartyTalking}},
    {CONVERSATION, "a conversation", {kPartyTalking, "conversation at line 0"}},
    {BATTLE, "a battle", {kPartyFighting, kFreshBattle}},
    {BOSS_BATTLE, "the boss battle", {kPartyFighting, kFreshBoss}},
    {BOSS_BATTLE_ON_SPELLS,
     "the boss battle on the spell row",
     {kPartyFighting,
      "boss battle 'Creature of Darkness partially emerges from the shadows', row 1, target 0, "
      "turn 0, HP 1000"}},
    {GAME_OVER_SCREEN, "the game-over screen", {"game-over screen"}},
};

enum Ends { GOES_ON, GAME_OVER };

// The world and the screen as they were before the key.
const std::vector<std::string> kAsBefore;

const Roll kNoEncounter = {100, 50};

struct Row {
  Scene scene;
  std::vector<int> keys;  // each does this on its own
  Ends ends;
  std::vector<std::string> then;  // the world after the key's frame, or kAsBefore
  std::vector<Roll> rolls = {};   // the rolls the key takes, as they come out
};

const std::vector<int> kArrows = {KEYCODE_UP, KEYCODE_DOWN, KEYCODE_LEFT, KEYCODE_RIGHT};

std::vector<int> withArrows(std::vector<int> keys) {
  keys.insert(keys.end(), kArrows.begin(), kArrows.end());
  return keys;
}

const Row kRows[] = {
    // ---- the title screen, either page: 'x' turns it, 'z' starts a new game
    {TITLE_PAGE, {NEXT_KEY}, GOES_ON, {"instructions page"}},
    {INSTRUCTIONS_PAGE, {NEXT_KEY}, GOES_ON, {"title page"}},
    {TITLE_PAGE, {CHOOSE_KEY}, GOES_ON, {kPartyTalking, "conversation at line 0"}},
    {INSTRUCTIONS_PAGE, {CHOOSE_KEY}, GOES_ON, {kPartyTalking, "conversation at line 0"}},
    {TITLE_PAGE, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {INSTRUCTIONS_PAGE, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {TITLE_PAGE, withArrows({'X', 'Z', 'Q', 'a', ' ', '\n', 'y', 'w', 27}), GOES_ON, kAsBefore},
    {INSTRUCTIONS_PAGE, withArrows({'X', 'Z', 'Q', 'a', ' ', '\n', 'y', 'w', 27}), GOES_ON,
     kAsBefore},

    // ---- the field: each arrow is one step and one roll; 'q' quits in every mode
    {FIELD, {KEYCODE_UP}, GOES_ON, {"party at (0, 19) on the field"}, {kNoEncounter}},
    {FIELD, {KEYCODE_DOWN}, GOES_ON, {"party at (0, 21) on the field"}, {kNoEncounter}},
    {FIELD, {KEYCODE_LEFT}, GOES_ON, {"party at (-1, 20) on the field"}, {kNoEncounter}},
    {FIELD, {KEYCODE_RIGHT}, GOES_ON, {"party at (1, 20) on the field"}, {kNoEncounter}},
    {FIELD, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {FIELD,
     {'Q', NEXT_KEY, 'X', CHOOSE_KEY, 'Z', 'w', 'a', 's', 'd', ' ', '\n', 27},
     GOES_ON,
     kAsBefore},
    {PARTY_IN_BATTLE, kArrows, GOES_ON, kAsBefore},
    {PARTY_IN_BATTLE, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {PARTY_IN_CONVERSATION, kArrows, GOES_ON, kAsBefore},
    {PARTY_IN_CONVERSATION, {QUIT_KEY}, GAME_OVER, kAsBefore},

    // ---- a conversation: only 'x' moves it on; 'q' quits through the party
    {CONVERSATION, {NEXT_KEY}, GOES_ON, {kPartyTalking, "conversation at line 1"}},
    {CONVERSATION, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {CONVERSATION, withArrows({'X', CHOOSE_KEY, 'Z', 'a', ' ', '\n', 27}), GOES_ON, kAsBefore},

    // ---- a battle: up and down choose the row, left and right the target,
    // 'z' carries the row out; 'q' quits through the party
    {BATTLE,
     {KEYCODE_UP},
     GOES_ON,
     {kPartyFighting, "battle 'Monsters Appear', row 2, target 0, turn 0, HP 175 175"}},
    {BATTLE,
     {KEYCODE_DOWN},
     GOES_ON,
     {kPartyFighting, "battle 'Monsters Appear', row 1, target 0, turn 0, HP 175 175"}},
    {BATTLE,
     {KEYCODE_LEFT, KEYCODE_RIGHT},
     GOES_ON,
     {kPartyFighting, "battle 'Monsters Appear', row 0, target 1, turn 0, HP 175 175"}},
    {BATTLE,
     {CHOOSE_KEY},
     GOES_ON,
     {kPartyFighting,
      "battle 'Slailangle 1 was hit for 13 damage', row 0, target 0, turn 1, HP 162 175"},
     {{5, 0}}},
    {BATTLE, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {BATTLE, {'Z', 'X', 'Q', NEXT_KEY, 'a', ' ', '\n', 27}, GOES_ON, kAsBefore},

    // ---- the boss battle: the same, with no target to choose
    {BOSS_BATTLE,
     {KEYCODE_UP},
     GOES_ON,
     {kPartyFighting,
      "boss battle 'Creature of Darkness partially emerges from the shadows', row 2, target 0, "
      "turn 0, HP 1000"}},
    {BOSS_BATTLE,
     {KEYCODE_DOWN},
     GOES_ON,
     {kPartyFighting,
      "boss battle 'Creature of Darkness partially emerges from the shadows', row 1, target 0, "
      "turn 0, HP 1000"}},
    {BOSS_BATTLE, {KEYCODE_LEFT, KEYCODE_RIGHT}, GOES_ON, kAsBefore},
    {BOSS_BATTLE_ON_SPELLS, {KEYCODE_LEFT, KEYCODE_RIGHT}, GOES_ON, kAsBefore},
    {BOSS_BATTLE,
     {CHOOSE_KEY},
     GOES_ON,
     {kPartyFighting,
      "boss battle 'Creature of Darkness of was hit for 4 damage', row 0, target 0, turn 1, HP "
      "996"},
     {{5, 4}}},
    {BOSS_BATTLE, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {BOSS_BATTLE, {'Z', 'X', 'Q', NEXT_KEY, 'a', ' ', '\n', 27}, GOES_ON, kAsBefore},

    // ---- the game-over screen: 'x' goes back to the title page
    {GAME_OVER_SCREEN, {NEXT_KEY}, GOES_ON, {"title page"}},
    {GAME_OVER_SCREEN, {QUIT_KEY}, GAME_OVER, kAsBefore},
    {GAME_OVER_SCREEN, withArrows({'X', 'Q', CHOOSE_KEY, 'Z', ' ', '\n', 27, 'w'}), GOES_ON,
     kAsBefore},
};

class SceneKeysTest : public SceneTest {
 protected:
  static void make(Scene scene) {
    switch (scene) {
      case TITLE_PAGE:
        new TitleScreen;
        break;
      case INSTRUCTIONS_PAGE:
        new TitleScreen;
        keyToWorld(NEXT_KEY);
        break;
      case FIELD:
        partyOnField();
        break;
      case PARTY_IN_BATTLE:
        partyOnField()->setMode(MODE_BATTLE);
        break;
      case PARTY_IN_CONVERSATION:
        partyOnField()->setMode(MODE_DIALOGUE);
        break;
      case CONVERSATION:
        new Dialogue(partyOnField(), 0, 0);
        break;
      case BATTLE:
        new Battle(partyInBattle());
        break;
      case BOSS_BATTLE:
        new BossBattle(partyInBattle());
        break;
      case BOSS_BATTLE_ON_SPELLS:
        new BossBattle(partyInBattle());
        keyToWorld(KEYCODE_DOWN);
        break;
      case GAME_OVER_SCREEN:
        new Lose;
        break;
    }
  }

  // A new party without its opening conversation, as a battle begins.
  static Player *partyInBattle() {
    Player *party = new Player;
    keepOnly(party);
    party->setMode(MODE_BATTLE);
    return party;
  }

  static const SceneStart &start(Scene scene) {
    for (const SceneStart &s : kScenes) {
      if (s.scene == scene) {
        return s;
      }
    }
    ADD_FAILURE() << "no start for scene " << scene;
    return kScenes[0];
  }
};

TEST_F(SceneKeysTest, EachKeyDoesWhatItsSceneSays) {
  for (const Row &row : kRows) {
    const SceneStart &scene = start(row.scene);
    for (const int key : row.keys) {
      SCOPED_TRACE(std::string(scene.name) + ", key " + keyName(key));
      reset();
      make(row.scene);
      ASSERT_EQ(lookAtWorld(), scene.looks) << "the scene is not as it starts";
      testterm::drawWorld();
      const std::string screenBefore = screen();
      // A new game's party seeds the generator from the clock: the title
      // screen's rolls cannot be counted.
      const bool countRolls = row.scene != TITLE_PAGE && row.scene != INSTRUCTIONS_PAGE;
      const RollCounter rolls(seedForRolls(row.rolls));

      keyToWorld(key);

      EXPECT_EQ(GameManager::getInstance()->getGameOver(), row.ends == GAME_OVER);
      if (row.then.empty()) {
        EXPECT_EQ(lookAtWorld(), scene.looks);
        testterm::drawWorld();
        EXPECT_EQ(screen(), screenBefore);
      } else {
        EXPECT_EQ(lookAtWorld(), row.then);
      }
      if (countRolls) {
        EXPECT_EQ(rolls.used(), static_cast<int>(row.rolls.size()));
      }
    }
  }
}

}  // namespace
