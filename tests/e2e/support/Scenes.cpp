/*
 * Turns a screen of characters into facts the tests can use. sceneOf names the scene from marks at
 * fixed positions; readBattle, readField and dialogueLine then pick out values, and make sense
 * only on the matching scene. Nothing is kept between calls, so each result describes just the
 * screen passed in.
 */
#include "Scenes.h"

#include <cstdio>

namespace e2e {

namespace {

std::string trimmed(std::string text) {
  // On an all-blank text the search gives npos, and npos + 1 is 0, so everything is erased.
  text.erase(text.find_last_not_of(' ') + 1);
  const size_t first = text.find_first_not_of(' ');
  return first == std::string::npos ? "" : text.substr(first);
}

bool dashes(const Screen &screen, int y) { return screen.row(y) == std::string(kColumns, '-'); }

const char *const kMonsterTop = "(.) (.)";

}  // namespace

const char *sceneName(Scene scene) {
  switch (scene) {
    case Scene::TitlePage:
      return "title page";
    case Scene::Instructions:
      return "instructions page";
    case Scene::Dialogue:
      return "conversation";
    case Scene::Field:
      return "field";
    case Scene::Battle:
      return "battle";
    case Scene::BossBattle:
      return "boss battle";
    case Scene::GameOver:
      return "game over";
    case Scene::Unknown:
      break;
  }
  return "unknown";
}

Scene sceneOf(const Screen &s) {
  if (dashes(s, 0) && dashes(s, 2)) {
    // The boss's picture starts at column 30, ordinary monsters' at 15 and 45, so this spot tells
    // the battles apart.
    if (s.text(30, 10, 7) == kMonsterTop) {
      return Scene::BossBattle;
    }
    return Scene::Battle;
  }
  if (dashes(s, 15) && s.text(74, 21, 3) == "|x|" && s.at(75, 20) == '-' && s.at(75, 22) == '-') {
    return Scene::Dialogue;
  }
  if (s.text(1, 1, 6) == "Level " && s.text(1, 2, 4) == "XP: ") {
    return Scene::Field;
  }
  if (s.text(23, 17, 14) == "'X' to restart") {
    return Scene::GameOver;
  }
  // The page's first text and its last: curses draws a frame from the top
  // down, so a look that finds both has the page whole.
  if (s.text(40, 3, 19) == "Press 'Z' to start!" &&
      s.text(29, 22, 46) == "(But with all the boring middle bits cut out!)") {
    return Scene::TitlePage;
  }
  if (s.text(2, 0, 9) == "Controls:") {
    return Scene::Instructions;
  }
  return Scene::Unknown;
}

BattleView readBattle(const Screen &s) {
  BattleView view;
  view.message = trimmed(s.row(1));
  int found = 0;
  for (int i = 0; i < 4; ++i) {
    Member &m = view.members[i];
    // Four panels of 15 columns, starting at 15, 30, 45 and 60.
    const int x = 15 + 15 * i;
    m.name = trimmed(s.text(x, 16, 15));
    // sscanf must fill both numbers to count, so four members with HP and MP give the 8 that a
    // valid view needs.
    found += std::sscanf(s.text(x, 17, 15).c_str(), "HP: %d/%d", &m.hp, &m.maxHP) == 2;
    found += std::sscanf(s.text(x, 18, 15).c_str(), "MP: %d/%d", &m.mp, &m.maxMP) == 2;
  }
  const std::string turnName = trimmed(s.text(0, 16, 8));
  for (int i = 0; i < 4; ++i) {
    // Without the test for empty, a blank turn label would match a member whose name is blank.
    if (!turnName.empty() && view.members[i].name == turnName) {
      view.turn = i;
    }
  }
  for (int row = 0; row < 3; ++row) {
    if (s.text(0, 18 + row, 4) == " -> ") {
      view.selection = row;
    }
  }
  view.spell = trimmed(s.text(4, 19, 11));
  // The boss counts as monster 0; either of its marks is enough.
  if (s.text(30, 10, 7) == kMonsterTop || s.text(30, 9, 7) == "|\\~~~/|") {
    view.monsterAlive[0] = true;
  } else {
    view.monsterAlive[0] = s.text(15, 10, 7) == kMonsterTop;
    view.monsterAlive[1] = s.text(45, 10, 7) == kMonsterTop;
  }
  if (s.at(18, 6) == '|' && s.at(18, 7) == 'V') {
    view.target = 0;
  } else if (s.at(48, 6) == '|' && s.at(48, 7) == 'V') {
    view.target = 1;
  }
  view.valid = found == 8 && view.turn >= 0 && view.selection >= 0;
  return view;
}

FieldView readField(const Screen &s) {
  FieldView view;
  // Validity rests on the headings alone; a missing '@' leaves x and y at their defaults.
  view.valid = std::sscanf(s.row(1).c_str(), " Level %d", &view.level) == 1 &&
               std::sscanf(s.row(2).c_str(), " XP: %d/%d", &view.xp, &view.xpNeeded) == 2;
  for (int y = 0; y < kRows; ++y) {
    const size_t x = s.row(y).find('@');
    if (x != std::string::npos) {
      view.x = static_cast<int>(x);
      view.y = y;
    }
  }
  return view;
}

std::string dialogueLine(const Screen &s) { return trimmed(s.row(18)); }

}  // namespace e2e
