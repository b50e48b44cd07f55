/*
 * Replays the label's own text as typing. onEnable moves the text into word and starts TypeText,
 * which appends one 16-bit unit per letterPause.
 */
#include "garage/AutoTypeText.h"

#include "gamebase/StoreKeys.h"
#include "garage/Utf16.h"
#include "platform/core/SettingsStore.h"

namespace game {

RC_SCRIPT(AutoTypeText);

void AutoTypeText::reflect(rc::ClassInfo<AutoTypeText>& c) {
  c.field("letterPause", &AutoTypeText::letterPause)
      .field("sound", &AutoTypeText::sound)
      .field("music", &AutoTypeText::music);
}

void AutoTypeText::onEnable() {
  // Read before the label is emptied, because TypeText works from this copy alone.
  word = label().text();
  label().setText("");
  startSequence(TypeText());
}

void AutoTypeText::onDisable() { label().setText(""); }

rc::TimedSequence AutoTypeText::TypeText() {
  music = true;
  const std::u16string units = toUtf16(word);
  for (size_t i = 0; i < units.size(); ++i) {
    // Read the label anew: text another writer put there meanwhile stays in front.
    rc::Text& text = label();
    text.setText(text.text() + utf8ForUnit(units, i));
    // The setting is read again for each unit, so a change takes effect in the middle of a text.
    if (store().getInt(keys::kMusic) == 0 && !sound.empty())
      object().require<rc::AudioSource>().playOneShot(sound, 1.0f);
    co_await rc::Wait(letterPause);
  }
}

rc::Text& AutoTypeText::label() const { return object().require<rc::Text>(); }

}  // namespace game
