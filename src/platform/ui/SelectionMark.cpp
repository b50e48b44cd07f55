/*
 * Switches the other marks off before touching the chosen one, so an index outside the list has
 * already cleared the row when it faults.
 */
#include "platform/ui/SelectionMark.h"

#include "platform/core/GameObject.h"

namespace rc {

RC_SCRIPT(SelectionMark);

void SelectionMark::reflect(ClassInfo<SelectionMark>& c) {
  c.field("marks", &SelectionMark::marks).method("Select", &SelectionMark::Select);
}

void SelectionMark::Select(int32_t index) {
  for (int32_t i = 0; i < marks.size(); ++i)
    if (i != index) marks[i]->setActive(false);
  marks[index]->setActive(true);
}

}  // namespace rc
