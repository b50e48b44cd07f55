/*
 * Runs the vehicle shop around one shared index. Left and Right move _index, Buy turns stored
 * balance into ownership, and all three end in SetVehicle, which redraws price, buttons, lock and
 * model. Ownership and balance are read from the store each time, so whatever changes them must
 * write the store before SetVehicle runs.
 */
#include "garage/Garage.h"

#include <algorithm>
#include <string>

#include "gamebase/StoreKeys.h"
#include "platform/core/Engine.h"
#include "platform/core/Fault.h"
#include "platform/core/SettingsStore.h"

namespace game {

int32_t Garage::_index = 0;

RC_SCRIPT(Garage);

void Garage::reflect(rc::ClassInfo<Garage>& c) {
  c.field("Panel", &Garage::Panel)
      .field("Vehicle", &Garage::Vehicle)
      .field("VehiclePrice", &Garage::VehiclePrice)
      .field("buyButton", &Garage::buyButton)
      .field("selectButton", &Garage::selectButton)
      .field("BtnLeft", &Garage::BtnLeft)
      .field("BtnRight", &Garage::BtnRight)
      .field("buypanl", &Garage::buypanl)
      .field("lowpanal", &Garage::lowpanal)
      .field("lockimage", &Garage::lockimage)
      .field("totalCoins", &Garage::totalCoins)
      .field("price", &Garage::price);
  c.method("Left", &Garage::Left)
      .method("Right", &Garage::Right)
      .method("Buy", &Garage::Buy)
      .method("Ok", &Garage::Ok)
      .method("SelectVehicle", &Garage::SelectVehicle)
      .method("Back", &Garage::Back)
      .method("SetVehicle", &Garage::SetVehicle);
}

void Garage::resetClassState() { _index = 0; }

void Garage::onStart() {
  engine().keepScreenAwake(true);
  setTimeScale(1.0f);
  _index = 0;
  // Vehicle 0 is owned from the start; this has to be stored before SetVehicle looks it up below.
  store().setInt(keys::vehicle(0), 1);
  totalCoins->setText(std::to_string(store().getInt(keys::kTotalCash)));
  // The general unlock is copied into each vehicle's own key, because owned() looks at those keys
  // alone.
  if (store().getInt(keys::kUnlockAllCars) == 1)
    for (int32_t n = 0; n < Vehicle.size(); ++n) store().setInt(keys::vehicle(n), 1);
  SetVehicle();
}

void Garage::SetVehicle() {
  if (owned(_index)) {
    price->setText("0");
    buyButton->setActive(false);
    selectButton->setActive(true);
    lockimage->setActive(false);
  } else {
    // The price is looked up only for a vehicle not yet owned, so a missing price entry does not
    // matter for an owned one.
    price->setText(std::to_string(priceOf(_index)));
    buyButton->setActive(true);
    selectButton->setActive(false);
    lockimage->setActive(true);
  }
  totalCoins->setText(std::to_string(store().getInt(keys::kTotalCash)));
  // Switching all models off first means the previously shown index need not be known.
  DisableAllVehicles();
  Vehicle[_index]->setActive(true);
}

// Index 1 and 3 are fixed positions of the arrows, whatever the number of vehicles.
void Garage::Left() {
  // The index stops at 0 and does not wrap round to the last vehicle.
  if (_index > 0) --_index;
  if (_index == 0) BtnLeft->setActive(false);
  if (_index == 1) BtnRight->setActive(true);
  SetVehicle();
}

void Garage::Right() {
  // Stops at the last entry: with 4 vehicles, index 3 stays 3.
  if (_index < Vehicle.size() - 1) ++_index;
  if (_index == 1) BtnLeft->setActive(true);
  if (_index == 3) BtnRight->setActive(false);
  SetVehicle();
}

void Garage::Buy() {
  if (!owned(_index)) {
    const int32_t cost = priceOf(_index);
    // A price equal to the balance is accepted and leaves 0. When the balance is too small, the
    // shortage panel opens and the store stays untouched.
    if (store().getInt(keys::kTotalCash) < cost) {
      Panel[1]->setActive(true);
    } else {
      // In 64 bits: a negative price in the scene must not overflow the balance (docs/decisions.md).
      const int64_t left = int64_t{store().getInt(keys::kTotalCash)} - cost;
      // The check above keeps the result from going below 0, so only the upper end needs a limit:
      // a balance of 2147483600 with a price of -100 gives 2147483700, which is stored as
      // 2147483647.
      store().setInt(keys::kTotalCash, static_cast<int32_t>(std::min<int64_t>(left, INT32_MAX)));
      store().setInt(keys::vehicle(_index), 1);
    }
  }
  // Redraws after a refusal as well; after a purchase this swaps the buy button for the select
  // button.
  SetVehicle();
}

void Garage::Ok() {
  buypanl->setActive(false);
  lowpanal->setActive(false);
}

void Garage::SelectVehicle() { loadScene("LevelS"); }

void Garage::Back() { loadScene("MainMenu"); }

void Garage::DisableAllVehicles() {
  for (auto& v : Vehicle) v->setActive(false);
}

bool Garage::owned(int32_t index) const { return store().getInt(keys::vehicle(index)) == 1; }

// Prices belong to vehicles by index. An index without a price raises a fault instead of reading
// past the end of the list.
int32_t Garage::priceOf(int32_t index) const {
  if (index < 0 || index >= static_cast<int32_t>(VehiclePrice.size()))
    rc::raiseFault("VehiclePrice[" + std::to_string(index) + "] is outside the list of " +
                   std::to_string(VehiclePrice.size()) + " entries");
  return VehiclePrice[static_cast<size_t>(index)];
}

}  // namespace game
