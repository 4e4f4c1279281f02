#ifndef PLAY_H
#define PLAY_H

#include <functional>
#include <string>
#include <vector>

#include "GameTerminal.h"
#include "Scenes.h"

// A player that reads the screen and answers with keys, one at a time,
// waiting for each key's effect before the next.
namespace e2e {

// From the title page: 'z', then the opening conversation; ends on the field.
::testing::AssertionResult startNewGame(GameTerminal &game);

// Presses 'x' while a conversation is on screen. The lines shown, in order,
// are appended to `lines` if given.
::testing::AssertionResult finishConversation(GameTerminal &game,
                                              std::vector<std::string> *lines = nullptr);

// Walks the field back and forth along its row, away from the goal, until
// something else than the field comes up (an encounter). `steps` counts the
// steps taken.
::testing::AssertionResult walkUntilEncounter(GameTerminal &game, int *steps = nullptr,
                                              int maxSteps = 400);

enum Command { kAttack = 0, kSpell = 1, kRun = 2 };

struct Choice {
  int command = kAttack;
  int target = -1;  // the monster to aim at first, -1 for wherever the marker is
};
using Policy = std::function<Choice(const BattleView &)>;

// Aims, moves the selection to the command and presses 'z'. Returns the
// screen once the command has taken effect.
Screen choose(GameTerminal &game, const BattleView &view, Choice choice);

// Plays a battle or boss battle with the policy until it is over; returns
// the scene that follows it.
::testing::AssertionResult fight(GameTerminal &game, const Policy &policy, Scene *after,
                                 int maxCommands = 2000);

// The policy that wins the game: Maelis's Eruption while she has the MP,
// Tamsin heals a hurt party, Brant strikes, Corin gives MP back, else Attack.
Choice winningMove(const BattleView &view);
// Loses on purpose: everyone attacks, spreading the blows over both
// monsters so that neither dies before the party.
Choice losingMove(const BattleView &view);

}  // namespace e2e

#endif
