// The gate-and-crowd mission and the tractor pair it hands over to.
#include "MissionFixture.h"
#include "missions/Player1.h"
#include "missions/Player3.h"

namespace game::testing {
namespace {

class Player1Test : public MissionTest {};

TEST_F(Player1Test, TheGateHoldsForOneAndAHalfSecondsThenOpens) {
  // Taken before the contact, because the delays below are counted from it.
  const double t0 = now();
  contact("Truck1", "Markers/Gate1");
  EXPECT_EQ(body("Truck1").drag(), 100.0f);
  EXPECT_TRUE(active("Markers/Gate1"));
  run(2.0);
  EXPECT_NEAR(when("enabled", "Gate", true), t0 + 1.5, 1e-6);
  EXPECT_NEAR(when("drag", "Truck1", 0.01f), t0 + 1.5, 1e-6);
  EXPECT_TRUE(animator("Gate").enabled());
}

TEST_F(Player1Test, TheFinishShowsTheCrowdAndCompletesOnceAfterTwoAndAHalfSeconds) {
  const double t0 = now();
  contact("Truck1", "Markers/L1End");
  EXPECT_TRUE(active("UI/Fade"));
  EXPECT_EQ(body("Truck1").drag(), 100.0f);
  run(0.5);
  contact("Truck1", "Markers/L1End");  // a second finish while the first waits
  run(3.0);
  // A second sequence begun at 0.5 s would complete at 3.0 s, still within the 3.5 s run so far,
  // so a repeat could not go unnoticed.
  EXPECT_NEAR(when("active", "Crowd", true), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "UI/Fade", false), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "UI/Complete", true), t0 + 2.5, 1e-6);
  EXPECT_TRUE(completed());
  EXPECT_EQ(engine.store().getInt("Level99"), 1);
  run(5.0);
  // Counts the writes of the level's key in the trace, since the stored value of 1 would look the
  // same after two completions.
  size_t completions = 0;
  for (auto& l : trace)
    if (l["kind"] == "store" && l["key"] == "Level99") ++completions;
  EXPECT_EQ(completions, 1u);
}

TEST_F(Player1Test, TheHandOverConsumesItsMarkerAndTheTractorsClearTheOverlay) {
  const double t0 = now();
  contact("Truck1", "Markers/L2");
  EXPECT_FALSE(active("Markers/L2"));
  EXPECT_TRUE(active("UI/Fade"));
  run(2.5);
  // The tractors change places one second after the contact, while the overlay still covers the
  // screen; it goes off a second later.
  EXPECT_NEAR(when("active", "Tractors/Tractor1", true), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "Tractors/Tractor2", false), t0 + 1.0, 1e-6);
  EXPECT_NEAR(when("active", "UI/Fade", false), t0 + 2.0, 1e-6);
  EXPECT_LT(glm::distance(at("Tractors/Tractor1").position(), at("Mark").position()), 1e-5f);
  // The absolute value is needed because a quaternion and its negative describe the same rotation,
  // so a dot product of -1 is a match too.
  EXPECT_NEAR(std::abs(glm::dot(at("Tractors/Tractor1").rotation(), at("Mark").rotation())), 1.0, 1e-6);
  contact("Truck1", "Markers/L2");  // consumed: nothing happens
  EXPECT_FALSE(active("UI/Fade"));
}

TEST_F(Player1Test, OtherTagsDoNothing) {
  for (const char* marker : {"Markers/Road0", "Markers/Comp", "Markers/Riat", "Markers/L3P1"}) {
    contact("Truck1", marker);
    EXPECT_TRUE(active(marker)) << marker;
  }
  // Longer than the 2.5 s the finish takes, so a delayed reaction to one of these markers would
  // have shown by now.
  run(3.0);
  EXPECT_FALSE(active("UI/Fade"));
  EXPECT_EQ(body("Truck1").drag(), 0.05f);
  EXPECT_FALSE(completed());
}

class Player3Test : public MissionTest {
 protected:
  // The tractor has to be active and have run one frame before a test sends it a contact.
  Player3Test() {
    at("Tractors/Tractor1").setActive(true);
    engine.step(kDt);
  }
};

TEST_F(Player3Test, EachCraneMarkerContactSwitchesToTheCranePartAgain) {
  contact("Tractors/Tractor1", "Markers/L3P1");
  EXPECT_TRUE(active("Markers/L3P1"));
  EXPECT_FALSE(active("Tractors/Tractor1"));  // L3p1 hides the first vehicle, shows the crane and truck
  EXPECT_TRUE(active("Crane"));
  EXPECT_TRUE(active("UI/Fade"));
  EXPECT_FALSE(active("Anim0"));
  EXPECT_TRUE(active("Anim1"));
  run(1.5);
  EXPECT_FALSE(active("UI/Fade"));
}

TEST_F(Player3Test, TheFinishHoldsAndCompletesOnceAfterOneAndAHalfSeconds) {
  const double t0 = now();
  contact("Tractors/Tractor1", "Markers/Comp");
  EXPECT_EQ(body("Tractors/Tractor1").drag(), 100.0f);
  run(1.0);
  // This contact falls into the 1.5 s wait of the first. If it started its own finish, the panel
  // would come on again at 2.5 s, well inside the 6 s run, and the count would not be 1.
  contact("Tractors/Tractor1", "Markers/Comp2");
  run(5.0);
  EXPECT_NEAR(when("active", "UI/Complete", true), t0 + 1.5, 1e-6);
  EXPECT_EQ(count("active", "UI/Complete", true), 1u);
  EXPECT_TRUE(completed());
}

}  // namespace
}  // namespace game::testing
