#pragma once
// The engine's built-in components. They hold data; the systems (physics, animation, UI,
// render, audio) read it. Every change a script can observe is traced.
#include <cstdint>
#include <optional>
#include <utility>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/GameObject.h"
#include "platform/core/Math.h"

namespace rc {

struct MethodInfo;
class Script;

// Colour as RGBA in 0..1; scene files write "#rrggbb" or "#rrggbbaa".
using Color = Vec4;

class RigidBody final : public Component {
 public:
  std::string typeName() const override { return "RigidBody"; }

  float mass() const { return mass_; }
  void setMass(float mass);
  // Linear damping, applied each fixed step as v <- v / (1 + drag * dt).
  float drag() const { return drag_; }
  void setDrag(float drag);
  float angularDrag() const { return angularDrag_; }
  void setAngularDrag(float drag) { angularDrag_ = drag; }
  // A kinematic body is frozen where it is until the flag is cleared.
  bool isKinematic() const { return kinematic_; }
  void setKinematic(bool kinematic);
  bool useGravity() const { return useGravity_; }
  void setUseGravity(bool g) { useGravity_ = g; dirty_ |= kDirtyGravity; }

  Vec3 velocity() const { return velocity_; }
  void setVelocity(Vec3 v) { velocity_ = v; dirty_ |= kDirtyVelocity; }
  Vec3 angularVelocity() const { return angularVelocity_; }
  void setAngularVelocity(Vec3 v) { angularVelocity_ = v; dirty_ |= kDirtyVelocity; }

  // For the physics layer: which values scripts changed since the last sync.
  enum : uint32_t { kDirtyMass = 1, kDirtyDrag = 2, kDirtyKinematic = 4, kDirtyVelocity = 8, kDirtyGravity = 16 };
  uint32_t takeDirty() { return std::exchange(dirty_, 0u); }
  bool dirty() const { return dirty_ != 0; }
  void setVelocityFromPhysics(Vec3 v, Vec3 w) { velocity_ = v; angularVelocity_ = w; }

 private:
  float mass_ = 1.0f;
  float drag_ = 0.0f;
  float angularDrag_ = 0.05f;
  bool kinematic_ = false;
  bool useGravity_ = true;
  Vec3 velocity_{0.0f};
  Vec3 angularVelocity_{0.0f};
  uint32_t dirty_ = ~0u;
};

// A button's binding: an operation of a script on a target object, with an optional argument.
struct Binding {
  ObjectId target;
  std::string className;
  std::string method;
  const MethodInfo* info = nullptr;
  std::optional<int32_t> arg;
};

class Button final : public Component {
 public:
  std::string typeName() const override { return "Button"; }
  bool interactable() const { return interactable_; }
  void setInteractable(bool interactable);
  std::vector<Binding> bindings;
  // Run instead of `bindings` when the player presses the button while it is not interactable,
  // so a screen can say why nothing happens ("Finish level 7 first").
  std::vector<Binding> refused;
  // Optional key that presses this button while it is live ("Escape", "Return", ...).
  std::string key;
  // Optional player action (by its store name, "Raise") whose key or controller button presses
  // this button while it is live.
  std::string bind;
  // Looks, for the renderer.
  Color normalColor{1.0f};
  Color pressedColor{0.8f, 0.8f, 0.8f, 1.0f};
  Color disabledColor{0.6f, 0.6f, 0.6f, 0.5f};

 private:
  bool interactable_ = true;
};

class Text final : public Component {
 public:
  std::string typeName() const override { return "Text"; }
  // UTF-8.
  const std::string& text() const { return text_; }
  void setText(std::string_view text);
  float fontSize = 28.0f;
  Color color{1.0f};
  enum class Align { Left, Center, Right } align = Align::Center;
  bool bold = false;

 private:
  std::string text_;
};

class Image final : public Component {
 public:
  std::string typeName() const override { return "Image"; }
  Color color{1.0f};
  float cornerRadius = 0.0f;
  float borderWidth = 0.0f;
  Color borderColor{0.0f, 0.0f, 0.0f, 1.0f};
  // A panel image blocks pointer presses to whatever lies behind it.
  bool blocksInput = true;
};

// Layout of a UI element on the 1280x720 reference canvas, as anchors and offsets.
class UIRect final : public Component {
 public:
  std::string typeName() const override { return "UIRect"; }
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};  // offset of the pivot from the anchor point, in canvas units (y up)
  Vec2 size{100.0f};    // added to the anchor span
};

// Marks the root of a screen-space UI tree.
class Canvas final : public Component {
 public:
  std::string typeName() const override { return "Canvas"; }
  int order = 0;  // higher draws on top
};

class Camera final : public Component {
 public:
  std::string typeName() const override { return "Camera"; }
  float fieldOfView = 60.0f;  // vertical, degrees
  float nearPlane = 0.3f;
  float farPlane = 1500.0f;
  int depth = 0;  // among live cameras the highest depth renders
  // A driving camera follows this object smoothly, from behind and above.
  ObjectId follow;
  Vec3 followOffset{0.0f, 4.0f, -9.0f};
};

// A low-poly visual built in code.
class Shape final : public Component {
 public:
  std::string typeName() const override { return "Shape"; }
  enum class Kind { Box, Cylinder, Sphere, Wedge, Wheel, Plane, Cone } kind = Kind::Box;
  Vec3 size{1.0f};
  Vec3 offset{0.0f};
  Color color{0.8f, 0.8f, 0.8f, 1.0f};
  bool castShadow = true;
};

class AudioSource final : public Component {
 public:
  std::string typeName() const override { return "AudioSource"; }
  std::string clip;  // a clip made by the audio layer: "click", "type", "engine", "fanfare", "refuse"
  float volume = 1.0f;
  bool playOnLive = false;  // plays `clip` each time its object becomes live (a panel's fanfare)
  // Plays the clip once at the given volume scale without cutting earlier plays.
  void playOneShot(const std::string& clipName, float volumeScale = 1.0f);
};

}  // namespace rc
