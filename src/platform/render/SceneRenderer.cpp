#include "platform/render/SceneRenderer.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/render/CameraRig.h"
#include "platform/render/SceneShaders.h"
#include "platform/render/UiBatch.h"

namespace rc {
namespace {

// The shadow casters' depth bias, glPolygonOffset(1.5, 3) as Mesa's rasteriser gives it on the
// 16-bit map: a unit is two of the map's steps.
constexpr float kShadowSlopeFactor = 1.5f;
constexpr float kShadowUnits = 3.0f * 2.0f / 65535.0f;

const void* byteOffset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

GLint instanceComponents(size_t attribute) { return attribute == 5 ? 3 : 4; }

// A size of zero along an axis would make the normal matrix singular; a plane has no height.
Vec3 drawSize(const Shape& s) {
  Vec3 v = s.size;
  if (s.kind == Shape::Kind::Plane) v.y = 1.0f;
  for (int i = 0; i < 3; ++i)
    if (std::fabs(v[i]) < 1e-4f) v[i] = v[i] < 0.0f ? -1e-4f : 1e-4f;
  return v;
}

}  // namespace

std::vector<std::pair<const char*, const char*>> SceneRenderer::programBodies() {
  return {{shaders::kMeshVertex, shaders::kMeshFragment}, {shaders::kDepthVertex, shaders::kDepthFragment}};
}

SceneRenderer::SceneRenderer(GlApi api)
    : api_(api),
      mesh_(api, "mesh", shaders::kMeshVertex, shaders::kMeshFragment),
      depth_(api, "shadow depth", shaders::kDepthVertex, shaders::kDepthFragment) {
  // Every attribute has a buffer of its own. Mesa's drivers lay out attributes that share a
  // buffer as one vertex buffer until a VAO has been re-pointed a few times, then as one
  // buffer each, and a software rasteriser builds a new vertex pipeline for the new layout.
  glGenBuffers(static_cast<GLsizei>(instances_.size()), instances_.data());
  std::vector<Vec3> positions, normals;
  for (size_t k = 0; k < meshes_.size(); ++k) {
    const std::vector<MeshVertex> verts = buildShapeMesh(kAllShapeKinds[k]);
    positions.clear();
    normals.clear();
    for (const MeshVertex& v : verts) {
      positions.push_back(v.position);
      normals.push_back(v.normal);
    }
    Mesh& m = meshes_[k];
    m.vertices = static_cast<GLsizei>(verts.size());
    glGenVertexArrays(1, &m.vao);
    glBindVertexArray(m.vao);
    GLuint* buffers[] = {&m.positions, &m.normals};
    const std::vector<Vec3>* data[] = {&positions, &normals};
    for (GLuint loc = 0; loc < 2; ++loc) {
      glGenBuffers(1, buffers[loc]);
      glBindBuffer(GL_ARRAY_BUFFER, *buffers[loc]);
      glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data[loc]->size() * sizeof(Vec3)), data[loc]->data(),
                   GL_STATIC_DRAW);
      glEnableVertexAttribArray(loc);
      glVertexAttribPointer(loc, 3, GL_FLOAT, GL_FALSE, 0, nullptr);
    }
    for (GLuint loc = 2; loc < 2 + kInstanceAttributes; ++loc) {
      glEnableVertexAttribArray(loc);
      glVertexAttribDivisor(loc, 1);
    }
  }
  glBindVertexArray(0);

  // The shadow map: a depth texture read with comparison, so linear filtering gives 2x2 PCF.
  // Sixteen bits are 5 mm over the light's 320 m of depth, far finer than the lookup's bias.
  glGenTextures(1, &shadowMap_);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT16, kShadowSize, kShadowSize, 0, GL_DEPTH_COMPONENT,
               GL_UNSIGNED_SHORT, nullptr);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
  glBindTexture(GL_TEXTURE_2D, 0);
  glGenFramebuffers(1, &shadowFbo_);
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowMap_, 0);
  const GLenum none = GL_NONE;
  glDrawBuffers(1, &none);
  glReadBuffer(GL_NONE);
  const GLenum status = glCheckFramebufferStatus(GL_FRAMEBUFFER);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  if (status != GL_FRAMEBUFFER_COMPLETE) throw std::runtime_error("the shadow map framebuffer is incomplete");

  meshU_ = {mesh_.uniform("uViewProj"),     mesh_.uniform("uLightViewProj"), mesh_.uniform("uEye"),
            mesh_.uniform("uSunDirection"), mesh_.uniform("uSunColor"),      mesh_.uniform("uSkyAmbient"),
            mesh_.uniform("uGroundAmbient"), mesh_.uniform("uFogColor"),     mesh_.uniform("uFogRange"),
            mesh_.uniform("uShadowMap"),    mesh_.uniform("uShadowTexel"),   mesh_.uniform("uShadowStrength"),
            mesh_.uniform("uDepthBias")};
  depthLightViewProj_ = depth_.uniform("uLightViewProj");
  depth_.use();
  glUniform1f(depth_.uniform("uSlopeFactor"), kShadowSlopeFactor);
  glUniform1f(depth_.uniform("uUnits"), kShadowUnits);
  glUniform1f(depth_.uniform("uKeep"), 0.0f);
  glUseProgram(0);
}

