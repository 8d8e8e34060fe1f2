/*
 * Runs a particle emitter on the CPU. Update hands the frame time to Simulate, which ages and
 * moves particles, drops expired ones and, while playing, spawns more; Collect draws the living as
 * quads facing the camera. Particles are stored in world space if worldSpace is set, otherwise in
 * the object's frame, and bounds and Collect convert to match. Random numbers come from m_rng, so
 * Awake, Play and Emit make sure it is seeded.
 */
#include "engine/render/particle_system.h"

#include <algorithm>
#include <cmath>

#include "engine/render/camera.h"
#include "engine/render/draw_queue.h"
#include "engine/render/mesh_gen.h"
#include "engine/render/texture_gen.h"

namespace furrow {

namespace {
const Mesh* ParticleQuad() {
  static std::shared_ptr<Mesh> q = MeshGen::Quad(1, 1, {0.5f, 0.5f});
  return q.get();
}
}  // namespace

std::shared_ptr<Material> ParticleSystem::DefaultMaterial() {
  // Built once and shared, so editing it directly changes every system still using it; material()
  // gives a private copy.
  static std::shared_ptr<Material> m = [] {
    auto mat = std::make_shared<Material>();
    mat->name = "Particle";
    mat->shading = ShadingMode::Unlit;
    mat->blend = BlendMode::Transparent;
    mat->mainTexture = TextureGen::SoftDot(64);
    mat->doubleSided = true;
    return mat;
  }();
  return m;
}

ParticleSystem::ParticleSystem() {
  materials.push_back(DefaultMaterial());
  castShadows = false;
}

float ParticleSystem::Random01() {
  // xorshift: cheap, and the same seed gives the same puffs in reproducible runs.
  m_rng ^= m_rng << 13;
  // Zero would stay zero through every shift, which is why a zero seed is replaced by 1.
  m_rng ^= m_rng >> 17;
  m_rng ^= m_rng << 5;
  // The low 24 bits fit a float exactly, and the result includes both 0 and 1.
  return (m_rng & 0xffffff) / 16777215.0f;
}

void ParticleSystem::Awake() {
  m_rng = seed ? seed : 1;
  if (playOnAwake) Play();
}

void ParticleSystem::Play() {
  if (!m_rng) m_rng = seed ? seed : 1;
  // Calling Play while already playing doesn't restart the clock.
  if (!m_playing) {
    m_time = 0;
    m_emitDebt = 0;
  }
  m_playing = true;
}

void ParticleSystem::Stop(bool clear) {
  m_playing = false;
  // Without `clear`, living particles carry on in Simulate until their lifetime ends.
  if (clear) m_particles.clear();
}

void ParticleSystem::SpawnOne() {
  // At the limit a new particle is dropped, not queued for later.
  if (static_cast<int>(m_particles.size()) >= std::max(0, maxParticles)) return;
  const Transform* t = transform();
  Particle p;
  // The square root spreads points evenly over the disc: a draw of 0.25 lands at half the radius,
  // which encloses a quarter of the area.
  float a = Random01() * 2 * Mathf::PI, r = std::sqrt(Random01()) * shapeRadius;
  Vector3 local{std::cos(a) * r, std::sin(a) * r, 0};
  // A direction inside the cone around +Z.
  float cone = Mathf::Clamp(coneAngle, 0.0f, 180.0f) * Mathf::Deg2Rad;
  // An even draw of the cosine spreads directions evenly over the cone's solid angle; 60 degrees
  // draws from 0.5 to 1.
  float cosT = 1 - Random01() * (1 - std::cos(cone));
  float sinT = std::sqrt(std::max(0.0f, 1 - cosT * cosT));
  float phi = Random01() * 2 * Mathf::PI;
  Vector3 dir{sinT * std::cos(phi), sinT * std::sin(phi), cosT};
  float speed = startSpeed * (1 - speedVariation * Random01());
  if (worldSpace && t) {
    p.position = t->TransformPoint(local);
    p.velocity = t->rotation() * dir * speed;
  } else {
    p.position = local;
    p.velocity = dir * speed;
  }
  p.age = 0;
  // Lifetimes vary by a fifth either way, 2 giving 1.6 to 2.4. The floor keeps Collect from
  // dividing by zero.
  p.lifetime = std::max(0.01f, startLifetime * (0.8f + 0.4f * Random01()));
  p.rotation = Random01() * 360.0f;
  m_particles.push_back(p);
}

void ParticleSystem::Emit(int count) {
  if (!m_rng) m_rng = seed ? seed : 1;
  for (int i = 0; i < count; ++i) SpawnOne();
}

void ParticleSystem::Simulate(float dt) {
  // Written as a negation so that NaN is turned away too.
  if (!(dt > 0) || !std::isfinite(dt)) return;
  // Drag 2 over 0.1 s keeps 0.8 of the speed; the clamp stops a long step from reversing it.
  float keep = std::max(0.0f, 1.0f - drag * dt);
  Vector3 g = gravity;
  // Gravity is given in world space, so particles stored in the object's frame need it turned.
  if (!worldSpace && transform()) g = transform()->InverseTransformDirection(gravity);
  size_t w = 0;
  for (size_t i = 0; i < m_particles.size(); ++i) {
    Particle p = m_particles[i];
    p.age += dt;
    if (p.age >= p.lifetime) continue;
    p.velocity = (p.velocity + g * dt) * keep;
    p.position += p.velocity * dt;
    // Survivors slide down in place; w never passes i, so no unread particle is overwritten.
    m_particles[w++] = p;
  }
  m_particles.resize(w);
  if (m_playing) {
    // The fraction carries over: 30 a second over 0.05 s is 1.5, so one spawns now and half is
    // owed.
    m_emitDebt += std::max(0.0f, emissionRate) * dt;
    int n = static_cast<int>(m_emitDebt);
    m_emitDebt -= n;
    for (int i = 0; i < n; ++i) SpawnOne();
    m_time += dt;
    if (m_time >= duration && duration > 0) {
      // Keeps the overshoot: 5.2 with a duration of 5 goes on from 0.2.
      if (looping) m_time = std::fmod(m_time, duration);
      else m_playing = false;
    }
  }
}

void ParticleSystem::Update() { Simulate(Time::deltaTime()); }

Bounds ParticleSystem::bounds() const {
  Bounds b;
  bool first = true;
  Matrix4x4 m = (!worldSpace && transform()) ? transform()->localToWorldMatrix() : Matrix4x4::Identity();
  for (const Particle& p : m_particles) {
    Vector3 w = worldSpace ? p.position : m.MultiplyPoint3x4(p.position);
    // Starting from the first particle keeps the world origin out of the box.
    if (first) {
      b.center = w;
      first = false;
    } else {
      b.Encapsulate(w);
    }
  }
  if (first && transform()) b.center = transform()->position();
  float s = std::max(startSize, endSize);
  // A full size on each side covers a quad at any spin, whose corners reach about 0.71 of it.
  b.extents += Vector3{s, s, s};
  return b;
}

void ParticleSystem::Collect(DrawQueue& q, const Camera&) {
  if (m_particles.empty() || materials.empty() || !materials[0] || q.shadowPass) return;
  Bounds wb = bounds();
  if (!q.Visible(wb)) return;
  m_visible = true;
  const Material* mat = materials[0].get();
  Matrix4x4 local = (!worldSpace && transform()) ? transform()->localToWorldMatrix() : Matrix4x4::Identity();
  for (const Particle& p : m_particles) {
    float f = p.age / p.lifetime;
    float size = startSize + (endSize - startSize) * f;
    Color c = Color::Lerp(startColor, endColor, f);
    Vector3 pos = worldSpace ? p.position : local.MultiplyPoint3x4(p.position);
    // Turned to the camera first, then spun about the quad's own facing axis, 40 degrees more over
    // its life.
    Quaternion rot = q.billboardRotation * Quaternion::AngleAxis(p.rotation + f * 40.0f, Vector3::forward());
    Matrix4x4 m = Matrix4x4::TRS(pos, rot, {size, size, size});
    if (q.Add(ParticleQuad(), 0, mat, mat->mainTexture.get(), m, c, {0, 0, 1, 1}, false, false, nullptr))
      q.entries.back().depth = Vector3::Dot(pos - q.viewPosition, q.viewForward);
  }
}

}  // namespace furrow
