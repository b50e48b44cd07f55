// The kit scripts that count, gate and tell about a level's work, on objects built in code.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/ClockText.h"
#include "platform/ui/ControlModeMark.h"
#include "platform/ui/GroupProgress.h"
#include "platform/ui/StoredNotice.h"
#include "platform/ui/WorkGate.h"
#include "platform/vehicle/ControlMode.h"

namespace rc::testing {
namespace {

// The pointers are borrowed from the engine that created the objects; an item's pointer is dead
// once that item is destroyed.
struct Group {
  GameObject* root;
  std::vector<GameObject*> items;
};

// Children are named by index (Pieces0, Pieces1) and start shown or hidden together. A shown child
// counts as done for a gate, and for a progress text unless its gone flag is set.
Group group(Engine& e, const std::string& name, int count, bool shown) {
  Group g{&e.createObject(name), {}};
  for (int i = 0; i < count; ++i) {
    g.items.push_back(&e.createObject(name + std::to_string(i), g.root));
    g.items.back()->setActive(shown);
  }
  return g;
}

TEST(GroupProgress, CountsShownOrGoneChildrenOfItsGroupAsTheyChange) {
  Engine engine;
  Group pieces = group(engine, "Pieces", 3, false);
  Group heaps = group(engine, "Heaps", 2, true);
  pieces.root->setActive(false);  // a group switched off still counts its children
  // Builds one progress box with its text on a child object. The gone flag turns the count round,
  // so that hidden children are the ones counted. The caption is also part of the box's name.
  auto count = [&](const Group& g, bool gone, const char* caption) -> Text& {
    GameObject& box = engine.createObject(std::string("Box") + caption);
    Text& text = engine.createObject("Text", &box).add<Text>();
    auto& p = box.add<GroupProgress>();
    p.group = *g.root;
    p.gone = gone;
    p.caption = caption;
    p.label = Ref<Text>(text);
    return text;
  };
  Text& laid = count(pieces, false, "Road pieces");
  Text& cleared = count(heaps, true, "Rubble");
  engine.step(0.02);
  EXPECT_EQ(laid.text(), "Road pieces 0/3");
  EXPECT_EQ(cleared.text(), "Rubble 0/2");
  // Two of three pieces are now shown, and one of two heaps is hidden, which gives 2/3 and 1/2.
  // The texts are read after a step because the script writes them there.
  pieces.items[0]->setActive(true);
  pieces.items[2]->setActive(true);
  heaps.items[1]->setActive(false);
  engine.step(0.02);
  EXPECT_EQ(laid.text(), "Road pieces 2/3");
  EXPECT_EQ(cleared.text(), "Rubble 1/2");
}

// Counts and gates keep what they read until an object is switched, added or removed.
TEST(WorkKit, CountsAndGatesSeeChildrenAddedAndRemovedAndGroupsChanged) {
  Engine engine;
  Group holes = group(engine, "Holes", 2, false);
  holes.items[0]->setActive(true);
  Text& text = engine.createObject("Text").add<Text>();
  auto& p = engine.createObject("Box").add<GroupProgress>();
  p.group = *holes.root;
  p.caption = "Holes";
  p.label = Ref<Text>(text);
  GameObject& finish = engine.createObject("Finish");
  finish.setActive(false);
  auto& gate = engine.createObject("Gate").add<WorkGate>();
  gate.groups = ObjectList({SceneObjectRef(*holes.root)});
  gate.reveal = ObjectList({SceneObjectRef(finish)});
  engine.step(0.02);
  // Nothing changes before this second step, so the text and the closed gate must hold on what was
  // read earlier.
  engine.step(0.02);
  EXPECT_EQ(text.text(), "Holes 1/2");
  EXPECT_FALSE(finish.activeSelf());

  // A hidden child raises the total but not the done count: 1/2 becomes 1/3.
  engine.createObject("Late", holes.root).setActive(false);
  engine.step(0.02);
  EXPECT_EQ(text.text(), "Holes 1/3");
  // This removes a hidden child, leaving the shown first one and the hidden Late, hence 1/2 and a
  // gate that is still closed. The pointer in holes.items must not be used after this.
  engine.destroy(*holes.items[1]);
  engine.step(0.02);
  engine.step(0.02);
  EXPECT_EQ(text.text(), "Holes 1/2");
  EXPECT_FALSE(finish.activeSelf());

  // Another group, already done, in place of the one still open.
  Group patches = group(engine, "Patches", 1, true);
  gate.groups = ObjectList({SceneObjectRef(*patches.root)});
  // Gate and text are pointed at the new group separately, since they hold their own references.
  // The caption is left alone, so the text still says Holes while it counts the one shown patch.
  p.group = *patches.root;
  engine.step(0.02);
  EXPECT_EQ(text.text(), "Holes 1/1");
  EXPECT_TRUE(finish.activeSelf());
}

TEST(WorkGate, OpensOnceEveryGroupIsDoneOrWhenOpenedAndStaysOpen) {
  Engine engine;
  Group holes = group(engine, "Holes", 2, false);
  Group patches = group(engine, "Patches", 1, false);
  GameObject& finish = engine.createObject("Finish");
  finish.setActive(false);
  GameObject& hint = engine.createObject("Hint");
  Button& close = engine.createObject("Close").add<Button>();
  close.setInteractable(false);
  auto& gate = engine.createObject("Gate").add<WorkGate>();
  // The gate waits for both groups together. On opening it shows the reveal objects, hides the
  // conceal objects and makes the usable buttons interactable.
  gate.groups = ObjectList({SceneObjectRef(*holes.root), SceneObjectRef(*patches.root)});
  gate.reveal = ObjectList({SceneObjectRef(finish)});
  gate.conceal = ObjectList({SceneObjectRef(hint)});
  gate.usable = ObjectList({SceneObjectRef(close.object())});

  holes.items[0]->setActive(true);
  holes.items[1]->setActive(true);
  engine.step(0.02);
  EXPECT_FALSE(finish.activeSelf()) << "one group is not done yet";
  EXPECT_FALSE(close.interactable());
  patches.items[0]->setActive(true);
  engine.step(0.02);
  EXPECT_TRUE(finish.activeSelf());
  EXPECT_FALSE(hint.activeSelf());
  EXPECT_TRUE(close.interactable());
  finish.setActive(false);
  holes.items[0]->setActive(false);
  engine.step(0.02);
  EXPECT_FALSE(finish.activeSelf()) << "an open gate does nothing more";

  // A gate without groups opens from a button; one whose object is not live ignores it.
  GameObject& off = engine.createObject("OtherLevel");
  auto& pressedGate = engine.createObject("ByPress", &off).add<WorkGate>();
  GameObject& shown = engine.createObject("Shown");
  shown.setActive(false);
  pressedGate.reveal = ObjectList({SceneObjectRef(shown)});
  off.setActive(false);
  // The lookup result is dereferenced at once, so WorkGate has to be registered under this name.
  // The binding below reaches its target by object id, not by pointer.
  const MethodInfo* open = ClassRegistry::instance().find("WorkGate")->findMethod("Open");
  Button& last = engine.createObject("LastStep").add<Button>();
  last.bindings.push_back({pressedGate.object().id(), "WorkGate", "Open", open, std::nullopt});
  engine.step(0.02);
  // The press itself succeeds even though the bound gate is not live; the result speaks for the
  // button, not for what its target did.
  ASSERT_TRUE(engine.press(last));
  EXPECT_FALSE(shown.activeSelf());
  off.setActive(true);
  // Two things could wrongly open the gate in this step: the earlier press being remembered, or an
  // empty group list being taken as all done.
  engine.step(0.02);
  EXPECT_FALSE(shown.activeSelf()) << "no groups: only a press opens it";
  // The effect is checked without a step, so a press must open the gate within the call.
  ASSERT_TRUE(engine.press(last));
  EXPECT_TRUE(shown.activeSelf());
}

TEST(StoredNotice, ShowsOnceWithTheStoredTimeAndClearsItsFlag) {
  Engine engine;
  engine.setStore(std::make_unique<MemoryStore>());
  engine.store().setInt("Done", 1);
  engine.store().setInt("Total", 754321);
  // Plays one start of a level: fresh objects each time, but the same store, which is what carries
  // the flag from one call to the next. The notice begins hidden and its text empty, so whatever
  // is seen after the step came from the script.
  auto start = [&] {
    GameObject& notice = engine.createObject("Notice");
    notice.setActive(false);
    Text& text = engine.createObject("Text", &notice).add<Text>();
    auto& n = engine.createObject("Teller").add<StoredNotice>();
    n.flagKey = "Done";
    n.timeKey = "Total";
    n.text = "Finished in {time}!";
    n.notice = notice;
    n.label = Ref<Text>(text);
    engine.step(0.02);
    return std::pair<GameObject*, Text*>(&notice, &text);
  };
  auto [first, firstText] = start();
  EXPECT_TRUE(first->activeSelf());
  // 754321 ms is 12 minutes (720000) and 34.321 seconds, shown as 12:34.3.
  EXPECT_EQ(firstText->text(), "Finished in 12:34.3!");
  EXPECT_EQ(engine.store().getInt("Done"), 0);
  // The first start set the flag back to 0, so this one leaves its notice hidden and its text
  // untouched.
  auto [second, secondText] = start();
  EXPECT_FALSE(second->activeSelf()) << "said once";
  EXPECT_EQ(secondText->text(), "");
}

// Tenths are cut, not rounded: 59999 gives 0:59.9, not 1:00.0. Negative times read as zero.
// Minutes are padded to two digits once there are hours, so 3725000 ms, which is 3600 + 120 + 5
// seconds, gives 1:02:05.0.
TEST(ClockText, TenthsMinutesAndHours) {
  const std::pair<int64_t, const char*> cases[] = {
      {0, "0:00.0"}, {-5, "0:00.0"}, {99, "0:00.0"}, {42349, "0:42.3"},
      {59999, "0:59.9"}, {60000, "1:00.0"}, {754321, "12:34.3"}, {3725000, "1:02:05.0"}};
  for (const auto& [ms, text] : cases) EXPECT_EQ(clockText(ms), text) << ms;
}

TEST(ControlModeMark, MarksTheModeInUseWhateverSetIt) {
  Engine engine;
  GameObject& wheel = engine.createObject("WheelOn");
  GameObject& buttons = engine.createObject("TouchOn");
  auto& mark = engine.createObject("Panel").add<ControlModeMark>();
  mark.wheel = wheel;
  mark.buttons = buttons;
  // Touch buttons are the mode before anything has been set.
  EXPECT_EQ(controlMode(engine), ControlMode::TouchButtons);
  // The mode is set on the engine and not through the panel, so the mark has to pick it up in its
  // own step.
  setControlMode(engine, ControlMode::SteeringWheel);
  engine.step(0.02);
  EXPECT_TRUE(wheel.activeSelf());
  EXPECT_FALSE(buttons.activeSelf());
  setControlMode(engine, ControlMode::TouchButtons);
  engine.step(0.02);
  EXPECT_FALSE(wheel.activeSelf());
  EXPECT_TRUE(buttons.activeSelf());
}

}  // namespace
}  // namespace rc::testing
