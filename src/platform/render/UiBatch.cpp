/*
 * Collects boxes and glyphs as plain vertices on the CPU, then uploads them together and draws
 * them run by run. One program does all the work: a uniform switches it to the sky, and a zero
 * half size in the vertex tells a glyph from a box. begin() sets the GL state that end() draws
 * with, so no other program, blending or viewport may be set between the two. sky() stands outside
 * that pair and draws at once.
 */
#include "platform/render/UiBatch.h"

#include <cmath>
#include <cstddef>
#include <glm/gtc/type_ptr.hpp>

#include "platform/ui/UiLayout.h"

namespace rc {
namespace {

// Every output is interpolated, even the ones that are the same at a quad's four corners: with
// w = 1 and equal corners the plane through them is flat, so each fragment gets the value exactly.
constexpr const char* kVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec3 aShape;
layout(location = 2) in vec4 aFill;
layout(location = 3) in vec3 aEdge;
layout(location = 4) in vec4 aStroke;
uniform vec2 uViewport;
uniform int uSky;
uniform mat4 uInverseViewProj;
out vec3 vShape;
out vec4 vFill;
out vec3 vEdge;
out vec4 vStroke;
void main() {
  if (uSky != 0) {
    // A full-screen triangle. The view ray is made per corner: under a perspective projection
    // the far points' w is the same across the screen, so the ray interpolates exactly and
    // only its length is left to the fragments.
    vec2 p = vec2(float((gl_VertexID & 1) << 2) - 1.0, float((gl_VertexID & 2) << 1) - 1.0);
    vec4 a = uInverseViewProj * vec4(p, -1.0, 1.0);
    vec4 b = uInverseViewProj * vec4(p, 1.0, 1.0);
    vShape = b.xyz / b.w - a.xyz / a.w;
    vFill = vec4(0.0);
    vEdge = vec3(0.0);
    vStroke = vec4(0.0);
    gl_Position = vec4(p, 1.0, 1.0);
    return;
  }
  vShape = aShape;
  vFill = aFill;
  vEdge = aEdge;
  vStroke = aStroke;
  gl_Position = vec4(aPosition.x / uViewport.x * 2.0 - 1.0, 1.0 - aPosition.y / uViewport.y * 2.0, 0.0, 1.0);
}
)";

// For a box of 100 by 40 with radius 10, halfSize is (50, 20) and q is abs(p) - (40, 10). At the
// middle of the right edge q is (10, -10), so d is 0 and cover 0.5; at the centre d is -20 and
// cover 1. With a border of 2, d = -1 still gives the stroke colour and d = -5 the fill. The
// radius is limited to the shorter half side. Below the horizon the sky reaches uBelow at up =
// -0.25.
constexpr const char* kFragment = R"(
in vec3 vShape;
in vec4 vFill;
in vec3 vEdge;
in vec4 vStroke;
uniform sampler2D uAtlas;
uniform int uSky;
uniform vec3 uHorizon;
uniform vec3 uZenith;
uniform vec3 uBelow;
layout(location = 0) out vec4 oColor;
void main() {
  if (uSky != 0) {
    float up = normalize(vShape).y;
    // sqrt rises quickly off the horizon, as the sky's colour does
    vec3 color = up >= 0.0 ? mix(uHorizon, uZenith, sqrt(up)) : mix(uHorizon, uBelow, clamp(-up * 4.0, 0.0, 1.0));
    oColor = vec4(color, 1.0);
    return;
  }
  vec2 halfSize = vEdge.xy;
  if (halfSize.x <= 0.0) {
    oColor = vec4(vFill.rgb, vFill.a * texture(uAtlas, vShape.xy).r);
    return;
  }
  // Signed distance to the rounded box; one pixel of smoothing at the edges.
  float r = min(vShape.z, min(halfSize.x, halfSize.y));
  vec2 q = abs(vShape.xy) - (halfSize - vec2(r));
  float d = length(max(q, 0.0)) + min(max(q.x, q.y), 0.0) - r;
  float cover = clamp(0.5 - d, 0.0, 1.0);
  vec4 c = vFill;
  float border = vEdge.z;
  if (border > 0.0) c = mix(vStroke, vFill, clamp(0.5 - (d + border), 0.0, 1.0));
  oColor = vec4(c.rgb, c.a * cover);
}
)";

// With a buffer bound, glVertexAttribPointer takes its pointer argument as an offset into that
// buffer.
const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

}  // namespace

