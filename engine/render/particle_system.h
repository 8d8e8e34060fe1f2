// Particles: dust behind implements, spray mist, grain streams, confetti. Simulated on game
// time in Update, drawn as camera-facing quads in one instanced batch per system.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/render/mesh_renderer.h"

namespace furrow {

class ParticleSystem : public RendererComponent {
 public:
  ParticleSystem();

  bool playOnAwake = true;
  bool looping = true;
  float duration = 5.0f;        // seconds of emission per loop
  float emissionRate = 20.0f;   // particles per second while playing
  float startLifetime = 2.0f;
  float startSpeed = 2.0f;
  float speedVariation = 0.3f;  // 0..1: share of the speed that is random
  float startSize = 0.5f;
  float endSize = 1.0f;         // size at the end of life (grows dust puffs)
  Color startColor{1, 1, 1, 1};
  Color endColor{1, 1, 1, 0};   // colour over life, start to end
  Vector3 gravity{0, 0, 0};     // acceleration, world units / s^2
  float drag = 0.0f;            // share of speed lost per second
  float coneAngle = 25.0f;      // emission cone around the object's forward, degrees
  float shapeRadius = 0.1f;     // emitted from a disc of this radius
  int maxParticles = 500;
  bool worldSpace = true;       // particles stay where they were emitted
  uint32_t seed = 1;

  void Play();
  // Stops emitting; living particles fade out (or vanish at once when `clear`).
  void Stop() { Stop(false); }
  void Stop(bool clear);
  void Clear() { m_particles.clear(); }
  // Emits `count` particles at once.
  void Emit(int count);
  bool isPlaying() const { return m_playing; }
  bool isEmitting() const { return m_playing; }
  int particleCount() const { return static_cast<int>(m_particles.size()); }
  // Advances by `dt` seconds (Update calls it with the frame time).
  void Simulate(float dt);

  void Awake() override;
  void Update() override;
  void Collect(DrawQueue& queue, const Camera& camera) override;
  Bounds bounds() const override;

  static std::shared_ptr<Material> DefaultMaterial();

 private:
  struct Particle {
    Vector3 position;
    Vector3 velocity;
    float age;
    float lifetime;
    float rotation;
  };
  float Random01();
  void SpawnOne();
  std::vector<Particle> m_particles;
  bool m_playing = false;
  float m_time = 0;          // time into the current loop
  float m_emitDebt = 0;      // fractional particles owed
  uint32_t m_rng = 0;
};

}  // namespace furrow
