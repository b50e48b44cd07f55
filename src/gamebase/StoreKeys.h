#pragma once
// Every key the game keeps in the settings store, and the composed forms. A composed key is its
// prefix followed at once by the index in decimal: level(3) is "Level3", level(10) "Level10".
#include <cstdint>
#include <string>

namespace game::keys {

// 0 = muted, 1 = full volume; restored by every main-menu start.
inline constexpr const char* kSound = "Sound";
// "Level" + n is 1 once level index n has been completed.
inline constexpr const char* kLevelPrefix = "Level";
// Last chosen driving control: 0 = steering wheel, 1 = touch buttons; read back at start.
inline constexpr const char* kMyControl = "MyControl";
inline constexpr const char* kTotalScore = "TotalScore";
inline constexpr const char* kTotalGold = "TotalGold";
// 1 = advertising switched off.
inline constexpr const char* kRemoveAds = "RemoveAds";
inline constexpr const char* kTotalCash = "TotalCash";
inline constexpr const char* kUnlockAllCars = "UnlockAllCars";
// "Vehicle" + i is 1 once garage vehicle i is owned.
inline constexpr const char* kVehiclePrefix = "Vehicle";
// Letter sound of the typewriter text: 0 = plays.
inline constexpr const char* kMusic = "Music";
// "BestTime" + n: the fastest play of level index n to its completion, in milliseconds of
// game time; absent until the level is first completed.
inline constexpr const char* kBestTimePrefix = "BestTime";
// The sum of the best times of all levels, written when the last level is completed.
inline constexpr const char* kGameTime = "GameTime";
// 1 = the main menu has still to say that the game is finished (it writes 0 once it has).
inline constexpr const char* kFinishNotice = "FinishNotice";

inline std::string level(int32_t n) { return kLevelPrefix + std::to_string(n); }
inline std::string vehicle(int32_t i) { return kVehiclePrefix + std::to_string(i); }
inline std::string bestTime(int32_t n) { return kBestTimePrefix + std::to_string(n); }

}  // namespace game::keys
