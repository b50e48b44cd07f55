#include <gtest/gtest.h>

#include <memory>

#include "platform/core/PlayerSettings.h"
#include "platform/core/SettingsStore.h"

namespace rc {
namespace {

// Settings are read every frame from whichever store the engine has; what one store holds never
// answers for another, nor for a store made later in the same place.
TEST(PlayerSettings, AReadFollowsItsStoreAcrossStoresAndWrites) {
  using settingKeys::kTextSize;
  MemoryStore a, b;
  a.setInt(std::string(kTextSize), 2);
  EXPECT_EQ(readSetting(a, nullptr, kTextSize), 2);
  EXPECT_EQ(readSetting(b, nullptr, kTextSize), 0) << "nothing stored reads the default";
  EXPECT_EQ(readSetting(a, nullptr, kTextSize), 2);
  b.setInt(std::string(kTextSize), 1);
  EXPECT_EQ(readSetting(b, nullptr, kTextSize), 1);
  a.setInt(std::string(kTextSize), 5);
  EXPECT_EQ(readSetting(a, nullptr, kTextSize), 0) << "a bad value reads the default";
  a.setInt(std::string(kTextSize), 1);
  EXPECT_EQ(readSetting(a, nullptr, kTextSize), 1);

  for (int value = 0; value < 3; ++value) {
    auto store = std::make_unique<MemoryStore>();
    store->setInt(std::string(kTextSize), value);
    EXPECT_EQ(readSetting(*store, nullptr, kTextSize), value);
  }
}

}  // namespace
}  // namespace rc
