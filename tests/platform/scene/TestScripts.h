#pragma once
// Scripts and a component reader the scene tests load scenes with.
#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc::testing {

class Helper : public Script {
 public:
  static void reflect(ClassInfo<Helper>&) {}
};

// A field of every kind, two operations, and a record of what happened to it.
class Probe : public Script {
 public:
  int32_t count = 0;
  float speed = 0.0f;
  bool flag = false;
  std::string label;
  std::vector<int32_t> levels;
  SceneObjectRef target{ObjectId{}};
  SceneObjectRef none{ObjectId{}};
  SceneObjectRef mark{ObjectId{}};
  ObjectList pieces;
  ObjectList mixed;
  Ref<Text> title;
  Ref<Helper> helper;

  std::vector<std::string> calls;
  int enables = 0;
  bool boundWhenEnabled = false;

  void onEnable() override {
    ++enables;
    boundWhenEnabled = object().live() && target.tryGet() != nullptr;
  }
  void select(int32_t level) { calls.push_back("select " + std::to_string(level)); }
  void pause() { calls.push_back("pause"); }
  static void reflect(ClassInfo<Probe>& c);
};

// A component added by a reader registered from outside the scene library, the way the
// physics or animation folders add theirs.
class Gauge final : public Component {
 public:
  std::string typeName() const override { return "Gauge"; }
  float max = 0.0f;
  ObjectId needle;
};

std::filesystem::path fixtureFolder();

// A fresh folder under the system's temp folder, removed with the object.
class TempFolder {
 public:
  TempFolder();
  ~TempFolder();
  TempFolder(const TempFolder&) = delete;
  TempFolder& operator=(const TempFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const;

 private:
  std::filesystem::path path_;
};

}  // namespace rc::testing
