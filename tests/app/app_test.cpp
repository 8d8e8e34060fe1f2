#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/options.h"
#include "engine/render/texture.h"

using namespace furrow;

namespace {
bool Parse(std::vector<const char*> args, Options& o, std::string& err) {
  args.insert(args.begin(), "furrow");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, err);
}

std::string TempDir(const std::string& name) {
  auto p = std::filesystem::path(testing::TempDir()) / ("furrow_app_" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// Runs the game binary with arguments; returns its exit status.
int RunGame(const std::string& args, const std::string& logFile) {
  std::string cmd = "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " + std::string(FURROW_BINARY) + " " + args + " >" + logFile + " 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(CommandLine, OptionsAndFaults) {
  Options o;
  std::string err;
  ASSERT_TRUE(Parse({"--headless", "--data-dir", "/tmp/x", "--scene", "Yard", "--frames", "60", "--seconds", "2.5",
                     "--report", "r.json", "--screenshot", "s.png", "--size", "2340x1080"},
                    o, err));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.frames, 60);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.width, 2340);
  EXPECT_EQ(o.height, 1080);
  struct Bad {
    std::vector<const char*> args;
    const char* message;
  } bad[] = {
      {{"--bogus"}, "unknown option \"--bogus\""},
      {{"--frames"}, "--frames needs a value"},
      {{"--frames", "ten"}, "--frames needs a whole number"},
      {{"--frames", "-1"}, "--frames needs a whole number"},
      {{"--seconds", "nan"}, "--seconds needs a number"},
      {{"--seconds", "inf"}, "--seconds needs a number"},
      {{"--size", "12x"}, "--size needs WIDTHxHEIGHT"},
      {{"--data-dir", ""}, "--data-dir needs a folder"},
  };
  for (const Bad& b : bad) {
    Options x;
    std::string e;
    EXPECT_FALSE(Parse(b.args, x, e)) << b.message;
    EXPECT_EQ(e.rfind(b.message, 0), 0u) << e;
  }
}

TEST(GameBinary, HeadlessRunWritesReport) {
  std::string dir = TempDir("run");
  std::string report = dir + "/r.json";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --frames 60 --report " + report, dir + "/log"), 0)
      << ReadFile(dir + "/log");
  auto j = nlohmann::json::parse(ReadFile(report));
  EXPECT_EQ(j["frames"], 60);
  EXPECT_NEAR(j["game_seconds"].get<double>(), 1.0, 1e-4);
  for (const char* k : {"scene", "frames", "game_seconds", "real_seconds", "fps", "settings"})
    EXPECT_TRUE(j.contains(k)) << k;
  EXPECT_TRUE(std::filesystem::exists(dir + "/data/settings.db"));
}

TEST(GameBinary, FaultsExitNonZeroWithAMessage) {
  std::string dir = TempDir("faults");
  EXPECT_EQ(RunGame("--no-such-option", dir + "/log1"), 2);
  EXPECT_NE(ReadFile(dir + "/log1").find("unknown option"), std::string::npos);
  EXPECT_EQ(RunGame("--headless --data-dir " + dir + "/data --scene NoSuchScene --frames 1", dir + "/log2"), 1);
  EXPECT_NE(ReadFile(dir + "/log2").find("NoSuchScene.json: cannot open"), std::string::npos);
  // A broken scene file: the message names the file and the JSON path.
  std::filesystem::create_directories(dir + "/content/scenes");
  std::ofstream(dir + "/content/scenes/Bad.json") << R"({"objects": [{"components": [{"type": "Nope"}]}]})";
  std::string env = "FURROW_CONTENT=" + dir + "/content ";
  int rc = std::system((env + FURROW_BINARY + " --headless --data-dir " + dir + "/data --scene Bad --frames 1 >" + dir +
                        "/log3 2>&1")
                           .c_str());
  EXPECT_EQ(WEXITSTATUS(rc), 1);
  EXPECT_NE(ReadFile(dir + "/log3").find("Bad.json: objects[0].components[0].type: unknown component type \"Nope\""),
            std::string::npos)
      << ReadFile(dir + "/log3");
}

