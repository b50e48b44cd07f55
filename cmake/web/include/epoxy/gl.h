#pragma once
// The browser has WebGL 2, which is OpenGL ES 3.0: its headers take the loader's place.
#include <GLES3/gl3.h>
inline bool epoxy_is_desktop_gl() { return false; }
inline int epoxy_gl_version() { return 30; }
inline bool epoxy_has_gl_extension(const char*) { return false; }
