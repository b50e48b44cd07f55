// One fixed step of a level-sized world through our physics layer, against Bullet stepping the
// same world directly in the same run: every result shows its ratio to Bullet's own step.
//
// The world: flat ground, 200 static props, 100 trigger markers and nine vehicles, of which only
// the one being driven is live (the others wait in inactive level groups, as in a level). The
// driven truck circles through the markers with the throttle held, so contacts come and go.
#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/core/Script.h"
#include "platform/physics/Collider.h"
#include "platform/vehicle/Vehicle.h"
#include "platform/vehicle/Vehicles.h"
#include "Ratio.h"

namespace {

constexpr double kStep = 0.02;

class Counter final : public rc::Script {
 public:
  void onContact(rc::GameObject&) override { ++contacts; }
  long contacts = 0;
};

rc::Collider& box(rc::GameObject& o, rc::Vec3 size, bool trigger = false) {
  auto& c = o.add<rc::Collider>();
  c.size = size;
  c.trigger = trigger;
  return c;
}

rc::GameObject& truck(rc::Engine& engine, const std::string& name, rc::GameObject* parent, rc::Vec3 at) {
  rc::GameObject& o = engine.createObject(name, parent);
  o.setPosition(at);
  o.add<rc::RigidBody>().setMass(2000.0f);
  box(o, {2.0f, 1.0f, 4.0f}).center = {0.0f, 1.1f, 0.0f};
  auto& v = o.add<rc::Vehicle>();
  for (float x : {-0.9f, 0.9f})
    for (float z : {1.4f, -1.4f}) {
      rc::WheelMount w;
      w.position = {x, 0.8f, z};
      w.steer = z > 0.0f;
      w.handbrake = !w.steer;
      v.wheels.push_back(w);
    }
  return o;
}

struct World {
  rc::Engine engine;
  rc::VehicleLayer layer;
  rc::GameObject* driven = nullptr;
  std::vector<rc::GameObject*> parked;  // the level groups holding the other eight
  Counter* counter = nullptr;

  World() : layer(rc::installVehicles(engine)) {
    engine.log().keepLines(false);
    rc::GameObject& ground = engine.createObject("Ground");
    ground.setPosition({0.0f, -0.5f, 0.0f});
    box(ground, {600.0f, 1.0f, 600.0f});

    rc::GameObject& level = engine.createObject("Level");
    rc::GameObject& props = engine.createObject("Props", &level);
    for (int i = 0; i < 200; ++i) {
      rc::GameObject& p = engine.createObject("Prop" + std::to_string(i), &props);
      // A ring of posts well outside the truck's circle, and a few kerbs inside the yard.
      const float a = static_cast<float>(i) * 0.0314159f;
      const float r = i % 4 == 0 ? 80.0f : 120.0f + static_cast<float>(i % 7) * 10.0f;
      p.setPosition({r * std::cos(a), 1.0f, r * std::sin(a)});
      box(p, {1.0f, 2.0f, 1.0f});
    }
    rc::GameObject& markers = engine.createObject("Markers", &level);
    for (int i = 0; i < 100; ++i) {
      rc::GameObject& m = engine.createObject("Marker" + std::to_string(i), &markers);
      m.setTag("Comp");
      // Ten on the truck's circle, the rest along the level's route further out.
      const float a = static_cast<float>(i) * 0.0628318f;
      const float r = i % 10 == 0 ? 12.0f : 40.0f + static_cast<float>(i % 5) * 6.0f;
      m.setPosition({r * std::cos(a), 1.0f, r * std::sin(a)});
      box(m, {4.0f, 3.0f, 4.0f}, true);
    }

    rc::GameObject& players = engine.createObject("Players");
    driven = &truck(engine, "Truck", &players, {0.0f, 0.0f, -12.0f});
    driven->require<rc::Vehicle>().player = true;
    counter = &driven->add<Counter>();
    for (int i = 0; i < 8; ++i) {
      rc::GameObject& group = engine.createObject("Level" + std::to_string(i + 2), &players);
      truck(engine, "Vehicle", &group, {static_cast<float>(i) * 6.0f - 21.0f, 0.0f, 30.0f});
      group.setActive(false);
      parked.push_back(&group);
    }
    engine.input().setAxis("Vertical", "bench", 1.0f);
    engine.input().setAxis("Horizontal", "bench", 0.6f);
    for (int i = 0; i < 500; ++i) engine.step(kStep);  // built, settled and up to speed
  }

