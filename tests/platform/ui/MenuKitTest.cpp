// The generic menu scripts, on UI trees built in code, through the engine's frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UiFixture.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/PlayerSettings.h"
#include "platform/core/Services.h"
#include "platform/core/SettingsStore.h"
#include "platform/ui/BalanceCheck.h"
#include "platform/ui/ChoiceCursor.h"
#include "platform/ui/KeepText.h"
#include "platform/ui/Notice.h"
#include "platform/ui/ReadingAids.h"
#include "platform/ui/SettingStep.h"
#include "platform/ui/StoredChoice.h"
#include "platform/ui/StoredFlags.h"

namespace rc::testing {
namespace {

std::vector<bool> shownOf(const std::vector<GameObject*>& objects) {
  std::vector<bool> out;
  for (GameObject* o : objects) out.push_back(o->activeSelf());
  return out;
}

std::vector<GameObject*> children(Engine& engine, GameObject& parent, int count, bool active) {
  std::vector<GameObject*> out;
  for (int i = 0; i < count; ++i) {
    out.push_back(&engine.createObject("Mark" + std::to_string(i), &parent));
    out.back()->setActive(active);
  }
  return out;
}

// The list refers to the objects by id, so they have to be created before it is built.
ObjectList listOf(const std::vector<GameObject*>& objects) {
  std::vector<SceneObjectRef> refs;
  for (GameObject* o : objects) refs.emplace_back(o->id(), "list");
  return ObjectList(refs, "list");
}

// A grid like the level screen's: 0 1 2 3 on the top row, 4 5 6 below, centred under it.
class ChoiceCursorTest : public ::testing::Test {
 protected:
  // The top row gets x -300, -100, 100 and 300 at y 100, the bottom row x -200, 0 and 200 at y
  // -100. No frame runs here, so a test can still set the arrival or lock choices before the
  // cursor first acts.
  ChoiceCursorTest() {
    GameObject& ui = canvas(engine, "Ui", 0);
    for (int i = 0; i < 7; ++i) {
      const bool top = i < 4;
      const float x = top ? -300.0f + 200.0f * static_cast<float>(i) : -200.0f + 200.0f * static_cast<float>(i - 4);
      const RectLayout rect{{.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {x, top ? 100.0f : -100.0f}, {150, 150}};
      buttons.push_back(&button(engine, ui, "C" + std::to_string(i), rect));
    }
    std::vector<GameObject*> objects;
    for (Button* b : buttons) objects.push_back(&b->object());
    cursor = &ui.add<ChoiceCursor>();
    cursor->choices = listOf(objects);
    Clicks::log = &clicks;
  }
  // Clicks::log is static and outlives the fixture, so it must not keep pointing at the clicks
  // member.
  ~ChoiceCursorTest() override { Clicks::log = nullptr; }
  void lock(std::vector<int> which) {
    for (int i : which) buttons[static_cast<size_t>(i)]->setInteractable(false);
  }
  // Holds the axis for `seconds` of 0.05 s frames, then lets go for a frame.
  void push(const char* axis, float value, double seconds = 0.05) {
    engine.input().setAxis(axis, "test", value);
    // Adding 0.5 before the cast rounds to the nearest frame count, so a quotient just under a
    // whole number loses no frame: 0.4 s gives 8 frames and 0.75 s gives 15.
    for (int i = 0; i < static_cast<int>(seconds / 0.05 + 0.5); ++i) engine.step(0.05);
    // The frame at zero ends the push. Without it two pushes in a row would look to the cursor
    // like one held key.
    engine.input().setAxis(axis, "test", 0.0f);
    engine.step(0.05);
  }
  size_t clicksHeard() {
    size_t n = 0;
    // Casting to a reference throws if the engine's audio is not the recording one, so a wrong
    // setup cannot pass as silence. Each comparison adds 0 or 1.
    for (auto& p : dynamic_cast<RecordingAudio&>(engine.audio()).played) n += p.clip == "click";
    return n;
  }

  Engine engine;
  std::vector<Button*> buttons;
  ChoiceCursor* cursor = nullptr;
  std::vector<std::string> clicks;
};

TEST_F(ChoiceCursorTest, ArrivesOnTheLastUsableChoiceAndPressesIt) {
  // Locking comes before the first frame because the cursor picks its arrival in that frame. With
  // 3 to 6 locked, the last usable choice is 2.
  lock({3, 4, 5, 6});
  engine.step(0.05);
  EXPECT_EQ(clicks, (std::vector<std::string>{"C2"}));
  EXPECT_EQ(cursor->current(), 2);
  EXPECT_EQ(clicksHeard(), 0u) << "arriving makes no sound";
}

TEST_F(ChoiceCursorTest, AGivenArrivalIsTaken) {
  cursor->arrival = 1;
  engine.step(0.05);
  EXPECT_EQ(clicks, (std::vector<std::string>{"C1"}));
}

TEST_F(ChoiceCursorTest, AnUnusableArrivalChoosesNothing) {
  cursor->arrival = 1;
  // The cursor does not look for a neighbour when the given arrival is locked: nothing is pressed
  // and current() stays at -1, although six other choices are usable.
  lock({1});
  engine.step(0.05);
  EXPECT_TRUE(clicks.empty());
  EXPECT_EQ(cursor->current(), -1);
}

TEST_F(ChoiceCursorTest, ArrowsStepOverLockedChoicesAndStopAtTheEnds) {
  lock({2, 5});
  cursor->arrival = 0;
  engine.step(0.05);
  // Drops the C0 of the arrival, so the list below holds moves only.
  clicks.clear();
  push("Horizontal", 1.0f);   // 0 -> 1
  push("Horizontal", 1.0f);   // 1 -> 3, over the locked 2
  push("Horizontal", 1.0f);   // 3 -> 4: the list goes on to the next row
  push("Vertical", 1.0f);     // up from 4 (x -200): 0 and 1 are as near; the first in the list
  push("Horizontal", -1.0f);  // nothing left of 0
  push("Vertical", -1.0f);    // down from 0 (x -300): 4 (x -200), not 6 (x 200)
  push("Vertical", -1.0f);    // nothing below the bottom row
  push("Horizontal", 1.0f);   // 4 -> 6, over the locked 5
  push("Horizontal", 1.0f);   // nothing right of the last
  EXPECT_EQ(clicks, (std::vector<std::string>{"C1", "C3", "C4", "C0", "C4", "C6"}));
  // Nine pushes, three of which lead nowhere. The arrival on C0 is not in the count because it is
  // silent.
  EXPECT_EQ(clicksHeard(), 6u) << "every move clicks, a push that goes nowhere does not";
}

TEST_F(ChoiceCursorTest, AHeldPushRepeatsAfterAPauseAndAClickMovesTheCursor) {
  cursor->arrival = 0;
  engine.step(0.05);
  clicks.clear();
  // Eight frames cover 0 to 0.35 s, which ends before the first repeat at 0.45 s.
  push("Horizontal", 1.0f, 0.4);  // one move: the pause has not passed
  EXPECT_EQ(clicks, (std::vector<std::string>{"C1"}));
  // Fifteen frames cover 0 to 0.70 s. Repeats are 0.15 s apart once begun, so a fourth move would
  // come at 0.75 s, just after the push ends. Starting from 1, the three moves land on 2, 3 and 4.
  push("Horizontal", 1.0f, 0.75);  // at 0, 0.45 and 0.6 s
  EXPECT_EQ(clicks, (std::vector<std::string>{"C1", "C2", "C3", "C4"}));

  cursor->Chosen(6);  // as a click's binding tells it
  // Cleared after Chosen, so that only the push counts. The step left to 5 shows that the cursor
  // counts from 6 and no longer from 4.
  clicks.clear();
  push("Horizontal", -1.0f);
  EXPECT_EQ(clicks, (std::vector<std::string>{"C5"}));
}

TEST_F(ChoiceCursorTest, AKeyHeldFromBeforeTheScreenMovesNothingUntilPushedAgain) {
  cursor->arrival = 0;
  // The axis is already down in the cursor's first frame. The 20 frames last 1 s, well past the
  // 0.45 s at which a fresh push would repeat, yet only the arrival's C0 is logged.
  engine.input().setAxis("Horizontal", "test", 1.0f);
  for (int i = 0; i < 20; ++i) engine.step(0.05);
  EXPECT_EQ(clicks, (std::vector<std::string>{"C0"}));
}

TEST(Notice, ShowsItsMessageWithTheNumberPlaysItsClipAndHidesInUnscaledTime) {
  Engine engine;
  GameObject& panel = engine.createObject("Panel");
  GameObject& label = engine.createObject("Label", &panel);
  Text& text = label.add<Text>();
  panel.setActive(false);
  GameObject& host = engine.createObject("Notices");
  // Both notices share one panel and one label, so each must know whether the panel is still its
  // own before hiding it.
  auto notice = [&](const char* message) -> Notice& {
    Notice& n = host.add<Notice>();
    n.panel = SceneObjectRef(panel);
    n.label = Ref<Text>(text);
    n.text = message;
    n.seconds = 1.0f;
    return n;
  };
  Notice& locked = notice("Finish level {} first");
  Notice& none = notice("Choose a level first");
  engine.step(0.1);
  // With scaled time stopped, a notice that counted scaled seconds would never hide.
  engine.setTimeScale(0.0f);

  locked.ShowNumber(7);
  EXPECT_EQ(text.text(), "Finish level 7 first");
  EXPECT_TRUE(panel.activeSelf());
  const auto& played = dynamic_cast<RecordingAudio&>(engine.audio()).played;
  // Guards the access to played[0] below.
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].clip, "refuse");
  // Timeline in unscaled seconds: the first notice shows at 0 and the second at 0.5. At 1.1 the
  // first one's second is over but the second has had only 0.6, so the panel stays. At 1.6 the
  // second has had 1.1 and the panel goes.
  runFor(engine, 0.5, 0.1);
  none.Show();  // takes the panel over
  EXPECT_EQ(text.text(), "Choose a level first");
  runFor(engine, 0.6, 0.1);
  EXPECT_TRUE(panel.activeSelf()) << "the first notice's time is up, but the panel is not its own now";
  runFor(engine, 0.5, 0.1);
  EXPECT_FALSE(panel.activeSelf()) << "hidden a second after the last show, though time stands still";
}

TEST(StoredMarks, MarksFollowTheStoreEveryFrame) {
  Engine engine;
  GameObject& row = engine.createObject("Row");
  // All marks start active, so the first row of cases can pass only if the scripts really switch
  // marks off.
  const std::vector<GameObject*> choice = children(engine, row, 2, true);
  const std::vector<GameObject*> flags = children(engine, row, 3, true);
  // StoredChoice shows the mark whose index equals the stored value: Sound 1 lights the second
  // mark, and 2 is past the end of two marks and lights none.
  auto& c = row.add<StoredChoice>();
  c.key = "Sound";
  c.marks = listOf(choice);
  // StoredFlags reads one key per mark, made of the prefix and the mark's index, so three marks
  // read Level0, Level1 and Level2.
  auto& f = row.add<StoredFlags>();
  f.prefix = "Level";
  f.marks = listOf(flags);
  struct Case {
    int sound, level0, level1, level2;
    std::vector<bool> choice, flags;
  };
  const Case cases[] = {
      {0, 0, 0, 0, {true, false}, {false, false, false}},  // nothing stored reads 0
      {1, 1, 0, 1, {false, true}, {true, false, true}},
      {2, 2, -1, 1, {false, false}, {false, false, true}},  // only 1 flags; a value with no mark shows none
  };
  // The rows share one engine, so each row also has to undo the marks that the previous one left.
  for (const Case& k : cases) {
    engine.store().setInt("Sound", k.sound);
    engine.store().setInt("Level0", k.level0);
    engine.store().setInt("Level1", k.level1);
    engine.store().setInt("Level2", k.level2);
    engine.step(0.02);
    EXPECT_EQ(shownOf(choice), k.choice) << "Sound " << k.sound;
    EXPECT_EQ(shownOf(flags), k.flags) << "Level0.." << k.level0 << k.level1 << k.level2;
  }
}

TEST(SettingStep, ShowsTheStepNamesWrapsRoundAndFallsBackFromBadValuesWithOneLogLine) {
  Engine engine;
  GameObject& row = engine.createObject("Row");
  Text& label = engine.createObject("Value", &row).add<Text>();
  auto& step = row.add<SettingStep>();
  step.key = "Set.CameraDistance";
  // The stored number is an index into the names between the bars: 0 is NEAR, 1 is MID and 2 is
  // FAR. The default is 1.
  step.names = "NEAR|MID|FAR";
  step.label = Ref<Text>(label);
  engine.step(0.02);
  EXPECT_EQ(label.text(), "MID") << "nothing stored reads the default, not 0";
  // Next updates the label at once; no frame runs between the call and the check.
  step.Next();
  EXPECT_EQ(label.text(), "FAR");
  step.Next();
  EXPECT_EQ(engine.store().getInt("Set.CameraDistance"), 0) << "wraps round";
  EXPECT_EQ(label.text(), "NEAR");

  struct Case {
    int32_t stored;
    const char* shown;
    bool logged;
  };
  // The three bad values follow one another and each expects its own line, so the log is limited
  // per value and not once per setting. INT32_MIN covers the far end of the range.
  const Case cases[] = {{2, "FAR", false}, {3, "MID", true}, {-1, "MID", true}, {INT32_MIN, "MID", true}, {1, "MID", false}};
  for (const Case& c : cases) {
    // Taken before the value is stored, so that only lines caused by this case are counted.
    const size_t before = engine.log().lines().size();
    engine.store().setInt("Set.CameraDistance", c.stored);
    // Three frames with the same value: a script that logged on every read would give three lines.
    for (int i = 0; i < 3; ++i) engine.step(0.02);
    EXPECT_EQ(label.text(), c.shown) << c.stored;
    size_t said = 0;
    for (size_t i = before; i < engine.log().lines().size(); ++i)
      said += engine.log().lines()[i].find("Set.CameraDistance holds " + std::to_string(c.stored)) != std::string::npos;
    EXPECT_EQ(said, c.logged ? 1u : 0u) << c.stored << ": one line, not one a frame";
  }
  // A bad value in one setting leaves the others as they are.
  engine.store().setInt("Set.CameraHeight", 7);
  engine.store().setInt("Set.ReducedMotion", 1);
  // 7 is out of range and reads as the default 1, while the valid ReducedMotion next to it is
  // returned as stored.
  EXPECT_EQ(readSetting(engine.store(), &engine.log(), settingKeys::kCameraHeight), 1);
  EXPECT_EQ(readSetting(engine.store(), &engine.log(), settingKeys::kReducedMotion), 1);
  engine.store().setInt("Set.CameraDistance", 9);
  // The stored 9 reads as the default 1, so Next stores 2.
  step.Next();
  EXPECT_EQ(engine.store().getInt("Set.CameraDistance"), 2) << "a step from a bad value starts at the default";
}

TEST(BalanceCheck, ShowsWhetherTheStoredBalanceCoversTheLabelsNumber) {
  Engine engine;
  GameObject& shop = engine.createObject("Shop");
  Text& price = engine.createObject("Price", &shop).add<Text>();
  GameObject& enough = engine.createObject("Enough", &shop);
  GameObject& lacking = engine.createObject("Lacking", &shop);
  auto& check = shop.add<BalanceCheck>();
  check.key = "TotalCash";
  check.price = Ref<Text>(price);
  check.enough = SceneObjectRef(enough);
  check.lacking = SceneObjectRef(lacking);
  struct Case {
    const char* price;
    int balance;
    bool enough, lacking;
  };
  // A balance equal to the price is enough. A label that is empty or not wholly a number, such as
  // 12a, turns both objects off whatever the balance. Negative numbers are compared as they are:
  // -10 is less than -5, so it falls short.
  const Case cases[] = {
      {"1500", 1499, false, true}, {"1500", 1500, true, false}, {"0", 0, true, false},
      {"", 5000, false, false},     {"12a", 5000, false, false}, {"-5", -10, false, true},
  };
  for (const Case& c : cases) {
    price.setText(c.price);
    engine.store().setInt("TotalCash", c.balance);
    engine.step(0.02);
    EXPECT_EQ(enough.activeSelf(), c.enough) << c.price << " against " << c.balance;
    EXPECT_EQ(lacking.activeSelf(), c.lacking) << c.price << " against " << c.balance;
  }
}

// Empties its label when hidden, as a typing effect does.
class Emptier : public Script {
 public:
  // The text as it stood when onEnable ran, which shows whether KeepText had already put it back.
  std::string seenOnEnable;
  void onEnable() override { seenOnEnable = object().require<Text>().text(); }
  void onDisable() override { object().require<Text>().setText(""); }
  static void reflect(ClassInfo<Emptier>&) {}
};
RC_SCRIPT(Emptier);

TEST(KeepText, EveryEnableHandsTheScriptsAfterItTheFirstText) {
  Engine engine;
  GameObject& about = engine.createObject("About");
  about.add<Text>().setText("Scoops up earth.");
  // KeepText is added before Emptier so that its enable comes first. The text is set before the
  // first frame because that is the text to be kept.
  about.add<KeepText>();
  auto& after = about.add<Emptier>();
  engine.step(0.02);
  EXPECT_EQ(after.seenOnEnable, "Scoops up earth.");
  // The second round shows that the text emptied in the first was not taken as the new one to
  // keep.
  for (int i = 0; i < 2; ++i) {
    about.setActive(false);
    // Proves that the text was really lost, so the next check depends on its being restored.
    EXPECT_EQ(about.require<Text>().text(), "");
    about.setActive(true);
    EXPECT_EQ(after.seenOnEnable, "Scoops up earth.");
  }
}

// The reading aids follow the settings while they run, so a change on the settings screen shows
// at once; a value the store should not hold reads as the default.
TEST(ReadingAids, LabelsAndMarkersFollowTheTextSizeAndThePalette) {
  Engine engine;
  GameObject& line = engine.createObject("Line");
  Text& text = line.add<Text>();
  // The base size that the scale works from: sizes 0, 1 and 2 give 20, 22 and 24.
  text.fontSize = 20.0f;
  line.add<TextScale>();
  GameObject& flag = engine.createObject("Flag");
  Shape& cloth = flag.add<Shape>();
  cloth.color = Color(1.0f, 0.0f, 0.0f, 1.0f);
  flag.add<MarkerColour>().safe = "#0072B2";
  GameObject& odd = engine.createObject("Odd");
  Shape& oddCloth = odd.add<Shape>();
  oddCloth.color = Color(0.0f, 1.0f, 0.0f, 1.0f);
  // The last character is no hex digit, so this marker has no safe colour to switch to.
  odd.add<MarkerColour>().safe = "#12345g";
  struct Case {
    int32_t size, palette;
    float shown;
    Color colour;
  };
  // #0072B2 in decimal is 0, 114 and 178, each divided by 255.
  const Color red(1.0f, 0.0f, 0.0f, 1.0f), safeBlue(0.0f, 114.0f / 255.0f, 178.0f / 255.0f, 1.0f);
  // The rows go up and down in size and back and forth in palette, so each result must come from
  // the original size and colour. Scaling the current value would drift, and red could not return
  // after blue. The 5 and the 7 are out of range and read as 0.
  const Case cases[] = {{0, 0, 20.0f, red}, {1, 1, 22.0f, safeBlue}, {2, 1, 24.0f, safeBlue},
                        {5, 0, 20.0f, red}, {2, 7, 24.0f, red},      {0, 1, 20.0f, safeBlue}};
  for (const Case& c : cases) {
    engine.store().setInt("Set.TextSize", c.size);
    engine.store().setInt("Set.Palette", c.palette);
    engine.step(0.02);
    EXPECT_FLOAT_EQ(text.fontSize, c.shown) << "text size " << c.size;
    EXPECT_EQ(cloth.color, c.colour) << "palette " << c.palette;
    EXPECT_EQ(oddCloth.color, Color(0.0f, 1.0f, 0.0f, 1.0f)) << "a marker without a usable safe colour keeps its own";
  }
  // Six rows ran with the unusable colour, two of them under palette 0, yet it is reported once.
  size_t said = 0;
  for (const std::string& l : engine.log().lines()) said += l.find("\"#12345g\" is no colour") != std::string::npos;
  EXPECT_EQ(said, 1u);
}

}  // namespace
}  // namespace rc::testing
