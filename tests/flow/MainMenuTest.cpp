/*
 * Checks the main menu: the stored sound setting, the exit dialog, the links and the way on to the
 * Mode scene. Sound is kept in two places, the store and the listener volume; a button press
 * writes both, and each start of the menu sets the volume from the store. Effects that leave the
 * program, such as quitting and opening an address, are read back from the engine's trace.
 */
#include <gtest/gtest.h>

#include <optional>

#include "FlowFixture.h"
#include "flow/Game.h"
#include "flow/MainMenu.h"
#include "gamebase/StoreKeys.h"

namespace game::testing {
namespace {

class MainMenuTest : public FlowTest {
 protected:
  float volume() { return engine.audio().listenerVolume(); }
};

TEST_F(MainMenuTest, EveryStartRestoresTheStoredSound) {
  struct Case {
    std::optional<int32_t> sound;
    float volume;
  };
  const Case cases[] = {{std::nullopt, 0.0f}, {0, 0.0f}, {1, 1.0f}, {2, 0.5f}};  // other values leave it
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sound ? std::to_string(*c.sound) : "absent");
    engine.setStore(std::make_unique<rc::MemoryStore>());
    if (c.sound) store().setInt(keys::kSound, *c.sound);
    // The volume is put at 0.5 before each start, a value that neither 0 nor 1 would give, so an
    // untouched volume can be told from a restored one. The second start shows that the first left
    // the stored setting as it was.
    for (int start = 0; start < 2; ++start) {
      engine.setListenerVolume(0.5f);
      open("MainMenu");
      EXPECT_EQ(volume(), c.volume);
    }
  }
}

// Music off holds through a level and is restored when the menu starts again.
TEST_F(MainMenuTest, MusicButtonsStoreTheSettingFirstAndItHoldsAcrossScenes) {
  store().setInt(keys::kSound, 1);
  open("MainMenu");
  // Skips the trace of the menu's own start, so only what the button does is compared, with the
  // store write ahead of the volume change.
  size_t from = trace.size();
  press("Canvas/MusicOff");
  EXPECT_EQ(changes(from, {"store", "volume"}), (std::vector<std::string>{"store Sound=0", "volume 0.0"}));

  press("Canvas/Play");
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "Mode");
  open("Game");
  EXPECT_EQ(volume(), 0.0f);
  script<Game>("Controller").Home();
  engine.step(kDt);
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "MainMenu");
  EXPECT_EQ(volume(), 0.0f);

  from = trace.size();
  press("Canvas/MusicOn");
  EXPECT_EQ(changes(from, {"store", "volume"}), (std::vector<std::string>{"store Sound=1", "volume 1.0"}));
  open("MainMenu");
  EXPECT_EQ(volume(), 1.0f);
}

TEST_F(MainMenuTest, ExitDialogAndQuit) {
  open("MainMenu");
  press("Canvas/Exit");
  EXPECT_TRUE(active("Canvas/ExitPanel"));
  press("Canvas/ExitPanel/No");
  EXPECT_FALSE(active("Canvas/ExitPanel"));
  EXPECT_FALSE(engine.quitRequested());

  // Called directly because the dialog was closed above; quitting does not depend on the panel
  // being open.
  script<MainMenu>("Menu").ExitYes();  // also without the panel
  EXPECT_TRUE(engine.quitRequested());
  EXPECT_EQ(changes(0, {"quit"}).size(), 1u);
  EXPECT_EQ(engine.faultCount(), 0u);
}

TEST_F(MainMenuTest, LinksOpenTheConfiguredAddresses) {
  open("MainMenu");
  press("Canvas/Privacy");
  press("Canvas/MoreGames");
  press("Canvas/RateUs");
  EXPECT_EQ(changes(0, {"url"}), (std::vector<std::string>{std::string("url ") + MainMenu::kPrivacyPolicyUrl,
                                                           std::string("url ") + MainMenu::kMoreGamesUrl,
                                                           std::string("url ") + MainMenu::kRateUsUrl}));
  // A search limited to position 0 tests for a prefix: each address has to begin with http.
  for (const char* url : {MainMenu::kPrivacyPolicyUrl, MainMenu::kMoreGamesUrl, MainMenu::kRateUsUrl})
    EXPECT_EQ(std::string(url).rfind("http", 0), 0u) << url;
}

TEST_F(MainMenuTest, StartLetsTimeRunAndPlayGoesToMode) {
  // Stands for arriving from a level that left time stopped; the menu's start has to set the scale
  // back to 1.
  engine.setTimeScale(0.0f);
  open("MainMenu");
  EXPECT_EQ(engine.time().timeScale(), 1.0f);
  EXPECT_TRUE(exists("AdsManager"));  // reached for the top banner
  press("Canvas/Play");
  engine.step(kDt);
  EXPECT_EQ(engine.activeSceneName(), "Mode");
}

}  // namespace
}  // namespace game::testing
