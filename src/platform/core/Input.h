#pragma once
// Raw input axes ("Horizontal", "Vertical"): -1..1, unsmoothed. Several sources may feed an
// axis (keyboard, controller, on-screen controls, scenario holds); the strongest wins.
#include <map>
#include <string>
#include <string_view>

namespace rc {

class Input {
 public:
  float axisRaw(std::string_view axis) const;
  // Sets what one source gives an axis; 0 releases it.
  void setAxis(std::string_view axis, std::string_view source, float value);
  void clearSource(std::string_view source);

 private:
  std::map<std::string, std::map<std::string, float, std::less<>>, std::less<>> axes_;
};

}  // namespace rc
