// furrow: the farming game. Reads the command line, opens the data folder and the settings
// store, sets up the engine (windowed or headless), loads the first scene and runs the loop.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "app/input_script.h"
#include "app/options.h"
#include "app/playing_bot.h"
#include "app/report.h"
#include "app/runtime.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/paths.h"
#include "engine/platform/port.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/rect_transform.h"
#include "game/flow/game_manager.h"
#include "game/platform/ad_overlay.h"
#include "game/platform/ad_service.h"
#include "game/platform/analytics.h"
#include "game/platform/store_notice.h"

using namespace furrow;

namespace {

// Writes changed settings at the end of every frame that changed one, on pause and on quit.
class SettingsFlusher : public Subsystem {
 public:
  SettingsFlusher() : Subsystem(Stage::Storage) {}
  void RunStage(float) override {
    if (Settings().IsDirty()) Settings().Flush();
  }
  void OnPause(bool paused) override {
    if (paused) Settings().Flush();
  }
  void OnQuit() override { Settings().Flush(); }
};

std::string ContentDir() {
  if (const char* env = std::getenv("FURROW_CONTENT"); env && *env) return env;
#ifdef FURROW_CONTENT_DIR
  if (std::filesystem::exists(FURROW_CONTENT_DIR)) return FURROW_CONTENT_DIR;
#endif
  return "content";
}

// "failed", "completed" or "playing".
std::string Outcome(const GameManager& gm) {
  if (gm.isLevelFailed) return "failed";
  return gm.isLevelComplete ? "completed" : "playing";
}

// Where the controls a page test touches are: centre and size as fractions of the screen from
// its top left, for those shown now.
nlohmann::ordered_json ControlsOnScreen() {
  nlohmann::ordered_json out = nlohmann::ordered_json::object();
  const float w = static_cast<float>(std::max(1, Input::ScreenWidth()));
  const float h = static_cast<float>(std::max(1, Input::ScreenHeight()));
  for (const char* name : {"DescOK", "NoticeOK", "Accelerator", "SteeringWheel"}) {
    GameObject* o = GameObject::Find(name);
    RectTransform* rt = o && o->activeInHierarchy() ? o->GetComponent<RectTransform>() : nullptr;
    if (!rt) continue;
    auto c = rt->ScreenCorners();  // bottom-left, top-left, top-right, bottom-right; y up
    float x0 = std::min(c[0].x, c[2].x), x1 = std::max(c[0].x, c[2].x);
    float y0 = std::min(c[0].y, c[2].y), y1 = std::max(c[0].y, c[2].y);
    out[name] = {{"x", (x0 + x1) * 0.5f / w}, {"y", 1.0f - (y0 + y1) * 0.5f / h}, {"w", (x1 - x0) / w},
                 {"h", (y1 - y0) / h}};
  }
  return out;
}

// One run of the game, from the opened settings store to the report. It lives on the heap
// and advances one frame per call, so the browser can own the loop.
class Session {
 public:
  Session(Options options, InputScript script) : opt(std::move(options)), script(std::move(script)) {}

