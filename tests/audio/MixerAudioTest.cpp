#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <cstdlib>

namespace rc {
namespace {

// Each test picks the audio driver SDL opens; the dummy driver plays into nothing in real time.
class MixerAudioTest : public ::testing::Test {
 protected:
  void useDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  std::vector<std::string> lines;
  MixerAudio::LogFn log() {
    return [this](const std::string& l) { lines.push_back(l); };
  }
};

TEST_F(MixerAudioTest, OneShotsOverlapInsteadOfCuttingEachOther) {
  useDriver("dummy");
  MixerAudio audio(log());
  ASSERT_FALSE(audio.silent()) << (lines.empty() ? "" : lines[0]);
  for (int i = 0; i < 3; ++i) audio.playOnce("fanfare", 1.0f);
  EXPECT_EQ(audio.playing(), 3);
  // More plays than channels: the mixer grows instead of dropping or cutting.
  const int before = audio.channels();
  for (int i = 0; i < before + 8; ++i) audio.playOnce("fanfare", 0.5f);
  EXPECT_EQ(audio.playing(), before + 11);
  EXPECT_GT(audio.channels(), before);
  EXPECT_TRUE(lines.empty());
}

TEST_F(MixerAudioTest, VolumePauseHumAndUnknownClips) {
  useDriver("dummy");
  MixerAudio audio(log());
  ASSERT_FALSE(audio.silent());
  audio.setListenerVolume(0.25f);
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.25f);
  EXPECT_EQ(Mix_MasterVolume(-1), 32);
  audio.setListenerVolume(7.0f);
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.0f);

  audio.playOnce("engine", 1.0f);
  audio.pauseAll(true);
  EXPECT_TRUE(audio.paused());
  EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "every channel, the hum too, holds still";
  audio.playOnce("click", 1.0f);
  EXPECT_EQ(Mix_Paused(-1), Mix_Playing(-1)) << "a play started while paused waits";
  audio.pauseAll(false);
  EXPECT_EQ(Mix_Paused(-1), 0);

  audio.setEngineHum(12.0f);
  audio.setEngineHum(std::nullopt);
  audio.playOnce("horn", 1.0f);
  audio.playOnce("horn", 1.0f);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "audio: no clip named \"horn\"");
}

TEST_F(MixerAudioTest, WithoutADeviceTheGameRunsSilently) {
  useDriver("no-such-driver");
  MixerAudio audio(log());
  EXPECT_TRUE(audio.silent());
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("the game runs without sound"), std::string::npos) << lines[0];
  audio.setListenerVolume(0.5f);
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 0.5f);
  audio.playOnce("click", 1.0f);
  audio.pauseAll(true);
  audio.setEngineHum(3.0f);
  EXPECT_EQ(audio.playing(), 0);
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace rc
