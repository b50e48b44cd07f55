#include "platform/core/Trace.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <utility>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace rc {
namespace {
// Times are written rounded to the microsecond so traces compare across runs.
double roundMicros(double t) { return std::round(t * 1e6) / 1e6; }
}  // namespace

struct Trace::File {
  std::ofstream out;
  std::string path;
  std::function<void(const std::string&)> onError;
  bool failed = false;

  void check() {
    if (failed || out) return;
    const int err = errno;
    failed = true;
    if (onError) onError("trace: cannot write " + path + " (" + (err ? std::strerror(err) : "write failed") + "); the trace ends here");
  }
};

bool Trace::toFile(const std::string& path, std::function<void(const std::string& line)> onError) {
  auto file = std::make_shared<File>();
  file->out.open(path, std::ios::trunc);
  if (!file->out) return false;
  file->path = path;
  file->onError = std::move(onError);
  file_ = file;
  addSink([file](const Line& line) {
    if (file->failed) return;
    file->out << line.dump() << '\n';
    file->out.flush();
    file->check();
  });
  return true;
}

bool Trace::flushFile() {
  if (!file_) return true;
  if (!file_->failed) {
    errno = 0;
    file_->out.flush();
    file_->check();
  }
  return !file_->failed;
}

void Trace::emit(std::string_view kind, const GameObject* object, nlohmann::json fields) {
  if (!on()) return;
  Line line;
  line["frame"] = time_.frame();
  line["t"] = roundMicros(time_.time());
  line["u"] = roundMicros(time_.unscaledTime());
  line["kind"] = kind;
  if (object) line["object"] = object->path();
  for (auto& [k, v] : fields.items()) line[k] = v;
  ++emitting_;
  for (auto& s : sinks_) s.sink(line);
  --emitting_;
}

void Trace::dropGone() const {
  if (emitting_) return;  // a sink that traces again must not change the list under the loop
  owned_ -= std::erase_if(sinks_, [](const Entry& e) { return e.owned && e.owner.expired(); });
}

}  // namespace rc
