/*
 * Holds the GLSL bodies of the scene, shadow, sky, stretch and UI passes, and builds the lines
 * that must stand in front of them. The bodies carry no #version line, so a source is Preamble's
 * text followed by a body; the scene's fragment stage also needs kSceneFog in between, as it calls
 * FogFactor without defining it. Defines pick variants at compile time, and the scene's two stages
 * need the same set, since SPLAT and VERTEX_LIT change what one hands to the other. Scene and sky
 * square colours before working with light and take the square root at the end; stretch and UI do
 * neither.
 */
#include "engine/render/shaders.h"

namespace furrow {

namespace Shaders {

// Defines are appended as given, so each must be a whole line such as "#define CUTOUT" with a line
// break after it, or the next one would run into it. The last can do without, because the bodies
// open with a line break.
std::string Preamble(bool gles, const std::string& defines) {
  // GLSL ES fragment shaders have no default precision for float or sampler2DShadow, so a plain
  // float declaration would not compile there without these statements, and int would drop to
  // mediump. Desktop GLSL needs none of them.
  std::string s = gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n"
                         "precision highp sampler2DShadow;\n"
                       : "#version 330 core\n";
  // GLSL wants #version ahead of everything but blanks and comments, so the defines can only come
  // after it.
  return s + defines;
}

// How much of a surface's own colour is left at a distance (1 near, falling toward the fog).
// The fog's kind is a variant (FOG_EXP, FOG_EXP2; linear without either): chosen by uniforms,
// a software rasteriser worked out all three for every pixel.
const char* const kSceneFog = R"(
uniform int uFogOn;
uniform vec3 uFogParams;  // start, end, density
float FogFactor(float dist) {
#if defined(FOG_EXP)
  float f = exp(-uFogParams.z * dist);
#elif defined(FOG_EXP2)
  float t = uFogParams.z * dist;
  float f = exp(-t * t);
#else
  float f = clamp((uFogParams.y - dist) / max(uFogParams.y - uFogParams.x, 1e-4), 0.0, 1.0);
#endif
  return uFogOn != 0 ? f : 1.0;
}
)";

// Instances carry their model matrix (locations 4-7), a tint and a texture-coordinate rect.
const char* const kSceneVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec2 aUV;
layout(location = 3) in vec4 aColor;
layout(location = 4) in mat4 iModel;
layout(location = 8) in vec4 iColor;
layout(location = 9) in vec4 iUVRect;

uniform mat4 uViewProjection;
uniform mat4 uLightViewProjection;
uniform vec4 uTexST;
uniform float uNormalBias;
#ifdef VERTEX_LIT
uniform int uSunOn;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;
// The light on each side of the surface, as a factor on the surface's colour as drawn
// (the square root of the linear light), so the pixels only multiply.
out vec3 vLightFront;
out vec3 vLightBack;
#endif

out vec3 vWorld;
out vec3 vNormal;
out vec2 vUV;
out vec4 vColor;
#ifdef SPLAT
out vec4 vSplat;
#endif
out vec4 vShadow;

void main() {
  vec4 world = iModel * vec4(aPosition, 1.0);
  // Inverse transpose of rotation x scale: the matrix divided by the squared scales.
  vec3 s2 = vec3(dot(iModel[0].xyz, iModel[0].xyz), dot(iModel[1].xyz, iModel[1].xyz),
                 dot(iModel[2].xyz, iModel[2].xyz));
  vec3 n = normalize(mat3(iModel) * (aNormal / max(s2, vec3(1e-10))));
  vWorld = world.xyz;
  vNormal = n;
  vUV = (iUVRect.xy + aUV * iUVRect.zw) * uTexST.xy + uTexST.zw;
#if defined(SPLAT)
  vColor = iColor;
  vSplat = aColor;
#elif defined(VCOLOR_IGNORE)
  vColor = iColor;
#else
  vColor = aColor * iColor;
#endif
  vShadow = uLightViewProjection * vec4(world.xyz + n * uNormalBias, 1.0);
#ifdef VERTEX_LIT
#ifdef LIT
  float ndl = uSunOn != 0 ? dot(n, -uSunDirection) : 0.0;
  vLightFront = sqrt(mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5) + uSunColor * max(ndl, 0.0));
  vLightBack = sqrt(mix(uAmbientGround, uAmbientSky, 0.5 - n.y * 0.5) + uSunColor * max(-ndl, 0.0));
#else
  vLightFront = vec3(1.0);
  vLightBack = vec3(1.0);
#endif
#endif
  gl_Position = uViewProjection * world;
}
)";

