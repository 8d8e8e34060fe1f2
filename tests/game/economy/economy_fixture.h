// A fixture for the economy: a memory settings store, a wall clock the test moves, and frames.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "game/economy/date_time_extension.h"
#include "game/register.h"
#include "settings_fixture.h"

namespace furrow::test {

class EconomyTest : public SettingsTest {
 protected:
  DateTime now = std::chrono::system_clock::from_time_t(1800000000);  // a fixed moment

  void SetUp() override {
    SettingsTest::SetUp();
    WallClock::Set([this] { return now; });
  }
  void TearDown() override {
    WallClock::Set(nullptr);
    SettingsTest::TearDown();
  }
  void Advance(double minutes) { now += ToClock(Minutes(minutes)); }
  void Run(float seconds) {
    int frames = static_cast<int>(seconds * 50.0f + 0.5f);
    for (int i = 0; i < frames; ++i) engine.Frame(0.02f);
  }
  static GameObject* Obj(const std::string& name, GameObject* parent = nullptr) {
    auto* g = new GameObject(name);
    if (parent) g->transform()->SetParent(parent->transform(), false);
    return g;
  }
};

}  // namespace furrow::test
