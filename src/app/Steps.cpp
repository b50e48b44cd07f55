/*
 * Makes and runs the built-in scenario steps. readBuiltinStep checks a step's JSON and builds its
 * StepAction, so mistakes in the file throw ScenarioError before the run starts. The runner then
 * polls the action between frames: press and contact act and finish at once, while the steps that
 * wait return false until their condition or their unscaled time is reached. A step that cannot
 * succeed throws StepFailure, which ends the run. The expect steps read the runner's TraceBook, so
 * traceWatches has to ask for every line that poll may need.
 */
#include "app/Steps.h"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <optional>

#include "app/TraceBook.h"
#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace rc {
namespace {

constexpr double kTimeTolerance = 1e-6;  // trace times are rounded to the microsecond
const char* const kScenarioSource = "scenario";

std::string seconds(double s) { return fmt::format("{:.3f}", s); }

// Steps keep paths and look them up when polled, so an object may be made after the scenario is
// read, as long as it exists when the step runs.
GameObject& findObject(Engine& engine, const std::string& path) {
  GameObject* o = engine.findPath(path);
  if (!o) throw StepFailure("no object " + path);
  return *o;
}

// `got` is a trace line's value (ordered) or a plain one; comparing in place spares a copy of
// every line an expectation looks at.
template <class Got>
bool sameValue(const nlohmann::json& want, const Got& got) {
  if (want.is_number() && got.is_number()) {
    const double a = want.get<double>(), b = got.template get<double>();
    // The tolerance is relative for large values and 1e-6 for those up to 1. 1000 equals
    // 1000.0005, as the limit there is about 0.001, but 0 does not equal 0.000002.
    return std::abs(a - b) <= 1e-6 * std::max({1.0, std::abs(a), std::abs(b)});
  }
  if (want.is_array() && got.is_array()) {
    if (want.size() != got.size()) return false;
    for (size_t i = 0; i < want.size(); ++i)
      if (!sameValue(want[i], got[i])) return false;
    return true;
  }
  if (want.is_object() && got.is_object()) {
    // With equal sizes and every wanted key present, the line's object can have no extra key.
    // Nested objects must therefore match whole, unlike the top level in matches().
    if (want.size() != got.size()) return false;
    for (auto& [k, v] : want.items())
      if (!got.contains(k) || !sameValue(v, got.at(k))) return false;
    return true;
  }
  // Only mismatched shapes get here, such as an array against a number. Ruling them out keeps the
  // copy below to scalars.
  if (want.is_structured() || got.is_structured()) return false;
  return want == nlohmann::json(got);  // a scalar: cheap to copy
}

// Gives "" when the kind is absent or not a text; as a watch, that stands for every kind.
std::string kindOf(const nlohmann::json& pattern) {
  const auto it = pattern.find("kind");
  const std::string* kind = it == pattern.end() ? nullptr : it->get_ptr<const std::string*>();
  return kind ? *kind : std::string();
}

// The pattern is a subset: fields of the line that it does not name are ignored, and a named field
// that the line lacks is a mismatch.
template <class Line>
bool matches(const nlohmann::json& pattern, const Line& line) {
  for (auto& [k, v] : pattern.items())
    if (!line.contains(k) || !sameValue(v, line.at(k))) return false;
  return true;
}

// The conditions are checked on one poll and not waited for. When the object goes live later, the
// scenario needs an until step before the press.
class PressStep final : public StepAction {
 public:
  explicit PressStep(std::string path) : path_(std::move(path)) {}
  std::string describe() const override { return "press " + path_; }
  bool poll(StepContext& c) override {
    GameObject& o = findObject(c.engine, path_);
    auto* button = o.get<Button>();
    if (!button) throw StepFailure(path_ + " has no button");
    if (!o.live()) throw StepFailure(path_ + " is not live");
    if (!button->enabled()) throw StepFailure("the button of " + path_ + " is disabled");
    // A player can press a greyed-out button that says why it refuses.
    if (!button->interactable() && button->refused.empty()) throw StepFailure(path_ + " is not interactable");
    c.engine.press(*button);
    return true;
  }

