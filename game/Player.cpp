/*
 * Keeps the party's statistics and story progress, walks it over the field and decides when a
 * conversation or a battle starts. A step goes from kbd() to move(), which reaches the goal,
 * starts an encounter or does nothing more. A battle reports back through END_BATTLE_EVENT, and
 * endBattle() restores the mode and counts the encounter. The mode decides who has the screen, and
 * it is shared: conversations set it through setMode() as they start and end. The dialogues list
 * lets the party's destructor detach those still running.
 */
#include "Player.h"

#include <algorithm>

#include "Balance.h"
#include "Battle.h"
#include "Dialogue.h"
#include "EventEndBattle.h"
#include "EventKeyboard.h"
#include "GameManager.h"
#include "GraphicsManager.h"
#include "Keys.h"
#include "WorldManager.h"

namespace {

constexpr int kStartX = 0;
constexpr int kStartY = 20;

// The flag: pennant at the top of the pole, the goal at its foot.
constexpr int kGoalX = 74;
constexpr int kGoalY = 14;
constexpr int kPoleX = 75;
constexpr int kPoleTop = 10;

constexpr int kRemarkLevel = 6;  // the level that earns the over-levelled remark

// The encounter counts that call for a conversation before or after a battle.
struct CountedConversation {
  // Compared with the battles ended so far, so 0 means the first battle, both before and after it.
  int encounters;
  int start;
};

constexpr CountedConversation kBeforeBattle[] = {
    {0, SCRIPT_BEFORE_FIRST_BATTLE},
    {1, SCRIPT_BEFORE_SECOND_BATTLE},
    {10, SCRIPT_BEFORE_ELEVENTH_BATTLE},
    {20, SCRIPT_BEFORE_TWENTY_FIRST_BATTLE},
};
// Looked up before endBattle() raises the count, so a battle has the same number here as in
// kBeforeBattle. Count 10 has a conversation before the battle but none after.
constexpr CountedConversation kAfterBattle[] = {
    {0, SCRIPT_AFTER_FIRST_BATTLE},
    {1, SCRIPT_AFTER_SECOND_BATTLE},
    {20, SCRIPT_AFTER_TWENTY_FIRST_BATTLE},
};

// The start for this encounter count, or -1 when the table has none.
template <int N>
int conversationFor(const CountedConversation (&table)[N], int encounters) {
  for (const CountedConversation &row : table) {
    if (row.encounters == encounters) {
      return row.start;
    }
  }
  // 0 would not do for "none", because it is a valid place in the script; callers test for start
  // >= 0.
  return -1;
}

}  // namespace

Player::Player()
    : xp(0), xpNeeded(START_XP_NEEDED), level(START_LEVEL), mode(MODE_FIELD), encounters(0) {
  setPosition(Position(kStartX, kStartY));
  for (int i = 0; i < PARTY_SIZE; ++i) {
    const MemberStart &member = STARTING_PARTY[i];
    name[i] = member.name;
    spell[i] = member.spell;
    maxHP[i] = member.maxHP;
    maxMP[i] = member.maxMP;
    atk[i] = member.atk;
    def[i] = member.def;
    // Current values are copied from the maxima, so these must be set first.
    hp[i] = maxHP[i];
    mp[i] = maxMP[i];
  }
  // Comes last because the Dialogue constructor calls back into this object, through setMode() and
  // addDialogue(), and replaces the MODE_FIELD set above.
  new Dialogue(this, SCRIPT_OPENING, END_TO_FIELD);  // the world owns it; it sets MODE_DIALOGUE
}

Player::~Player() {
  WorldManager *const world = WorldManager::getInstance();
  // detachPlayer() only clears the conversation's pointer and does not call removeDialogue(), so
  // the list does not change under this loop. Without the detach, ~Dialogue would later call into
  // a deleted party.
  for (Dialogue *dialogue : dialogues) {
    dialogue->detachPlayer();
    world->mark_for_delete(dialogue);
  }
  dialogues.clear();
}

