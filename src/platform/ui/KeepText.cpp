/*
 * Records the label's text on the first enable and writes it back on later ones if it differs.
 */
#include "platform/ui/KeepText.h"

#include "platform/core/Components.h"

namespace rc {

RC_SCRIPT(KeepText);

void KeepText::reflect(ClassInfo<KeepText>&) {}

void KeepText::onEnable() {
  Text& label = object().require<Text>();
  if (!kept_) {
    text_ = label.text();
    kept_ = true;
  } else if (label.text() != text_) {
    label.setText(text_);
  }
}

}  // namespace rc
