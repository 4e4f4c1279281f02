/*
 * Holds expected screens as plain text, row by row from the top, for comparison with what the
 * terminal shows. Whole screens are constants, while a conversation's lower rows are built around
 * the line being spoken. Positions carry meaning: the rows and columns here are the ones by which
 * sceneOf, readField and dialogueLine find their way, so a change of layout has to be made in both
 * places.
 */
#ifndef PICTURES_H
#define PICTURES_H

#include <string>

// Screens of the game as a player sees them, for the tests to compare with.
namespace e2e {

// The line break right after the opening parenthesis is part of the string, so row 0 of the screen
// is the literal's second line; the last row ends without a break. Inside a raw string everything
// counts, so a note or an indent added there would become part of the picture. Blanks at the end
// of a row are left out.
inline const char *const kInstructionsPage = R"(
  Controls:
   Field:
    Arrows to move                                You: @
   Battle:                                        Goal: X
    Left and Right to change target
    Up and Down to change selection               'Z' to start
    'Z' to choose selection                       'X' to return to title
   Dialogue:

    'X' to advance
  Goal:
   Make your way to the base of the flagpole for your fight with Varek.
   Enemies will appear as random encounters along the way
   and fighting them allows you to level up for the final battle

  Characters:
   Brant: The strongest of the group, he deals lots of damage
    Power: Strike hits with double attack power for an MP cost
   Corin: The toughest of the group, he can take a lot of hits
    Power: Rejuvenate restores the party's MP at the cost of his own
   Maelis: A dark mage, focused on hurting many enemies at once
    Power: Eruption hits with all enemies and deals extra damage for an MP cost
   Tamsin: A healer who just wants to help
    Power: Heal heals the entire party for an MP cost)";

// A new game's field, once the opening conversation is over.
inline const char *const kNewField = R"(

 Level 1
 XP: 0/10







                                                                          <|
                                                                           |
                                                                           |
                                                                           |
                                                                          X|





@)";

// The first line of the opening conversation, the whole screen.
inline const char *const kOpeningFirstLine = R"(















--------------------------------------------------------------------------------


Brant: We gotta hurry, it's almost 3:00 p.m.

                                                                           -
                                                                          |x|
                                                                           -)";

// Any line of a conversation: the rule, the line and the key cap, rows 15 to 22.
inline std::string conversationRows(const std::string &line) {
  // The first break stands for the start of row 15, as in the whole-screen pictures. Three breaks
  // after the rule put the line on row 18, two more put the cap's top on row 20, with its dashes
  // in column 75 and "|x|" from column 74. The line goes in as given, neither padded nor wrapped.
  return "\n" + std::string(80, '-') +
         "\n"
         "\n"
         "\n" +
         line +
         "\n"
         "\n"
         "                                                                           -\n"
         "                                                                          |x|\n"
         "                                                                           -";
}

// The game-over screen, the whole screen.
inline const char *const kGameOver = R"(
               ####################################
               ###      ##      ##  ##  ##      ###
               ###  ######  ##  ##      ##  #######
               ###  #   ##      ## #  # ##     ####
               ###  ##  ##  ##  ## #### ##  #######
               ###      ##  ##  ## #### ##      ###
               ####################################


               ####################################
               ###      ## #### ##      ##     ####
               ###  ##  ## #### ##  ######   #  ###
               ###  ##  ### ## ###     ###     ####
               ###  ##  ### ## ###  ######  ##  ###
               ###      ####  ####      ##  ##  ###
               ####################################

                       'X' to restart
                         'Q' to quit)";

}  // namespace e2e

#endif
