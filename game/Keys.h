#ifndef KEYS_H
#define KEYS_H

// The game's three letters, lower case only ('Q', 'X' and 'Z' do nothing).
// Not KEY_...: curses takes that prefix for its own macros.

// Ends the game from every screen; main gives it to the input manager, which
// lets it go ahead of every other key.
constexpr int QUIT_KEY = 'q';
constexpr int NEXT_KEY = 'x';    // instructions and back, the next line, a new game
constexpr int CHOOSE_KEY = 'z';  // starts a game; carries out the selected command row

#endif