int Player::eventHandler(Event *event) {
  const std::string eventType = event->getType();
  if (eventType == KEYBOARD_EVENT) {
    kbd(static_cast<EventKeyboard *>(event));
    return 1;
  }
  if (eventType == END_BATTLE_EVENT) {
    endBattle();
    return 1;
  }
  return 0;
}

void Player::draw() {
  if (mode != MODE_FIELD) {
    return;
  }
  const GraphicsManager *const graphics = GraphicsManager::getInstance();
  graphics->drawString(getPosition(), "@", LEFT_JUSTIFIED, COLOUR_WHITE);
  graphics->drawString(Position(1, 1), "Level " + std::to_string(level), LEFT_JUSTIFIED,
                       COLOUR_WHITE);
  graphics->drawString(Position(1, 2), "XP: " + std::to_string(xp) + "/" + std::to_string(xpNeeded),
                       LEFT_JUSTIFIED, COLOUR_WHITE);
  graphics->drawString(Position(kGoalX, kPoleTop), "<", LEFT_JUSTIFIED, COLOUR_RED);
  for (int y = kPoleTop; y <= kGoalY; ++y) {
    graphics->drawString(Position(kPoleX, y), "|", LEFT_JUSTIFIED, COLOUR_WHITE);
  }
  graphics->drawString(Position(kGoalX, kGoalY), "X", LEFT_JUSTIFIED, COLOUR_WHITE);
}

int Player::getMode() const { return mode; }
void Player::setMode(int newMode) { mode = newMode; }

int Player::getHP(int i) const { return hp[i]; }
// Clamps at both ends, so callers can pass a plain sum or difference: with a maximum of 30, -5 is
// stored as 0 and 45 as 30.
void Player::setHP(int i, int value) {
  hp[i] = value;
  if (hp[i] < 1) {
    hp[i] = 0;
  }
  if (hp[i] > maxHP[i]) {
    hp[i] = maxHP[i];
  }
}

int Player::getMP(int i) const { return mp[i]; }
void Player::setMP(int i, int value) {
  mp[i] = value;
  if (mp[i] < 0) {
    mp[i] = 0;
  }
  if (mp[i] > maxMP[i]) {
    mp[i] = maxMP[i];
  }
}

int Player::getMaxHP(int i) const { return maxHP[i]; }
// Leaves the current HP as it is; the new maximum counts from the next setHP().
void Player::setMaxHP(int i, int value) { maxHP[i] = value; }
int Player::getMaxMP(int i) const { return maxMP[i]; }
void Player::setMaxMP(int i, int value) { maxMP[i] = value; }
int Player::getATK(int i) const { return atk[i]; }
void Player::setATK(int i, int value) { atk[i] = value; }
int Player::getDEF(int i) const { return def[i]; }
void Player::setDEF(int i, int value) { def[i] = value; }
std::string Player::getSpell(int i) const { return spell[i]; }
void Player::setSpell(int i, std::string s) { spell[i] = std::move(s); }
std::string Player::getName(int i) const { return name[i]; }
void Player::setName(int i, std::string s) { name[i] = std::move(s); }

bool Player::hasLivingMember() const {
  for (int i = 0; i < PARTY_SIZE; ++i) {
    if (hp[i] > 0) {
      return true;
    }
  }
  return false;
}

int Player::getEncounters() const { return encounters; }
void Player::setEncounters(int n) { encounters = n; }
int Player::getLevel() const { return level; }
int Player::getXP() const { return xp; }
int Player::getXPNeeded() const { return xpNeeded; }

// A single test and not a loop: levelUp() sets xp back to 0, so even a very large gain raises one
// level.
void Player::xpGain(int amount) {
  xp += amount;
  if (xp >= xpNeeded) {
    levelUp();
  }
}

