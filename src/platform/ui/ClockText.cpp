/*
 * Cuts a millisecond count to whole tenths, then splits those into clock fields.
 */
#include "platform/ui/ClockText.h"

#include <fmt/format.h>

namespace rc {

std::string clockText(int64_t milliseconds) {
  const int64_t tenths = milliseconds > 0 ? milliseconds / 100 : 0;
  // 3725040 ms is 37250 tenths: 1 hour, 2 minutes, 5 seconds.
  const int64_t seconds = tenths / 10 % 60, minutes = tenths / 600 % 60, hours = tenths / 36000;
  if (hours > 0) return fmt::format("{}:{:02}:{:02}.{}", hours, minutes, seconds, tenths % 10);
  return fmt::format("{}:{:02}.{}", minutes, seconds, tenths % 10);
}

}  // namespace rc
