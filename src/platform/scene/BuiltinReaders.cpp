// The scene keys of the engine's built-in components. "enabled" is handled by the loader for
// every component; it is listed here so that messages name it among the allowed keys.
#include <algorithm>
#include <array>
#include <memory>
#include <utility>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/scene/ComponentRegistry.h"

namespace rc::scene {
namespace {

using json = nlohmann::json;

// Runs `read` on the member `name` of `v` when it is there, with its full key.
template <class F>
void with(const json& v, const std::string& key, const char* name, F&& read) {
  auto it = v.find(name);
  if (it != v.end()) read(*it, key + "." + name);
}

template <class E, size_t N>
E choice(ComponentContext& c, const json& v, const std::string& key, const std::array<std::pair<const char*, E>, N>& names) {
  std::string s = c.text(v, key);
  auto it = std::find_if(names.begin(), names.end(), [&](auto& n) { return s == n.first; });
  if (it == names.end()) {
    std::string list;
    for (auto& n : names) list += (list.empty() ? "" : ", ") + std::string(n.first);
    c.fail(key, "unknown value \"" + s + "\"; expected one of " + list);
  }
  return it->second;
}

float positive(ComponentContext& c, const json& v, const std::string& key) {
  float x = c.number(v, key);
  if (x <= 0.0f) c.fail(key, "must be above 0");
  return x;
}

float nonNegative(ComponentContext& c, const json& v, const std::string& key) {
  float x = c.number(v, key);
  if (x < 0.0f) c.fail(key, "must not be below 0");
  return x;
}

void readShape(const json& v, ComponentContext& c) {
  const std::string k = "shape";
  c.onlyKeys(v, k, {"kind", "size", "offset", "color", "shadow", "enabled"});
  auto& s = c.object().add<Shape>();
  using K = Shape::Kind;
  static constexpr std::array<std::pair<const char*, K>, 7> kinds{{{"box", K::Box},
                                                                   {"cylinder", K::Cylinder},
                                                                   {"sphere", K::Sphere},
                                                                   {"wedge", K::Wedge},
                                                                   {"wheel", K::Wheel},
                                                                   {"plane", K::Plane},
                                                                   {"cone", K::Cone}}};
  with(v, k, "kind", [&](const json& x, const std::string& key) { s.kind = choice(c, x, key, kinds); });
  with(v, k, "size", [&](const json& x, const std::string& key) { s.size = c.vec3(x, key); });
  with(v, k, "offset", [&](const json& x, const std::string& key) { s.offset = c.vec3(x, key); });
  with(v, k, "color", [&](const json& x, const std::string& key) { s.color = c.color(x, key); });
  with(v, k, "shadow", [&](const json& x, const std::string& key) { s.castShadow = c.boolean(x, key); });
}

void readRigidBody(const json& v, ComponentContext& c) {
  const std::string k = "rigidbody";
  c.onlyKeys(v, k, {"mass", "drag", "angularDrag", "kinematic", "gravity", "enabled"});
  c.count(ComponentContext::Budget::RigidBodies, 1, k);
  auto& b = c.object().add<RigidBody>();
  with(v, k, "mass", [&](const json& x, const std::string& key) { b.setMass(positive(c, x, key)); });
  with(v, k, "drag", [&](const json& x, const std::string& key) { b.setDrag(nonNegative(c, x, key)); });
  with(v, k, "angularDrag",
       [&](const json& x, const std::string& key) { b.setAngularDrag(nonNegative(c, x, key)); });
  with(v, k, "kinematic", [&](const json& x, const std::string& key) { b.setKinematic(c.boolean(x, key)); });
  with(v, k, "gravity", [&](const json& x, const std::string& key) { b.setUseGravity(c.boolean(x, key)); });
}

void readCamera(const json& v, ComponentContext& c) {
  const std::string k = "camera";
  c.onlyKeys(v, k, {"fov", "near", "far", "depth", "follow", "offset", "enabled"});
  auto& cam = c.object().add<Camera>();
  with(v, k, "fov", [&](const json& x, const std::string& key) {
    cam.fieldOfView = positive(c, x, key);
    if (cam.fieldOfView >= 180.0f) c.fail(key, "must be below 180");
  });
  with(v, k, "near", [&](const json& x, const std::string& key) { cam.nearPlane = positive(c, x, key); });
  with(v, k, "far", [&](const json& x, const std::string& key) { cam.farPlane = c.number(x, key); });
  if (cam.farPlane <= cam.nearPlane) c.fail(k + (v.contains("far") ? ".far" : ".near"), "far must lie beyond near");
  with(v, k, "depth", [&](const json& x, const std::string& key) { cam.depth = c.integer(x, key); });
  with(v, k, "offset", [&](const json& x, const std::string& key) { cam.followOffset = c.vec3(x, key); });
  with(v, k, "follow", [&](const json& x, const std::string& key) {
    if (x.is_null()) return;
    c.afterObjects([&cam, path = x, key](const ComponentContext::Resolver& resolve) {
      cam.follow = resolve(path, key).id();
    });
  });
}

void readCanvas(const json& v, ComponentContext& c) {
  c.onlyKeys(v, "canvas", {"order", "enabled"});
  auto& canvas = c.object().add<Canvas>();
  with(v, "canvas", "order", [&](const json& x, const std::string& key) { canvas.order = c.integer(x, key); });
}

struct Anchor {
  Vec2 min, max, pivot;
};

void readRect(const json& v, ComponentContext& c) {
  const std::string k = "rect";
  c.onlyKeys(v, k, {"anchor", "anchorMin", "anchorMax", "pivot", "position", "size", "enabled"});
  auto& r = c.object().add<UIRect>();
  if (auto it = v.find("anchor"); it != v.end()) {
    for (const char* explicitKey : {"anchorMin", "anchorMax", "pivot"})
      if (v.contains(explicitKey)) c.fail(k + "." + explicitKey, "give either \"anchor\" or anchorMin, anchorMax and pivot");
    static constexpr std::array<std::pair<const char*, Anchor>, 10> presets{{
        {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}},
        {"top", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}}},
        {"bottom", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}},
        {"left", {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}}},
        {"right", {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}}},
        {"top-left", {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}},
        {"top-right", {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}}},
        {"bottom-left", {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}},
        {"bottom-right", {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}}},
        {"stretch", {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}}},
    }};
    Anchor a = choice(c, *it, k + ".anchor", presets);
    r.anchorMin = a.min;
    r.anchorMax = a.max;
    r.pivot = a.pivot;
    // A stretched rect fills its parent unless a size says by how much more or less.
    if (a.min != a.max) r.size = Vec2(0.0f);
  }
  with(v, k, "anchorMin", [&](const json& x, const std::string& key) { r.anchorMin = c.vec2(x, key); });
  with(v, k, "anchorMax", [&](const json& x, const std::string& key) { r.anchorMax = c.vec2(x, key); });
  with(v, k, "pivot", [&](const json& x, const std::string& key) { r.pivot = c.vec2(x, key); });
  with(v, k, "position", [&](const json& x, const std::string& key) { r.position = c.vec2(x, key); });
  with(v, k, "size", [&](const json& x, const std::string& key) { r.size = c.vec2(x, key); });
}

