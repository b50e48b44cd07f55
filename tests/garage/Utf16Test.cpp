/*
 * Checks the two conversions that let text appear one UTF-16 unit at a time: decoding UTF-8 with a
 * replacement character for broken input, and giving the UTF-8 text that each single unit adds.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garage/Utf16.h"

namespace game {
namespace {

TEST(Utf16Test, DecodesWellFormedTextAndReplacesEachBrokenSequence) {
  struct Case {
    const char* name;
    std::string utf8;
    std::u16string units;
  };
  // A sequence that starts validly and is cut off gives one U+FFFD for all its bytes. Where the
  // second byte is already impossible after the lead, as in E0 80 AF, each byte gives its own.
  const std::vector<Case> cases{
      {"ascii", "abc", u"abc"},
      {"two and three bytes", "\xC3\xA9\xE2\x82\xAC", u"\u00E9\u20AC"},
      {"four bytes", "\xF0\x9F\x9A\x9C", u"\U0001F69C"},
      {"highest", "\xF4\x8F\xBF\xBF", u"\U0010FFFF"},
      {"stray continuation", "a\x80" "b", u"a\uFFFDb"},
      {"bad lead bytes", "\xC0\xC1\xF5\xFF", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"cut off at the end", "a\xF0\x9F\x9A", u"a\uFFFD"},
      {"cut off by a letter", "\xE2\x82" "a", u"\uFFFDa"},
      {"overlong three bytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD"},
      {"encoded surrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD"},
      {"above U+10FFFF", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD"},
      {"nul kept", std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
  };
  for (const Case& c : cases) EXPECT_EQ(toUtf16(c.utf8), c.units) << c.name;
}

TEST(Utf16Test, UnitsRebuildTheTextOnlyFromWholeCharacters) {
  const std::u16string units = u"a\U0001F69C\u20AC";
  std::vector<std::string> steps;
  // Four units give four steps; the tractor's first half adds nothing and its second half adds all
  // four bytes.
  for (size_t i = 0; i < units.size(); ++i) steps.push_back(utf8ForUnit(units, i));
  EXPECT_EQ(steps, (std::vector<std::string>{"a", "", "\xF0\x9F\x9A\x9C", "\xE2\x82\xAC"}));

  // Halves without their partner cannot come from decoded text, but still give valid text.
  const std::u16string lone = u"\xD83Dx\xDE9C";
  EXPECT_EQ(utf8ForUnit(lone, 0), "\xEF\xBF\xBD");
  EXPECT_EQ(utf8ForUnit(lone, 2), "\xEF\xBF\xBD");
}

}  // namespace
}  // namespace game