// With VERTEX_LIT the interpolated light is already a square root, so squaring base times light
// gives albedo times light in one step. Splat weights of 1 and 0.5 total 1.5: the base look gets
// nothing and the layers two thirds and one third; a lone 0.25 leaves the base 0.75. Shadows fade
// over the last 15% of uShadowDistance: for 100 they are full up to 85, half at 92.5 and gone at
// 100. The fog is mixed in while colours are still squared, so it must stay before the final sqrt.
const char* const kSceneFragment = R"(
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUV;
in vec4 vColor;
#ifdef SPLAT
in vec4 vSplat;
#endif
in vec4 vShadow;
#ifdef VERTEX_LIT
in vec3 vLightFront;
in vec3 vLightBack;
#endif
layout(location = 0) out vec4 oColor;

uniform sampler2D uMainTex;
uniform vec4 uColor;
uniform vec4 uEmission;
uniform float uCutoff;
uniform float uSmoothness;
uniform vec3 uCameraPosition;

uniform int uSunOn;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform vec3 uAmbientSky;
uniform vec3 uAmbientGround;

uniform int uShadowOn;
uniform highp sampler2DShadow uShadowMap;
uniform float uShadowTexel;
uniform float uShadowStrength;
uniform float uShadowBias;
uniform float uShadowDistance;

uniform vec3 uFogColor;

#ifdef SPLAT
uniform vec4 uSplatColor[4];
uniform sampler2D uSplatTex0;
uniform sampler2D uSplatTex1;
uniform sampler2D uSplatTex2;
uniform sampler2D uSplatTex3;
#endif

vec3 ToLinear(vec3 c) { return c * c; }

float Shadow(float distanceToCamera) {
  if (uShadowOn == 0) return 1.0;  // the same for every pixel of a draw: cheap
  // The light's projection is orthographic (w = 1). No per-pixel early exits: software
  // rasterisers run both sides of a branch for a block of pixels, so straight-line code wins.
  vec3 p = vShadow.xyz * 0.5 + 0.5;
  float z = p.z - uShadowBias;
  // Four taps of the hardware's 2 x 2 comparison filter half a texel apart (a soft 3 x 3
  // texel footprint for four fetches), or one.
#ifdef SHADOW_ONE_TAP
  // One tap of the 2 x 2 comparison filter: a harder edge for a quarter of the fetches.
  float s = texture(uShadowMap, vec3(p.xy, z));
#else
  vec2 o = vec2(0.5 * uShadowTexel);
  float s = texture(uShadowMap, vec3(p.xy + vec2(-o.x, -o.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, -o.y), z)) +
            texture(uShadowMap, vec3(p.xy + vec2(-o.x, o.y), z)) + texture(uShadowMap, vec3(p.xy + vec2(o.x, o.y), z));
  s *= 0.25;
#endif
  // Outside the map (and fading out toward the shadow distance) nothing is shadowed.
  vec3 inside = step(vec3(0.0), p) * step(p, vec3(1.0));
  float fade = clamp((uShadowDistance - distanceToCamera) / (0.15 * uShadowDistance), 0.0, 1.0);
  return mix(1.0, s, uShadowStrength * fade * inside.x * inside.y * inside.z);
}

