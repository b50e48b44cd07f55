#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "garage/AutoTypeText.h"
#include "platform/core/EngineFixture.h"
#include "platform/core/Services.h"
#include "platform/core/SettingsStore.h"

namespace game {
namespace {

using rc::testing::EngineTest;

class AutoTypeTextTest : public EngineTest {
 protected:
  // A label object carrying the script, enabled only once its text and fields are in place.
  AutoTypeText& makeLabel(const std::string& text, const std::string& sound = "type") {
    rc::GameObject& o = engine.createObject("Label");
    o.setActive(false);
    label = &o.add<rc::Text>();
    label->setText(text);
    o.add<rc::AudioSource>();
    AutoTypeText& typer = o.add<AutoTypeText>();
    typer.sound = sound;
    object = &o;
    return typer;
  }
  size_t sounds() { return dynamic_cast<rc::RecordingAudio&>(engine.audio()).played.size(); }
  // The label after each of the given frame counts at 0.01 s per frame.
  std::vector<std::string> labelsEvery(int frames, int times) {
    std::vector<std::string> seen{label->text()};
    for (int t = 1; t < times; ++t) {
      run(frames * 0.01);
      seen.push_back(label->text());
    }
    return seen;
  }

  rc::GameObject* object = nullptr;
  rc::Text* label = nullptr;
};

TEST_F(AutoTypeTextTest, TypesOneLetterPerPauseWithASoundOnlyWhileMusicIsZero) {
  struct Case {
    int music;
    size_t sounds;
  };
  for (Case c : {Case{0, 3}, Case{1, 0}, Case{-1, 0}}) {
    SCOPED_TRACE(c.music);
    engine.store().setInt("Music", c.music);
    makeLabel("abc");
    object->setActive(true);
    EXPECT_EQ(labelsEvery(20, 3), (std::vector<std::string>{"a", "ab", "abc"}));
    EXPECT_EQ(sounds(), c.sounds);
    // The run ends with the pause after the last letter.
    run(0.19);
    EXPECT_EQ(engine.waitingSequences(), 1u);
    run(0.01);
    EXPECT_EQ(engine.waitingSequences(), 0u);
    engine.destroy(*object);
    engine.step(0.01);
    dynamic_cast<rc::RecordingAudio&>(engine.audio()).played.clear();
  }
}

TEST_F(AutoTypeTextTest, SoundPlaysTheClipAtFullScaleAndNotWhenUnset) {
  makeLabel("ab");
  object->setActive(true);
  auto& played = dynamic_cast<rc::RecordingAudio&>(engine.audio()).played;
  ASSERT_EQ(played.size(), 1u);
  EXPECT_EQ(played[0].clip, "type");
  EXPECT_FLOAT_EQ(played[0].volume, 1.0f);

  AutoTypeText& silent = makeLabel("ab", "");
  object->setActive(true);
  run(0.2);
  EXPECT_EQ(label->text(), "ab");
  EXPECT_EQ(played.size(), 2u);  // the first label's second letter only
  EXPECT_TRUE(silent.music);
}

TEST_F(AutoTypeTextTest, EmptyLabelEndsAtOnce) {
  makeLabel("");
  object->setActive(true);
  EXPECT_EQ(engine.waitingSequences(), 0u);
  EXPECT_EQ(sounds(), 0u);
  EXPECT_EQ(label->text(), "");
}

TEST_F(AutoTypeTextTest, TypingStandsStillAtTimeScaleZero) {
  makeLabel("abc");
  object->setActive(true);
  engine.setTimeScale(0.0f);
  run(5.0);
  EXPECT_EQ(label->text(), "a");
  engine.setTimeScale(1.0f);
  run(0.2);
  EXPECT_EQ(label->text(), "ab");
}

TEST_F(AutoTypeTextTest, PauseIsReadAnewBeforeEachPause) {
  AutoTypeText& typer = makeLabel("abc");
  object->setActive(true);
  typer.letterPause = 1.0f;  // the first pause was already under way at 0.2
  run(0.2);
  EXPECT_EQ(label->text(), "ab");
  run(0.99);
  EXPECT_EQ(label->text(), "ab");
  run(0.01);
  EXPECT_EQ(label->text(), "abc");
}

TEST_F(AutoTypeTextTest, DisablingEmptiesTheLabelAndReenablingTypesWhatItHoldsThen) {
  makeLabel("abc");
  object->setActive(true);
  run(0.2);
  object->setActive(false);
  EXPECT_EQ(label->text(), "");
  EXPECT_EQ(engine.waitingSequences(), 0u);

  object->setActive(true);  // captures the empty label
  run(1.0);
  EXPECT_EQ(label->text(), "");

  object->setActive(false);
  label->setText("xy");  // another writer
  object->setActive(true);
  EXPECT_EQ(labelsEvery(20, 2), (std::vector<std::string>{"x", "xy"}));
}

TEST_F(AutoTypeTextTest, TextWrittenMeanwhileStaysInFront) {
  makeLabel("abc");
  object->setActive(true);
  label->setText("Go: " + label->text());
  run(0.4);
  EXPECT_EQ(label->text(), "Go: abc");
}

// Each character outside the 16-bit range is two units: two sounds and two pauses, and the
// label shows the whole character once its second half is typed, never half of it.
TEST_F(AutoTypeTextTest, CharacterOutsideSixteenBitsTypesAsTwoUnitsAndStaysValid) {
  struct Case {
    const char* text;
    std::vector<std::string> labels;
  };
  const std::vector<Case> cases{
      {"a\xF0\x9F\x9A\x9C" "b", {"a", "a", "a\xF0\x9F\x9A\x9C", "a\xF0\x9F\x9A\x9C" "b"}},  // U+1F69C
      {"\xC3\xA9\xE2\x82\xAC", {"\xC3\xA9", "\xC3\xA9\xE2\x82\xAC"}},  // two 16-bit characters
      // Broken UTF-8 types as U+FFFD, one per broken sequence.
      {"a\xFF" "b", {"a", "a\xEF\xBF\xBD", "a\xEF\xBF\xBD" "b"}},
      {"\xE2\x82", {"\xEF\xBF\xBD"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    dynamic_cast<rc::RecordingAudio&>(engine.audio()).played.clear();
    makeLabel(c.text);
    object->setActive(true);
    EXPECT_EQ(labelsEvery(20, static_cast<int>(c.labels.size())), c.labels);
    EXPECT_EQ(sounds(), c.labels.size());
    run(0.2);
    EXPECT_EQ(engine.waitingSequences(), 0u);
    engine.destroy(*object);
    engine.step(0.01);
  }
}

}  // namespace
}  // namespace game
