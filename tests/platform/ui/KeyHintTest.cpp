// The key cap on a bound button, with the engine's real bindings on a scene read from files: it
// follows the store, hides for touch players and when the action has no key, and the scene's
// binds that no key can press are logged once each.
#include <gtest/gtest.h>

#include <SDL.h>

#include <algorithm>
#include <string>

#include "app/TempDir.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/BindingDesk.h"
#include "platform/scene/SceneFiles.h"
#include "platform/ui/UiInput.h"

namespace rc::testing {
namespace {

// Typo and Again share one misspelt action, so a log line per button would show up as two. Drive
// binds an action that exists but presses no button. Key's image has blocksInput off, so the cap
// drawn over Tip does not take presses meant for it.
constexpr const char* kScene = R"({"objects": [{"name": "Canvas", "canvas": {}, "children": [
  {"name": "Tip", "rect": {"anchor": "left", "position": [30, 0], "size": [230, 80]}, "image": {},
   "button": {"bind": "Raise"},
   "children": [{"name": "Key", "rect": {"anchor": "top-right", "position": [-4, -3], "size": [26, 25]},
                 "image": {"color": "#1e2024", "blocksInput": false},
                 "text": {"text": "", "size": 16, "bold": true}, "scripts": [{"class": "KeyHint"}]}]},
  {"name": "Typo", "button": {"bind": "Raize"}},
  {"name": "Again", "button": {"bind": "Raize"}},
  {"name": "Drive", "button": {"bind": "Accelerate"}}
]}]})";

class KeyHintTest : public ::testing::Test {
 protected:
  // Both files must be written before loadSceneNow reads the scene. The closing step gives KeyHint
  // its first frame, so the tests start with the cap already filled in. The load is checked with
  // EXPECT because a gtest ASSERT returns from the function and cannot be used in a constructor.
  KeyHintTest() : ui(installUi(engine)) {
    installBindingDesk(engine);
    dir.write("build.json", R"({"scenes": ["Work"]})");
    dir.write("Work.json", kScene);
    engine.setSceneSource(openSceneFolder(dir.path()));
    std::string why;
    EXPECT_TRUE(engine.loadSceneNow("Work", &why)) << why;
    engine.step(0.02);
  }
  Text& cap() { return engine.findPath("Canvas/Tip/Key")->require<Text>(); }
  // True only when the cap has text and its image is on; false means that at least one of the two
  // is off.
  bool capShown() { return !cap().text().empty() && cap().object().require<Image>().enabled(); }

  // Declaration order matters: ui is a reference obtained from engine, so engine has to be built
  // before it.
  TempDir dir;
  Engine engine;
  UiInput& ui;
};

TEST_F(KeyHintTest, ShowsTheFirstKeyOfItsActionAndFollowsTheStore) {
  EXPECT_EQ(cap().text(), "R");
  EXPECT_TRUE(capShown());
  const float narrow = cap().object().require<UIRect>().size.x;

  engine.store().setInt("Set.Key.Raise", SDLK_k);
  engine.step(0.02);
  EXPECT_EQ(cap().text(), "K");

  // Storing -1 empties a slot instead of restoring its default, otherwise the cap would show R
  // again here.
  engine.store().setInt("Set.Key.Raise", -1);  // the second slot has no default
  engine.step(0.02);
  EXPECT_FALSE(capShown());
  engine.store().setInt("Set.Key.Raise.2", SDLK_RSHIFT);
  engine.step(0.02);
  EXPECT_EQ(cap().text(), "Right Shift") << "the second slot when the first is empty";
  const float wide = cap().object().require<UIRect>().size.x;
  EXPECT_GT(wide, narrow);
  // Tip is 230 wide in kScene, so the widened cap may reach 222 at most.
  EXPECT_LE(wide, 230.0f - 8.0f) << "within its button";

  engine.store().setInt("Set.Key.Raise", SDLK_r);
  engine.store().setInt("Set.Key.Raise.2", -1);
  engine.step(0.02);
  EXPECT_EQ(cap().text(), "R");
  EXPECT_FLOAT_EQ(cap().object().require<UIRect>().size.x, narrow) << "back to its own width";
  // Text size 2 scales by 1.2, so the cap's 16 from kScene becomes 19.2.
  engine.store().setInt("Set.TextSize", 2);
  engine.step(0.02);
  EXPECT_FLOAT_EQ(cap().fontSize, 16.0f * 1.2f);
}

TEST_F(KeyHintTest, HidesAfterATouchComesBackWithAKeyAndFadesWhileItsButtonRefuses) {
  ui.pointerDown(3, {640.0f, 700.0f});  // a finger, on nothing
  ui.pointerUp(3, {640.0f, 700.0f});
  engine.step(0.02);
  EXPECT_FALSE(capShown());
  ui.pointerDown(UiInput::kMouse, {640.0f, 700.0f});
  engine.step(0.02);
  EXPECT_TRUE(capShown()) << "a mouse is no touch";
  // A second touch hides the cap again, so that the key press below is what brings it back and not
  // the mouse.
  ui.pointerDown(4, {640.0f, 700.0f});
  engine.step(0.02);
  ASSERT_FALSE(capShown());
  // Raise is on R here, so it is the use of a keyboard that counts, not a press of the hint's own
  // key.
  ui.keyDown("x");
  engine.step(0.02);
  EXPECT_TRUE(capShown());

  // Kept from before the button is disabled, to check that the fade is undone exactly.
  const float alpha = cap().color.a;
  engine.findPath("Canvas/Tip")->require<Button>().setInteractable(false);
  engine.step(0.02);
  EXPECT_LT(cap().color.a, alpha);
  EXPECT_LT(cap().object().require<Image>().color.a, 1.0f);
  engine.findPath("Canvas/Tip")->require<Button>().setInteractable(true);
  engine.step(0.02);
  EXPECT_FLOAT_EQ(cap().color.a, alpha);
}

TEST_F(KeyHintTest, EachBindNoKeyCanPressIsLoggedOnceAtLoad) {
  const auto& lines = engine.log().lines();
  const auto about = [&](const std::string& bind) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& l) { return l.find("\"" + bind + "\"") != std::string::npos; });
  };
  EXPECT_EQ(about("Raize"), 1);
  EXPECT_EQ(about("Accelerate"), 1) << "a driving action presses no button";
  EXPECT_EQ(about("Raise"), 0);
  const auto typo = std::find_if(lines.begin(), lines.end(), [](const std::string& l) { return l.find("Raize") != std::string::npos; });
  // Must stop the test when nothing was found, since the next line dereferences the iterator.
  ASSERT_NE(typo, lines.end());
  EXPECT_NE(typo->find("Canvas/Typo"), std::string::npos) << *typo;
}

}  // namespace
}  // namespace rc::testing
