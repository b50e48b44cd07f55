/*
 * Each frame the label's text is parsed as a number and compared with the stored value, and two
 * objects are switched to match; no result is kept between frames.
 */
#include "platform/ui/BalanceCheck.h"

#include <charconv>
#include <optional>

#include "platform/core/SettingsStore.h"

namespace rc {

RC_SCRIPT(BalanceCheck);

void BalanceCheck::reflect(ClassInfo<BalanceCheck>& c) {
  c.field("key", &BalanceCheck::key)
      .field("price", &BalanceCheck::price)
      .field("enough", &BalanceCheck::enough)
      .field("lacking", &BalanceCheck::lacking);
}

namespace {
std::optional<int64_t> wholeNumber(const std::string& s) {
  int64_t v = 0;
  const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  // The end check refuses trailing characters: "250" gives 250, while "1,000" stops at the comma
  // and gives nothing.
  if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
  return v;
}

void show(GameObject& o, bool on) {
  if (o.activeSelf() != on) o.setActive(on);
}
}  // namespace

void BalanceCheck::onFrame() {
  const std::optional<int64_t> cost = wholeNumber(price->text());
  const bool covered = cost && store().getInt(key) >= *cost;
  show(*enough, cost && covered);
  show(*lacking, cost && !covered);
}

}  // namespace rc
