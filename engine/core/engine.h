// The engine's runtime: scenes, the frame loop, phase lists, routines, delayed calls and time.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/object.h"
#include "engine/core/routine.h"
#include "engine/core/scene.h"

namespace furrow {

// The stages of a frame, in the order they run; Engine::Frame is the one place that runs them.
//   Input       the platform's events: keys, touches, gamepads, the window
//   Interface   this frame's pointer events reach the interface
//   Behaviours  input components' frame update; then each physics step (below); then the
//               frame update, timed routines, delayed calls and the late update
//   Physics     inside each physics step: the wheels cast their ground rays before the
//               behaviours' fixed step, the simulation steps after it
//   Audio       sounds started this frame are heard
//   Drawing     the picture; then end-of-frame routines, deferred destruction, scene swaps
//   Storage     what changed is written
enum class Stage : int { Input, Interface, Behaviours, Physics, Audio, Drawing, Storage };

// A part of the engine that takes its turn in one stage of every frame.
class Subsystem {
 public:
  explicit Subsystem(Stage stage) : m_stage(stage) {}
  virtual ~Subsystem() = default;
  Stage stage() const { return m_stage; }

  // Its turn; `dt` is the frame's real time (Physics: the step's length, once per step).
  virtual void RunStage(float dt) {}
  // Physics only: before the behaviours' fixed step of each physics step.
  virtual void BeforeFixedStep(float dt) {}
  // After the frame's deferred destruction and scene swap, before storage (showing the picture).
  virtual void OnFrameEnd() {}
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}
  virtual void OnSceneChanged(Scene* scene) {}

 private:
  Stage m_stage;
};

struct TimeState {
  double time = 0;            // game time
  double unscaledTime = 0;    // real time since start (the frame clock)
  double fixedTime = 0;
  float deltaTime = 0;
  float unscaledDeltaTime = 0;
  float fixedDeltaTime = 0.02f;
  float maximumDeltaTime = 1.0f / 3.0f;
  float timeScale = 1.0f;
  uint64_t frameCount = 0;
  uint64_t fixedStepCount = 0;
  bool inFixedStep = false;
};

class Engine {
 public:
  Engine();
  ~Engine();
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  // The engine in use; there is one at a time.
  static Engine* Current() { return s_current; }
  static Engine& Get() { return *s_current; }

  // Advances exactly one frame of `realDeltaSeconds` real time.
  void Frame(float realDeltaSeconds);

  TimeState& time() { return m_time; }
  const TimeState& time() const { return m_time; }

  Scene* activeScene() const { return m_active; }
  Scene* persistentScene() const { return m_persistent.get(); }
  Scene* templateScene() const { return m_templates.get(); }
  // Creates an empty scene and makes it the active one at once (the old one is unloaded).
  Scene* NewScene(const std::string& name);
  // Swaps in a fully built scene at the end of this frame (the loader's last step).
  void ActivateSceneAtFrameEnd(std::unique_ptr<Scene> scene);
  // Swaps it in at once; only between frames (start-up, tests).
  void ActivateSceneNow(std::unique_ptr<Scene> scene);
  std::vector<Scene*> LoadedScenes() const;

  void AddSubsystem(Subsystem* s);
  void RemoveSubsystem(Subsystem* s);

  // Work spread over frames (asynchronous loading): called once per frame until it returns true.
  void AddFrameTask(std::function<bool()> task);

  // Runs the lifecycle of a dormant subtree built by a loader: Awake and OnEnable in order.
  void Wake(GameObject* root);

  void SetPaused(bool paused);
  bool paused() const { return m_paused; }
  void Quit();
  bool QuitRequested() const { return m_quit; }

  // Resolves Invoke-by-name; installed by the method registry.
  std::function<bool(Behaviour*, const std::string&)> invokeByName;

  // --- used by objects and components ---
  void OnBehaviourEnabled(Behaviour* b);
  void OnBehaviourDisabled(Behaviour* b);
  void QueueDestroy(Object* obj, float delay);
  void DestroyNow(Object* obj);
  uint64_t StartRoutine(Behaviour* owner, Routine routine);
  void StopRoutine(uint64_t id);
  void StopRoutinesOf(Behaviour* owner);
  bool RoutineRunning(uint64_t id) const;
  void AddInvoke(Behaviour* owner, std::string method, std::function<void()> fn, float delay, float rate);
  void CancelInvokes(Behaviour* owner, const std::string* method);
  bool IsInvoking(const Behaviour* owner, const std::string& method) const;
  size_t RoutineCount() const;

