// JavaScript the game's wasm calls into, linked with --js-library. SDL2's audio backend uses
// these emscripten helpers from its inline JavaScript, which the linker cannot see.
mergeInto(LibraryManager.library, {
  rc_web_sdl_helpers__deps: ['$autoResumeAudioContext', '$dynCall'],
  rc_web_sdl_helpers: function () {},
});
