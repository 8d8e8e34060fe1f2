#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <set>
#include <sstream>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "app/input_script.h"
#include "app/options.h"
#include "app/report.h"
#include "engine/input/input.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"

using namespace furrow;

namespace {
bool Parse(std::vector<const char*> args, Options& o, std::string& err) {
  args.insert(args.begin(), "furrow");
  return ParseOptions(static_cast<int>(args.size()), args.data(), o, err);
}

// One folder per test process: several checkouts may run their tests on one machine at once.
std::string TempDir(const std::string& name) {
  auto p = std::filesystem::path(testing::TempDir()) / ("furrow_app_" + std::to_string(::getpid()) + "_" + name);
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
                     "--report", "r.json", "--size", "2340x1080", "--fixed-step"},
                    o, err));
  EXPECT_TRUE(o.headless);
  EXPECT_EQ(o.dataDir, "/tmp/x");
  EXPECT_EQ(o.frames, 60);
  EXPECT_DOUBLE_EQ(o.seconds, 2.5);
  EXPECT_EQ(o.width, 2340);
  EXPECT_EQ(o.height, 1080);
  EXPECT_TRUE(o.fixedStep);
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
      {{"--headless", "--screenshot", "s.png"}, "--screenshot needs drawing"},
      {{"--screenshot", "s.png", "--headless"}, "--screenshot needs drawing"},
      {{"--quality", "ultra"}, "--quality is low, medium, high or auto"},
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
  for (const char* k : {"scene", "frames", "game_seconds", "real_seconds", "fps", "settings", "frame_ms", "tier"})
    EXPECT_TRUE(j.contains(k)) << k;
  const auto& ms = j["frame_ms"];
  EXPECT_GT(ms["median"].get<double>(), 0.0);
  EXPECT_LE(ms["median"].get<double>(), ms["p95"].get<double>());
  EXPECT_LE(ms["p95"].get<double>(), ms["p99"].get<double>());
  EXPECT_TRUE(std::filesystem::exists(dir + "/data/settings.db"));
}