  // Opens everything and loads the first scene; -1 to go on, else the exit status.
  int Open() {
    sink = Log::AddSink([this](LogLevel level, const std::string&) {
      if (level == LogLevel::Error) ++facts.errors;
      else if (level == LogLevel::Warning) ++facts.warnings;
    });
    std::string error;
    // In a browser the saves live in the folder the page keeps in IndexedDB.
    std::string dataDir = ResolveDataDir(opt.dataDir.empty() ? port::kPersistentFolder : opt.dataDir, &error);
    if (dataDir.empty()) {
      std::fprintf(stderr, "furrow: no data folder: %s\n", error.c_str());
      Log::RemoveSink(sink);
      return 1;
    }
    store.Open((std::filesystem::path(dataDir) / SettingsFileName).string());
    InstallSettings(&store);
    Analytics::Open((std::filesystem::path(dataDir) / "events.jsonl").string());
    // As the level selection does: a first run starts at level 1 with level 1 unlocked.
    if (!store.HasKey("CurrentLevel")) store.SetInt("CurrentLevel", 1);
    if (!store.HasKey("UnlockLevel")) store.SetInt("UnlockLevel", 1);
    if (opt.level > 0) store.SetInt("CurrentLevel", opt.level);

    engine = std::make_unique<Engine>();
    Reflect::InstallInvokeHook();
    engine->AddSubsystem(&flusher);
    Content::SetRoot(ContentDir());
    runtime = std::make_unique<Runtime>(opt);
    runtime->afterInput = [this] {
      script.Apply(facts.frames, Input::ScreenWidth(), Input::ScreenHeight());
      if (opt.bot) bot.Frame(facts.frames);
    };
    try {
      Content::LoadProjectSettings();
      if (!runtime->Start(error)) throw LoadError(error);
      if (opt.platform == "phone") {
        Ads::UseSimulatedPhone();
        AdOverlay::Install();
      }
      sceneName = opt.scene.empty() ? runtime->FirstScene() : opt.scene;
      engine->ActivateSceneNow(BuildSceneFromFile(sceneName));
      // The player learns at the first screen what became of their saved progress.
      storeNotice = StoreNotice::MessageFor(store.Condition());
      StoreNotice::Show(storeNotice);
    } catch (const std::exception& e) {  // a broken content file or a broken registration
      std::fprintf(stderr, "furrow: %s\n", e.what());
      Log::RemoveSink(sink);
      Analytics::Close();
      InstallSettings(nullptr);
      return 1;
    }
    start = last = std::chrono::steady_clock::now();
    return -1;
  }

  // One frame; false when the run is over.
  bool Frame() {
    Engine& e = *engine;
    if (e.QuitRequested()) return false;
    if (opt.frames >= 0 && facts.frames >= opt.frames) return false;
    if (opt.seconds >= 0 && e.time().time >= opt.seconds - 1e-6) return false;
    // A run limited by game time still ends when the game holds time at zero (a panel
    // waiting for a player) for ten seconds of frames.
    heldFrames = Time::timeScale() == 0.0f ? heldFrames + 1 : 0;
    // The bot's run ends once the level's outcome has settled (reward paid, panel up).
    if (opt.bot && outcomeSeconds >= 0 && (e.time().time > outcomeSeconds + 4 || heldFrames > 120)) return false;
    if (opt.seconds >= 0 && heldFrames > 600) {
      Log::Info("game time is held (a panel is waiting for a player); ending the run");
      return false;
    }
    const float headlessFrame = 1.0f / 60.0f;
    float dt = headlessFrame;
    if (!opt.headless && !opt.fixedStep) {
      auto now = std::chrono::steady_clock::now();
      dt = std::chrono::duration<float>(now - last).count();
      last = now;
      if (facts.frames == 0) dt = headlessFrame;
    }
    // A picture is taken of the last frame (--screenshot) and of the frames a script names.
    const std::vector<std::string> shots = script.ScreenshotsAt(facts.frames);
    runtime->KeepFrames(!opt.screenshot.empty() || !shots.empty());
    e.Frame(dt);
    for (const std::string& shot : shots) {
      std::string error;
      if (!runtime->Screenshot(shot, error)) {
        std::fprintf(stderr, "furrow: %s\n", error.c_str());
        shotFailed = true;
      }
    }
    ++facts.frames;
    if (GameManager* gm = GameManager::instance.Get()) {
      // With nobody to tap START, a headless run without a script starts the level itself.
      if (opt.headless && script.empty() && !opt.bot && gm->isLevelDescription && !autoStarted) {
        gm->OnClickOK();
        autoStarted = true;
      }
      std::string now = Outcome(*gm);
      if (now != "playing" && outcomeSeconds < 0) outcomeSeconds = e.time().time;
    }
    return true;
  }

