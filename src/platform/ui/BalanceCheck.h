#pragma once
// Shows, before anything is pressed, whether a stored balance covers the number a label shows:
// `enough` is shown while the store's `key` holds at least that number, `lacking` while it holds
// less; with no number in the label both are hidden. It follows the label and the store every
// frame, so whatever writes them needs no binding to it.
#include <string>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace rc {

class BalanceCheck : public Script {
 public:
  std::string key;
  Ref<Text> price;
  SceneObjectRef enough;
  SceneObjectRef lacking;

  void onStart() override { onFrame(); }
  void onFrame() override;

  static void reflect(ClassInfo<BalanceCheck>& c);
};

}  // namespace rc
