/*
 * Checks how presses find their button, first through hitTest alone and then through the input
 * queue of UiInput. Scene builds two overlapping canvases whose buttons write their names to
 * Clicks::log, so a test reads which bindings ran, and in what order, from one list. Pointer, key
 * and action events are only noted when they are sent; the bindings run in the next engine step,
 * which is why the tests call frame() before looking at the list. The fixture sets the static log
 * pointer and clears it again, as it points into the fixture itself.
 */
#include <gtest/gtest.h>

#include <functional>

#include "UiFixture.h"
#include "platform/ui/HitTest.h"
#include "platform/ui/UiInput.h"

namespace rc::testing {
// button() and sayRefused() look Clicks up in the registry by name and use the result unchecked,
// so the class must be registered. That is done in a source file because the header may be
// included by several.
RC_SCRIPT(Clicks);
namespace {

// Canvas coordinates of the scene below (y up); window points at 1280x720 are (x, 720 - y).
//   Hud (order 0):   Play 540..740 x 310..410, Over 640..740 x 310..410 (a later sibling),
//                    a text label over both, Corner at the top-left, Behind 250..430 x 270..450
//   Popup (order 5, first in scene order): Panel 240..440 x 260..460 blocks input, Ok inside it
struct Scene {
  Engine engine;
  GameObject* popup;
  Image* panel;
  Button* ok;
  Button* play;
  Button* over;
  Button* behind;

  Scene() {
    // Popup is created first, so only its order of 5 can put it above Hud.
    popup = &canvas(engine, "Popup", 5);
    GameObject& hud = canvas(engine, "Hud", 0);
    play = &button(engine, hud, "Play", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}});
    over = &button(engine, hud, "Over", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {50, 0}, {100, 100}});
    // The label has a Text but no Image or Button. It covers Play and Over and comes after them,
    // so it would take their presses if text blocked input.
    element(engine, hud, "Label", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {400, 400}}).add<Text>();
    button(engine, hud, "Corner", {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 50}});
    behind = &button(engine, hud, "Behind", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-300, 0}, {180, 180}});
    GameObject& p = element(engine, *popup, "Panel", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {-300, 0}, {200, 200}});
    panel = &p.add<Image>();
    ok = &button(engine, p, "Ok", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}});
  }
};

