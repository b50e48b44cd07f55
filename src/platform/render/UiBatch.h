#pragma once
// Screen-space drawing for the UI and the overlays: rounded rectangles with borders (drawn as
// distance fields, so corners stay smooth at any size) and glyphs from the atlas, collected
// into one vertex stream and drawn in order at end(), one draw per run of the same texture
// (boxes sample nothing, so they join any run). Nothing is drawn before end(), so glyphs packed
// into an atlas while the frame is collected never wait for a draw that reads the atlas.
// The world's sky is a screen-space pass too and goes through the same program and state, so a
// software rasteriser builds one shader variant for both.
// Coordinates are drawable pixels from the top-left, y down.
#include <epoxy/gl.h>

#include <glm/mat4x4.hpp>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GlProgram.h"

namespace rc {

struct Rect;

struct BoxStyle {
  Vec4 fill{1.0f};
  float radius = 0.0f;  // pixels
  float border = 0.0f;  // pixels, drawn inside the edge
  Vec4 borderColor{0.0f, 0.0f, 0.0f, 1.0f};
};

class UiBatch {
 public:
  explicit UiBatch(GlApi api);
  ~UiBatch();
  // The bodies of its program's vertex and fragment shaders.
  static std::pair<const char*, const char*> programBodies();
  UiBatch(const UiBatch&) = delete;
  UiBatch& operator=(const UiBatch&) = delete;

  // Draws the sky now on the far plane, wherever the depth buffer is still clear: from `horizon`
  // up to `zenith`, down to `below`, along the view rays of `inverseViewProj`. Leaves the depth
  // test on (less or equal) and blending off.
  void sky(const glm::mat4& inverseViewProj, Vec3 horizon, Vec3 zenith, Vec3 below, Vec2 viewport);

  void begin(Vec2 viewport);
  // A box centred at `center`, `size` across, turned clockwise by `degrees`.
  void box(Vec2 center, Vec2 size, const BoxStyle& style, float degrees = 0.0f);
  void box(const Rect& rect, const BoxStyle& style);
  void glyph(Vec2 topLeft, Vec2 size, Vec2 uv0, Vec2 uv1, Vec4 color, GLuint texture);
  // Draws what was collected.
  void end();
  size_t quads() const { return quads_; }

 private:
  // Laid out as the shapes' fragment inputs are (vec3, vec4, vec3, vec4, all interpolated), so a
  // software rasteriser builds one triangle setup for both programs.
  struct Vertex {
    Vec2 position;
    Vec3 shape;  // box: from the centre, in pixels, and the corner radius; glyph: atlas coordinates
    Vec4 fill;
    Vec3 edge;  // box: half its size and the border; glyph: zero
    Vec4 stroke;
  };
  struct Run {
    size_t first;
    size_t count;
    GLuint texture;  // 0: boxes only
  };
  // `texture` 0: a box, which joins whichever run is open.
  void quad(const Vertex (&corners)[4], GLuint texture);
  void useState(Vec2 viewport);

  GlProgram program_;
  GLuint vao_ = 0, vbo_ = 0, blank_ = 0;
  GLint viewportU_ = -1, atlasU_ = -1;
  struct {
    GLint on, inverseViewProj, horizon, zenith, below;
  } skyU_{};
  Vec2 viewport_{1.0f};
  std::vector<Vertex> vertices_;
  std::vector<Run> runs_;
  size_t quads_ = 0;
};

}  // namespace rc
