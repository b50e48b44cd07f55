#pragma once
// Scripts that follow the player's reading aids every frame, so a change on the settings screen
// shows at once. `TextScale` sets its label's size to the size it was loaded with times the
// text-size step's factor. `MarkerColour` shows its shape in `safe` ("#rrggbb") when the
// colour-safe palette is on and in the colour it was loaded with otherwise. Both trace what they
// show ("textSize", "colour" "#rrggbb") when it changes.
#include <cstdint>
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class Engine;

// The factor of the text-size step now set (1, 1.1 or 1.2).
float textScale(Engine& engine);

class TextScale : public Script {
 public:
  void onStart() override;
  void onFrame() override;

  static void reflect(ClassInfo<TextScale>& c);

 private:
  float base_ = 0.0f;
  bool shown_ = false;
  Text* text_ = nullptr;
  uint64_t revision_ = 0;  // of the store when `size_` was worked out
  float size_ = 0.0f;
};

class MarkerColour : public Script {
 public:
  std::string safe;

  void onStart() override;
  void onFrame() override;

  static void reflect(ClassInfo<MarkerColour>& c);

 private:
  Color standard_{1.0f};
  Color safe_{1.0f};
  bool shown_ = false;
  Shape* shape_ = nullptr;
  uint64_t revision_ = 0;  // of the store when `colourSafe_` was read
  bool colourSafe_ = false;
};

}  // namespace rc
