// Registers the render components (MeshFilter, MeshRenderer, Camera, Light, RenderSettings,
// SpriteRenderer, ParticleSystem, SkidMarks) and their enumerations with reflection.
// Idempotent; the app calls it once at start-up.
#pragma once

namespace furrow {
void RegisterRenderTypes();
}  // namespace furrow
