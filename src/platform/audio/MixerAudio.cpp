#include "platform/audio/MixerAudio.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace rc {

namespace {
constexpr int kFirstChannels = 32;  // one of them kept for the hum

int mixVolume(float v) { return static_cast<int>(std::lround(std::clamp(v, 0.0f, 1.0f) * VoiceMixer::kFull)); }

// Adds `src` at `volume` (0..kFull) to `dst`, clipping at the sample's range.
void mixInto(int16_t* dst, const int16_t* src, size_t samples, int volume) {
  for (size_t i = 0; i < samples; ++i) {
    const int v = dst[i] + src[i] * volume / VoiceMixer::kFull;
    dst[i] = static_cast<int16_t>(
        std::clamp(v, static_cast<int>(std::numeric_limits<int16_t>::min()), static_cast<int>(std::numeric_limits<int16_t>::max())));
  }
}

// Holds the device's lock for a scope; nothing to hold without a device.
class DeviceLock {
 public:
  explicit DeviceLock(SDL_AudioDeviceID device) : device_(device) {
    if (device_) SDL_LockAudioDevice(device_);
  }
  ~DeviceLock() {
    if (device_) SDL_UnlockAudioDevice(device_);
  }
  DeviceLock(const DeviceLock&) = delete;
  DeviceLock& operator=(const DeviceLock&) = delete;

 private:
  SDL_AudioDeviceID device_;
};

}  // namespace

// ---------------------------------------------------------------- voices

bool VoiceMixer::play(const PcmClip& clip, int volume, size_t slots) {
  if (voices_.size() >= slots) return false;
  voices_.push_back(Voice{&clip, 0, std::clamp(volume, 0, kFull)});
  return true;
}

void VoiceMixer::render(int16_t* stereo, int frames) {
  const size_t n = static_cast<size_t>(std::max(frames, 0));
  std::memset(stereo, 0, n * 2 * sizeof(int16_t));
  if (paused_) return;
  humBuffer_.resize(n * 2);
  hum_.render(humBuffer_.data(), frames);
  mixInto(stereo, humBuffer_.data(), n * 2, master_);
  for (Voice& v : voices_) {
    const size_t take = std::min(n, v.clip->frames() - v.at);
    mixInto(stereo, v.clip->samples.data() + v.at * 2, take * 2, v.volume * master_ / kFull);
    v.at += take;
  }
  std::erase_if(voices_, [](const Voice& v) { return v.at >= v.clip->frames(); });
}

// ---------------------------------------------------------------- device

MixerAudio::MixerAudio(LogFn log, Start start) : log_(std::move(log)) {
  if (start == Start::Now) open();
}

// On the main thread: SDL's start-up and hints are not safe to share with a second thread.
void MixerAudio::open() {
  if (opened_) return;
  opened_ = true;
  startDevice();
  std::vector<std::pair<std::string, float>> waiting = std::move(waiting_);
  waiting_.clear();
  for (const auto& [clip, volume] : waiting) playOnce(clip, volume);
}

void MixerAudio::startDevice() {
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    say(std::string("audio: no audio system (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  sdlAudio_ = true;
  mixer_ = std::make_unique<VoiceMixer>(kRate);
  // No changes allowed, so SDL converts to whatever the device wants and the clips stay in one
  // format. The device opens paused and starts once the mixer has its volume.
  SDL_AudioSpec want{};
  want.freq = kRate;
  want.format = AUDIO_S16SYS;
  want.channels = 2;
  want.samples = 1024;
  want.callback = &MixerAudio::fill;
  want.userdata = this;
  SDL_AudioSpec have{};
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device_ == 0) {
    say(std::string("audio: no audio device (") + SDL_GetError() + "); the game runs without sound");
    return;
  }
  mixer_->setMaster(mixVolume(volume_));
  mixer_->setPaused(paused_);
  channels_ = kFirstChannels;
  SDL_PauseAudioDevice(device_, 0);
}


MixerAudio::~MixerAudio() {
  if (device_) SDL_CloseAudioDevice(device_);  // the callback has stopped when this returns
  if (sdlAudio_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void MixerAudio::fill(void* self, Uint8* stream, int length) {
  auto* audio = static_cast<MixerAudio*>(self);
  VoiceMixer& mixer = *audio->mixer_;
  mixer.hum().setTarget(audio->humSpeed_.load(std::memory_order_relaxed),
                        audio->humRunning_.load(std::memory_order_relaxed));
  mixer.render(reinterpret_cast<int16_t*>(stream), length / static_cast<int>(2 * sizeof(int16_t)));
}

void MixerAudio::say(const std::string& line) const {
  if (log_) log_(line);
}

void MixerAudio::setListenerVolume(float volume) {
  volume_ = std::clamp(volume, 0.0f, 1.0f);
  if (!device_) return;
  DeviceLock lock(device_);
  mixer_->setMaster(mixVolume(volume_));
}

int MixerAudio::masterVolume() const {
  if (!device_) return mixVolume(volume_);
  DeviceLock lock(device_);
  return mixer_->master();
}

// Clips are made the first time they play, so a start pays for none of them.
const PcmClip* MixerAudio::clipOf(const std::string& clip) {
  if (auto it = clips_.find(clip); it != clips_.end()) return &it->second;
  if (!device_) return nullptr;
  std::optional<PcmClip> made = makeClip(clip, kRate);
  if (!made) return nullptr;
  return &(clips_[clip] = std::move(*made));
}

void MixerAudio::playOnce(const std::string& clip, float volume) {
  if (!opened_) {
    if (waiting_.size() < static_cast<size_t>(kMaxChannels)) waiting_.emplace_back(clip, volume);
    return;
  }
  const PcmClip* const pcm = clipOf(clip);
  if (!pcm) {
    // A silent backend has no clips; only a name no backend knows is worth a line.
    if (std::find(clipNames().begin(), clipNames().end(), clip) == clipNames().end() &&
        unknownClips_.insert(clip).second)
      say("audio: no clip named \"" + clip + "\"");
    return;
  }
  DeviceLock lock(device_);
  // A play started while the game is paused waits with the others.
  bool played = mixer_->play(*pcm, mixVolume(volume), static_cast<size_t>(channels_ - 1));
  while (!played && channels_ < kMaxChannels) {
    channels_ = std::min(channels_ * 2, kMaxChannels);
    played = mixer_->play(*pcm, mixVolume(volume), static_cast<size_t>(channels_ - 1));
  }
  if (!played) {
    if (!saidFull_) say("audio: " + std::to_string(kMaxChannels) + " sounds at once; later ones are dropped");
    saidFull_ = true;
  }
}

void MixerAudio::pauseAll(bool paused) {
  paused_ = paused;
  if (!device_) return;
  DeviceLock lock(device_);
  mixer_->setPaused(paused);
}

void MixerAudio::setEngineHum(std::optional<float> speed) {
  humSpeed_.store(speed.value_or(0.0f), std::memory_order_relaxed);
  humRunning_.store(speed.has_value(), std::memory_order_relaxed);
}

int MixerAudio::playing() const {
  if (!device_) return 0;
  DeviceLock lock(device_);
  return static_cast<int>(mixer_->playing());
}

}  // namespace rc