 private:
  std::string path_;
};

class ContactStep final : public StepAction {
 public:
  ContactStep(std::string a, std::string b) : a_(std::move(a)), b_(std::move(b)) {}
  std::string describe() const override { return "contact " + a_ + " with " + b_; }
  bool poll(StepContext& c) override {
    GameObject& a = findObject(c.engine, a_);
    GameObject& b = findObject(c.engine, b_);
    // Both objects are checked before anything is delivered, so a failure leaves no half-made
    // contact.
    for (auto* o : {&a, &b})
      if (!o->live()) throw StepFailure(o->path() + " is not live, so it takes part in no contact");
    c.engine.deliverContact(a, b);
    return true;
  }

 private:
  std::string a_, b_;
};

class AxisStep final : public StepAction {
 public:
  AxisStep(std::string axis, float value, std::optional<double> hold)
      : axis_(std::move(axis)), value_(value), hold_(hold) {}
  std::string describe() const override {
    return "axis " + axis_ + " " + fmt::format("{}", value_) + (hold_ ? " for " + seconds(*hold_) + " s" : "");
  }
  bool poll(StepContext& c) override {
    // The value is set once and the hold counts from this poll, not from the due time, so a step
    // that starts late still holds for its full length. With "for" 0.5 and a first poll at 2.0, it
    // ends once 2.5 is reached.
    if (c.first) {
      c.engine.input().setAxis(axis_, kScenarioSource, value_);
      held_ = c.now();
    }
    // Without a duration the step is done at once, and the next step can run in the same pause.
    return !hold_ || Time::reached(c.now(), held_ + *hold_);
  }
  // A hold with a duration ends with its step; one without stays until another axis step.
  void release(Engine& engine) override {
    // The runner's stop() can call this before the first poll, so it must not rely on poll having
    // run.
    if (hold_) engine.input().setAxis(axis_, kScenarioSource, 0.0f);
  }

 private:
  std::string axis_;
  float value_;
  std::optional<double> hold_;
  double held_ = 0.0;
};

class UntilStep final : public StepAction {
 public:
  UntilStep(std::string path, bool live, std::optional<double> timeout)
      : path_(std::move(path)), live_(live), timeout_(timeout) {}
  std::string describe() const override { return std::string("until ") + path_ + (live_ ? " is live" : " is not live"); }
  bool poll(StepContext& c) override {
    if (c.first) began_ = c.now();
    GameObject* o = c.engine.findPath(path_);
    // A missing object counts as not live, so waiting for "live": false also succeeds when nothing
    // is at the path. This test comes before the timeout, so a change on the very frame that
    // reaches the timeout still passes.
    if ((o && o->live()) == live_) return true;
    // Without a timeout of its own the step waits until the scenario's timeout stops the run.
    if (timeout_ && Time::reached(c.now(), began_ + *timeout_))
      throw StepFailure(path_ + (live_ ? " is not live" : " is still live") + " after " + seconds(*timeout_) + " s");
    return false;
  }

 private:
  std::string path_;
  bool live_;
  std::optional<double> timeout_;
  double began_ = 0.0;
};

class WaitStep final : public StepAction {
 public:
  explicit WaitStep(double s) : seconds_(s) {}
  std::string describe() const override { return "wait " + seconds(seconds_) + " s"; }
  bool poll(StepContext& c) override {
    // Counted from the first poll, so a late start does not shorten the wait.
    if (c.first) began_ = c.now();
    return Time::reached(c.now(), began_ + seconds_);
  }

 private:
  double seconds_;
  double began_ = 0.0;
};

// Looks for a matching line with its unscaled time in [start, start + within], the frame that
// reached `start` included. A step that runs late ("at" behind a slow step) checks the lines
// that already happened.
class ExpectStep final : public StepAction {
 public:
  // `soFar`: the window ends when the step runs, so a check of the whole run ends with it.
  ExpectStep(nlohmann::json pattern, double within, bool present, bool soFar = false)
      : pattern_(std::move(pattern)), within_(within), present_(present), soFar_(soFar) {}

  // Kind and object come first, then the other fields as JSON: {"kind": "a", "object": "b", "n":
  // 3} reads "expect a b n=3".
  std::string describe() const override {
    std::string d = present_ ? "expect" : "expect_not";
    d += " " + kindOf(pattern_);
    if (pattern_.contains("object") && pattern_["object"].is_string()) d += " " + pattern_["object"].get<std::string>();
    for (auto& [k, v] : pattern_.items())
      if (k != "kind" && k != "object") d += " " + k + "=" + v.dump();
    return d;
  }