TEST(HitTest, PicksTheTopmostButtonThatTakesThePress) {
  struct Case {
    const char* name;
    std::function<void(Scene&)> change;
    Vec2 window;
    Vec2 point;
    const char* want;  // "" for none
  };
  const auto none = [](Scene&) {};
  const Vec2 hd{1280, 720};
  // The point (260, 300) is (260, 420) in canvas coordinates: inside Panel and Behind, but left of
  // Ok, which starts at x 290. It therefore tells whether the panel itself blocks.
  const Case cases[] = {
      {"a text label on top lets the press through", none, hd, {600, 360}, "Play"},
      {"the later sibling is on top", none, hd, {700, 360}, "Over"},
      {"a higher canvas order wins over scene order", none, hd, {340, 360}, "Ok"},
      {"a panel blocks the button behind it", none, hd, {260, 300}, ""},
      {"nothing under the point", none, hd, {1000, 100}, ""},
      {"the top-left corner button at 800x600", none, {800, 600}, {40, 25}, "Corner"},
      {"a dormant button is skipped", [](Scene& s) { s.over->object().setActive(false); }, hd, {700, 360}, "Play"},
      {"a non-interactable button swallows the press", [](Scene& s) { s.over->setInteractable(false); }, hd,
       {700, 360}, ""},
      {"a non-interactable button that says why it refuses takes the press",
       [](Scene& s) { s.over->setInteractable(false); sayRefused(*s.over); }, hd, {700, 360}, "Over"},
      {"a disabled button component is not a button", [](Scene& s) { s.over->setEnabled(false); }, hd,
       {700, 360}, ""},  // its image still blocks
      {"an image that does not block lets it through", [](Scene& s) { s.panel->blocksInput = false; },
       hd, {260, 300}, "Behind"},
      {"a dormant canvas takes no presses", [](Scene& s) { s.popup->setActive(false); }, hd, {340, 360}, "Behind"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new scene for each case, so that a change made by one does not reach the next.
    Scene s;
    c.change(s);
    Button* hit = hitTest(s.engine, c.point, c.window);
    EXPECT_EQ(hit ? hit->object().name() : std::string(), c.want);
  }
}

class UiInputTest : public ::testing::Test {
 protected:
  // input refers to an object obtained from the scene's engine, so scene has to be declared before
  // it.
  UiInputTest() : input(installUi(scene.engine)) { Clicks::log = &clicks; }
  ~UiInputTest() override { Clicks::log = nullptr; }
  void frame() { scene.engine.step(0.01); }

  Scene scene;
  UiInput& input;
  std::vector<std::string> clicks;
  const Vec2 play{600, 360};
  const Vec2 over{700, 360};
  const Vec2 ok{340, 360};
};

TEST_F(UiInputTest, PressAndReleaseOverTheSameButtonRunsItsBindingOnceInTheInputPhase) {
  input.pointerDown(UiInput::kMouse, play);
  input.pointerUp(UiInput::kMouse, play + Vec2(5, 5));
  // Both events are in, but nothing may run before the frame.
  EXPECT_TRUE(clicks.empty());
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
  frame();
  EXPECT_EQ(clicks.size(), 1u);
  // A second installUi on the same engine returns the existing UiInput instead of adding another.
  EXPECT_EQ(&installUi(scene.engine), &input);
}

TEST_F(UiInputTest, ReleasingAnywhereElseDoesNothing) {
  input.pointerDown(UiInput::kMouse, play);
  frame();
  EXPECT_TRUE(input.held(*scene.play));
  input.pointerUp(UiInput::kMouse, over);  // another button
  input.pointerDown(UiInput::kMouse, play);
  input.pointerUp(UiInput::kMouse, {1000, 100});  // empty space
  input.pointerDown(UiInput::kMouse, play);
  // A cancel forgets the press, so the release that follows over the same button has nothing to
  // complete.
  input.pointerCancel(UiInput::kMouse);
  input.pointerUp(UiInput::kMouse, play);
  input.pointerUp(UiInput::kMouse, play);  // an up with no down
  frame();
  EXPECT_TRUE(clicks.empty());
  EXPECT_FALSE(input.held(*scene.play));
}

TEST_F(UiInputTest, FingersAreTrackedOnTheirOwn) {
  input.pointerDown(1, play);
  input.pointerDown(2, ok);
  frame();
  EXPECT_TRUE(input.held(*scene.play));
  // Clicks come in the order of the releases, not of the presses: finger 2 lets go first, so Ok
  // stands before Play.
  input.pointerUp(2, ok);
  input.pointerUp(1, play);
  input.pointerDown(3, over);
  input.pointerDown(4, play);
  input.pointerUp(4, over);  // finger 4 slid off its button
  input.pointerUp(3, over);
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Play", "Over"}));
}

TEST_F(UiInputTest, KeysPressTheTopmostLiveButtonWithThatKey) {
  // Behind and Ok share a key. Ok wins while its canvas is live, and once Popup is dormant the
  // same key reaches Behind.
  scene.behind->key = "Escape";
  scene.ok->key = "Escape";
  scene.play->key = "Return";
  input.keyDown("Escape");
  input.keyDown("Return");
  input.keyDown("");  // buttons without a key are not pressed by it
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Ok", "Play"}));

  clicks.clear();
  scene.popup->setActive(false);
  // Play has no refused bindings here, so its key does nothing at all.
  scene.play->setInteractable(false);
  input.keyDown("Escape");
  input.keyDown("Return");
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Behind"}));
}

// A greyed-out button with refused bindings runs them, by pointer or key, and never its own.
TEST_F(UiInputTest, ARefusingButtonRunsItsRefusedBindingsInsteadOfItsOwn) {
  scene.play->key = "Return";
  scene.play->setInteractable(false);
  sayRefused(*scene.play);
  input.pointerDown(UiInput::kMouse, play);
  input.pointerUp(UiInput::kMouse, play);
  input.keyDown("Return");
  frame();
  // One refusal comes from the pointer and one from the key.
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play refused", "Play refused"}));
  EXPECT_FALSE(scene.engine.press(*scene.play)) << "a refused press is no press";

  clicks.clear();
  scene.play->setInteractable(true);
  input.keyDown("Return");
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));
}

// Of the live buttons bound to an action the topmost usable one is pressed (Over lies above
// Play); when none is usable, the topmost gives its refusal.
TEST_F(UiInputTest, AnActionPressesTheTopmostUsableButtonBoundToIt) {
  scene.play->bind = "Raise";
  scene.over->bind = "Raise";
  scene.behind->bind = "Lower";
  scene.over->setInteractable(false);
  sayRefused(*scene.over);
  // Over is on top but refuses, so the press passes down to Play and the refusal is not given.
  input.actionDown("Raise");
  input.actionDown("Open");  // bound to nothing
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Play"}));

  clicks.clear();
  // Now neither button is usable, and Over, being the topmost, answers with its refusal.
  scene.play->setInteractable(false);
  input.actionDown("Raise");
  // The only button bound to Lower is dormant, so that action adds nothing to the list.
  scene.behind->object().setActive(false);
  input.actionDown("Lower");
  frame();
  EXPECT_EQ(clicks, (std::vector<std::string>{"Over refused"}));
}

}  // namespace
}  // namespace rc::testing
