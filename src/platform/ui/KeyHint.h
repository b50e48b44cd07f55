#pragma once
// A key cap on a button that a key can press: `KeyHint` sits on a child of a button with a
// `bind` ("Raise"), an object with its own image and text, and shows the first key the engine's
// bindings (ControlBindings) give that action. It reads them again only when the settings store
// changes, so a new key shows at once. The cap shows nothing when the action has no key, when
// the engine has no bindings, or while the UI's last press was a finger (UiInput): touch players
// have no keys. Its text follows the text-size setting; a long key name widens the cap towards
// its button's width and then shrinks to fit. The cap fades while its button is not interactable.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class SettingsStore;
class UiInput;

class KeyHint : public Script {
 public:
  void onStart() override;
  void onFrame() override;

  static void reflect(ClassInfo<KeyHint>& c);

 private:
  void show(const std::string& name);

  Button* button_ = nullptr;
  std::optional<size_t> action_;
  float baseSize_ = 0.0f;
  float baseWidth_ = 0.0f;
  Color image_{1.0f}, text_{1.0f};
  const UiInput* ui_ = nullptr;
  const SettingsStore* seen_ = nullptr;
  uint64_t revision_ = 0;
  bool touched_ = false;
  bool faded_ = false;
};

}  // namespace rc
