// The Game scene's HUD laid out at the window shapes players use: the boxes keep clear of the
// top banner's band and of each other, each guidance hint keeps clear of the boxes and work
// buttons it shows with, and the pause panel holds its own buttons; at every text size the
// instruction line, the counts and the hints fit their boxes.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "app/Game.h"
#include "flow/LevelSelection.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/SettingsStore.h"
#include "platform/render/FontFiles.h"
#include "platform/render/GlyphCache.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/KeyHint.h"
#include "platform/ui/ReadingAids.h"
#include "platform/ui/SayLine.h"
#include "platform/ui/UiLayout.h"
#include "platform/vehicle/ControlMode.h"

namespace game {
namespace {

constexpr float kBannerBand = 90.0f;  // the top banner's height at most, in canvas units

// The comparisons are strict, so boxes that only share an edge don't overlap: for x ranges 0 to 10
// and 10 to 20, 10 < 10 is false.
bool overlap(const rc::Rect& a, const rc::Rect& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}
// Edges may coincide here, so a button flush with the border of its card still counts as inside.
bool inside(const rc::Rect& in, const rc::Rect& out) {
  return in.min.x >= out.min.x && in.min.y >= out.min.y && in.max.x <= out.max.x && in.max.y <= out.max.y;
}

class HudLayoutTest : public ::testing::TestWithParam<int> {
 protected:
  // Each call replaces the session, so object pointers taken from the one before must not be kept.
  // A failed ASSERT here returns from this helper only, not from the calling test.
  void start(int level) {
    LevelSelection::resetClassState();
    rc::SessionSetup setup;
    setup.scenes = RC_SCENES;
    setup.log = [](const std::string&) {};
    session = std::make_unique<rc::GameSession>(setup);
    session->selectLevel(level);
    std::string why;
    ASSERT_TRUE(session->engine().loadSceneNow("Game", &why)) << why;
    // 400 steps of 0.02 s make 8 s of game time.
    for (int i = 0; i < 400; ++i) session->engine().step(0.02);  // past level 1's introduction
  }
  rc::GameObject& at(const std::string& path) {
    rc::GameObject* o = session->engine().findPath(path);
    if (!o) throw std::runtime_error("no object " + path);
    return *o;
  }
  // The boxes of the HUD on screen: live elements with an image and no image above them,
  // leaving out full-screen layers (the fade, the panels) and the guidance hints.
  struct Box {
    std::string path;
    rc::Rect rect;
  };
  std::vector<Box> boxes(rc::Vec2 canvas, bool hints) {
    std::vector<Box> out;
    for (const rc::UiElement& e : rc::collectUi(session->engine(), canvas)) {
      if (!e.object->get<rc::Image>()) continue;
      bool nested = false;
      // Climbs the parents until one with an image turns up. An element inside a box is left out
      // because it would always overlap the box that holds it.
      for (rc::GameObject* p = e.object->parent(); p && !nested; p = p->parent()) nested = p->get<rc::Image>();
      const std::string path = e.object->path();
      // The trailing slash matches what lies under Hints but not the container itself.
      const bool isHint = path.starts_with("Canvas/Hints/");
      // Anything exactly as large as the canvas is taken as a full-screen layer and dropped; it
      // would overlap every box.
      if (nested || isHint != hints || e.canvasRect.size() == canvas) continue;
      out.push_back({path, e.canvasRect});
    }
    return out;
  }
  std::unique_ptr<rc::GameSession> session;
};

const rc::Vec2 kCanvases[] = {rc::CanvasFit::forWindow({1280, 720}).canvasSize,
                              rc::CanvasFit::forWindow({800, 600}).canvasSize,
                              rc::CanvasFit::forWindow({640, 480}).canvasSize};

// The work buttons that show together: the dump truck's (levels 2 and 6), the loader's (3, and 6
// after the hand-over); each phase with all its buttons up at once.
const std::vector<std::string> kTruck = {"Canvas/Work/TruckUnload", "Canvas/Work/TruckUnload/DoorDown",
                                         "Canvas/Work/TruckClose"};
const std::vector<std::string> kLoader = {"Canvas/Work/LoaderDown", "Canvas/Work/LoaderUp"};

TEST_P(HudLayoutTest, BoxesAndHintsKeepClearOfTheBannerAndOfEachOther) {
  const int level = GetParam();
  // Levels without work buttons keep this single empty phase, so their boxes are still checked
  // once.
  std::vector<std::vector<std::string>> phases{{}};
  if (level == 2) phases = {kTruck};
  if (level == 3) phases = {kLoader};
  if (level == 6) phases = {kTruck, kLoader};
  for (const auto& buttons : phases) {
  // Every phase starts from a fresh session, so buttons switched on for the truck can't linger
  // into the loader's phase.
  start(level);
  const bool truck = buttons == kTruck;
  // Also true for the empty phase, where the truck's buttons are switched off as well.
  if (!truck)
    for (const std::string& b : kTruck) at(b).setActive(false);  // the loader takes over from the truck
  for (const std::string& b : buttons) at(b).setActive(true);
  for (rc::Vec2 canvas : kCanvases) {
    SCOPED_TRACE("canvas " + std::to_string(int(canvas.x)) + "x" + std::to_string(int(canvas.y)));
    const std::vector<Box> shown = boxes(canvas, false);
    ASSERT_GE(shown.size(), 3u) << "the badge, the instruction and the pause button at least";
    for (size_t i = 0; i < shown.size(); ++i) {
      // Canvas y grows upwards, so the band is the topmost 90 units: on a canvas 720 high no box
      // may reach above 630.
      EXPECT_LE(shown[i].rect.max.y, canvas.y - kBannerBand) << shown[i].path << " reaches into the banner's band";
      for (size_t j = i + 1; j < shown.size(); ++j)
        EXPECT_FALSE(overlap(shown[i].rect, shown[j].rect)) << shown[i].path << " overlaps " << shown[j].path;
    }
    for (rc::GameObject* hint : at("Canvas/Hints").children()) {
      // The comparison picks opposite hints for the two phases: with the truck it skips
      // LoaderArrow, with the loader it skips every hint except LoaderArrow.
      if (buttons.empty() || (hint->name() == "LoaderArrow") == truck) continue;  // not this phase's
      hint->setActive(true);
      for (const Box& h : boxes(canvas, true))
        for (const Box& b : shown) EXPECT_FALSE(overlap(h.rect, b.rect)) << h.path << " overlaps " << b.path;
      // Switched off again at once, because boxes() would otherwise report this hint together with
      // the next.
      hint->setActive(false);
    }
  }
  }
}

// The whole line as it ends up once typed out, at each text size and window size. Hints are
// shown one at a time, as the level shows them.
TEST_P(HudLayoutTest, ScaledTextFitsItsBoxAtEveryTextSize) {
  const int level = GetParam();
  start(level);
  rc::GlyphCache glyphs(rc::findDejaVuSans());
  for (int step = 0; step < 3; ++step) {
    session->engine().store().setInt("Set.TextSize", step);
    // The null entry stands for a pass without a hint, in which the instruction line and the
    // counts are checked alone.
    std::vector<rc::GameObject*> shown{nullptr};
    for (rc::GameObject* hint : at("Canvas/Hints").children()) shown.push_back(hint);
    for (rc::GameObject* hint : shown) {
      if (hint) hint->setActive(true);
      // The step lets the stored text size and the newly shown hint take effect before anything is
      // measured.
      session->engine().step(0.02);
      size_t checked = 0;
      for (rc::Vec2 window : {rc::Vec2(1280, 720), rc::Vec2(800, 600), rc::Vec2(640, 480)}) {
        const rc::CanvasFit fit = rc::CanvasFit::forWindow(window);
        for (const rc::UiElement& e : rc::collectUi(session->engine(), fit.canvasSize)) {
          const rc::Text* text = e.object->get<rc::Text>();
          if (!text || !e.object->get<rc::TextScale>()) continue;
          // A line that types itself out may be incomplete in its Text, so the full wording comes
          // from the SayLine on the parent where there is one.
          const rc::SayLine* said = e.object->parent() ? e.object->parent()->get<rc::SayLine>() : nullptr;
          const std::string line = said ? said->text : text->text();
          if (line.empty()) continue;
          ++checked;
          const std::string where = "text step " + std::to_string(step) + " at " + std::to_string(int(window.x)) + "x" +
                                    std::to_string(int(window.y)) + ": " + e.object->path() + " \"" + line + "\"";
          // Measured in window pixels, since the glyphs are rasterised at whole pixel sizes. A
          // font size of 27 at scale 0.5 gives 13.5, which rounds to 14.
          const rc::Rect px = fit.toWindow(e.canvasRect);
          rc::FontFace& face = glyphs.face(text->bold, static_cast<int>(std::lround(text->fontSize * fit.scale)));
          const rc::TextLines lines = rc::layoutText(rc::decodeUtf8(line), face, px.size().x);
          // Line spacing counts only between lines, and the last line adds its own face height:
          // three lines with a spacing of 20 and a height of 18 take 2 * 20 + 18 = 58 pixels. The
          // slack of one pixel in height and half a pixel in width allows for rounding.
          const float height = face.lineHeight() * static_cast<float>(lines.widths.size() - 1) + face.height();
          EXPECT_LE(height, px.size().y + 1.0f) << where << " takes " << lines.widths.size() << " lines";
          for (float w : lines.widths) EXPECT_LE(w, px.size().x + 0.5f) << where;
        }
      }
      // Without this count the test would pass on a scene in which no scaled text was found.
      EXPECT_GT(checked, 0u) << "text step " << step << ": the instruction line at least";
      if (hint) hint->setActive(false);
    }
  }
}

// Each work button's key cap, with the default keys and with long key names in the first slots:
// on its button, clear of the label's letters (an em high, centred), its key inside it.
TEST(HudKeyCaps, FitTheirButtonsAndKeepClearOfTheLabelsAtEveryTextSize) {
  LevelSelection::resetClassState();
  rc::SessionSetup setup;
  setup.scenes = RC_SCENES;
  setup.log = [](const std::string&) {};
  rc::GameSession session(setup);
  rc::Engine& engine = session.engine();
  session.selectLevel(2);
  std::string why;
  ASSERT_TRUE(engine.loadSceneNow("Game", &why)) << why;
  // The crane, loader and truck controls are switched on together, so one pass sees all the key
  // caps at once.
  for (const char* shown : {"Canvas/CraneControls", "Canvas/Work/LoaderDown", "Canvas/Work/LoaderUp", "Canvas/Work/TruckUnload",
                            "Canvas/Work/TruckUnload/DoorDown", "Canvas/Work/TruckClose"})
    engine.findPath(shown)->setActive(true);
  engine.step(0.02);
  const rc::Text& tip = engine.findPath("Canvas/Work/TruckUnload/BodyUp/Key")->require<rc::Text>();
  EXPECT_EQ(tip.text(), "R");
  engine.store().setInt("Set.Key.Raise", 'k');
  engine.step(0.02);
  EXPECT_EQ(tip.text(), "K") << "follows the store";

  rc::GlyphCache glyphs(rc::findDejaVuSans());
  // The empty first set changes no binding, so Raise is still on K from the check above. The
  // second set overwrites six keys with ones that have long names.
  const std::vector<std::vector<std::pair<const char*, int>>> keySets = {
      {}, {{"Set.Key.Raise", 0x400000e5 /* Right Shift */}, {"Set.Key.Lower", 0x400000e4 /* Right Ctrl */},
           {"Set.Key.Open", 8 /* Backspace */}, {"Set.Key.Close", 0x40000049 /* Insert */},
           {"Set.Key.SwingLeft", 0x4000004b /* PageUp */}, {"Set.Key.SwingRight", 0x400000e6 /* Right Alt */}}};
  for (const auto& keys : keySets) {
    for (const auto& [key, code] : keys) engine.store().setInt(key, code);
    for (int step = 0; step < 3; ++step) {
      engine.store().setInt("Set.TextSize", step);
      engine.step(0.02);
      size_t caps = 0;
      for (rc::Vec2 window : {rc::Vec2(1280, 720), rc::Vec2(800, 600), rc::Vec2(640, 480)}) {
        const rc::CanvasFit fit = rc::CanvasFit::forWindow(window);
        const std::vector<rc::UiElement> ui = rc::collectUi(engine, fit.canvasSize);
        // Finds an element by identity in the list already collected for this window. A button
        // that isn't in the list gives a default Rect.
        const auto rectOf = [&](const rc::GameObject* o) {
          for (const rc::UiElement& e : ui)
            if (e.object == o) return fit.toWindow(e.canvasRect);
          return rc::Rect{};
        };
        for (const rc::UiElement& e : ui) {
          if (!e.object->get<rc::KeyHint>()) continue;
          const rc::Text& cap = e.object->require<rc::Text>();
          // Relies on the scene's nesting: each cap is a direct child of its button, and the
          // button also has a child named Label.
          const rc::GameObject& button = *e.object->parent();
          const rc::Text& label = button.findChild("Label")->require<rc::Text>();
          const std::string where = "text step " + std::to_string(step) + " at " + std::to_string(int(window.x)) + ": " +
                                    e.object->path() + " \"" + cap.text() + "\"";
          // An empty cap would slip through the size checks below, so it stops the test.
          ASSERT_FALSE(cap.text().empty()) << where;
          ++caps;
          const rc::Rect box = fit.toWindow(e.canvasRect), on = rectOf(&button);
          EXPECT_TRUE(inside(box, on)) << where << " is off its button";
          rc::FontFace& face = glyphs.face(cap.bold, static_cast<int>(std::lround(cap.fontSize * fit.scale)));
          const rc::TextLines lines = rc::layoutText(rc::decodeUtf8(cap.text()), face, 0.0f);
          // The cap must stay on one line and leave 2 pixels of its box free in width: a box 30
          // pixels wide takes a key name of at most 28.
          EXPECT_EQ(lines.widths.size(), 1u) << where;
          EXPECT_LE(lines.widths[0], box.size().x - 2.0f) << where;
          EXPECT_LE(face.height(), box.size().y + 1.0f) << where;
          rc::FontFace& labelFace = glyphs.face(label.bold, static_cast<int>(std::lround(label.fontSize * fit.scale)));
          const float width = rc::layoutText(rc::decodeUtf8(label.text()), labelFace, 0.0f).widths[0];
          const float em = label.fontSize * fit.scale;
          const rc::Vec2 mid = (on.min + on.max) * 0.5f;
          // The label's letters as a box around the button's centre, one pixel shorter at the
          // min.y side. With the centre at (100, 50), a width of 40 and an em of 20 it runs from
          // (80, 41) to (120, 60).
          const rc::Rect letters{mid - rc::Vec2(width, em) * 0.5f + rc::Vec2(0.0f, 1.0f), mid + rc::Vec2(width, em) * 0.5f};
          EXPECT_FALSE(overlap(box, letters)) << where << " covers the label \"" << label.text() << "\"";
        }
      }
      // Three window sizes with twelve caps each make 36; a cap missing at any size shows up here.
      EXPECT_EQ(caps, 3u * 12u) << "the six crane buttons and six of the loader and truck";
    }
  }
}

// The end of Range is exclusive, so this covers levels 0 to 10, named Level0 to Level10.
INSTANTIATE_TEST_SUITE_P(Levels, HudLayoutTest, ::testing::Range(0, 11),
                         [](const auto& p) { return "Level" + std::to_string(p.param); });

TEST(HudPanels, ThePausePanelsButtonsSitOnItsCardAndItsToggleShowsTheModeInUse) {
  LevelSelection::resetClassState();
  rc::SessionSetup setup;
  setup.scenes = RC_SCENES;
  setup.log = [](const std::string&) {};
  rc::GameSession session(setup);
  session.selectLevel(4);
  std::string why;
  ASSERT_TRUE(session.engine().loadSceneNow("Game", &why)) << why;
  session.engine().step(0.02);
  // The panel is opened through its real button, and the step after it lets the panel appear
  // before the layout is collected.
  ASSERT_TRUE(session.engine().press(session.engine().findPath("Canvas/Hud/Pause")->require<rc::Button>()));
  session.engine().step(0.02);
  for (rc::Vec2 canvas : kCanvases) {
    rc::Rect card;
    std::vector<std::pair<std::string, rc::Rect>> buttons;
    for (const rc::UiElement& e : rc::collectUi(session.engine(), canvas)) {
      const std::string path = e.object->path();
      if (path == "Canvas/Panels/Settings/Card") card = e.canvasRect;
      // Buttons are gathered first and compared after the loop, because the card may come later in
      // the list than they do.
      if (path.starts_with("Canvas/Panels/Settings/") && e.object->get<rc::Button>()) buttons.emplace_back(path, e.canvasRect);
    }
    ASSERT_EQ(buttons.size(), 5u);  // wheel, buttons, resume, home, settings
    for (const auto& [path, rect] : buttons) EXPECT_TRUE(inside(rect, card)) << path << " is off the card";
  }
  // The driving-control toggle shows the mode in use, and follows a press.
  auto live = [&](const char* path) { return session.engine().findPath(path)->live(); };
  // Steps a frame after the press so that the indicators can follow the mode. ASSERT needs a
  // function returning void, and a failure leaves only this lambda.
  auto choose = [&](const char* path) {
    ASSERT_TRUE(session.engine().press(session.engine().findPath(path)->require<rc::Button>()));
    session.engine().step(0.02);
  };
  // The starting mode is read from the engine rather than assumed. Choosing the wheel and then
  // touch makes at least one press change the mode, whichever it was.
  const bool onWheel = rc::controlMode(session.engine()) == rc::ControlMode::SteeringWheel;
  EXPECT_EQ(live("Canvas/Panels/Settings/WheelOn"), onWheel);
  EXPECT_EQ(live("Canvas/Panels/Settings/TouchOn"), !onWheel);
  choose("Canvas/Panels/Settings/Steering");
  EXPECT_TRUE(live("Canvas/Panels/Settings/WheelOn"));
  EXPECT_FALSE(live("Canvas/Panels/Settings/TouchOn"));
  choose("Canvas/Panels/Settings/Touch");
  EXPECT_FALSE(live("Canvas/Panels/Settings/WheelOn"));
  EXPECT_TRUE(live("Canvas/Panels/Settings/TouchOn"));
}

}  // namespace
}  // namespace game
