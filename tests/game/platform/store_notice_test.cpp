/*
 * Checks the notice that tells the player what became of the saved progress. A table feeds
 * StoreCondition values to MessageFor and looks for the telling parts of the text. A second test
 * runs a live engine, shows a message, changes the scene under it and presses its OK button,
 * reading Showing() after each step.
 */
#include "game/platform/store_notice.h"

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"
#include "engine/ui/button.h"
#include "game/register.h"

using namespace furrow;

TEST(StoreNotice, SaysWhatBecameOfTheProgressAndWhereTheOldFileIs) {
  struct Case {
    // Names the case in the trace, so a failing search tells which condition was being tried.
    const char* what;
    StoreCondition condition;
    std::vector<std::string> said;  // empty: nothing to tell
  } cases[] = {
      {"saving as usual", {StoreMode::Saving, "/d/settings.db", "", ""}, {}},
      {"never opened (tests, tools)", {StoreMode::MemoryOnly, "", "", ""}, {}},
      {"damaged and set aside",
       {StoreMode::Saving, "/d/settings.db", "/d/settings.db.damaged-20260101-120000", "not an SQLite database"},
       {"started afresh", "kept as /d/settings.db.damaged-20260101-120000"}},
      {"read-only folder",
       {StoreMode::ReadOnly, "/d/settings.db", "", "its folder is read-only"},
       {"was loaded", "cannot be saved", "/d is read-only", "lost when the game closes"}},
      {"a folder in its place",
       {StoreMode::MemoryOnly, "/d/settings.db", "", "it is a folder, not a file"},
       {"cannot be saved", "/d/settings.db", "it is a folder", "lost when the game closes"}},
      {"damaged, set aside, and no fresh file",
       {StoreMode::MemoryOnly, "/d/settings.db", "/d/settings.db.damaged-1", "disk I/O error"},
       {"cannot be saved", "kept as /d/settings.db.damaged-1"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string message = StoreNotice::MessageFor(c.condition);
    // With no parts listed the loop below checks nothing, so this comparison is the whole test of
    // a silent condition.
    if (c.said.empty()) {
      EXPECT_EQ(message, "");
    }
    // Only fragments are looked for, so the wording around them may change. The read-only case
    // expects "/d is read-only", the folder cut from "/d/settings.db".
    for (const std::string& part : c.said) EXPECT_NE(message.find(part), std::string::npos) << message;
  }
}

TEST(StoreNotice, LiesOverTheNextScreenUntilOK) {
  Engine engine;
  RegisterAll();
  engine.NewScene("First");
  StoreNotice::Show("");
  EXPECT_EQ(StoreNotice::Showing(), "") << "nothing to tell shows nothing";
  StoreNotice::Show("Your progress cannot be saved.");
  engine.Frame(0.02f);
  EXPECT_EQ(StoreNotice::Showing(), "Your progress cannot be saved.");
  engine.NewScene("Second");  // it stays across a scene change
  engine.Frame(0.02f);
  EXPECT_EQ(StoreNotice::Showing(), "Your progress cannot be saved.");
  // The button is looked up after the scene change, so finding it also shows that the notice's
  // objects outlived the first scene.
  GameObject* ok = GameObject::Find("StoreNoticeOK");
  ASSERT_NE(ok, nullptr);
  ok->GetComponent<Button>()->Press();
  EXPECT_EQ(StoreNotice::Showing(), "");
}
