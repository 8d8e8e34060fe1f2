#include "engine/audio/audio_device.h"

#include <cstdlib>
#include <fstream>
#include <string>

#include <SDL.h>
#include <SDL_mixer.h>

#include <atomic>
#include <cmath>
#include <cstring>

#include "engine/audio/audio_system.h"
#include "engine/audio/clip_library.h"
#include "engine/core/log.h"

namespace furrow {
namespace {

constexpr int kRequestRate = 44100;
constexpr int kRequestFrames = 1024;  // about 23 ms a buffer

// The one device that holds SDL audio, if any.
std::atomic<AudioDevice*> g_owner{nullptr};

}  // namespace

const char* AudioBackendName(AudioBackend backend) {
  switch (backend) {
    case AudioBackend::Closed: return "closed";
    case AudioBackend::Device: return "device";
    case AudioBackend::Dummy: return "dummy";
    case AudioBackend::Silent: return "silent";
    case AudioBackend::Headless: return "headless";
  }
  return "?";
}

AudioDevice::AudioDevice(AudioSystem& system) : m_system(system) {}

AudioDevice::~AudioDevice() { Close(); }

namespace {
// True when the kernel lists no sound card and no sound server is around to stand in for one.
bool NoSoundCard() {
  if (std::getenv("SDL_AUDIODRIVER") || std::getenv("PULSE_SERVER") || std::getenv("PIPEWIRE_RUNTIME_DIR")) return false;
  if (const char* xdg = std::getenv("XDG_RUNTIME_DIR")) {
    std::string dir = xdg;
    if (std::ifstream(dir + "/pulse/native").good() || std::ifstream(dir + "/pipewire-0").good()) return false;
  }
  std::ifstream cards("/proc/asound/cards");
  // Linux without the sound card list has no ALSA card at all; elsewhere let SDL decide.
  if (!cards) return std::ifstream("/proc/self/status").good();
  std::string line;
  std::getline(cards, line);
  return line.find("no soundcards") != std::string::npos;
}
}  // namespace

AudioBackend AudioDevice::Open(AudioMode mode) {
  Close();
  if (mode == AudioMode::Headless) {
    m_backend = AudioBackend::Headless;
    return m_backend;
  }
  AudioDevice* expected = nullptr;
  if (!g_owner.compare_exchange_strong(expected, this)) {
    Log::Warning("Audio: another device already holds the sound output; running silent");
    m_backend = AudioBackend::Silent;
    return m_backend;
  }
  // A machine that plainly has no sound card goes straight to the dummy driver; the default
  // driver would only fill the terminal with ALSA's complaints before failing.
  if (!NoSoundCard() && TryOpen(nullptr)) {
    m_backend = m_driver == "dummy" ? AudioBackend::Dummy : AudioBackend::Device;
  } else if (TryOpen("dummy")) {
    Log::Info("Audio: no sound device, using the dummy driver");
    m_backend = AudioBackend::Dummy;
  } else {
    Log::Warning("Audio: no audio driver could be opened; running silent");
    g_owner.store(nullptr);
    m_backend = AudioBackend::Silent;
  }
  return m_backend;
}

bool AudioDevice::TryOpen(const char* driver) {
  const bool wasUp = SDL_WasInit(SDL_INIT_AUDIO) != 0;
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  const int rc = SDL_InitSubSystem(SDL_INIT_AUDIO);
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (rc != 0) {
    Log::Info(std::string("Audio: driver ") + (driver ? driver : "(default)") +
              " did not start: " + SDL_GetError());
    return false;
  }
  // Someone else had audio up on another driver: switch it over.
  const char* current = SDL_GetCurrentAudioDriver();
  if (driver && wasUp && (current == nullptr || std::strcmp(current, driver) != 0)) {
    SDL_AudioQuit();
    if (SDL_AudioInit(driver) != 0) {
      Log::Info(std::string("Audio: driver ") + driver + " did not start: " + SDL_GetError());
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      return false;
    }
  }
  if (Mix_OpenAudioDevice(kRequestRate, AUDIO_F32SYS, 2, kRequestFrames, nullptr,
                          SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE) != 0) {
    Log::Info(std::string("Audio: could not open output on ") + (driver ? driver : "the default driver") +
              ": " + Mix_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  int rate = 0;
  Uint16 format = 0;
  int channels = 0;
  Mix_QuerySpec(&rate, &format, &channels);
  m_format = format;
  m_channels = channels > 0 ? channels : 2;
  m_system.SetOutputRate(rate > 0 ? rate : kRequestRate);
  current = SDL_GetCurrentAudioDriver();
  m_driver = current ? current : "";
  m_ownsSdl = true;
  Mix_HookMusic(&AudioDevice::Pull, this);
  Log::Info("Audio: " + m_driver + " at " + std::to_string(rate) + " Hz, " +
            std::to_string(m_channels) + " channels");
  return true;
}

void AudioDevice::Close() {
  if (m_ownsSdl) {
    Mix_HookMusic(nullptr, nullptr);
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    m_ownsSdl = false;
  }
  AudioDevice* self = this;
  g_owner.compare_exchange_strong(self, nullptr);
  m_backend = AudioBackend::Closed;
  m_driver.clear();
}

void AudioDevice::Update(float realDeltaTime) {
  // Long clips still being made get their next pieces ahead of where they play.
  ClipLibrary::MakePieces(realDeltaTime);
  if (IsStreaming() || m_backend == AudioBackend::Closed) return;
  if (!std::isfinite(realDeltaTime) || realDeltaTime < 0.0f) {
    Log::Warning("Audio: ignoring a frame time that is negative or not finite");
    return;
  }
  m_system.Advance(realDeltaTime);
}

// Runs on SDL's audio thread with SDL_mixer's lock held; the buffer arrives silent.
void AudioDevice::Pull(void* self, unsigned char* stream, int bytes) {
  auto* device = static_cast<AudioDevice*>(self);
  const int channels = device->m_channels;
  if (device->m_format == AUDIO_F32SYS && channels == 2) {
    device->m_system.Render(reinterpret_cast<float*>(stream),
                            bytes / static_cast<int>(2 * sizeof(float)));
    return;
  }
  // Other layouts: mix to stereo, then convert.
  const int sampleBytes = SDL_AUDIO_BITSIZE(device->m_format) / 8;
  if (sampleBytes <= 0 || channels <= 0) return;
  const int frames = bytes / (sampleBytes * channels);
  std::vector<float>& mix = device->m_scratch;
  if (mix.size() < static_cast<size_t>(2 * frames)) mix.resize(static_cast<size_t>(2 * frames));
  device->m_system.Render(mix.data(), frames);
  for (int f = 0; f < frames; ++f) {
    for (int c = 0; c < channels; ++c) {
      float v = channels == 1 ? 0.5f * (mix[2 * f] + mix[2 * f + 1]) : (c < 2 ? mix[2 * f + c] : 0.0f);
      const int at = f * channels + c;
      if (device->m_format == AUDIO_F32SYS) {
        reinterpret_cast<float*>(stream)[at] = v;
      } else if (device->m_format == AUDIO_S16SYS) {
        reinterpret_cast<Sint16*>(stream)[at] = static_cast<Sint16>(std::lround(v * 32767.0f));
      } else if (device->m_format == AUDIO_S32SYS) {
        reinterpret_cast<Sint32*>(stream)[at] = static_cast<Sint32>(std::lround(static_cast<double>(v) * 2147483647.0));
      } else if (device->m_format == AUDIO_U8) {
        stream[at] = static_cast<unsigned char>(std::lround(v * 127.0f + 128.0f));
      }
    }
  }
}

}  // namespace furrow
