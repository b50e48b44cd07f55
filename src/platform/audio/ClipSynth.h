#pragma once
// The game's sound clips, made in code at start-up so no sound file ships with the game.
// Samples are signed 16-bit stereo, interleaved, at the rate asked for.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace rc {

struct PcmClip {
  int rate = 0;
  std::vector<int16_t> samples;  // left, right, left, right, ...
  size_t frames() const { return samples.size() / 2; }
};

// "click" (button), "type" (typewriter tick), "engine" (a short rev), "fanfare" (level complete),
// "refuse" (a press that cannot be done now).
const std::vector<std::string>& clipNames();
// nullopt for a name that is not one of clipNames().
std::optional<PcmClip> makeClip(std::string_view name, int rate);

// The engine hum of the driven vehicle: an endless voice whose pitch and loudness glide toward
// what the speed asks. Rendering allocates nothing, so it runs on the audio thread; the caller
// hands it the target there (MixerAudio passes the speed through an atomic).
class HumVoice {
 public:
  explicit HumVoice(int rate) : rate_(rate) {}
  // Metres per second (reversing counts by its size); not running fades the hum out.
  void setTarget(float speed, bool running);
  // Overwrites `frames` stereo frames.
  void render(int16_t* stereo, int frames);
  float frequency() const { return frequency_; }
  float loudness() const { return loudness_; }

  static float frequencyFor(float speed);
  static float loudnessFor(float speed, bool running);

 private:
  int rate_;
  float targetFrequency_ = 0.0f;
  float targetLoudness_ = 0.0f;
  float frequency_ = 0.0f;
  float loudness_ = 0.0f;
  double phase_ = 0.0;
  uint32_t noise_ = 0x9e3779b9u;
};

}  // namespace rc
