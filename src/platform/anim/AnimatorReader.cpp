/*
 * Turns the "animator" value of a scene file into motions of an Animator, in two stages.
 * readAnimator first checks the whole value and keeps it in plain structs, with parts as path
 * text; in a later callback build() resolves the paths to object ids and addMotion takes each
 * motion. Checks report through c.fail with the key of the bad entry, and the code after them
 * counts on that call not returning.
 */
#include "platform/anim/AnimatorReader.h"

#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/Animator.h"
#include "platform/scene/ComponentReader.h"

namespace rc {
namespace {

using namespace std::string_view_literals;  // keys looked up as views, without measuring C strings

using json = SceneJson;

struct KeyIn {
  double t;
  std::optional<Vec3> position;
  std::optional<Vec3> rotation;
};

struct PartIn {
  std::string path;
  std::string key;  // for the loader's message when the part is missing
  std::vector<KeyIn> keys;
};

struct MotionIn {
  std::optional<std::string> param;
  bool value = true;
  double duration = 0.0;
  std::vector<PartIn> parts;
};

// Gives at most six significant digits and no trailing zeros: 1.5 becomes "1.5", where
// std::to_string gives "1.500000".
std::string shortNumber(double v) {
  std::ostringstream out;
  out << v;
  return out.str();
}

std::string at(const std::string& key, size_t i) { return key + "[" + std::to_string(i) + "]"; }

const json& required(const json& v, const char* name, const std::string& key, ComponentContext& c) {
  if (!v.contains(name)) c.fail(key + "." + name, "is required");
  return v[name];
}

double seconds(const json& v, const std::string& key, ComponentContext& c) {
  c.number(v, key);  // the loader's type check and message
  return v.get<double>();
}

// A part is the animator's own object (".") or a path below it.
bool isPartPath(const std::string& path) {
  if (path == ".") return true;
  if (path.empty()) return false;
  size_t from = 0;
  // The bound includes the size so that a trailing slash is caught: in "Arm/" the second pass
  // starts at 4, finds an empty segment and rejects the path. "Arm/Bucket" leaves the loop with
  // from at 11, one past its size.
  while (from <= path.size()) {
    size_t slash = path.find('/', from);
    if (slash == std::string::npos) slash = path.size();
    const std::string segment = path.substr(from, slash - from);
    if (segment.empty() || segment == "." || segment == "..") return false;
    from = slash + 1;
  }
  return true;
}

KeyIn readKey(const json& v, const std::string& key, double duration, double after, ComponentContext& c) {
  c.onlyKeys(v, key, {"t", "position", "rotation"});
  KeyIn k{seconds(required(v, "t", key, c), key + ".t", c), std::nullopt, std::nullopt};
  if (k.t < 0.0 || k.t > duration)
    c.fail(key + ".t", "a key time must lie within the motion's 0 to " + shortNumber(duration) + " seconds");
  if (k.t <= after) c.fail(key + ".t", "key times must rise");
  if (v.contains("position"sv)) k.position = c.vec3(v["position"sv], key + ".position");
  if (v.contains("rotation"sv)) k.rotation = c.vec3(v["rotation"sv], key + ".rotation");
  if (!k.position && !k.rotation) c.fail(key, "a key needs \"position\", \"rotation\" or both");
  return k;
}

PartIn readPart(const json& v, const std::string& key, double duration, ComponentContext& c) {
  c.onlyKeys(v, key, {"part", "keys"});
  PartIn p;
  p.key = key + ".part";
  p.path = c.text(required(v, "part", key, c), p.key);
  if (!isPartPath(p.path))
    c.fail(p.key, "\"" + p.path + "\" is not a part of this object: give a path below it (\"Arm/Bucket\") or \".\"");
  const json& keys = required(v, "keys", key, c);
  if (!keys.is_array() || keys.empty()) c.fail(key + ".keys", "expected a non-empty array of keys");
  // Lies below the allowed times, so a first key at 0 passes the rising check; later, 0.5 followed
  // by 0.5 fails.
  double after = -1.0;
  for (size_t i = 0; i < keys.size(); ++i) {
    p.keys.push_back(readKey(keys[i], at(key + ".keys", i), duration, after, c));
    after = p.keys.back().t;
  }
  return p;
}

MotionIn readMotion(const json& v, const std::string& key, ComponentContext& c) {
  c.onlyKeys(v, key, {"param", "value", "duration", "parts"});
  MotionIn m;
  const json& param = required(v, "param", key, c);
  if (!param.is_null()) {
    m.param = c.text(param, key + ".param");
    if (m.param->empty()) c.fail(key + ".param", "a parameter needs a name (null for the default motion)");
    m.value = c.boolean(required(v, "value", key, c), key + ".value");
  } else if (v.contains("value"sv)) {
    c.fail(key + ".value", "the default motion (\"param\": null) takes no value");
  }
  // Read before the parts, whose key times are checked against it.
  m.duration = seconds(required(v, "duration", key, c), key + ".duration", c);
  if (!(m.duration > 0.0)) c.fail(key + ".duration", "a motion needs a duration above 0 seconds");
  const json& parts = required(v, "parts", key, c);
  if (!parts.is_array() || parts.empty()) c.fail(key + ".parts", "expected a non-empty array of parts");
  for (size_t i = 0; i < parts.size(); ++i) {
    PartIn p = readPart(parts[i], at(key + ".parts", i), m.duration, c);
    // Comparing text is enough, as isPartPath refuses other spellings such as "./Arm" for "Arm". A
    // part listed twice could give one slot two tracks, and start() would keep just the last.
    for (const PartIn& earlier : m.parts)
      if (earlier.path == p.path) c.fail(p.key, "the part \"" + p.path + "\" is listed twice in this motion");
    m.parts.push_back(std::move(p));
  }
  return m;
}

// Splits the keys of a part by channel. Keys at 0 with a position, 0.5 with both and 1 with a
// rotation give a position track of 0 and 0.5 and a rotation track of 0.5 and 1.
Motion build(const MotionIn& in, GameObject& self, const ComponentContext::Resolver& resolve) {
  Motion m;
  m.param = in.param;
  m.value = in.value;
  m.duration = in.duration;
  for (const PartIn& p : in.parts) {
    const ObjectId part = p.path == "." ? self.id() : resolve(json("./" + p.path), p.key).id();
    Track position{part, Channel::Position, {}};
    Track rotation{part, Channel::Rotation, {}};
    for (const KeyIn& k : p.keys) {
      if (k.position) position.keys.push_back({k.t, *k.position});
      if (k.rotation) rotation.keys.push_back({k.t, *k.rotation});
    }
    // An empty track is left out, since start() would take that channel away from the motion now
    // moving it.
    if (!position.keys.empty()) m.tracks.push_back(std::move(position));
    if (!rotation.keys.empty()) m.tracks.push_back(std::move(rotation));
  }
  return m;
}

}  // namespace

void readAnimator(const json& value, ComponentContext& c) {
  // "enabled" is the loader's: it takes it off and applies it to the component added here.
  c.onlyKeys(value, "animator", {"motions"});
  std::vector<MotionIn> motions;
  if (value.contains("motions"sv)) {
    const json& list = value["motions"sv];
    if (!list.is_array()) c.fail("animator.motions", "expected an array of motions");
    for (size_t i = 0; i < list.size(); ++i) {
      const std::string key = at("animator.motions", i);
      MotionIn m = readMotion(list[i], key, c);
      for (const MotionIn& earlier : motions) {
        // Two default motions match here because both keep value true. True and false of one
        // parameter may have a motion each, but not two, as setBool starts only the first match.
        if (earlier.param != m.param || earlier.value != m.value) continue;
        if (!m.param) c.fail(key + ".param", "a second default motion (\"param\": null)");
        c.fail(key + ".param", "a second motion for \"" + *m.param + "\": " + (m.value ? "true" : "false"));
      }
      motions.push_back(std::move(m));
    }
  }
  GameObject& self = c.object();
  Animator& animator = self.add<Animator>();
  // Paths are resolved only in this callback, when the objects they name exist. It owns the parsed
  // motions but refers to the animator and its object, which have to live until it runs.
  c.afterObjects([&animator, &self, motions = std::move(motions)](const ComponentContext::Resolver& resolve) {
    for (const MotionIn& m : motions) animator.addMotion(build(m, self, resolve));
  });
}

void registerAnimatorReader() {
  // The static runs the registration once, however often installAnimation calls this.
  static const bool registered = registerComponentReader("animator", readAnimator);
  (void)registered;
}

}  // namespace rc