  // The report as it stands now.
  nlohmann::ordered_json Report() {
    facts.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    facts.gameSeconds = engine ? engine->time().time : 0.0;
    if (engine) facts.scene = engine->activeScene() ? engine->activeScene()->name() : sceneName;
    nlohmann::ordered_json extra = nlohmann::ordered_json::object();
    extra["notice"] = storeNotice.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(storeNotice);
    if (GameManager* gm = GameManager::instance.Get()) {
      extra["level"] = GameManager::CurrentLevel();
      extra["outcome"] = Outcome(*gm);
      extra["outcome_seconds"] = outcomeSeconds >= 0 ? nlohmann::ordered_json(outcomeSeconds) : nullptr;
      extra["checkpoint"] = gm->CheckpointsReached();
      extra["checkpoints"] = gm->leveldata.CheckPoints ? static_cast<int>(gm->leveldata.CheckPoints->size()) : 0;
      extra["load_lost"] = gm->matCounter;
      extra["load_tolerated"] = gm->leveldata.CountRequire;
      // Where the player's vehicle is (scripted runs compare it); the page's tests also
      // read whether the briefing is up and where the controls they touch are.
      if (GameObject* player = gm->PlayerObject()) {
        Vector3 p = player->transform()->position();
        extra["player"] = {{"x", p.x}, {"y", p.y}, {"z", p.z}};
      }
      if (port::kBrowser) {
        extra["briefing"] = gm->isLevelDescription;
        extra["controls"] = ControlsOnScreen();
      }
    }
    if (opt.bot) extra["bot"] = bot.Report();
    if (runtime) {
      extra["frame_ms"] = FrameTimeSummary(runtime->FrameTimes());
      extra["tier"] = runtime->TierName();
      extra["quality"] = runtime->QualityChoiceName();
    }
    return MakeReport(facts, store, extra);
  }

  // Shuts the run down and writes the report; the exit status.
  int Close() {
    int status = shotFailed ? 1 : 0;
    nlohmann::ordered_json report = Report();
    std::string error;
    if (!opt.screenshot.empty() && !runtime->Screenshot(opt.screenshot, error)) {
      std::fprintf(stderr, "furrow: %s\n", error.c_str());
      status = 1;
    }
    engine->Quit();
    runtime->Stop();
    engine->RemoveSubsystem(&flusher);
    runtime.reset();
    engine.reset();
    store.Flush();
    Log::RemoveSink(sink);
    if (!opt.report.empty() && !WriteReport(opt.report, report, error)) {
      std::fprintf(stderr, "furrow: %s\n", error.c_str());
      status = 1;
    }
    Analytics::Close();
    InstallSettings(nullptr);
    return status;
  }

 private:
  Options opt;
  InputScript script;
  RunFacts facts;
  int sink = -1;
  SettingsStore store;
  SettingsFlusher flusher;
  std::unique_ptr<Engine> engine;
  std::unique_ptr<Runtime> runtime;
  std::string sceneName, storeNotice;
  PlayingBot bot;
  bool autoStarted = false;
  bool shotFailed = false;
  double outcomeSeconds = -1;
  long long heldFrames = 0;
  std::chrono::steady_clock::time_point start, last;
};

}  // namespace

int main(int argc, char** argv) {
  port::KeepFreedMemory();
  Options opt;
  std::string error;
  if (!ParseOptions(argc, argv, opt, error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 2;
  }
  if (opt.help) {
    std::fputs(UsageText(), stdout);
    return 0;
  }

  if (!opt.report.empty() && !CanWriteReport(opt.report, error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 2;
  }

  InputScript script;
  if (!opt.inputScript.empty() && !script.Load(opt.inputScript, error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 2;
  }
  if (opt.headless && script.HasScreenshots()) {
    std::fprintf(stderr, "furrow: the input script takes screenshots, which need drawing; run it without --headless\n");
    return 2;
  }

  auto* session = new Session(std::move(opt), std::move(script));
  if (int status = session->Open(); status >= 0) {
    delete session;
    return status;
  }
  port::SetReportSource([session] { return session->Report().dump(); });
  return port::RunMainLoop([session] { return session->Frame(); },
                           [session] {
                             port::SetReportSource(nullptr);
                             int status = session->Close();
                             delete session;
                             return status;
                           });
}
