// The built program, run as a player or CI would run it.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "AppFixture.h"
#include "TempDir.h"

namespace rc::testing {
namespace {

const std::string kScenarios = RC_TEST_DIR "/scenarios/app";

class ProgramTest : public ::testing::Test {
 protected:
  // Runs roadcrew_fixture with `args` (quoted by the caller where needed); returns its exit status.
  // `shell` comes first in the command, as in "ulimit -f 1; exec".
  int run(const std::string& args, const std::string& shell = "") {
    const std::string command = shell + " '" + RC_FIXTURE_PROGRAM + "' " + args + " >'" + dir.file("out") +
                                "' 2>'" + dir.file("err") + "'";
    int status = std::system(command.c_str());
    out = slurp(dir.file("out"));
    err = slurp(dir.file("err"));
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  static std::string slurp(const std::string& file) {
    std::ifstream in(file);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
  }
  std::string headless() const { return "--headless --store :memory: --scenes '" + kFixtures + "'"; }

  TempDir dir;
  std::string out, err;
};

TEST_F(ProgramTest, TheTraceShowsATimedSequenceAtItsScaledTimes) {
  const std::string trace = dir.file("trace.jsonl");
  ASSERT_EQ(run(headless() + " --scenario '" + kScenarios + "/slow-sequence.json' --trace '" + trace + "'"), 0)
      << err;
  auto lines = readTrace(trace);
  ASSERT_FALSE(lines.empty());
  for (auto& l : lines) {
    auto it = l.begin();
    for (const char* key : {"frame", "t", "u", "kind"}) {
      ASSERT_NE(it, l.end());
      EXPECT_EQ(it.key(), key) << l.dump();
      ++it;
    }
  }
  // The scene runs at time scale 0.5: scaled 1.5 s is unscaled 3 s, frame 180 at 1/60 s.
  auto label = linesOf(lines, "text", "Canvas/Label");
  ASSERT_EQ(label.size(), 3u);
  EXPECT_EQ(label[1].dump(), R"({"frame":180,"t":1.5,"u":3.0,"kind":"text","object":"Canvas/Label","value":"1.5"})");
  EXPECT_EQ(label[2].dump(), R"({"frame":240,"t":2.0,"u":4.0,"kind":"text","object":"Canvas/Label","value":"2.0"})");
  auto gate = linesOf(lines, "active", "Gate");
  ASSERT_EQ(gate.size(), 2u);
  EXPECT_EQ(gate[0]["t"], 1.5);
  EXPECT_EQ(gate[1]["t"], 2.0);
  EXPECT_EQ(linesOf(lines, "timescale").at(0)["value"], 0.5);
  EXPECT_NE(out.find("slow-sequence.json: passed (4 steps, 240 frames, 4.000 s)"), std::string::npos) << out;
}

TEST_F(ProgramTest, ExitStatusSaysHowTheRunEnded) {
  EXPECT_EQ(run(headless() + " --scenario '" + kScenarios + "/slow-too-early.json'"), 1);
  EXPECT_EQ(err, "roadcrew: " + kScenarios +
                     "/slow-too-early.json: steps[0] (expect text Canvas/Label value=\"1.5\"): no such line at "
                     "u=1.500; nearest: {\"frame\":0,\"t\":0.0,\"u\":0.0,\"kind\":\"text\",\"object\":\"Canvas/"
                     "Label\",\"value\":\"level 0 coins 0\"}\n");

  EXPECT_EQ(run("--level 11"), 2);
  EXPECT_EQ(err.substr(0, err.find('\n')), "roadcrew: --level: must be a level index from 0 to 10");
  EXPECT_NE(err.find("Usage: roadcrew"), std::string::npos);

  EXPECT_EQ(run(headless() + " --scene Broken"), 2);
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;

  EXPECT_EQ(run("--version"), 0);
  EXPECT_EQ(out.rfind("roadcrew ", 0), 0u);
}

// A trace the disk cannot take (here a file size limit) is reported once, and the run says its
// output was lost.
TEST_F(ProgramTest, ATraceThatCannotBeWrittenEndsTheRunWithStatusThree) {
  const std::string trace = dir.file("trace.jsonl");
  const std::string args = headless() + " --scenario '" + kScenarios + "/slow-sequence.json' --trace '" + trace + "'";
  EXPECT_EQ(run(args, "trap '' XFSZ; ulimit -f 1; exec"), 3) << err;
  EXPECT_EQ(err.rfind("trace: cannot write " + trace + " (File too large); the trace ends here\n", 0), 0u) << err;
  EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
  EXPECT_NE(out.find("passed"), std::string::npos) << out;
}

}  // namespace
}  // namespace rc::testing