TEST(Report, FrameTimesAreSummarisedByNearestRank) {
  std::vector<float> ms;
  for (int i = 100; i >= 1; --i) ms.push_back(static_cast<float>(i));  // 1..100, unsorted
  ms.push_back(std::numeric_limits<float>::quiet_NaN());                // ignored
  auto s = FrameTimeSummary(ms);
  EXPECT_DOUBLE_EQ(s["median"].get<double>(), 50.0);
  EXPECT_DOUBLE_EQ(s["p95"].get<double>(), 95.0);
  EXPECT_DOUBLE_EQ(s["p99"].get<double>(), 99.0);
  auto one = FrameTimeSummary({7.0f});
  EXPECT_DOUBLE_EQ(one["p99"].get<double>(), 7.0);
  EXPECT_DOUBLE_EQ(FrameTimeSummary({})["median"].get<double>(), 0.0);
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

// The player is told at the first screen what became of their progress: the report carries
// the notice the run showed.
TEST(GameBinary, StoreTroubleIsToldToThePlayer) {
  struct Case {
    const char* what;
    std::function<void(const std::string&)> make;
    std::vector<std::string> said;  // parts of the notice ("@" stands for the data folder)
  } cases[] = {
      {"a damaged file", [](const std::string& d) { std::ofstream(d + "/settings.db") << "a shopping list"; },
       {"started afresh", "kept as @/settings.db.damaged-"}},
      {"a folder in its place", [](const std::string& d) { std::filesystem::create_directories(d + "/settings.db"); },
       {"cannot be saved", "@/settings.db", "it is a folder"}},
      {"all is well", [](const std::string&) {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::string dir = TempDir("notice");
    std::string data = dir + "/data";
    std::filesystem::create_directories(data);
    c.make(data);
    ASSERT_EQ(RunGame("--headless --data-dir " + data + " --frames 5 --report " + dir + "/r.json", dir + "/log"), 0)
        << ReadFile(dir + "/log");
    auto j = nlohmann::json::parse(ReadFile(dir + "/r.json"));
    if (c.said.empty()) {
      EXPECT_TRUE(j["notice"].is_null()) << j["notice"];
      continue;
    }
    ASSERT_TRUE(j["notice"].is_string());
    std::string notice = j["notice"];
    for (std::string part : c.said) {
      if (part.find('@') != std::string::npos) part.replace(part.find('@'), 1, data);
      EXPECT_NE(notice.find(part), std::string::npos) << notice << "\n  lacks: " << part;
    }
  }
}

TEST(GameBinary, LevelOneFailsWhenItsCountdownRunsOut) {
  std::string dir = TempDir("level1");
  std::string report = dir + "/r.json";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --level 1 --seconds 320 --report " + report, dir + "/log"), 0)
      << ReadFile(dir + "/log");
  auto j = nlohmann::json::parse(ReadFile(report));
  EXPECT_EQ(j["scene"], "GamePlay");
  EXPECT_EQ(j["level"], 1);
  EXPECT_EQ(j["outcome"], "failed");
  // Level 1's record gives 300 s; the run pressed START on its first frame.
  EXPECT_NEAR(j["outcome_seconds"].get<double>(), 300.0, 0.1);
  EXPECT_EQ(j["checkpoint"], 0) << "checkpoints reached, not started";
  EXPECT_EQ(j["checkpoints"], 2) << "hitch the cultivator, then cultivate the field";
  EXPECT_EQ(j["errors"], 0);
  EXPECT_NE(ReadFile(dir + "/data/events.jsonl").find("\"LEVEL_1_FAILED\""), std::string::npos);
  EXPECT_EQ(j["settings"]["UnlockLevel"], 1);
}

// A save in `dir`/data of a player who has played before: the tutorial is behind them, so
// no level's run waits on its notices. `more` adds to it before it is written.
void SeedSave(const std::string& dir, const std::function<void(SettingsStore&)>& more = nullptr) {
  std::filesystem::create_directories(dir + "/data");
  SettingsStore store;
  store.Open(dir + "/data/" + SettingsFileName);
  store.SetString("TutorialSystem", "1");
  if (more) more(store);
  store.Flush();
}

// The game's arguments for a headless bot run of `level`, its saves in `dir`/data and its
// report in `dir`/r.json.
std::string BotRunArgs(const std::string& dir, int level) {
  return "--headless --data-dir " + dir + "/data --level " + std::to_string(level) + " --bot --report " + dir +
         "/r.json";
}

// Checks that the bot run in `dir` (exit `status`) completed its level inside `countdown`
// without an error. Gives the run's report, or null when the game did not run or the report
// has no outcome time.
nlohmann::json CheckBotRun(const std::string& dir, int status, double countdown) {
  EXPECT_EQ(status, 0) << ReadFile(dir + "/log");
  if (status != 0) return nullptr;
  auto j = nlohmann::json::parse(ReadFile(dir + "/r.json"));
  EXPECT_EQ(j["outcome"], "completed");
  EXPECT_EQ(j["errors"], 0);
  EXPECT_TRUE(j["outcome_seconds"].is_number());
  if (!j["outcome_seconds"].is_number()) return nullptr;
  EXPECT_LT(j["outcome_seconds"].get<double>(), countdown);
  return j;
}

// Plays `level` headless with the playing bot, its saves in `dir`/data, and checks the run
// as CheckBotRun does.
nlohmann::json PlayWithTheBot(const std::string& dir, int level, double countdown) {
  return CheckBotRun(dir, RunGame(BotRunArgs(dir, level), dir + "/log"), countdown);
}

// Runs the game once per entry of `args` (the log of run i in `dirs[i]`/log), at most
// `together` at a time; gives each run's exit status.
std::vector<int> RunGames(const std::vector<std::string>& args, const std::vector<std::string>& dirs, int together) {
  std::string jobs = TempDir("jobs");
  std::ofstream list(jobs + "/list");
  for (size_t i = 0; i < args.size(); ++i) {
    std::string job = jobs + "/" + std::to_string(i) + ".sh";
    std::ofstream(job) << "SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy " << FURROW_BINARY << " " << args[i] << " >"
                       << dirs[i] << "/log 2>&1\necho $? >" << dirs[i] << "/status\n";
    list << job << "\n";
  }
  list.close();
  std::string cmd = "xargs -P " + std::to_string(together) + " -n 1 sh <" + jobs + "/list";
  EXPECT_EQ(std::system(cmd.c_str()), 0);
  std::vector<int> status;
  for (const std::string& dir : dirs) {
    std::string s = ReadFile(dir + "/status");
    status.push_back(s.empty() ? -1 : std::atoi(s.c_str()));
  }
  return status;
}

// The playing bot wins every field level through the player's controls, inside the countdown,
// and the level pays its reward and unlocks the next one.
TEST(GameBinary, TheBotWinsTheFieldLevels) {
  // Each level with its countdown (seconds) from the level table.
  for (auto [level, countdown] : std::vector<std::pair<int, double>>{{1, 300}, {6, 300}, {10, 300}, {15, 330}, {18, 300}}) {
    SCOPED_TRACE(level);
    std::string dir = TempDir("bot" + std::to_string(level));
    // A player who has reached this level, with some cash saved.
    SeedSave(dir, [level](SettingsStore& store) {
      store.SetInt("UnlockLevel", level);
      store.SetInt("TotalCash", 50);
    });
    auto j = PlayWithTheBot(dir, level, countdown);
    if (j.is_null()) return;
    EXPECT_EQ(j["settings"]["TotalCash"], 50 + 100 * level);
    EXPECT_EQ(j["settings"]["UnlockLevel"], level + 1);
    // The bot hitched, switched the work on and worked the field: steps with game times.
    std::string steps = j["bot"].dump();
    EXPECT_NE(steps.find("hitched"), std::string::npos) << steps;
    EXPECT_NE(steps.find("tap WORK"), std::string::npos) << steps;
    EXPECT_TRUE(j["bot"][0]["t"].is_number());
  }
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

TEST(Script, LinesAndTheirFaults) {
  struct Case {
    const char* line;
    const char* error;  // the start of the message after "input script line 1: ", or "" when it loads
  } cases[] = {
      {"3 tap 0.5 0.5", ""},
      {"10-60 hold 0.9 0.85", ""},
      {"10-40 drag 0.1 0.6 0.2 0.8", ""},
      {"1-2 key H", ""},
      {"1-2 key F", ""},
      {"1 key F11", ""},
      {"120 screenshot a.png", ""},
      {"10-60 hold 0.9", "hold needs x and y"},
      {"10-40 drag 0.1 0.6 0.2", "drag needs x, y, x2 and y2"},
      {"10-40 drag 0.1 nan 0.2 0.3", "drag needs x, y, x2 and y2"},
      {"1 key Q", "unknown key \"Q\""},
      {"1-5 screenshot a.png", "screenshot takes one frame"},
      {"1 screenshot", "screenshot needs a file name"},
      {"1 jump", "expected tap, hold, drag, key or screenshot"},
      {"9-3 key Up", "expected frames from low to high"},
      // Numbers are read strictly: what is not plainly a frame or a fraction is refused.
      {"1e5 key Up", "expected a frame number or range"},
      {"12abc key Up", "expected a frame number or range"},
      {"-3 key Up", "expected a frame number or range"},
      {"+3 key Up", "expected a frame number or range"},
      {"3-1e2 key Up", "expected a frame number or range"},
      {"99999999999999999999 key Up", "expected a frame number or range"},
      {"1 tap 5e-1 0.5", "tap needs x and y fractions from 0 to 1"},
      {"1 tap 0.5 1.5", "tap needs x and y fractions from 0 to 1"},
      {"1 tap 0.5 0.5 0.5", "tap needs x and y fractions from 0 to 1"},
      {"1 key Up Down", "key takes one key name"},
      {"1 screenshot a.png b.png", "screenshot needs a file name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.line);
    InputScript s;
    std::string err;
    bool ok = s.Parse(c.line, err);
    EXPECT_EQ(ok, *c.error == 0) << err;
    if (*c.error) {
      EXPECT_EQ(err.rfind(std::string("input script line 1: ") + c.error, 0), 0u) << err;
    }
  }
}

TEST(Script, HoldsAndDragsAreFingersThatStayDownAndScreenshotsComeAtTheirFrames) {
  InputScript s;
  std::string err;
  ASSERT_TRUE(s.Parse("2-4 hold 0.5 0.5\n2-6 drag 0 1 1 0\n5 screenshot a.png\n5 screenshot b.png\n", err)) << err;
  EXPECT_TRUE(s.HasScreenshots());
  EXPECT_EQ(s.ScreenshotsAt(5), (std::vector<std::string>{"a.png", "b.png"}));
  EXPECT_TRUE(s.ScreenshotsAt(4).empty());
  std::vector<int> down;
  Vector2 dragAt4;
  for (long long f = 0; f < 9; ++f) {
    Input::BeginFrame();
    s.Apply(f, 100, 100);
    int n = 0;
    for (int i = 0; i < Input::TouchCount(); ++i) {
      Touch t = Input::GetTouch(i);
      if (t.phase != TouchPhase::Ended) ++n;
      if (f == 4 && t.fingerId == 10) dragAt4 = t.position;
    }
    down.push_back(n);
  }
  EXPECT_EQ(down, (std::vector<int>{0, 0, 2, 2, 2, 1, 1, 0, 0}));
  EXPECT_NEAR(dragAt4.x, 50, 1e-3) << "halfway along the drag";
  EXPECT_NEAR(dragAt4.y, 50, 1e-3);
  Input::Reset();
}

TEST(GameBinary, HeadlessScreenshotIsRefusedAtOnce) {
  std::string dir = TempDir("headless_shot");
  EXPECT_EQ(RunGame("--headless --data-dir " + dir + "/data --seconds 100000 --screenshot " + dir + "/s.png", dir + "/log"), 2);
  EXPECT_NE(ReadFile(dir + "/log").find("--screenshot needs drawing"), std::string::npos) << ReadFile(dir + "/log");
  std::ofstream(dir + "/script.txt") << "30 screenshot " << dir << "/s.png\n";
  EXPECT_EQ(RunGame("--headless --data-dir " + dir + "/data --seconds 100000 --input-script " + dir + "/script.txt",
                    dir + "/log2"),
            2);
  EXPECT_NE(ReadFile(dir + "/log2").find("need drawing"), std::string::npos) << ReadFile(dir + "/log2");
  EXPECT_FALSE(std::filesystem::exists(dir + "/data/settings.db")) << "refused before the run";
}

// START by the back key, GO held, the wheel dragged right and let go, a key turn to the left,
// a screenshot on the way: the same script windowed with --fixed-step and headless ends with
// the tractor in the same place.
TEST(GameBinary, FixedStepWindowedRunMatchesTheHeadlessRun) {
  std::string dir = TempDir("fixed_step");
  std::ofstream(dir + "/script.txt") << "2 key Escape\n"
                                        "10-290 hold 0.91 0.84\n"
                                        "60-120 drag 0.12 0.64 0.21 0.79\n"
                                        "180-220 key Left\n"
                                        "240 screenshot " << dir << "/mid.png\n";
  std::string common = " --level 1 --frames 300 --input-script " + dir + "/script.txt --report ";
  ASSERT_EQ(RunGame("--data-dir " + dir + "/w --fixed-step" + common + dir + "/w.json", dir + "/wlog"), 0)
      << ReadFile(dir + "/wlog");
  std::ofstream(dir + "/script.txt", std::ios::trunc) << "2 key Escape\n"
                                                         "10-290 hold 0.91 0.84\n"
                                                         "60-120 drag 0.12 0.64 0.21 0.79\n"
                                                         "180-220 key Left\n";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/h" + common + dir + "/h.json", dir + "/hlog"), 0)
      << ReadFile(dir + "/hlog");
  EXPECT_TRUE(std::filesystem::exists(dir + "/mid.png"));
  auto w = nlohmann::json::parse(ReadFile(dir + "/w.json"))["player"];
  auto h = nlohmann::json::parse(ReadFile(dir + "/h.json"))["player"];
  ASSERT_TRUE(w.is_object() && h.is_object());
  std::printf("headless end %s, windowed end %s\n", h.dump().c_str(), w.dump().c_str());
  EXPECT_GT(std::fabs(h["z"].get<float>()), 5.0f) << "the script drove somewhere";
  for (const char* k : {"x", "y", "z"}) EXPECT_NEAR(w[k].get<float>(), h[k].get<float>(), 0.01f) << k;
}

// Minutes from a stored "MM/dd/yyyy HH:mm:ss" local time until now.
static double MinutesSince(const std::string& text) {
  std::tm t{};
  if (std::sscanf(text.c_str(), "%d/%d/%d %d:%d:%d", &t.tm_mon, &t.tm_mday, &t.tm_year, &t.tm_hour, &t.tm_min,
                  &t.tm_sec) != 6)
    return -1e9;
  t.tm_mon -= 1;
  t.tm_year -= 1900;
  t.tm_isdst = -1;
  return std::difftime(std::time(nullptr), std::mktime(&t)) / 60.0;
}

TEST(GameBinary, TheMenuEndToEndKeepsEverythingItDid) {
  std::string dir = TempDir("menu");
  std::string report = dir + "/r.json";
  std::string script = std::string(FURROW_TEST_DIR) + "/menu_walk.txt";
  ASSERT_EQ(RunGame("--headless --data-dir " + dir + "/data --frames 1200 --input-script " + script + " --report " + report,
                    dir + "/log"),
            0)
      << ReadFile(dir + "/log");
  auto j = nlohmann::json::parse(ReadFile(report));
  auto s = j["settings"];
  EXPECT_EQ(j["scene"], "Menu") << "the game starts at the menu and came back to it";
  EXPECT_EQ(j["errors"], 0);
  EXPECT_EQ(s["Privacy"], 1) << "the notice was accepted";
  EXPECT_EQ(s["Catagory0ElementLock1"], 1) << "Lake Blue bought";
  EXPECT_EQ(s["SelectedPlayer0"], 1) << "and chosen";
  std::string events = ReadFile(dir + "/data/events.jsonl");
  for (const char* e : {"\"LOADING_SCENE_SCREEN_ENTER\"", "\"GAME_SCENE_SCREEN_ENTER\"", "\"GAME_SCENE_SCREEN_EXIT\""})
    EXPECT_NE(events.find(e), std::string::npos) << e;
  EXPECT_NE(events.rfind("\"MENU_SCENE_SCREEN_ENTER\""), events.find("\"MENU_SCENE_SCREEN_ENTER\"")) << "back at the menu";
  // One level started from the menu: nine units left, the meter stands at zero 9 x 30 minutes ago.
  EXPECT_NEAR(MinutesSince(s["date"].get<std::string>()), 270, 2);
  // The wheel was used (its offer waits an hour) and its prize landed in a counter.
  ASSERT_TRUE(s.contains("SavedTimeForSpinWheel"));
  EXPECT_NEAR(MinutesSince(s["SavedTimeForSpinWheel"].get<std::string>()), -60, 2);
  int cash = s["TotalCash"].get<int>();
  int won = (cash - (1000 - 300 - 50 + 50)) + s["totalGem1"].get<int>() + s["totalLife"].get<int>() +
            s["totalEnergy"].get<int>();
  EXPECT_GT(won, 0) << "cash " << cash;
  // The first day's prize of 50 was claimed.
  EXPECT_EQ(s["DailyRewardDay"], 1);
  EXPECT_TRUE(s.contains("DailyRewardLastClaim"));
}

// The playing bot wins every level of the table through the player's controls, each inside its
// countdown and losing no more of a trailer's load than the level tolerates. The runs are
// separate games, a few at a time.
TEST(GameBinary, TheBotWinsEveryLevel) {
  auto table = nlohmann::json::parse(ReadFile(FURROW_LEVEL_TABLE));
  const auto& levels = table["object"]["components"][0]["levelProperties"];
  ASSERT_EQ(levels.size(), 20u);
  std::vector<std::string> args, dirs;
  for (int level = 1; level <= 20; ++level) {
    dirs.push_back(TempDir("every" + std::to_string(level)));
    // Level 1 as a new player's first game, with the tutorial; the others as a returning player's.
    if (level > 1) SeedSave(dirs.back());
    args.push_back(BotRunArgs(dirs.back(), level));
  }
  std::vector<int> status = RunGames(args, dirs, 4);
  int loading = 0;
  for (int level = 1; level <= 20; ++level) {
    SCOPED_TRACE(level);
    const auto& record = levels[static_cast<size_t>(level - 1)];
    size_t i = static_cast<size_t>(level - 1);
    auto j = CheckBotRun(dirs[i], status[i], record["levelTime"].get<double>());
    if (j.is_null()) continue;
    EXPECT_EQ(j["level"], level);
    EXPECT_EQ(j["checkpoint"], j["checkpoints"]);
    EXPECT_EQ(j["load_tolerated"], record["CountRequire"]);
    EXPECT_LE(j["load_lost"].get<int>(), record["CountRequire"].get<int>()) << j["bot"].dump();
    // A level that has the empty trailer filled on the way: the bot took it to the loading bay.
    bool loads = false;
    for (const auto& cp : record["CheckPoints"]) loads = loads || cp.value("isLoad", false);
    if (loads) {
      ++loading;
      EXPECT_NE(j["bot"].dump().find("loading bay"), std::string::npos) << j["bot"].dump();
    }
  }
  EXPECT_GE(loading, 1) << "a level fills its trailer at a loading station";
}

// The playing bot drives the combine of a harvest level to the ripe field, lowers the header
// and reaps every tile inside the countdown; where the level brings a grain trolley, it pulls
// up beside it and the emptied tank passes the last checkpoint.
TEST(GameBinary, TheBotHarvestsTheCombineLevels) {
  struct Case {
    int level;
    double countdown;
    bool unloads;
  } cases[] = {{11, 300, false}, {20, 330, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.level);
    std::string dir = TempDir("harvest" + std::to_string(c.level));
    auto j = PlayWithTheBot(dir, c.level, c.countdown);
    if (j.is_null()) return;
    std::string steps = j["bot"].dump();
    EXPECT_NE(steps.find("tap WORK: the header comes down"), std::string::npos) << steps;
    EXPECT_EQ(steps.find("unload") != std::string::npos, c.unloads) << steps;
    EXPECT_EQ(j["checkpoint"], j["checkpoints"]);
  }
}

// The playing bot hitches the loaded trailer of a delivery level and tows it into the drop
// station's marker inside the countdown, losing no more of the load than the level allows.
TEST(GameBinary, TheBotDeliversTheTrailerLevels) {
  // Each level with its countdown (seconds) from the level table.
  for (auto [level, countdown] : std::vector<std::pair<int, double>>{
           {2, 200}, {3, 170}, {4, 160}, {5, 190}, {7, 160}, {8, 190}, {9, 150}, {12, 150}, {13, 170},
           {14, 140}, {16, 140}, {17, 150}, {19, 170}}) {
    SCOPED_TRACE(level);
    std::string dir = TempDir("haul" + std::to_string(level));
    SeedSave(dir);
    auto j = PlayWithTheBot(dir, level, countdown);
    if (j.is_null()) return;
    std::string steps = j["bot"].dump();
    EXPECT_NE(steps.find("hitched"), std::string::npos) << steps;
    EXPECT_NE(steps.find("tow the trailer"), std::string::npos) << steps;
  }
}