std::pair<const char*, const char*> UiBatch::programBodies() { return {kVertex, kFragment}; }

UiBatch::UiBatch(GlApi api) : program_(api, "ui", kVertex, kFragment) {
  glGenVertexArrays(1, &vao_);
  glGenBuffers(1, &vbo_);
  glBindVertexArray(vao_);
  glBindBuffer(GL_ARRAY_BUFFER, vbo_);
  struct Attr {
    GLint size;
    size_t offset;
  };
  // The position in this list is the attribute's location in kVertex, so both have to change
  // together.
  const Attr attrs[] = {{2, offsetof(Vertex, position)}, {3, offsetof(Vertex, shape)},
                        {4, offsetof(Vertex, fill)},     {3, offsetof(Vertex, edge)},
                        {4, offsetof(Vertex, stroke)}};
  // The vertex array remembers vbo_ along with these offsets. end() can therefore give the buffer
  // new contents without describing the layout again.
  for (GLuint i = 0; i < std::size(attrs); ++i) {
    glEnableVertexAttribArray(i);
    glVertexAttribPointer(i, attrs[i].size, GL_FLOAT, GL_FALSE, sizeof(Vertex), byteOffset(attrs[i].offset));
  }
  // The sky's triangle reads no vertex, but the attributes it is drawn with need a buffer.
  const std::vector<Vertex> none(3, Vertex{});
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(none.size() * sizeof(Vertex)), none.data(), GL_STREAM_DRAW);
  glBindVertexArray(0);
  // Boxes sample nothing, but every draw needs some texture bound to the sampler. Set up as the
  // glyph atlases are, so a software rasteriser builds one shader variant for both.
  glGenTextures(1, &blank_);
  glBindTexture(GL_TEXTURE_2D, blank_);
  const uint8_t zero = 0;
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, 1, 1, 0, GL_RED, GL_UNSIGNED_BYTE, &zero);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glBindTexture(GL_TEXTURE_2D, 0);
  viewportU_ = program_.uniform("uViewport");
  atlasU_ = program_.uniform("uAtlas");
  skyU_ = {program_.uniform("uSky"), program_.uniform("uInverseViewProj"), program_.uniform("uHorizon"),
           program_.uniform("uZenith"), program_.uniform("uBelow")};
}

// The context that made these objects has to be current here.
UiBatch::~UiBatch() {
  glDeleteVertexArrays(1, &vao_);
  glDeleteBuffers(1, &vbo_);
  glDeleteTextures(1, &blank_);
}

// Sets what both the sky and the quads need, whatever the 3D passes left behind. Uniforms can be
// set only after program_.use().
void UiBatch::useState(Vec2 viewport) {
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  glDisable(GL_DEPTH_TEST);
  glDepthMask(GL_FALSE);
  // Quads list their corners clockwise on the screen, which counts as back-facing under GL_CCW, so
  // culling could drop them.
  glDisable(GL_CULL_FACE);
  glFrontFace(GL_CCW);
  glEnable(GL_BLEND);
  // Alpha has its own factors so that the target's opacity is kept: 0.5 drawn over 1 gives 0.5 +
  // 0.5 * 1 = 1, where the colour factors would give 0.25 + 0.5 = 0.75.
  glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
  program_.use();
  glUniform2f(viewportU_, viewport.x, viewport.y);
  glUniform1i(atlasU_, 0);
  glActiveTexture(GL_TEXTURE0);
}

void UiBatch::sky(const glm::mat4& inverseViewProj, Vec3 horizon, Vec3 zenith, Vec3 below, Vec2 viewport) {
  useState(viewport);
  // Drawn after the opaque shapes, the sky's fragments are shaded only where none of them is.
  glEnable(GL_DEPTH_TEST);
  // The triangle lies at depth 1, the same as a depth buffer cleared to 1, so a plain "less" would
  // reject it everywhere. Depth writes stay off from useState() on, until end() turns them on
  // again.
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glUniform1i(skyU_.on, 1);
  glUniformMatrix4fv(skyU_.inverseViewProj, 1, GL_FALSE, glm::value_ptr(inverseViewProj));
  glUniform3fv(skyU_.horizon, 1, glm::value_ptr(horizon));
  glUniform3fv(skyU_.zenith, 1, glm::value_ptr(zenith));
  glUniform3fv(skyU_.below, 1, glm::value_ptr(below));
  glBindTexture(GL_TEXTURE_2D, blank_);
  glBindVertexArray(vao_);
  // The shader makes the corners from gl_VertexID: 0, 1 and 2 give (-1, -1), (3, -1) and (-1, 3),
  // one triangle that covers the whole screen.
  glDrawArrays(GL_TRIANGLES, 0, 3);
  glBindVertexArray(0);
  // The uniform stays with the program; left at 1, the next quads would come out as sky triangles.
  glUniform1i(skyU_.on, 0);
}

