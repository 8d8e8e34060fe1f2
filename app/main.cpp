// furrow: the farming game. Reads the command line, opens the data folder and the settings
// store, sets up the engine (windowed or headless), loads the first scene and runs the loop.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>

#include "app/input_script.h"
#include "app/options.h"
#include "app/report.h"
#include "app/runtime.h"
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/input/input.h"
#include "engine/platform/paths.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/scene_loader.h"
#include "game/flow/game_manager.h"
#include "game/platform/ad_overlay.h"
#include "game/platform/ad_service.h"
#include "game/platform/analytics.h"

using namespace furrow;

namespace {

// Writes changed settings at the end of every frame that changed one, on pause and on quit.
class SettingsFlusher : public Subsystem {
 public:
  void OnFrameEnd() override {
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

}  // namespace

int main(int argc, char** argv) {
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

  InputScript script;
  if (!opt.inputScript.empty() && !script.Load(opt.inputScript, error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    return 2;
  }

  RunFacts facts;
  int sink = Log::AddSink([&facts](LogLevel level, const std::string&) {
    if (level == LogLevel::Error) ++facts.errors;
    else if (level == LogLevel::Warning) ++facts.warnings;
  });

  std::string dataDir = ResolveDataDir(opt.dataDir, &error);
  if (dataDir.empty()) {
    std::fprintf(stderr, "furrow: no data folder: %s\n", error.c_str());
    return 1;
  }
  SettingsStore store;
  store.Open((std::filesystem::path(dataDir) / SettingsFileName).string());
  InstallSettings(&store);
  Analytics::Open((std::filesystem::path(dataDir) / "events.jsonl").string());
  // As the level selection does: a first run starts at level 1 with level 1 unlocked.
  if (!store.HasKey("CurrentLevel")) store.SetInt("CurrentLevel", 1);
  if (!store.HasKey("UnlockLevel")) store.SetInt("UnlockLevel", 1);
  if (opt.level > 0) store.SetInt("CurrentLevel", opt.level);

  int status = 0;
  nlohmann::ordered_json extra = nlohmann::ordered_json::object();
  {
    Engine engine;
    Reflect::InstallInvokeHook();
    SettingsFlusher flusher;
    engine.AddSubsystem(&flusher);
    Content::SetRoot(ContentDir());

    Runtime runtime(opt);
    std::string sceneName;
    try {
      Content::LoadProjectSettings();
      if (!runtime.Start(error)) throw LoadError(error);
      if (opt.platform == "phone") {
        Ads::UseSimulatedPhone();
        AdOverlay::Install();
      }
      sceneName = opt.scene.empty() ? runtime.FirstScene() : opt.scene;
      engine.ActivateSceneNow(BuildSceneFromFile(sceneName));
    } catch (const std::exception& e) {  // a broken content file or a broken registration
      std::fprintf(stderr, "furrow: %s\n", e.what());
      Log::RemoveSink(sink);
      Analytics::Close();
      InstallSettings(nullptr);
      return 1;
    }

    bool autoStarted = false;
    double outcomeSeconds = -1;
    auto start = std::chrono::steady_clock::now();
    auto last = start;
    const float headlessFrame = 1.0f / 60.0f;
    // A run limited by game time still ends when the game holds time at zero (a panel
    // waiting for a player) for ten seconds of frames.
    long long heldFrames = 0;
    while (!engine.QuitRequested()) {
      if (opt.frames >= 0 && facts.frames >= opt.frames) break;
      if (opt.seconds >= 0 && engine.time().time >= opt.seconds - 1e-6) break;
      heldFrames = Time::timeScale() == 0.0f ? heldFrames + 1 : 0;
      if (opt.seconds >= 0 && heldFrames > 600) {
        Log::Info("game time is held (a panel is waiting for a player); ending the run");
        break;
      }
      float dt = headlessFrame;
      if (!opt.headless) {
        auto now = std::chrono::steady_clock::now();
        dt = std::chrono::duration<float>(now - last).count();
        last = now;
        if (facts.frames == 0) dt = headlessFrame;
      }
      runtime.BeginFrame();
      script.Apply(facts.frames, Input::ScreenWidth(), Input::ScreenHeight());
      engine.Frame(dt);
      ++facts.frames;
      if (GameManager* gm = GameManager::instance.Get()) {
        // With nobody to tap START, a headless run without a script starts the level itself.
        if (opt.headless && script.empty() && gm->isLevelDescription && !autoStarted) {
          gm->OnClickOK();
          autoStarted = true;
        }
        std::string now = Outcome(*gm);
        if (now != "playing" && outcomeSeconds < 0) outcomeSeconds = engine.time().time;
      }
    }
    facts.realSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    facts.gameSeconds = engine.time().time;
    facts.scene = engine.activeScene() ? engine.activeScene()->name() : sceneName;
    if (GameManager* gm = GameManager::instance.Get()) {
      extra["level"] = GameManager::CurrentLevel();
      extra["outcome"] = Outcome(*gm);
      extra["outcome_seconds"] = outcomeSeconds >= 0 ? nlohmann::ordered_json(outcomeSeconds) : nullptr;
      extra["checkpoint"] = gm->CheckpointsReached();
      extra["checkpoints"] = gm->leveldata.CheckPoints ? static_cast<int>(gm->leveldata.CheckPoints->size()) : 0;
    }

    if (!opt.screenshot.empty() && !runtime.Screenshot(opt.screenshot, error)) {
      std::fprintf(stderr, "furrow: %s\n", error.c_str());
      status = 1;
    }
    engine.Quit();
    runtime.Stop();
    engine.RemoveSubsystem(&flusher);
  }
  store.Flush();
  Log::RemoveSink(sink);
  if (!opt.report.empty() && !WriteReport(opt.report, MakeReport(facts, store, extra), error)) {
    std::fprintf(stderr, "furrow: %s\n", error.c_str());
    status = 1;
  }
  Analytics::Close();
  InstallSettings(nullptr);
  return status;
}
