/*
 * Checks how UI rectangles are placed and in what order they are drawn. A window size first
 * becomes a scale and a canvas size; anchors and pivots are then resolved on that canvas, with y
 * up from the bottom-left, and the result goes back to window pixels. The layout tests build a
 * small object tree and collect its elements, so an element's index in the collected list is part
 * of what they check.
 */
#include <gtest/gtest.h>

#include "UiFixture.h"
#include "platform/ui/UiLayout.h"

namespace rc::testing {
namespace {

void expectRect(const Rect& got, const Rect& want) {
  EXPECT_NEAR(got.min.x, want.min.x, 1e-3);
  EXPECT_NEAR(got.min.y, want.min.y, 1e-3);
  EXPECT_NEAR(got.max.x, want.max.x, 1e-3);
  EXPECT_NEAR(got.max.y, want.max.y, 1e-3);
}

// The scale is the smaller of width / 1280 and height / 720, and the canvas is the window divided
// by it. For 800x600 the ratios are 0.625 and 0.833, so 0.625 wins and the canvas is 1280 by 600 /
// 0.625 = 960.
TEST(CanvasFit, ScalesUniformlyAndGrowsAlongTheLongerSide) {
  struct Case {
    Vec2 window;
    float scale;
    Vec2 canvas;
  } cases[] = {
      {{1280, 720}, 1.0f, {1280, 720}},
      {{800, 600}, 0.625f, {1280, 960}},
      {{2400, 1080}, 1.5f, {1600, 720}},  // a 20:9 phone
      {{640, 360}, 0.5f, {1280, 720}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.window.x << "x" << c.window.y);
    CanvasFit fit = CanvasFit::forWindow(c.window);
    EXPECT_FLOAT_EQ(fit.scale, c.scale);
    EXPECT_NEAR(fit.canvasSize.x, c.canvas.x, 1e-3);
    EXPECT_NEAR(fit.canvasSize.y, c.canvas.y, 1e-3);
  }
}

// Window rects are pixels from the top-left, y down.
TEST(UiLayout, RectsLandWhereTheirAnchorsAndPivotsSay) {
  struct Case {
    const char* name;
    RectLayout parent;  // under the canvas; the rect under test is its child
    RectLayout rect;
    Rect at1280x720;
    Rect at800x600;
  };
  const RectLayout stretch{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {0, 0}};
  // A layout reads as lower anchor, upper anchor, pivot, offset and size, the size being added to
  // the span between the anchors. The top bar is 1280 - 40 = 1240 wide, from 20 to 1260. The
  // nested panel starts at x 540 with its bottom at pixel 510, so its child covers 550 to 600 and
  // 450 to 500.
  const Case cases[] = {
      {"centre", stretch, {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {200, 100}},
       {{540, 310}, {740, 410}}, {{337.5f, 268.75f}, {462.5f, 331.25f}}},
      {"top-left corner", stretch, {{0, 1}, {0, 1}, {0, 1}, {20, -20}, {100, 50}},
       {{20, 20}, {120, 70}}, {{12.5f, 12.5f}, {75, 43.75f}}},
      {"bottom-right corner", stretch, {{1, 0}, {1, 0}, {1, 0}, {-10, 10}, {200, 80}},
       {{1070, 630}, {1270, 710}}, {{668.75f, 543.75f}, {793.75f, 593.75f}}},
      {"stretch fills the window", stretch, stretch, {{0, 0}, {1280, 720}}, {{0, 0}, {800, 600}}},
      {"top bar stretched across with margins", stretch, {{0, 1}, {1, 1}, {.5f, 1}, {0, 0}, {-40, 60}},
       {{20, 0}, {1260, 60}}, {{12.5f, 0}, {787.5f, 37.5f}}},
      {"stretched across, offset from its left edge", stretch, {{0, .5f}, {1, .5f}, {0, .5f}, {10, 0}, {-100, 50}},
       {{10, 335}, {1190, 385}}, {{6.25f, 284.375f}, {743.75f, 315.625f}}},
      {"pivot at the bottom-right of the rect", stretch, {{.5f, .5f}, {.5f, .5f}, {1, 0}, {0, 0}, {100, 100}},
       {{540, 260}, {640, 360}}, {{337.5f, 237.5f}, {400, 300}}},
      {"nested in an off-centre panel", {{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {100, 0}, {400, 300}},
       {{0, 0}, {0, 0}, {0, 0}, {10, 10}, {50, 50}},
       {{550, 450}, {600, 500}}, {{343.75f, 356.25f}, {375, 387.5f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Engine engine;
    GameObject& root = canvas(engine, "Canvas", 0);
    GameObject& parent = element(engine, root, "Parent", c.parent);
    GameObject& rect = element(engine, parent, "Rect", c.rect);
    for (auto [window, want] : {std::pair{Vec2(1280, 720), c.at1280x720}, std::pair{Vec2(800, 600), c.at800x600}}) {
      SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y);
      CanvasFit fit = CanvasFit::forWindow(window);
      std::vector<UiElement> ui = collectUi(engine, fit.canvasSize);
      // Canvas, parent and rect, in that order. A wrong count has to stop the test, because index
      // 2 is read next.
      ASSERT_EQ(ui.size(), 3u);
      ASSERT_EQ(ui[2].object, &rect);
      expectRect(fit.toWindow(ui[2].canvasRect), want);
    }
  }
}

TEST(UiLayout, DrawOrderIsCanvasOrderThenTreeOrder) {
  Engine engine;
  GameObject& top = canvas(engine, "Top", 3);
  element(engine, top, "Dialog", {});
  GameObject& hud = canvas(engine, "Hud", 0);
  GameObject& group = engine.createObject("Group", &hud);  // no rect: covers its parent
  element(engine, group, "A", {});
  element(engine, group, "B", {});
  // Order 9 would put these two canvases last in the list if an inactive object or a disabled
  // canvas were still collected.
  GameObject& hidden = canvas(engine, "Hidden", 9);
  hidden.setActive(false);
  GameObject& off = canvas(engine, "Off", 9);
  off.get<Canvas>()->setEnabled(false);

  std::vector<UiElement> ui = collectUi(engine, kReferenceCanvas);
  std::vector<std::string> names;
  for (auto& e : ui) names.push_back(e.object->name());
  EXPECT_EQ(names, (std::vector<std::string>{"Hud", "Group", "A", "B", "Top", "Dialog"}));
  EXPECT_EQ(ui[1].canvasRect, (Rect{{0, 0}, {1280, 720}}));
}

}  // namespace
}  // namespace rc::testing