TEST(GameBinary, DamagedSettingsFileIsSetAsideAndTheGameRuns) {
  std::string dir = TempDir("damaged");
  std::filesystem::create_directories(dir + "/data");
  std::ofstream(dir + "/data/settings.db") << "this is not a database, it is a shopping list";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --frames 5 --report " + dir + "/r.json", dir + "/log"), 0)
      << ReadFile(dir + "/log");
  bool setAside = false;
  for (auto& e : std::filesystem::directory_iterator(dir + "/data"))
    setAside = setAside || e.path().filename().string().rfind("settings.db.damaged-", 0) == 0;
  EXPECT_TRUE(setAside);
  EXPECT_NE(ReadFile(dir + "/log").find("damaged"), std::string::npos) << "the log says so";
}

TEST(GameBinary, LevelOneFailsWhenItsCountdownRunsOut) {
  std::string dir = TempDir("level1");
  std::string report = dir + "/r.json";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --level 1 --seconds 200 --report " + report, dir + "/log"), 0)
      << ReadFile(dir + "/log");
  auto j = nlohmann::json::parse(ReadFile(report));
  EXPECT_EQ(j["scene"], "GamePlay");
  EXPECT_EQ(j["level"], 1);
  EXPECT_EQ(j["outcome"], "failed");
  // Level 1's record gives 180 s; the run pressed START on its first frame.
  EXPECT_NEAR(j["outcome_seconds"].get<double>(), 180.0, 0.1);
  EXPECT_EQ(j["checkpoint"], 0) << "checkpoints reached, not started";
  EXPECT_EQ(j["checkpoints"], 1);
  EXPECT_EQ(j["errors"], 0);
  EXPECT_NE(ReadFile(dir + "/data/events.jsonl").find("\"LEVEL_1_FAILED\""), std::string::npos);
  EXPECT_EQ(j["settings"]["UnlockLevel"], 1);
}

TEST(GameBinary, EveryLevelLoadsAndStarts) {
  std::string dir = TempDir("levels");
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    std::string report = dir + "/r" + std::to_string(level) + ".json";
    ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --level " + std::to_string(level) +
                          " --frames 30 --report " + report,
                      dir + "/log"),
              0)
        << ReadFile(dir + "/log");
    auto j = nlohmann::json::parse(ReadFile(report));
    EXPECT_EQ(j["level"], level);
    EXPECT_EQ(j["outcome"], "playing");
    EXPECT_EQ(j["errors"], 0) << ReadFile(dir + "/log");
    EXPECT_GE(j["checkpoints"].get<int>(), 1);
  }
}

TEST(GameBinary, OffscreenScreenshotIsAPicture) {
  std::string dir = TempDir("shot");
  std::string shot = dir + "/s.png";
  int rc = RunGame("--data-dir " + dir + "/data --frames 60 --screenshot " + shot, dir + "/log");
  if (rc != 0 && ReadFile(dir + "/log").find("cannot open a window") != std::string::npos)
    GTEST_SKIP() << "no offscreen GL here: " << ReadFile(dir + "/log");
  ASSERT_EQ(rc, 0) << ReadFile(dir + "/log");
  Texture2D t;
  ASSERT_TRUE(t.LoadFile(shot));
  EXPECT_EQ(t.width(), 1280);
  EXPECT_EQ(t.height(), 720);
  std::set<uint32_t> colours;
  const auto& px = t.Raw();
  for (size_t i = 0; i + 3 < px.size(); i += 4 * 97)
    colours.insert(px[i] | (px[i + 1] << 8) | (px[i + 2] << 16));
  EXPECT_GT(colours.size(), 50u) << "not one colour";
}