SceneRenderer::~SceneRenderer() {
  for (Mesh& m : meshes_) {
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.positions);
    glDeleteBuffers(1, &m.normals);
  }
  glDeleteBuffers(static_cast<GLsizei>(instances_.size()), instances_.data());
  glDeleteFramebuffers(1, &shadowFbo_);
  glDeleteTextures(1, &shadowMap_);
}

SceneRenderer::Frustum SceneRenderer::Frustum::of(const glm::mat4& m) {
  Frustum f;
  const Vec4 row[4] = {{m[0][0], m[1][0], m[2][0], m[3][0]}, {m[0][1], m[1][1], m[2][1], m[3][1]},
                       {m[0][2], m[1][2], m[2][2], m[3][2]}, {m[0][3], m[1][3], m[2][3], m[3][3]}};
  for (int i = 0; i < 3; ++i) {
    f.planes[2 * i] = row[3] + row[i];
    f.planes[2 * i + 1] = row[3] - row[i];
  }
  for (Vec4& p : f.planes) p /= std::max(glm::length(Vec3(p)), 1e-12f);
  return f;
}

bool SceneRenderer::Frustum::sees(Vec3 c, float r) const {
  for (const Vec4& p : planes)
    if (glm::dot(Vec3(p), c) + p.w < -r) return false;
  return true;
}

void SceneRenderer::gather(const GameObject& o, const glm::mat4& parent, Vec3 eye, const Frustum& camera,
                           const Frustum& light) {
  if (!o.live()) return;
  const glm::mat4 world = glm::translate(parent, o.localPosition()) * glm::mat4_cast(o.localRotation());
  for (const auto& c : o.components()) {
    const auto* s = dynamic_cast<const Shape*>(c.get());
    if (!s || !s->enabled() || s->color.a <= 0.0f) continue;
    const Vec3 size = drawSize(*s);
    Instance in{glm::scale(glm::translate(world, s->offset), size), s->color, 1.0f / (size * size)};
    // Every mesh fits the unit cube, so half the box's diagonal bounds it.
    const Vec3 at(in.model[3]);
    const float radius = 0.5f * glm::length(s->kind == Shape::Kind::Plane ? Vec3(size.x, 0.0f, size.z) : size);
    const bool inView = camera.sees(at, radius);
    const auto kind = static_cast<size_t>(s->kind);
    if (s->color.a < 0.999f) {
      if (inView) seeThrough_.push_back({kind, glm::dot(at - eye, at - eye), in});
      continue;
    }
    if (inView) batches_[kind].seen.push_back(in);
    // A plane is ground: it takes shadows, and as a caster it would only fill the whole map.
    if (s->castShadow && s->kind != Shape::Kind::Plane && light.sees(at, radius)) batches_[kind].shadow.push_back(in);
  }
  for (const GameObject* child : o.children()) gather(*child, world, eye, camera, light);
}

void SceneRenderer::pointInstances(size_t kind, size_t first) const {
  glBindVertexArray(meshes_[kind].vao);
  for (size_t a = 0; a < kInstanceAttributes; ++a) {
    const GLint n = instanceComponents(a);
    glBindBuffer(GL_ARRAY_BUFFER, instances_[a]);
    glVertexAttribPointer(static_cast<GLuint>(2 + a), n, GL_FLOAT, GL_FALSE, 0,
                          byteOffset(first * static_cast<size_t>(n) * sizeof(float)));
  }
}

glm::mat4 SceneRenderer::lightViewProj(Vec3 focus) const {
  const Vec3 toSun = glm::normalize(look_.sunDirection);
  const float r = look_.shadowRadius;
  glm::mat4 view = glm::lookAt(focus + toSun * 150.0f, focus, Vec3(0.0f, 1.0f, 0.0f));
  // Moving the focus in whole texels keeps shadow edges from crawling as the camera moves.
  const float texel = 2.0f * r / static_cast<float>(kShadowSize);
  const glm::vec4 f = view * glm::vec4(focus, 1.0f);
  view = glm::translate(glm::mat4(1.0f), Vec3(std::round(f.x / texel) * texel - f.x,
                                              std::round(f.y / texel) * texel - f.y, 0.0f)) * view;
  return glm::ortho(-r, r, -r, r, 1.0f, 320.0f) * view;
}

