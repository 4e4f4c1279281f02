/*
 * Shows a stretch of one shared script, a line at a time, and hands the game to its next scene at
 * the end marker. The constructor puts the party in MODE_DIALOGUE and joins its list; each
 * NEXT_KEY then runs kbd(), advance() and, at a marker, finish(). That calls handOver(), which
 * leaves the list before it picks the next mode and scene. Party and conversation point at each
 * other, so whichever goes first must clear the other's pointer: handOver() and the destructor do
 * it from this side, detachPlayer() serves the party's side.
 */
#include "Dialogue.h"

#include <iterator>

#include "Battle.h"
#include "BossBattle.h"
#include "EventKeyboard.h"
#include "GraphicsManager.h"
#include "Keys.h"
#include "Player.h"
#include "TitleScreen.h"
#include "WorldManager.h"

namespace {

// Must match the marker entries in kScript letter for letter, since both the build checks and
// advance() compare text.
constexpr const char *kEndMarker = "endPoint";

// The whole story. A conversation runs from its start to the next end marker.
constexpr const char *kScript[] = {
    "Brant: We gotta hurry, it's almost 3:00 p.m.",
    "Corin: I can't believe you're actually going to fight this guy.",
    "Brant: Of course I am. Now let's go, the flagpole is right over there.",
    "Tamsin: Are we even allowed to be here?",
    "Tamsin: I've heard this field is owned by the king.",
    "Maelis: Of course we're ****ing allowed on this ****ing field.",
    "Maelis: I'm tired of ****ing chatting, I want to go ****ing fight!",
    "endPoint",
    "Brant: Why can't we move?",
    "Corin: Random encounter!",
    "endPoint",
    "Brant: So, we can move again right?",
    "Maelis: Of course we can ****ing move again.",
    "endPoint",
    "Brant: Oh no, not again.",
    "endPoint",
    "Brant: I think I'm getting kind of used to these.",
    "endPoint",
    "Brant: Oh my God, I'm so sick of these random encounters. This is so not fair.",
    "Maelis: Life's not ****ing fair.",
    "Corin: It's okay, we'll be way over leveled for our fight at the flagpole.",
    "endPoint",
    "Brant: Yeah, we're definetly over leveled.",
    "endPoint",
    "Brant: Aww, c'mon.",
    "endPoint",
    "Brant: Enough is enough.",
    "Maelis: I've had enough of these mother ****ing random encounters",
    "Maelis: on this mother ****ing field.",
    "endPoint",
    "Varek: So, you actually decided to show up.",
    "Brant: I wouldn't miss an opportunity to kick your ass.",
    "Varek: I'm afraid you won't have that chance.",
    "Varek: Come forth, my creature of Darkness.",
    "endPoint",
    "Boss: This isn't even my final form!",
    "endPoint",
    "Varek: My pet! Nooooo!",
    "endPoint",
    "Narrator: And then they kicked his ass.",
    "Narrator: The End.",
    "endPoint",
};

// The constructor's copy loop and the script member are sized by SCRIPT_LENGTH, so a line added to
// or taken from the table must change the constant too.
static_assert(std::size(kScript) == SCRIPT_LENGTH, "SCRIPT_LENGTH is the script's length");

// Compares the text by hand so that it can run inside static_assert. Both pointers move while the
// letters agree, and the line matches only if both stop on the terminator: "endPoint" does, while
// "end" stops at '\0' against 'P' and fails.
constexpr bool isEndMarker(const char *line) {
  const char *marker = kEndMarker;
  while (*line != '\0' && *line == *marker) {
    ++line;
    ++marker;
  }
  return *line == *marker;
}

// A named start opens a conversation: it stands right after an end marker
// (or first), on a line of its own, and an end marker follows it somewhere.
constexpr bool opensConversation(int start) {
  // The range test comes first and start == 0 goes before the look back, so entry -1 is never
  // read. For start 8, entry 7 is a marker and entry 8 is a spoken line, so it passes.
  return start >= 0 && start < SCRIPT_LENGTH && (start == 0 || isEndMarker(kScript[start - 1])) &&
         !isEndMarker(kScript[start]);
}
// With a marker as the last entry, every valid start has one somewhere after it, and that is where
// its conversation stops.
static_assert(isEndMarker(kScript[SCRIPT_LENGTH - 1]), "the script ends with an end marker");
// One assertion per start, so that a failed build names the constant that has shifted.
static_assert(opensConversation(SCRIPT_OPENING), "SCRIPT_OPENING");
static_assert(opensConversation(SCRIPT_BEFORE_FIRST_BATTLE), "SCRIPT_BEFORE_FIRST_BATTLE");
static_assert(opensConversation(SCRIPT_AFTER_FIRST_BATTLE), "SCRIPT_AFTER_FIRST_BATTLE");
static_assert(opensConversation(SCRIPT_BEFORE_SECOND_BATTLE), "SCRIPT_BEFORE_SECOND_BATTLE");
static_assert(opensConversation(SCRIPT_AFTER_SECOND_BATTLE), "SCRIPT_AFTER_SECOND_BATTLE");
static_assert(opensConversation(SCRIPT_BEFORE_ELEVENTH_BATTLE), "SCRIPT_BEFORE_ELEVENTH_BATTLE");
static_assert(opensConversation(SCRIPT_LEVEL_REMARK), "SCRIPT_LEVEL_REMARK");
static_assert(opensConversation(SCRIPT_BEFORE_TWENTY_FIRST_BATTLE),
              "SCRIPT_BEFORE_TWENTY_FIRST_BATTLE");
static_assert(opensConversation(SCRIPT_AFTER_TWENTY_FIRST_BATTLE),
              "SCRIPT_AFTER_TWENTY_FIRST_BATTLE");
static_assert(opensConversation(SCRIPT_GOAL), "SCRIPT_GOAL");
static_assert(opensConversation(SCRIPT_CLOSING), "SCRIPT_CLOSING");

// Layout, relative to the conversation's position.
constexpr int kRuleRow = 15;
constexpr int kRuleLength = 100;  // wider than the terminal: the rule fills its row
constexpr int kLineRow = 18;
constexpr int kKeyCapX = 75;
constexpr int kKeyCapRow = 21;  // the 'x'; dashes above and below, bars either side

}  // namespace

