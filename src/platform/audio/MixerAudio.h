#pragma once
// The engine's audio output on an SDL audio device: the clips of ClipSynth, one-shot plays that
// never cut earlier ones, the master (listener) volume, and the engine hum of the driven vehicle.
//
// Without an audio device (none attached, SDL_AUDIODRIVER naming nothing usable) the game runs
// silently: every call still works, the volume is still kept, and one log line says why.
#include <SDL_audio.h>

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/audio/ClipSynth.h"
#include "platform/core/Services.h"

namespace rc {

// The voices sounding now, mixed into a stereo 16-bit buffer: each play adds its samples scaled
// by its volume and the master volume (0..kFull), clipped at the sample's range; the hum goes
// in at the master volume too (silent until it is given a running target). Paused, it writes
// silence and nothing moves on.
// Not locked: MixerAudio holds the device's lock around every call.
class VoiceMixer {
 public:
  static constexpr int kFull = 128;

  explicit VoiceMixer(int rate) : hum_(rate) {}
  // A clip from its start; the clip must outlive the play. False when `slots` plays are sounding.
  bool play(const PcmClip& clip, int volume, size_t slots);
  void setMaster(int volume) { master_ = volume; }
  int master() const { return master_; }
  void setPaused(bool paused) { paused_ = paused; }
  bool paused() const { return paused_; }
  HumVoice& hum() { return hum_; }
  size_t playing() const { return voices_.size(); }
  // Overwrites `frames` stereo frames.
  void render(int16_t* stereo, int frames);

 private:
  struct Voice {
    const PcmClip* clip;
    size_t at;  // frames played
    int volume;
  };
  std::vector<Voice> voices_;
  std::vector<int16_t> humBuffer_;
  HumVoice hum_;
  bool paused_ = false;
  int master_ = kFull;
};

class MixerAudio final : public AudioOut {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kMaxChannels = 256;

  using LogFn = std::function<void(const std::string& line)>;
  // Later: the device opens at open(), so that a window can show its first frame before; plays
  // asked for until then wait and start with it.
  enum class Start { Now, Later };
  explicit MixerAudio(LogFn log = {}, Start start = Start::Now);
  ~MixerAudio() override;
  MixerAudio(const MixerAudio&) = delete;
  MixerAudio& operator=(const MixerAudio&) = delete;

  void setListenerVolume(float volume) override;
  float listenerVolume() const override { return volume_; }
  void playOnce(const std::string& clip, float volume) override;
  void pauseAll(bool paused) override;

  // The driven vehicle's speed in metres per second; nullopt when nothing is driven, which
  // fades the hum out.
  void setEngineHum(std::optional<float> speed);
  // Opens the device, once; a later call does nothing.
  void open();

  bool silent() const {
    return device_ == 0;
  }
  bool paused() const { return paused_; }
  // Plays sounding now, the hum excluded.
  int playing() const;
  // Plays that can sound at once before the mixer makes room for more (up to kMaxChannels),
  // with one more kept for the hum.
  int channels() const {
    return channels_;
  }
  // The master volume the device mixes with, 0..VoiceMixer::kFull.
  int masterVolume() const;

 private:
  static void fill(void* self, Uint8* stream, int length);
  void startDevice();
  void say(const std::string& line) const;
  const PcmClip* clipOf(const std::string& clip);

  LogFn log_;
  bool opened_ = false;
  std::vector<std::pair<std::string, float>> waiting_;  // plays asked for before open()
  bool sdlAudio_ = false;
  SDL_AudioDeviceID device_ = 0;
  bool paused_ = false;
  float volume_ = 1.0f;
  int channels_ = 0;
  std::map<std::string, PcmClip, std::less<>> clips_;
  std::unique_ptr<VoiceMixer> mixer_;  // audio thread, under the device's lock
  std::atomic<float> humSpeed_{0.0f};
  std::atomic<bool> humRunning_{false};
  std::set<std::string, std::less<>> unknownClips_;  // each reported once
  bool saidFull_ = false;
};

}  // namespace rc
