// The ear of the scene: a master volume over everything that plays and the position that
// distance falloff is measured from.
#pragma once

#include <mutex>

#include "engine/core/math.h"

namespace furrow {

class AudioListener {
 public:
  // 0..1, clamped; a non-finite value is ignored with a warning.
  void SetVolume(float volume);
  float Volume() const;
  void SetPosition(const Vector3& position);
  Vector3 Position() const;

 private:
  mutable std::mutex m_mutex;
  float m_volume = 1.0f;
  Vector3 m_position;
};

}  // namespace furrow