void UiBatch::begin(Vec2 viewport) {
  viewport_ = viewport;
  vertices_.clear();
  runs_.clear();
  // Reset here and not in end(), so quads() can still be read once the frame is drawn.
  quads_ = 0;
  useState(viewport);
}

// A new run starts only when two different glyph textures meet. Box, glyph of A, box, glyph of B
// gives two runs: 18 vertices with A, then 6 with B. Quads stay in the order they were added, so
// later ones cover earlier ones.
void UiBatch::quad(const Vertex (&c)[4], GLuint texture) {
  if (runs_.empty() || (texture != 0 && runs_.back().texture != 0 && runs_.back().texture != texture))
    runs_.push_back(Run{vertices_.size(), 0, texture});
  Run& run = runs_.back();
  // A run opened by boxes takes the texture of the first glyph that joins it; its boxes do not
  // mind, as they sample nothing.
  if (run.texture == 0) run.texture = texture;
  for (int i : {0, 1, 2, 0, 2, 3}) vertices_.push_back(c[i]);
  run.count += 6;
  ++quads_;
}

void UiBatch::box(Vec2 center, Vec2 size, const BoxStyle& s, float degrees) {
  const Vec2 half = glm::abs(size) * 0.5f;
  // A box without area must not get through, since the shader would take its zero half size for a
  // glyph. A box with neither a visible fill nor a visible border is dropped to save the vertices.
  if (half.x <= 0.0f || half.y <= 0.0f || (s.fill.a <= 0.0f && (s.border <= 0.0f || s.borderColor.a <= 0.0f)))
    return;
  const float a = glm::radians(degrees);
  const Vec2 ax(std::cos(a), std::sin(a)), ay(-std::sin(a), std::cos(a));  // y down: clockwise
  const Vec3 edge(half, s.border);
  const Vec2 locals[4] = {{-half.x, -half.y}, {half.x, -half.y}, {half.x, half.y}, {-half.x, half.y}};
  Vertex v[4];
  // Only the position is turned. The shape coordinates stay in the box's own axes, so the distance
  // field needs to know nothing of the angle.
  for (int i = 0; i < 4; ++i)
    v[i] = {center + ax * locals[i].x + ay * locals[i].y, Vec3(locals[i], s.radius), s.fill, edge, s.borderColor};
  quad(v, 0);
}

void UiBatch::box(const Rect& r, const BoxStyle& s) { box((r.min + r.max) * 0.5f, r.size(), s); }

void UiBatch::glyph(Vec2 p, Vec2 size, Vec2 uv0, Vec2 uv1, Vec4 color, GLuint texture) {
  // A zero half size marks a glyph: every box has some size.
  const Vertex v[4] = {{p, Vec3(uv0, 0.0f), color, {}, {}},
                       {{p.x + size.x, p.y}, Vec3(uv1.x, uv0.y, 0.0f), color, {}, {}},
                       {p + size, Vec3(uv1, 0.0f), color, {}, {}},
                       {{p.x, p.y + size.y}, Vec3(uv0.x, uv1.y, 0.0f), color, {}, {}}};
  quad(v, texture);
}

void UiBatch::end() {
  if (!vertices_.empty()) {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vbo_);
    // Replaces the buffer's whole contents. A quad has six vertices, so the three that the sky's
    // draw needs remain available afterwards.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
                 GL_STREAM_DRAW);
    for (const Run& run : runs_) {
      glBindTexture(GL_TEXTURE_2D, run.texture ? run.texture : blank_);
      glDrawArrays(GL_TRIANGLES, static_cast<GLint>(run.first), static_cast<GLsizei>(run.count));
    }
  }
  // Blending and depth writes go back to what opaque 3D drawing needs; the depth test and culling
  // stay off as useState() set them.
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
  glDisable(GL_BLEND);
  glDepthMask(GL_TRUE);
}

}  // namespace rc
