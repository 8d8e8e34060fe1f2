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

// A part of the engine that takes its turn in every frame (physics, input, drawing, storage).
class Subsystem {
 public:
  virtual ~Subsystem() = default;
  virtual void OnFrameBegin() {}           // input: before anything else runs
  virtual void OnPhysicsStep(float dt) {}  // after the behaviours' fixed steps
  virtual void OnRender() {}               // after the late update
  virtual void OnFrameEnd() {}             // after deferred destruction
  virtual void OnPause(bool paused) {}
  virtual void OnQuit() {}
  virtual void OnSceneChanged(Scene* scene) {}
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
  size_t PhaseListSize(int phase) const { return m_lists[phase].items.size(); }

 private:
  struct PhaseList {
    std::vector<Behaviour*> items;
    bool holes = false;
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
  void Walk(int phase);
  void Compact(PhaseList& list, int phase);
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
  PhaseList m_lists[3];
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
