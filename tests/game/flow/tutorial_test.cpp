// The tutorial's lessons on a first play, their action button, the hitching hints, and the
// quiet later plays.
#include <gtest/gtest.h>

#include "flow_fixture.h"
#include "game/flow/tutorial.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// Each test calls Make first, since the pointers stay null until then. Lessons, hints and the
// notice panel then run on simulated time, which moves only through Run.
class TutorialTest : public FlowTest {
 protected:
  TutorialSystem* tutorial = nullptr;
  Tutorial* hints = nullptr;
  GameObject* hint = nullptr;

  void Make(int level = 1) {
    Build({{900, 1}, {900, 1}}, level, 2);
    auto* go = new GameObject("Tutorial");
    // The object stays inactive until the texts and the hint are in place, so activation finds
    // both components already filled.
    go->SetActive(false);
    tutorial = go->AddComponent<TutorialSystem>();
    // Each text carries its own index, so a failed check shows at once which entry was picked. The
    // tests read entries as high as 11.
    for (int i = 0; i < 13; ++i) tutorial->AllText.push_back("text " + std::to_string(i));
    hints = go->AddComponent<Tutorial>();
    hint = Child(nullptr, "Hint");
    hint->SetActive(false);
    hints->Texts.emplace_back(hint);
    go->SetActive(true);
    Run(0.02f);
  }
  // An empty string means the panel is closed. Index 1 is the message, because the fixture creates
  // the dialog's title text before it.
  std::string Notice() {
    GameObject* p = gm->Notificationpanel.Get();
    return p->activeSelf() ? p->GetComponentsInChildren<Text>(true)[1]->text : std::string();
  }
  // The panel is closed here by hand after the handlers have run, so a text read later proves that
  // a new lesson has opened.
  void PressAction() {
    noticeAction->onClick.Invoke();
    gm->Notificationpanel->SetActive(false);
  }
};

TEST_F(TutorialTest, TheLessonsWaitForTheBriefingThenStepOnWithTheButton) {
  Make();
  Run(3.0f);
  EXPECT_EQ(Notice(), "") << "nothing over the briefing";
  gm->OnClickOK();
  // The first lesson is pinned between two moments after the briefing closes: not yet at 0.9 s,
  // open by 1.3 s.
  Run(0.9f);
  EXPECT_EQ(Notice(), "");
  Run(0.4f);
  EXPECT_EQ(Notice(), "text 0");
  EXPECT_TRUE(noticeAction->gameObject()->activeSelf()) << "with the action button";
  // Stage by stage: each press shows the next text after that stage's wait.
  struct Next {
    float wait;
    const char* text;
  } next[] = {{2.0f, "text 1"}, {5.0f, "text 2"}, {3.0f, "text 3"}, {1.0f, "text 4"}};
  // Each wait is checked from both sides. For the 2 s wait the panel must still be closed at 1.9 s
  // and show the text by 2.3 s.
  for (const Next& n : next) {
    PressAction();
    Run(n.wait - 0.1f);
    EXPECT_EQ(Notice(), "") << n.text;
    Run(0.4f);
    EXPECT_EQ(Notice(), n.text);
  }
  EXPECT_EQ(tutorial->Stage, 5);
  EXPECT_TRUE(settings.HasKey("TutorialSystem"));
}

TEST_F(TutorialTest, HitchingHintsAndTheHintObject) {
  Make();
  gm->OnClickOK();
  gm->OnAttachment();
  EXPECT_EQ(Notice(), "text 5");
  EXPECT_TRUE(hint->activeSelf()) << "level 1 shows the hint after a hitch";
  hints->Step1();
  EXPECT_FALSE(hint->activeSelf());
  gm->Notificationpanel->SetActive(false);
  tutorial->Attachment(2);
  EXPECT_EQ(Notice(), "text 6");
  EXPECT_EQ(tutorial->Stage, 7);
  gm->Notificationpanel->SetActive(false);
  Run(5.2f);
  EXPECT_EQ(Notice(), "text 11");
}

TEST_F(TutorialTest, ALaterPlayShowsNoLessonAndOtherLevelsNoHint) {
  // The key has to be stored before Make, because the tutorial starts up inside it.
  settings.SetString("TutorialSystem", "5");
  Make(2);
  gm->OnClickOK();
  Run(12.0f);
  EXPECT_EQ(Notice(), "") << "the tutorial ran before";
  hints->OnStep1();
  EXPECT_FALSE(hint->activeSelf()) << "the hint object belongs to level 1";
}

TEST_F(TutorialTest, AFirstPlayOnAnotherLevelShowsNoLesson) {
  Make(3);
  gm->OnClickOK();
  Run(12.0f);
  EXPECT_EQ(Notice(), "") << "the lessons are about the first level";
}

TEST_F(TutorialTest, PausingHidesTheNoticeUntilThePlayerResumes) {
  Make();
  gm->OnClickOK();
  Run(1.4f);
  ASSERT_EQ(Notice(), "text 0");
  gm->OnClickPause();
  EXPECT_EQ(Notice(), "") << "the pause panel's buttons are not covered";
  EXPECT_TRUE(gm->PausePanel->activeSelf());
  gm->OnClickResume();
  EXPECT_EQ(Notice(), "text 0") << "the lesson waits where it was";
  // No frame runs after this press, so the next lesson cannot open by itself. Any text seen after
  // resuming would be the closed notice brought back by mistake.
  PressAction();
  gm->OnClickPause();
  gm->OnClickResume();
  EXPECT_EQ(Notice(), "") << "a notice closed before the pause stays closed";
}

}  // namespace
