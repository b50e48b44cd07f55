/*
 * Synthesizes sounds one sample at a time. makeClip picks a generator by name; the generator hands
 * render a voice, a function of time, and render writes each value as a clamped 16-bit sample to
 * both channels. Some voices keep noise, filter or phase state between calls, so they rely on
 * render calling them once per frame in rising time. HumVoice streams instead: setTarget stores
 * goals, and its render glides toward them, carrying pitch, loudness, phase and noise from one
 * buffer to the next.
 */
#include "platform/audio/ClipSynth.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>

namespace rc {
namespace {

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Clamping comes first because partials can sum past 1 and would overflow the cast. -1 maps to
// -32767, so the range is symmetric.
int16_t toSample(float v) {
  v = std::clamp(v, -1.0f, 1.0f);
  return static_cast<int16_t>(std::lround(v * 32767.0f));
}

// A deterministic white-noise source, so every run makes the same clips.
struct Noise {
  uint32_t state = 0x12345678u;
  // The shifts never turn a nonzero state into zero, but a zero state would stay zero, so the seed
  // must not be 0. Dividing by 2^31 and subtracting 1 maps the state to about -1..1.
  float next() {
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return static_cast<float>(state) / 2147483648.0f - 1.0f;
  }
};

PcmClip render(int rate, float seconds, const std::function<float(float t)>& voice) {
  PcmClip clip;
  clip.rate = rate;
  // Rounds up so the tail is not cut: 0.045 s at 44100 Hz is 1984.5, giving 1985 frames.
  const size_t frames = static_cast<size_t>(std::ceil(seconds * static_cast<float>(rate)));
  clip.samples.resize(frames * 2);
  for (size_t i = 0; i < frames; ++i) {
    const float t = static_cast<float>(i) / static_cast<float>(rate);
    const int16_t s = toSample(voice(t));
    clip.samples[2 * i] = s;
    clip.samples[2 * i + 1] = s;
  }
  return clip;
}

// Short attack and release ramps keep clip edges free of clicks.
float edges(float t, float length, float attack, float release) {
  float g = 1.0f;
  if (t < attack) g = t / attack;
  // The lower ramp wins where attack and release overlap, and the gain stays at 0 past the end.
  if (t > length - release) g = std::min(g, std::max(0.0f, (length - t) / release));
  return g;
}

PcmClip click(int rate) {
  Noise noise;
  const float len = 0.045f;
  return render(rate, len, [&](float t) {
    const float body = std::sin(kTwoPi * 1750.0f * t) + 0.35f * std::sin(kTwoPi * 3500.0f * t);
    const float snap = noise.next() * std::exp(-t / 0.0015f);
    return 0.5f * edges(t, len, 0.0008f, 0.006f) * (0.75f * body * std::exp(-t / 0.007f) + 0.35f * snap);
  });
}

PcmClip typeTick(int rate) {
  Noise noise;
  const float len = 0.028f;
  float low = 0.0f;  // a one-pole low-pass takes the hiss off the noise
  return render(rate, len, [&](float t) {
    low += 0.35f * (noise.next() - low);
    const float tone = std::sin(kTwoPi * 2900.0f * t);
    return 0.4f * edges(t, len, 0.0005f, 0.005f) * std::exp(-t / 0.0035f) * (0.7f * low + 0.45f * tone);
  });
}

// A harmonic-rich voice for engines: odd and even partials of a rising and falling pitch.
float engineWave(double phase) {
  const float p = static_cast<float>(phase);
  return 0.55f * std::sin(p) + 0.3f * std::sin(2.0f * p) + 0.18f * std::sin(3.0f * p) + 0.1f * std::sin(5.0f * p);
}

PcmClip engineRev(int rate) {
  Noise noise;
  const float len = 0.9f;
  double phase = 0.0;
  return render(rate, len, [&](float t) {
    // 1. up from idle, 2. a peak, 3. back down toward idle.
    const float rise = std::sin(std::numbers::pi_v<float> * std::min(t / len, 1.0f));
    const float freq = 45.0f + 70.0f * rise;
    // The pitch moves between 45 and 115 Hz, so phase is summed frame by frame; freq * t would
    // bend the pitch further as freq changes.
    phase += static_cast<double>(kTwoPi * freq / static_cast<float>(rate));
    const float v = engineWave(phase) + 0.05f * noise.next();
    return 0.55f * edges(t, len, 0.03f, 0.12f) * (0.6f + 0.4f * rise) * v;
  });
}

PcmClip fanfare(int rate) {
  // C5 E5 G5, then C6 held with a little vibrato.
  struct Note {
    float start, length, freq;
  };
  static constexpr Note notes[] = {
      {0.00f, 0.15f, 523.25f}, {0.15f, 0.15f, 659.25f}, {0.30f, 0.15f, 783.99f}, {0.45f, 0.60f, 1046.5f}};
  const float len = 1.1f;
  return render(rate, len, [&](float t) {
    float v = 0.0f;
    for (const Note& n : notes) {
      const float local = t - n.start;
      // Neighbouring notes meet where both envelopes are near zero, so the handover does not
      // click. The last note ends at 1.05 s, leaving a short silence.
      if (local < 0.0f || local > n.length) continue;
      const float vibrato = n.length > 0.3f ? 1.0f + 0.006f * std::sin(kTwoPi * 5.5f * local) : 1.0f;
      const float p = kTwoPi * n.freq * vibrato * local;
      const float tone = std::sin(p) + 0.3f * std::sin(3.0f * p) + 0.12f * std::sin(5.0f * p);
      const float env = edges(local, n.length, 0.008f, 0.04f) * (0.7f + 0.3f * std::exp(-local / 0.08f));
      v += tone * env;
    }
    return 0.32f * v;
  });
}

// Two short, low, falling square-ish buzzes: "not now".
PcmClip refuse(int rate) {
  const float len = 0.26f, note = 0.11f;
  return render(rate, len, [&](float t) {
    // The first buzz lasts until 0.11 s, the second runs from 0.14 to 0.25 s, and the gaps return
    // 0.
    const bool second = t >= 0.14f;
    const float local = second ? t - 0.14f : t;
    if (local > note) return 0.0f;
    const float freq = second ? 196.0f : 233.08f;
    const float p = kTwoPi * freq * local;
    const float tone = std::sin(p) + 0.33f * std::sin(3.0f * p) + 0.2f * std::sin(5.0f * p);
    return 0.35f * edges(local, note, 0.004f, 0.03f) * tone;
  });
}

}  // namespace

const std::vector<std::string>& clipNames() {
  static const std::vector<std::string> names{"click", "type", "engine", "fanfare", "refuse"};
  return names;
}

std::optional<PcmClip> makeClip(std::string_view name, int rate) {
  // render divides by the rate and sizes its buffer from it, so zero and negative rates stop here.
  if (rate <= 0) return std::nullopt;
  if (name == "click") return click(rate);
  if (name == "type") return typeTick(rate);
  if (name == "engine") return engineRev(rate);
  if (name == "fanfare") return fanfare(rate);
  if (name == "refuse") return refuse(rate);
  return std::nullopt;
}

// ---------------------------------------------------------------- hum

float HumVoice::frequencyFor(float speed) {
  // Speed counts by size up to 35: 10 gives 64 Hz, and 35 or more gives 119 Hz.
  const float s = std::min(std::fabs(speed), 35.0f);
  return 42.0f + 2.2f * s;
}

float HumVoice::loudnessFor(float speed, bool running) {
  if (!running) return 0.0f;
  // A running engine at rest still hums at 0.16; loudness reaches 0.36 at 25 and stays there.
  return 0.16f + 0.2f * std::min(std::fabs(speed) / 25.0f, 1.0f);
}

void HumVoice::setTarget(float speed, bool running) {
  targetFrequency_ = frequencyFor(speed);
  targetLoudness_ = loudnessFor(speed, running);
  // The first target sets the pitch at once, so the hum does not sweep up from 0 Hz; loudness
  // still fades in from 0.
  if (frequency_ == 0.0f) frequency_ = targetFrequency_;
}

void HumVoice::render(int16_t* stereo, int frames) {
  const float rate = static_cast<float>(rate_);
  // Glides of about 120 ms (pitch) and 60 ms (loudness), so changes never click.
  const float pitchGlide = 1.0f - std::exp(-1.0f / (0.12f * rate));
  // Deriving the step from the rate keeps the glide time equal at any rate: about 63% of the gap
  // closes in 0.06 s.
  const float loudGlide = 1.0f - std::exp(-1.0f / (0.06f * rate));
  for (int i = 0; i < frames; ++i) {
    frequency_ += pitchGlide * (targetFrequency_ - frequency_);
    loudness_ += loudGlide * (targetLoudness_ - loudness_);
    phase_ += static_cast<double>(kTwoPi * frequency_ / rate);
    // Dropping whole turns hardly shifts the partials, which are whole multiples of the phase, and
    // limits the precision lost when engineWave narrows it to float.
    if (phase_ > 1e6) phase_ = std::fmod(phase_, static_cast<double>(kTwoPi));
    noise_ ^= noise_ << 13;
    noise_ ^= noise_ >> 17;
    noise_ ^= noise_ << 5;
    const float hiss = static_cast<float>(noise_) / 2147483648.0f - 1.0f;
    const float v = loudness_ * (engineWave(phase_) + 0.04f * hiss);
    const int16_t s = toSample(v);
    stereo[2 * i] = s;
    stereo[2 * i + 1] = s;
  }
}

}  // namespace rc