// Also a full restore: HP and MP are refilled to the new maxima, which brings back members who
// were at 0 HP.
void Player::levelUp() {
  xp = 0;  // what went past xpNeeded is dropped
  xpNeeded *= XP_NEEDED_FACTOR;
  ++level;
  for (int i = 0; i < PARTY_SIZE; ++i) {
    maxHP[i] += LEVEL_HP;
    maxMP[i] += LEVEL_MP;
    hp[i] = maxHP[i];
    mp[i] = maxMP[i];
    atk[i] += LEVEL_ATK;
    def[i] += LEVEL_DEF;
  }
  // Equality, so the remark is made once, on reaching the level. In a battle won through xpGain()
  // this conversation is listed before the end-of-battle event arrives, and endBattle() relies on
  // that.
  if (level == kRemarkLevel) {
    new Dialogue(this, SCRIPT_LEVEL_REMARK, END_TO_FIELD);
  }
}

void Player::move(int dx, int dy) {
  const Position here = getPosition();
  const Position target(here.getX() + dx, here.getY() + dy);
  // A refused step still rolls, and nothing keeps the walker on the screen.
  WorldManager::getInstance()->moveObject(this, target);
  // Tests the square aimed at, not the position after the move. Returning here keeps an encounter
  // from starting on top of the goal conversation.
  if (target.getX() == kGoalX && target.getY() == kGoalY) {
    new Dialogue(this, SCRIPT_GOAL, END_TO_BOSS_BATTLE);  // the rival, then the boss battle
    return;
  }
  // A remainder below ENCOUNTER_CHANCE starts an encounter; any other ends the step here.
  if (rng.roll() % ENCOUNTER_ROLL >= ENCOUNTER_CHANCE) {
    return;
  }
  const int start = conversationFor(kBeforeBattle, encounters);
  if (start >= 0) {
    // The battle is not made here: the conversation creates it at its end marker, and its
    // constructor sets the mode.
    new Dialogue(this, start, END_TO_BATTLE);
  } else {
    // With no conversation to set it, the mode changes here; otherwise the arrows would go on
    // walking the party during the battle.
    mode = MODE_BATTLE;
    new Battle(this);
  }
}

void Player::kbd(EventKeyboard *e) {
  const int key = e->getKey();
  // Tested ahead of the mode, since the check below drops the other keys during battles and
  // conversations.
  if (key == QUIT_KEY) {
    GameManager::getInstance()->setGameOver(true);  // in every mode
    return;
  }
  if (mode != MODE_FIELD) {
    return;
  }
  switch (key) {
    case KEYCODE_UP:
      move(0, -1);
      break;
    case KEYCODE_DOWN:
      move(0, 1);
      break;
    case KEYCODE_LEFT:
      move(-1, 0);
      break;
    case KEYCODE_RIGHT:
      move(1, 0);
      break;
    default:
      break;
  }
}

void Player::addDialogue(Dialogue *dialogue) { dialogues.push_back(dialogue); }

// Searches by address and removes one entry, keeping the others in order.
void Player::removeDialogue(Dialogue *dialogue) {
  const auto listed = std::find(dialogues.begin(), dialogues.end(), dialogue);
  if (listed != dialogues.end()) {
    dialogues.erase(listed);
  }
}

int Player::getDialogueCount() const { return static_cast<int>(dialogues.size()); }

void Player::endBattle() {
  // A conversation made during the battle (the level-6 remark) keeps the field hidden.
  mode = dialogues.empty() ? MODE_FIELD : MODE_DIALOGUE;
  // For the first battle the count is still 0, which finds SCRIPT_AFTER_FIRST_BATTLE; only then
  // does it become 1. Raising it earlier would pick the second battle's conversation.
  const int start = conversationFor(kAfterBattle, encounters);
  if (start >= 0) {
    // Its constructor sets MODE_DIALOGUE over the mode chosen above, and END_TO_FIELD gives the
    // field back once no conversation is left.
    new Dialogue(this, start, END_TO_FIELD);
  }
  ++encounters;
}
