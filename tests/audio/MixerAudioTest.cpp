/*
 * Checks sound output on two levels: MixerAudio with an SDL driver chosen by each test, and
 * VoiceMixer alone, where every output sample can be computed by hand. MixerAudio opens its device
 * in the constructor unless it is told Start::Later, so the driver has to be chosen before the
 * object is built. Problems reach the test through the log function, which collects them in the
 * fixture's lines.
 */
#include "platform/audio/MixerAudio.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

namespace rc {
namespace {

// Each test picks the audio driver SDL opens; the dummy driver plays into nothing in real time.
class MixerAudioTest : public ::testing::Test {
 protected:
  // SDL reads this variable when audio is opened, so it must be set first; TearDown() clears it
  // for the next test.
  void useDriver(const char* driver) { setenv("SDL_AUDIODRIVER", driver, 1); }
  void TearDown() override { unsetenv("SDL_AUDIODRIVER"); }
  std::vector<std::string> lines;
  MixerAudio::LogFn log() {
    // The function keeps a pointer to the fixture, so a MixerAudio that uses it must not outlive
    // the test.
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
  // With the three plays above this makes before + 11. The fanfare lasts at least 0.8 s, so none
  // should end while they are counted, although the dummy driver runs in real time.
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
  EXPECT_EQ(audio.masterVolume(), 32);
  // Volumes above 1 are clamped: 7.0 reads back as 1.0 and sets the master to kFull.
  audio.setListenerVolume(7.0f);
  EXPECT_FLOAT_EQ(audio.listenerVolume(), 1.0f);
  EXPECT_EQ(audio.masterVolume(), VoiceMixer::kFull);

  audio.playOnce("engine", 1.0f);
  audio.pauseAll(true);
  EXPECT_TRUE(audio.paused());
  audio.playOnce("click", 1.0f);
  EXPECT_EQ(audio.playing(), 2) << "a play started while paused waits";
  audio.pauseAll(false);
  EXPECT_FALSE(audio.paused());

  audio.setEngineHum(12.0f);
  audio.setEngineHum(std::nullopt);
  audio.playOnce("horn", 1.0f);
  audio.playOnce("horn", 1.0f);
  // An unknown clip is reported once, however often it is asked for; here twice.
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], "audio: no clip named \"horn\"");
}

// The mixing itself, without a device: what each frame of the output holds.
PcmClip constantClip(int16_t value, size_t frames) {
  PcmClip c;
  c.rate = MixerAudio::kRate;
  c.samples.assign(frames * 2, value);
  return c;
}

TEST(VoiceMixerTest, PlaysAddScaledByTheirVolumeAndTheMasterAndClip) {
  VoiceMixer mixer(MixerAudio::kRate);
  const PcmClip loud = constantClip(20000, 4), quiet = constantClip(1000, 2);
  ASSERT_TRUE(mixer.play(quiet, VoiceMixer::kFull, 8));
  ASSERT_TRUE(mixer.play(quiet, VoiceMixer::kFull / 2, 8));
  // The 7s show that render() overwrites the buffer, also where nothing plays. Two frames hold
  // 1000 at full volume plus 1000 at half, which is 1500; the other four must be 0.
  std::vector<int16_t> out(6 * 2, 7);
  mixer.render(out.data(), 6);
  EXPECT_EQ(out, (std::vector<int16_t>{1500, 1500, 1500, 1500, 0, 0, 0, 0, 0, 0, 0, 0}));
  EXPECT_EQ(mixer.playing(), 0u) << "finished plays free their slot";

  mixer.setMaster(VoiceMixer::kFull / 4);
  // The master scales on top of the play's own volume: 1000 at a quarter is 250.
  ASSERT_TRUE(mixer.play(quiet, VoiceMixer::kFull, 8));
  mixer.render(out.data(), 2);
  EXPECT_EQ(out[0], 250);

  mixer.setMaster(VoiceMixer::kFull);
  // The last argument limits how many plays may run at once, so the third is refused. The two
  // accepted add up to 40000, beyond what 16 bits hold.
  for (int i = 0; i < 2; ++i) ASSERT_TRUE(mixer.play(loud, VoiceMixer::kFull, 2));
  EXPECT_FALSE(mixer.play(loud, VoiceMixer::kFull, 2)) << "no slot left";
  mixer.render(out.data(), 1);
  EXPECT_EQ(out[0], 32767) << "two loud plays clip instead of wrapping";
}

TEST(VoiceMixerTest, PausedItIsSilentAndEveryPlayResumesWhereItWas) {
  VoiceMixer mixer(MixerAudio::kRate);
  PcmClip ramp;
  ramp.rate = MixerAudio::kRate;
  // Frame i holds the value i on both channels, so a sample tells which frame of the clip is
  // playing.
  for (int16_t i = 1; i <= 4; ++i) ramp.samples.insert(ramp.samples.end(), {i, i});
  ASSERT_TRUE(mixer.play(ramp, VoiceMixer::kFull, 8));
  std::vector<int16_t> out(2 * 2);
  mixer.render(out.data(), 1);
  EXPECT_EQ(out[0], 1);
  mixer.setPaused(true);
  ASSERT_TRUE(mixer.play(ramp, VoiceMixer::kFull, 8));
  mixer.hum().setTarget(10.0f, true);
  mixer.render(out.data(), 2);
  EXPECT_EQ(out, (std::vector<int16_t>{0, 0, 0, 0})) << "the hum holds still too";
  mixer.setPaused(false);
  // The hum is turned off before the next render so that only the two plays add up. Had it started
  // to sound during the pause, its fade would still be in the sum.
  mixer.hum().setTarget(0.0f, false);
  mixer.render(out.data(), 1);
  EXPECT_EQ(out[0], 2 + 1) << "the first play goes on at its second frame, the second starts";
}

TEST(VoiceMixerTest, TheHumSoundsOnlyWhileRunning) {
  VoiceMixer mixer(MixerAudio::kRate);
  std::vector<int16_t> out(4410 * 2);
  mixer.render(out.data(), 4410);
  EXPECT_EQ(*std::max_element(out.begin(), out.end()), 0);
  mixer.hum().setTarget(10.0f, true);
  mixer.render(out.data(), 4410);
  EXPECT_GT(*std::max_element(out.begin(), out.end()), 1000);
}

TEST_F(MixerAudioTest, OpenedLaterItKeepsWhatWasAskedBeforeAndPlaysItThen) {
  useDriver("dummy");
  MixerAudio audio(log(), MixerAudio::Start::Later);
  EXPECT_TRUE(audio.silent());
  audio.setListenerVolume(0.25f);
  audio.pauseAll(true);
  audio.playOnce("click", 1.0f);
  audio.playOnce("horn", 1.0f);
  // Nothing plays before open(), yet the volume, the pause and both plays are remembered and take
  // effect there.
  EXPECT_EQ(audio.playing(), 0);
  EXPECT_TRUE(lines.empty()) << "names are checked when the plays start";
  audio.open();
  ASSERT_FALSE(audio.silent()) << (lines.empty() ? "" : lines[0]);
  EXPECT_EQ(audio.masterVolume(), 32);
  EXPECT_TRUE(audio.paused());
  EXPECT_EQ(audio.playing(), 1) << "the click waited, paused";
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_NE(lines[0].find("horn"), std::string::npos) << lines[0];
  // A second open() must not start the waiting click again.
  audio.open();
  EXPECT_EQ(audio.playing(), 1);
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
  // The missing device is reported once; later calls do nothing audible and add no lines, while
  // the volume is still remembered.
  EXPECT_EQ(lines.size(), 1u);
}

}  // namespace
}  // namespace rc
