#pragma once
// The controls page of the settings screen: a row for every action the engine's bindings have
// (ControlBindings), one page of rows at a time, each slot a button that changes it.
//
// `ControlsPage`, on the page's panel: `rows` are one page's rows (each carrying a ControlRow);
// page p shows the actions from p × rows on, and the rows past the last action are hidden. Every
// frame it writes each row's caption and slot labels, marks the slot listening ("Press a key…",
// "Press a button…"), says in `status` what a press will do (`hint` when nothing listens),
// numbers the page in `pageLabel` and lets `prev` / `next` take a press only when there is a
// page that way. What listening came to shows in `notice` ("Swapped with Accelerate", a key the
// game keeps, no device to listen to). Paging, restoring and leaving the page end listening.
//
// `ControlRow`, on a row: `Change(column)` is its slot buttons' press; the columns are the
// keyboard's slots, then the controller's. `slots` are those buttons in that order, each with
// a child "Label" text; `caption` shows the action.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/ControlBindings.h"
#include "platform/core/Reflect.h"
#include "platform/core/Ref.h"
#include "platform/core/Script.h"
#include "platform/ui/Notice.h"

namespace rc {

class ControlsPage : public Script {
 public:
  ObjectList rows;
  Ref<Text> status;
  std::string hint;
  Ref<Text> pageLabel;
  Ref<Button> prev;
  Ref<Button> next;
  Ref<Notice> notice;

  void Prev();
  void Next();
  void RestoreKeys() { restore(BindDevice::Keyboard); }
  void RestorePad() { restore(BindDevice::Controller); }
  // A slot button of the row `row` places down this page.
  void change(int row, int column);

  void onStart() override { onFrame(); }
  void onFrame() override;
  void onDisable() override;

  static void reflect(ClassInfo<ControlsPage>& c);

 private:
  ControlBindings* bindings() const;
  // The slot a row's column stands for on this page; false past the last action or slot.
  bool slotAt(const ControlBindings& b, int row, int column, BindingSlot& out) const;
  void restore(BindDevice device);
  void answer(const BindingAnswer& a);
  void say(const std::string& text, const char* clip);
  void show();

  int page_ = 0;
  struct Look {
    Color image, text;
    float size;
  };
  std::vector<Look> looks_;  // each slot button's own colours, row by row
  std::vector<float> captionSizes_;
};

class ControlRow : public Script {
 public:
  Ref<ControlsPage> page;
  int32_t index = 0;
  Ref<Text> caption;
  ObjectList slots;

  void Change(int32_t column) { page->change(index, column); }

  static void reflect(ClassInfo<ControlRow>& c);
};

}  // namespace rc
