// The raycast vehicle under the player's controls: engine, brakes, steering, reverse, handbrake,
// reset to upright, and who drives.
#include <cmath>
#include <string>
#include <vector>

#include "platform/core/Script.h"

#include "platform/vehicle/VehicleFixture.h"

namespace rc::testing {
namespace {

class DrivingTest : public VehicleTest {};

TEST_F(DrivingTest, SettlesOnItsWheelsAndDrivesUpToItsTopSpeed) {
  GameObject& t = truck();
  run(2.0);
  EXPECT_NEAR(t.position().y, 0.0f, 0.3f);
  EXPECT_NEAR(speedOf(t), 0.0f, 0.05f);
  layer.controls.keyDown("Up");
  run(3.0);
  EXPECT_GT(speedOf(t), 8.0f);
  EXPECT_GT(t.position().z, 10.0f);
  EXPECT_NEAR(t.position().x, 0.0f, 0.1f);
  // By now the truck has levelled off. The two bounds keep it from overshooting its top speed by
  // more than 0.2 and from stalling more than 1 below it.
  run(20.0);
  EXPECT_LE(speedOf(t), t.require<Vehicle>().topSpeed + 0.2f);
  EXPECT_GT(speedOf(t), t.require<Vehicle>().topSpeed - 1.0f);
}

TEST_F(DrivingTest, SteersRightWithLessLockAtSpeed) {
  GameObject& t = truck();
  run(1.0);
  layer.controls.keyDown("D");
  // The wheels swing over gradually; half a second is enough to reach full lock.
  run(0.5);
  EXPECT_NEAR(t.require<Vehicle>().state.steering, 35.0f, 0.05f);  // full lock at a standstill
  layer.controls.keyDown("W");
  run(2.0);
  EXPECT_GT(t.position().x, 1.0f);  // x is the truck's right
  EXPECT_LT(t.require<Vehicle>().state.steering, 35.0f);
  layer.controls.keyUp("D");
  run(20.0);  // straight on, up to speed
  layer.controls.keyDown("Right");
  run(0.5);
  const Vehicle& v = t.require<Vehicle>();
  // The lock shrinks linearly from steerAngle at rest to steerAngleAtSpeed at top speed; at half
  // the top speed it lies midway between the two.
  const float expected = v.steerAngle + (v.steerAngleAtSpeed - v.steerAngle) * v.state.speed / v.topSpeed;
  EXPECT_NEAR(v.state.steering, expected, 0.5f);
  EXPECT_LT(v.state.steering, 15.0f);
}

TEST_F(DrivingTest, BrakesThenReversesOnTheBackPedal) {
  GameObject& t = truck();
  run(1.0);
  layer.controls.keyDown("Up");
  run(3.0);
  layer.controls.keyUp("Up");
  layer.controls.keyDown("Down");
  // No step has run since Down was pressed, so this is still the speed reached under throttle.
  const float from = speedOf(t);
  ASSERT_TRUE(runUntil([&] { return speedOf(t) < 0.5f; }, 3.0));
  EXPECT_TRUE(t.require<Vehicle>().state.braking);
  EXPECT_GT(from, 8.0f);
  // The same pedal stays held: once the truck has all but stopped, it turns from brake to reverse,
  // and the speed goes negative.
  run(6.0);
  EXPECT_LT(speedOf(t), -3.0f);
  EXPECT_GE(speedOf(t), -t.require<Vehicle>().reverseSpeed - 0.2f);
}

TEST_F(DrivingTest, TheHandbrakeStopsSoonerThanRolling) {
  // Gives the seconds from letting go of the throttle until the truck is almost at rest. The two
  // trucks start in lanes 40 m apart, and the first is destroyed before the second is made. A
  // truck still rolling after 60 s counts as about 60.
  auto stoppingTime = [&](bool handbrake) {
    GameObject& t = truck(handbrake ? "Hand" : "Roll", {handbrake ? 20.0f : -20.0f, 0.0f, 0.0f});
    run(1.0);
    layer.controls.keyDown("Up");
    run(2.0);
    layer.controls.keyUp("Up");
    if (handbrake) layer.controls.keyDown("Space");
    const double start = engine.time().time();
    runUntil([&] { return speedOf(t) < 0.5f; }, 60.0);
    layer.controls.keyUp("Space");
    engine.destroy(t);
    engine.step(kFrame);
    return engine.time().time() - start;
  };
  const double rolling = stoppingTime(false);
  const double hand = stoppingTime(true);
  EXPECT_LT(hand * 4.0, rolling);
}

TEST_F(DrivingTest, DragHoldsOrReleasesTheVehicle) {
  struct Case {
    float drag;
    bool held;
  };
  for (const Case c : {Case{100.0f, true}, Case{0.01f, false}}) {
    SCOPED_TRACE(c.drag);
    GameObject& t = truck("Truck" + std::to_string(c.drag));
    run(1.0);
    RigidBody& rb = t.require<RigidBody>();
    // The speed is given directly, so the outcome depends on the drag and not on the engine: from
    // 10 m/s, a drag of 100 has to stop the truck within a second, while 0.01 may cost it less
    // than 1 m/s.
    rb.setVelocity({0.0f, 0.0f, 10.0f});
    engine.step(kFrame);
    rb.setDrag(c.drag);
    run(1.0);
    if (c.held)
      EXPECT_LT(speedOf(t), 0.5f);
    else
      EXPECT_GT(speedOf(t), 9.0f);
    engine.destroy(t);
    engine.step(kFrame);
  }
}

TEST_F(DrivingTest, DragHundredHoldsAgainstFullThrottle) {
  GameObject& t = truck();
  run(1.0);
  t.require<RigidBody>().setDrag(100.0f);
  layer.controls.keyDown("Up");
  const Vec3 at = t.position();
  run(5.0);
  EXPECT_LT(glm::length(t.position() - at), 0.5f);
  // Up is still held, so the truck has to pull away as soon as the drag drops.
  t.require<RigidBody>().setDrag(0.01f);
  run(2.0);
  EXPECT_GT(speedOf(t), 5.0f);
}

TEST_F(DrivingTest, KinematicHoldsToTheMillimetreWithThrottleHeld) {
  GameObject& t = truck();
  run(1.0);
  layer.controls.keyDown("Up");
  run(1.0);
  t.require<RigidBody>().setKinematic(true);
  // The truck was moving when it became kinematic, so its place is noted one frame later, once the
  // switch has taken hold.
  engine.step(kFrame);
  const Vec3 at = t.position();
  const Quat facing = t.rotation();
  run(5.0);
  EXPECT_LT(glm::length(t.position() - at), 1e-3f);
  // A quaternion and its negative are the same rotation, hence the absolute value; 1 means the
  // facing has not changed.
  EXPECT_NEAR(std::abs(glm::dot(t.rotation(), facing)), 1.0f, 1e-6f);
  t.require<RigidBody>().setKinematic(false);
  run(2.0);
  EXPECT_GT(glm::length(t.position() - at), 2.0f);  // physics has it again, and the throttle
}

TEST_F(DrivingTest, AHeavyLoadSlowsAccelerationAndBraking) {
  GameObject& t = truck();
  RigidBody& rb = t.require<RigidBody>();
  run(1.0);
  struct Run {
    float speed;         // after 2 s of full throttle from a standstill
    float deceleration;  // on the brake pedal
  };
  // One run from rest up to speed and back to rest. It is called three times on the same truck,
  // which moves further along z with each run, so distances are measured from where the braking
  // began.
  auto drive = [&] {
    layer.controls.keyDown("Up");
    run(2.0);
    layer.controls.keyUp("Up");
    const float v0 = speedOf(t);
    const float z0 = t.position().z;
    layer.controls.keyDown("Down");
    // Stops short of zero because the same pedal would go on into reverse.
    runUntil([&] { return speedOf(t) < 0.3f; }, 60.0);
    layer.controls.keyUp("Down");
    run(0.5);
    // From v² = 2ad: braking from 12 m/s over 9 m gives 144 / 18 = 8 m/s². The distance includes
    // the short roll after the pedal is let go.
    return Run{v0, v0 * v0 / (2.0f * (t.position().z - z0))};
  };
  const Run light = drive();
  rb.setMass(15000.0f);  // a load tipped on
  const Run heavy = drive();
  rb.setMass(2000.0f);  // and off again
  const Run again = drive();
  // 12000 N / 2000 kg = 6 m/s², so 12 m/s after 2 s. At 15000 kg it is 0.8 m/s², so 1.6 m/s. The
  // brakes give 16000 N: 8 m/s² on the light truck and about 1.07 on the heavy one.
  EXPECT_NEAR(light.speed, 12.0f, 0.5f);  // 12000 N on 2 t
  EXPECT_NEAR(heavy.speed, 1.6f, 0.3f);   // on 15 t
  EXPECT_NEAR(light.deceleration, 8.0f, 1.0f);
  EXPECT_NEAR(heavy.deceleration, 16000.0f / 15000.0f, 0.3f);
  EXPECT_NEAR(again.speed, 12.0f, 0.5f);
  EXPECT_NEAR(again.deceleration, light.deceleration, 0.5f);
}

TEST_F(DrivingTest, IsPutUprightWhereItLiesAfterThreeSeconds) {
  GameObject& t = truck();
  // Dropped from 2.5 m, upside down. The position and heading set here are what the truck must
  // still have after it is righted.
  t.setPosition({5.0f, 2.5f, 7.0f});
  t.setRotation(quatFromEulerDegrees({0.0f, 30.0f, 180.0f}));  // on its roof, nose toward 30°
  // Short of the three seconds, so the truck must not have been turned yet.
  run(2.5);
  EXPECT_LT((t.rotation() * Vec3(0, 1, 0)).y, 0.0f);  // still on its roof
  run(3.0);
  const Vec3 up = t.rotation() * Vec3(0, 1, 0);
  EXPECT_GT(up.y, 0.99f);
  EXPECT_NEAR(t.position().x, 5.0f, 0.5f);
  EXPECT_NEAR(t.position().z, 7.0f, 0.5f);
  EXPECT_NEAR(t.position().y, 0.0f, 0.3f);
  const Vec3 fwd = t.rotation() * Vec3(0, 0, 1);
  // Forward is +z, so the heading is atan2(x, z), counted from z toward x.
  EXPECT_NEAR(std::atan2(fwd.x, fwd.z) * 180.0f / 3.14159265f, 30.0f, 2.0f);
}

TEST_F(DrivingTest, OnlyTheVehicleACameraFollowsTakesTheControls) {
  // The last argument leaves the player flag off, so the camera alone decides who drives.
  GameObject& a = truck("A", {-10.0f, 0.0f, 0.0f}, false);
  GameObject& b = truck("B", {10.0f, 0.0f, 0.0f}, false);
  GameObject& cam = engine.createObject("DriveCam");
  cam.add<Camera>().follow = a.id();
  run(1.0);
  layer.controls.keyDown("Up");
  run(2.0);
  EXPECT_GT(speedOf(a), 5.0f);
  EXPECT_NEAR(speedOf(b), 0.0f, 0.05f);
  EXPECT_EQ(layer.vehicles.drivenVehicle(), &a);
  cam.require<Camera>().follow = b.id();  // a swap of vehicles
  run(3.0);
  EXPECT_LT(speedOf(a), 0.5f);  // left alone, it holds its brakes
  EXPECT_GT(speedOf(b), 5.0f);
  // Checked without a step: switching the camera's object off takes the controls away at once.
  cam.setActive(false);
  EXPECT_EQ(layer.vehicles.drivenVehicle(), nullptr);
}

// Who drives is read between steps too: each change shows at once.
TEST_F(DrivingTest, WhoDrivesAnswersEveryChangeOfTheCameraAtOnce) {
  GameObject& a = truck("A", {-10.0f, 0.0f, 0.0f}, false);
  GameObject& b = truck("B", {10.0f, 0.0f, 0.0f}, false);
  GameObject& cam = engine.createObject("DriveCam");
  Camera& camera = cam.add<Camera>();
  camera.follow = a.id();
  run(0.1);
  EXPECT_EQ(layer.vehicles.drivenVehicle(), &a);
  camera.setEnabled(false);
  EXPECT_EQ(layer.vehicles.drivenVehicle(), nullptr);
  EXPECT_FALSE(layer.vehicles.isDriven(a));
  // A child of the vehicle. Following it has to lead up to the truck it belongs to.
  GameObject& seat = engine.createObject("Seat", &b);
  camera.follow = seat.id();  // a part of the vehicle
  camera.setEnabled(true);
  EXPECT_EQ(layer.vehicles.drivenVehicle(), &b);
  camera.follow = a.id();
  EXPECT_EQ(layer.vehicles.driven(), std::vector<GameObject*>{&a});
  // An empty id follows nothing, so nobody drives although the camera is enabled.
  camera.follow = ObjectId{};
  EXPECT_EQ(layer.vehicles.drivenVehicle(), nullptr);
}

TEST_F(DrivingTest, OnlyLiveVehiclesAreInTheWorld) {
  // Both trucks have the player flag here, so one key press drives whichever of them are live.
  GameObject& a = truck("A", {-10.0f, 0.0f, 0.0f});
  GameObject& b = truck("B", {10.0f, 0.0f, 0.0f});
  run(0.5);
  EXPECT_EQ(layer.vehicles.vehiclesInWorld(), 2u);
  b.setActive(false);
  EXPECT_EQ(layer.vehicles.vehiclesInWorld(), 1u);
  EXPECT_FALSE(b.require<Vehicle>().state.running);
  const Vec3 parked = b.position();
  layer.controls.keyDown("Up");
  run(2.0);
  // Exact equality: a truck that is out of the world must not be moved at all, not even by
  // settling.
  EXPECT_EQ(b.position(), parked);
  EXPECT_GT(speedOf(a), 5.0f);
  b.setActive(true);
  // Up has been held throughout, so the truck drives off once it is back in the world.
  run(2.0);
  EXPECT_EQ(layer.vehicles.vehiclesInWorld(), 2u);
  EXPECT_GT(speedOf(b), 3.0f);
}

// A level's ground may be one box kilometres long. Far from its centre the wheel rays must still
// find its top, so a vehicle stands and drives there exactly as on small ground.
TEST_F(DrivingTest, StandsAndDrivesOnItsWheelsAnywhereOnAVeryLargeBox) {
  GameObject& site = engine.createObject("Site");
  site.setPosition({2200.0f, -450.0f, 2000.0f});
  // Centred at y -450 and 900 high, the box has its top at y 0. It reaches from x 0 to 4400 and z
  // 1550 to 2450, so the trucks at z 2000 stand on it while Home, at the origin, does not.
  site.add<Collider>().size = {4400.0f, 900.0f, 900.0f};
  GameObject& home = truck("Home");
  std::vector<GameObject*> far;
  for (float x : {300.0f, 1500.0f, 2200.0f, 2500.0f, 4300.0f})
    far.push_back(&truck("At" + std::to_string(static_cast<int>(x)), {x, 0.0f, 2000.0f}));
  run(2.0);
  for (GameObject* t : far) EXPECT_NEAR(t->position().y, home.position().y, 0.005f) << t->name();
  // One key drives the whole row and Home alike, so their speeds can be compared directly.
  layer.controls.keyDown("Up");
  run(3.0);
  for (GameObject* t : far) {
    EXPECT_NEAR(speedOf(*t), speedOf(home), 0.05f) << t->name();
    EXPECT_NEAR(t->position().y, home.position().y, 0.005f) << t->name();
  }
}

// A script that records its contacts and consumes the marker it meets.
class MarkerEater final : public Script {
 public:
  void onContact(GameObject& other) override {
    hits.push_back(other.name());
    // Switching the marker off from inside the contact call is what the test is about: the contact
    // must not be reported again while the truck is still within the volume.
    other.setActive(false);
  }
  std::vector<std::string> hits;
};

TEST_F(DrivingTest, DrivenThroughAMarkerReportsOnceAndNotAgainOnceItIsConsumed) {
  GameObject& t = truck();
  auto& eater = t.add<MarkerEater>();
  GameObject& marker = engine.createObject("Marker");
  marker.setTag("Comp");
  marker.setPosition({0.0f, 1.0f, 15.0f});
  auto& zone = marker.add<Collider>();
  // Around its position the volume covers z 13 to 17 and y -0.5 to 2.5, right across the truck's
  // path and down through the ground. As a trigger it must neither block the truck nor carry its
  // wheels.
  zone.size = {6.0f, 3.0f, 4.0f};
  zone.trigger = true;
  run(1.0);
  layer.controls.keyDown("Up");
  ASSERT_TRUE(runUntil([&] { return !eater.hits.empty(); }, 5.0));
  EXPECT_EQ(eater.hits, std::vector<std::string>{"Marker"});
  EXPECT_FALSE(marker.activeSelf());
  run(2.0);  // on through where it stood; the wheels never rode on the volume
  EXPECT_EQ(eater.hits.size(), 1u);
  EXPECT_GT(t.position().z, 20.0f);
  EXPECT_NEAR(t.position().y, 0.0f, 0.3f);
  EXPECT_NEAR(t.position().x, 0.0f, 0.1f);
}

}  // namespace
}  // namespace rc::testing
