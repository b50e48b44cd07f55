#include "platform/core/Trace.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <memory>

#include "platform/core/GameObject.h"
#include "platform/core/Time.h"

namespace rc {
namespace {
// Times are written rounded to the microsecond so traces compare across runs.
double roundMicros(double t) { return std::round(t * 1e6) / 1e6; }
}  // namespace

bool Trace::toFile(const std::string& path) {
  auto out = std::make_shared<std::ofstream>(path, std::ios::trunc);
  if (!*out) return false;
  addSink([out](const Line& line) {
    *out << line.dump() << '\n';
    out->flush();
  });
  return true;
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
