// Shader sources of the renderer. One preamble picks the dialect: "#version 330 core" on
// desktop GL, "#version 300 es" on GL ES 3.0 / WebGL 2; the bodies are written to both.
#pragma once

#include <string>

namespace furrow {

namespace Shaders {
// The first lines of every shader: version, precision, and the given #defines.
std::string Preamble(bool gles, const std::string& defines);

extern const char* const kSceneVertex;
extern const char* const kSceneFragment;  // LIT, CUTOUT, SPLAT, VCOLOR_IGNORE, UNTEXTURED
extern const char* const kShadowVertex;
extern const char* const kShadowFragment;  // CUTOUT
extern const char* const kSkyVertex;
extern const char* const kSkyFragment;     // PANORAMA
extern const char* const kSceneFog;  // goes before the scene's fragment stage; FOG_EXP, FOG_EXP2
extern const char* const kStretchVertex;
extern const char* const kStretchFragment;
extern const char* const kUiVertex;
extern const char* const kUiFragment;  // PLAIN
}  // namespace Shaders

}  // namespace furrow
