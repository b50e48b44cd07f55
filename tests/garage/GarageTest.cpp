/*
 * Checks the garage logic by calling its methods directly on a small scene assembled in code.
 * Opening the screen stores the price list, loads the scene through a code-backed source that
 * calls back into the fixture, and steps one frame so the garage starts. Tests then compare the
 * visible objects, the stored keys and the class-wide index. Cash, ownership flags and the unlock
 * switch must be in the store before the screen is opened, while the index is set afterwards
 * because the start puts it back to 0.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "GameTest.h"
#include "garage/Garage.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/SceneSource.h"
#include "platform/core/Services.h"
#include "platform/core/SettingsStore.h"

namespace game {
namespace {

using rc::GameObject;

// The garage screen built in code as scene "Garage"; "LevelS" and "MainMenu" are empty scenes.
class CodeScenes final : public rc::SceneSource {
 public:
  using Builder = std::function<void(rc::Engine&, std::vector<GameObject*>&)>;
  std::map<std::string, Builder> scenes;
  std::vector<std::string> order{"MainMenu", "LevelS", "Garage"};
  const std::vector<std::string>& buildList() const override { return order; }
  // The builder is copied into the prepared scene and runs only when the engine instantiates it. A
  // name without a builder gets an empty function from the map lookup, which instantiate() skips,
  // and so becomes an empty scene.
  std::unique_ptr<rc::PreparedScene> prepare(const std::string& name) override {
    struct Prepared final : rc::PreparedScene {
      Builder build;
      void instantiate(rc::Engine& e, std::vector<GameObject*>& roots) override {
        if (build) build(e, roots);
      }
    };
    auto p = std::make_unique<Prepared>();
    p->build = scenes[name];
    return p;
  }
};

class GarageTest : public testing::GameTest {
 protected:
  GarageTest() {
    Garage::resetClassState();
    auto source = std::make_unique<CodeScenes>();
    source->scenes["Garage"] = [this](rc::Engine& e, std::vector<GameObject*>& roots) { build(e, roots); };
    engine.setSceneSource(std::move(source));
  }

  // Loads the garage scene and runs the frame in which it starts.
  Garage& open(std::vector<int32_t> prices = {0, 100, 200, 300, 400}) {
    // Has to be set before the load, because build() reads the prices while the scene is being
    // instantiated.
    prices_ = std::move(prices);
    EXPECT_TRUE(engine.loadSceneNow("Garage"));
    engine.step(0.01);
    return *garage;
  }

  // Throws on a wrong path, so a misspelt name fails the test with that path in the message
  // instead of dereferencing null.
  GameObject& find(const std::string& path) const {
    GameObject* o = engine.findPath("Garage/" + path);
    if (!o) throw std::runtime_error("no object Garage/" + path);
    return *o;
  }
  bool active(const std::string& path) const { return find(path).activeSelf(); }
  std::string text(const std::string& path) const { return find(path).require<rc::Text>().text(); }
  // The vehicles on show, by index.
  std::vector<int> shown() const {
    std::vector<int> out;
    for (int i = 0; i < garage->Vehicle.size(); ++i)
      if (garage->Vehicle[i]->activeSelf()) out.push_back(i);
    return out;
  }
  // Screen state: price text, buy button, select button, lock picture.
  std::string screen() const {
    // Joins the state into one string so that a single comparison covers it: a locked vehicle at
    // 100 reads "100 buy lock", an owned one "0 select".
    return text("Price") + (active("Buy") ? " buy" : "") + (active("Select") ? " select" : "") +
           (active("Lock") ? " lock" : "");
  }
  int32_t stored(const std::string& key) { return engine.store().getInt(key); }
  // Counts the traced store lines; comparing the count before and after a call tells whether the
  // call wrote anything, even an unchanged value.
  size_t storeWrites() const { return linesOf("store").size(); }

  // Set by build() on every load, so it is null until open() and afterwards points at the garage
  // of the latest load.
  Garage* garage = nullptr;

 private:
  // Everything hangs under one root named "Garage", which is why find() puts that name in front.
  // The two panels and the left arrow start off and the rest starts on, so a test can see what the
  // garage itself switches.
  void build(rc::Engine& e, std::vector<GameObject*>& roots) {
    GameObject& root = e.createStaged("Garage", nullptr);
    roots.push_back(&root);
    auto add = [&](const std::string& name, bool on = true) -> GameObject& {
      GameObject& o = e.createStaged(name, &root);
      o.setActive(on);
      return o;
    };
    Garage& g = root.add<Garage>();
    for (int i = 0; i < 2; ++i) g.Panel.push_back(add("Panel" + std::to_string(i), false));
    // One car per price: the length of the list given to open() also sets the number of vehicles.
    for (size_t i = 0; i < prices_.size(); ++i) g.Vehicle.push_back(add("Car" + std::to_string(i)));
    g.VehiclePrice = prices_;
    g.buyButton = add("Buy");
    g.selectButton = add("Select");
    g.BtnLeft = add("Left", false);
    g.BtnRight = add("Right");
    g.buypanl = add("BuyPanel");
    g.lowpanal = add("LowPanel");
    g.lockimage = add("Lock");
    g.totalCoins = add("Coins").add<rc::Text>();
    g.price = add("Price").add<rc::Text>();
    garage = &g;
  }

  std::vector<int32_t> prices_;
};

TEST_F(GarageTest, FirstStartOnAnEmptyStoreShowsVehicleZeroOwned) {
  Garage::_index = 3;  // left over from an earlier visit
  // Time is stopped beforehand so that the scale of 1 checked below can only come from the garage
  // starting.
  engine.setTimeScale(0.0f);
  open();
  EXPECT_EQ(Garage::_index, 0);
  EXPECT_EQ(stored("Vehicle0"), 1);
  EXPECT_EQ(text("Coins"), "0");
  EXPECT_EQ(screen(), "0 select");
  EXPECT_EQ(shown(), std::vector<int>{0});
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(dynamic_cast<rc::RecordingSystem&>(engine.system()).screenAwake);
  EXPECT_FALSE(active("Left"));  // the arrows keep what the scene gave them
  EXPECT_TRUE(active("Right"));
}

TEST_F(GarageTest, BuyNeedsTheWholePriceAndLeavesTheRest) {
  struct Case {
    const char* name;
    int32_t cash;
    int32_t storedFlag;  // "Vehicle1" before; 0 = absent
    bool shortage;
    int32_t cashAfter;
    int32_t flagAfter;
    std::string screenAfter;
  };
  const std::vector<Case> cases{
      {"one below the price", 99, 0, true, 99, 0, "100 buy lock"},
      {"exactly the price", 100, 0, false, 0, 1, "0 select"},
      {"more than the price", 250, 0, false, 150, 1, "0 select"},
      {"a stored 2 counts as locked", 100, 2, false, 0, 1, "0 select"},
      {"owned already", 100, 1, false, 100, 1, "0 select"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    engine.store().setInt("TotalCash", c.cash);
    if (c.storedFlag != 0) engine.store().setInt("Vehicle1", c.storedFlag);
    Garage& g = open();
    // The start selects vehicle 0, so one step to the right reaches vehicle 1, priced 100.
    g.Right();
    EXPECT_EQ(screen(), c.storedFlag == 1 ? "0 select" : "100 buy lock");
    const size_t writesBefore = storeWrites();
    g.Buy();
    EXPECT_EQ(active("Panel1"), c.shortage);
    EXPECT_FALSE(active("Panel0"));
    EXPECT_EQ(stored("TotalCash"), c.cashAfter);
    EXPECT_EQ(stored("Vehicle1"), c.flagAfter);
    // A refused purchase and one of an owned vehicle must leave the store untouched, not merely
    // write the same values again.
    if (c.shortage || c.storedFlag == 1) {
      EXPECT_EQ(storeWrites(), writesBefore);
    }
    EXPECT_EQ(text("Coins"), std::to_string(c.cashAfter));
    EXPECT_EQ(screen(), c.screenAfter);
    EXPECT_EQ(shown(), std::vector<int>{1});
    // Buying left the flag at 1. Rows with a storedFlag of 0 don't write the key themselves, so it
    // is put back to locked here.
    engine.store().setInt("Vehicle1", 0);
  }
}

TEST_F(GarageTest, UnlockAllCarsOwnsEveryVehicleForGood) {
  engine.store().setInt("UnlockAllCars", 1);
  Garage& g = open();
  for (int n = 0; n < 5; ++n) EXPECT_EQ(stored("Vehicle" + std::to_string(n)), 1) << n;
  EXPECT_FALSE(engine.store().hasKey("Vehicle5"));

  // With the switch off again the vehicles must still be owned, which shows that the ownership was
  // written to their own keys.
  engine.store().setInt("UnlockAllCars", 0);
  Garage& again = open();
  EXPECT_NE(&again, &g);
  for (int n = 0; n < 5; ++n) {
    EXPECT_EQ(screen(), "0 select") << n;
    // The fifth call happens at index 4, the last vehicle, where Right() stays put.
    again.Right();
  }
}

// The arrows switch at fixed indices: left goes off at 0, right comes on at 1 and goes off at 3,
// whatever the number of vehicles. Neither wraps.
TEST_F(GarageTest, ArrowsMoveAndSwitchAtFixedIndices) {
  enum Op { kLeft, kRight };
  struct Case {
    const char* name;
    int vehicles;
    int32_t from;
    Op op;
    int32_t to;
    bool leftAfter;
    bool rightAfter;  // both arrows start on
  };
  const std::vector<Case> cases{
      {"left at 0 stays", 5, 0, kLeft, 0, false, true},
      {"left to 0", 5, 1, kLeft, 0, false, true},
      {"right to 1", 5, 0, kRight, 1, true, true},
      {"right to 3", 5, 2, kRight, 3, true, false},
      {"left from 3 keeps right", 5, 3, kLeft, 2, true, true},
      {"right at the last stays", 5, 4, kRight, 4, true, true},
      {"right to the last of 3", 3, 1, kRight, 2, true, true},
      {"right at the last of 4 is 3", 4, 3, kRight, 3, true, false},
      {"right at the last of 1", 1, 0, kRight, 0, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Garage& g = open(std::vector<int32_t>(static_cast<size_t>(c.vehicles), 50));
    // Set after open(), whose start would reset it to 0. The arrow call that follows also has to
    // refresh the car, price and buttons for the new index.
    Garage::_index = c.from;
    // Both arrows are forced on so that the call alone decides which goes off. Moving right from 2
    // to 3 hides the right arrow although vehicle 4 exists, while stopping at index 2 of three
    // vehicles leaves it on.
    find("Left").setActive(true);
    find("Right").setActive(true);
    c.op == kLeft ? g.Left() : g.Right();
    EXPECT_EQ(Garage::_index, c.to);
    EXPECT_EQ(active("Left"), c.leftAfter);
    EXPECT_EQ(active("Right"), c.rightAfter);
    EXPECT_EQ(shown(), std::vector<int>{c.to});
    // Vehicle 0 is owned from the first start and so shows price 0; the others were never bought
    // and cost 50.
    EXPECT_EQ(screen(), c.to == 0 ? "0 select" : "50 buy lock");
  }
}

TEST_F(GarageTest, ButtonsThatLeaveOrCloseTheScreen) {
  // Both panels are built switched on, so finding them off proves that Ok() closed them.
  open().Ok();
  EXPECT_FALSE(active("BuyPanel"));
  EXPECT_FALSE(active("LowPanel"));

  garage->SelectVehicle();
  engine.step(0.01);
  EXPECT_EQ(engine.activeSceneName(), "LevelS");

  open().Right();
  garage->Back();
  engine.step(0.01);
  EXPECT_EQ(engine.activeSceneName(), "MainMenu");
  EXPECT_EQ(Garage::_index, 1);  // kept across loads
}

TEST_F(GarageTest, PriceListShorterThanTheVehiclesIsAFault) {
  Garage& g = open({0});
  // Any object will do as the second vehicle; what matters is two vehicles against one price.
  // Right() moves the index to 1 before the price lookup faults, so the index stays at 1.
  g.Vehicle.push_back(find("Buy"));
  EXPECT_THROW(g.Right(), rc::ScriptFault);
  EXPECT_EQ(Garage::_index, 1);
}

}  // namespace
}  // namespace game
