// The parts of the front end that need no window: frame pacing, the camera rig, text layout,
// the on-screen driving pads and what the browser may be handed.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "platform/core/Components.h"
#include "platform/core/Engine.h"
#include "platform/render/BindingDesk.h"
#include "platform/render/CameraRig.h"
#include "platform/render/DrivingControls.h"
#include "platform/render/FrameChanges.h"
#include "platform/render/FramePacer.h"
#include "platform/render/GlyphCache.h"
#include "platform/render/InputBindings.h"
#include "platform/core/Log.h"
#include "platform/render/SceneRenderer.h"
#include "platform/render/SdlSystem.h"
#include "platform/render/TextLayout.h"
#include "platform/ui/UiLayout.h"
#include "platform/core/SettingsStore.h"
#include "platform/vehicle/ControlMode.h"
#include "platform/vehicle/VehicleControls.h"

namespace rc::testing {
namespace {

// ---------------------------------------------------------------- pacing

struct FakeTime {
  // Starts at 10, not 0, so a first frame measured from zero would not come out as the 0.0 the
  // test expects.
  double now = 10.0;
  std::vector<double> slept;
  // The pacer's two callbacks capture this object, so it must stay in place for as long as the
  // pacer is used. Sleeping just moves the clock on by what was asked, which makes every wait
  // exact and the tests instant.
  FramePacer pacer(double hz) {
    return FramePacer(hz, [this] { return now; }, [this](double s) {
      slept.push_back(s);
      now += s;
    });
  }
};

TEST(FramePacerTest, FramesAdvanceByRealTimeCutToALimitAndNeverByPausedTime) {
  FakeTime t;
  FramePacer p = t.pacer(60.0);
  // The first call has no earlier frame to measure from; it gives 0 and sets the starting point.
  EXPECT_EQ(p.frameTime(), 0.0);
  t.now += 0.02;
  EXPECT_NEAR(p.frameTime(), 0.02, 1e-9);
  t.now += 3.0;  // a stall
  EXPECT_EQ(p.frameTime(), FramePacer::kMaxFrame);
  t.now += 0.01;
  p.pause();
  t.now += 40.0;  // in the background
  p.resume();
  t.now += 0.015;
  // Only the 0.015 s after resume() counts: the 40 s of the pause are dropped, and so is the 0.01
  // s that ran between the last frame and pause().
  EXPECT_NEAR(p.frameTime(), 0.015, 1e-9);
}

TEST(FramePacerTest, AFrameThatEndsEarlyWaitsOutTheCapAndASlowOneDoesNot) {
  FakeTime t;
  FramePacer p = t.pacer(50.0);  // 20 ms
  p.frameTime();
  t.now += 0.005;
  p.pace();
  ASSERT_EQ(t.slept.size(), 1u);
  // At 50 Hz a frame lasts 20 ms; 5 ms of it are used, so pace() sleeps the remaining 15.
  EXPECT_NEAR(t.slept[0], 0.015, 1e-9);
  EXPECT_NEAR(p.frameTime(), 0.02, 1e-9);
  t.now += 0.03;
  p.pace();
  EXPECT_EQ(t.slept.size(), 1u);
}

// ---------------------------------------------------------------- cameras

class CameraRigTest : public ::testing::Test {
 protected:
  CameraRigTest() : rig(installCameraRig(engine)) {}
  GameObject& camera(const std::string& name, int depth, Vec3 at = Vec3(0.0f)) {
    GameObject& o = engine.createObject(name);
    o.setPosition(at);
    o.add<Camera>().depth = depth;
    return o;
  }
  // Runs one camera frame of 1/60 s and gives the live camera's id, or an empty id when there is
  // no view. Each call lets time pass, so the tests also use it as a plain frame step: 120 calls
  // are two seconds.
  ObjectId live() {
    rig.lateStep(1.0 / 60.0);
    return rig.view() ? rig.view()->camera : ObjectId{};
  }
  Engine engine;
  CameraRig& rig;
};

TEST_F(CameraRigTest, TheLiveCameraIsTheDeepestLiveOneAndTheLaterOnAmongEquals) {
  EXPECT_EQ(live(), ObjectId{}) << "no camera, no view";
  GameObject& a = camera("A", 0);
  GameObject& b = camera("B", 0);
  // A and B tie at depth 0, where B wins as the later one; C at -1 shows only once both are out of
  // the way.
  GameObject& c = camera("C", -1);
  EXPECT_EQ(live(), b.id());
  b.setActive(false);
  EXPECT_EQ(live(), a.id());
  a.get<Camera>()->setEnabled(false);
  EXPECT_EQ(live(), c.id());
  b.setActive(true);
  EXPECT_EQ(live(), b.id()) << "switched on again, it covers the others";
}

TEST_F(CameraRigTest, AFollowCameraSitsBehindItsTargetTrailsItAndSnapsWhenItIsPlaced) {
  GameObject& truck = engine.createObject("Truck");
  truck.setRotation(quatFromEulerDegrees({0.0f, 90.0f, 0.0f}));  // facing +x
  // The object stands far from where the eye should be, so the eye checked below can only come
  // from the target and the offset.
  GameObject& cam = camera("Chase", 0, Vec3(100.0f));
  cam.get<Camera>()->follow = truck.id();
  cam.get<Camera>()->followOffset = {0.0f, 4.0f, -9.0f};
  live();
  // Turned 90 degrees with the truck, the offset (0, 4, -9) becomes (-9, 4, 0). The first frame
  // has nothing to ease from and lands on it at once.
  EXPECT_NEAR(rig.view()->eye.x, -9.0f, 1e-3f);
  EXPECT_NEAR(rig.view()->eye.y, 4.0f, 1e-3f);
  EXPECT_NEAR(rig.view()->eye.z, 0.0f, 1e-3f);
  EXPECT_EQ(cam.position(), Vec3(100.0f)) << "the rig never moves the camera's object";
  // Driven by physics, the target pulls the camera along behind it.
  truck.setPoseFromPhysics({10.0f, 0.0f, 0.0f}, truck.rotation());
  live();
  // With the truck at x = 10 the eye's goal is 10 - 9 = 1; after one frame it must have left -9
  // without having got there.
  EXPECT_GT(rig.view()->eye.x, -9.0f);
  EXPECT_LT(rig.view()->eye.x, 1.0f);
  for (int i = 0; i < 120; ++i) live();
  EXPECT_NEAR(rig.view()->eye.x, 1.0f, 1e-2f);
  // Put somewhere by a script: no swoop across the map.
  truck.setPosition({-50.0f, 0.0f, 0.0f});
  live();
  // setPosition counts as a placement, unlike setPoseFromPhysics, so one frame takes the eye all
  // the way to -50 - 9 = -59.
  EXPECT_NEAR(rig.view()->eye.x, -59.0f, 1e-3f);
}

TEST_F(CameraRigTest, ThePlayersDistanceAndHeightStepsStretchTheFollowOffset) {
  GameObject& truck = engine.createObject("Truck");
  truck.setRotation(quatFromEulerDegrees({0.0f, 90.0f, 0.0f}));  // facing +x
  GameObject& cam = camera("Chase", 0);
  cam.require<Camera>().follow = truck.id();
  cam.require<Camera>().followOffset = {0.0f, 4.0f, -9.0f};
  struct Case {
    int distance, height;
    float x, y;
  };
  // Step 1 leaves the offset as it is. Distance 0 and 2 scale 9 by 0.8 and 1.4, giving 7.2 and
  // 12.6; height 0 and 2 scale 4 by 0.8 and 1.45, giving 3.2 and 5.8. Values out of range, as in
  // the last case, read as step 1.
  const Case cases[] = {{1, 1, -9.0f, 4.0f}, {0, 2, -7.2f, 5.8f}, {2, 0, -12.6f, 3.2f}, {7, -3, -9.0f, 4.0f}};
  for (const Case& c : cases) {
    engine.store().setInt("Set.CameraDistance", c.distance);
    engine.store().setInt("Set.CameraHeight", c.height);
    truck.setPosition({0.0f, 0.0f, 0.0f});  // snaps
    live();
    EXPECT_NEAR(rig.view()->eye.x, c.x, 1e-3f) << c.distance << "/" << c.height;
    EXPECT_NEAR(rig.view()->eye.y, c.y, 1e-3f) << c.distance << "/" << c.height;
  }
}

TEST_F(CameraRigTest, OrbitSwingsTheCameraRoundWhileHeldAndSpringsBackOrCutsBack) {
  GameObject& truck = engine.createObject("Truck");  // facing +z: behind it is -z
  GameObject& cam = camera("Chase", 0);
  cam.require<Camera>().follow = truck.id();
  cam.require<Camera>().followOffset = {0.0f, 4.0f, -9.0f};
  live();
  engine.input().setAxis("Orbit", "keyboard", 1.0f);
  for (int i = 0; i < 120; ++i) live();  // two seconds: past half a turn, held there
  // Held on, the swing stops at half a turn, so the eye sits as far in front as it was behind, at
  // +9.
  EXPECT_NEAR(rig.view()->eye.z, 9.0f, 1e-2f) << "half a turn round: in front";
  EXPECT_NEAR(rig.view()->eye.x, 0.0f, 1e-2f);
  engine.input().setAxis("Orbit", "keyboard", 0.0f);
  live();
  EXPECT_GT(rig.view()->eye.z, 8.0f) << "springs back, not cuts";
  for (int i = 0; i < 120; ++i) live();
  EXPECT_NEAR(rig.view()->eye.z, -9.0f, 1e-2f) << "back behind";

  engine.store().setInt("Set.ReducedMotion", 1);
  engine.input().setAxis("Orbit", "keyboard", -1.0f);
  for (int i = 0; i < 30; ++i) live();
  EXPECT_GT(std::abs(rig.view()->eye.x), 3.0f) << "swung round";
  engine.input().setAxis("Orbit", "keyboard", 0.0f);
  live();
  // With reduced motion one frame is enough, where the spring above was given 120.
  EXPECT_NEAR(rig.view()->eye.z, -9.0f, 1e-3f) << "reduced motion cuts straight back";
}

TEST_F(CameraRigTest, APartRisingAboveTheTargetLiftsTheEyeAndAimsPastItUntilItComesDown) {
  GameObject& truck = engine.createObject("Truck");
  GameObject& cab = engine.createObject("Cab", &truck);
  cab.add<Shape>().size = {2.0f, 2.0f, 2.0f};  // top 1 m up
  cab.setLocalPosition({0.0f, 1.0f, 0.0f});     // top 2 m up
  GameObject& body = engine.createObject("Body", &truck);
  // The bed hangs from a pivot 3 m behind the truck's origin and 1 m up. It reaches from that
  // pivot to 4 m ahead of it, so turning the body lifts the bed's front end most.
  body.setLocalPosition({0.0f, 1.0f, -3.0f});
  GameObject& bed = engine.createObject("Bed", &body);
  bed.add<Shape>().size = {2.0f, 1.0f, 4.0f};
  bed.setLocalPosition({0.0f, 0.5f, 2.0f});  // top 2 m up, level with the cab
  GameObject& cam = camera("Chase", 0);
  cam.get<Camera>()->follow = truck.id();
  cam.get<Camera>()->followOffset = {0.0f, 8.0f, -15.0f};
  live();
  // Copied, because later frames change the rig's view and both poses are compared below.
  const CameraView rest = *rig.view();
  EXPECT_NEAR(rest.eye.y, 8.0f, 1e-3f);
  auto ahead = [](const CameraView& v) { return v.rotation * Vec3(0.0f, 0.0f, 1.0f); };

  // Tipped 40 degrees about its rear: the front of the bed stands 4.2 m up.
  body.setLocalRotation(quatFromEulerDegrees({-40.0f, 0.0f, 0.0f}));
  // How far the top now stands above its resting 2 m, less the part the rig ignores; only this
  // remainder lifts the eye.
  const float rise = CameraRig::topAbove(truck) - 2.0f - CameraRig::kRiseIgnored;
  ASSERT_GT(rise, 2.0f);
  live();
  const CameraView tipped = *rig.view();
  EXPECT_NEAR(tipped.eye.y, 8.0f + CameraRig::kClimbPerRise * rise, 1e-3f);
  EXPECT_NEAR(tipped.eye.z, rest.eye.z, 1e-3f) << "it climbs; it does not fall back";
  // The line of sight passes over the raised edge (2 m behind the truck's origin is where the
  // bed's front ends up) and meets the ground further ahead than before.
  const Vec3 dir = ahead(tipped);
  // Follows the line of sight to z = -0.6, where the bed's raised front corner lies: -3 + 4 cos 40
  // - sin 40, in degrees, is about -0.58. The height there must clear the highest part.
  const float overEdge = tipped.eye.y + dir.y * ((-0.6f - tipped.eye.z) / dir.z);
  EXPECT_GT(overEdge, CameraRig::topAbove(truck));
  // The same line followed down to y = 0; dir.y is negative, so the factor comes out positive.
  // Tipped, it must land more than 10 m beyond the resting view.
  const float groundAhead = tipped.eye.z + dir.z * (-tipped.eye.y / dir.y);
  const Vec3 restDir = ahead(rest);
  EXPECT_GT(groundAhead, rest.eye.z + restDir.z * (-rest.eye.y / restDir.y) + 10.0f);

  body.setLocalRotation(quatFromEulerDegrees({-3.0f, 0.0f, 0.0f}));
  live();
  // A tilt of 3 degrees lifts the front by about 4 sin 3 = 0.2 m, which lies within the ignored
  // rise.
  EXPECT_NEAR(rig.view()->eye.y, 8.0f, 1e-3f) << "a small tilt moves nothing";
  body.setLocalRotation(Quat(1.0f, 0.0f, 0.0f, 0.0f));
  live();
  EXPECT_NEAR(rig.view()->eye.y, 8.0f, 1e-3f) << "lowered again, the camera comes back down";
}

// ---------------------------------------------------------------- text

// Every character 10 px wide, no kerning.
struct Mono final : FontMetrics {
  float advance(char32_t) override { return 10.0f; }
  float kerning(char32_t, char32_t) override { return 0.0f; }
};

std::vector<std::u32string> lines(const TextLines& t) {
  // Sized by the widths, which have one entry per line, so a line without glyphs still comes back,
  // as an empty string.
  std::vector<std::u32string> out(t.widths.size());
  for (const PlacedGlyph& g : t.glyphs) out[static_cast<size_t>(g.line)] += g.c;
  return out;
}

// The ground's push back must be what a polygon offset of (1, 4) gives: the plane's steepest
// window-depth slope per pixel plus four steps of the depth buffer. The slope is measured here
// from three projected points of the plane, for planes seen from above, at a grazing angle,
// turned and tilted, in windows of other shapes.
TEST(GroundBiasTest, IsThePlanesWindowDepthSlopePlusFourDepthSteps) {
  struct Case {
    Vec3 eye, target;
    glm::mat4 model;
    Vec2 viewport;
  };
  const glm::mat4 ground = glm::scale(glm::mat4(1.0f), Vec3(400.0f, 1.0f, 400.0f));
  const glm::mat4 tilted = glm::rotate(glm::translate(glm::mat4(1.0f), Vec3(3.0f, 0.5f, 20.0f)), 0.4f, Vec3(1, 0, 0.3f)) *
                           glm::scale(glm::mat4(1.0f), Vec3(30.0f, 1.0f, 10.0f));
  const Case cases[] = {
      {{0, 6, -12}, {0, 0, 20}, ground, {1280, 720}},
      {{0, 1.5f, 0}, {0, 1.2f, 100}, ground, {1280, 720}},
      {{5, 40, -5}, {0, 0, 0}, ground, {720, 1280}},
      {{-8, 4, 0}, {3, 0.5f, 20}, tilted, {1920, 1080}},
  };
  for (const Case& c : cases) {
    const glm::mat4 viewProj = glm::perspective(glm::radians(55.0f), c.viewport.x / c.viewport.y, 0.3f, 600.0f) *
                               glm::lookAt(c.eye, c.target, Vec3(0, 1, 0));
    // Maps a point of the model's y = 0 plane to pixels and to depth from 0 to 1. It works in
    // double because the sample points are only 0.01 apart and their depths can differ by too
    // little for float.
    auto window = [&](Vec2 local) {
      const glm::dvec4 clip = glm::dmat4(viewProj) * glm::dmat4(c.model) * glm::dvec4(local.x, 0.0, local.y, 1.0);
      const glm::dvec3 ndc = glm::dvec3(clip) / clip.w;
      return glm::dvec3((ndc.x + 1.0) * 0.5 * c.viewport.x, (ndc.y + 1.0) * 0.5 * c.viewport.y, ndc.z * 0.5 + 0.5);
    };
    // Points near the target, in front of the eye.
    const glm::vec4 local = glm::inverse(c.model) * glm::vec4(c.target, 1.0f);
    const Vec2 centre(local.x, local.z);
    const glm::dvec3 p0 = window(centre), p1 = window(centre + Vec2(0.01f, 0.0f)), p2 = window(centre + Vec2(0.0f, 0.01f));
    // The three window points span the plane in (x, y, depth) space. The size of n.x / n.z is its
    // depth slope per pixel across and that of n.y / n.z per pixel up; a polygon offset uses the
    // larger.
    const glm::dvec3 n = glm::cross(p1 - p0, p2 - p0);
    const double slope = std::max(std::fabs(n.x / n.z), std::fabs(n.y / n.z));
    // 16777215 is 2^24 - 1, the number of steps in a 24-bit depth buffer.
    const double expected = slope + 4.0 / 16777215.0;
    EXPECT_NEAR(SceneRenderer::groundBias(viewProj, c.model, c.viewport), expected, expected * 2e-3)
        << "eye " << c.eye.x << "," << c.eye.y << "," << c.eye.z;
  }
  // Seen edge on, a plane covers no pixels: the push back stays finite.
  const glm::mat4 edgeOn = glm::perspective(glm::radians(55.0f), 1.0f, 0.3f, 600.0f) *
                           glm::lookAt(Vec3(0, 0, -10), Vec3(0, 0, 0), Vec3(0, 1, 0));
  // The eye lies in the plane itself, so the plane projects to a line and the slope has no finite
  // value. The result has to stay within 1, the whole depth range.
  const float bias = SceneRenderer::groundBias(edgeOn, ground, {800, 800});
  EXPECT_TRUE(std::isfinite(bias));
  EXPECT_LE(bias, 1.0f);
}

// Faces of one style share a font that each sets to its own size: asked in turns, a character
// at a time, every face still measures as a cache that only ever had that face.
TEST(GlyphCacheTest, FacesAskedInTurnsMeasureAsFaceAlone) {
  const std::u32string text = U"AVATAR Wo, To. \u00c9t\u00e9 \u25b2";
  struct Measure {
    float lineHeight = 0.0f, height = 0.0f;
    std::vector<float> advances, kernings;
  };
  auto measureChar = [&](FontFace& f, size_t i, Measure& m) {
    m.advances.push_back(f.advance(text[i]));
    if (i + 1 < text.size()) m.kernings.push_back(f.kerning(text[i], text[i + 1]));
  };
  const std::pair<bool, int> faces[] = {{false, 14}, {true, 14}, {false, 57}, {true, 90}};
  GlyphCache shared(findDejaVuSans());
  std::vector<FontFace*> open;
  for (const auto& [bold, px] : faces) open.push_back(&shared.face(bold, px));
  std::vector<Measure> inTurns(std::size(faces));
  // Characters outside, faces inside: the size wanted of a shared font changes between one face
  // and the next of its style, so a face that did not set its own size again would measure with
  // the other's.
  for (size_t i = 0; i < text.size(); ++i)
    for (size_t f = 0; f < open.size(); ++f) measureChar(*open[f], i, inTurns[f]);
  // Read only after the measuring, when the larger face of each style was the last to measure with
  // its font.
  for (size_t f = 0; f < open.size(); ++f) {
    inTurns[f].lineHeight = open[f]->lineHeight();
    inTurns[f].height = open[f]->height();
  }
  for (size_t f = 0; f < std::size(faces); ++f) {
    GlyphCache alone(findDejaVuSans());
    FontFace& face = alone.face(faces[f].first, faces[f].second);
    Measure m;
    for (size_t i = 0; i < text.size(); ++i) measureChar(face, i, m);
    EXPECT_EQ(face.lineHeight(), inTurns[f].lineHeight) << f;
    EXPECT_EQ(face.height(), inTurns[f].height) << f;
    EXPECT_EQ(m.advances, inTurns[f].advances) << f;
    EXPECT_EQ(m.kernings, inTurns[f].kernings) << f;
  }
  // Sizes differ, so the faces really are apart.
  EXPECT_NE(inTurns[0].advances, inTurns[2].advances);
}

// DejaVu Sans as the game has always drawn it (light hinting, whole-pixel advances, the font's
// own kerning), so a change of how glyphs are loaded or rendered shows here first.
TEST(GlyphCacheTest, DejaVuSansMeasuresAndRendersAsItAlwaysHas) {
  struct Ink {
    char32_t c;
    int width, height, left, top;
    long coverage;  // sum over the ink
  };
  struct Case {
    bool bold;
    int px;
    float lineHeight, height, advanceW, kernAV, kernTo;
    std::vector<Ink> inks;
  };
  // Negative kerning pulls a pair together. A negative left starts the ink before the pen, as j
  // does, and top counts downward: in bold at 16 px the ringed A starts at 0 and g at 6.
  const Case cases[] = {
      {false, 16, 19, 19, 16, -1, -2, {{U'g', 9, 12, 0, 6, 11393}, {U'j', 4, 15, -1, 3, 5371}, {U'\u25B2', 13, 13, 0, 4, 19092}}},
      {true, 16, 19, 19, 18, -1, -1, {{U'g', 11, 12, 0, 6, 19456}, {U'\u00C5', 13, 15, 0, 0, 21251}}},
      {false, 40, 47, 47, 40, -3, -7, {{U'g', 20, 32, 2, 15, 72661}, {U'j', 9, 40, -1, 7, 34659}}},
      {true, 9, 11, 11, 10, 0, 0, {{U'g', 6, 7, 0, 4, 6157}, {U'\u00C5', 7, 8, 0, 1, 6456}}},
  };
  GlyphCache cache(findDejaVuSans());
  for (const Case& c : cases) {
    FontFace& face = cache.face(c.bold, c.px);
    SCOPED_TRACE(std::string(c.bold ? "bold " : "regular ") + std::to_string(c.px));
    EXPECT_EQ(face.lineHeight(), c.lineHeight);
    EXPECT_EQ(face.height(), c.height);
    EXPECT_EQ(face.advance(U'W'), c.advanceW);
    EXPECT_EQ(face.kerning(U'A', U'V'), c.kernAV);
    EXPECT_EQ(face.kerning(U'T', U'o'), c.kernTo);
    for (const Ink& want : c.inks) {
      const GlyphInk ink = face.ink(want.c);
      // The sum over the coverage bytes catches a change in shading that leaves the box of the ink
      // the same.
      long sum = 0;
      for (uint8_t v : ink.coverage) sum += v;
      EXPECT_EQ(ink.width, want.width) << static_cast<unsigned>(want.c);
      EXPECT_EQ(ink.height, want.height) << static_cast<unsigned>(want.c);
      EXPECT_EQ(ink.left, want.left) << static_cast<unsigned>(want.c);
      EXPECT_EQ(ink.top, want.top) << static_cast<unsigned>(want.c);
      EXPECT_EQ(sum, want.coverage) << static_cast<unsigned>(want.c);
    }
  }
}

// What the font lacks draws as its replacement character; a tab is a space; format characters
// the font has glyphs for (a soft hyphen) draw nothing but keep their advance.
TEST(GlyphCacheTest, StandInsForMissingTabsAndInvisibleCharacters) {
  GlyphCache cache(findDejaVuSans());
  FontFace& face = cache.face(false, 24);
  const GlyphInk replacement = face.ink(U'\uFFFD');
  // Were the replacement itself blank, comparing a missing character with it would prove nothing.
  ASSERT_GT(replacement.width, 0);
  // A Japanese letter and a private-use code point near the top of Unicode, neither of them in the
  // font.
  for (char32_t missing : {U'\u3042', static_cast<char32_t>(0x10FFFD)}) {
    const GlyphInk ink = face.ink(missing);
    EXPECT_EQ(ink.coverage, replacement.coverage);
    EXPECT_EQ(ink.left, replacement.left);
    EXPECT_EQ(face.advance(missing), face.advance(U'\uFFFD'));
  }
  EXPECT_EQ(face.advance(U'\t'), face.advance(U' '));
  EXPECT_EQ(face.ink(U'\t').width, 0);
  EXPECT_GT(face.ink(U'-').width, 0);
  EXPECT_EQ(face.ink(U'\u00AD').width, 0);
  EXPECT_GT(face.advance(U'\u00AD'), 0.0f);
  EXPECT_EQ(face.ink(U'\uFEFF').width, 0);
}

// A font file that is missing or not a font stops the start with the file's name and why.
TEST(GlyphCacheTest, BadFontFilesAreClearErrors) {
  const auto dir = std::filesystem::temp_directory_path() / ("rc_fonts_" + std::to_string(::getpid()));
  // The folder is named after the process id, so test runs side by side do not share it; one left
  // behind by an earlier process with the same id is cleared first.
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const FontFiles good = findDejaVuSans();
  const std::string missing = (dir / "missing.ttf").string();
  const std::string garbage = (dir / "garbage.ttf").string();
  // The temporary stream closes at the end of the statement, so the bytes are in the file before
  // the font is opened.
  std::ofstream(garbage) << "these bytes are no font at all, not even close\n";
  struct Case {
    FontFiles files;
    std::string path, why;
  };
  // A bad bold file next to a good regular one has to be caught too, so both files must be opened
  // when the cache is made and not on first use.
  const Case cases[] = {
      {{missing, good.bold}, missing, "No such file or directory"},
      {{good.regular, garbage}, garbage, "not a font file"},
      {{dir.string(), good.bold}, dir.string(), ""},
  };
  for (const Case& c : cases) {
    try {
      GlyphCache cache(c.files);
      ADD_FAILURE() << "opened " << c.path;
    } catch (const std::runtime_error& e) {
      const std::string what = e.what();
      EXPECT_NE(what.find("cannot open the font " + c.path + ": "), std::string::npos) << what;
      EXPECT_NE(what.find(c.why), std::string::npos) << what;
    }
  }
  std::filesystem::remove_all(dir);
}

TEST(TextLayoutTest, WrapsAtSpacesBreaksLongWordsAndKeepsNewlines) {
  Mono mono;
  struct Case {
    const char* text;
    float width;
    std::vector<std::u32string> lines;
    std::vector<float> widths;
  };
  // A width of 0 means no wrapping. At 95 px nine characters fit: "Level one" takes 90, and the
  // space at the break belongs to neither line. A word too long for a line is cut at the width, so
  // eleven letters at 50 px give 5, 5 and 1.
  const Case cases[] = {
      {"Level one done", 0.0f, {U"Level one done"}, {140}},
      {"Level one done", 95.0f, {U"Level one", U"done"}, {90, 40}},
      {"Unbreakable", 50.0f, {U"Unbre", U"akabl", U"e"}, {50, 50, 10}},
      {"Top\nBottom", 0.0f, {U"Top", U"Bottom"}, {30, 60}},
      {"", 100.0f, {U""}, {0}},
  };
  for (const Case& c : cases) {
    const TextLines t = layoutText(decodeUtf8(c.text), mono, c.width);
    EXPECT_EQ(lines(t), c.lines) << c.text;
    EXPECT_EQ(t.widths, c.widths) << c.text;
  }
}

TEST(TextLayoutTest, Utf8DecodesAndBrokenBytesShowAsReplacements) {
  EXPECT_EQ(decodeUtf8("Caf\xC3\xA9 \xE2\x96\xB6"), U"Caf\u00E9 \u25B6");
  // The literal is split because a hex escape takes in every hex digit after it, and b is one.
  EXPECT_EQ(decodeUtf8("a\xFF" "b"), U"a\uFFFD" "b");
  EXPECT_EQ(decodeUtf8("\xC0\xAF"), U"\uFFFD\uFFFD") << "overlong";
  // After ED only 80 to 9F may follow, so A0 does not continue it and the three bytes are replaced
  // one by one. In the case below, E2 96 is a proper start of a character and counts as one.
  EXPECT_EQ(decodeUtf8("\xED\xA0\x80"), U"\uFFFD\uFFFD\uFFFD") << "surrogate";
  EXPECT_EQ(decodeUtf8("end\xE2\x96"), U"end\uFFFD") << "cut short: one per maximal ill-formed part";
}

// ---------------------------------------------------------------- driving pads

class DrivingPadsTest : public ::testing::Test {
 protected:
  DrivingPadsTest() : controls(engine), pads(controls) {}
  // Looks the pad up in the default layout for the mode in force; it does not follow setLayout. A
  // missing pad fails the test but still returns, so the caller goes on.
  Vec2 centre(TouchButton b) const {
    for (const ControlPad& p : DrivingControls::pads(controls.mode(), kCanvas))
      if (p.button == b) return p.center;
    ADD_FAILURE() << "no such pad";
    return {};
  }
  float axis(const char* name) { return engine.input().axisRaw(name); }

