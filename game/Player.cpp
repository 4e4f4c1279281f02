// PLACEHOLDER: replaced by the real scene.
#include "Player.h"
Player::Player() : xp(0), xpNeeded(10), level(1), mode(0), encounters(0), dialogueCount(0) {}
Player::~Player() {}
int Player::eventHandler(Event *) { return 0; }
void Player::draw() {}
