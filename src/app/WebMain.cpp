// The browser's main(): the page passes its address parameters as the command line (see
// web/roadcrew-page.js), main() sets the run up, and the browser's animation frames step it.
#include <SDL.h>
#include <emscripten.h>

#include <iostream>
#include <memory>
#include <optional>

#include "app/App.h"
#include "app/Game.h"
#include "app/WebFrontend.h"
#include "platform/core/Engine.h"

EM_JS(void, rc_page_exit, (int status), {
  if (Module.rcPage) Module.rcPage.exited(status);
});
EM_JS(void, rc_page_frames, (double frames), {
  if (Module.rcPage) Module.rcPage.frames(frames);
});
// How many times the page plays its run (plays=N), for measuring warm frames.
EM_JS(int, rc_page_plays, (), { return Module.rcPage && Module.rcPage.plays > 1 ? Module.rcPage.plays : 1; });
// A play passed: its frames and the milliseconds they took inside the wasm.
EM_JS(void, rc_page_played, (double frames, double ms), {
  if (Module.rcPage) Module.rcPage.played(frames, ms);
});

namespace rc {
namespace {

std::unique_ptr<Run> current;
Options options;
int playsLeft = 0;
double frames = 0;
double playFrames = 0;
double playMs = 0;

// A run at a fixed frame time (a playbook, a scenario) is not tied to the clock: it runs as many
// frames as fit in this share of an animation frame, and shows the last.
constexpr double kFixedBudgetMs = 12.0;
constexpr int kFramesPerClockRead = 8;

void end(int status) {
  emscripten_cancel_main_loop();
  current.reset();
  std::cout.flush();
  std::cerr.flush();
  rc_page_exit(status);
}

// After a play that passed: starts the next one if the page asked for more.
bool nextPlay() {
  rc_page_played(playFrames, playMs);
  playFrames = 0;
  playMs = 0;
  if (--playsLeft <= 0) return false;
  current.reset();
  current = std::make_unique<Run>(options, std::cout, std::cerr);
  return true;
}

void animationFrame() {
  if (!current) return;
  std::optional<int> status;
  const int outcome = exitStatusOf(std::cerr, [&] {
    WebFrontend* web = webFrontendOf(current->frontend());
    if (web && !web->drain(current->engine())) {
      status = current->finish();
      return 0;
    }
    if (web && web->held()) return 0;
    const double start = emscripten_get_now();
    FrameLoop& loop = current->loop();
    const double before = frames;
    // The clock is a call into JavaScript, dearer than a short frame: read every few frames.
    for (int n = 1;; ++n) {
      loop.frame();
      ++frames;
      if (!current->fixedFrameTime() || loop.over()) break;
      if (n % kFramesPerClockRead == 0 && emscripten_get_now() - start >= kFixedBudgetMs) break;
    }
    playMs += emscripten_get_now() - start;
    playFrames += frames - before;
    if (web) web->draw(current->engine());
    rc_page_frames(frames);
    if (loop.over()) {
      status = current->finish();
      while (*status == 0 && nextPlay()) {
        if (!current->loop().over()) {
          status.reset();
          break;
        }
        status = current->finish();
      }
    }
    return 0;
  });
  if (outcome != 0) status = outcome;
  if (status) end(*status);
}

}  // namespace
}  // namespace rc

extern "C" {

// The page's first touch, click or key: browsers let sound start only then. 1 once it is open.
EMSCRIPTEN_KEEPALIVE int rc_web_gesture() {
  if (!rc::current) return 0;
  rc::WebFrontend* web = rc::webFrontendOf(rc::current->frontend());
  if (!web) return 0;
  web->openAudio(rc::current->engine());
  return 1;
}

// The page turned upright (1) or back to landscape (0).
EMSCRIPTEN_KEEPALIVE void rc_web_upright(int upright) {
  if (!rc::current) return;
  if (rc::WebFrontend* web = rc::webFrontendOf(rc::current->frontend()))
    web->holdUpright(rc::current->engine(), upright != 0);
}

// The browser's back gesture: the game's Escape.
EMSCRIPTEN_KEEPALIVE void rc_web_back() {
  for (Uint32 type : {SDL_KEYDOWN, SDL_KEYUP}) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = SDLK_ESCAPE;
    e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    SDL_PushEvent(&e);
  }
}

}  // extern "C"

int main(int argc, char** argv) {
  rc::CommandLine cl = rc::parseCommandLine(argc, argv);
  std::cout << cl.out;
  std::cerr << cl.err;
  if (cl.exitStatus) {
    rc_page_exit(*cl.exitStatus);
    return *cl.exitStatus;
  }
  rc::options = cl.options;
  rc::playsLeft = rc_page_plays();
  const int status = rc::exitStatusOf(std::cerr, [&] {
    rc::current = std::make_unique<rc::Run>(cl.options, std::cout, std::cerr);
    return 0;
  });
  if (status != 0 || !rc::current) {
    rc_page_exit(status);
    return status;
  }
  // Plays again only a run without a window of its own.
  if (rc::webFrontendOf(rc::current->frontend())) rc::playsLeft = 1;
  if (rc::current->loop().over()) {
    rc::end(rc::current->finish());
    return 0;
  }
  // Frames come from the browser; main() returns and the runtime stays.
  emscripten_set_main_loop(rc::animationFrame, 0, false);
  return 0;
}
