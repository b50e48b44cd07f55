// The scene keys of the engine's built-in components. "enabled" is handled by the loader for
// every component; it is listed here so that messages name it among the allowed keys.
#include <algorithm>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <string_view>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"
#include "platform/scene/ComponentRegistry.h"

namespace rc::scene {
namespace {

using namespace std::string_view_literals;  // keys looked up as views, without measuring C strings

using json = SceneJson;

// One key of a component: its name in scene files and how its value is read into `T`.
template <class T>
struct Member {
  // `key` in read() is the full path for messages, such as "shape.size", while `name` is the bare
  // key. The readers are plain function pointers, so a table's lambdas cannot capture anything.
  const char* name;
  void (*read)(T& into, ComponentContext& c, const json& value, const std::string& key);
};

// A component's keys from its table: `v` may hold only those (and "enabled", which the loader
// took out already), and they are read in the table's order.
template <class T, size_t N>
class Members {
 public:
  // Matches each key of `v` with its table entry and remembers where the value lies; nothing is
  // read into a component yet. A reader can thus check its keys before it adds the component. The
  // values are kept as pointers, so `v` has to outlive this object.
  Members(ComponentContext& c, const json& v, const std::string& key, const std::array<Member<T>, N>& table)
      : c_(c), table_(table), keys_(&keysOf(key, table)) {
    // The shared keys belong to whichever table came first for this T and N. Another table, or the
    // same one under another key, gets a set of its own, or its names and messages would be those
    // of the first.
    if (keys_->table != &table || keys_->key != key) keys_ = &own_.emplace(makeKeys(key, table));
    if (!v.is_object()) c.fail(key, "expected an object");
    const auto& object = v.get_ref<const json::object_t&>();
    for (auto it = object.begin(); it != object.end(); ++it) {
      const std::string& name = it->first;
      const PackedKey packed(name);
      size_t i = 0;
      // Up to 16 characters the packed comparison decides alone; a longer name must also match in
      // full, because its packed form does not settle the matter.
      while (i < N && !(packed.samePrefix(keys_->packed[i]) &&
                        (name.size() <= 16 || name == table[i].name)))
        ++i;
      if (i == N) {
        std::array<const char*, N> names;
        for (size_t k = 0; k < N; ++k) names[k] = table[k].name;
        c.unknownKey(key, name, names, "enabled");
      } else {
        found_[i] = &it->second;
      }
    }
  }
  // `i` is the place in the table, so callers that use numbers depend on the table's order.
  bool has(size_t i) const { return found_[i] != nullptr; }
  // Reads the keys present among table[from, to).
  void read(T& into, size_t from = 0, size_t to = N) const {
    // Goes by the table and not by the order in the scene file, so an entry may rely on those
    // before it having been read. Absent keys leave the component's defaults alone.
    for (size_t i = from; i < to; ++i)
      if (found_[i]) table_[i].read(into, c_, *found_[i], keys_->full[i]);
  }

 private:
  // "shape.size" and the lengths of the names, made once for a reader's static table.
  struct Keys {
    const void* table;
    std::string key;
    std::array<std::string, N> full;
    std::array<PackedKey, N> packed;
  };
  static Keys makeKeys(const std::string& key, const std::array<Member<T>, N>& table) {
    return makeKeys(key, table, std::make_index_sequence<N>());
  }
  // The index sequence fills both arrays straight from the table's names, so no entry has to exist
  // empty first.
  template <size_t... I>
  static Keys makeKeys(const std::string& key, const std::array<Member<T>, N>& table, std::index_sequence<I...>) {
    return Keys{&table, key, {(key + "." + table[I].name)...}, {PackedKey(table[I].name)...}};
  }
  static const Keys& keysOf(const std::string& key, const std::array<Member<T>, N>& table) {
    // One static per instantiation, made from the arguments of the first call; later calls get the
    // same keys whatever they pass, which is why the constructor compares table and key.
    static const Keys keys = makeKeys(key, table);
    return keys;
  }

