// The game program drives the fixture yard's truck with drive_to steps, from the command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "app/TempDir.h"

namespace rc::testing {
namespace {

// A status of -1 means the program did not exit by itself, for instance because a signal ended it.
struct Outcome {
  int status = -1;
  std::string err;
};

// Runs the program through the shell and waits for it. Output and errors go to files in the given
// directory, of which the error text is read back. Paths are wrapped in single quotes, so they may
// hold spaces but not a single quote.
Outcome runScenario(const TempDir& dir, const std::string& scenario) {
  const std::string command = std::string("'") + RC_ROADCREW_PROGRAM + "' --headless --store :memory: --scenes '" +
                              RC_TEST_DIR "/platform/vehicle/fixtures' --scenario '" + scenario + "' >'" +
                              dir.file("out") + "' 2>'" + dir.file("err") + "'";
  const int status = std::system(command.c_str());
  Outcome o;
  // std::system returns a wait status, not the exit code, so it has to be unpacked first.
  if (WIFEXITED(status)) o.status = WEXITSTATUS(status);
  std::ifstream in(dir.file("err"));
  std::ostringstream s;
  s << in.rdbuf();
  o.err = s.str();
  return o;
}

TEST(DriveProgram, DrivesThroughTheGateAndAroundTheCorner) {
  TempDir dir;
  const Outcome o = runScenario(dir, RC_TEST_DIR "/scenarios/vehicle/yard-around-the-corner.json");
  EXPECT_EQ(o.status, 0) << o.err;
}

TEST(DriveProgram, ADriveThatRunsOutOfTimeFailsTheRunAndSaysHowFarIsLeft) {
  TempDir dir;
  // Two seconds of scenario time are too few to reach the finish, which forces the timeout.
  const std::string file = dir.write("late.json", R"({"scene": "Yard", "fixed_dt": 0.02, "steps": [
    {"drive_to": "Route/Finish", "radius": 3, "timeout": 2}]})");
  const Outcome o = runScenario(dir, file);
  EXPECT_EQ(o.status, 1);
  EXPECT_NE(o.err.find("steps[0] (drive_to Route/Finish within 3 m): not at rest within 3 m of Route/Finish "
                       "after 2.000 s: "),
            std::string::npos)
      << o.err;
  EXPECT_NE(o.err.find(" m left"), std::string::npos) << o.err;
}

}  // namespace
}  // namespace rc::testing
