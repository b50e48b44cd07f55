/*
 * Applies the text-size and palette settings to a label and a shape. Both scripts save the loaded
 * look in `onStart`, read the setting again when the store's revision moves, and write to the
 * component only when it differs from the wanted value.
 */
#include "platform/ui/ReadingAids.h"

#include <cmath>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/PlayerSettings.h"
#include "platform/core/SettingsStore.h"
#include "platform/core/Utf8.h"

namespace rc {

RC_SCRIPT(TextScale);
RC_SCRIPT(MarkerColour);

void TextScale::reflect(ClassInfo<TextScale>&) {}

void MarkerColour::reflect(ClassInfo<MarkerColour>& c) { c.field("safe", &MarkerColour::safe); }

float textScale(Engine& engine) {
  static constexpr float kFactors[] = {1.0f, 1.1f, 1.2f};
  // The setting indexes the table directly, so it must be 0, 1 or 2.
  return kFactors[readSetting(engine.store(), &engine.log(), settingKeys::kTextSize)];
}

void TextScale::onStart() {
  // Must come before `onFrame` overwrites the size. Later sizes start from this base, so steps do
  // not compound: 20 becomes 24 at 1.2 and 20 again at 1.0.
  base_ = object().require<Text>().fontSize;
  onFrame();
}

// Components stay with their object for its life, so the label is looked up once; the setting
// is read again only when the store changed.
void TextScale::onFrame() {
  if (!text_) text_ = &object().require<Text>();
  Text& text = *text_;
  // `shown_` forces the first read even if the store's revision is still 0.
  if (const uint64_t revision = store().revision(); revision != revision_ || !shown_) {
    size_ = base_ * textScale(engine());
    revision_ = revision;
  }
  const float size = size_;
  if (text.fontSize == size && shown_) return;
  shown_ = true;
  text.fontSize = size;
  Trace& t = engine().trace();
  if (t.on("textSize", &object())) t.emit("textSize", &object(), {{"value", size}});
}

void MarkerColour::onStart() {
  standard_ = object().require<Shape>().color;
  safe_ = standard_;
  bool ok = safe.size() == 7 && safe[0] == '#';
  // Stops at the first bad digit. "#ff8000" gives 255, 128 and 0, each divided by 255; alpha stays
  // that of the loaded colour.
  for (int i = 0; ok && i < 3; ++i) {
    const int hi = hexDigit(safe[1 + i * 2]), lo = hexDigit(safe[2 + i * 2]);
    ok = hi >= 0 && lo >= 0;
    safe_[i] = static_cast<float>(hi * 16 + lo) / 255.0f;
  }
  if (!ok) {
    // Channels before the bad digit may already be overwritten, so the whole colour is restored.
    safe_ = standard_;
    log("MarkerColour: \"" + safe + "\" is no colour \"#rrggbb\"; the marker keeps its own");
  }
  onFrame();
}

void MarkerColour::onFrame() {
  if (const uint64_t revision = store().revision(); revision != revision_ || !shown_) {
    colourSafe_ = readSetting(store(), &engine().log(), settingKeys::kPalette) == 1;
    revision_ = revision;
  }
  const bool colourSafe = colourSafe_;
  if (!shape_) shape_ = &object().require<Shape>();
  Shape& shape = *shape_;
  const Color want = colourSafe ? safe_ : standard_;
  if (shape.color == want && shown_) return;
  shown_ = true;
  shape.color = want;
  Trace& t = engine().trace();
  if (!t.on("colour", &object())) return;
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex = "#";
  for (int i = 0; i < 3; ++i) {
    // Rounds because a channel read from 128 may come back slightly below it; 128 then splits into
    // 8 and 0, written "80".
    const int v = static_cast<int>(std::lround(want[i] * 255.0f));
    hex += kHex[v / 16];
    hex += kHex[v % 16];
  }
  t.emit("colour", &object(), {{"value", hex}});
}

}  // namespace rc
