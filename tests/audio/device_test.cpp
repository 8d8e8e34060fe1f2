/*
 * Opens an AudioDevice on an AudioSystem in headless and automatic mode, and checks the resulting
 * backend and how playback time moves. Sources attach to the system, not the device; without
 * streaming their time advances through Update, while a streaming device advances it from the
 * audio thread. SDL's audio state is shared by the whole process, so a test that left it running
 * would upset the checks that it is off.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <chrono>
#include <cstdlib>
#include <limits>
#include <string>
#include <thread>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/audio/audio_system.h"

namespace furrow {
namespace {

// 8000 samples at 8000 Hz last exactly one second, so times in the tests read as fractions of the
// clip.
AudioClipPtr OneSecond() {
  return AudioClip::Make("tone", 8000, std::vector<float>(8000, 0.25f));
}

TEST(AudioDevice, HeadlessNeverTouchesSdlAudio) {
  ASSERT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  AudioSystem system;
  AudioDevice device(system);
  EXPECT_EQ(device.Open(AudioMode::Headless), AudioBackend::Headless);
  EXPECT_FALSE(device.IsStreaming());
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
  device.Close();
  EXPECT_EQ(device.Backend(), AudioBackend::Closed);
}

TEST(AudioDevice, WithoutStreamingUpdateKeepsPlayStateAndTime) {
  AudioSystem system;
  AudioDevice device(system);
  device.Open(AudioMode::Headless);
  AudioSource once(system), loop(system);
  once.SetClip(OneSecond());
  loop.SetClip(OneSecond());
  loop.SetLoop(true);
  once.Play();
  loop.Play();
  for (int frame = 0; frame < 30; ++frame) device.Update(0.02f);
  EXPECT_TRUE(once.IsPlaying());
  EXPECT_NEAR(once.Time(), 0.6f, 1e-4f);
  // Another 0.6 s brings the total to 1.2 s: the single play has passed its end and stopped, the
  // loop has wrapped to 0.2 s.
  for (int frame = 0; frame < 30; ++frame) device.Update(0.02f);
  EXPECT_FALSE(once.IsPlaying());
  EXPECT_TRUE(loop.IsPlaying());
  EXPECT_NEAR(loop.Time(), 0.2f, 1e-4f);
  device.Update(-1.0f);  // ignored
  device.Update(std::numeric_limits<float>::quiet_NaN());
  EXPECT_NEAR(loop.Time(), 0.2f, 1e-4f);
}

TEST(AudioDevice, AutoAlwaysOpensSomething) {
  // This machine may have no sound card: Auto falls back instead of failing.
  AudioSystem system;
  AudioDevice device(system);
  const AudioBackend backend = device.Open(AudioMode::Auto);
  EXPECT_NE(backend, AudioBackend::Closed);
  EXPECT_NE(backend, AudioBackend::Headless);
  if (device.IsStreaming()) {
    EXPECT_FALSE(device.DriverName().empty());
    EXPECT_GT(system.OutputRate(), 0);
    // A second device cannot take the output and runs silent.
    AudioSystem other;
    AudioDevice second(other);
    EXPECT_EQ(second.Open(AudioMode::Auto), AudioBackend::Silent);

    // The audio thread pulls the mix: a playing source moves on by itself.
    AudioSource source(system);
    source.SetClip(OneSecond());
    source.SetLoop(true);
    source.Play();
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The audio thread starts in its own time, so this polls for up to ten seconds instead of
    // trusting one fixed sleep. Update is not called here.
    while (source.Time() == 0.0f && std::chrono::steady_clock::now() < until)
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_GT(source.Time(), 0.0f);
  }
  device.Close();
  EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
}

TEST(AudioDevice, DummyDriverStreams) {
  // What a machine without a sound card gets: SDL's dummy driver still pulls the mix.
  AudioSystem system;
  AudioDevice device(system);
  const char* before = std::getenv("SDL_AUDIODRIVER");
  // Copied because setenv may invalidate the pointer getenv returned.
  const std::string saved = before ? before : "";
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  const AudioBackend backend = device.Open(AudioMode::Auto);
  // Put back before the checks, so later tests see the original environment; a variable that was
  // unset is removed, not left empty.
  if (before) setenv("SDL_AUDIODRIVER", saved.c_str(), 1);
  else unsetenv("SDL_AUDIODRIVER");
  EXPECT_EQ(backend, AudioBackend::Dummy);
  EXPECT_EQ(device.DriverName(), "dummy");
}

}  // namespace
}  // namespace furrow
