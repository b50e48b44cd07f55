# The browser program (included from src/app/CMakeLists.txt when building with emcmake):
# roadcrew.js and roadcrew.wasm, the scene folder and the font packed into roadcrew.data, and
# the page around them. The page shell is our own HTML (web/), not emscripten's.
rc_script_library(rc_web
  SOURCES WebFrontend.cpp
  DEPS rc_app rc_windowed rc_render rc_audio rc_vehicle)

add_executable(roadcrew WebMain.cpp)
target_link_libraries(roadcrew PRIVATE rc_app rc_web rc_warnings)
rc_link_game(roadcrew)

set(RC_WEB_FONTS "/usr/share/fonts/truetype/dejavu" CACHE PATH "Where DejaVuSans.ttf and DejaVuSans-Bold.ttf are")
set(rc_web_link
  -sENVIRONMENT=web
  -sMIN_WEBGL_VERSION=2 -sMAX_WEBGL_VERSION=2
  -sALLOW_MEMORY_GROWTH=1 -sINITIAL_MEMORY=67108864
  -sEXIT_RUNTIME=0
  -sEXPORTED_FUNCTIONS=_main,_malloc,_free,_rc_web_gesture,_rc_web_back,_rc_web_upright
  -sEXPORTED_RUNTIME_METHODS=ccall
  "SHELL:--js-library ${PROJECT_SOURCE_DIR}/web/library_roadcrew.js"
  "SHELL:--preload-file ${PROJECT_SOURCE_DIR}/scenes@/scenes"
  "SHELL:--preload-file ${RC_WEB_FONTS}/DejaVuSans.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"
  "SHELL:--preload-file ${RC_WEB_FONTS}/DejaVuSans-Bold.ttf@/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf")
target_link_options(roadcrew PRIVATE ${rc_web_link})
# A scene edited or added packs anew.
file(GLOB_RECURSE rc_web_scene_files CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/scenes/*)
set_property(TARGET roadcrew APPEND PROPERTY LINK_DEPENDS ${rc_web_scene_files} ${PROJECT_SOURCE_DIR}/web/library_roadcrew.js)
set_target_properties(roadcrew PROPERTIES SUFFIX ".js")
