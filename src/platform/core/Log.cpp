/*
 * Stores a line while keeping is on, then passes it to each sink in the order added.
 */
#include "platform/core/Log.h"

namespace rc {

void Log::write(const std::string& line) {
  if (keep_) lines_.push_back(line);
  for (auto& s : sinks_) s(line);
}

}  // namespace rc
