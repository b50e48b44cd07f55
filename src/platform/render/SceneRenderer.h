#pragma once
// The 3D half of a frame: sky, the shapes of live objects with one sun, ambient light, distance
// fog and a sun shadow map around the camera's focus.
//
// Per frame: 1. walk the live tree, gathering enabled shapes with their world matrices, grouped
// by kind: those the camera sees, those that cast into the shadow map's area, and see-through
// ones apart (a shape's bounding sphere against each frustum, so a big level costs only what is
// in view); 2. one instanced depth draw per kind into the shadow map; 3. one instanced draw per
// kind; 4. sky, where no shape is; 5. see-through shapes far to near, blended.
#include <array>
#include <cstddef>
#include <glm/mat4x4.hpp>
#include <utility>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/GlProgram.h"
#include "platform/render/ShapeMesh.h"

namespace rc {

class Engine;
class GameObject;
class UiBatch;
struct CameraView;

// The light and air of the world.
struct SceneLook {
  Vec3 sunDirection{-0.42f, 0.8f, -0.43f};  // toward the sun; normalised when used
  Vec3 sunColor{0.95f, 0.9f, 0.8f};
  Vec3 skyAmbient{0.42f, 0.46f, 0.55f};
  Vec3 groundAmbient{0.26f, 0.24f, 0.22f};
  Vec3 horizon{0.78f, 0.85f, 0.92f};  // also the fog
  Vec3 zenith{0.36f, 0.58f, 0.88f};
  Vec3 below{0.55f, 0.55f, 0.52f};
  float fogStart = 90.0f;
  float fogEnd = 420.0f;
  float shadowRadius = 32.0f;  // metres around the focus
  float shadowStrength = 0.72f;
};

class SceneRenderer {
 public:
  static constexpr int kShadowSize = 1024;

  explicit SceneRenderer(GlApi api);
  ~SceneRenderer();
  // The bodies of its programs' vertex and fragment shaders.
  static std::vector<std::pair<const char*, const char*>> programBodies();
  SceneRenderer(const SceneRenderer&) = delete;
  SceneRenderer& operator=(const SceneRenderer&) = delete;

  SceneLook& look() { return look_; }
  // Draws into the bound framebuffer, whose size is `viewport` pixels; the sky goes through
  // `screen`'s program.
  void draw(const Engine& engine, const CameraView& view, Vec2 viewport, UiBatch& screen);
  // Shapes in view in the last frame, and shapes that cast into its shadow map.
  size_t shapesDrawn() const { return shapesDrawn_; }
  size_t shadowCasters() const { return shadowCasters_; }

  // Planes of a view-projection's clip volume; a sphere is seen unless wholly outside one.
  struct Frustum {
    Vec4 planes[6];
    static Frustum of(const glm::mat4& viewProj);
    bool sees(Vec3 center, float radius) const;
  };

  // How far a ground plane is pushed back in window depth so shapes lying on it never fight it:
  // what glPolygonOffset(1, 4) gives it, as one constant, since a plane's window depth changes
  // at one rate over the whole plane. Done in the vertex stage, the ground draws in the shapes'
  // own state, which a software rasteriser would otherwise build a second variant of.
  // `model` maps the unit plane (local y = 0); `viewport` is in pixels.
  static float groundBias(const glm::mat4& viewProj, const glm::mat4& model, Vec2 viewport);

 private:
  struct Instance {
    glm::mat4 model;
    Vec4 color;
    Vec3 invSize2;
  };
  struct Batch {
    std::vector<Instance> seen;    // opaque, in view
    std::vector<Instance> shadow;  // casting into the shadow map
    size_t seenFirst = 0, shadowFirst = 0;  // where they start in the upload
  };
  struct SeeThrough {
    size_t kind;
    float distance2;
    Instance instance;
  };
  struct Mesh {
    GLuint vao = 0;
    GLuint positions = 0, normals = 0;
    GLsizei vertices = 0;
  };
  // The instance attributes: the model's four columns, colour, 1/size^2.
  static constexpr size_t kInstanceAttributes = 6;

  void gather(const GameObject& object, const glm::mat4& parent, Vec3 eye, const Frustum& camera,
              const Frustum& light);
  void pointInstances(size_t kind, size_t firstInstance) const;
  void drawShadows(const glm::mat4& lightViewProj);
  glm::mat4 lightViewProj(Vec3 focus) const;

  GlApi api_;
  SceneLook look_;
  GlProgram mesh_, depth_;
  std::array<Mesh, std::size(kAllShapeKinds)> meshes_{};
  std::array<Batch, std::size(kAllShapeKinds)> batches_{};
  std::vector<SeeThrough> seeThrough_;
  std::vector<Instance> upload_;
  std::vector<float> attributeUpload_;
  std::array<GLuint, kInstanceAttributes> instances_{};  // one buffer per attribute
  GLuint shadowFbo_ = 0;
  GLuint shadowMap_ = 0;
  size_t shapesDrawn_ = 0;
  size_t shadowCasters_ = 0;
  bool shadowMapClear_ = false;  // the map holds no caster since its last clear

  struct {
    GLint viewProj, lightViewProj, eye, sunDirection, sunColor, skyAmbient, groundAmbient, fogColor, fogRange,
        shadowMap, shadowTexel, shadowStrength, depthBias;
  } meshU_{};
  GLint depthLightViewProj_ = -1;
};

}  // namespace rc
