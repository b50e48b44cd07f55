#pragma once
// Raw input axes ("Horizontal", "Vertical"): -1..1, unsmoothed. Several sources may feed an
// axis (keyboard, controller, on-screen controls, scenario holds); the strongest wins, and of
// equally strong ones the source first by name.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

class Input {
 public:
  float axisRaw(std::string_view axis) const;
  // Sets what one source gives an axis; 0 releases it.
  void setAxis(std::string_view axis, std::string_view source, float value);
  // For callers that read or feed an axis every step: its place, which stays its own for the
  // life of this Input (an axis nobody feeds reads 0, as a missing one does).
  size_t axisIndex(std::string_view axis);
  float axisAt(size_t index) const { return axes_[index].strongest; }
  void setAxisAt(size_t index, std::string_view source, float value);
  void clearSource(std::string_view source);

 private:
  struct Source {
    std::string name;
    float value;
  };
  struct Axis {
    std::string name;
    std::vector<Source> sources;  // by name
    float strongest = 0.0f;       // what the axis reads, worked out when a source changes
  };
  static void settle(Axis& axis);
  static void feed(Axis& axis, std::string_view source, float value);
  // A handful of axes and sources: flat lists beat maps here, and this runs every step.
  std::vector<Axis> axes_;
};

}  // namespace rc
