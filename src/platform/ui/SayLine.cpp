/*
 * Logs the text on each enable; an empty text logs nothing.
 */
#include "platform/ui/SayLine.h"

namespace rc {

RC_SCRIPT(SayLine);

void SayLine::reflect(ClassInfo<SayLine>& c) { c.field("text", &SayLine::text); }

void SayLine::onEnable() {
  if (!text.empty()) log("say: " + text);
}

}  // namespace rc
