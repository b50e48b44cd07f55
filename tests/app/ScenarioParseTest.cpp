/*
 * Checks how scenario files are read, in two layers: parseScenarioText gets faulty text as
 * strings, and readScenario gets real paths in a temporary folder. Both report through
 * ScenarioError, whose message starts with the file name and then says which key, position or file
 * problem it is. Refused paths are read in a child process, because a reader that opens a FIFO
 * could wait for ever.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "TempDir.h"
#include "app/Scenario.h"

namespace rc::testing {
namespace {

struct ParseCase {
  std::string text;
  std::string error;  // how the message starts, after "s.json: "
};

TEST(ScenarioParseTest, BadFilesNameTheKey) {
  // Some numbers sit just past a limit: 2147483648 is one above the largest 32-bit integer, and
  // 18446744073709551615 fills 64 bits, so a plain cast to a signed type would make it -1. 2e308
  // is more than a double can hold and fails while the JSON is parsed, so its message does not
  // start with a key.
  const std::vector<ParseCase> cases = {
      {"[]", "expected an object with \"steps\""},
      {"{}", "steps: missing"},
      {R"({"steps": {}})", "steps: expected an array of steps"},
      {R"({"steps": [], "speed": 2})", "speed: unknown key"},
      {R"({"steps": [], "scene": ""})", "scene: expected a scene name"},
      {R"({"steps": [], "level": 11})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "level": -1})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "level": "3"})", "level: expected a level index from 0 to 10"},
      {R"({"steps": [], "store": {"Coins": 1.5}})", "store.Coins: expected a 32-bit integer"},
      {R"({"steps": [], "store": {"Coins": 2147483648}})", "store.Coins: expected a 32-bit integer"},
      {R"({"steps": [], "store": {"Coins": 18446744073709551615}})", "store.Coins: expected a 32-bit integer"},
      {R"({"steps": [], "store": [1]})", "store: expected an object of keys and integer values"},
      {R"({"steps": [], "fixed_dt": 0})", "fixed_dt: must be from 0.0001 to 0.1 seconds"},
      {R"({"steps": [], "fixed_dt": 1e-9})", "fixed_dt: must be from 0.0001 to 0.1 seconds"},
      {R"({"steps": [], "fixed_dt": 0.2})", "fixed_dt: must be from 0.0001 to 0.1 seconds"},
      {R"({"steps": [], "timeout": -1})", "timeout: must be more than 0 seconds"},
      {R"({"steps": [], "timeout": 2e308})", "number overflow"},
      {R"({"steps": [], "steps": []})", "steps: the key is given twice"},
      {R"({"steps": [{"press": "A", "press": "B"}]})", "steps[0].press: the key is given twice"},
      {R"({"steps": [{"expect": )" + std::string(100000, '[') + std::string(100000, ']') + "}]}",
       "steps[0].expect[0][0][0]"},  // "...: nested deeper than 128 levels", checked below
      {R"({"steps": [3]})", "steps[0]: expected an object"},
      {R"({"steps": [{}]})", "steps[0]: the step does nothing"},
      {R"({"steps": [{"at": 1}]})", "steps[0]: the step does nothing"},
      {R"({"steps": [{"presss": "A"}]})", "steps[0].presss: unknown step"},
      {R"({"steps": [{"press": "A", "wait": 1}]})", "steps[0]: one step does one thing: both \"press\" and \"wait\""},
      {R"({"steps": [{"press": "A", "at": 1, "after": 2}]})", "steps[0]: give \"at\" or \"after\", not both"},
      {R"({"steps": [{"press": "A", "at": -1}]})", "steps[0].at: must be 0 or more seconds"},
      {R"({"steps": [{"press": "A", "after": "1"}]})", "steps[0].after: expected a number"},
      {R"({"steps": [{"press": "A", "note": 1}]})", "steps[0].note: expected a text"},
      {R"({"steps": [{"press": ""}]})", "steps[0].press: expected an object path"},
      {R"({"steps": [{"press": "A", "for": 1}]})", "steps[0].for: unknown key"},
      {R"({"steps": [{"contact": ["A"]}]})", "steps[0].contact: expected two object paths"},
      {R"({"steps": [{"contact": ["A", 2]}]})", "steps[0].contact[1]: expected an object path"},
      {R"({"steps": [{"contact": ["A", "A"]}]})", "steps[0].contact: an object cannot touch itself"},
      {R"({"steps": [{"axis": "Throttle", "value": 1}]})", "steps[0].axis: expected \"Horizontal\" or \"Vertical\""},
      {R"({"steps": [{"axis": "Vertical"}]})", "steps[0].value: missing"},
      {R"({"steps": [{"axis": "Vertical", "value": 2}]})", "steps[0].value: must be between -1 and 1"},
      {R"({"steps": [{"axis": "Vertical", "value": 1, "for": 0}]})", "steps[0].for: must be more than 0 seconds"},
      {R"({"steps": [{"until": "Gate", "timeout": 0}]})", "steps[0].timeout: must be more than 0 seconds"},
      {R"({"steps": [{"until": "Gate", "live": 1}]})", "steps[0].live: expected true or false"},
      {R"({"steps": [{"expect": "text"}]})", "steps[0].expect: expected an object of trace fields to match"},
      {R"({"steps": [{"expect": {"object": "A"}}]})", "steps[0].expect.kind: expected the trace kind (a text)"},
      {R"({"steps": [{"expect_not": {"kind": "fault"}, "within": -2}]})", "steps[0].within: must be at least 0"},
      {R"({"steps": [{"expect_not": {"kind": "fault"}, "within": "later"}]})", "steps[0].within: expected seconds or \"so_far\""},
      {R"({"steps": [{"wait": "1"}]})", "steps[0].wait: expected a number"},
      {R"({"steps": [{"drive_to": 3}]})", "steps[0].drive_to: expected an object path"},
      {R"({"steps": [{"drive_to": "Finish", "speed": 3}]})", "steps[0].speed: unknown key"},
      {R"({"steps": [{"wait": 1}, {"press": "A", "within": 1}]})", "steps[1].within: unknown key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    try {
      parseScenarioText(c.text, "s.json");
      // Records the failure and goes on to the next case, where FAIL() would leave the test.
      ADD_FAILURE() << "no error";
    } catch (const ScenarioError& e) {
      // Only the start is compared, so the nesting case can stop at [0][0][0] and leave out the
      // rest of the path.
      EXPECT_EQ(std::string(e.what()).rfind("s.json: " + c.error, 0), 0u) << e.what();
    }
  }
}

TEST(ScenarioParseTest, NotJsonSaysWhere) {
  try {
    // The comma after the step asks for another one, but the ] comes first, as the first character
    // of the third line; that is the place reported.
    parseScenarioText("{\"steps\": [\n  {\"press\": \"A\"},\n]}", "s.json");
    FAIL();
  } catch (const ScenarioError& e) {
    EXPECT_EQ(std::string(e.what()).rfind("s.json: line 3, column 1: syntax error", 0), 0u) << e.what();
  }
  // Objects this time, where the table above nests arrays. Each turn opens one more level and the
  // same number of } closes them, so the text is valid JSON and only its depth is wrong.
  std::string deep;
  for (int i = 0; i < 100000; ++i) deep += R"({"kind": )";
  try {
    // A reader that calls itself for each level could run out of stack here; the depth limit has
    // to end it with a normal error first.
    parseScenarioText(R"({"steps": [{"expect": )" + deep + "1" + std::string(100000, '}') + "}]}", "s.json");
    FAIL();
  } catch (const ScenarioError& e) {
    const std::string what = e.what();
    EXPECT_NE(what.find(": nested deeper than 128 levels"), std::string::npos) << what.substr(0, 200);
    EXPECT_EQ(what.find('\n'), std::string::npos);
  }
}

// Refused in a child with an alarm, so a reader that waits (on a FIFO) fails instead of hanging.
void expectRefused(const std::string& file, const std::string& message) {
  SCOPED_TRACE(file);
  // EXPECT_EXIT runs the block in a child process. Opening a FIFO with no writer can block, and
  // then SIGALRM kills the child after 10 seconds, which is not an exit with 0.
  EXPECT_EXIT(
      {
        alarm(10);
        try {
          readScenario(file);
        } catch (const ScenarioError& e) {
          const std::string what = e.what();
          // Only the right message ends with 0. A wrong one is printed for the failure report and
          // ends with 1 below, as does a file that is read without an error.
          if (what.rfind(file + ": " + message, 0) == 0) std::_Exit(0);
          std::fprintf(stderr, "%s\n", what.c_str());
        }
        std::_Exit(1);
      },
      ::testing::ExitedWithCode(0), "");
}

// Only a regular file is read: anything else is refused by name before it is read or waited on.
TEST(ScenarioFileTest, OnlyARegularFileOfBoundedSizeIsRead) {
  namespace fs = std::filesystem;
  TempDir dir;
  const std::string good = dir.write("good.json", R"({"steps": [{"wait": 1}]})");
  fs::create_directories(dir.path() / "folder");
  fs::create_symlink("good.json", dir.path() / "link.json");
  fs::create_symlink("folder", dir.path() / "folder-link");
  const std::string big = dir.write("big.json", "{}");
  // 64 shifted left by 20 is 67108864 bytes, or 64 MiB; one byte more is the smallest size to be
  // refused.
  fs::resize_file(big, (64u << 20) + 1);  // sparse: nothing is written
  ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);

  EXPECT_EQ(readScenario(good).steps.size(), 1u);
  // Links are followed and judged by their target: this one is read, and folder-link is refused as
  // a folder.
  EXPECT_EQ(readScenario(dir.file("link.json")).steps.size(), 1u);
  expectRefused(dir.file("missing.json"), "cannot read the file (No such file or directory)");
  expectRefused(dir.file("folder"), "is a folder, not a file");
  expectRefused(dir.file("folder-link"), "is a folder, not a file");
  expectRefused(big, "the file is larger than 64 MiB");
  expectRefused(dir.file("fifo"), "not a regular file");
}

TEST(ScenarioFileTest, ADeviceIsRefused) {
  if (geteuid() != 0) GTEST_SKIP() << "making a device node needs root";
  TempDir dir;
  // Reading the null device ends at once with no data, so without a check of the file type it
  // would look like an empty file instead of being refused as a device.
  ASSERT_EQ(mknod(dir.file("null").c_str(), S_IFCHR | 0600, makedev(1, 3)), 0);  // as /dev/null
  expectRefused(dir.file("null"), "not a regular file");
}

}  // namespace
}  // namespace rc::testing