// The start is taken as given: the build checks cover the named constants, not a number passed in
// directly. Joining the list lets the party detach this conversation if the party is deleted
// first.
Dialogue::Dialogue(Player *party, int start, int action)
    : index(start), endAction(action), player(party) {
  for (int i = 0; i < SCRIPT_LENGTH; ++i) {
    script[i] = kScript[i];
  }
  player->setMode(MODE_DIALOGUE);
  player->addDialogue(this);
}

// The pointer is already null after handOver() or detachPlayer(). Otherwise the conversation is
// going early and must take itself off the list, or the party would keep a pointer to a deleted
// object.
Dialogue::~Dialogue() {
  if (player != nullptr) {
    player->removeDialogue(this);
  }
}

int Dialogue::eventHandler(Event *event) {
  if (event->getType() == KEYBOARD_EVENT) {
    // The cast relies on the type string just tested: KEYBOARD_EVENT has to mean an EventKeyboard.
    kbd(static_cast<EventKeyboard *>(event));
    return 1;
  }
  return 0;
}

void Dialogue::draw() {
  const GraphicsManager *const graphics = GraphicsManager::getInstance();
  const int x = getPosition().getX();
  const int y = getPosition().getY();
  graphics->drawString(Position(x, y + kRuleRow), std::string(kRuleLength, '-'), LEFT_JUSTIFIED,
                       COLOUR_WHITE);
  graphics->drawString(Position(x, y + kLineRow), script[index], LEFT_JUSTIFIED, COLOUR_WHITE);
  graphics->drawCh(Position(x + kKeyCapX, y + kKeyCapRow - 1), '-', COLOUR_WHITE);
  // Drawn from NEXT_KEY itself, so the picture follows the key if it is changed.
  graphics->drawCh(Position(x + kKeyCapX, y + kKeyCapRow), static_cast<char>(NEXT_KEY),
                   COLOUR_WHITE);
  graphics->drawCh(Position(x + kKeyCapX, y + kKeyCapRow + 1), '-', COLOUR_WHITE);
  graphics->drawCh(Position(x + kKeyCapX - 1, y + kKeyCapRow), '|', COLOUR_WHITE);
  graphics->drawCh(Position(x + kKeyCapX + 1, y + kKeyCapRow), '|', COLOUR_WHITE);
}

void Dialogue::kbd(EventKeyboard *event) {
  if (event->getKey() == NEXT_KEY) {
    advance();
  }
}

// The index moves before the test, so the marker is never left as a line to read. The opening
// starts at 0 and has seven lines; the seventh press reaches entry 7, the marker, and finishes.
void Dialogue::advance() {
  ++index;
  // The entry is a std::string, so this compares characters and not addresses.
  if (script[index] == kEndMarker) {
    finish();
  }
}

int Dialogue::getIndex() const { return index; }

// Called from the party's destructor. Afterwards finish() skips the hand-over and the destructor
// leaves the list alone.
void Dialogue::detachPlayer() { player = nullptr; }

// The entry is not range-checked; the caller keeps it within the table.
const char *Dialogue::scriptLine(int entry) { return kScript[entry]; }

void Dialogue::finish() {
  // Kept in a local because handOver() nulls the member, and the party may still have to be marked
  // below.
  Player *const party = player;
  // With the party gone there is nothing left to hand over to.
  const bool partyEnds = party != nullptr && handOver(party);
  WorldManager *const world = WorldManager::getInstance();
  world->mark_for_delete(this);  // whatever the end action
  if (partyEnds) {
    world->mark_for_delete(party);
  }
}

bool Dialogue::handOver(Player *party) {
  // Leave the party's list first: a finished conversation no longer counts as
  // running, and from here on it never touches the party again, whatever is
  // deleted first.
  party->removeDialogue(this);
  player = nullptr;

  // The return value tells finish() whether the party goes too; only the title screen ends it.
  switch (endAction) {
    case END_TO_BATTLE:
      // The mode is set here because no conversation will set it: the battle takes over the screen
      // from this one.
      party->setMode(MODE_BATTLE);
      new Battle(party);
      return false;
    case END_TO_BOSS_BATTLE:
      party->setMode(MODE_BATTLE);
      new BossBattle(party);
      return false;
    case END_TO_TITLE:
      new TitleScreen;
      return true;
    case END_TO_FIELD:
    default:  // an unknown action still leaves the party a scene: the field
      // This conversation is already off the list, so the count covers the others. If the level
      // remark and an after-battle conversation are both running, the first to end sees 1 and
      // leaves the mode alone; the last sees 0 and brings back the field.
      if (party->getDialogueCount() == 0) {
        party->setMode(MODE_FIELD);
      }
      return false;
  }
}