  // Phase lists hold only behaviours that override the hook.
  size_t PhaseListSize(Phase phase) const { return m_lists[static_cast<int>(phase)].items.size(); }

 private:
  struct PhaseList {
    std::vector<Behaviour*> items;  // by run order
    bool holes = false;
    bool unsorted = false;  // a behaviour of a lower run order joined after higher ones
    int walking = 0;
  };
  struct RoutineRec {
    uint64_t id;
    Behaviour* owner;
    std::weak_ptr<ObjectControl> ownerCtl;
    Routine::Handle handle;
    uint64_t frame;       // frame in which it suspended
    uint64_t fixedStep;   // physics step count when it suspended
    bool endOfFramePass;  // suspended during the end-of-frame pass
    bool dead = false;
  };
  struct InvokeRec {
    std::weak_ptr<ObjectControl> ownerCtl;
    Behaviour* owner;
    std::string method;
    std::function<void()> fn;
    double due;
    float rate;  // < 0: once
    bool dead = false;
  };
  struct DelayedDestroy {
    std::weak_ptr<ObjectControl> ctl;
    double due;
  };

  void RunStarts();
  // Runs the phase's hook of every behaviour on its list, or only of those of `band`.
  enum class Band { All, Input, NotInput };
  void Walk(Phase phase, Band band = Band::All);
  void RunStage(Stage stage, float dt);
  void Compact(PhaseList& list, int phase);
  void SortByRunOrder(PhaseList& list, int phase);
  void RemoveFromList(int phase, Behaviour* b);
  void Resume(RoutineRec& r);
  void ResumeRoutines(WaitKind kind);
  void RunInvokes();
  void ProcessDestroys();
  void SweepRoutines();
  void UnloadScene(Scene* scene);
  void SwapInScene(std::unique_ptr<Scene> next);

  static Engine* s_current;
  TimeState m_time;
  std::unique_ptr<Scene> m_persistent;
  std::unique_ptr<Scene> m_templates;
  std::vector<std::unique_ptr<Scene>> m_scenes;
  Scene* m_active = nullptr;
  std::unique_ptr<Scene> m_pendingScene;
  PhaseList m_lists[kPhaseCount];
  std::vector<std::weak_ptr<ObjectControl>> m_pendingStart;
  std::vector<RoutineRec> m_routines;
  std::vector<InvokeRec> m_invokes;
  std::vector<std::weak_ptr<ObjectControl>> m_destroyQueue;
  std::vector<DelayedDestroy> m_delayedDestroys;
  std::vector<Subsystem*> m_subsystems;
  std::vector<std::function<bool()>> m_frameTasks;
  uint64_t m_nextRoutineId = 1;
  bool m_inEndOfFrame = false;
  bool m_paused = false;
  bool m_quit = false;
};

// Read-only view of the clock, as game code uses it.
namespace Time {
inline float time() { return static_cast<float>(Engine::Get().time().inFixedStep ? Engine::Get().time().fixedTime : Engine::Get().time().time); }
inline double timeAsDouble() { return Engine::Get().time().inFixedStep ? Engine::Get().time().fixedTime : Engine::Get().time().time; }
inline float deltaTime() { return Engine::Get().time().inFixedStep ? Engine::Get().time().fixedDeltaTime : Engine::Get().time().deltaTime; }
inline float fixedDeltaTime() { return Engine::Get().time().fixedDeltaTime; }
inline float unscaledDeltaTime() { return Engine::Get().time().unscaledDeltaTime; }
inline float unscaledTime() { return static_cast<float>(Engine::Get().time().unscaledTime); }
inline float realtimeSinceStartup() { return static_cast<float>(Engine::Get().time().unscaledTime); }
inline float timeScale() { return Engine::Get().time().timeScale; }
// Negative and non-finite scales are refused (they would run time backwards or poison it).
void set_timeScale(float s);
inline uint64_t frameCount() { return Engine::Get().time().frameCount; }
inline bool inFixedTimeStep() { return Engine::Get().time().inFixedStep; }
}  // namespace Time

namespace Application {
inline void Quit() { Engine::Get().Quit(); }
}

}  // namespace furrow
