/*
 * Binds the render components and their enumerations to the string names that content uses for
 * them, so that reflection can read, write and call them by name. Each component is registered
 * with a lambda that receives a builder and hands it pairs of name and member pointer. Those that
 * carry materials and shadow switches first add these shared fields through one template helper.
 * Meshes, materials, textures and sprites are held by shared pointer, and render_codecs.h supplies
 * their JSON codecs. The quoted names are the contract with stored content: a C++ member can be
 * renamed freely, a string cannot.
 */
#include "engine/render/render_types.h"

#include "engine/reflect/registry.h"
#include "engine/render/camera.h"
#include "engine/render/lighting.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/particle_system.h"
#include "engine/render/render_codecs.h"
#include "engine/render/skid_marks.h"
#include "engine/render/sprite_renderer.h"

namespace furrow {

namespace {
// T must have the material and shadow members, inherited or its own; a type lacking one fails to
// compile here.
template <class T, class B>
void RendererFields(B& f) {
  // Members of the base, seen as members of T (the builder takes T's member pointers).
  using Mats = std::vector<std::shared_ptr<Material>>;
  // For an inherited member, &T::materials has the base class's pointer type, so without the cast
  // template deduction would see the base instead of T.
  f.Field("materials", static_cast<Mats T::*>(&T::materials));
  // Registered as a getter and setter pair, so access runs those methods instead of touching a
  // member. The casts spell out both signatures and must change with them.
  f.Property("material", static_cast<std::shared_ptr<Material> (T::*)() const>(&T::sharedMaterial),
             static_cast<void (T::*)(std::shared_ptr<Material>)>(&T::set_sharedMaterial));
  f.Field("castShadows", static_cast<bool T::*>(&T::castShadows));
  f.Field("receiveShadows", static_cast<bool T::*>(&T::receiveShadows));
}
}  // namespace

void RegisterRenderTypes() {
  // The numbers are written by hand and must equal the enumerators' values, so reordering an
  // enumeration means updating its list here.
  Reflect::Enum<CameraClearFlags>("CameraClearFlags", {{"Skybox", 0}, {"SolidColor", 1}, {"Depth", 2}, {"Nothing", 3}});
  Reflect::Enum<LightType>("LightType", {{"Directional", 0}});
  Reflect::Enum<LightShadows>("LightShadows", {{"None", 0}, {"Hard", 1}, {"Soft", 2}});
  Reflect::Enum<FogMode>("FogMode", {{"Linear", 0}, {"Exponential", 1}, {"ExponentialSquared", 2}});
  Reflect::Enum<SpriteBillboard>("SpriteBillboard", {{"None", 0}, {"Full", 1}, {"Vertical", 2}});

  // Content says "mesh" although the member is called sharedMesh.
  Reflect::Component<MeshFilter>("MeshFilter", [](auto& f) { f.Field("mesh", &MeshFilter::sharedMesh); });
  Reflect::Component<MeshRenderer>("MeshRenderer", [](auto& f) {
    RendererFields<MeshRenderer>(f);
    f.Field("additionalVertexStreams", &MeshRenderer::additionalVertexStreams);
  });
  Reflect::Component<Camera>("Camera", [](auto& f) {
    f.Field("fieldOfView", &Camera::fieldOfView);
    f.Field("nearClipPlane", &Camera::nearClipPlane);
    f.Field("farClipPlane", &Camera::farClipPlane);
    f.Field("clearFlags", &Camera::clearFlags);
    f.Field("backgroundColor", &Camera::backgroundColor);
    // Drawing order among cameras, not a depth-buffer value: RunStage draws lower numbers first,
    // so a camera at 1 draws after one at 0.
    f.Field("depth", &Camera::depth);
    f.Field("targetTexture", &Camera::targetTexture);
    f.Field("orthographic", &Camera::orthographic);
    f.Field("orthographicSize", &Camera::orthographicSize);
    // One bit per layer: a mask of 5 (binary 101) shows layers 0 and 2.
    f.Field("cullingMask", &Camera::cullingMask);
    // Fractions of the target, not pixels: x = 0.5 on a frame 1280 wide starts the viewport at
    // pixel 640.
    f.Field("rect", &Camera::rect);
  });
  Reflect::Component<Light>("Light", [](auto& f) {
    f.Field("type", &Light::type);
    f.Field("color", &Light::color);
    // RenderCamera treats a negative intensity as 0.
    f.Field("intensity", &Light::intensity);
    f.Field("shadows", &Light::shadows);
    f.Field("shadowStrength", &Light::shadowStrength);
    f.Field("shadowBias", &Light::shadowBias);
    f.Field("shadowNormalBias", &Light::shadowNormalBias);
  });
  Reflect::Component<RenderSettings>("RenderSettings", [](auto& f) {
    f.Field("ambientSkyColor", &RenderSettings::ambientSkyColor);
    f.Field("ambientGroundColor", &RenderSettings::ambientGroundColor);
    f.Field("ambientIntensity", &RenderSettings::ambientIntensity);
    f.Field("fog", &RenderSettings::fog);
    f.Field("fogMode", &RenderSettings::fogMode);
    f.Field("fogColor", &RenderSettings::fogColor);
    f.Field("fogDensity", &RenderSettings::fogDensity);
    f.Field("fogStartDistance", &RenderSettings::fogStartDistance);
    f.Field("fogEndDistance", &RenderSettings::fogEndDistance);
    f.Field("skyTopColor", &RenderSettings::skyTopColor);
    f.Field("skyHorizonColor", &RenderSettings::skyHorizonColor);
    f.Field("skyGroundColor", &RenderSettings::skyGroundColor);
    f.Field("sunSize", &RenderSettings::sunSize);
    // A material, of which RenderCamera uses just the colour, as sky tint, and the main texture,
    // as panorama.
    f.Field("skybox", &RenderSettings::skybox);
    // Zero or less switches shadows off for the whole scene.
    f.Field("shadowDistance", &RenderSettings::shadowDistance);
    // An upper wish: the quality tier may lower it, and RenderCamera then clamps it to 256..4096.
    f.Field("shadowResolution", &RenderSettings::shadowResolution);
  });
  Reflect::Component<SpriteRenderer>("SpriteRenderer", [](auto& f) {
    RendererFields<SpriteRenderer>(f);
    f.Field("sprite", &SpriteRenderer::sprite);
    f.Field("color", &SpriteRenderer::color);
    f.Field("flipX", &SpriteRenderer::flipX);
    f.Field("flipY", &SpriteRenderer::flipY);
    f.Field("billboard", &SpriteRenderer::billboard);
    f.Field("pixelsPerUnit", &SpriteRenderer::pixelsPerUnit);
  });
  Reflect::Component<ParticleSystem>("ParticleSystem", [](auto& f) {
    RendererFields<ParticleSystem>(f);
    f.Field("playOnAwake", &ParticleSystem::playOnAwake);
    f.Field("looping", &ParticleSystem::looping);
    f.Field("duration", &ParticleSystem::duration);
    f.Field("emissionRate", &ParticleSystem::emissionRate);
    f.Field("startLifetime", &ParticleSystem::startLifetime);
    f.Field("startSpeed", &ParticleSystem::startSpeed);
    f.Field("speedVariation", &ParticleSystem::speedVariation);
    f.Field("startSize", &ParticleSystem::startSize);
    f.Field("endSize", &ParticleSystem::endSize);
    f.Field("startColor", &ParticleSystem::startColor);
    f.Field("endColor", &ParticleSystem::endColor);
    f.Field("gravity", &ParticleSystem::gravity);
    f.Field("drag", &ParticleSystem::drag);
    f.Field("coneAngle", &ParticleSystem::coneAngle);
    f.Field("shapeRadius", &ParticleSystem::shapeRadius);
    f.Field("maxParticles", &ParticleSystem::maxParticles);
    f.Field("worldSpace", &ParticleSystem::worldSpace);
    f.Method("Play", &ParticleSystem::Play);
    // The cast names the no-argument form of Stop, which settles the choice if the name is
    // overloaded.
    f.Method("Stop", static_cast<void (ParticleSystem::*)()>(&ParticleSystem::Stop));
    f.Method("Clear", &ParticleSystem::Clear);
    f.Method("Emit", &ParticleSystem::Emit);
  });
  Reflect::Component<SkidMarks>("SkidMarks", [](auto& f) {
    RendererFields<SkidMarks>(f);
    f.Field("maxMarks", &SkidMarks::maxMarks);
    f.Field("markWidth", &SkidMarks::markWidth);
    f.Field("groundOffset", &SkidMarks::groundOffset);
    f.Field("minDistance", &SkidMarks::minDistance);
    f.Field("fadeMarks", &SkidMarks::fadeMarks);
    f.Field("color", &SkidMarks::color);
    f.Method("Clear", &SkidMarks::Clear);
  });
}

}  // namespace furrow
