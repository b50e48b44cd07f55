// Trigger contacts: one per pair as overlaps begin, after the step, to both objects.
#include "platform/physics/PhysicsFixture.h"

namespace rc::testing {
namespace {

class ContactTest : public PhysicsTest {
 protected:
  // A weightless box sliding along +x at `speed` from x = -10.
  GameObject& slider(float speed = 5.0f, const std::string& name = "Truck") {
    GameObject& o = box(name, {-10.0f, 1.0f, 0.0f});
    RigidBody& rb = o.require<RigidBody>();
    rb.setUseGravity(false);
    rb.setVelocity({speed, 0.0f, 0.0f});
    return o;
  }
};

TEST_F(ContactTest, DrivingThroughAVolumeReportsOnceToBothObjects) {
  GameObject& truck = slider();
  auto& truckLog = truck.add<ContactLog>();
  GameObject& gate = volume("Gate", {0.0f, 1.0f, 0.0f}, {2.0f, 4.0f, 8.0f}, "Gate1");
  auto& gateLog = gate.add<ContactLog>();
  run(4.0);
  EXPECT_GT(truck.position().x, 5.0f);  // all the way through, untouched by the volume
  EXPECT_EQ(truckLog.hits, std::vector<std::string>{"Gate"});
  EXPECT_EQ(gateLog.hits, std::vector<std::string>{"Truck"});
}

TEST_F(ContactTest, AVolumeRidingABodyMeetsWhatTheBodyCarriesItTo) {
  GameObject& truck = slider();
  GameObject& scoop = engine.createObject("Scoop", &truck);
  scoop.setLocalPosition({0.0f, 0.0f, 2.0f});  // beside the truck, so only the scoop meets the pile
  addBox(scoop, Vec3(1.0f), true);
  auto& log = scoop.add<ContactLog>();
  GameObject& pile = engine.createObject("Pile");
  pile.setPosition({0.0f, 1.0f, 2.0f});
  addBox(pile, Vec3(1.0f));
  run(1.0);
  EXPECT_TRUE(log.hits.empty());
  run(2.0);
  EXPECT_EQ(log.hits, std::vector<std::string>{"Pile"});
}

TEST_F(ContactTest, AMarkerDeactivatedInTheHandlerReportsNoMoreUntilItIsBack) {
  GameObject& truck = slider(1.0f);
  auto& log = truck.add<ContactLog>();
  GameObject& marker = volume("Marker", {-8.0f, 1.0f, 0.0f}, {4.0f, 4.0f, 4.0f}, "road");
  log.onHit = [&](GameObject& other) {
    other.setActive(false);
    EXPECT_EQ(physics.triggersInWorld(), 0u);  // gone at once, inside the handler
  };
  run(1.5);
  EXPECT_EQ(log.hits.size(), 1u);
  run(0.5);
  EXPECT_EQ(log.hits.size(), 1u);
  log.onHit = nullptr;
  marker.setActive(true);  // the truck is still inside it
  run(0.5);
  EXPECT_EQ(log.hits.size(), 2u);
  run(1.0);
  EXPECT_EQ(log.hits.size(), 2u);
}

TEST_F(ContactTest, ABodyDeactivatedInAHandlerTakesPartInNoFurtherContact) {
  GameObject& truck = box("Truck", {0.0f, 20.0f, 0.0f});
  truck.require<RigidBody>().setUseGravity(false);
  auto& log = truck.add<ContactLog>();
  GameObject& a = volume("A", {20.0f, 1.0f, 0.0f}, Vec3(4.0f));
  GameObject& b = volume("B", {20.0f, 1.0f, 1.0f}, Vec3(4.0f));
  auto& aLog = a.add<ContactLog>();
  auto& bLog = b.add<ContactLog>();
  run(0.1);
  log.onHit = [&](GameObject&) { truck.setActive(false); };
  truck.setPosition({20.0f, 1.0f, 0.5f});  // a teleport into both volumes at once
  run(0.2);
  EXPECT_EQ(log.hits.size(), 1u);
  EXPECT_EQ(aLog.hits.size() + bLog.hits.size(), 0u);  // the truck went before they heard of it
}

TEST_F(ContactTest, KinematicAndTeleportedBodiesReport) {
  GameObject& lift = box("Lift", {30.0f, 1.0f, 0.0f});
  lift.require<RigidBody>().setKinematic(true);
  auto& log = lift.add<ContactLog>();
  GameObject& zone = volume("Zone", {0.0f, 1.0f, 0.0f}, Vec3(3.0f), "Comp");
  GameObject& spot = engine.createObject("Spot");
  run(0.2);
  EXPECT_TRUE(log.hits.empty());
  lift.placeAt(zone);
  run(0.2);
  EXPECT_EQ(log.hits, std::vector<std::string>{"Zone"});
  lift.require<RigidBody>().setKinematic(false);  // a change of mode inside the volume is no new contact
  lift.require<RigidBody>().setUseGravity(false);
  run(0.2);
  lift.require<RigidBody>().setKinematic(true);
  run(0.2);
  EXPECT_EQ(log.hits.size(), 1u);
  spot.setPosition({50.0f, 0.0f, 0.0f});
  lift.placeAt(spot);
  run(0.1);
  lift.placeAt(zone);
  run(0.1);
  EXPECT_EQ(log.hits.size(), 2u);
}

TEST_F(ContactTest, ABodyAtRestInAVolumeReportsOnlyOnce) {
  ground();
  GameObject& crate = box("Crate", {0.0f, 3.0f, 0.0f});
  auto& log = crate.add<ContactLog>();
  volume("Pad", {0.0f, 0.5f, 0.0f}, {3.0f, 1.0f, 3.0f});
  run(8.0);  // long enough for Bullet to put the crate to sleep
  EXPECT_EQ(log.hits.size(), 1u);
  EXPECT_NEAR(crate.position().y, 0.5f, 0.05f);
}

TEST_F(ContactTest, TriggersDoNotReportToEachOtherNorStopBodies) {
  GameObject& truck = slider(5.0f);
  GameObject& sensor = engine.createObject("Sensor", &truck);
  addBox(sensor, Vec3(1.5f), true);
  auto& sensorLog = sensor.add<ContactLog>();
  volume("Gate", {0.0f, 1.0f, 0.0f}, {2.0f, 4.0f, 8.0f});
  GameObject& wall = engine.createObject("Wall");
  wall.setPosition({6.0f, 1.0f, 0.0f});
  addBox(wall, {1.0f, 4.0f, 8.0f});
  run(4.0);
  EXPECT_EQ(sensorLog.hits, std::vector<std::string>{"Wall"});  // a volume on a body meets solid things
  EXPECT_LT(truck.position().x, 5.5f);  // the wall stopped the truck
}

TEST_F(ContactTest, AVolumeOrStaticMovedByAScriptActsWhereItLands) {
  // Nothing else moves for a while first, so the move is the only news the world gets.
  GameObject& crate = box("Crate", {20.0f, 1.0f, 0.0f});
  crate.require<RigidBody>().setUseGravity(false);
  auto& log = crate.add<ContactLog>();
  GameObject& zone = volume("Zone", {0.0f, 1.0f, 0.0f}, Vec3(3.0f));
  GameObject& wall = engine.createObject("Wall");
  addBox(wall, {1.0f, 4.0f, 4.0f});
  wall.setPosition({-20.0f, 1.0f, 0.0f});
  run(1.0);
  zone.setPosition(crate.position());
  run(0.1);
  EXPECT_EQ(log.hits, std::vector<std::string>{"Zone"});
  wall.setPosition({23.0f, 1.0f, 0.0f});
  crate.require<RigidBody>().setVelocity({5.0f, 0.0f, 0.0f});
  run(1.0);
  EXPECT_LT(crate.position().x, 22.0f);  // stopped by the wall where it now stands
}

}  // namespace
}  // namespace rc::testing
