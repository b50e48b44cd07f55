#include "platform/core/PlayerSettings.h"

#include <iterator>
#include <map>

#include "platform/core/Log.h"
#include "platform/core/SettingsStore.h"

namespace rc {

namespace {

using namespace settingKeys;
constexpr PlayerSetting kSettings[] = {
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
constexpr size_t kCount = std::size(kSettings);

bool sameKey(std::string_view a, std::string_view b) {
  return a.size() == b.size() && (a.data() == b.data() || a == b);
}

}  // namespace

std::span<const PlayerSetting> playerSettings() { return kSettings; }

// Looked up several times a frame: the key last found with this length is tried first.
const PlayerSetting* findPlayerSetting(std::string_view key) {
  static size_t lastOfLength[32] = {};
  size_t* last = key.size() < std::size(lastOfLength) ? &lastOfLength[key.size()] : nullptr;
  if (last && sameKey(kSettings[*last].key, key)) return &kSettings[*last];
  for (size_t i = 0; i < kCount; ++i)
    if (sameKey(kSettings[i].key, key)) {
      if (last) *last = i;
      return &kSettings[i];
    }
  return nullptr;
}

int32_t readSetting(const SettingsStore& store, Log* log, std::string_view key) {
  const PlayerSetting* s = findPlayerSetting(key);
  // Read by several scripts every frame: what it reads as is kept until the store changes.
  struct Kept {
    uint64_t revision = 0;
    int32_t value = 0;
  };
  static Kept kept[kCount];
  Kept* k = s ? &kept[s - kSettings] : nullptr;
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
  // Only once it has been said, so a read without a log cannot keep the line from being written.
  if (log) *k = Kept{store.revision(), s->fallback};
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
