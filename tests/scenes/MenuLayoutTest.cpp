// The menu screens of the game's scene folder at three window sizes, laid out as the window
// draws them: no title, label or button sits under a banner on screen, and every label's text,
// set in the font at the size the window uses, fits its box.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/Game.h"
#include "flow/LevelSelection.h"
#include "garage/Garage.h"
#include "platform/adsdk/AdScreen.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/AdLayout.h"
#include "platform/render/BindingDesk.h"
#include "platform/render/FontFiles.h"
#include "platform/render/GlyphCache.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/UiLayout.h"

namespace game {
namespace {

// Runs the game session without a window: tests press buttons by path, step the engine by hand,
// and call check() on each screen they reach. gtest builds a new fixture for each test, so each
// starts with its own session.
class MenuLayoutTest : public ::testing::Test {
 protected:
  MenuLayoutTest() : glyphs(rc::findDejaVuSans()) {
    // Class state outlives a session, so it is reset before the new one is built; otherwise
    // choices made in one test would show up in the next.
    LevelSelection::resetClassState();
    Garage::resetClassState();
    rc::SessionSetup setup;
    setup.scenes = RC_SCENES;
    setup.log = [](const std::string&) {};
    session = std::make_unique<rc::GameSession>(setup);
  }
  rc::Engine& engine() { return session->engine(); }
  void run(double seconds) {
    // Adding 0.5 rounds to the nearest whole step, so a quotient that lands just under an integer
    // does not lose one. 0.1 seconds gives 5 steps and 2.5 seconds gives 125.
    for (int i = 0; i < static_cast<int>(seconds / 0.02 + 0.5); ++i) engine().step(0.02);
  }
  void load(const std::string& name) {
    std::string why;
    // A failed ASSERT leaves only this helper; the calling test carries on.
    ASSERT_TRUE(engine().loadSceneNow(name, &why)) << why;
    run(0.1);
  }
  // `refused`: the button is greyed out and says why.
  void press(const std::string& path, bool refused = false) {
    rc::GameObject* o = engine().findPath(path);
    ASSERT_TRUE(o) << path;
    // The engine's answer must match the expectation both ways: a greyed button that accepts the
    // press fails the test just as a usable one that refuses it does.
    EXPECT_EQ(engine().press(o->require<rc::Button>()), !refused) << path;
    run(0.1);
  }

  // 1. What the player can see and press: from the topmost full-window blocking panel on.
  // 2. Each label and button clear of every banner; each label's lines inside its box.
  void check(const std::string& state) {
    const rc::AdScreen* ads = engine().findSystem<rc::AdScreen>();
    ASSERT_TRUE(ads);
    const std::vector<rc::BannerView> banners = ads->banners();
    for (rc::Vec2 window : {rc::Vec2(1280, 720), rc::Vec2(800, 600), rc::Vec2(640, 480)}) {
      const rc::CanvasFit fit = rc::CanvasFit::forWindow(window);
      const std::vector<rc::UiElement> ui = rc::collectUi(engine(), fit.canvasSize);
      // Ends as the index of the last covering panel, because later matches overwrite earlier
      // ones. This relies on collectUi listing elements from back to front. With no such panel it
      // stays 0 and the whole screen is checked.
      size_t from = 0;
      for (size_t i = 0; i < ui.size(); ++i) {
        const rc::Image* img = ui[i].object->get<rc::Image>();
        const rc::Rect& r = ui[i].canvasRect;
        if (img && img->blocksInput && r.min.x <= 0 && r.min.y <= 0 && r.max.x >= fit.canvasSize.x &&
            r.max.y >= fit.canvasSize.y)
          from = i;
      }
      for (size_t i = from; i < ui.size(); ++i) {
        const rc::GameObject& o = *ui[i].object;
        const rc::Text* text = o.get<rc::Text>();
        // A button counts even without text, since it still must not lie under a banner; the text
        // fit further down skips it.
        const bool shows = (text && !text->text().empty()) || o.get<rc::Button>();
        if (!shows) continue;
        const std::string where = state + " at " + std::to_string(int(window.x)) + "x" + std::to_string(int(window.y)) +
                                  ": " + o.path();
        const rc::Rect& r = ui[i].canvasRect;
        for (const rc::BannerView& b : banners) {
          const rc::Rect ad = rc::bannerRect(b, fit.canvasSize);
          // The comparisons are strict, so edges that only touch are clear: a label ending at y =
          // 90 under a banner starting at y = 90 passes.
          const bool overlaps = r.min.x < ad.max.x && ad.min.x < r.max.x && r.min.y < ad.max.y && ad.min.y < r.max.y;
          EXPECT_FALSE(overlaps) << where << " lies under the banner \"" << b.text << "\"";
        }
        if (!text || text->text().empty()) continue;
        // Banners are compared in canvas units, but text is measured in window pixels, because the
        // font is set at a whole pixel size. A 25 unit font at scale 0.5 comes to 12.5 and is set
        // at 13, so text can take slightly more room than plain scaling suggests.
        const rc::Rect px = fit.toWindow(r);
        rc::FontFace& face = glyphs.face(text->bold, static_cast<int>(std::lround(text->fontSize * fit.scale)));
        const rc::TextLines lines = rc::layoutText(rc::decodeUtf8(text->text()), face, px.size().x);
        // The last line needs only the face's own height, the ones before it a full line step:
        // three lines take two steps plus one height.
        const float height = face.lineHeight() * static_cast<float>(lines.widths.size() - 1) + face.height();
        EXPECT_LE(height, px.size().y + 1.0f) << where << ": \"" << text->text() << "\" takes "
                                              << lines.widths.size() << " lines";
        for (float w : lines.widths) EXPECT_LE(w, px.size().x + 0.5f) << where << ": \"" << text->text() << "\"";
      }
    }
  }

