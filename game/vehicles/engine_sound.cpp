/*
 * Works out a target pitch and volume from the vehicle's speed and throttle each frame, eases the
 * stored values towards them and hands the result to the audio source.
 */
#include "game/vehicles/engine_sound.h"

#include "engine/reflect/registry.h"
#include "game/controls/interfaces.h"

namespace furrow {

// With the default settings, 5.5 m/s is half of topSpeed, so full throttle gives a pitch of 1.15 +
// 0.12 = 1.27 and, load being the larger, a volume of 0.6. A topSpeed of zero counts as no pace,
// which avoids dividing by it.
void EngineSound::Target(const EngineSound& s, float speed, float throttle, float& pitch, float& volume) {
  float load = Mathf::Clamp01(std::fabs(throttle));
  float pace = s.topSpeed > 0 ? Mathf::Clamp01(std::fabs(speed) / s.topSpeed) : 0.0f;
  pitch = Mathf::Lerp(s.idlePitch, s.topPitch, pace) + 0.12f * load;
  volume = Mathf::Lerp(s.idleVolume, s.fullVolume, std::max(pace, load));
}

void EngineSound::Update() {
  AudioSourceComponent* src = source.Get();
  auto* vehicle = GetComponent<IVehicleInput>();
  if (!src || !vehicle) return;
  float pitch, volume;
  float speed = vehicle->speed();
  Target(*this, std::isfinite(speed) ? speed : 0.0f, vehicle->throttleInput(), pitch, volume);
  if (vehicle->isFuelEnded()) volume = 0;  // a dry tank has stalled the engine
  // Real time, so the hum settles the same whatever the game's time scale.
  float k = Mathf::Clamp01(Time::unscaledDeltaTime() * 4.0f);
  // A 0.025 s frame closes a tenth of the gap; from 0.25 s up the clamp lands exactly on the
  // target instead of overshooting.
  m_pitch += (pitch - m_pitch) * k;
  m_volume += (volume - m_volume) * k;
  src->set_pitch(m_pitch);
  src->set_volume(m_volume);
}

void RegisterEngineSoundTypes() {
  Reflect::Component<EngineSound>("EngineSound", [](auto& f) {
    f.Field("source", &EngineSound::source);
    f.Field("idlePitch", &EngineSound::idlePitch);
    f.Field("topPitch", &EngineSound::topPitch);
    f.Field("topSpeed", &EngineSound::topSpeed);
    f.Field("idleVolume", &EngineSound::idleVolume);
    f.Field("fullVolume", &EngineSound::fullVolume);
  });
}

}  // namespace furrow
