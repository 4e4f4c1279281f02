/*
 * Plays the game through its screen: each function looks at what is shown, sends a key, and
 * decides the next one from the screen that comes back. startNewGame leads through the
 * conversation to the field, walkUntilEncounter paces there until another scene appears, and fight
 * repeats a policy's choices through choose until the battle is gone. Loops are bounded, so a game
 * that stops responding as expected gives a failure with an explanation and not an endless test.
 */
#include "Play.h"

namespace e2e {

namespace {

bool isScene(const Screen &s, Scene scene) { return sceneOf(s) == scene; }

}  // namespace

::testing::AssertionResult startNewGame(GameTerminal &game) {
  ::testing::AssertionResult onTitle = game.waitFor(
      [](const Screen &s) {
        // Either page will do, since 'z' is expected to start the game from both.
        return isScene(s, Scene::TitlePage) || isScene(s, Scene::Instructions);
      },
      "the title screen");
  if (!onTitle) {
    return onTitle;
  }
  Screen s = game.step("z");
  if (!isScene(s, Scene::Dialogue)) {
    return ::testing::AssertionFailure() << "'z' did not start the opening conversation\n"
                                         << s.picture();
  }
  ::testing::AssertionResult talked = finishConversation(game);
  if (!talked) {
    return talked;
  }
  return game.waitFor([](const Screen &shown) { return isScene(shown, Scene::Field); },
                      "the field");
}

::testing::AssertionResult finishConversation(GameTerminal &game, std::vector<std::string> *lines) {
  Screen s = game.screen();
  // Off a conversation this loop does not run, and the call succeeds without adding lines.
  for (int i = 0; i < 50 && isScene(s, Scene::Dialogue); ++i) {
    if (lines != nullptr) {
      lines->push_back(dialogueLine(s));
    }
    const Screen before = s;
    s = game.step("x");
    // An unchanged screen means the key had no effect, so the failure comes at once and not after
    // 50 presses.
    if (s == before) {
      return ::testing::AssertionFailure() << "'x' did not move the conversation on\n"
                                           << s.picture();
    }
  }
  if (isScene(s, Scene::Dialogue)) {
    return ::testing::AssertionFailure() << "the conversation never ended\n" << s.picture();
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult walkUntilEncounter(GameTerminal &game, int *steps, int maxSteps) {
  Screen s = game.screen();
  FieldView field = readField(s);
  if (!isScene(s, Scene::Field) || !field.valid) {
    return ::testing::AssertionFailure() << "not on the field\n" << s.picture();
  }
  int direction = field.x < 60 ? 1 : -1;
  for (int taken = 0; taken < maxSteps; ++taken) {
    // Turning back at column 60 keeps the walk short of the goal, which the new field's picture
    // shows in column 75.
    if (field.x >= 60) {
      direction = -1;
    } else if (field.x <= 0) {
      direction = 1;
    }
    const int x = field.x;
    const int y = field.y;
    s = game.step(direction > 0 ? "Right" : "Left");
    // Counted before the scene is looked at, so the step that meets the encounter is included. The
    // caller's value is added to, not reset.
    if (steps != nullptr) {
      ++*steps;
    }
    if (!isScene(s, Scene::Field)) {
      return ::testing::AssertionSuccess();
    }
    field = readField(s);
    // A step must move exactly one column and stay on its row: from (10,20) to the right, only
    // (11,20) passes.
    if (field.x != x + direction || field.y != y) {
      return ::testing::AssertionFailure() << "a step from (" << x << "," << y << ") to the "
                                           << (direction > 0 ? "right" : "left") << " ended at ("
                                           << field.x << "," << field.y << ")\n"
                                           << s.picture();
    }
  }
  return ::testing::AssertionFailure() << "no encounter in " << maxSteps << " steps";
}

// Reads the screen again after each arrow, so the next key rests on where the marker or selection
// really went. A dead or unset target is not aimed at, and 'z' then strikes wherever the marker
// is.
Screen choose(GameTerminal &game, const BattleView &view, Choice choice) {
  Screen s = game.screen();
  BattleView now = view;
  // Aim: each arrow moves the marker to the other monster if it lives.
  for (int tries = 0; tries < 2 && choice.target >= 0 && now.target >= 0 &&
                      now.target != choice.target && now.monsterAlive[choice.target];
       ++tries) {
    s = game.step(choice.target > now.target ? "Right" : "Left");
    now = readBattle(s);
  }
  for (int tries = 0; tries < 3 && now.selection != choice.command; ++tries) {
    // Down from Run wraps to Attack, so Down is never the long way round twice.
    const bool up = (now.selection - choice.command + 3) % 3 == 1;
    s = game.step(up ? "Up" : "Down");
    now = readBattle(s);
  }
  return game.step("z");
}

::testing::AssertionResult fight(GameTerminal &game, const Policy &policy, Scene *after,
                                 int maxCommands) {
  Screen s = game.screen();
  for (int i = 0; i < maxCommands; ++i) {
    const Scene scene = sceneOf(s);
    if (scene != Scene::Battle && scene != Scene::BossBattle) {
      *after = scene;
      return ::testing::AssertionSuccess();
    }
    const BattleView view = readBattle(s);
    // Policies index members by turn, so an unreadable screen must not reach them.
    if (!view.valid) {
      return ::testing::AssertionFailure() << "cannot read the battle screen\n" << s.picture();
    }
    s = choose(game, view, policy(view));
  }
  return ::testing::AssertionFailure()
         << "the battle lasted more than " << maxCommands << " commands\n"
         << s.picture();
}

// Needs a turn from 0 to 3. The target stays -1, leaving the aim to the marker.
Choice winningMove(const BattleView &v) {
  const Member &me = v.members[v.turn];
  int missing = 0;
  for (const Member &m : v.members) {
    missing += m.maxHP - m.hp;
  }
  Choice c;
  switch (v.turn) {
    case 0:  // Brant: Strike while he has the MP
      c.command = me.mp >= 10 ? kSpell : kAttack;
      break;
    case 1:  // Corin: gives the casters their MP back
      c.command = me.mp >= 10 && (v.members[2].mp < 10 || v.members[3].mp < 10) ? kSpell : kAttack;
      break;
    case 2:  // Maelis: Eruption
      c.command = me.mp >= 10 ? kSpell : kAttack;
      break;
    default:  // Tamsin: Heal when the party is hurt
      // Missing HP is summed over the party: 20 lost by Brant and 20 by Maelis reach 40, the most
      // that one Heal of 10 each can restore.
      c.command = me.mp >= 10 && missing >= 40 ? kSpell : kAttack;
      break;
  }
  return c;
}

Choice losingMove(const BattleView &v) {
  Choice c;
  c.command = kAttack;
  // Turns 0 and 2 aim at monster 0, turns 1 and 3 at monster 1.
  c.target = v.turn % 2;
  return c;
}

}  // namespace e2e
