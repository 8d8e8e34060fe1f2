/*
 * Checks how saved numbers are read back and how finishing a level changes them, whatever type or
 * range the save holds. One table puts a single value in the store and reads it through
 * StoredProgress; the other builds a small game for each case, lets it start from the save,
 * completes the level and compares cash and unlocked level. The last test covers increments at the
 * ends of the int range. The tests share the fixture's settings store, which both tables empty
 * before each case.
 */
#include "game/flow/stored_progress.h"

#include <functional>
#include <limits>

#include "flow_fixture.h"

using namespace furrow;
using namespace furrow::test;

namespace {
constexpr int IntMax = std::numeric_limits<int>::max();
constexpr int IntMin = std::numeric_limits<int>::min();
}  // namespace

// Floats are cut toward zero, so 3.9 reads as 3 and -7.5 as -7. Text counts only if all of it is a
// number. UnlockLevel is held to 1 to 20 and TotalCash to 0 or more, while other keys keep their
// value.
TEST_F(FlowTest, StoredNumbersReadWhateverTheirType) {
  struct Case {
    const char* what;
    std::function<void(SettingsStore&)> store;
    std::optional<int> read;
  } cases[] = {
      {"an int", [](SettingsStore& s) { s.SetInt("UnlockLevel", 5); }, 5},
      {"a whole float", [](SettingsStore& s) { s.SetFloat("UnlockLevel", 3.0f); }, 3},
      {"a float with a fraction", [](SettingsStore& s) { s.SetFloat("UnlockLevel", 3.9f); }, 3},
      {"numeric text", [](SettingsStore& s) { s.SetString("UnlockLevel", "12"); }, 12},
      {"text that is no number", [](SettingsStore& s) { s.SetString("UnlockLevel", "12 levels"); }, std::nullopt},
      {"a NaN", [](SettingsStore& s) { s.SetFloat("UnlockLevel", std::numeric_limits<float>::quiet_NaN()); },
       std::nullopt},
      {"missing", [](SettingsStore&) {}, std::nullopt},
      {"a level below the first", [](SettingsStore& s) { s.SetInt("UnlockLevel", -4); }, 1},
      {"a level past the last", [](SettingsStore& s) { s.SetInt("UnlockLevel", 57); }, 20},
      {"negative cash", [](SettingsStore& s) { s.SetInt("TotalCash", -50); }, 0},
      {"cash as a huge float", [](SettingsStore& s) { s.SetFloat("TotalCash", 1e30f); }, IntMax},
      {"another key keeps its sign", [](SettingsStore& s) { s.SetFloat("Other", -7.5f); }, -7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.DeleteAll();
    c.store(settings);
    // The key is found from what the case has just stored, which works because the store was
    // emptied first. The "missing" case stores nothing and falls through to UnlockLevel.
    std::string key = settings.HasKey("TotalCash") ? "TotalCash" : settings.HasKey("Other") ? "Other" : "UnlockLevel";
    EXPECT_EQ(StoredProgress::Read(key), c.read);
  }
}

// What a hand-edited, migrated or overflowing save does to a level played to its end.
TEST_F(FlowTest, StoredProgressIsClampedAndNeverLoweredOnAGuess) {
  struct Case {
    const char* what;
    std::function<void(SettingsStore&)> store;
    int played;  // the level that starts
    // The reward is 100 times the level number, added to the readable cash: 500 saved and level 1
    // played gives 600.
    int cashAfter;
    // Only finishing the highest unlocked level raises this. Level 3 played with 1 unlocked leaves
    // 1; with 3 unlocked it gives 4.
    int unlockAfter;
  } cases[] = {
      {"CurrentLevel at the bottom of the int range", [](SettingsStore& s) { s.SetInt("CurrentLevel", IntMin); }, 1,
       100, 2},
      {"CurrentLevel at the top of the int range", [](SettingsStore& s) { s.SetInt("CurrentLevel", IntMax); }, 3,
       300, 1},
      {"CurrentLevel saved as a float", [](SettingsStore& s) { s.SetFloat("CurrentLevel", 2.0f); }, 2, 200, 1},
      {"cash near the top saturates", [](SettingsStore& s) { s.SetInt("TotalCash", IntMax - 50); }, 1, IntMax, 2},
      {"cash saved as a float", [](SettingsStore& s) { s.SetFloat("TotalCash", 500.0f); }, 1, 600, 2},
      {"cash saved as text", [](SettingsStore& s) { s.SetString("TotalCash", "250"); }, 1, 350, 2},
      {"negative cash", [](SettingsStore& s) { s.SetInt("TotalCash", -50); }, 1, 100, 2},
      {"UnlockLevel saved as a float",
       [](SettingsStore& s) {
         s.SetInt("CurrentLevel", 3);
         s.SetFloat("UnlockLevel", 3.0f);
       },
       3, 300, 4},
      {"UnlockLevel past the last stays", [](SettingsStore& s) { s.SetInt("UnlockLevel", 57); }, 1, 100, 57},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    settings.DeleteAll();
    Build({{100, 1}, {100, 1}, {100, 1}});
    // The save is written before the first frame, so the level that starts there is chosen from
    // it.
    c.store(settings);
    engine.Frame(0.02f);
    EXPECT_EQ(gm->level + 1, c.played);
    EXPECT_EQ(GameManager::CurrentLevel(), c.played);
    gm->CompleteLevel();
    EXPECT_EQ(settings.GetInt("TotalCash"), c.cashAfter);
    // ReadWhole() does not clamp to the level range, so a stored 57 shows up here as 57, where
    // Read() would give 20.
    EXPECT_EQ(StoredProgress::ReadWhole("UnlockLevel").value_or(0), c.unlockAfter);
    // The old manager is destroyed, a frame is run and the time scale is put back, so the next
    // case starts without leftovers from this one.
    Object::Destroy(gm->gameObject());
    engine.Frame(0.02f);
    Time::set_timeScale(1);
  }
}

TEST_F(FlowTest, IncrementsSaturateAndKeepTheStoredValue) {
  settings.SetInt("Counter", IntMax - 1);
  Notification::SetIncrement("Counter", 5);
  EXPECT_EQ(settings.GetInt("Counter"), IntMax);
  settings.SetInt("Counter", IntMin + 1);
  Notification::SetIncrement("Counter", -5);
  EXPECT_EQ(settings.GetInt("Counter"), IntMin);
  settings.SetInt("Volume", 2);
  Notification::SetIncrement("Volume", 0.5f);
  EXPECT_EQ(settings.GetFloat("Volume"), 2.5f) << "an int read as a float keeps its value";
}
