/*
 * Checks the pitch and loudness that EngineSound::Target hands back through its last two arguments
 * at rest, at speed, under throttle and in reverse.
 */
#include <gtest/gtest.h>

#include "game/vehicles/engine_sound.h"

using namespace furrow;

TEST(EngineSoundTest, PitchAndLoudnessFollowSpeedAndThrottle) {
  Engine engine;
  auto* s = (new GameObject("e"))->AddComponent<EngineSound>();
  float idleP, idleV, fastP, fastV, pullP, pullV, backP, backV;
  EngineSound::Target(*s, 0, 0, idleP, idleV);
  EngineSound::Target(*s, 11, 0, fastP, fastV);
  EngineSound::Target(*s, 0, 1, pullP, pullV);
  // Both inputs are negative, yet the result is top pitch plus 0.12 at full volume: their size
  // counts, not their sign.
  EngineSound::Target(*s, -11, -1, backP, backV);
  EXPECT_FLOAT_EQ(idleP, s->idlePitch);
  EXPECT_FLOAT_EQ(idleV, s->idleVolume);
  EXPECT_FLOAT_EQ(fastP, s->topPitch);
  EXPECT_GT(pullP, idleP) << "pulling away revs up before the speed comes";
  EXPECT_GT(pullV, idleV);
  EXPECT_FLOAT_EQ(backP, fastP + 0.12f) << "reversing sounds like driving";
  EXPECT_FLOAT_EQ(backV, s->fullVolume);
}
