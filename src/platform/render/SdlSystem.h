#pragma once
// The game's requests to the desktop: a web address in the system's browser, quitting, and
// the screen saver switch (SDL's) for the screen sleep timeout.
#include <functional>
#include <string>

#include "platform/core/Services.h"

namespace rc {

class SdlSystem final : public SystemOut {
 public:
  using LogFn = std::function<void(const std::string& line)>;
  explicit SdlSystem(LogFn log) : log_(std::move(log)) {}

  // Only http and https addresses are handed to the browser; anything else is refused with a
  // log line, so a scene can never make the desktop run some other handler.
  void openUrl(const std::string& url) override;
  // The engine ends the run at the end of the frame; nothing more to do here.
  void quit() override {}
  void keepScreenAwake(bool awake) override;

  static bool isWebAddress(const std::string& url);

 private:
  LogFn log_;
};

}  // namespace rc