float SceneRenderer::groundBias(const glm::mat4& viewProj, const glm::mat4& model, Vec2 viewport) {
  // The plane's points in clip space are c0 + u c1 + v c2; the 4-vector n normal to all three
  // gives n . c = 0 on the plane, so ndc depth is -(n.x x + n.y y + n.w) / n.z there.
  const glm::dvec4 c0(glm::dmat4(viewProj) * glm::dmat4(model) * glm::dvec4(0.0, 0.0, 0.0, 1.0));
  const glm::dvec4 c1(glm::dmat4(viewProj) * glm::dmat4(model) * glm::dvec4(1.0, 0.0, 0.0, 0.0));
  const glm::dvec4 c2(glm::dmat4(viewProj) * glm::dmat4(model) * glm::dvec4(0.0, 0.0, 1.0, 0.0));
  auto det3 = [](glm::dvec3 a, glm::dvec3 b, glm::dvec3 c) { return glm::dot(a, glm::cross(b, c)); };
  auto drop = [](const glm::dvec4& v, int i) {
    glm::dvec3 r;
    for (int j = 0, k = 0; j < 4; ++j)
      if (j != i) r[k++] = v[j];
    return r;
  };
  glm::dvec4 n;
  for (int i = 0; i < 4; ++i) n[i] = ((i % 2) ? -1.0 : 1.0) * det3(drop(c0, i), drop(c1, i), drop(c2, i));
  // Window depth is half the ndc depth, over half the viewport per ndc unit of x and y.
  constexpr double kUnits = 4.0 / 16777215.0;  // four steps of a 24-bit depth buffer
  if (std::fabs(n.z) < 1e-30) return static_cast<float>(kUnits);
  const double dzdx = std::fabs(n.x / n.z) / std::max(1.0, static_cast<double>(viewport.x));
  const double dzdy = std::fabs(n.y / n.z) / std::max(1.0, static_cast<double>(viewport.y));
  return static_cast<float>(std::min(std::max(dzdx, dzdy) + kUnits, 1.0));
}

