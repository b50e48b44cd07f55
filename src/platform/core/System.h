#pragma once
// An engine system (physics, vehicles, animation, UI input, renderer) plugs into the frame here.
namespace rc {

class Component;
class GameObject;

class EngineSystem {
 public:
  virtual ~EngineSystem() = default;
  virtual void objectLive(GameObject& /*object*/) {}     // became live
  virtual void objectDormant(GameObject& /*object*/) {}  // stopped being live
  virtual void objectDestroyed(GameObject& /*object*/) {}
  virtual void componentAdded(GameObject& /*object*/, Component& /*component*/) {}  // to a live object
  virtual void fixedStep(double /*dt*/) {}            // after the scripts' physics steps
  virtual void input() {}                             // pointer, keys, on-screen controls
  virtual void animate(double /*scaledDt*/) {}        // after the sequences resume
  virtual void lateStep(double /*unscaledDt*/) {}     // after the scripts' late steps
  virtual void render() {}
  // A frame is about to be drawn: poses that only show (a wheel's spin) are written here.
  virtual void beforeDraw() {}
  virtual void sceneLoaded() {}
};

}  // namespace rc