void readImage(const json& v, ComponentContext& c) {
  const std::string k = "image";
  c.onlyKeys(v, k, {"color", "radius", "border", "borderColor", "blocksInput", "enabled"});
  auto& img = c.object().add<Image>();
  with(v, k, "color", [&](const json& x, const std::string& key) { img.color = c.color(x, key); });
  with(v, k, "radius", [&](const json& x, const std::string& key) { img.cornerRadius = nonNegative(c, x, key); });
  with(v, k, "border", [&](const json& x, const std::string& key) { img.borderWidth = nonNegative(c, x, key); });
  with(v, k, "borderColor", [&](const json& x, const std::string& key) { img.borderColor = c.color(x, key); });
  with(v, k, "blocksInput", [&](const json& x, const std::string& key) { img.blocksInput = c.boolean(x, key); });
}

void readText(const json& v, ComponentContext& c) {
  const std::string k = "text";
  c.onlyKeys(v, k, {"text", "size", "color", "align", "bold", "enabled"});
  auto& t = c.object().add<Text>();
  using A = Text::Align;
  static constexpr std::array<std::pair<const char*, A>, 3> aligns{{{"left", A::Left}, {"center", A::Center}, {"right", A::Right}}};
  with(v, k, "text", [&](const json& x, const std::string& key) { t.setText(c.text(x, key)); });
  with(v, k, "size", [&](const json& x, const std::string& key) { t.fontSize = positive(c, x, key); });
  with(v, k, "color", [&](const json& x, const std::string& key) { t.color = c.color(x, key); });
  with(v, k, "align", [&](const json& x, const std::string& key) { t.align = choice(c, x, key, aligns); });
  with(v, k, "bold", [&](const json& x, const std::string& key) { t.bold = c.boolean(x, key); });
}