  // Lines of the kind about the pattern's object: what a match or the failure's nearest line
  // can be.
  std::vector<TraceWatch> traceWatches() const override {
    TraceWatch w{kindOf(pattern_), std::nullopt};
    // An object that is not a text cannot serve as a path, so the watch then covers the kind for
    // every object.
    if (const auto it = pattern_.find("object"); it != pattern_.end() && it->is_string()) w.object = it->get<std::string>();
    return {std::move(w)};
  }

  bool poll(StepContext& c) override {
    // The window is stretched to end now: a step due at 0 and polled at 12 checks 0 to 12 and does
    // not wait for later frames.
    if (soFar_) within_ = std::max(0.0, c.now() - c.start);
    const double from = c.start, to = c.start + within_;
    // The cursor is kept between polls so that each line is looked at once. The runner may have
    // dropped old lines from the book, so the cursor must not fall behind its beginning.
    cursor_ = std::max(cursor_, c.trace.begin());
    for (; cursor_ < c.trace.end(); ++cursor_) {
      const TraceBook::Entry* e = c.trace.at(cursor_);
      // With start 2 and within 0.5, lines from 1.999999 to 2.500001 count. A line outside is
      // passed for good, which works because a window given in seconds does not move between
      // polls.
      if (e->u < from - kTimeTolerance || e->u > to + kTimeTolerance) continue;
      if (!traceLineMatches(pattern_, e->line)) continue;
      // The first match settles either form without waiting for the window to end.
      if (present_) return true;
      throw StepFailure("found at u=" + seconds(e->u) + ": " + e->line.dump());
    }
    // Tested after the scan, so lines from the frame that reaches the end of the window still
    // count. Until then neither form can be decided: a match may yet come.
    if (!Time::reached(c.now(), to)) return false;
    if (!present_) return true;
    std::string why = "no such line at u=" + seconds(from);
    if (within_ > 0) why = "no such line between u=" + seconds(from) + " and u=" + seconds(to);
    if (auto near = nearest(c)) why += "; nearest: " + *near;
    throw StepFailure(why);
  }

 private:
  // The line of the same kind (and object) closest in time to the window, for the message.
  std::optional<std::string> nearest(const StepContext& c) const {
    std::optional<std::string> best;
    double bestGap = 1e300;
    const std::string kind = kindOf(pattern_);
    // Starts at the book's beginning, not at the cursor, since the lines that poll passed over are
    // the ones of interest here.
    for (size_t i = c.trace.begin(); i < c.trace.end(); ++i) {
      const auto& e = *c.trace.at(i);
      if (e.line.value("kind", std::string()) != kind) continue;
      if (pattern_.contains("object") && (!e.line.contains("object") || e.line["object"] != nlohmann::ordered_json(pattern_["object"])))
        continue;
      // The gap is 0 inside the window. For start 10 and within 2, a line at 9.5 has a gap of 0.5
      // and one at 13 a gap of 1, so the first is reported. On a tie the earlier line in the book
      // stays.
      double gap = e.u < c.start ? c.start - e.u : std::max(0.0, e.u - c.start - within_);
      if (gap < bestGap) {
        bestGap = gap;
        best = e.line.dump();
      }
    }
    return best;
  }

  nlohmann::json pattern_;
  double within_;
  bool present_;
  bool soFar_;
  size_t cursor_ = 0;
};

// Used when no reader is registered for drive_to: the scenario can still be read, and fails only
// if the run gets to this step.
class DriveToUnavailable final : public StepAction {
 public:
  explicit DriveToUnavailable(std::string target) : target_(std::move(target)) {}
  std::string describe() const override { return "drive_to " + target_; }
  bool poll(StepContext&) override {
    throw StepFailure("not available: no vehicle controller has registered drive_to in this build");
  }

 private:
  std::string target_;
};

// Keeps an absent key apart from a number, because leaving out "for" or "timeout" has its own
// meaning.
std::optional<double> optionalNumber(const StepArgs& a, const char* key, double min) {
  if (!a.has(key)) return std::nullopt;
  return a.number(key, min);
}

// `key` only labels the error, so it can name an array element such as contact[1].
std::string path(const StepArgs& a, const nlohmann::json& v, const std::string& key) {
  if (!v.is_string() || v.get_ref<const std::string&>().empty()) a.fail(key, "expected an object path");
  return v.get<std::string>();
}

}  // namespace

