// The content rating that the software centres show parents, kept true to
// what the game shows. Every text a player meets is a string of game/: the
// conversations' script, the battles' messages, the title and game-over
// screens. The rules below read those texts for what the rating's scheme,
// OARS, rates, each with OARS's own words for the level it calls for; the
// rating in data/wildjog.metainfo.xml.in must give each attribute the
// highest level its rules find, and rate nothing that no rule finds.
#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "Dialogue.h"

namespace {

const char *const kLevels[] = {"none", "mild", "moderate", "intense"};

int levelOf(const std::string &name) {
  const auto found = std::find(std::begin(kLevels), std::end(kLevels), name);
  return found == std::end(kLevels) ? -1 : static_cast<int>(found - std::begin(kLevels));
}

// A level, where each pattern is found in some text (case aside).
struct Rule {
  const char *attribute;
  const char *level;
  std::vector<const char *> patterns;
};

const Rule kRules[] = {
    // violence-cartoon, moderate: "Cartoon characters in aggressive conflict":
    // the party and the monsters, drawn in characters, hit each other.
    {"violence-cartoon", "moderate", {R"(\bwas hit for\b)"}},
    // violence-fantasy, moderate: "Characters in aggressive conflict easily
    // distinguishable from reality": the hits fall on monsters and on a
    // creature called up from darkness.
    {"violence-fantasy",
     "moderate",
     {R"(\bwas hit for\b)", R"(\bSlailangle|Creature of Darkness)"}},
    // violence-bloodshed, mild: "Unrealistic bloodshed"; the battles show none.
    {"violence-bloodshed", "mild", {R"(\b(blood\w*|bleed\w*|gore)\b)"}},
    // language-profanity, intense: "Strong or frequent use of profanity": the
    // strongest swear word, spelt out or starred out ("****ing"), as a
    // member of the party uses it again and again.
    {"language-profanity", "intense", {R"(\*{3,}|\bfuck)"}},
    // language-profanity, moderate: "Moderate use of profanity".
    {"language-profanity", "moderate", {R"(\b(shit\w*|bitch\w*|bastards?|piss\w*)\b)"}},
    // language-profanity, mild: "Mild or infrequent use of profanity"
    // ("I wouldn't miss an opportunity to kick your ass").
    {"language-profanity", "mild", {R"(\b(ass|damn\w*|hell|crap)\b)"}},
    // drugs-alcohol, mild: "References to alcoholic beverages".
    {"drugs-alcohol", "mild", {R"(\b(beers?|wine|ale|whiske?y|vodka|drunk|booze)\b)"}},
    // drugs-narcotics, mild: "References to illicit drugs".
    {"drugs-narcotics", "mild", {R"(\b(drugs?|weed|cocaine|heroin)\b)"}},
    // drugs-tobacco, mild: "References to tobacco products".
    {"drugs-tobacco", "mild", {R"(\b(cigars?|cigarettes?|tobacco|smok\w*)\b)"}},
    // sex-themes, mild: "Provocative references or depictions".
    {"sex-themes", "mild", {R"(\b(sex\w*|kiss\w*)\b)"}},
    // money-gambling, mild: "Gambling on random events using tokens or credits".
    {"money-gambling", "mild", {R"(\b(bets?|betting|gambl\w*|casinos?)\b)"}},
};

std::string readFile(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The string literals of a C++ source, raw ones too, as they stand (escapes
// kept); comments and character literals are passed over.
std::vector<std::string> stringLiterals(const std::string &source) {
  std::vector<std::string> literals;
  std::size_t i = 0;
  while (i < source.size()) {
    if (source.compare(i, 2, "//") == 0) {
      i = source.find('\n', i);
    } else if (source.compare(i, 2, "/*") == 0) {
      i = source.find("*/", i + 2);
      i = i == std::string::npos ? i : i + 2;
    } else if (source.compare(i, 2, "R\"") == 0 && (i == 0 || std::isalnum(source[i - 1]) == 0)) {
      const std::size_t open = source.find('(', i + 2);
      const std::string close = ")" + source.substr(i + 2, open - i - 2) + "\"";
      const std::size_t end = source.find(close, open);
      literals.push_back(source.substr(open + 1, end - open - 1));
      i = end + close.size();
    } else if (source[i] == '"' || source[i] == '\'') {
      const char quote = source[i];
      std::size_t end = i + 1;
      while (end < source.size() && source[end] != quote) {
        end += source[end] == '\\' ? 2 : 1;
      }
      if (quote == '"') {
        literals.push_back(source.substr(i + 1, end - i - 1));
      }
      i = end + 1;
    } else {
      ++i;
    }
  }
  return literals;
}

// Every text of game/'s sources and headers.
std::vector<std::string> gameTexts() {
  std::vector<std::string> texts;
  if (DIR *folder = opendir(WILDJOG_GAME_SOURCES)) {
    while (const dirent *entry = readdir(folder)) {
      const std::string name = entry->d_name;
      const std::size_t dot = name.rfind('.');
      const std::string type = dot == std::string::npos ? "" : name.substr(dot);
      if (type == ".cpp" || type == ".h") {
        for (const std::string &text :
             stringLiterals(readFile(std::string(WILDJOG_GAME_SOURCES) + name))) {
          texts.push_back(text);
        }
      }
    }
    closedir(folder);
  }
  return texts;
}

// The first text where `pattern` is found, or "" where it is in none.
std::string firstWith(const std::vector<std::string> &texts, const char *pattern) {
  const std::regex expression(pattern, std::regex::icase);
  for (const std::string &text : texts) {
    if (std::regex_search(text, expression)) {
      return text;
    }
  }
  return "";
}

// The metadata's attributes and their levels.
std::map<std::string, std::string> rating(const std::string &metainfo) {
  static const std::regex attribute(
      R"re(<content_attribute id="([a-z-]+)">([a-z]+)</content_attribute>)re");
  std::map<std::string, std::string> levels;
  for (std::sregex_iterator match(metainfo.begin(), metainfo.end(), attribute), end; match != end;
       ++match) {
    levels[(*match)[1]] = (*match)[2];
  }
  return levels;
}

TEST(ContentRating, TheTextsAreRead) {
  const std::vector<std::string> texts = gameTexts();
  for (int i = 0; i < SCRIPT_LENGTH; ++i) {
    EXPECT_NE(std::find(texts.begin(), texts.end(), Dialogue::scriptLine(i)), texts.end())
        << "the script's line " << i << " is not among the texts read: " << Dialogue::scriptLine(i);
  }
  EXPECT_NE(firstWith(texts, "Creature of Darkness partially emerges"), "")
      << "no battle text read";
}

TEST(ContentRating, RatesWhatTheConversationsAndBattlesHoldAndNothingElse) {
  const std::vector<std::string> texts = gameTexts();
  // What the texts call for: each attribute's highest level, and why.
  std::map<std::string, std::string> called;
  std::map<std::string, std::string> because;
  for (const Rule &rule : kRules) {
    std::string found;
    for (const char *pattern : rule.patterns) {
      const std::string text = firstWith(texts, pattern);
      found = text.empty() ? "" : found + "\"" + text + "\" ";
      if (text.empty()) {
        break;
      }
    }
    if (!found.empty() && levelOf(rule.level) > levelOf(called[rule.attribute])) {
      called[rule.attribute] = rule.level;
      because[rule.attribute] = found;
    }
  }
  ASSERT_FALSE(called.empty()) << "no rule found anything: the texts were not read";

  const std::string metainfo = readFile(WILDJOG_METAINFO_TEMPLATE);
  ASSERT_NE(metainfo.find("<content_rating type=\"oars-1.1\">"), std::string::npos);
  std::map<std::string, std::string> rated = rating(metainfo);
  for (const auto &entry : rated) {
    EXPECT_NE(levelOf(entry.second), -1) << entry.first << " rated " << entry.second;
  }
  std::map<std::string, std::string> all = called;
  all.insert(rated.begin(), rated.end());
  for (const auto &entry : all) {
    const std::string &attribute = entry.first;
    const std::string want = called.count(attribute) != 0 ? called[attribute] : "none";
    const std::string have = rated.count(attribute) != 0 ? rated[attribute] : "none";
    EXPECT_EQ(have, want) << attribute << ": "
                          << (want == "none" ? "nothing in the texts calls for it"
                                             : "called for by " + because[attribute]);
  }
}

}  // namespace
