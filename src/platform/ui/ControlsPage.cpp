/*
 * Pages through the engine's control bindings and rebinds them one slot at a time. A press on a
 * row's button reaches change(), which turns row and column into a BindingSlot through slotAt()
 * and starts or stops listening on it. The outcome arrives later: onFrame() drains the bindings'
 * answers into the notice, then show() redraws the rows from the bindings' current state. The page
 * itself keeps just the page number and the widgets' original looks, and it copes with an engine
 * that has no ControlBindings.
 */
#include "platform/ui/ControlsPage.h"

#include <algorithm>

#include "platform/core/Engine.h"
#include "platform/core/GameObject.h"
#include "platform/core/Utf8.h"

namespace rc {

RC_SCRIPT(ControlsPage);
RC_SCRIPT(ControlRow);

void ControlsPage::reflect(ClassInfo<ControlsPage>& c) {
  c.field("rows", &ControlsPage::rows)
      .field("status", &ControlsPage::status)
      .field("hint", &ControlsPage::hint)
      .field("pageLabel", &ControlsPage::pageLabel)
      .field("prev", &ControlsPage::prev)
      .field("next", &ControlsPage::next)
      .field("notice", &ControlsPage::notice);
  c.method("Prev", &ControlsPage::Prev)
      .method("Next", &ControlsPage::Next)
      .method("RestoreKeys", &ControlsPage::RestoreKeys)
      .method("RestorePad", &ControlsPage::RestorePad);
}

void ControlRow::reflect(ClassInfo<ControlRow>& c) {
  c.field("page", &ControlRow::page)
      .field("index", &ControlRow::index)
      .field("caption", &ControlRow::caption)
      .field("slots", &ControlRow::slots);
  c.method("Change", &ControlRow::Change);
}

namespace {

constexpr Color kListenImage{0.949f, 0.718f, 0.02f, 1.0f};  // the screen's yellow
constexpr Color kListenText{0.118f, 0.125f, 0.141f, 1.0f};

const char* deviceWord(BindDevice d) { return d == BindDevice::Keyboard ? "key" : "button"; }

// Without font metrics here: shrinks a label whose letters would not fit its box's width
// (regular DejaVu Sans averages well under 0.62 em a letter).
float fittedSize(const std::string& text, float width, float size) {
  // Counts decoded characters, not bytes, so the ellipsis in a prompt counts once. With 16 units
  // kept free, 20 letters in a box 160 wide give 144 / 12.4, about 11.6; the result never exceeds
  // the size passed in. Empty text returns early to avoid dividing by zero.
  const size_t letters = decodeUtf8(text).size();
  if (letters == 0) return size;
  return std::min(size, (width - 16.0f) / (0.62f * static_cast<float>(letters)));
}

}  // namespace

ControlBindings* ControlsPage::bindings() const { return engine().findSystem<ControlBindings>(); }

bool ControlsPage::slotAt(const ControlBindings& b, int row, int column, BindingSlot& out) const {
  if (row < 0 || row >= rows.size() || column < 0) return false;
  // Actions run on from page to page: with 8 rows, row 2 of page 1 is action 10. Columns run
  // through the keyboard's slots first, so with 2 of those, column 3 is controller slot 1. `out`
  // may be filled in even when the result is false, so use it only on true.
  const size_t action = static_cast<size_t>(page_) * static_cast<size_t>(rows.size()) + static_cast<size_t>(row);
  if (action >= b.actionCount()) return false;
  const int keys = b.slots(BindDevice::Keyboard);
  out.action = action;
  out.device = column < keys ? BindDevice::Keyboard : BindDevice::Controller;
  out.slot = column < keys ? column : column - keys;
  return out.slot < b.slots(out.device);
}

void ControlsPage::change(int row, int column) {
  ControlBindings* b = bindings();
  BindingSlot at;
  if (!b || !slotAt(*b, row, column, at)) return;
  if (const auto now = b->listening(); now && *now == at) {
    b->stopListening();  // a second press on the slot listening
  } else if (!b->canListen(at.device)) {
    // Another slot may still be listening; it is ended before the refusal is shown.
    b->stopListening();
    say(at.device == BindDevice::Keyboard ? "Changing keys needs a keyboard"
                                          : "Connect a controller to change its buttons",
        "refuse");
  } else {
    b->listen(at);
    log("controls: listening for " + b->actionLabel(at.action) + " " + deviceWord(at.device) + " " +
        std::to_string(at.slot + 1));
  }
  show();
}

void ControlsPage::Prev() {
  if (ControlBindings* b = bindings()) b->stopListening();
  page_ = std::max(0, page_ - 1);
  show();
}

void ControlsPage::Next() {
  if (ControlBindings* b = bindings()) b->stopListening();
  // Raised without a limit here; show() clamps it, so a press on the last page stays there.
  ++page_;
  show();
}

void ControlsPage::restore(BindDevice device) {
  ControlBindings* b = bindings();
  if (!b) return;
  b->restoreDefaults(device);
  say(device == BindDevice::Keyboard ? "Keys back to their defaults" : "Controller buttons back to their defaults", "");
  show();
}

void ControlsPage::onDisable() {
  if (ControlBindings* b = bindings()) b->stopListening();
}

void ControlsPage::answer(const BindingAnswer& a) {
  switch (a.kind) {
    case BindingAnswer::Kind::Swapped: say("Swapped with " + a.detail, ""); break;
    case BindingAnswer::Kind::Reserved: say(a.detail + " is the game's own key", "refuse"); break;
    // These two need no notice: the slot's label, redrawn by show() right after, already tells the
    // outcome.
    case BindingAnswer::Kind::Bound:
    case BindingAnswer::Kind::Cancelled: break;
  }
}

void ControlsPage::say(const std::string& text, const char* clip) {
  notice->text = text;
  notice->clip = clip;
  notice->Show();
}

void ControlsPage::onFrame() {
  if (ControlBindings* b = bindings())
    while (const auto a = b->takeAnswer()) answer(*a);
  show();
}

void ControlsPage::show() {
  const ControlBindings* b = bindings();
  const size_t count = b ? b->actionCount() : 0;
  const size_t perPage = static_cast<size_t>(std::max(1, rows.size()));
  // Rounds up, so 17 actions at 8 a page make 3 pages; with no actions there is still one page,
  // which keeps the clamp's range valid.
  const int pages = static_cast<int>(std::max<size_t>(1, (count + perPage - 1) / perPage));
  // Must come before the slotAt() calls below, which build an unsigned action index from page_.
  page_ = std::clamp(page_, 0, pages - 1);
  BindingSlot listening;
  bool anyListening = false;
  if (b)
    if (const auto now = b->listening()) {
      listening = *now;
      anyListening = true;
    }

  // The first pass records each slot button's own colours and size, before anything is repainted.
  // `look` numbers the buttons across all rows and advances in the loop header, so the `continue`s
  // below cannot shift it against looks_.
  bool firstLook = looks_.empty();
  size_t look = 0;
  for (int r = 0; r < rows.size(); ++r) {
    GameObject& rowObject = *rows[r];
    ControlRow& row = rowObject.require<ControlRow>();
    BindingSlot first;
    const bool used = b && slotAt(*b, r, 0, first);
    if (rowObject.activeSelf() != used) rowObject.setActive(used);
    for (int col = 0; col < row.slots.size(); ++col, ++look) {
      GameObject& button = *row.slots[col];
      Image* image = button.get<Image>();
      GameObject* labelObject = button.findChild("Label");
      Text* label = labelObject ? labelObject->get<Text>() : nullptr;
      // Recorded ahead of the skip for unused rows, because a row hidden on this page may be
      // filled on another and needs its entry then.
      if (firstLook) looks_.push_back({image ? image->color : Color(1.0f), label ? label->color : Color(1.0f), label ? label->fontSize : 18.0f});
      if (!used) continue;
      BindingSlot at;
      const bool shown = slotAt(*b, r, col, at);
      if (button.activeSelf() != shown) button.setActive(shown);
      if (!shown || !label) continue;
      const bool listens = anyListening && listening == at;
      const std::string text = listens ? (at.device == BindDevice::Keyboard ? "Press a key\u2026" : "Press a button\u2026")
                                       : b->bindingName(at);
      if (label->text() != text) {
        label->setText(text);
        const UIRect* rect = button.get<UIRect>();
        // Fitted from the recorded size, not the current one; otherwise a label shrunk for a long
        // name would stay small when a short one follows.
        label->fontSize = fittedSize(text, rect ? rect->size.x : 160.0f, looks_[look].size);
      }
      if (image) image->color = listens ? kListenImage : looks_[look].image;
      label->color = listens ? kListenText : looks_[look].text;
    }
    if (firstLook) captionSizes_.push_back(row.caption->fontSize);
    // `used` is true only when the bindings exist and slotAt() filled `first`, so it has to be
    // tested before either is read.
    if (used && row.caption->text() != b->actionLabel(first.action)) {
      Text& caption = *row.caption;
      caption.setText(b->actionLabel(first.action));
      const UIRect* rect = caption.object().get<UIRect>();
      caption.fontSize = fittedSize(caption.text(), rect ? rect->size.x : 290.0f, captionSizes_[static_cast<size_t>(r)]);
    }
  }

  std::string line = hint;
  if (!b) {
    line = "No keys or buttons to set here";
  } else if (anyListening) {
    line = std::string(listening.device == BindDevice::Keyboard ? "Press the new key" : "Press the new controller button") +
           " for " + b->actionLabel(listening.action) + " (Esc cancels)";
  }
  if (status->text() != line) status->setText(line);
  const std::string pageText = std::to_string(page_ + 1) + " / " + std::to_string(pages);
  if (pageLabel->text() != pageText) pageLabel->setText(pageText);
  // Paging only where there is more than one page.
  for (GameObject* o : {&prev->object(), &next->object(), &pageLabel->object()})
    if (o->activeSelf() != (pages > 1)) o->setActive(pages > 1);
  prev->setInteractable(page_ > 0);
  next->setInteractable(page_ + 1 < pages);
}

}  // namespace rc
