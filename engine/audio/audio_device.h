// The sound output. Open() tries the platform's default audio driver, then SDL's "dummy"
// driver (no sound card), and failing both runs silent; it never fails the game. Headless
// runs never touch SDL audio. Without a real output, Update moves every source on by the
// frame's real time, so play state and time behave as if the sound were heard.
#pragma once

#include <string>
#include <vector>

namespace furrow {

class AudioSystem;

enum class AudioMode {
  Auto = 0,      // default driver, then dummy, then silent
  Headless = 1,  // never opens SDL audio
};

enum class AudioBackend {
  Closed = 0,
  Device = 1,    // a real driver plays the mix
  Dummy = 2,     // SDL's dummy driver pulls the mix and throws it away
  Silent = 3,    // no driver would open; time is moved on by Update
  Headless = 4,  // asked for no audio; time is moved on by Update
};

const char* AudioBackendName(AudioBackend backend);

class AudioDevice {
 public:
  // The system must outlive the device (close the device before the system goes).
  explicit AudioDevice(AudioSystem& system);
  ~AudioDevice();
  AudioDevice(const AudioDevice&) = delete;
  AudioDevice& operator=(const AudioDevice&) = delete;

  // Opens the output (closing any earlier one) and returns what it runs on. Only one
  // device in the process can hold SDL audio; a second one runs silent.
  AudioBackend Open(AudioMode mode = AudioMode::Auto);
  void Close();

  AudioBackend Backend() const { return m_backend; }
  // The SDL driver in use ("alsa", "pulseaudio", "dummy"), or "" without one.
  const std::string& DriverName() const { return m_driver; }
  // True when the mix is pulled by an audio thread (Device or Dummy).
  bool IsStreaming() const { return m_backend == AudioBackend::Device || m_backend == AudioBackend::Dummy; }

  // Once a frame on the main thread: makes the next pieces of long clips (see ClipLibrary::
  // MakePieces) and, without streaming, moves every playing source on by `realDeltaTime`
  // seconds; with streaming the audio thread does that.
  void Update(float realDeltaTime);

 private:
  bool TryOpen(const char* driver);
  static void Pull(void* self, unsigned char* stream, int bytes);

  AudioSystem& m_system;
  AudioBackend m_backend = AudioBackend::Closed;
  std::string m_driver;
  bool m_ownsSdl = false;
  int m_format = 0;
  int m_channels = 2;
  std::vector<float> m_scratch;
};

}  // namespace furrow
