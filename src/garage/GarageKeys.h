#pragma once
// The store keys the garage screens use. Kept here until the game's shared key header exists.
#include <cstdint>
#include <string>

namespace game::garagekeys {

inline constexpr const char* kTotalCash = "TotalCash";
inline constexpr const char* kUnlockAllCars = "UnlockAllCars";
inline constexpr const char* kMusic = "Music";
// "Vehicle" + n: vehicle n of the garage is owned when the value is 1.
inline std::string vehicle(int32_t n) { return "Vehicle" + std::to_string(n); }

}  // namespace game::garagekeys