  ComponentContext& c_;
  // Held by reference, so the table must outlive this object; the readers below keep theirs
  // static.
  const std::array<Member<T>, N>& table_;
  // Points to the shared keys or into own_ of this same object. A copy would still point into the
  // original, so this object should stay where it was made.
  const Keys* keys_;
  std::optional<Keys> own_;  // for a table other than the first of its type
  std::array<const json*, N> found_{};
};

template <class E, size_t N>
E choice(ComponentContext& c, const json& v, const std::string& key, const std::array<std::pair<std::string_view, E>, N>& names) {
  if (!v.is_string()) c.text(v, key);  // fails
  const std::string& s = v.get_ref<const std::string&>();
  // The match is exact, including case: "Box" is not "box".
  auto it = std::find_if(names.begin(), names.end(), [&](auto& n) { return s == n.first; });
  if (it == names.end()) {
    std::string list;
    // Builds the list for the message with commas only between names, as in "left, center, right".
    for (auto& n : names) list += (list.empty() ? "" : ", ") + std::string(n.first);
    c.fail(key, "unknown value \"" + s + "\"; expected one of " + list);
  }
  // Counts on fail() not returning, since `it` is past the end when nothing matched.
  return it->second;
}

// For values where zero makes no sense, such as a mass or a font size; nonNegative() below is the
// variant that lets 0 through.
float positive(ComponentContext& c, const json& v, const std::string& key) {
  float x = c.number(v, key);
  if (x <= 0.0f) c.fail(key, "must be above 0");
  return x;
}

float nonNegative(ComponentContext& c, const json& v, const std::string& key) {
  float x = c.number(v, key);
  if (x < 0.0f) c.fail(key, "must not be below 0");
  return x;
}

using Key = const std::string&;

void readShape(const json& v, ComponentContext& ctx) {
  using K = Shape::Kind;
  // Static, so the lambda for "kind" can use it without capturing it and still convert to a
  // function pointer.
  static constexpr std::array<std::pair<std::string_view, K>, 7> kinds{{{"box", K::Box},
                                                                   {"cylinder", K::Cylinder},
                                                                   {"sphere", K::Sphere},
                                                                   {"wedge", K::Wedge},
                                                                   {"wheel", K::Wheel},
                                                                   {"plane", K::Plane},
                                                                   {"cone", K::Cone}}};
  static const std::array<Member<Shape>, 5> table{{
      {"kind", [](Shape& s, ComponentContext& c, const json& x, Key key) { s.kind = choice(c, x, key, kinds); }},
      {"size", [](Shape& s, ComponentContext& c, const json& x, Key key) { s.size = c.vec3(x, key); }},
      {"offset", [](Shape& s, ComponentContext& c, const json& x, Key key) { s.offset = c.vec3(x, key); }},
      {"color", [](Shape& s, ComponentContext& c, const json& x, Key key) { s.color = c.color(x, key); }},
      {"shadow", [](Shape& s, ComponentContext& c, const json& x, Key key) { s.castShadow = c.boolean(x, key); }},
  }};
  static const std::string k = "shape";
  // The component type and the number of keys are deduced from the table.
  Members members(ctx, v, k, table);
  members.read(ctx.object().add<Shape>());
}

void readRigidBody(const json& v, ComponentContext& ctx) {
  using B = RigidBody;
  static const std::array<Member<B>, 5> table{{
      {"mass", [](B& b, ComponentContext& c, const json& x, Key key) { b.setMass(positive(c, x, key)); }},
      {"drag", [](B& b, ComponentContext& c, const json& x, Key key) { b.setDrag(nonNegative(c, x, key)); }},
      {"angularDrag", [](B& b, ComponentContext& c, const json& x, Key key) { b.setAngularDrag(nonNegative(c, x, key)); }},
      {"kinematic", [](B& b, ComponentContext& c, const json& x, Key key) { b.setKinematic(c.boolean(x, key)); }},
      {"gravity", [](B& b, ComponentContext& c, const json& x, Key key) { b.setUseGravity(c.boolean(x, key)); }},
  }};
  static const std::string k = "rigidbody";
  Members members(ctx, v, k, table);
  // The body is counted against the scene's budget before it is added to the object.
  ctx.count(ComponentContext::Budget::RigidBodies, 1, k);
  members.read(ctx.object().add<RigidBody>());
}

void readCamera(const json& v, ComponentContext& ctx) {
  static const std::array<Member<Camera>, 6> table{{
      {"fov",
       [](Camera& cam, ComponentContext& c, const json& x, Key key) {
         cam.fieldOfView = positive(c, x, key);
         // Together with positive() this leaves angles above 0 and below 180 degrees.
         if (cam.fieldOfView >= 180.0f) c.fail(key, "must be below 180");
       }},
      {"near", [](Camera& cam, ComponentContext& c, const json& x, Key key) { cam.nearPlane = positive(c, x, key); }},
      {"far", [](Camera& cam, ComponentContext& c, const json& x, Key key) { cam.farPlane = c.number(x, key); }},
      {"depth", [](Camera& cam, ComponentContext& c, const json& x, Key key) { cam.depth = c.integer(x, key); }},
      {"follow",
       [](Camera& cam, ComponentContext& c, const json& x, Key key) {
         // An explicit null is accepted and means the same as leaving the key out.
         if (x.is_null()) return;
         // The followed object may come later in the file, so the path is looked up once all
         // objects exist. The path and the key are copied, but the camera is held by reference and
         // must not move until then.
         c.afterObjects([&cam, path = x, key](const ComponentContext::Resolver& resolve) {
           cam.follow = resolve(path, key).id();
         });
       }},
      {"offset", [](Camera& cam, ComponentContext& c, const json& x, Key key) { cam.followOffset = c.vec3(x, key); }},
  }};
  static const std::string k = "camera";
  Members members(ctx, v, k, table);
  auto& cam = ctx.object().add<Camera>();
  // near and far are compared after both are read, so one given alone is checked against the
  // other's default.
  members.read(cam, 0, 3);  // fov, near, far
  // Blames a key the scene contains where it can: "near" 5 with "far" 2 is reported at camera.far,
  // while a near beyond the default far, given without "far", is reported at camera.near. This
  // check also covers the sign of far, which has none of its own.
  if (cam.farPlane <= cam.nearPlane) ctx.fail(k + (members.has(2) ? ".far" : ".near"), "far must lie beyond near");
  // Continues with depth, follow and offset. Adding or moving a key in the table shifts these
  // numbers.
  members.read(cam, 3);
}

void readCanvas(const json& v, ComponentContext& ctx) {
  static const std::array<Member<Canvas>, 1> table{{
      {"order", [](Canvas& canvas, ComponentContext& c, const json& x, Key key) { canvas.order = c.integer(x, key); }},
  }};
  static const std::string k = "canvas";
  Members members(ctx, v, k, table);
  members.read(ctx.object().add<Canvas>());
}

// Fractions of the parent with y upward, as "top" has y = 1. Equal min and max make a point;
// different ones stretch.
struct Anchor {
  Vec2 min, max, pivot;
};

void readAnchor(UIRect& r, ComponentContext& c, const json& x, Key key) {
  static constexpr std::array<std::pair<std::string_view, Anchor>, 10> presets{{
      {"center", {{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}}},
      {"top", {{0.5f, 1.0f}, {0.5f, 1.0f}, {0.5f, 1.0f}}},
      {"bottom", {{0.5f, 0.0f}, {0.5f, 0.0f}, {0.5f, 0.0f}}},
      {"left", {{0.0f, 0.5f}, {0.0f, 0.5f}, {0.0f, 0.5f}}},
      {"right", {{1.0f, 0.5f}, {1.0f, 0.5f}, {1.0f, 0.5f}}},
      {"top-left", {{0.0f, 1.0f}, {0.0f, 1.0f}, {0.0f, 1.0f}}},
      {"top-right", {{1.0f, 1.0f}, {1.0f, 1.0f}, {1.0f, 1.0f}}},
      {"bottom-left", {{0.0f, 0.0f}, {0.0f, 0.0f}, {0.0f, 0.0f}}},
      {"bottom-right", {{1.0f, 0.0f}, {1.0f, 0.0f}, {1.0f, 0.0f}}},
      {"stretch", {{0.0f, 0.0f}, {1.0f, 1.0f}, {0.5f, 0.5f}}},
  }};
  // In the presets other than "stretch", min, max and pivot are the same point, for instance (1,
  // 1) for "top-right".
  Anchor a = choice(c, x, key, presets);
  r.anchorMin = a.min;
  r.anchorMax = a.max;
  r.pivot = a.pivot;
  // A stretched rect fills its parent unless a size says by how much more or less.
  if (a.min != a.max) r.size = Vec2(0.0f);
}

void readRect(const json& v, ComponentContext& ctx) {
  // The order matters twice: "anchor" has to come before "size", and the check below counts on
  // entries 1 to 3 being anchorMin, anchorMax and pivot.
  static const std::array<Member<UIRect>, 6> table{{
      {"anchor", readAnchor},
      {"anchorMin", [](UIRect& r, ComponentContext& c, const json& x, Key key) { r.anchorMin = c.vec2(x, key); }},
      {"anchorMax", [](UIRect& r, ComponentContext& c, const json& x, Key key) { r.anchorMax = c.vec2(x, key); }},
      {"pivot", [](UIRect& r, ComponentContext& c, const json& x, Key key) { r.pivot = c.vec2(x, key); }},
      {"position", [](UIRect& r, ComponentContext& c, const json& x, Key key) { r.position = c.vec2(x, key); }},
      {"size", [](UIRect& r, ComponentContext& c, const json& x, Key key) { r.size = c.vec2(x, key); }},
  }};
  static const std::string k = "rect";
  Members members(ctx, v, k, table);
  auto& r = ctx.object().add<UIRect>();
  // A preset sets all three values itself, so mixing it with any of them is refused rather than
  // letting one silently win. With "anchor" and "pivot" both given, the message points at
  // rect.pivot.
  if (members.has(0))
    for (size_t i = 1; i <= 3; ++i)  // anchorMin, anchorMax, pivot
      if (members.has(i))
        ctx.fail(k + "." + table[i].name, "give either \"anchor\" or anchorMin, anchorMax and pivot");
  members.read(r);
}

void readImage(const json& v, ComponentContext& ctx) {
  static const std::array<Member<Image>, 5> table{{
      {"color", [](Image& img, ComponentContext& c, const json& x, Key key) { img.color = c.color(x, key); }},
      {"radius", [](Image& img, ComponentContext& c, const json& x, Key key) { img.cornerRadius = nonNegative(c, x, key); }},
      {"border", [](Image& img, ComponentContext& c, const json& x, Key key) { img.borderWidth = nonNegative(c, x, key); }},
      {"borderColor", [](Image& img, ComponentContext& c, const json& x, Key key) { img.borderColor = c.color(x, key); }},
      {"blocksInput", [](Image& img, ComponentContext& c, const json& x, Key key) { img.blocksInput = c.boolean(x, key); }},
  }};
  static const std::string k = "image";
  Members members(ctx, v, k, table);
  members.read(ctx.object().add<Image>());
}

void readText(const json& v, ComponentContext& ctx) {
  using A = Text::Align;
  // Static for the same reason as the shape's kinds: the "align" lambda captures nothing.
  static constexpr std::array<std::pair<std::string_view, A>, 3> aligns{{{"left", A::Left}, {"center", A::Center}, {"right", A::Right}}};
  static const std::array<Member<Text>, 5> table{{
      {"text", [](Text& t, ComponentContext& c, const json& x, Key key) { t.setText(c.text(x, key)); }},
      {"size", [](Text& t, ComponentContext& c, const json& x, Key key) { t.fontSize = positive(c, x, key); }},
      {"color", [](Text& t, ComponentContext& c, const json& x, Key key) { t.color = c.color(x, key); }},
      {"align", [](Text& t, ComponentContext& c, const json& x, Key key) { t.align = choice(c, x, key, aligns); }},
      {"bold", [](Text& t, ComponentContext& c, const json& x, Key key) { t.bold = c.boolean(x, key); }},
  }};
  static const std::string k = "text";
  Members members(ctx, v, k, table);
  members.read(ctx.object().add<Text>());
}

// One onClick entry: {"target": path, "call": "Class.method", "arg": int}.
Binding readBinding(const json& v, const std::string& key, ComponentContext& c) {
  // Reads and checks everything that needs no other object. The target's id is filled in later by
  // readBindings().
  c.onlyKeys(v, key, {"target", "call", "arg"});
  if (!v.contains("target"sv)) c.fail(key + ".target", "missing: the object that carries the script");
  auto callValue = v.find("call"sv);
  if (callValue == v.end()) c.fail(key + ".call", "missing: \"Class.method\"");
  if (!callValue->is_string()) c.text(*callValue, key + ".call");  // fails
  Binding b;
  const std::string& call = callValue->get_ref<const std::string&>();
  size_t dot = call.find('.');
  // The first dot splits the name: "Hud.show" gives class "Hud" and method "show". ".show", "Hud."
  // and a name without a dot are refused, as one half would be empty or missing.
  if (dot == std::string::npos || dot == 0 || dot + 1 == call.size())
    c.fail(key + ".call", "expected \"Class.method\", got \"" + call + "\"");
  b.className.assign(call, 0, dot);
  b.method.assign(call, dot + 1);
  // Class and method are looked up while the scene loads, so a misspelt name fails there and not
  // at the first click.
  const ClassInfoBase* cls = ClassRegistry::instance().find(b.className);
  if (!cls) c.fail(key + ".call", "unknown script class " + b.className);
  b.info = cls->findMethod(b.method);
  if (!b.info) c.fail(key + ".call", "class " + b.className + " has no operation \"" + b.method + "\"");
  auto arg = v.find("arg"sv);
  // The argument must agree with the method both ways: missing where one is needed and given where
  // none is taken are both errors.
  if (b.info->takesInt && arg == v.end()) c.fail(key + ".arg", call + " takes an integer argument; give \"arg\"");
  if (!b.info->takesInt && arg != v.end()) c.fail(key + ".arg", call + " takes no argument");
  if (arg != v.end()) b.arg = c.integer(*arg, key + ".arg");
  return b;
}

// Targets are found once every object and script of the scene exists. The scene's values
// outlive that work, so it keeps where the target is instead of a copy.
void readBindings(std::vector<Binding>& into, ComponentContext& c, const json& x, const std::string& key) {
  // Fills either list of a button. Each entry is checked at once, and its target is left to a
  // deferred step.
  if (!x.is_array()) c.fail(key, "expected an array of {\"target\", \"call\", \"arg\"}");
  into.reserve(into.size() + x.size());
  for (size_t i = 0; i < x.size(); ++i) {
    std::string entry = key + "[" + std::to_string(i) + "]";
    into.push_back(readBinding(x[i], entry, c));
    // The step keeps the list and an index instead of a reference to the entry, which would dangle
    // if the list grew and moved its elements. The list itself and the context have to stay in
    // place until the step runs. Looking up "target" on a constant value requires the key to
    // exist, which readBinding() has checked.
    c.afterObjects([&c, &into, i, target = &x[i]["target"sv], key = entry + ".target"](const ComponentContext::Resolver& resolve) {
      Binding& b = into[i];
      GameObject& o = resolve(*target, key);
      bool carries = false;
      // The target must carry a script whose class name is exactly the one in "call"; other
      // components are passed over. Without this check the binding would name an object that
      // cannot take the call.
      for (auto& comp : o.components())
        if (comp->isScript() && static_cast<const Script&>(*comp).className() == b.className) carries = true;
      if (!carries) c.fail(key, "object " + o.path() + " has no script " + b.className);
      // The id is stored, not a pointer to the object.
      b.target = o.id();
    });
  }
}

void readButton(const json& v, ComponentContext& ctx) {
  // Read in this order; the table's order is that of the message naming the keys.
  enum : size_t { Interactable, KeyName, Bind, OnClick, OnRefused, Normal, Pressed, Disabled };
  // The entries must stand in the order of the enum above, whose values serve as places in this
  // table.
  static const std::array<Member<Button>, 8> table{{
      {"interactable", [](Button& b, ComponentContext& c, const json& x, Key key) { b.setInteractable(c.boolean(x, key)); }},
      {"key",
       [](Button& b, ComponentContext& c, const json& x, Key key) {
         b.key = c.text(x, key);
         // An empty text is a valid string, so c.text() alone would not catch it.
         if (b.key.empty()) c.fail(key, "expected a key name");
       }},
      {"bind",
       [](Button& b, ComponentContext& c, const json& x, Key key) {
         b.bind = c.text(x, key);
         if (b.bind.empty()) c.fail(key, "expected an action name");
       }},
      {"onClick", [](Button& b, ComponentContext& c, const json& x, Key key) { readBindings(b.bindings, c, x, key); }},
      {"onRefused", [](Button& b, ComponentContext& c, const json& x, Key key) { readBindings(b.refused, c, x, key); }},
      {"normal", [](Button& b, ComponentContext& c, const json& x, Key key) { b.normalColor = c.color(x, key); }},
      {"pressed", [](Button& b, ComponentContext& c, const json& x, Key key) { b.pressedColor = c.color(x, key); }},
      {"disabled", [](Button& b, ComponentContext& c, const json& x, Key key) { b.disabledColor = c.color(x, key); }},
  }};
  static const std::string k = "button";
  Members members(ctx, v, k, table);
  auto& button = ctx.object().add<Button>();
  // Three ranges cover the eight entries once each: 0 to 2, then the colours 5 to 7, then the
  // bindings 3 and 4. A mistake in a colour is therefore reported before one in a binding.
  members.read(button, Interactable, OnClick);
  members.read(button, Normal);
  members.read(button, OnClick, Normal);
}

void readAudio(const json& v, ComponentContext& ctx) {
  // The clip's name is taken as it stands, without looking here whether such a clip exists. The
  // volume has a lower limit of 0 and no upper one.
  static const std::array<Member<AudioSource>, 3> table{{
      {"clip", [](AudioSource& a, ComponentContext& c, const json& x, Key key) { a.clip = c.text(x, key); }},
      {"volume", [](AudioSource& a, ComponentContext& c, const json& x, Key key) { a.volume = nonNegative(c, x, key); }},
      {"playOnLive", [](AudioSource& a, ComponentContext& c, const json& x, Key key) { a.playOnLive = c.boolean(x, key); }},
  }};
  static const std::string k = "audio";
  Members members(ctx, v, k, table);
  members.read(ctx.object().add<AudioSource>());
}

}  // namespace

// The names here should equal the `k` of each reader, which begins the paths in its messages.
void addBuiltinReaders(ReaderMap& readers) {
  readers.emplace("shape", readShape);
  readers.emplace("rigidbody", readRigidBody);
  readers.emplace("camera", readCamera);
  readers.emplace("canvas", readCanvas);
  readers.emplace("rect", readRect);
  readers.emplace("image", readImage);
  readers.emplace("text", readText);
  readers.emplace("button", readButton);
  readers.emplace("audio", readAudio);
}

}  // namespace rc::scene
