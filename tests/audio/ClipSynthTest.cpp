/*
 * Checks the generated sound clips and the engine hum by their samples, without an audio device.
 * Samples are stereo pairs, left then right, so one frame is two entries. HumVoice is driven by
 * setting a target and rendering 0.1 s at a time, since its pitch and loudness move only
 * gradually.
 */
#include "platform/audio/ClipSynth.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace rc {
namespace {

// The range counts samples, not frames, and is cut off at the end of the clip; an empty range
// gives 0.
int peak(const std::vector<int16_t>& s, size_t from, size_t to) {
  int p = 0;
  for (size_t i = from; i < to && i < s.size(); ++i) p = std::max(p, std::abs(int{s[i]}));
  return p;
}

TEST(ClipSynth, EveryClipIsAudibleUnclippedAndStartsAndEndsQuietly) {
  struct Case {
    const char* name;
    double minSeconds, maxSeconds;
  };
  const Case cases[] = {{"click", 0.02, 0.1}, {"type", 0.01, 0.06}, {"engine", 0.5, 1.5}, {"fanfare", 0.8, 2.0},
                        {"refuse", 0.2, 0.4}};
  // A clip added without a row in this table fails here.
  ASSERT_EQ(clipNames().size(), std::size(cases));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto clip = makeClip(c.name, 44100);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->rate, 44100);
    const double seconds = static_cast<double>(clip->frames()) / 44100.0;
    EXPECT_GE(seconds, c.minSeconds);
    EXPECT_LE(seconds, c.maxSeconds);
    const int p = peak(clip->samples, 0, clip->samples.size());
    EXPECT_GT(p, 3000) << "too quiet to hear";
    EXPECT_LT(p, 32767) << "clipped";
    // Clips rise from silence and end in it, so none starts or stops with a click.
    EXPECT_LT(peak(clip->samples, 0, 2), 200);
    // The last 44 frames are about 1 ms at 44100 Hz.
    EXPECT_LT(peak(clip->samples, clip->samples.size() - 2 * 44, clip->samples.size()), 600);
    for (size_t i = 0; i + 1 < clip->samples.size(); i += 2) ASSERT_EQ(clip->samples[i], clip->samples[i + 1]);
  }
}

TEST(ClipSynth, ClipsAreTheSameEveryRunAndFollowTheRate) {
  EXPECT_EQ(makeClip("click", 44100)->samples, makeClip("click", 44100)->samples);
  const auto low = makeClip("fanfare", 22050), high = makeClip("fanfare", 48000);
  EXPECT_NEAR(static_cast<double>(low->frames()) / 22050.0, static_cast<double>(high->frames()) / 48000.0, 0.001);
  EXPECT_FALSE(makeClip("horn", 44100));
  EXPECT_FALSE(makeClip("click", 0));
}

TEST(HumVoice, PitchAndLoudnessFollowTheSpeedAndGlide) {
  EXPECT_LT(HumVoice::frequencyFor(0.0f), HumVoice::frequencyFor(10.0f));
  // Only the size of the speed counts, so reversing sounds like driving forward, and the pitch
  // stops rising by 35 at the latest.
  EXPECT_EQ(HumVoice::frequencyFor(-10.0f), HumVoice::frequencyFor(10.0f));
  EXPECT_EQ(HumVoice::frequencyFor(500.0f), HumVoice::frequencyFor(35.0f));
  EXPECT_GT(HumVoice::loudnessFor(0.0f, true), 0.0f) << "an idling engine hums";
  EXPECT_EQ(HumVoice::loudnessFor(20.0f, false), 0.0f);

  HumVoice voice(44100);
  std::vector<int16_t> buf(2 * 4410);
  voice.setTarget(0.0f, true);
  voice.render(buf.data(), 4410);
  const float idle = voice.frequency();
  // A jump to full speed glides: no sample steps further than the waveform itself can.
  voice.setTarget(30.0f, true);
  voice.render(buf.data(), 4410);
  int worstStep = 0;
  for (size_t i = 2; i < buf.size(); i += 2) worstStep = std::max(worstStep, std::abs(buf[i] - buf[i - 2]));
  EXPECT_LT(worstStep, 2000);
  // Five more renders bring the glide to 0.6 s, by which time the pitch must have arrived.
  for (int i = 0; i < 5; ++i) voice.render(buf.data(), 4410);
  EXPECT_NEAR(voice.frequency(), HumVoice::frequencyFor(30.0f), 0.5f);
  EXPECT_GT(voice.frequency(), idle);
  // Stopping fades it out.
  voice.setTarget(30.0f, false);
  for (int i = 0; i < 10; ++i) voice.render(buf.data(), 4410);
  // The buffer holds only the last of the ten renders, so this looks at the final 0.1 s of a
  // one-second fade.
  EXPECT_LT(peak(buf, 0, buf.size()), 50);
}

}  // namespace
}  // namespace rc
