// The driving controls: keyboard, game controller and the two on-screen layers feed the same
// axes, so a press or a drag steers the truck exactly as the keys do.
#include <cmath>

#include "platform/core/Input.h"
#include "platform/core/SettingsStore.h"
#include "platform/vehicle/VehicleFixture.h"

namespace rc::testing {
namespace {

class ControlsTest : public VehicleTest {
 protected:
  // Steering is the wheel angle in degrees at the end of the hold; moved is the way covered since
  // the hold began.
  struct Drive {
    float steering;
    Vec3 moved;
  };
  // A fresh truck at the origin, the controls given by `hold` for 2 s, then let go.
  Drive drive(const std::function<void()>& hold) {
    GameObject& t = truck();
    // The truck settles before its start is noted, so the drop onto its wheels does not count as
    // movement.
    run(1.0);
    const Vec3 from = t.position();
    hold();
    run(2.0);
    // Taken while the controls are still held and the truck still exists; both end in the next
    // lines.
    const Drive d{t.require<Vehicle>().state.steering, t.position() - from};
    layer.controls.releaseAll();
    engine.destroy(t);
    // A frame passes between the destroy and the next truck, which is placed at the same spot.
    engine.step(kFrame);
    return d;
  }
  float axis(const char* name) { return engine.input().axisRaw(name); }
};

TEST_F(ControlsTest, TouchButtonsAndTheWheelSteerAsTheKeyboardDoes) {
  const Drive keys = drive([&] {
    layer.controls.keyDown("Right");
    layer.controls.keyDown("Up");
  });
  const Drive buttons = drive([&] {
    layer.controls.pressButton(TouchButton::Right, true);
    layer.controls.pressButton(TouchButton::Accelerate, true);
  });
  // The mode has to change before the drag, because the wheel is ignored while touch buttons are
  // in use. The accelerate pedal works in both modes.
  setControlMode(engine, ControlMode::SteeringWheel);
  const Drive wheel = drive([&] {
    layer.controls.wheelDrag(VehicleControls::kWheelLock);  // full lock to the right
    layer.controls.pressButton(TouchButton::Accelerate, true);
  });
  // Without these two checks, three trucks that all stood still would pass the comparison below.
  EXPECT_GT(keys.moved.x, 1.0f);  // it did turn right on the way
  EXPECT_GT(glm::length(keys.moved), 5.0f);
  for (const Drive& d : {buttons, wheel}) {
    EXPECT_NEAR(d.steering, keys.steering, 1e-3f);
    EXPECT_NEAR(glm::length(d.moved - keys.moved), 0.0f, 1e-3f);
  }
}

TEST_F(ControlsTest, EachOnScreenLayerAnswersOnlyInItsMode) {
  // Touch buttons: the wheel does nothing.
  layer.controls.wheelDrag(90.0f);
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  layer.controls.pressButton(TouchButton::Left, true);
  EXPECT_EQ(axis("Horizontal"), -1.0f);
  layer.controls.pressButton(TouchButton::Brake, true);
  EXPECT_EQ(axis("Vertical"), -1.0f);

  // The switch to the wheel lets go of the buttons that went away; the pedals stay held.
  setControlMode(engine, ControlMode::SteeringWheel);
  // The mode change reaches the held buttons in this step: Left is dropped, Brake is kept.
  engine.step(kFrame);
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_FALSE(layer.controls.held(TouchButton::Left));
  EXPECT_EQ(axis("Vertical"), -1.0f);
  layer.controls.pressButton(TouchButton::Right, true);
  EXPECT_EQ(axis("Horizontal"), 0.0f);

  // Half a turn of the wheel is half the lock; let go, it springs back at its rate.
  layer.controls.wheelDrag(90.0f);
  // The lock is 180 degrees to a side, so 90 / 180 = 0.5.
  EXPECT_FLOAT_EQ(axis("Horizontal"), 0.5f);
  // This goes far past the lock. The angle is held at -180, which is where the spring-back below
  // starts from.
  layer.controls.wheelDrag(-400.0f);
  EXPECT_FLOAT_EQ(axis("Horizontal"), -1.0f);
  layer.controls.wheelRelease();
  engine.step(0.1);
  EXPECT_NEAR(layer.controls.wheelAngle(), -180.0f + VehicleControls::kWheelReturnRate * 0.1f, 1e-3f);
  run(0.5);
  // Exactly zero: the return stops at the centre and does not swing past it.
  EXPECT_EQ(layer.controls.wheelAngle(), 0.0f);
  EXPECT_EQ(axis("Horizontal"), 0.0f);
}

TEST_F(ControlsTest, TheStrongestSourceWins) {
  struct Case {
    const char* what;
    std::function<void()> give;
    float horizontal, vertical, handbrake;
  };
  VehicleControls& c = layer.controls;
  const Case cases[] = {
      {"WASD", [&] { c.keyDown("A"); c.keyDown("W"); c.keyDown("Space"); }, -1.0f, 1.0f, 1.0f},
      {"both left keys, one let go", [&] { c.keyDown("A"); c.keyDown("Left"); c.keyUp("A"); }, -1.0f, 0.0f, 0.0f},
      {"left and right cancel", [&] { c.keyDown("Left"); c.keyDown("D"); }, 0.0f, 0.0f, 0.0f},
      {"stick at rest in its dead zone", [&] { c.controllerStick(0.1f, -0.12f); }, 0.0f, 0.0f, 0.0f},
      {"stick fully over", [&] { c.controllerStick(1.0f, -1.0f); }, 1.0f, -1.0f, 0.0f},
      {"triggers beat a softer stick", [&] { c.controllerStick(0.0f, 0.5f); c.controllerTriggers(0.0f, 1.0f); }, 0.0f, -1.0f, 0.0f},
      {"a full key over a half stick", [&] { c.controllerStick(0.6f, 0.0f); c.keyDown("Left"); }, -1.0f, 0.0f, 0.0f},
      {"pad handbrake, then the pad is lost", [&] { c.controllerHandbrake(true); c.controllerStick(1.0f, 1.0f); c.controllerLost(); }, 0.0f, 0.0f, 0.0f},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    k.give();
    EXPECT_NEAR(axis("Horizontal"), k.horizontal, 1e-6f);
    EXPECT_NEAR(axis("Vertical"), k.vertical, 1e-6f);
    EXPECT_EQ(axis(kHandbrakeAxis), k.handbrake);
    // Rows are independent; a key left held here would leak into the next row.
    c.releaseAll();
  }
  // The return value tells whether the key belongs to the driving controls.
  EXPECT_FALSE(c.keyDown("P"));  // not a driving key
  EXPECT_TRUE(c.keyDown("Q"));
  EXPECT_NEAR(axis("Orbit"), -1.0f, 1e-6f) << "Q swings the camera left";
}

TEST_F(ControlsTest, WithTheToggleSettingAPressSwitchesAccelerateOnAndTheNextOff) {
  VehicleControls& c = layer.controls;
  engine.store().setInt("Set.ToggleAccelerate", 1);
  struct Step {
    const char* what;
    std::function<void()> give;
    float vertical;
  };
  // Unlike a plain table of cases, these steps build on each other, so their order matters. The
  // second keyDown of Up must be ignored as a repeat: the first switched accelerate off, and
  // counting the second would switch it on again.
  const Step steps[] = {
      {"W pressed", [&] { c.keyDown("W"); }, 1.0f},
      {"and let go: still on", [&] { c.keyUp("W"); }, 1.0f},
      {"a repeat of a held key is no press", [&] { c.keyDown("Up"); c.keyDown("Up"); }, 0.0f},
      {"the accelerate pedal", [&] { c.keyUp("Up"); c.pressButton(TouchButton::Accelerate, true); c.pressButton(TouchButton::Accelerate, false); }, 1.0f},
      {"brake ends it and brakes", [&] { c.keyDown("S"); }, -1.0f},
      {"brake let go: rolling", [&] { c.keyUp("S"); }, 0.0f},
      {"on again, then lost focus", [&] { c.keyDown("W"); c.keyUp("W"); c.releaseAll(); }, 0.0f},
      {"on again, then the setting goes off with W held", [&] {
         c.keyDown("W");
         engine.store().setInt("Set.ToggleAccelerate", 0);
         // The axis reads 1 here with or without the latch, since W is still down. The next step,
         // which lets W go, is the one that shows the latch ended with the setting.
         engine.step(kFrame);
       }, 1.0f},
      {"held keys drive as before", [&] { c.keyUp("W"); }, 0.0f},
  };
  for (const Step& s : steps) {
    s.give();
    EXPECT_NEAR(axis("Vertical"), s.vertical, 1e-6f) << s.what;
  }
  EXPECT_FALSE(c.latched());
  // 1 switches the toggle on and 0 off; 5 is neither, so a press and release of W leaves nothing
  // running.
  engine.store().setInt("Set.ToggleAccelerate", 5);
  c.keyDown("W");
  c.keyUp("W");
  EXPECT_NEAR(axis("Vertical"), 0.0f, 1e-6f) << "a value it cannot use reads as hold";
}

}  // namespace
}  // namespace rc::testing
