#pragma once
// The vehicle shop screen: two arrows step through the vehicles, a locked one can be bought
// with the stored balance, an owned one selected. Ownership and balance live in the store.
#include <cstdint>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Reflect.h"
#include "platform/core/Script.h"

namespace game {

class Garage : public rc::Script {
 public:
  rc::ObjectList Panel;  // entry 1: the shortage panel
  rc::ObjectList Vehicle;
  std::vector<int32_t> VehiclePrice;
  rc::SceneObjectRef buyButton;
  rc::SceneObjectRef selectButton;
  rc::SceneObjectRef BtnLeft;
  rc::SceneObjectRef BtnRight;
  rc::SceneObjectRef buypanl;
  rc::SceneObjectRef lowpanal;
  rc::SceneObjectRef lockimage;
  rc::Ref<rc::Text> totalCoins;
  rc::Ref<rc::Text> price;

  // The vehicle on show; kept across scene loads, reset by every garage start.
  static int32_t _index;

  void onStart() override;
  void Left();
  void Right();
  void Buy();
  void Ok();
  void SelectVehicle();
  void Back();
  void SetVehicle();

  static void reflect(rc::ClassInfo<Garage>& c);
  static void resetClassState();

 private:
  void DisableAllVehicles();
  bool owned(int32_t index) const;
  int32_t priceOf(int32_t index) const;
};

}  // namespace game