  // The settings screen over `from`: every row at every one of its steps, then Back.
  void checkSettings(const std::string& from) {
    press(openSettingsFrom(from));
    ASSERT_TRUE(engine().findPath("SettingsScreen/Screen")->live()) << from;
    const std::string rows = "SettingsScreen/Screen/Card/";
    for (const char* row : {"CameraDistance", "CameraHeight", "ReducedMotion", "Accelerate", "TextSize", "Palette"})
      for (int i = 0; i < 3; ++i) {
        // Steps are made by pressing, and nothing here puts a row back, so each row is checked
        // with whatever the earlier rows were left on.
        press(rows + row + "/Value");
        check("settings from the " + from + ", " + row + " step " + std::to_string(i));
      }
    checkControls(from);
    press(rows + "Back");
    EXPECT_FALSE(engine().findPath("SettingsScreen/Screen")->live()) << from;
  }

  // The controls page over the settings: each of its pages, long key and button names, the
  // listening marks and a notice; then Back to the settings.
  void checkControls(const std::string& from) {
    const std::string page = "ControlsScreen/Screen/Card/";
    const auto text = [&](const std::string& path) { return engine().findPath(page + path)->require<rc::Text>().text(); };
    press("SettingsScreen/Screen/Card/Controls");
    ASSERT_TRUE(engine().findPath("ControlsScreen/Screen")->live()) << from;
    EXPECT_EQ(text("Rows/Row0/Caption"), "Steer left");
    EXPECT_EQ(text("Rows/Row0/Key1/Label"), "Left") << "the bindings show without a keyboard";
    // The slot accepts the press even with no keyboard, but answers with a notice instead of
    // listening.
    press(page + "Rows/Row0/Key1");
    EXPECT_EQ(text("Toast/Message"), "Changing keys needs a keyboard");
    check("controls from the " + from + ", no keyboard");

    rc::BindingDesk& desk = *engine().findSystem<rc::BindingDesk>();
    // No window reports devices here, so the desk is told by hand; from now on both key and
    // controller slots can listen.
    desk.setListeners(true, 1);
    // Written straight to the store to get long names onto the page. RestoreKeys further down must
    // undo the key, which the last check of this method confirms.
    engine().store().setInt("Set.Key.Confirm.2", SDLK_KP_BACKSPACE);
    engine().store().setInt("Set.Pad.Back.2", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);
    press(page + "Rows/Row0/Key2");
    EXPECT_EQ(text("Rows/Row0/Key2/Label"), "Press a key\u2026");
    check("controls from the " + from + ", long names, listening for a key");
    press(page + "Rows/Row1/Pad3");
    EXPECT_EQ(text("Rows/Row1/Pad3/Label"), "Press a button\u2026");
    EXPECT_EQ(text("Rows/Row0/Key2/Label"), "A") << "one slot listens at a time";
    check("controls from the " + from + ", listening for a button");
    // The first page is already checked, so the first press of Next is reported as page 2. The
    // loop stops once Next is hidden or greyed, as press() would fail on it.
    for (int more = 1; engine().findPath(page + "Next")->live() &&
                       engine().findPath(page + "Next")->require<rc::Button>().interactable();
         ++more) {
      press(page + "Next");
      check("controls from the " + from + ", page " + std::to_string(more + 1));
    }
    press(page + "RestoreKeys");
    press(page + "RestorePad");
    desk.setListeners(false, 0);
    press(page + "Back");
    EXPECT_FALSE(engine().findPath("ControlsScreen/Screen")->live()) << from;
    EXPECT_TRUE(engine().findPath("SettingsScreen/Screen")->live()) << from;
    EXPECT_EQ(engine().store().getInt("Set.Key.Confirm.2"), SDLK_KP_ENTER) << "restored";
  }
  // Anything but "main menu" is taken to be the pause panel, so a new starting screen needs its
  // own branch.
  static std::string openSettingsFrom(const std::string& from) {
    return from == "main menu" ? "Canvas/Settings" : "Canvas/Panels/Settings/More";
  }