void main() {
#ifdef UNTEXTURED
  vec4 base = uColor * vColor;  // no picture: a texture read would only fetch white
#else
  vec4 base = uColor * texture(uMainTex, vUV) * vColor;
#endif
#ifdef SPLAT
  // The channels weigh the layers; what they leave below one goes to the base look, and
  // where they add up past one they share it (a border between two worked states blends
  // the two, not the base).
  vec4 w = clamp(vSplat, 0.0, 1.0);
  float total = w.r + w.g + w.b + w.a;
  vec3 look = base.rgb * max(0.0, 1.0 - total);
  if (w.r > 0.0) look += w.r * uSplatColor[0].rgb * texture(uSplatTex0, vUV).rgb;
  if (w.g > 0.0) look += w.g * uSplatColor[1].rgb * texture(uSplatTex1, vUV).rgb;
  if (w.b > 0.0) look += w.b * uSplatColor[2].rgb * texture(uSplatTex2, vUV).rgb;
  if (w.a > 0.0) look += w.a * uSplatColor[3].rgb * texture(uSplatTex3, vUV).rgb;
  base.rgb = look / max(1.0, total);
#endif
#ifdef CUTOUT
  if (base.a < uCutoff) discard;
  base.a = 1.0;
#endif
  // The fog goes by each pixel's distance: the ground's triangles are too large for their
  // corners to tell it.
  float dist = length(vWorld - uCameraPosition);
#ifdef VERTEX_LIT
  // Lit at the corners, without shadows or highlights: the cheapest picture.
  vec3 color = ToLinear(base.rgb * (gl_FrontFacing ? vLightFront : vLightBack));
#else
  vec3 albedo = ToLinear(base.rgb);
#ifdef LIT
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  vec3 light = mix(uAmbientGround, uAmbientSky, n.y * 0.5 + 0.5);
  vec3 color = albedo * light;
  if (uSunOn != 0) {
    float ndl = dot(n, -uSunDirection);
    float sh = Shadow(dist);
    color += albedo * uSunColor * max(ndl, 0.0) * sh;
    if (uSmoothness > 0.0 && ndl > 0.0) {
      vec3 v = normalize(uCameraPosition - vWorld);
      vec3 h = normalize(v - uSunDirection);
      float spec = pow(max(dot(n, h), 0.0), mix(8.0, 160.0, uSmoothness)) * uSmoothness * 0.6;
      color += uSunColor * spec * sh;
    }
  }
#else
  vec3 color = albedo;
#endif
#endif
  color += ToLinear(uEmission.rgb);
  color = mix(ToLinear(uFogColor), color, FogFactor(dist));
  oColor = vec4(sqrt(max(color, vec3(0.0))), base.a);
}
)";

// Attribute locations match those of kSceneVertex, so the same vertex and instance layout can feed
// both passes. The texture coordinates use the same formula too; if one changes, the other must
// follow, or the holes cut into a shadow no longer line up with those in the picture.
const char* const kShadowVertex = R"(
layout(location = 0) in vec3 aPosition;
layout(location = 2) in vec2 aUV;
layout(location = 4) in mat4 iModel;
layout(location = 9) in vec4 iUVRect;
uniform mat4 uLightViewProjection;
uniform vec4 uTexST;
out vec2 vUV;
void main() {
  vUV = (iUVRect.xy + aUV * iUVRect.zw) * uTexST.xy + uTexST.zw;
  gl_Position = uLightViewProjection * (iModel * vec4(aPosition, 1.0));
}
)";

// The colour written is a constant; what counts is which pixels survive to leave depth. With
// uCutoff 0.5, uColor.a 0.8 and a texture alpha of 0.6 the product is 0.48, so the pixel is
// dropped and light passes through. Without CUTOUT no texture is read.
const char* const kShadowFragment = R"(
in vec2 vUV;
uniform sampler2D uMainTex;
uniform float uCutoff;
uniform vec4 uColor;
layout(location = 0) out vec4 oColor;
void main() {
#ifdef CUTOUT
  if (uColor.a * texture(uMainTex, vUV).a < uCutoff) discard;
#endif
  oColor = vec4(1.0);
}
)";

// One triangle over the whole view; the direction through each pixel picks the sky colour.
const char* const kSkyVertex = R"(
uniform vec3 uRight;
uniform vec3 uUp;
uniform vec3 uForward;
out vec3 vDir;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2)) * 2.0 - 1.0;
  vDir = uForward + p.x * uRight + p.y * uUp;
  // At the far plane: drawn after the opaque things, only the uncovered pixels are shaded.
  gl_Position = vec4(p, 1.0, 1.0);
}
)";

