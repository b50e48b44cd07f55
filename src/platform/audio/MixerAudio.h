#pragma once
// The engine's audio output on SDL2_mixer: the clips of ClipSynth, one-shot plays that never
// cut earlier ones, the master (listener) volume, and the engine hum of the driven vehicle.
//
// Without an audio device (none attached, SDL_AUDIODRIVER naming nothing usable) the game runs
// silently: every call still works, the volume is still kept, and one log line says why.
// SDL_mixer's state is process-wide, so there is one MixerAudio at a time.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "platform/audio/ClipSynth.h"
#include "platform/core/Services.h"

struct Mix_Chunk;

namespace rc {

class MixerAudio final : public AudioOut {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kMaxChannels = 256;

  using LogFn = std::function<void(const std::string& line)>;
  explicit MixerAudio(LogFn log = {});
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

  bool silent() const { return !open_; }
  bool paused() const { return paused_; }
  // Channels sounding now, the hum excluded.
  int playing() const;
  int channels() const { return channels_; }

 private:
  struct HumState;
  static void humEffect(int channel, void* stream, int length, void* state);
  void say(const std::string& line) const;
  Mix_Chunk* chunkOf(const std::string& clip);

  LogFn log_;
  bool sdlAudio_ = false;
  bool open_ = false;
  bool paused_ = false;
  float volume_ = 1.0f;
  int channels_ = 0;
  std::map<std::string, PcmClip, std::less<>> pcm_;
  std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
  std::vector<int16_t> humSilence_;
  Mix_Chunk* humChunk_ = nullptr;
  std::unique_ptr<HumState> hum_;
  std::set<std::string, std::less<>> unknownClips_;  // each reported once
  bool saidFull_ = false;
};

}  // namespace rc
