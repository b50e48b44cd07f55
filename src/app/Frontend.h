#pragma once
// What a windowed run needs from the desktop front end (window, renderer, input, audio device).
// The run loop, per frame:
//   pump(engine)           window and input events into the engine; false: the window closed
//   engine.step(frameTime())
//   present(engine, last)  show the frame; `last` is true on the run's final frame (screenshot)
// A headless run uses the same loop with HeadlessFrontend.
//
// The front end makes itself known once at start-up, header-only so it need not link the app:
//   static const bool registered = rc::setFrontendFactory([](const rc::FrontendOptions& o) {
//     return std::make_unique<DesktopFrontend>(o);
//   });
#include <filesystem>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace rc {

class Engine;

// Output the player asked for could not be written (the screenshot): one line, exit status 3.
class OutputLost : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

struct FrontendOptions {
  bool fullscreen = false;
  std::string screenshot;  // empty: none
  std::vector<std::filesystem::path> keep;  // files the screenshot never replaces (the store's)
};

class Frontend {
 public:
  virtual ~Frontend() = default;
  // Before the first scene loads: opens the window and adds the render, input and audio parts to
  // the engine. Throws std::runtime_error with a one-line reason when it cannot.
  virtual void attach(Engine& engine) = 0;
  virtual bool pump(Engine& engine) = 0;
  // Unscaled seconds the coming frame advances.
  virtual double frameTime() = 0;
  virtual void present(Engine& engine, bool last) = 0;
  // Seconds the last present spent waiting for the frame cap, which is no cost of the frame.
  virtual double lastWait() const { return 0.0; }
  // Seconds one frame may take to keep up with the display.
  virtual double frameBudget() const { return 1.0 / 60.0; }
};

// Fixed frame time, nothing shown.
class HeadlessFrontend final : public Frontend {
 public:
  explicit HeadlessFrontend(double dt) : dt_(dt) {}
  void attach(Engine&) override {}
  bool pump(Engine&) override { return true; }
  double frameTime() override { return dt_; }
  void present(Engine&, bool) override {}
  double frameBudget() const override { return dt_; }

 private:
  double dt_;
};

using FrontendFactory = std::function<std::unique_ptr<Frontend>(const FrontendOptions& options)>;

inline FrontendFactory& frontendFactory() {
  static FrontendFactory factory;
  return factory;
}
inline bool setFrontendFactory(FrontendFactory factory) {
  frontendFactory() = std::move(factory);
  return true;
}

}  // namespace rc
