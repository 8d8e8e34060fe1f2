// The base of the game's fixtures: an engine, every type registered, and a settings store in
// memory installed for the test (the one before it is put back afterwards).
#pragma once

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"
#include "game/register.h"

namespace furrow::test {

class SettingsTest : public testing::Test {
 protected:
  Engine engine;
  SettingsStore settings;

  void SetUp() override {
    m_previous = InstallSettings(&settings);
    RegisterAll();
  }
  void TearDown() override { InstallSettings(m_previous); }

 private:
  SettingsStore* m_previous = nullptr;
};

}  // namespace furrow::test
