// The strict reader gives the values plain JSON parsing gives, for the forms that are easy to get
// wrong; and refuses what it must with the same messages whatever comes after the fault.
#include <gtest/gtest.h>

#include <string>

#include "platform/scene/SceneMessage.h"
#include "platform/scene/StrictJson.h"

namespace rc::testing {
namespace {

TEST(StrictJson, ReadsTheSameValuesAsPlainParsing) {
  // Arrays within arrays and objects, long enough to outgrow the reader's stack of elements.
  std::string nested = "[";
  // Each round adds one element and a comma, such as [0, {"a": [[1, 2, 3], "x"]}, [[4], [5, 6]]],
  // so 60 rounds leave one comma too many at the end.
  for (int i = 0; i < 60; ++i) nested += "[" + std::to_string(i) + R"(, {"a": [[1, 2, 3], "x"]}, [[4], [5, 6]]],)";
  // Turns that last comma into the bracket that closes the outer array.
  nested.back() = ']';
  const std::string texts[] = {
      R"({"a": [1, -1, -0, 0.5, -0.0, 1e3, 1E-3, 2.5e+10, 123456789012345678]})",
      "[18446744073709551615, 18446744073709551616, -9223372036854775808, -9223372036854775809]",
      "[1e-400, 4.9e-324, 1.7976931348623157e308, 0.1000000000000000055511151231257827]",
      "[0.1, 0.03, -7.25, 3.14159, 123456789012345e-22, 1.5e22, 1e23, 0.000001, 999999999999999.9, 8.3e-7]",
      R"(["\"\\\/\b\f\n\r\t", "\u0041\u00e9\u20ac", "\ud83d\ude00", "\u0000x", "é€😀", ""])",
      R"({"\u0061b": "x\ny", "c\"d": "\u00e9t\u00e9", "é\tz": "plain", "e": "\\", "f": ["\/", "g"]})",
      "[\" ~\x7F\", \"a\\\\\"]",
      "\xEF\xBB\xBF {\"bom\": true}",
      " \t\r\n{ \"k\" : { } , \"l\" : [ ] , \"n\" : null , \"f\" : false }\n",
      R"({"b": 2, "a": 1, "c": {"z": [true, false, null]}})",
      nested,
  };
  for (const std::string& text : texts) {
    const nlohmann::json strict = scene::parseStrictJson(text, "t.json");
    // Comparing the dumped text is stricter than comparing the values: nlohmann's == holds 1 and
    // 1.0 equal, while their dumps differ.
    EXPECT_EQ(strict.dump(), nlohmann::json::parse(text).dump()) << text;
    EXPECT_EQ(scene::parseSceneJson(text, "t.json").dump(), strict.dump()) << text;
  }
}

TEST(StrictJson, RefusesWithTheCheckingParsersMessage) {
  struct Case {
    std::string text;
    std::string message;
  };
  // The first case has two faults, a repeated key and a missing value after "b"; the repeated key
  // comes first in the text and must be the one reported. In the surrogate case column 14 is the
  // closing quote, found where the second half of the pair had to start.
  const Case cases[] = {
      {R"({"a": 1, "a": 2, "b": })", "t.json: a: the key is given twice"},
      {R"({"a": [1, {"b": 1, "b": 2}]})", "t.json: a[1].b: the key is given twice"},
      {R"({"a": 1, "\u0061": 2})", "t.json: a: the key is given twice"},
      {std::string(129, '[') + std::string(129, ']'), "t.json: [0][0]"},
      {R"({"a": "\ud800"})", "t.json: line 1, column 14: syntax error while parsing value - invalid string: surrogate"},
      {"[\"\x01\"]", "t.json: line 1, column 3: syntax error"},
      {"[\"\xC0\xAF\"]", "t.json: line 1, column 3: syntax error"},
      {"[\"ab", "t.json: line 1, column 5: syntax error while parsing value - invalid string: missing closing quote"},
      {"[1e400]", "t.json: number overflow"},
      {"[01]", "t.json: line 1, column 3: syntax error"},
      {"[1,]", "t.json: line 1, column 4: syntax error"},
      {"{} {}", "t.json: line 1, column 4: syntax error"},
  };
  for (const Case& c : cases) {
    try {
      scene::parseStrictJson(c.text, "t.json");
      // Reached only when the parser accepted a text it had to refuse.
      ADD_FAILURE() << "read: " << c.text;
    } catch (const SceneError& e) {
      // rfind from position 0 can match only at the very start, so a result of 0 means the message
      // begins with the expected text and may go on after it.
      EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << c.text << "\n" << e.what();
    }
  }
}

}  // namespace
}  // namespace rc::testing
