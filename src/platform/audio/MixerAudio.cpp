#include "platform/audio/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace rc {

namespace {
constexpr int kHumChannel = 0;  // reserved: one-shot plays never take it
constexpr int kFirstChannels = 32;

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * MIX_MAX_VOLUME)); }
}  // namespace

// Shared with the audio thread: the main thread writes the target, the effect reads it.
struct MixerAudio::HumState {
  explicit HumState(int rate) : voice(rate) {}
  std::atomic<float> speed{0.0f};
  std::atomic<bool> running{false};
  HumVoice voice;  // audio thread only
};

MixerAudio::MixerAudio(LogFn log) : log_(std::move(log)) {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(std::string("audio: no audio system (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  sdlAudio_ = true;
  // Changes are not allowed, so SDL converts to whatever the device wants and the clips stay
  // in one format.
  if (Mix_OpenAudioDevice(kRate, AUDIO_S16SYS, 2, 1024, nullptr, 0) != 0) {
    say(std::string("audio: no audio device (") + Mix_GetError() + "); the game runs without sound");
    return;
  }
  open_ = true;
  channels_ = Mix_AllocateChannels(kFirstChannels);
  Mix_ReserveChannels(1);
  // The hum plays a silent loop on its own channel; the effect writes the voice over it, so
  // it goes through the channel and master volumes and pauses with everything else.
  hum_ = std::make_unique<HumState>(kRate);
  humSilence_.assign(2 * 2048, 0);
  humChunk_ = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(humSilence_.data()),
                                static_cast<Uint32>(humSilence_.size() * sizeof(int16_t)));
  if (humChunk_ && Mix_RegisterEffect(kHumChannel, &MixerAudio::humEffect, nullptr, hum_.get()) != 0)
    Mix_PlayChannel(kHumChannel, humChunk_, -1);
  Mix_MasterVolume(mixVolume(volume_));
}

MixerAudio::~MixerAudio() {
  if (open_) {
    Mix_HaltChannel(-1);
    Mix_UnregisterAllEffects(kHumChannel);
    Mix_CloseAudio();
    for (auto& [name, chunk] : chunks_) Mix_FreeChunk(chunk);
    if (humChunk_) Mix_FreeChunk(humChunk_);
  }
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::say(const std::string& line) const {
  if (log_) log_(line);
}

void MixerAudio::setListenerVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (open_) Mix_MasterVolume(mixVolume(volume_));
}

// Clips are made the first time they play, so a start pays for none of them.
Mix_Chunk* MixerAudio::chunkOf(const std::string& clip) {
  if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
  if (!open_) return nullptr;
  std::optional<PcmClip> made = makeClip(clip, kRate);
  if (!made) return nullptr;
  PcmClip& pcm = pcm_[clip] = std::move(*made);
  Mix_Chunk* chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(pcm.samples.data()),
                                       static_cast<Uint32>(pcm.samples.size() * sizeof(int16_t)));
  if (chunk) chunks_[clip] = chunk;
  return chunk;
}

void MixerAudio::playOnce(const std::string& clip, float volume) {
  Mix_Chunk* const chunk = chunkOf(clip);
  if (!chunk) {
    // A silent backend has no chunks; only a name no backend knows is worth a line.
    if (std::find(clipNames().begin(), clipNames().end(), clip) == clipNames().end() &&
        unknownClips_.insert(clip).second)
      say("audio: no clip named \"" + clip + "\"");
    return;
  }
  int channel = Mix_PlayChannel(-1, chunk, 0);
  while (channel < 0 && channels_ < kMaxChannels) {
    channels_ = Mix_AllocateChannels(std::min(channels_ * 2, kMaxChannels));
    channel = Mix_PlayChannel(-1, chunk, 0);
  }
  if (channel < 0) {
    if (!saidFull_) say("audio: " + std::to_string(kMaxChannels) + " sounds at once; later ones are dropped");
    saidFull_ = true;
    return;
  }
  Mix_Volume(channel, mixVolume(volume));
  // A play started while the game is paused waits with the others.
  if (paused_) Mix_Pause(channel);
}

void MixerAudio::pauseAll(bool paused) {
  paused_ = paused;
  if (!open_) return;
  if (paused)
    Mix_Pause(-1);
  else
    Mix_Resume(-1);
}

void MixerAudio::setEngineHum(std::optional<float> speed) {
  if (!hum_) return;
  hum_->speed.store(speed.value_or(0.0f), std::memory_order_relaxed);
  hum_->running.store(speed.has_value(), std::memory_order_relaxed);
}

int MixerAudio::playing() const {
  if (!open_) return 0;
  int n = 0;
  for (int c = 0; c < channels_; ++c)
    if (c != kHumChannel && Mix_Playing(c)) ++n;
  return n;
}

void MixerAudio::humEffect(int, void* stream, int length, void* state) {
  auto* hum = static_cast<HumState*>(state);
  hum->voice.setTarget(hum->speed.load(std::memory_order_relaxed), hum->running.load(std::memory_order_relaxed));
  hum->voice.render(static_cast<int16_t*>(stream), length / static_cast<int>(2 * sizeof(int16_t)));
}

}  // namespace rc
