#pragma once
// Draws a whole frame: the world through the live camera, the driving controls, the UI trees
// in their order, then the advertising network's banners and full-screen advertisement (the
// AdScreen the looks name).
#include <memory>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Math.h"
#include "platform/render/FontFiles.h"
#include "platform/render/GlProgram.h"
#include "platform/render/GlyphCache.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/UiBatch.h"
#include "platform/ui/UiLayout.h"

namespace rc {

class AdScreen;
class Button;
class DrivingControls;
class Engine;
class UiInput;

// What the pointers do, for the looks that depend on them.
struct PointerLooks {
  const Button* hovered = nullptr;   // the button under the mouse
  const UiInput* ui = nullptr;       // which buttons are held
  const DrivingControls* controls = nullptr;  // the driving layer, when it is shown
  const AdScreen* ads = nullptr;              // the advertising network's views, if any
};

class FramePainter {
 public:
  // Throws std::runtime_error when a shader does not build or a font does not open.
  FramePainter(GlApi api, FontFiles fonts);

  void draw(Engine& engine, Vec2 drawableSize, const PointerLooks& looks);
  // Removes the kept shader programs that none of the painter's programs, on either API, are
  // made from any more (see pruneProgramBinaries).
  static void pruneKeptPrograms();
  // A line drawn over everything in the top-left corner (the frame-time overlay); "" for none.
  void setOverlay(std::string text) { overlay_ = std::move(text); }

  GlApi api() const { return api_; }
  // Built at the first frame that shows the world, so a start on a menu compiles no scene shaders.
  SceneRenderer& scene();
  GlyphCache& glyphs() { return glyphs_; }
  size_t shapesDrawn() const { return shapesDrawn_; }
  size_t quadsDrawn() const { return quadsDrawn_; }

  enum class Align { Left, Center, Right };
  // A text block centred vertically in `rect` (drawable pixels), wrapped to its width.
  void label(const Rect& rect, const std::string& utf8, float pixelSize, bool bold, Color color, Align align,
             bool wrap = true);

 private:
  void drawUi(const Engine& engine, const CanvasFit& fit, const PointerLooks& looks);
  void drawControls(const CanvasFit& fit, float wheelAngle, const DrivingControls& controls);
  void drawAds(const AdScreen& ads, const CanvasFit& fit);

  GlApi api_;
  std::unique_ptr<SceneRenderer> scene_;
  UiBatch batch_;
  GlyphCache glyphs_;
  size_t shapesDrawn_ = 0;
  size_t quadsDrawn_ = 0;
  std::string overlay_;
};

}  // namespace rc
