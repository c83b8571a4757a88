// The web build reaches WebGL 2 through Emscripten's OpenGL ES 3.0 headers, with no loader:
// the one call of the desktop's loader the engine makes is answered here.
#pragma once

#include <GLES3/gl3.h>

// The context's version as ten times major plus minor (30 for ES 3.0).
inline int epoxy_gl_version() { return 30; }
