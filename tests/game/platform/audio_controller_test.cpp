/*
 * Checks that stored audio settings reach the mixer, that stopped game time silences the listener,
 * and that a first run writes its defaults.
 */
#include "engine/audio/audio_system.h"
#include "flow_fixture.h"
#include "game/platform/audio_controller.h"

using namespace furrow;
using namespace furrow::test;

TEST_F(FlowTest, AudioSettingsAndSilenceWhilePaused) {
  settings.SetFloat("IsMusicAuio", 0.0f);
  settings.SetFloat("IsSoundAuio", 1.0f);
  // The settings are stored before the controller is first asked for, so one frame is enough to
  // show them in the mixer: 0 gives -80 dB and 1 gives 0 dB.
  auto* ac = AudioController::instance();
  engine.Frame(0.02f);
  float db = 0;
  ASSERT_TRUE(AudioSystem::Main().Mixer().GetFloat("bgVolume", db));
  EXPECT_FLOAT_EQ(db, -80.0f);
  ASSERT_TRUE(AudioSystem::Main().Mixer().GetFloat("otherVolume", db));
  EXPECT_FLOAT_EQ(db, 0.0f);
  Time::set_timeScale(0);
  Run(0.6f);
  EXPECT_FLOAT_EQ(AudioSystem::Main().Listener().Volume(), 0.0f) << "halted game time silences everything";
  Time::set_timeScale(1);
  Run(0.6f);
  EXPECT_FLOAT_EQ(AudioSystem::Main().Listener().Volume(), 1.0f);
  ac->SetVolumeMute(0);
  EXPECT_TRUE(settings.HasKey("IsMusicAuio"));
  Object::Destroy(ac->gameObject());
  engine.Frame(0.02f);
}

TEST_F(FlowTest, FirstRunStoresAudioDefaults) {
  AudioController::instance();
  EXPECT_FLOAT_EQ(settings.GetFloat("IsMusicAuio"), 1.0f);
  EXPECT_FLOAT_EQ(settings.GetFloat("IsSoundAuio"), 1.0f);
}
