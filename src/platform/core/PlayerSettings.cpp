#include "platform/core/PlayerSettings.h"

#include <map>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace rc {

const std::vector<PlayerSetting>& playerSettings() {
  using namespace settingKeys;
  static const std::vector<PlayerSetting> all = {
      {kReducedMotion, 0, 2},
      {kCameraDistance, 1, 3},
      {kCameraHeight, 1, 3},
      {kToggleAccelerate, 0, 2},
      // Touch layout
      {kPadSize, 1, 3},
      {kPadOpacity, 1, 3},
      {kLeftHanded, 0, 2},
      // Reading aids.
      {kTextSize, 0, 3},
      {kPalette, 0, 2},
  };
  return all;
}

const PlayerSetting* findPlayerSetting(std::string_view key) {
  for (const PlayerSetting& s : playerSettings())
    if (s.key == key) return &s;
  return nullptr;
}

int32_t readSetting(const SettingsStore& store, Log* log, std::string_view key) {
  const PlayerSetting* s = findPlayerSetting(key);
  // Read by several scripts every frame: a usable value is kept until the store changes.
  struct Kept {
    uint64_t revision = 0;
    int32_t value = 0;
  };
  static std::vector<Kept> kept(playerSettings().size());
  Kept* k = s ? &kept[static_cast<size_t>(s - playerSettings().data())] : nullptr;
  if (k && k->revision == store.revision()) return k->value;
  const std::string name(key);
  const int32_t value = store.getInt(name);
  if (!s) return value;
  // Read every frame by the rows and the camera: say it once per bad value, not once a frame.
  static std::map<std::string, int32_t, std::less<>> reported;
  auto it = reported.find(key);
  if (!store.hasKey(name) || (value >= 0 && value < s->steps)) {
    if (it != reported.end()) reported.erase(it);
    *k = Kept{store.revision(), store.hasKey(name) ? value : s->fallback};
    return k->value;
  }
  if (log && (it == reported.end() || it->second != value)) {
    reported[name] = value;
    log->write("settings: " + name + " holds " + std::to_string(value) + ", which is not one of its " +
               std::to_string(s->steps) + " steps; using " + std::to_string(s->fallback));
  }
  return s->fallback;
}

int32_t stepSetting(SettingsStore& store, Log* log, std::string_view key) {
  const PlayerSetting* s = findPlayerSetting(key);
  const int32_t steps = s ? s->steps : 2;
  const int32_t next = (readSetting(store, log, key) + 1) % steps;
  store.setInt(std::string(key), next);
  return next;
}

}  // namespace rc