  rc::GlyphCache glyphs;
  std::unique_ptr<rc::GameSession> session;
};

TEST_F(MenuLayoutTest, EveryMenuStateKeepsClearOfTheBannersAndFitsItsLabels) {
  // 2000 coins are too few for the bulldozer, so Buy brings up the shortage card that is checked
  // and closed later on.
  engine().store().setInt("TotalCash", 2000);
  engine().store().setInt("Sound", 1);
  load("MainMenu");
  run(1.0);  // the top banner loads and shows
  // With no banners the overlap loop in check() would have nothing to compare and would pass, so
  // their presence is required first.
  ASSERT_FALSE(engine().findSystem<rc::AdScreen>()->banners().empty()) << "the main menu shows its banner";
  check("main menu");
  press("Canvas/Exit");
  run(1.0);
  check("exit question");
  press("Canvas/ExitPanel/Card/No");
  checkSettings("main menu");

  press("Canvas/Play");
  run(3.0);  // the description types out
  check("garage, dump truck");
  for (const char* vehicle : {"loader", "tractor", "bulldozer"}) {
    press("Canvas/Shop/Right");
    run(3.0);
    check(std::string("garage, ") + vehicle);
  }
  press("Canvas/Shop/Buy");
  check("garage, short of coins");
  press("Canvas/Shortage/Card/Ok");
  // Three presses of Right led from the dump truck to the bulldozer; three of Left go back to the
  // dump truck before Select.
  for (int i = 0; i < 3; ++i) press("Canvas/Shop/Left");

  press("Canvas/Shop/Select");
  run(0.2);
  check("level selection");
  press("Canvas/Levels/Level11", true);
  check("level selection, a locked level");
  press("Canvas/Play");
  run(2.5);
  check("level selection, loading");
  // Read once at the end, so it covers the whole walk through the menus.
  EXPECT_EQ(engine().faultCount(), 0u);
}

TEST_F(MenuLayoutTest, TheSettingsScreenFitsOverThePausePanel) {
  load("Game");
  press("Canvas/Hud/Pause");
  check("pause panel");
  // The name also picks the way in: here the settings open through the pause panel's More button.
  checkSettings("pause panel");
  EXPECT_TRUE(engine().findPath("Canvas/Panels/Settings")->live()) << "Back returns to the pause panel";
  EXPECT_EQ(engine().faultCount(), 0u);
}

}  // namespace
}  // namespace game
