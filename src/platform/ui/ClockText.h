#pragma once
// A play time for the player: "0:42.3", "12:05.0", "1:02:05.0" (tenths of a second, rounded
// down; negative times read as 0).
#include <cstdint>
#include <string>

namespace rc {

std::string clockText(int64_t milliseconds);

}  // namespace rc
