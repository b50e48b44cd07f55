#pragma once
// Platform services the scripts use, each behind a small interface. The headless backends
// record what was asked; the desktop front end puts SDL behind them. A recording keeps only the
// latest requests (a game runs for hours) and counts them all.
#include <cstddef>
#include <deque>
#include <string>

namespace rc {

class AudioOut {
 public:
  virtual ~AudioOut() = default;
  // Master volume, 0..1.
  virtual void setListenerVolume(float volume) = 0;
  virtual float listenerVolume() const = 0;
  // Plays a clip once at `volume` without cutting earlier plays.
  virtual void playOnce(const std::string& clip, float volume) = 0;
  virtual void pauseAll(bool paused) { (void)paused; }
};

inline constexpr std::size_t kRecordingKeeps = 64;

template <class T>
void keepLatest(std::deque<T>& kept, T item) {
  if (kept.size() == kRecordingKeeps) kept.pop_front();
  kept.push_back(std::move(item));
}

class RecordingAudio final : public AudioOut {
 public:
  void setListenerVolume(float volume) override { volume_ = volume; }
  float listenerVolume() const override { return volume_; }
  void playOnce(const std::string& clip, float volume) override {
    keepLatest(played, Play{clip, volume});
    ++plays;
  }
  struct Play {
    std::string clip;
    float volume;
  };
  std::deque<Play> played;  // the latest kRecordingKeeps, oldest first
  std::size_t plays = 0;    // all of them

 private:
  float volume_ = 1.0f;
};

class SystemOut {
 public:
  virtual ~SystemOut() = default;
  virtual void openUrl(const std::string& url) = 0;
  // Asks the application to quit at the end of the frame.
  virtual void quit() = 0;
  // true: the screen never sleeps while the game runs.
  virtual void keepScreenAwake(bool awake) = 0;
};

class RecordingSystem final : public SystemOut {
 public:
  void openUrl(const std::string& url) override {
    keepLatest(urls, url);
    ++urlsOpened;
  }
  void quit() override { quitRequested = true; }
  void keepScreenAwake(bool awake) override { screenAwake = awake; }
  std::deque<std::string> urls;  // the latest kRecordingKeeps, oldest first
  std::size_t urlsOpened = 0;
  bool quitRequested = false;
  bool screenAwake = false;
};

}  // namespace rc
