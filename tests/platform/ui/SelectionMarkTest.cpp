// The selection mark through button presses, as a scene binds it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/ui/SelectionMark.h"

namespace rc::testing {
namespace {

TEST(SelectionMark, APressShowsOnlyItsOwnMarkAndAWrongIndexFaults) {
  Engine engine;
  GameObject& row = engine.createObject("Row");
  std::vector<GameObject*> marks;
  std::vector<SceneObjectRef> refs;
  for (int i = 0; i < 3; ++i) {
    marks.push_back(&engine.createObject("Mark" + std::to_string(i), &row));
    // The last mark starts on, so the first press has to clear a mark that no press had set.
    marks.back()->setActive(i == 2);  // as the scene left it
    refs.emplace_back(marks.back()->id(), "marks");
  }
  row.add<SelectionMark>().marks = ObjectList(refs, "marks");
  // The method is looked up by name in the registry, and the binding carries the found entry along
  // with the index to pass. The check below stops the test before a null entry could go into a
  // binding.
  const MethodInfo* select = ClassRegistry::instance().find("SelectionMark")->findMethod("Select");
  ASSERT_TRUE(select && select->takesInt);
  auto choice = [&](int32_t index) -> Button& {
    Button& b = engine.createObject("Choice" + std::to_string(index)).add<Button>();
    b.bindings.push_back({row.id(), "SelectionMark", "Select", select, index});
    return b;
  };
  Button& first = choice(0);
  Button& second = choice(1);
  Button& wrong = choice(3);
  engine.step(0.02);
  auto shown = [&] {
    std::vector<bool> out;
    for (GameObject* m : marks) out.push_back(m->activeSelf());
    return out;
  };

  ASSERT_TRUE(engine.press(first));
  EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
  ASSERT_TRUE(engine.press(second));
  // Pressing the same choice twice leaves its mark on: Select sets, it does not toggle.
  ASSERT_TRUE(engine.press(second));
  EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
  // Index 3 is one past the three marks. The call counts as one fault and also leaves no mark on,
  // so the earlier selection does not survive it.
  const size_t faults = engine.faultCount();
  engine.press(wrong);
  EXPECT_EQ(shown(), (std::vector<bool>{false, false, false}));
  EXPECT_EQ(engine.faultCount(), faults + 1);
}

}  // namespace
}  // namespace rc::testing