bool traceLineMatches(const nlohmann::json& pattern, const nlohmann::json& line) { return matches(pattern, line); }
bool traceLineMatches(const nlohmann::json& pattern, const Trace::Line& line) { return matches(pattern, line); }

// Must agree with the branches of readBuiltinStep: parseStep does not recognise a built-in key
// missing here, and one listed without a branch yields no step.
const std::vector<std::string>& builtinStepKeys() {
  static const std::vector<std::string> keys{"press", "contact", "axis",       "drive_to",
                                             "until", "expect",  "expect_not", "wait"};
  return keys;
}

// `key` must be present in the step's JSON, as parseStep ensures, because the branches index it
// without asking.
std::unique_ptr<StepAction> readBuiltinStep(const std::string& key, const StepArgs& a) {
  const nlohmann::json& j = a.json();
  if (key == "press") {
    a.onlyKeys({"press"});
    return std::make_unique<PressStep>(path(a, j["press"], "press"));
  }
  if (key == "contact") {
    a.onlyKeys({"contact"});
    const auto& v = j["contact"];
    if (!v.is_array() || v.size() != 2) a.fail("contact", "expected two object paths");
    std::string first = path(a, v[0], "contact[0]"), second = path(a, v[1], "contact[1]");
    if (first == second) a.fail("contact", "an object cannot touch itself");
    return std::make_unique<ContactStep>(first, second);
  }
  if (key == "axis") {
    a.onlyKeys({"axis", "value", "for"});
    std::string axis = a.text("axis");
    if (axis != "Horizontal" && axis != "Vertical") a.fail("axis", "expected \"Horizontal\" or \"Vertical\"");
    double value = a.number("value");
    if (value < -1.0 || value > 1.0) a.fail("value", "must be between -1 and 1");
    std::optional<double> hold = optionalNumber(a, "for", 0.0);
    // The minimum of 0 lets 0 itself through, so it is refused here.
    if (hold && *hold <= 0.0) a.fail("for", "must be more than 0 seconds");
    return std::make_unique<AxisStep>(axis, static_cast<float>(value), hold);
  }
  if (key == "drive_to") {
    a.onlyKeys({"drive_to", "radius", "timeout"});
    std::string target = path(a, j["drive_to"], "drive_to");
    // Called for their checks alone: a bad radius or timeout is reported on reading, though the
    // step uses neither.
    optionalNumber(a, "radius", 0.0);
    optionalNumber(a, "timeout", 0.0);
    return std::make_unique<DriveToUnavailable>(target);
  }
  if (key == "until") {
    a.onlyKeys({"until", "live", "timeout"});
    bool live = true;
    if (a.has("live")) {
      if (!j["live"].is_boolean()) a.fail("live", "expected true or false");
      live = j["live"].get<bool>();
    }
    std::optional<double> timeout = optionalNumber(a, "timeout", 0.0);
    if (timeout && *timeout <= 0.0) a.fail("timeout", "must be more than 0 seconds");
    return std::make_unique<UntilStep>(path(a, j["until"], "until"), live, timeout);
  }
  if (key == "expect" || key == "expect_not") {
    a.onlyKeys({key.c_str(), "within"});
    const auto& p = j[key];
    if (!p.is_object()) a.fail(key, "expected an object of trace fields to match");
    // The kind is required because traceWatches and the nearest-line message narrow their search
    // by it.
    if (!p.contains("kind") || !p["kind"].is_string()) a.fail(key + ".kind", "expected the trace kind (a text)");
    if (a.has("within") && j["within"].is_string()) {
      if (j["within"].get_ref<const std::string&>() != "so_far") a.fail("within", "expected seconds or \"so_far\"");
      return std::make_unique<ExpectStep>(p, 0.0, key == "expect", true);
    }
    // Without "within" the window is the single moment the step is due.
    return std::make_unique<ExpectStep>(p, a.number("within", 0.0, 0.0), key == "expect");
  }
  if (key == "wait") {
    a.onlyKeys({"wait"});
    // With two arguments the second is the minimum, not a fallback, so the key's value must be a
    // number of at least 0.
    return std::make_unique<WaitStep>(a.number("wait", 0.0));
  }
  // parseStep turns this into an error that names the key.
  return nullptr;
}

}  // namespace rc