  static constexpr Vec2 kCanvas{1280.0f, 720.0f};
  Engine engine;
  VehicleControls controls;
  DrivingControls pads;
};

TEST_F(DrivingPadsTest, APadHeldByTwoFingersStaysDownUntilBothLetGo) {
  EXPECT_TRUE(pads.pointerDown(1, centre(TouchButton::Accelerate), kCanvas));
  EXPECT_TRUE(pads.pointerDown(2, centre(TouchButton::Accelerate) + Vec2(10.0f), kCanvas));
  pads.pointerUp(1);
  EXPECT_EQ(axis("Vertical"), 1.0f);
  pads.pointerUp(2);
  EXPECT_EQ(axis("Vertical"), 0.0f);
  EXPECT_FALSE(pads.pointerDown(3, {640.0f, 360.0f}, kCanvas)) << "the middle of the screen is not a pad";
}

TEST_F(DrivingPadsTest, MirroredTheAcceleratePadIsBottomLeftAndAChangeLetsGo) {
  TouchLayout mirrored;
  mirrored.leftHanded = true;
  pads.setLayout(mirrored);
  // Index 2 is the accelerate pad. Mirroring takes its usual x of 1165 to 1280 - 1165 = 115.
  const Vec2 accelerate = DrivingControls::pads(ControlMode::TouchButtons, kCanvas, mirrored)[2].center;
  EXPECT_EQ(accelerate, Vec2(115.0f, 150.0f));
  ASSERT_TRUE(pads.pointerDown(1, accelerate, kCanvas));
  EXPECT_EQ(axis("Vertical"), 1.0f);
  ASSERT_TRUE(pads.pointerDown(2, {1165.0f, 150.0f}, kCanvas)) << "the old accelerate spot now steers";
  EXPECT_EQ(axis("Horizontal"), 1.0f);
  // A new layout lets go of every held pointer; otherwise an axis could stay pressed by a finger
  // no longer over its pad.
  pads.setLayout(TouchLayout{});
  EXPECT_EQ(axis("Vertical"), 0.0f) << "the pads moved from under the fingers";
  EXPECT_EQ(axis("Horizontal"), 0.0f);
  EXPECT_TRUE(pads.pointers().empty());
}

TEST_F(DrivingPadsTest, AChangedLayoutIsDrawnOnAStillScreen) {
  FrameChanges changes;
  PointerLooks looks;
  looks.controls = &pads;
  const Vec2 drawable{1280.0f, 720.0f};
  EXPECT_TRUE(changes.needsDrawing(engine, drawable, looks));
  EXPECT_FALSE(changes.needsDrawing(engine, drawable, looks));
  // The second entry differs from the first only in size and the third from the second only in
  // opacity, so each of those must be noticed by itself.
  for (const TouchLayout& l : {TouchLayout{1, 1, true}, TouchLayout{2, 1, true}, TouchLayout{2, 0, true}}) {
    pads.setLayout(l);
    EXPECT_TRUE(changes.needsDrawing(engine, drawable, looks)) << l.size << l.opacity << l.leftHanded;
    EXPECT_FALSE(changes.needsDrawing(engine, drawable, looks));
  }
}

struct Box {
  Vec2 min, max;
};

std::vector<std::pair<std::string, Box>> boxes(ControlMode mode, Vec2 canvas, const TouchLayout& l) {
  std::vector<std::pair<std::string, Box>> out;
  for (const ControlPad& p : DrivingControls::pads(mode, canvas, l))
    out.push_back({"pad " + std::to_string(static_cast<int>(p.button)), {p.center - p.size * 0.5f, p.center + p.size * 0.5f}});
  if (mode == ControlMode::SteeringWheel) {
    // The wheel goes in as the square around its circle, so the overlap check is stricter than the
    // round shape needs.
    const WheelPlace w = DrivingControls::wheel(canvas, l);
    out.push_back({"wheel", {w.center - Vec2(w.radius), w.center + Vec2(w.radius)}});
  }
  return out;
}

TEST(TouchLayoutTest, EveryLayoutStaysOnScreenWithNoPadsOverlapping) {
  for (Vec2 window : {Vec2(1280.0f, 720.0f), Vec2(800.0f, 600.0f), Vec2(640.0f, 480.0f)})
    for (int size = 0; size < 3; ++size)
      for (bool left : {false, true})
        for (ControlMode mode : {ControlMode::TouchButtons, ControlMode::SteeringWheel}) {
          // Pads are placed in canvas units, so the bounds to stay within are those of the canvas
          // a window gets and not its pixels.
          const Vec2 canvas = CanvasFit::forWindow(window).canvasSize;
          const TouchLayout l{size, 1, left};
          SCOPED_TRACE(::testing::Message() << window.x << "x" << window.y << " size " << size << " left " << left
                                            << " mode " << static_cast<int>(mode));
          const auto all = boxes(mode, canvas, l);
          for (size_t i = 0; i < all.size(); ++i) {
            const Box& a = all[i].second;
            EXPECT_TRUE(a.min.x >= 0.0f && a.min.y >= 0.0f && a.max.x <= canvas.x && a.max.y <= canvas.y) << all[i].first;
            for (size_t j = i + 1; j < all.size(); ++j) {
              const Box& b = all[j].second;
              // Boxes are apart when one ends before the other begins on either axis; sharing an
              // edge is allowed.
              const bool apart = a.max.x <= b.min.x || b.max.x <= a.min.x || a.max.y <= b.min.y || b.max.y <= a.min.y;
              EXPECT_TRUE(apart) << all[i].first << " and " << all[j].first;
            }
          }
        }
}

TEST(TouchLayoutTest, SizeScalesFromTheCornersAndTheMirrorSwapsThem) {
  const Vec2 canvas{1280.0f, 720.0f};
  struct Case {
    TouchLayout layout;
    Vec2 left, accelerate, accelerateSize, wheel;
    float radius;
  };
  // Size 0, 1 and 2 scale by 0.8, 1 and 1.25, and distances from the nearest side scale too.
  // Accelerate is 1280 - 1165 = 115 from the right, so at size 0 it stands at 1280 - 92 = 1188 and
  // at size 2 at 1280 - 143.75 = 1136.25.
  const Case cases[] = {
      {{1, 1, false}, {125, 125}, {1165, 150}, {130, 220}, {215, 215}, 165},  // as it always was
      {{0, 1, false}, {100, 100}, {1188, 120}, {104, 176}, {172, 172}, 132},
      {{2, 1, false}, {156.25f, 156.25f}, {1136.25f, 187.5f}, {162.5f, 275}, {268.75f, 268.75f}, 206.25f},
      // Mirrored the left arrow stays the left one of the two.
      {{1, 1, true}, {965, 125}, {115, 150}, {130, 220}, {1065, 215}, 165},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(::testing::Message() << "size " << c.layout.size << " left " << c.layout.leftHanded);
    const auto buttons = DrivingControls::pads(ControlMode::TouchButtons, canvas, c.layout);
    ASSERT_EQ(buttons.size(), 5u);
    EXPECT_EQ(buttons[0].button, TouchButton::Left);
    EXPECT_EQ(buttons[0].center, c.left);
    EXPECT_EQ(buttons[2].center, c.accelerate);
    EXPECT_EQ(buttons[2].size, c.accelerateSize);
    EXPECT_LT(buttons[0].center.x, buttons[1].center.x);
    const WheelPlace w = DrivingControls::wheel(canvas, c.layout);
    EXPECT_EQ(w.center, c.wheel);
    EXPECT_EQ(w.radius, c.radius);
  }
}

TEST(TouchLayoutTest, TheStoreGivesTheLayoutAndABadValueReadsAsTheDefault) {
  Engine engine;
  EXPECT_EQ(readTouchLayout(engine.store(), &engine.log()), TouchLayout{});
  engine.store().setInt("Set.PadSize", 2);
  engine.store().setInt("Set.PadOpacity", 0);
  engine.store().setInt("Set.LeftHanded", 1);
  EXPECT_EQ(readTouchLayout(engine.store(), &engine.log()), (TouchLayout{2, 0, true}));
  engine.store().setInt("Set.PadSize", 9);
  engine.store().setInt("Set.LeftHanded", -1);
  // Each value falls back by itself: 9 and -1 are replaced by their defaults while the stored
  // opacity of 0 is kept.
  EXPECT_EQ(readTouchLayout(engine.store(), &engine.log()), (TouchLayout{1, 0, false}));
}

TEST_F(DrivingPadsTest, TheWheelLayerHasNoSteeringPadsAndItsWheelStopsAtFullLock) {
  controls.setMode(ControlMode::SteeringWheel);
  for (const ControlPad& p : DrivingControls::pads(ControlMode::SteeringWheel, kCanvas))
    EXPECT_TRUE(p.button != TouchButton::Left && p.button != TouchButton::Right);
  const WheelPlace w = DrivingControls::wheel(kCanvas);
  const float r = w.radius * 0.8f;
  ASSERT_TRUE(pads.pointerDown(1, w.center + Vec2(0.0f, r), kCanvas));  // top
  // One and a half turns clockwise, an eighth at a time.
  for (int i = 1; i <= 12; ++i) {
    // The angle falls by 45 degrees a move, which with y pointing up is clockwise; twelve moves
    // make 540 degrees. A move of more than half a turn could not be told from a shorter one the
    // other way.
    const float a = 3.14159265f / 2.0f - static_cast<float>(i) * 3.14159265f / 4.0f;
    pads.pointerMove(1, w.center + r * Vec2(std::cos(a), std::sin(a)), kCanvas);
  }
  EXPECT_NEAR(pads.wheelAngle(), VehicleControls::kWheelLock, 1e-3f);
  EXPECT_NEAR(axis("Horizontal"), 1.0f, 1e-4f);
}

// ---------------------------------------------------------------- the browser

TEST(SdlSystemTest, OnlyWebAddressesGoToTheBrowser) {
  // The scheme may be in either case but must be http or https, something has to follow the
  // slashes, and a space or line break in the address gets it refused.
  const std::pair<const char*, bool> cases[] = {
      {"https://example.com/privacy", true}, {"HTTP://example.com", true},
      {"file:///etc/passwd", false},         {"javascript:alert(1)", false},
      {"https://", false},                   {"https://exa mple.com", false},
      {"https://example.com/\n--flag", false}, {"", false},
  };
  for (auto [url, ok] : cases) EXPECT_EQ(SdlSystem::isWebAddress(url), ok) << url;
}


// ---------------------------------------------------------------- bindings

TEST(InputBindingsTest, DefaultsBadStoredValuesAndSwaps) {
  struct Stored {
    const char* key;
    int value;
    Action action;
    BindDevice device;
    int slot;
    int reads;  // what the slot reads as
    bool logged;
  };
  // A stored -1 is a valid choice meaning no key and is read without complaint. A code that is no
  // key or button, one that is reserved such as F11, or one already taken gives way to the default
  // and is logged.
  const std::vector<Stored> cases = {
      {nullptr, 0, Action::Accelerate, BindDevice::Keyboard, 0, SDLK_UP, false},
      {nullptr, 0, Action::SteerLeft, BindDevice::Keyboard, 1, SDLK_a, false},
      {nullptr, 0, Action::Back, BindDevice::Controller, 2, SDL_CONTROLLER_BUTTON_START, false},
      {"Set.Key.Accelerate", SDLK_i, Action::Accelerate, BindDevice::Keyboard, 0, SDLK_i, false},
      {"Set.Key.Handbrake.2", -1, Action::Handbrake, BindDevice::Keyboard, 1, -1, false},
      {nullptr, 0, Action::Handbrake, BindDevice::Keyboard, 1, -1, false},
      {"Set.Key.Brake", -7, Action::Brake, BindDevice::Keyboard, 0, SDLK_DOWN, true},
      {"Set.Key.Confirm", SDLK_F11, Action::Confirm, BindDevice::Keyboard, 0, SDLK_RETURN, true},
      {"Set.Pad.Handbrake", 99, Action::Handbrake, BindDevice::Controller, 0, SDL_CONTROLLER_BUTTON_X, true},
      // Taken by an earlier action: the default, or nothing when that is taken too.
      {"Set.Key.OrbitLeft", SDLK_SPACE, Action::OrbitLeft, BindDevice::Keyboard, 0, SDLK_q, true},
      {"Set.Pad.Confirm", SDL_CONTROLLER_BUTTON_B, Action::Confirm, BindDevice::Controller, 0, SDL_CONTROLLER_BUTTON_A, true},
  };
  for (const Stored& c : cases) {
    MemoryStore store;
    Log log;
    if (c.key) store.setInt(c.key, c.value);
    InputBindings b;
    b.load(store, &log);
    // Loaded twice, since a bad value must be logged once and not again at every load.
    b.load(store, &log);
    EXPECT_EQ(b.code(c.device, c.action, c.slot), c.reads) << (c.key ? c.key : "default");
    EXPECT_EQ(log.lines().size(), c.logged ? 1u : 0u) << (c.key ? c.key : "default");
  }

  MemoryStore store;
  Log log;
  InputBindings b;
  b.load(store, &log);
  // Down belongs to Brake, so the two trade: Accelerate gets Down, Brake gets Accelerate's old Up,
  // and the action that lost its key is returned.
  const auto swapped = b.bind(store, BindDevice::Keyboard, Action::Accelerate, 0, SDLK_DOWN);
  ASSERT_TRUE(swapped.has_value());
  EXPECT_EQ(*swapped, Action::Brake);
  InputBindings reread;
  // Read by a second object from the store alone, which shows that bind() saved both sides of the
  // swap.
  reread.load(store, &log);
  EXPECT_EQ(reread.code(BindDevice::Keyboard, Action::Accelerate, 0), SDLK_DOWN);
  EXPECT_EQ(reread.code(BindDevice::Keyboard, Action::Brake, 0), SDLK_UP);
  // keyFor turns a pressed key into the name of the default key of the slot it now serves.
  EXPECT_EQ(reread.keyFor(SDLK_DOWN), "Up") << "Down now does what Up did";
  EXPECT_FALSE(b.bind(store, BindDevice::Keyboard, Action::Accelerate, 0, SDLK_i).has_value());
  reread.load(store, &log);
  EXPECT_EQ(reread.keyFor(SDLK_DOWN), "") << "a former key bound to nothing does nothing";
  EXPECT_EQ(reread.keyFor(SDLK_z), "Z") << "other keys are left as they are";
  EXPECT_FALSE(reread.find(BindDevice::Keyboard, SDLK_DOWN).has_value());
  // The window passes keys by name: the keypad's Enter keeps its own slot when Return moves.
  b.bind(store, BindDevice::Keyboard, Action::Confirm, 0, SDLK_o);
  EXPECT_EQ(b.keyFor(SDL_GetKeyFromName(SDL_GetKeyName(SDLK_KP_ENTER))), "Return");
  EXPECT_EQ(b.keyFor(SDLK_RETURN), "");

  b.bind(store, BindDevice::Controller, Action::Handbrake, 0, SDL_CONTROLLER_BUTTON_A);
  reread.load(store, &log);
  // A was Confirm's, so binding it to Handbrake hands Confirm the X that Handbrake had.
  EXPECT_EQ(reread.code(BindDevice::Controller, Action::Confirm, 0), SDL_CONTROLLER_BUTTON_X);
  reread.restoreDefaults(store, BindDevice::Controller);
  reread.load(store, &log);
  EXPECT_EQ(reread.code(BindDevice::Controller, Action::Handbrake, 0), SDL_CONTROLLER_BUTTON_X);
  EXPECT_EQ(reread.code(BindDevice::Keyboard, Action::Accelerate, 0), SDLK_i) << "the keyboard keeps its own";
  EXPECT_TRUE(log.lines().empty());
}

// Every work button of the levels names a work action, and every work action has a key and a
// controller button of its own by default (a default another action has would read as none).
TEST(InputBindingsTest, TheLevelsWorkButtonsNameWorkActionsThatHaveDefaults) {
  std::set<std::string> named;
  for (const auto& entry : std::filesystem::directory_iterator(RC_SCENES "/game")) {
    std::ifstream in(entry.path());
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // "bind": "<name>", skipping prefab parameters ("$bind").
    for (size_t at = text.find("\"bind\""); at != std::string::npos; at = text.find("\"bind\"", at + 1)) {
      // Skips the six characters of "bind" with its quotes, then blanks and the colon, to land on
      // the value's opening quote. The scene is searched as plain text and not parsed.
      size_t open = text.find_first_not_of(" \t\n:", at + 6);
      if (open == std::string::npos || text[open] != '"' || text[open + 1] == '$') continue;
      const size_t close = text.find('"', open + 1);
      named.insert(text.substr(open + 1, close - open - 1));
    }
  }
  // Checked both ways: every name found must be a work action, and further down every work action
  // must have been found.
  for (const std::string& name : named) {
    const auto a = actionNamed(name);
    ASSERT_TRUE(a.has_value()) << name;
    EXPECT_TRUE(workAction(*a)) << name;
  }
  MemoryStore store;
  Log log;
  InputBindings b;
  b.load(store, &log);
  size_t work = 0;
  for (const ActionInfo& info : actionTable()) {
    if (!workAction(info.action)) continue;
    ++work;
    EXPECT_TRUE(named.count(std::string(info.name))) << info.name << " presses no button";
    EXPECT_NE(b.code(BindDevice::Keyboard, info.action, 0), -1) << info.name;
    EXPECT_NE(b.code(BindDevice::Controller, info.action, 0), -1) << info.name;
  }
  EXPECT_EQ(work, 6u);
}

// The controls page's requests: what a press while listening comes to.
TEST(BindingDeskTest, ListeningBindsSwapsRefusesAndCancels) {
  Engine engine;
  BindingDesk& desk = installBindingDesk(engine);
  const auto index = [](Action a) { return static_cast<size_t>(a); };
  const BindingSlot accelerate{BindDevice::Keyboard, index(Action::Accelerate), 0};
  const BindingSlot handbrakePad{BindDevice::Controller, index(Action::Handbrake), 0};
  const auto kind = [&] {
    const auto a = desk.takeAnswer();
    return a ? a->kind : static_cast<BindingAnswer::Kind>(-1);
  };
  EXPECT_EQ(desk.actionCount(), actionTable().size());
  EXPECT_EQ(desk.bindingName({BindDevice::Controller, index(Action::SteerLeft), 0}), "DPAD LEFT");

  desk.listen(accelerate);
  EXPECT_FALSE(desk.listening()) << "nothing to listen to yet (headless)";
  desk.setListeners(true, 0);
  EXPECT_FALSE(desk.offerKey(SDLK_i)) << "not listening: the key is the game's";

  desk.listen(accelerate);
  // True means the desk has taken the key, so the game does not get it. A reserved key is taken
  // but not bound, and the desk goes on listening.
  EXPECT_TRUE(desk.offerKey(SDLK_F11));
  const auto reserved = desk.takeAnswer();
  ASSERT_TRUE(reserved);
  EXPECT_EQ(reserved->kind, BindingAnswer::Kind::Reserved);
  EXPECT_EQ(reserved->detail, "F11");
  EXPECT_EQ(desk.listening(), accelerate) << "still listening";
  EXPECT_TRUE(desk.offerKey(SDLK_ESCAPE));
  EXPECT_EQ(kind(), BindingAnswer::Kind::Cancelled);
  EXPECT_FALSE(desk.listening());
  EXPECT_FALSE(engine.store().hasKey("Set.Key.Accelerate")) << "cancelling changes nothing";

  desk.listen(accelerate);
  // S is Brake's second key. Accelerate takes it and its old Up moves into that same second slot,
  // which the store keeps under the key ending in .2.
  EXPECT_TRUE(desk.offerKey(SDLK_s));
  const auto swapped = desk.takeAnswer();
  ASSERT_TRUE(swapped);
  EXPECT_EQ(swapped->kind, BindingAnswer::Kind::Swapped);
  EXPECT_EQ(swapped->detail, "Brake / reverse");
  EXPECT_EQ(desk.bindingName(accelerate), "S");
  EXPECT_EQ(desk.bindingName({BindDevice::Keyboard, index(Action::Brake), 1}), "Up");
  EXPECT_EQ(engine.store().getInt("Set.Key.Brake.2"), SDLK_UP);

  desk.listen(handbrakePad);
  EXPECT_FALSE(desk.listening()) << "no controller";
  desk.setListeners(true, 1);
  desk.listen(handbrakePad);
  EXPECT_TRUE(desk.offerKey(SDLK_y)) << "a key while a button is awaited does nothing";
  EXPECT_FALSE(desk.takeAnswer());
  EXPECT_TRUE(desk.offerButton(SDL_CONTROLLER_BUTTON_GUIDE));
  EXPECT_EQ(kind(), BindingAnswer::Kind::Bound);
  EXPECT_EQ(desk.bindingName(handbrakePad), "GUIDE");
  EXPECT_FALSE(desk.offerButton(SDL_CONTROLLER_BUTTON_GUIDE)) << "not listening: the button is the game's";
  desk.listen(handbrakePad);
  // Losing the last controller ends a wait for a button; the keyboard's presence does not keep it
  // open.
  desk.setListeners(true, 0);
  EXPECT_FALSE(desk.listening()) << "the controller went away";

  desk.restoreDefaults(BindDevice::Keyboard);
  EXPECT_EQ(desk.bindingName(accelerate), "Up");
  EXPECT_EQ(desk.bindingName(handbrakePad), "GUIDE") << "the controller keeps its own";
}

}  // namespace
}  // namespace rc::testing
