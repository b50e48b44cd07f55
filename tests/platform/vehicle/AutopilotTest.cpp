// Driving toward an object through the player's axes: the truck turns, drives and comes to rest
// within the radius.
#include <cmath>

#include "platform/vehicle/VehicleFixture.h"

namespace rc::testing {
namespace {

class AutopilotTest : public VehicleTest {
 protected:
  float groundDistance(const GameObject& a, const GameObject& b) const {
    Vec3 d = a.position() - b.position();
    d.y = 0.0f;
    return glm::length(d);
  }
};

TEST_F(AutopilotTest, ReachesAMarkerSixtyMetresAwayAroundABend) {
  // The truck faces +z; each marker lies 60 m off at a right angle, or behind a corner.
  struct Case {
    const char* what;
    Vec3 corner;  // a first marker to drive to, or the origin for none
    Vec3 marker;
  };
  const Case cases[] = {
      {"to the right", Vec3(0.0f), {60.0f, 0.0f, 0.0f}},
      {"to the left", Vec3(0.0f), {-60.0f, 0.0f, 0.0f}},
      {"30 m on, then 30 m right", {0.0f, 0.0f, 30.0f}, {30.0f, 0.0f, 30.0f}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    GameObject& t = truck();
    GameObject& corner = engine.createObject("Corner");
    corner.setPosition(c.corner);
    GameObject& marker = engine.createObject("Marker");
    marker.setPosition(c.marker);
    run(1.0);
    const double start = engine.time().time();
    if (c.corner != Vec3(0.0f)) {
      layer.autopilot.driveTo(corner, 3.0f);
      ASSERT_TRUE(runUntil([&] { return layer.autopilot.state() != Autopilot::State::Driving; }, 30.0));
    }
    layer.autopilot.driveTo(marker, 3.0f);
    ASSERT_TRUE(runUntil([&] { return layer.autopilot.state() != Autopilot::State::Driving; }, 30.0));
    EXPECT_EQ(layer.autopilot.state(), Autopilot::State::Arrived);
    EXPECT_LE(engine.time().time() - start, 30.0);
    EXPECT_LE(groundDistance(t, marker), 3.0f);
    EXPECT_LT(std::abs(speedOf(t)), Autopilot::kStopped);
    // Done: it lets go of the controls, and the truck stays.
    engine.step(kFrame);
    EXPECT_EQ(engine.input().axisRaw("Vertical"), 0.0f);
    EXPECT_EQ(engine.input().axisRaw("Horizontal"), 0.0f);
    engine.destroy(t);
    engine.destroy(corner);
    engine.destroy(marker);
    engine.step(kFrame);
  }
}

TEST_F(AutopilotTest, WaitsForADrivenVehicleAndGivesUpWhenTheTargetGoes) {
  GameObject& t = truck("Truck", Vec3(0.0f), false);
  GameObject& marker = engine.createObject("Marker");
  marker.setPosition({0.0f, 0.0f, 40.0f});
  layer.autopilot.driveTo(marker, 2.0f);
  run(2.0);  // nobody drives the truck yet
  EXPECT_EQ(layer.autopilot.state(), Autopilot::State::Driving);
  EXPECT_LT(t.position().z, 0.1f);
  t.require<Vehicle>().player = true;
  run(2.0);
  EXPECT_GT(t.position().z, 2.0f);
  engine.destroy(marker);
  run(0.1);
  EXPECT_EQ(layer.autopilot.state(), Autopilot::State::Lost);
  EXPECT_EQ(engine.input().axisRaw("Vertical"), 0.0f);
}

}  // namespace
}  // namespace rc::testing