void SceneRenderer::drawShadows(const glm::mat4& lvp) {
  // With nothing casting, a map cleared once serves every frame until something casts again.
  if (shadowCasters_ == 0 && shadowMapClear_) return;
  glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
  glViewport(0, 0, kShadowSize, kShadowSize);
  glDepthMask(GL_TRUE);
  glClear(GL_DEPTH_BUFFER_BIT);
  shadowMapClear_ = shadowCasters_ == 0;
  if (shadowMapClear_) {
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    return;
  }
  depth_.use();
  glUniformMatrix4fv(depthLightViewProj_, 1, GL_FALSE, glm::value_ptr(lvp));
  for (size_t k = 0; k < batches_.size(); ++k) {
    const Batch& b = batches_[k];
    if (b.shadow.empty()) continue;
    pointInstances(k, b.shadowFirst);
    glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[k].vertices, static_cast<GLsizei>(b.shadow.size()));
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void SceneRenderer::draw(const Engine& engine, const CameraView& view, Vec2 viewport, UiBatch& screen) {
  // 1. The matrices, then what each pass sees. The view looks down its -z in GL terms; the
  // world is left-handed (+z forward), so the view flips z, which also flips which winding
  // faces the camera.
  const glm::mat4 camWorld = glm::translate(glm::mat4(1.0f), view.eye) * glm::mat4_cast(view.rotation);
  const glm::mat4 viewMatrix = glm::scale(glm::mat4(1.0f), Vec3(1.0f, 1.0f, -1.0f)) * glm::inverse(camWorld);
  const float aspect = viewport.y > 0.0f ? viewport.x / viewport.y : 1.0f;
  const glm::mat4 proj = glm::perspective(glm::radians(view.fieldOfView), aspect, view.nearPlane, view.farPlane);
  const glm::mat4 viewProj = proj * viewMatrix;
  const glm::mat4 lvp = lightViewProj(view.focus);
  for (Batch& b : batches_) {
    b.seen.clear();
    b.shadow.clear();
  }
  seeThrough_.clear();
  const Frustum camera = Frustum::of(viewProj), light = Frustum::of(lvp);
  for (const GameObject* r : engine.roots()) gather(*r, glm::mat4(1.0f), view.eye, camera, light);
  std::sort(seeThrough_.begin(), seeThrough_.end(),
            [](const SeeThrough& a, const SeeThrough& b) { return a.distance2 > b.distance2; });
  upload_.clear();
  shadowCasters_ = 0;
  for (Batch& b : batches_) {
    b.seenFirst = upload_.size();
    upload_.insert(upload_.end(), b.seen.begin(), b.seen.end());
    b.shadowFirst = upload_.size();
    upload_.insert(upload_.end(), b.shadow.begin(), b.shadow.end());
    shadowCasters_ += b.shadow.size();
  }
  const size_t seeThroughFirst = upload_.size();
  for (const SeeThrough& s : seeThrough_) upload_.push_back(s.instance);
  shapesDrawn_ = upload_.size() - shadowCasters_;
  for (size_t a = 0; a < kInstanceAttributes; ++a) {
    const size_t n = static_cast<size_t>(instanceComponents(a));
    attributeUpload_.resize(upload_.size() * n);
    float* out = attributeUpload_.data();
    for (const Instance& in : upload_) {
      const float* from = a < 4 ? glm::value_ptr(in.model[static_cast<glm::length_t>(a)])
                          : a == 4 ? glm::value_ptr(in.color)
                                   : glm::value_ptr(in.invSize2);
      out = std::copy(from, from + n, out);
    }
    glBindBuffer(GL_ARRAY_BUFFER, instances_[a]);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(attributeUpload_.size() * sizeof(float)),
                 attributeUpload_.data(), GL_STREAM_DRAW);
  }

  // 2. shadows
  glEnable(GL_DEPTH_TEST);
  glDepthFunc(GL_LEQUAL);
  glDisable(GL_BLEND);
  glDisable(GL_CULL_FACE);
  drawShadows(lvp);

  // 3. opaque shapes
  glViewport(0, 0, static_cast<GLsizei>(viewport.x), static_cast<GLsizei>(viewport.y));
  glClear(GL_DEPTH_BUFFER_BIT);
  glFrontFace(GL_CW);
  glDisable(GL_BLEND);
  glEnable(GL_DEPTH_TEST);
  glDepthMask(GL_TRUE);
  mesh_.use();
  const Vec3 toSun = glm::normalize(look_.sunDirection);
  glUniformMatrix4fv(meshU_.viewProj, 1, GL_FALSE, glm::value_ptr(viewProj));
  glUniformMatrix4fv(meshU_.lightViewProj, 1, GL_FALSE, glm::value_ptr(lvp));
  glUniform3fv(meshU_.eye, 1, glm::value_ptr(view.eye));
  glUniform3fv(meshU_.sunDirection, 1, glm::value_ptr(toSun));
  glUniform3fv(meshU_.sunColor, 1, glm::value_ptr(look_.sunColor));
  glUniform3fv(meshU_.skyAmbient, 1, glm::value_ptr(look_.skyAmbient));
  glUniform3fv(meshU_.groundAmbient, 1, glm::value_ptr(look_.groundAmbient));
  glUniform3fv(meshU_.fogColor, 1, glm::value_ptr(look_.horizon));
  glUniform2f(meshU_.fogRange, look_.fogStart, std::max(look_.fogEnd, look_.fogStart + 1.0f));
  glUniform1f(meshU_.shadowTexel, 1.0f / static_cast<float>(kShadowSize));
  glUniform1f(meshU_.shadowStrength, look_.shadowStrength);
  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, shadowMap_);
  glUniform1i(meshU_.shadowMap, 0);
  glUniform1f(meshU_.depthBias, 0.0f);
  for (size_t k = 0; k < batches_.size(); ++k) {
    const Batch& b = batches_[k];
    const GLsizei count = static_cast<GLsizei>(b.seen.size());
    if (count == 0) continue;
    if (kAllShapeKinds[k] != Shape::Kind::Plane) {
      pointInstances(k, b.seenFirst);
      glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[k].vertices, count);
      continue;
    }
    // A plane is a ground: pushed back a little, each by its own slope.
    for (size_t i = 0; i < b.seen.size(); ++i) {
      glUniform1f(meshU_.depthBias, groundBias(viewProj, b.seen[i].model, viewport));
      pointInstances(k, b.seenFirst + i);
      glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[k].vertices, 1);
    }
    glUniform1f(meshU_.depthBias, 0.0f);
  }

  // 4. sky, through the screen-space program, behind the opaque shapes
  screen.sky(glm::inverse(viewProj), look_.horizon, look_.zenith, look_.below, viewport);

  // 5. see-through shapes, far to near
  if (!seeThrough_.empty()) {
    mesh_.use();
    glBindTexture(GL_TEXTURE_2D, shadowMap_);
    glFrontFace(GL_CW);
    glEnable(GL_BLEND);
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    for (size_t i = 0; i < seeThrough_.size(); ++i) {
      pointInstances(seeThrough_[i].kind, seeThroughFirst + i);
      glDrawArraysInstanced(GL_TRIANGLES, 0, meshes_[seeThrough_[i].kind].vertices, 1);
    }
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
  }
  glBindVertexArray(0);
  glBindTexture(GL_TEXTURE_2D, 0);
}

}  // namespace rc