  void setParkedLive(bool live) {
    for (rc::GameObject* g : parked) g->setActive(live);
    if (live)
      for (int i = 0; i < 100; ++i) engine.step(kStep);
  }
};

World& world() {
  static World w;
  return w;
}

void counters(benchmark::State& state, World& w) {
  state.counters["bodies"] = static_cast<double>(w.layer.physics.bodiesInWorld());
  state.counters["vehicles"] = static_cast<double>(w.layer.vehicles.vehiclesInWorld());
  state.counters["triggers"] = static_cast<double>(w.layer.physics.triggersInWorld());
}

// Baseline: Bullet alone steps the world our layer built, with the truck's last controls.
void bulletStep(benchmark::State& state) {
  World& w = world();
  btDiscreteDynamicsWorld& bullet = w.layer.physics.bullet();
  for (auto _ : state) bullet.stepSimulation(static_cast<btScalar>(kStep), 0, static_cast<btScalar>(kStep));
  counters(state, w);
}
BENCHMARK(bulletStep)->Name("Bullet/Step")->Unit(benchmark::kMicrosecond);

// The same world through our layer: syncing bodies, the vehicle controller, drag, Bullet's
// step, writing poses back, and the trigger scan with its deliveries.
void layerStep(benchmark::State& state) {
  World& w = world();
  const long before = w.counter->contacts;
  for (auto _ : state) w.layer.physics.fixedStep(kStep);
  counters(state, w);
  state.counters["contacts"] = static_cast<double>(w.counter->contacts - before);
}
BENCHMARK(layerStep)->Name("Physics/FixedStep")->Unit(benchmark::kMicrosecond);

// The two in turn, step by step, so that a busy machine slows both alike: our layer's time over
// Bullet's, and the overhead in percent of Bullet's step.
void interleaved(benchmark::State& state) {
  World& w = world();
  btDiscreteDynamicsWorld& bullet = w.layer.physics.bullet();
  using Clock = std::chrono::steady_clock;
  Clock::duration ours{}, theirs{};
  for (auto _ : state) {
    const auto t0 = Clock::now();
    bullet.stepSimulation(static_cast<btScalar>(kStep), 0, static_cast<btScalar>(kStep));
    const auto t1 = Clock::now();
    w.layer.physics.fixedStep(kStep);
    const auto t2 = Clock::now();
    theirs += t1 - t0;
    ours += t2 - t1;
  }
  const double ratio = static_cast<double>(ours.count()) / static_cast<double>(theirs.count());
  state.counters["layer_over_bullet"] = ratio;
  state.counters["overhead_pct"] = (ratio - 1.0) * 100.0;
}
BENCHMARK(interleaved)->Name("Physics/LayerThenBulletInTurn")->Unit(benchmark::kMicrosecond);

// For comparison: what it would cost if the parked vehicles stayed in the world.
void allVehiclesLive(benchmark::State& state) {
  World& w = world();
  w.setParkedLive(true);
  for (auto _ : state) w.layer.physics.fixedStep(kStep);
  counters(state, w);
  w.setParkedLive(false);
}
BENCHMARK(allVehiclesLive)->Name("Physics/FixedStepAllNineLive")->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
  rc::bench::RatioReporter reporter("x_bullet", [](const std::string& name) {
    return name == "Physics/LayerThenBulletInTurn" ? std::string() : std::string("Bullet/Step");  // it has its own ratio
  });
  const int status = rc::bench::runBenchmarks(argc, argv, reporter);
  return status;
}
