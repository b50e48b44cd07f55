/*
 * Paints one frame back to front into the window's framebuffer: clear colour, world, driving
 * controls, UI, ads and the overlay line. draw() sets the order; the screen-space layers share one
 * UiBatch, opened after the world and closed at the end, so the order of calls decides what covers
 * what. Layout comes in canvas units with y up, and CanvasFit turns it into window pixels with y
 * down. Text goes through label(), which takes its glyphs from the GlyphCache.
 */
#include "platform/render/FramePainter.h"

#include <algorithm>
#include <cmath>

#include "platform/adsdk/AdScreen.h"
#include "platform/core/Engine.h"
#include "platform/render/AdLayout.h"
#include "platform/render/ButtonLook.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DrivingControls.h"
#include "platform/ui/UiInput.h"

namespace rc {
namespace {

constexpr Color kNoCamera{0.09f, 0.1f, 0.12f, 1.0f};

// Canvas rects are y up; a centre point on the window is y down.
Vec2 toWindowPoint(const CanvasFit& fit, Vec2 canvas) { return Vec2(canvas.x * fit.scale, fit.windowSize.y - canvas.y * fit.scale); }

}  // namespace

FramePainter::FramePainter(GlApi api, FontFiles fonts)
    : api_(api), batch_(api), glyphs_(std::move(fonts)) {}

// Rebuilds the full source text of the scene and UI programs and hands it over as the list to
// keep. It goes through programSources() because GlProgram loads and saves binaries by that same
// text.
void FramePainter::pruneKeptPrograms() {
  std::vector<std::pair<const char*, const char*>> bodies = SceneRenderer::programBodies();
  bodies.push_back(UiBatch::programBodies());
  std::vector<ProgramSources> current;
  // Both APIs, so a run on one does not drop the programs kept for the other: 5 pairs of bodies
  // give 10 sources.
  for (const GlApi api : {GlApi::Core33, GlApi::Es30})
    for (const auto& [vertex, fragment] : bodies) current.push_back(programSources(api, vertex, fragment));
  pruneProgramBinaries(current);
}

SceneRenderer& FramePainter::scene() {
  if (!scene_) scene_ = std::make_unique<SceneRenderer>(api_);
  return *scene_;
}

void FramePainter::draw(Engine& engine, Vec2 drawable, const PointerLooks& looks) {
  engine.beforeDraw();
  // Trimming may delete glyph pages and faces, so it comes before any quad of this frame names a
  // page texture; later it would pull textures from under queued glyphs.
  glyphs_.trim();
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  glViewport(0, 0, static_cast<GLsizei>(drawable.x), static_cast<GLsizei>(drawable.y));
  // glClear skips the depth buffer while depth writes are off, so they are switched on first,
  // whatever the last frame left.
  glDepthMask(GL_TRUE);
  glClearColor(kNoCamera.r, kNoCamera.g, kNoCamera.b, 1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

  // 1. The world, when a camera is live.
  shapesDrawn_ = 0;
  const CameraRig* rig = engine.findSystem<CameraRig>();
  // A rig without a view counts as no camera: the clear colour stays and the scene renderer is not
  // built for it.
  if (rig && rig->view()) {
    scene().draw(engine, *rig->view(), drawable, batch_);
    shapesDrawn_ = scene_->shapesDrawn();
  }
  // 2. Screen space: controls under the UI, so panels and the fade cover them; ads on top.
  const CanvasFit fit = CanvasFit::forWindow(drawable);
  batch_.begin(drawable);
  if (looks.controls) drawControls(fit, looks.controls->wheelShown(engine), *looks.controls);
  drawUi(engine, fit, looks);
  if (looks.ads) drawAds(*looks.ads, fit);
  if (!overlay_.empty()) {
    // Top middle, under where the HUD's mission panel ends.
    const float px = std::max(14.0f, 18.0f * fit.scale);
    // An estimate, not a measured width: 0.52 of the text size per byte plus 1.5 for margins. At
    // 18 px, 20 ASCII characters give 18 * (10.4 + 1.5) = 214 px.
    const float width = px * (0.52f * static_cast<float>(overlay_.size()) + 1.5f);
    const Vec2 at(drawable.x * 0.5f - width * 0.5f, 106.0f * fit.scale);
    const Rect box{at, at + Vec2(width, px * 1.8f)};
    batch_.box(box, BoxStyle{Vec4(0.0f, 0.0f, 0.0f, 0.6f), px * 0.3f});
    label(box, overlay_, px, false, Color(1.0f), Align::Center, false);
  }
  batch_.end();
  quadsDrawn_ = batch_.quads();
}

void FramePainter::drawUi(const Engine& engine, const CanvasFit& fit, const PointerLooks& looks) {
  // Elements are painted in the order collectUi() gives, later ones over earlier; within one
  // object the image goes first and its text on top.
  for (const UiElement& e : collectUi(engine, fit.canvasSize)) {
    const GameObject& o = *e.object;
    const Rect r = fit.toWindow(e.canvasRect);
    if (const Image* img = o.get<Image>(); img && img->enabled()) {
      Color color = img->color;
      if (const Button* b = o.get<Button>()) {
        const bool held = looks.ui && looks.ui->held(*b);
        color = buttonColor(*b, buttonState(*b, looks.hovered == b, held), color);
      }
      batch_.box(r, BoxStyle{color, img->cornerRadius * fit.scale, img->borderWidth * fit.scale, img->borderColor});
    }
    if (const Text* t = o.get<Text>(); t && t->enabled() && !t->text().empty()) {
      const Align align = t->align == Text::Align::Left    ? Align::Left
                          : t->align == Text::Align::Right ? Align::Right
                                                           : Align::Center;
      label(r, t->text(), t->fontSize * fit.scale, t->bold, t->color, align);
    }
  }
}

void FramePainter::label(const Rect& rect, const std::string& utf8, float pixelSize, bool bold, Color color,
                         Align align, bool wrap) {
  if (color.a <= 0.0f || pixelSize < 1.0f) return;
  // Rounded to whole pixels so that near sizes share a face: 17.6 and 18.4 both use 18. The cache
  // holds the size between 4 and 400.
  FontFace& face = glyphs_.face(bold, static_cast<int>(std::lround(pixelSize)));
  const std::u32string text = decodeUtf8(utf8);
  const TextLines lines = layoutText(text, face, wrap ? rect.size().x : 0.0f);
  const float lineHeight = face.lineHeight();
  // Each line but the last counts its full line height, the last only the face's height. Three
  // lines of 22 with a height of 20 make 64, so in a rect from 100 to 200 the block starts at 118.
  const float blockHeight = lineHeight * static_cast<float>(lines.widths.size() - 1) + face.height();
  const float top = std::round((rect.min.y + rect.max.y - blockHeight) * 0.5f);
  for (const PlacedGlyph& g : lines.glyphs) {
    const Glyph& glyph = face.glyph(g.c);
    if (glyph.page < 0) continue;
    // Each line is aligned by its own width, not by the block's.
    const float width = lines.widths[static_cast<size_t>(g.line)];
    float x = rect.min.x;
    if (align == Align::Center) x = (rect.min.x + rect.max.x - width) * 0.5f;
    if (align == Align::Right) x = rect.max.x - width;
    const Vec2 at(std::round(x) + g.x + glyph.offset.x, top + lineHeight * static_cast<float>(g.line) + glyph.offset.y);
    batch_.glyph(at, glyph.size, glyph.uv0, glyph.uv1, color, glyphs_.pageTexture(glyph.page));
  }
}

void FramePainter::drawControls(const CanvasFit& fit, float wheelAngle, const DrivingControls& controls) {
  const TouchLayout& layout = controls.layout();
  const float fade = layout.alpha();
  auto faded = [fade](Color c) {
    // Capped for a layout alpha above 1: at 1.5, an alpha of 0.42 becomes 0.63 and 0.9 stops at 1.
    c.a = std::min(1.0f, c.a * fade);
    return c;
  };
  const Color idle = faded({0.08f, 0.09f, 0.1f, 0.42f}), held = faded({1.0f, 1.0f, 1.0f, 0.55f}),
              edge = faded({1.0f, 1.0f, 1.0f, 0.75f});
  // For lengths written here, which need both scales: a fit of 0.5 and a layout scale of 1.2 turn
  // 18 into 10.8. pads() and wheel() are given the layout, so their sizes take the fit's scale
  // alone.
  const float s = fit.scale * layout.scale();
  const ControlMode mode = controls.mode();
  for (const ControlPad& pad : DrivingControls::pads(mode, fit.canvasSize, layout)) {
    const bool down = controls.padHeld(pad.button);
    const Vec2 c = toWindowPoint(fit, pad.center);
    const Vec2 size = pad.size * fit.scale;
    const float radius = pad.round ? size.x * 0.5f : 18.0f * s;
    batch_.box(c, size, BoxStyle{down ? held : idle, radius, 3.0f * s, edge});
    const char* text = "";
    float textSize = 56.0f;
    switch (pad.button) {
      case TouchButton::Left: text = "\u25C0"; break;
      case TouchButton::Right: text = "\u25B6"; break;
      case TouchButton::Accelerate: text = "\u25B2"; break;
      case TouchButton::Brake: text = "\u25BC"; break;
      case TouchButton::Handbrake: text = "P"; textSize = 44.0f; break;
    }
    const Color ink = faded(down ? Color(0.1f, 0.1f, 0.1f, 0.9f) : Color(1.0f, 1.0f, 1.0f, 0.9f));
    label(Rect{c - size * 0.5f, c + size * 0.5f}, text, textSize * s, true, ink, Align::Center, false);
  }
  if (mode == ControlMode::SteeringWheel) {
    const WheelPlace w = DrivingControls::wheel(fit.canvasSize, layout);
    const Vec2 c = toWindowPoint(fit, w.center);
    const float r = w.radius * fit.scale, angle = wheelAngle;
    const Color rim = faded({0.12f, 0.12f, 0.13f, 0.8f}), light = faded({1.0f, 1.0f, 1.0f, 0.7f});
    batch_.box(c, Vec2(2.0f * r), BoxStyle{faded({0.0f, 0.0f, 0.0f, 0.12f}), r, 26.0f * s, rim});
    // Spokes to the rim at the bottom and both sides, and a mark at the top to show the turn.
    for (float spoke : {90.0f, 0.0f, 180.0f}) {
      // Window y points down, so 90 degrees is the bottom and a growing angle turns clockwise. The
      // bar is centred at half the radius and is 0.95 of it long: for r = 100 it runs from 2.5 to
      // 97.5.
      const float a = glm::radians(spoke + angle);
      const Vec2 dir(std::cos(a), std::sin(a));
      batch_.box(c + dir * (r * 0.5f), Vec2(r * 0.95f, 18.0f * s), BoxStyle{rim, 9.0f * s}, spoke + angle);
    }
    // Minus 90 puts the mark straight up at rest. It sits 13 in from the edge, half the rim's 26,
    // and its box turns by the plain angle because it is already upright.
    const float top = glm::radians(angle - 90.0f);
    batch_.box(c + Vec2(std::cos(top), std::sin(top)) * (r - 13.0f * s), Vec2(22.0f * s, 30.0f * s),
               BoxStyle{light, 6.0f * s}, angle);
    batch_.box(c, Vec2(70.0f * s), BoxStyle{rim, 35.0f * s, 3.0f * s, light});
  }
}

void FramePainter::drawAds(const AdScreen& ads, const CanvasFit& fit) {
  const float s = fit.scale;
  for (const BannerView& b : ads.banners()) {
    const Rect r = fit.toWindow(bannerRect(b, fit.canvasSize));
    batch_.box(r, BoxStyle{Color(0.97f, 0.97f, 0.95f, 1.0f), 0.0f, 2.0f * s, Color(0.55f, 0.55f, 0.5f, 1.0f)});
    const Rect tag{r.min + Vec2(4.0f * s), r.min + Vec2(34.0f * s, 22.0f * s)};
    batch_.box(tag, BoxStyle{Color(0.95f, 0.7f, 0.1f, 1.0f), 3.0f * s});
    label(tag, "Ad", 13.0f * s, true, Color(0.1f, 0.1f, 0.1f, 1.0f), Align::Center, false);
    label(Rect{r.min + Vec2(40.0f * s, 0.0f), r.max - Vec2(8.0f * s, 0.0f)}, b.text,
          std::min(22.0f, b.size.y * 0.4f) * s, false, Color(0.15f, 0.15f, 0.15f, 1.0f), Align::Center);
  }
  const std::optional<FullScreenAdView> full = ads.fullScreen();
  if (!full) return;
  batch_.box(Rect{Vec2(0.0f), fit.windowSize}, BoxStyle{Color(0.02f, 0.02f, 0.03f, 0.94f)});
  const Rect card = fit.toWindow(fullScreenCard(fit.canvasSize));
  batch_.box(card, BoxStyle{Color(0.16f, 0.2f, 0.28f, 1.0f), 24.0f * s, 3.0f * s, Color(0.95f, 0.7f, 0.1f, 1.0f)});
  const bool video = full->kind == FullScreenAdView::Kind::RewardedVideo;
  const Rect heading{card.min + Vec2(40.0f * s, 100.0f * s), Vec2(card.max.x - 40.0f * s, card.min.y + 200.0f * s)};
  label(Rect{card.min + Vec2(30.0f * s, 20.0f * s), card.min + Vec2(330.0f * s, 80.0f * s)},
        video ? "Rewarded video" : "Advertisement", 24.0f * s, true, Color(0.95f, 0.7f, 0.1f, 1.0f), Align::Left);
  label(heading, full->title, 40.0f * s, true, Color(1.0f), Align::Center);
  // Negative progress means there is no bar to show.
  if (full->progress >= 0.0f) {
    const Rect bar{Vec2(card.min.x + 60.0f * s, card.max.y - 110.0f * s), Vec2(card.max.x - 60.0f * s, card.max.y - 86.0f * s)};
    batch_.box(bar, BoxStyle{Color(1.0f, 1.0f, 1.0f, 0.18f), 12.0f * s});
    Rect done = bar;
    // Clamped so the fill stays inside the bar: a 600 px bar at 0.25 fills 150 px, and anything
    // above 1 fills it completely.
    done.max.x = bar.min.x + (bar.max.x - bar.min.x) * std::clamp(full->progress, 0.0f, 1.0f);
    batch_.box(done, BoxStyle{Color(0.95f, 0.7f, 0.1f, 1.0f), 12.0f * s});
  }
  const Rect close = fit.toWindow(fullScreenClose(fit.canvasSize));
  const Color closeFill = full->closable ? Color(0.95f, 0.95f, 0.95f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 0.2f);
  batch_.box(close, BoxStyle{closeFill, 14.0f * s});
  label(close, full->closeLabel, 24.0f * s, true,
        full->closable ? Color(0.1f, 0.1f, 0.12f, 1.0f) : Color(1.0f, 1.0f, 1.0f, 0.7f), Align::Center, false);
}

}  // namespace rc
