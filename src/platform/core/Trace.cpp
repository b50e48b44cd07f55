#include "platform/core/Trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace rc {
namespace {
// Times are written rounded to the microsecond so traces compare across runs.
double roundMicros(double t) { return std::round(t * 1e6) / 1e6; }
}  // namespace

// Lines gather in memory and go to the file a block at a time; every write to the file happens
// in write(). The first write that fails is reported once and ends the file's lines.
class Trace::File {
 public:
  File(std::FILE* f, std::string path, std::function<void(const std::string&)> onError)
      : f_(f), path_(std::move(path)), onError_(std::move(onError)) {}
  ~File() {
    write();
    std::fclose(f_);
  }
  File(const File&) = delete;
  File& operator=(const File&) = delete;
  void add(const Line& line) {
    if (failed_) return;
    pending_ += line.dump();
    pending_ += '\n';
    if (pending_.size() >= kBlock) write();
  }
  void write() {
    if (pending_.empty() || failed_) return;
    errno = 0;
    const bool written = std::fwrite(pending_.data(), 1, pending_.size(), f_) == pending_.size();
    const int err = errno;
    pending_.clear();
    if (written && std::fflush(f_) == 0) return;
    failed_ = true;
    const int why = err ? err : errno;
    if (onError_)
      onError_("trace: cannot write " + path_ + " (" + (why ? std::strerror(why) : "write failed") +
               "); the trace ends here");
  }
  bool failed() const { return failed_; }

 private:
  static constexpr size_t kBlock = 64 * 1024;
  std::FILE* f_;
  std::string path_;
  std::function<void(const std::string&)> onError_;
  std::string pending_;
  bool failed_ = false;
};

Trace::~Trace() = default;

bool Trace::toFile(const std::string& path, std::function<void(const std::string& line)> onError) {
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  auto file = std::make_shared<File>(f, path, std::move(onError));
  file_ = file;
  addSink([file](const Line& line) { file->add(line); });
  return true;
}

void Trace::flush() {
  if (owned_) dropGone();
  if (file_) file_->write();
}

bool Trace::flushFile() {
  flush();
  return !file_ || !file_->failed();
}

void Trace::emit(std::string_view kind, const GameObject* object, Line fields) {
  if (owned_) dropGone();
  if (!on(kind, object)) return;
  Line line = Line::object();
  auto& members = line.get_ref<Line::object_t&>();
  auto& extra = fields.get_ref<Line::object_t&>();
  // The fields follow in the order of their names, as lines have always listed them.
  using Field = Line::object_t::value_type;
  std::array<Field*, 8> few{};
  std::vector<Field*> many;
  const size_t n = extra.size();
  Field** sorted = few.data();
  if (n > few.size()) {
    many.resize(n);
    sorted = many.data();
  }
  for (size_t i = 0; i < n; ++i) sorted[i] = &*(extra.begin() + static_cast<std::ptrdiff_t>(i));
  std::sort(sorted, sorted + n, [](const Field* a, const Field* b) { return a->first < b->first; });
  members.reserve(5 + extra.size());
  members.emplace_back("frame", time_.frame());
  members.emplace_back("t", roundMicros(time_.time()));
  members.emplace_back("u", roundMicros(time_.unscaledTime()));
  members.emplace_back("kind", kind);
  if (object) members.emplace_back("object", object->path());
  for (size_t i = 0; i < n; ++i) members.emplace_back(sorted[i]->first, std::move(sorted[i]->second));
  ++emitting_;
  for (auto& s : sinks_)
    if (s.takes(kind, object)) s.sink(line);
  --emitting_;
}

void Trace::dropGone() const {
  if (emitting_) return;  // a sink that traces again must not change the list under the loop
  auto gone = [](const Entry& e) { return e.owned && e.owner.expired(); };
  if (std::none_of(sinks_.begin(), sinks_.end(), gone)) return;  // mostly: this runs every frame
  owned_ -= std::erase_if(sinks_, gone);
}

}  // namespace rc
