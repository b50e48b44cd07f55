# The browser build (emcmake): the libraries scripts/web.sh built from Debian's source packages
# under RC_WEB_PREFIX, as targets of the same names the desktop build finds, so the folders'
# CMakeLists need no second form. The host's /usr/include is never on the path.
set(RC_WEB_PREFIX "" CACHE PATH "Where scripts/web.sh installed the browser build's libraries")
if(NOT RC_WEB_PREFIX OR NOT EXISTS "${RC_WEB_PREFIX}/lib/libSDL2.a")
  message(FATAL_ERROR "RC_WEB_PREFIX must name the libraries scripts/web.sh builds (build-web/deps/prefix)")
endif()
set(inc "${RC_WEB_PREFIX}/include")
set(lib "${RC_WEB_PREFIX}/lib")

function(rc_web_target name)
  cmake_parse_arguments(ARG "" "" "INCLUDE;LINK;DEFINE" ${ARGN})
  add_library(${name} INTERFACE IMPORTED)
  set_target_properties(${name} PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${ARG_INCLUDE}")
  if(ARG_LINK)
    set_target_properties(${name} PROPERTIES INTERFACE_LINK_LIBRARIES "${ARG_LINK}")
  endif()
  if(ARG_DEFINE)
    set_target_properties(${name} PROPERTIES INTERFACE_COMPILE_DEFINITIONS "${ARG_DEFINE}")
  endif()
endfunction()

find_package(Threads)
rc_web_target(SDL2::SDL2 INCLUDE "${inc}/SDL2" LINK "${lib}/libSDL2.a")
rc_web_target(Freetype::Freetype INCLUDE "${inc}/freetype2" LINK "${lib}/libfreetype.a")
rc_web_target(PkgConfig::BULLET INCLUDE "${inc}/bullet"
  LINK "${lib}/libBulletDynamics.a;${lib}/libBulletCollision.a;${lib}/libLinearMath.a")
rc_web_target(ZLIB::ZLIB INCLUDE "${inc}/zlib" LINK "${lib}/libz.a")
rc_web_target(nlohmann_json::nlohmann_json INCLUDE "${inc}/headers")
rc_web_target(glm::glm INCLUDE "${inc}/headers")
rc_web_target(CLI11::CLI11 INCLUDE "${inc}/headers")
rc_web_target(fmt::fmt INCLUDE "${inc}/headers" DEFINE FMT_HEADER_ONLY)
set(STB_INCLUDE_DIR "${inc}/headers/stb")
# WebGL 2 needs no loader; the stand-in header maps the loader's include onto GLES 3.
rc_web_target(PkgConfig::EPOXY INCLUDE "${PROJECT_SOURCE_DIR}/cmake/web/include")

# The coroutine shim, and exceptions on (script faults are caught), for every target: the
# browser's own wasm exceptions, as JavaScript-emulated ones cost a fifth of a frame.
include_directories(SYSTEM "${PROJECT_SOURCE_DIR}/cmake/web/include")
add_compile_options(-fwasm-exceptions -Wno-deprecated-experimental-coroutine)
add_link_options(-fwasm-exceptions)

# Script libraries link whole (their registrars); CMake knows no such feature for emscripten.
foreach(lang C CXX)
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
  set(CMAKE_${lang}_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
endforeach()
