// Level data that cannot be played: refused when the content loads, and safe when code builds it.
#include <filesystem>
#include <fstream>

#include <unistd.h>

#include "flow_fixture.h"

using namespace furrow;
using namespace furrow::test;

TEST_F(FlowTest, LevelRecordsThatCannotBePlayedAreRefusedOnLoad) {
  // A missing, null or empty checkpoint list gets the same refusal, naming the level by its
  // description. The last two rows have a checkpoint, so only their time is at fault.
  struct Case {
    const char* json;
    const char* message;  // empty: it loads
  } cases[] = {
      {R"({"levelTime": 120, "CheckPoints": [{}], "LevelDiscription": "Plough"})", ""},
      {R"({"levelTime": 120, "CheckPoints": null, "LevelDiscription": "Plough"})",
       "Levels.json: CheckPoints: expected at least one checkpoint in the level \"Plough\""},
      {R"({"levelTime": 120, "CheckPoints": [], "LevelDiscription": "Sow"})",
       "Levels.json: CheckPoints: expected at least one checkpoint in the level \"Sow\""},
      {R"({"levelTime": 120, "LevelDiscription": "Harvest"})",
       "Levels.json: CheckPoints: expected at least one checkpoint in the level \"Harvest\""},
      {R"({"levelTime": 0, "CheckPoints": [{}]})", "Levels.json: levelTime: expected a number from 1 to 86400"},
      {R"({"levelTime": -30, "CheckPoints": [{}]})", "Levels.json: levelTime: expected a number from 1 to 86400"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.json);
    // Stays empty when loading succeeds, so one comparison covers both accepted and refused
    // records.
    LevelProperty level;
    std::string message;
    try {
      Reflect::RecordFromJson(level, Json::parse(c.json), "Levels.json");
    } catch (const LoadError& e) {
      message = e.what();
    }
    EXPECT_EQ(message, c.message);
  }
}

TEST_F(FlowTest, AGameplaySceneWithoutItsLevelControllerIsRefused) {
  std::string root = Content::Root();
  // The process id keeps test runs going on at the same time out of each other's directory.
  std::string dir = testing::TempDir() + "/no_controller_" + std::to_string(::getpid());
  std::filesystem::create_directories(dir + "/scenes");
  std::ofstream(dir + "/scenes/GamePlay.json") << R"({"objects": [{"name": "Sun"}]})";
  // Same content as the other scene, so only the scene's name can explain why one is refused and
  // the other loads.
  std::ofstream(dir + "/scenes/Yard.json") << R"({"objects": [{"name": "Sun"}]})";
  Content::SetRoot(dir);
  std::string message;
  try {
    BuildSceneFromFile("GamePlay");
  } catch (const LoadError& e) {
    message = e.what();
  }
  EXPECT_NO_THROW(BuildSceneFromFile("Yard")) << "other scenes need no level controller";
  // The content root is global, so it is put back before the last check and later tests read the
  // real content.
  Content::SetRoot(root);
  EXPECT_EQ(message, "GamePlay.json: (top): expected the level controller (an object with a GameManager component)");
}

// A level whose countdown is nothing (code may build one) fails at START and stays failed: the
// gameplay panel never comes back over the failed one.
TEST_F(FlowTest, AFailedLevelStaysFailed) {
  Build({{0, 1}});
  engine.Frame(0.02f);
  // The zero countdown fails inside this call, so the panels are checked without running a frame.
  gm->OnClickOK();
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
  EXPECT_FALSE(gm->GamePlayPanel->activeSelf());
  Run(3.0f);
  EXPECT_TRUE(gm->levelFailedPanel->activeSelf());
  EXPECT_FALSE(gm->isGamePlay);
}

TEST_F(FlowTest, ALevelBuiltWithoutACheckpointListStillRuns) {
  Build({{100, 1}});
  // Cleared after Build but before the first frame, which is when the level starts and looks at
  // the list.
  gm->levelProperties[0].CheckPoints = nullptr;
  engine.Frame(0.02f);
  EXPECT_TRUE(gm->isLevelComplete) << "no checkpoints: complete, as a level built in code may be";
  // Neither call has a result to check; with no list and a null collider, they only have to
  // return.
  gm->OnAttachment();
  gm->FinishPointTriggerEnter(nullptr);
}
