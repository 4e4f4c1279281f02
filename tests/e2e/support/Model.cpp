// The party's and the battles' rules as a player reads them off the screen,
// every number typed out here again on purpose. This is an oracle: were it to
// include game/Balance.h or read any other constant of the game's, a wrong
// number in the game would be the model's too, and no test would see it. A
// change to the balance is made twice, there and here, and the two must agree.
#include "Model.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

namespace e2e {

namespace {

const char *const kNames[4] = {"Brant", "Corin", "Maelis", "Tamsin"};
const char *const kSpells[4] = {"Strike", "Rejuvenate", "Eruption", "Heal"};

// Draws since the generator was last seeded with 10, to look ahead.
int drawn = 0;

int draw() {
  ++drawn;
  return std::rand();
}

int roll(int modulo) { return draw() % modulo; }

std::string hitFor(const std::string &who, int damage) {
  return who + " was hit for " + std::to_string(damage) + " damage";
}

}  // namespace

PartyModel::PartyModel() {
  const int startHP[4] = {100, 150, 75, 75};
  const int startMP[4] = {0, 0, 50, 50};
  const int startATK[4] = {20, 10, 5, 5};
  const int startDEF[4] = {10, 20, 5, 5};
  for (int i = 0; i < 4; ++i) {
    hp[i] = maxHP[i] = startHP[i];
    mp[i] = maxMP[i] = startMP[i];
    atk[i] = startATK[i];
    def[i] = startDEF[i];
  }
}

void PartyModel::setHP(int i, int value) { hp[i] = std::min(std::max(value, 0), maxHP[i]); }

void PartyModel::setMP(int i, int value) { mp[i] = std::min(std::max(value, 0), maxMP[i]); }

bool PartyModel::anyAlive() const { return hp[0] > 0 || hp[1] > 0 || hp[2] > 0 || hp[3] > 0; }

void PartyModel::xpGain(int amount) {
  xp += amount;
  if (xp < xpNeeded) {
    return;
  }
  xp = 0;
  xpNeeded *= 2;
  ++level;
  for (int i = 0; i < 4; ++i) {
    maxHP[i] += 10;
    maxMP[i] += 10;
    hp[i] = maxHP[i];
    mp[i] = maxMP[i];
    atk[i] += 5;
    def[i] += 5;
  }
}

BattleModel::BattleModel(PartyModel *party, bool boss) : party_(party), boss_(boss) {
  std::srand(10);
  drawn = 0;
  message_ = boss ? "Creature of Darkness partially emerges from the shadows" : "Monsters Appear";
  monsterHP_[0] = boss ? 1000 : 175;
  monsterHP_[1] = boss ? 0 : 175;
}

void BattleModel::key(const std::string &key) {
  if (end_ != End::None) {
    return;
  }
  if (key == "Up") {
    selection_ = selection_ == 0 ? 2 : selection_ - 1;
  } else if (key == "Down") {
    selection_ = selection_ == 2 ? 0 : selection_ + 1;
  } else if (key == "Left" && !boss_) {
    changeTarget(-1);
  } else if (key == "Right" && !boss_) {
    changeTarget(1);
  } else if (key == "z") {
    if (selection_ == 0) {
      attackCommand();
    } else if (selection_ == 1) {
      spellCommand();
    } else if (boss_) {
      message_ = "You can't run from a trainer battle!";
    } else {
      end_ = End::Ran;
    }
  }
}

void BattleModel::hitMonster(int monster, int damage, const std::string &message) {
  const int before = monsterHP_[monster];
  message_ = message;
  monsterHP_[monster] -= damage;
  if (boss_) {
    if (before > 500 && monsterHP_[monster] < 500) {
      message_ = "This isn't even my final form!";
    }
  } else if (monsterHP_[target_] <= 0) {
    changeTarget(1);
  }
}

void BattleModel::victoryTest() {
  const bool won = boss_ ? monsterHP_[0] <= 0 : monsterHP_[0] <= 0 && monsterHP_[1] <= 0;
  if (won && end_ == End::None) {
    party_->xpGain(10);
    end_ = End::Victory;
  }
}

void BattleModel::attackCommand() {
  const int m = turn_;
  const int t = target_;
  const int defence = boss_ ? 20 : 7;
  const int damage = std::max(0, party_->atk[m] + roll(5) - defence);
  hitMonster(
      t, damage,
      hitFor(boss_ ? "Creature of Darkness of" : "Slailangle " + std::to_string(t + 1), damage));
  victoryTest();
  nextTurn();
}

void BattleModel::spellCommand() {
  const int m = turn_;
  if (party_->mp[m] < 10) {
    message_ = "Not Enough MP";
    return;
  }
  party_->setMP(m, party_->mp[m] - 10);
  const std::string spell = kSpells[m];
  if (spell == "Strike" || (boss_ && spell == "Eruption")) {
    const int damage = 2 * party_->atk[m] + roll(5);
    hitMonster(target_, damage,
               hitFor(boss_ ? "Creature of Darkness" : "Slailangle " + std::to_string(target_ + 1),
                      damage));
    victoryTest();
  } else if (spell == "Eruption") {
    const int damage = 2 * party_->atk[m] + roll(5);
    message_ = "Both Slailangles were hit for " + std::to_string(damage) + " damage";
    monsterHP_[0] -= damage;
    monsterHP_[1] -= damage;
    if (monsterHP_[target_] <= 0) {
      changeTarget(1);
    }
    victoryTest();
  } else if (spell == "Rejuvenate") {
    for (int i = 0; i < 4; ++i) {
      if (i != m) {
        party_->setMP(i, party_->mp[i] + 10);
      }
    }
    message_ = "Corin restored the party's MP!";
  } else if (spell == "Heal") {
    for (int i = 0; i < 4; ++i) {
      party_->setHP(i, party_->hp[i] + 10);
    }
    message_ = "Tamsin healed the party!";
  }
  nextTurn();
}

void BattleModel::changeTarget(int direction) {
  target_ += direction > 0 ? 1 : -1;
  if (target_ == 0 && !monsterAlive(0) && monsterAlive(1)) {
    target_ = 1;
  } else if (target_ == 1 && !monsterAlive(1) && monsterAlive(0)) {
    target_ = 0;
  }
  if (target_ < 0) {
    target_ = monsterAlive(1) ? 1 : 0;
  }
  if (target_ > 1) {
    target_ = monsterAlive(0) ? 0 : 1;
  }
}

void BattleModel::nextTurn() {
  const int last = boss_ ? 4 : 5;
  while (true) {
    turn_ = turn_ + 1 > last ? 0 : turn_ + 1;
    if (turn_ <= 3) {
      if (party_->hp[turn_] <= 0 && party_->anyAlive()) {
        continue;
      }
      return;
    }
    const int k = turn_ - 4;
    if (monsterAlive(k)) {
      monsterAction(k);
      return;  // the action passes the turn on itself
    }
  }
}

void BattleModel::monsterAction(int k) {
  const int victim = roll(4);
  if (party_->hp[victim] > 0) {
    const int damage = std::max(0, (boss_ ? 50 : 30) + roll(5) - party_->def[victim]);
    message_ = hitFor(kNames[victim], damage);
    party_->setHP(victim, party_->hp[victim] - damage);
    if (!party_->anyAlive() && end_ == End::None) {
      end_ = End::Wipe;
    }
  }
  (void)k;
  nextTurn();
}

::testing::AssertionResult BattleModel::matches(const BattleView &v, const Screen &s) const {
  std::ostringstream diff;
  if (v.message != message_) {
    diff << "message \"" << v.message << "\", expected \"" << message_ << "\"\n";
  }
  if (v.turn != turn_) {
    diff << "turn of member " << v.turn << ", expected " << turn_ << "\n";
  }
  if (v.selection != selection_) {
    diff << "selection " << v.selection << ", expected " << selection_ << "\n";
  }
  if (turn_ <= 3 && v.spell != kSpells[turn_]) {
    diff << "spell row \"" << v.spell << "\", expected \"" << kSpells[turn_] << "\"\n";
  }
  for (int i = 0; i < 4; ++i) {
    const Member &m = v.members[i];
    if (m.name != kNames[i] || m.hp != party_->hp[i] || m.maxHP != party_->maxHP[i] ||
        m.mp != party_->mp[i] || m.maxMP != party_->maxMP[i]) {
      diff << m.name << " HP " << m.hp << "/" << m.maxHP << " MP " << m.mp << "/" << m.maxMP
           << ", expected " << kNames[i] << " HP " << party_->hp[i] << "/" << party_->maxHP[i]
           << " MP " << party_->mp[i] << "/" << party_->maxMP[i] << "\n";
    }
  }
  if (boss_) {
    // Above 500 the partial form, down to 1 the full form, then nothing.
    const bool partial = monsterHP_[0] > 500;
    const bool full = monsterHP_[0] > 0 && !partial;
    if ((s.text(30, 10, 7) == "(.) (.)") != (partial || full) ||
        (s.text(30, 9, 7) == "|\\~~~/|") != full) {
      diff << "the boss's picture, expected "
           << (partial ? "the partial form"
               : full  ? "the full form"
                       : "none")
           << " at HP " << monsterHP_[0] << "\n";
    }
  } else {
    for (int k = 0; k < 2; ++k) {
      if (v.monsterAlive[k] != monsterAlive(k)) {
        diff << "monster " << k + 1 << (v.monsterAlive[k] ? " drawn" : " not drawn") << ", its HP "
             << monsterHP_[k] << "\n";
      }
    }
    const int marker = monsterAlive(target_) ? target_ : -1;
    if (v.target != marker) {
      diff << "target marker over monster " << v.target + 1 << ", expected " << marker + 1
           << " (0: none)\n";
    }
  }
  if (diff.str().empty()) {
    return ::testing::AssertionSuccess();
  }
  return ::testing::AssertionFailure() << diff.str() << s.picture();
}

::testing::AssertionResult fightChecked(GameTerminal &game, const Policy &policy, PartyModel *party,
                                        Scene *after, int maxCommands) {
  BattleModel model(party, sceneOf(game.screen()) == Scene::BossBattle);
  return fightChecked(game, policy, model, after, maxCommands);
}

::testing::AssertionResult fightChecked(GameTerminal &game, const Policy &policy,
                                        BattleModel &model, Scene *after, int maxCommands) {
  Screen s = game.screen();
  ::testing::AssertionResult first = model.matches(readBattle(s), s);
  if (!first) {
    return ::testing::AssertionFailure() << "as the fight goes on from here:\n" << first.message();
  }
  for (int commands = 0; commands < maxCommands; ++commands) {
    const BattleView view = readBattle(s);
    const Choice choice = policy(view);
    // The same keys as `choose`, one by one, each checked.
    std::vector<std::string> keys;
    int target = view.target;
    for (int tries = 0; tries < 2 && choice.target >= 0 && target >= 0 && target != choice.target &&
                        view.monsterAlive[choice.target];
         ++tries) {
      keys.push_back(choice.target > target ? "Right" : "Left");
      target = choice.target;
    }
    const int ups = (view.selection - choice.command + 3) % 3;
    if (ups == 1) {
      keys.push_back("Up");
    } else if (ups == 2) {
      keys.push_back("Down");
    }
    keys.push_back("z");
    for (const std::string &k : keys) {
      model.key(k);
      s = game.step(k);
      if (model.end() != BattleModel::End::None) {
        break;
      }
      ::testing::AssertionResult same = model.matches(readBattle(s), s);
      if (!same) {
        return ::testing::AssertionFailure()
               << "after " << k << " (command " << commands + 1 << "):\n"
               << same.message();
      }
    }
    if (model.end() != BattleModel::End::None) {
      s = game.settle(s);
      *after = sceneOf(s);
      const bool wiped = *after == Scene::GameOver;
      const bool expectWipe = model.end() == BattleModel::End::Wipe;
      if (wiped != expectWipe || *after == Scene::Battle || *after == Scene::BossBattle) {
        return ::testing::AssertionFailure()
               << "the battle should have ended in "
               << (expectWipe                             ? "a party wipe"
                   : model.end() == BattleModel::End::Ran ? "an escape"
                                                          : "a victory")
               << "; the screen:\n"
               << s.picture();
      }
      return ::testing::AssertionSuccess();
    }
    const Scene scene = sceneOf(s);
    if (scene != Scene::Battle && scene != Scene::BossBattle) {
      *after = scene;
      return ::testing::AssertionFailure() << "the battle ended, the model expected it to go on\n"
                                           << s.picture();
    }
  }
  return ::testing::AssertionFailure()
         << "the battle lasted more than " << maxCommands << " commands";
}

bool encounterRoll() { return roll(100) < 20; }

int peekRoll(int ahead) {
  std::srand(10);
  int value = 0;
  for (int i = 0; i < drawn + ahead; ++i) {
    value = std::rand();
  }
  std::srand(10);
  for (int i = 0; i < drawn; ++i) {
    std::rand();
  }
  return value;
}

}  // namespace e2e
