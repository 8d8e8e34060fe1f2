// The OpenGL function declarations: libepoxy on the desktop (an OpenGL 3.3 core context),
// emscripten's OpenGL ES 3.0 header in a browser (WebGL 2). Only the renderer includes it.
#pragma once

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
// OpenGL ES has only the float form of the depth clear value.
inline void glClearDepth(double depth) { glClearDepthf(static_cast<GLfloat>(depth)); }
#else
#include <epoxy/gl.h>
#endif