// One onClick entry: {"target": path, "call": "Class.method", "arg": int}.
Binding readBinding(const json& v, const std::string& key, ComponentContext& c) {
  c.onlyKeys(v, key, {"target", "call", "arg"});
  if (!v.contains("target")) c.fail(key + ".target", "missing: the object that carries the script");
  if (!v.contains("call")) c.fail(key + ".call", "missing: \"Class.method\"");
  Binding b;
  std::string call = c.text(v["call"], key + ".call");
  size_t dot = call.find('.');
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    c.fail(key + ".call", "expected \"Class.method\", got \"" + call + "\"");
  b.className = call.substr(0, dot);
  b.method = call.substr(dot + 1);
  const ClassInfoBase* cls = ClassRegistry::instance().find(b.className);
  if (!cls) c.fail(key + ".call", "unknown script class " + b.className);
  b.info = cls->findMethod(b.method);
  if (!b.info) c.fail(key + ".call", "class " + b.className + " has no operation \"" + b.method + "\"");
  auto arg = v.find("arg");
  if (b.info->takesInt && arg == v.end()) c.fail(key + ".arg", call + " takes an integer argument; give \"arg\"");
  if (!b.info->takesInt && arg != v.end()) c.fail(key + ".arg", call + " takes no argument");
  if (arg != v.end()) b.arg = c.integer(*arg, key + ".arg");
  return b;
}

void readButton(const json& v, ComponentContext& c) {
  const std::string k = "button";
  c.onlyKeys(v, k, {"interactable", "key", "onClick", "onRefused", "normal", "pressed", "disabled", "enabled"});
  auto& button = c.object().add<Button>();
  with(v, k, "interactable", [&](const json& x, const std::string& key) { button.setInteractable(c.boolean(x, key)); });
  with(v, k, "key", [&](const json& x, const std::string& key) {
    button.key = c.text(x, key);
    if (button.key.empty()) c.fail(key, "expected a key name");
  });
  with(v, k, "normal", [&](const json& x, const std::string& key) { button.normalColor = c.color(x, key); });
  with(v, k, "pressed", [&](const json& x, const std::string& key) { button.pressedColor = c.color(x, key); });
  with(v, k, "disabled", [&](const json& x, const std::string& key) { button.disabledColor = c.color(x, key); });
  // Targets are found once every object and script of the scene exists.
  auto readBindings = [&c](std::vector<Binding>& into, const json& x, const std::string& key) {
    if (!x.is_array()) c.fail(key, "expected an array of {\"target\", \"call\", \"arg\"}");
    for (size_t i = 0; i < x.size(); ++i) {
      std::string entry = key + "[" + std::to_string(i) + "]";
      into.push_back(readBinding(x[i], entry, c));
      c.afterObjects([&c, &into, i, target = x[i]["target"], entry](const ComponentContext::Resolver& resolve) {
        Binding& b = into[i];
        GameObject& o = resolve(target, entry + ".target");
        bool carries = false;
        for (auto& comp : o.components())
          if (auto* s = dynamic_cast<Script*>(comp.get()); s && s->className() == b.className) carries = true;
        if (!carries) c.fail(entry + ".target", "object " + o.path() + " has no script " + b.className);
        b.target = o.id();
      });
    }
  };
  with(v, k, "onClick", [&](const json& x, const std::string& key) { readBindings(button.bindings, x, key); });
  with(v, k, "onRefused", [&](const json& x, const std::string& key) { readBindings(button.refused, x, key); });
}

void readAudio(const json& v, ComponentContext& c) {
  const std::string k = "audio";
  c.onlyKeys(v, k, {"clip", "volume", "playOnLive", "enabled"});
  auto& a = c.object().add<AudioSource>();
  with(v, k, "clip", [&](const json& x, const std::string& key) { a.clip = c.text(x, key); });
  with(v, k, "volume", [&](const json& x, const std::string& key) { a.volume = nonNegative(c, x, key); });
  with(v, k, "playOnLive", [&](const json& x, const std::string& key) { a.playOnLive = c.boolean(x, key); });
}

}  // namespace

void addBuiltinReaders(ReaderMap& readers) {
  readers.emplace("shape", readShape);
  readers.emplace("rigidbody", readRigidBody);
  readers.emplace("camera", readCamera);
  readers.emplace("canvas", readCanvas);
  readers.emplace("rect", readRect);
  readers.emplace("image", readImage);
  readers.emplace("text", readText);
  readers.emplace("button", readButton);
  readers.emplace("audio", readAudio);
}

}  // namespace rc::scene
