// Every scene load starts the missions' class-wide counters afresh, before any script of the
// new scene runs, so a retry or a replay in the same run plays like the first time.
// (Player2::i is also reset by its own script start.)
#include "missions/Concreate.h"
#include "missions/Player2.h"
#include "missions/Player4.h"
#include "missions/bildoser.h"
#include "missions/crane.h"
#include "missions/lifter.h"
#include "missions/tractor.h"
#include "platform/core/Engine.h"

namespace game {
namespace {

void resetMissionCounters(rc::Engine&, const std::string&) {
  Player2::resetClassState();
  Player4::resetClassState();
  tractor::resetClassState();
  crane::resetClassState();
  lifter::resetClassState();
  bildoser::resetClassState();
  Concreate::resetClassState();
}

[[maybe_unused]] const bool registered = rc::Engine::addGlobalLoadListener(resetMissionCounters);

}  // namespace
}  // namespace game
