#pragma once
// UI trees built in code, and a script that records which buttons its bindings ran for.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace rc::testing {

class Clicks : public Script {
 public:
  static inline std::vector<std::string>* log = nullptr;
  void hit() {
    if (log) log->push_back(object().name());
  }
  void no() {
    if (log) log->push_back(object().name() + " refused");
  }
  static void reflect(ClassInfo<Clicks>& c) { c.method("hit", &Clicks::hit).method("no", &Clicks::no); }
};

struct RectLayout {
  Vec2 anchorMin{0.5f};
  Vec2 anchorMax{0.5f};
  Vec2 pivot{0.5f};
  Vec2 position{0.0f};
  Vec2 size{100.0f};
};

inline GameObject& canvas(Engine& e, const std::string& name, int order) {
  GameObject& o = e.createObject(name);
  o.add<Canvas>().order = order;
  return o;
}

inline GameObject& element(Engine& e, GameObject& parent, const std::string& name, const RectLayout& s) {
  GameObject& o = e.createObject(name, &parent);
  UIRect& r = o.add<UIRect>();
  r.anchorMin = s.anchorMin;
  r.anchorMax = s.anchorMax;
  r.pivot = s.pivot;
  r.position = s.position;
  r.size = s.size;
  return o;
}

// A button whose press appends its object's name to Clicks::log.
inline Button& button(Engine& e, GameObject& parent, const std::string& name, const RectLayout& s) {
  GameObject& o = element(e, parent, name, s);
  o.add<Clicks>();
  o.add<Image>();
  Button& b = o.add<Button>();
  const ClassInfoBase* info = ClassRegistry::instance().find("Clicks");
  b.bindings.push_back({o.id(), "Clicks", "hit", info->findMethod("hit"), std::nullopt});
  return b;
}

// Lets a non-interactable button say why it refuses a press.
inline void sayRefused(Button& b) {
  const ClassInfoBase* info = ClassRegistry::instance().find("Clicks");
  b.refused.push_back({b.object().id(), "Clicks", "no", info->findMethod("no"), std::nullopt});
}

}  // namespace rc::testing
