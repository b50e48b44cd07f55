#pragma once
// Whether a frame would show anything the last drawn frame did not. A still menu then costs
// no drawing at all: the window keeps the last picture until something moves, changes its
// look or animates.
//
// It keeps a record of everything the painter reads (the drawable's size, the live camera's
// view, every live shape with its place, the UI elements with their looks, the driving layer
// and the advertisements) and compares it byte for byte with the last drawn frame's.
#include <string>

#include "platform/core/Math.h"
#include "platform/render/FramePainter.h"

namespace rc {

class Engine;
class GameObject;

class FrameChanges {
 public:
  // True when the frame must be drawn; it then counts as the last drawn frame.
  bool needsDrawing(const Engine& engine, Vec2 drawableSize, const PointerLooks& looks);
  // The next frame is drawn whatever it shows (the window was exposed, resized or came back).
  void invalidate() { last_.clear(); }

 private:
  template <class T>
  void put(const T& value);
  void put(const std::string& s);
  void world(const GameObject& o);

  std::string now_, last_;
};

}  // namespace rc
