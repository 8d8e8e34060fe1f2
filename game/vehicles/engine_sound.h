// The engine's hum: its pitch and loudness follow the vehicle's speed and throttle.
#pragma once

#include "engine/audio/audio_components.h"

namespace furrow {

class EngineSound : public Behaviour {
 public:
  Ref<AudioSourceComponent> source;
  float idlePitch = 0.7f;
  float topPitch = 1.6f;
  float topSpeed = 11.0f;  // m/s at which the pitch reaches topPitch
  float idleVolume = 0.25f;
  float fullVolume = 0.6f;
  void Update() override;
  // Pitch and volume for a speed (m/s) and throttle (-1..1); smooth over frames.
  static void Target(const EngineSound& s, float speed, float throttle, float& pitch, float& volume);

 private:
  float m_pitch = 0.7f, m_volume = 0.25f;
};

void RegisterEngineSoundTypes();

}  // namespace furrow