// The direction is interpolated over one big triangle and so must be normalised here. In a
// panorama, looking along +Z reads u = 0.5, along +X u = 0.75, and straight up v = 1; the clamp
// keeps rounding from pushing asin outside its domain. For uSunSize 1 the disc's edge runs from a
// cosine of 0.98 to 0.985. The test for a size above zero matters because smoothstep is undefined
// when its two edges are equal.
const char* const kSkyFragment = R"(
in vec3 vDir;
layout(location = 0) out vec4 oColor;
uniform vec3 uTop;
uniform vec3 uHorizon;
uniform vec3 uGround;
uniform vec3 uTint;
uniform vec3 uSunDirection;
uniform vec3 uSunColor;
uniform float uSunSize;
uniform int uSunOn;
uniform sampler2D uPanorama;
vec3 ToLinear(vec3 c) { return c * c; }
void main() {
  vec3 d = normalize(vDir);
#ifdef PANORAMA
  float u = atan(d.x, d.z) / 6.2831853 + 0.5;
  float v = asin(clamp(d.y, -1.0, 1.0)) / 3.1415927 + 0.5;
  vec3 c = ToLinear(texture(uPanorama, vec2(u, v)).rgb * uTint);
#else
  vec3 top = ToLinear(uTop * uTint), hor = ToLinear(uHorizon * uTint), gnd = ToLinear(uGround * uTint);
  vec3 c = d.y >= 0.0 ? mix(hor, top, smoothstep(0.0, 0.65, d.y)) : mix(hor, gnd, smoothstep(0.0, 0.3, -d.y));
#endif
  if (uSunOn != 0 && uSunSize > 0.0) {
    float a = dot(d, -uSunDirection);
    float disc = smoothstep(1.0 - uSunSize * 0.02, 1.0 - uSunSize * 0.015, a);
    float glow = pow(max(a, 0.0), 64.0) * 0.35 + pow(max(a, 0.0), 6.0) * 0.08;
    c += ToLinear(uSunColor) * (disc * 4.0 + glow);
  }
  oColor = vec4(sqrt(c), 1.0);
}
)";

// One triangle over the whole target, sampling a picture drawn at another size.
const char* const kStretchVertex = R"(
out vec2 vUV;
void main() {
  vec2 p = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
  vUV = p;
  gl_Position = vec4(p * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The triangle's corners have coordinates (0,0), (2,0) and (0,2), so the part inside the view
// covers exactly 0 to 1. Colour and alpha are passed on unchanged.
const char* const kStretchFragment = R"(
in vec2 vUV;
layout(location = 0) out vec4 oColor;
uniform sampler2D uTex;
// The picture has no smaller copies, so no level of detail needs working out.
void main() { oColor = textureLod(uTex, vUV, 0.0); }
)";

// Positions use the units of uScreen with y growing upward from the bottom edge: on an 800 x 600
// screen, (400, 150) lands at (0, -0.5) in clip space. Depth is constant, so the order of drawing
// decides what lies on top when no depth test is used.
const char* const kUiVertex = R"(
layout(location = 0) in vec2 aPosition;
layout(location = 1) in vec2 aUV;
layout(location = 2) in vec4 aColor;
uniform vec2 uScreen;
out vec2 vUV;
out vec4 vColor;
void main() {
  vUV = aUV;
  vColor = aColor;
  gl_Position = vec4(aPosition / uScreen * 2.0 - 1.0, 0.0, 1.0);
}
)";

// PLAIN: untextured quads, which read no texture at all.
const char* const kUiFragment = R"(
in vec2 vUV;
in vec4 vColor;
layout(location = 0) out vec4 oColor;
#ifdef PLAIN
void main() { oColor = vColor; }
#else
uniform sampler2D uTex;
uniform int uAlphaOnly;
void main() {
  vec4 t = texture(uTex, vUV);
  if (uAlphaOnly != 0) t = vec4(1.0, 1.0, 1.0, t.a);
  oColor = t * vColor;
}
#endif
)";

}  // namespace Shaders

}  // namespace furrow
