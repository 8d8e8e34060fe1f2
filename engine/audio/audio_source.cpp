/*
 * Plays a clip by moving a fractional cursor, counted in clip frames, through its samples. The
 * state is guarded by the owning system's mutex: the public setters and getters take it through
 * Lock, while MixInto, AdvanceBy, Finish and CopySettings take no lock and need the caller to hold
 * it. Play sets the flags; after that MixInto adds sound to a buffer, or AdvanceBy moves the
 * cursor without output. Both call Finish when a clip that does not loop runs out.
 */
#include "engine/audio/audio_source.h"

#include <cmath>
#include <mutex>

#include "engine/audio/audio_system.h"
#include "engine/core/log.h"
#include "engine/core/number_text.h"

namespace furrow {
namespace {

constexpr float kMaxPitch = 3.0f;

bool Finite(float v, const char* what) {
  if (std::isfinite(v)) return true;
  Log::Warning(std::string("Audio source: ignoring a non-finite ") + what);
  return false;
}

}  // namespace

// A source without a system has no mutex to share, so it gets an empty lock that holds nothing.
std::unique_lock<std::mutex> AudioSource::Lock() const {
  return m_system ? std::unique_lock<std::mutex>(m_system->m_mutex) : std::unique_lock<std::mutex>();
}

AudioSource::AudioSource() : AudioSource(AudioSystem::Main()) {}

AudioSource::AudioSource(AudioSystem& system) : m_system(&system) { system.Register(this); }

// Only settings are copied, not the playing flag, paused flag or cursor. The inner block releases
// the lock before Register is called.
AudioSource::AudioSource(const AudioSource& other) : m_system(other.m_system) {
  {
    auto lock = other.Lock();
    CopySettings(other);
  }
  if (m_system) m_system->Register(this);
}

AudioSource& AudioSource::operator=(const AudioSource& other) {
  if (this == &other) return *this;
  // Going through a temporary means the locks of both sources are never held together. Sources on
  // one system would otherwise lock the same mutex twice, and two systems could deadlock. The
  // target keeps its own system and ends up stopped at the start.
  AudioSource settings(other);  // read under the other system's lock
  auto lock = Lock();
  CopySettings(settings);
  m_playing = false;
  m_paused = false;
  m_cursor = 0.0;
  return *this;
}

AudioSource::~AudioSource() {
  if (m_system) m_system->Unregister(this);
}

void AudioSource::CopySettings(const AudioSource& other) {
  m_clip = other.m_clip;
  m_volume = other.m_volume;
  m_pitch = other.m_pitch;
  m_loop = other.m_loop;
  m_mute = other.m_mute;
  m_group = other.m_group;
  m_spatial = other.m_spatial;
  m_position = other.m_position;
  m_minDistance = other.m_minDistance;
  m_maxDistance = other.m_maxDistance;
}

void AudioSource::SetClip(AudioClipPtr clip) {
  auto lock = Lock();
  m_clip = std::move(clip);
  m_playing = false;
  m_paused = false;
  m_cursor = 0.0;
}

AudioClipPtr AudioSource::Clip() const {
  auto lock = Lock();
  return m_clip;
}

void AudioSource::Play() {
  auto lock = Lock();
  if (!m_clip) {
    Log::Warning("Audio source: Play without a clip");
    return;
  }
  // Play on a playing or paused source restarts it. A stopped one keeps its cursor, so a SetTime
  // made before Play decides where it starts.
  if (m_playing || m_paused) m_cursor = 0.0;
  // An empty clip never counts as playing; MixInto depends on this, because it computes s.size() -
  // 1 and wraps by the length.
  m_playing = m_clip->Frames() > 0 && m_system != nullptr;
  m_paused = false;
  // The next MixInto then starts at its target gain instead of gliding from a level left over from
  // earlier playback.
  m_gainPrimed = false;
  m_waiting = true;
}

void AudioSource::Stop() {
  auto lock = Lock();
  m_playing = false;
  m_paused = false;
  m_cursor = 0.0;
}

void AudioSource::Pause() {
  auto lock = Lock();
  // Pausing a stopped source does nothing, so a later UnPause cannot start it.
  if (m_playing) {
    m_playing = false;
    m_paused = true;
  }
}

void AudioSource::UnPause() {
  auto lock = Lock();
  if (m_paused) {
    m_paused = false;
    m_playing = true;
    m_gainPrimed = false;
    m_waiting = true;
  }
}

bool AudioSource::IsPlaying() const {
  auto lock = Lock();
  return m_playing;
}

bool AudioSource::IsPaused() const {
  auto lock = Lock();
  return m_paused;
}

float AudioSource::Time() const {
  auto lock = Lock();
  if (!m_clip || m_clip->sampleRate <= 0) return 0.0f;
  return static_cast<float>(m_cursor / m_clip->sampleRate);
}

void AudioSource::SetTime(float seconds) {
  if (!Finite(seconds, "time")) return;
  auto lock = Lock();
  if (!m_clip || m_clip->Frames() == 0) {
    m_cursor = 0.0;
    return;
  }
  const double frames = static_cast<double>(m_clip->Frames());
  const double cursor = static_cast<double>(seconds) * m_clip->sampleRate;
  // A time at or past the end becomes the largest double below the frame count, so the cursor
  // still falls within the last frame. At 44100 Hz, 1.5 seconds becomes frame 66150.
  m_cursor = cursor < 0.0 ? 0.0 : (cursor >= frames ? std::nextafter(frames, 0.0) : cursor);
  m_waiting = true;
}

void AudioSource::SetVolume(float volume) {
  if (!Finite(volume, "volume")) return;
  auto lock = Lock();
  m_volume = Mathf::Clamp01(volume);
}

float AudioSource::Volume() const {
  auto lock = Lock();
  return m_volume;
}

void AudioSource::SetPitch(float pitch) {
  if (!Finite(pitch, "pitch")) return;
  auto lock = Lock();
  // Pitch 0 is allowed: the cursor stands still while the source still counts as playing.
  m_pitch = Mathf::Clamp(pitch, 0.0f, kMaxPitch);
}

float AudioSource::Pitch() const {
  auto lock = Lock();
  return m_pitch;
}

void AudioSource::SetLoop(bool loop) {
  auto lock = Lock();
  m_loop = loop;
}

bool AudioSource::Loop() const {
  auto lock = Lock();
  return m_loop;
}

void AudioSource::SetMute(bool mute) {
  auto lock = Lock();
  m_mute = mute;
}

bool AudioSource::Mute() const {
  auto lock = Lock();
  return m_mute;
}

bool AudioSource::SetOutputGroup(const std::string& group) {
  if (!m_system) return false;
  // The mixer takes and releases its own lock inside FindGroup, before the source's lock is taken.
  const int index = m_system->Mixer().FindGroup(group);
  if (index < 0) {
    Log::Warning("Audio source: no mixer group '" + group + "'");
    return false;
  }
  auto lock = Lock();
  m_group = index;
  return true;
}

int AudioSource::OutputGroup() const {
  auto lock = Lock();
  return m_group;
}

void AudioSource::SetSpatial(bool spatial) {
  auto lock = Lock();
  m_spatial = spatial;
}

bool AudioSource::Spatial() const {
  auto lock = Lock();
  return m_spatial;
}

void AudioSource::SetPosition(const Vector3& position) {
  if (!position.IsFinite()) {
    Log::Warning("Audio source: ignoring a non-finite position");
    return;
  }
  auto lock = Lock();
  m_position = position;
}

Vector3 AudioSource::Position() const {
  auto lock = Lock();
  return m_position;
}

void AudioSource::SetDistanceRange(float minDistance, float maxDistance) {
  // Requiring the maximum to exceed the minimum keeps the division in DistanceGain away from zero.
  if (!std::isfinite(minDistance) || !std::isfinite(maxDistance) || minDistance < 0.0f ||
      maxDistance <= minDistance) {
    Log::Warning("Audio source: ignoring distance range " + FormatFloat(minDistance) + ".." +
                 FormatFloat(maxDistance));
    return;
  }
  auto lock = Lock();
  m_minDistance = minDistance;
  m_maxDistance = maxDistance;
}

float AudioSource::MinDistance() const {
  auto lock = Lock();
  return m_minDistance;
}

float AudioSource::MaxDistance() const {
  auto lock = Lock();
  return m_maxDistance;
}

float AudioSource::DistanceGain(float distance, float minDistance, float maxDistance) {
  // Falls in a straight line between the limits: with a range of 1..60, a distance of 30.5 gives 1
  // - 29.5 / 59 = 0.5. A NaN distance fails the comparison and gives full gain.
  if (!(distance > minDistance)) return 1.0f;
  if (distance >= maxDistance) return 0.0f;
  return 1.0f - (distance - minDistance) / (maxDistance - minDistance);
}

void AudioSource::Finish() {
  m_playing = false;
  m_paused = false;
  m_cursor = 0.0;
}

void AudioSource::MixInto(float* stereo, int frames, float targetGain, int outputRate) {
  const std::vector<float>& s = m_clip->samples;
  const auto count = static_cast<double>(s.size());
  const size_t last = s.size() - 1;
  const auto made = static_cast<size_t>(m_clip->MadeFrames());
  // Clip frames per output frame: a 22050 Hz clip at pitch 1 on a 44100 Hz output steps by 0.5, so
  // every second output frame falls between two samples.
  const double step = static_cast<double>(m_pitch) * m_clip->sampleRate / outputRate;
  // About 5 ms from silence to full.
  const float glide = 1.0f / std::max(1.0f, 0.005f * static_cast<float>(outputRate));
  // Only the first block after a start jumps to the target. Later changes move by at most glide
  // per frame, about 1 / 220 at 44100 Hz, so they do not click.
  if (!m_gainPrimed) {
    m_gain = targetGain;
    m_gainPrimed = true;
  }
  double cursor = m_cursor;
  float gain = m_gain;
  // A clip still being made in pieces: the source holds where it is, silent, when it reaches
  // what is not made yet, and goes on (or starts) once half a second past its place is made
  // (or all of it), so a late piece delays the sound instead of cutting a hole in it, and a
  // stall of the main thread just after the start does not cut it off after a blip.
  const bool whole = made >= s.size();
  if (m_waiting && !whole) {
    // For a 44100 Hz clip the lead is 22050 frames, so a cursor at 10000 waits until 32050 are
    // made, or the whole clip if it is shorter. The minimum of 2 makes sure the first frame and
    // its neighbour exist.
    const size_t lead = static_cast<size_t>(std::max(2, m_clip->sampleRate / 2));
    if (made < std::min(s.size(), static_cast<size_t>(cursor) + lead)) return;
  }
  m_waiting = false;
  for (int i = 0; i < frames; ++i) {
    if (cursor >= count) {
      if (!m_loop) {
        Finish();
        m_gain = gain;
        return;
      }
      // The remainder carries the overshoot into the next round, so 101.5 in a clip of 100 frames
      // resumes at 1.5. It also copes with a step longer than the clip.
      cursor = std::fmod(cursor, count);
    }
    const auto index = static_cast<size_t>(cursor);
    // Blending needs the following sample too, so the source stops one frame short of what is
    // made. The break still saves the cursor and gain below.
    if (!whole && index + 1 >= made) {
      m_waiting = true;
      break;
    }
    const float frac = static_cast<float>(cursor - static_cast<double>(index));
    const float a = s[index];
    // The last sample blends into the first when looping, which keeps the seam smooth, and into
    // silence otherwise.
    const float b = index < last ? s[index + 1] : (m_loop ? s[0] : 0.0f);
    const float v = a + (b - a) * frac;
    gain = Mathf::MoveTowards(gain, targetGain, glide);
    // Adds rather than assigns, so several sources can share one buffer.
    stereo[2 * i] += v * gain;
    stereo[2 * i + 1] += v * gain;
    cursor += step;
  }
  // The last step may have passed the end. Checking here ends the sound with this block rather
  // than the next, and keeps the stored cursor below the length.
  if (cursor >= count) {
    if (m_loop) cursor = std::fmod(cursor, count);
    else {
      Finish();
      m_gain = gain;
      return;
    }
  }
  m_cursor = cursor;
  m_gain = gain;
}

void AudioSource::AdvanceBy(double seconds) {
  const auto count = static_cast<double>(m_clip->Frames());
  double cursor = m_cursor + seconds * m_pitch * m_clip->sampleRate;
  // Unheard time does not run past what is made of a clip still being made.
  const int made = m_clip->MadeFrames();
  // The inner maximum keeps the cursor from moving backwards when it already stands past the last
  // made frame, or when nothing is made yet and the limit would be -1.
  if (made < m_clip->Frames()) cursor = std::min(cursor, std::max(m_cursor, static_cast<double>(made) - 1.0));
  if (cursor >= count) {
    if (!m_loop) {
      Finish();
      return;
    }
    cursor = std::fmod(cursor, count);
  }
  m_cursor = cursor;
}

}  // namespace furrow
