#pragma once
// The player's own settings (motion, camera, hold or toggle), each a small
// step number under a "Set." key of its own. A value outside a setting's steps (a damaged or
// hand-edited store) reads as the setting's default and is reported once on the log; the store
// keeps what it holds until the player changes the setting.
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace rc {

class Log;
class SettingsStore;

struct PlayerSetting {
  std::string_view key;
  int32_t fallback;  // what an absent or unusable value reads as
  int32_t steps;     // values 0 .. steps-1
};

namespace settingKeys {
inline constexpr std::string_view kReducedMotion = "Set.ReducedMotion";  // 1: the camera cuts, never swings back
inline constexpr std::string_view kCameraDistance = "Set.CameraDistance";  // 0 near, 1 mid, 2 far
inline constexpr std::string_view kCameraHeight = "Set.CameraHeight";      // 0 low, 1 mid, 2 high
inline constexpr std::string_view kToggleAccelerate = "Set.ToggleAccelerate";  // 1: press on, press off
// Touch layout
inline constexpr std::string_view kPadSize = "Set.PadSize";        // 0 small, 1 medium, 2 large
inline constexpr std::string_view kPadOpacity = "Set.PadOpacity";  // 0 faint, 1 normal, 2 solid
inline constexpr std::string_view kLeftHanded = "Set.LeftHanded";  // 1: steering right, pedals left
// Reading aids.
inline constexpr std::string_view kTextSize = "Set.TextSize";  // 0 normal, 1 large, 2 larger
inline constexpr std::string_view kPalette = "Set.Palette";    // 0 standard, 1 colour-safe markers
}  // namespace settingKeys

std::span<const PlayerSetting> playerSettings();
// nullptr for a key that is not a player setting.
const PlayerSetting* findPlayerSetting(std::string_view key);

// The setting's value, or its default (with one log line per bad value) when the store holds
// something outside its steps. A key that is no player setting reads as stored.
int32_t readSetting(const SettingsStore& store, Log* log, std::string_view key);
// Writes the next step, wrapping round to 0; returns it.
int32_t stepSetting(SettingsStore& store, Log* log, std::string_view key);

}  // namespace rc
