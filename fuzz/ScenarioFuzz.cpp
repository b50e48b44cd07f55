// The scenario reader on arbitrary text: a bad file must end as a ScenarioError naming the file;
// any other exception, crash or sanitizer report is a fault.
#include <cstddef>
#include <cstdint>
#include <string>

#include "app/Scenario.h"
#include "app/ScenarioStep.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  try {
    rc::Scenario scenario = rc::parseScenarioText(text, "fuzz.json");
    for (const auto& step : scenario.steps) (void)step.action->describe();
  } catch (const rc::ScenarioError&) {
  }
  return 0;
}
