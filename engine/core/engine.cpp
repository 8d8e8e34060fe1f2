/*
 * Runs the game one frame at a time: scenes own the objects, behaviours sit in one list per update
 * phase, and routines and delayed calls wait in lists of their own. Frame calls the stages in a
 * fixed order, so input reaches the physics steps, and the game clock moves on before ordinary
 * updates and timers read it. Callbacks may start, stop or destroy things while a list is being
 * walked, so removal happens in two steps: entries are nulled or marked dead first, and cleaned
 * out once nothing is walking them. Destruction works the same way, with QueueDestroy marking
 * objects and ProcessDestroys deleting them near the end of the frame. Behaviour callbacks run
 * behind exception guards, so one failure is logged and the frame carries on.
 */
#include "engine/core/engine.h"

#include <algorithm>
#include <exception>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/core/transform.h"

namespace furrow {

Engine* Engine::s_current = nullptr;

namespace {
// The owner's name becomes "?" when there is no behaviour or it has no object, so a failure can be
// reported during teardown too.
void ReportFailure(const char* what, Behaviour* b, const char* detail) {
  std::string line = std::string(what) + " of " + (b && b->gameObject() ? b->gameObject()->name : "?") + " failed";
  if (detail) line += std::string(": ") + detail;
  Log::Error(line);
}

// Runs one callback and turns an exception into a log line. Callers rely on this to finish their
// own bookkeeping after a callback has thrown.
template <class F>
void Guarded(const char* what, Behaviour* b, F&& f) {
  try {
    f();
  } catch (const std::exception& e) {
    ReportFailure(what, b, e.what());
  } catch (...) {
    ReportFailure(what, b, nullptr);
  }
}
// Frame lengths are floats; sums of them miss exact deadlines by a few ulps.
constexpr double kClockSlack = 1e-5;
// Indexed by the number of the Phase, as are kPhaseNames and m_lists: Walk casts the phase to int
// and OnBehaviourEnabled loops over the same indices, so a new phase needs its entry at the same
// position in each.
constexpr uint32_t kPhaseBits[kPhaseCount] = {kHookFixedUpdate, kHookUpdate, kHookLateUpdate};
constexpr const char* kPhaseNames[kPhaseCount] = {"FixedUpdate", "Update", "LateUpdate"};
}  // namespace

namespace detail {
// Both clocks read 0 while no engine exists, so they can be asked before one is made or after it
// is gone.
double GameClock() { return Engine::Current() ? Time::timeAsDouble() : 0.0; }
double RealClock() { return Engine::Current() ? Engine::Get().time().unscaledTime : 0.0; }
}  // namespace detail

void Time::set_timeScale(float s) {
  // NaN, infinity and negative values leave the old scale in place; a NaN would otherwise spread
  // into the game clock for good. 0 is accepted and makes the game clock stand still while
  // unscaled time runs on.
  if (!std::isfinite(s) || s < 0.0f) {
    Log::Warning("time scale " + FormatFloat(s) + " refused; it must be a finite number of at least 0");
    return;
  }
  Engine::Get().time().timeScale = s;
}

Engine::Engine() {
  s_current = this;
  // The persistent and template scenes are kept outside m_scenes, so NewScene and SwapInScene,
  // which empty that list, leave them alone.
  m_persistent = std::make_unique<Scene>("DontDestroyOnLoad", SceneKind::Persistent);
  m_templates = std::make_unique<Scene>("Templates", SceneKind::Templates);
  auto first = std::make_unique<Scene>("Untitled");
  m_active = first.get();
  m_scenes.push_back(std::move(first));
}

// Objects go first, while the routine list and the current-engine pointer still exist, because
// DestroyNow runs OnDisable and OnDestroy and marks routines dead. Coroutine frames are freed
// next, and s_current is cleared last, only if no newer engine has taken its place.
Engine::~Engine() {
  for (auto& s : m_scenes) UnloadScene(s.get());
  UnloadScene(m_persistent.get());
  m_scenes.clear();
  m_persistent.reset();
  for (auto& r : m_routines)
    if (r.handle) r.handle.destroy();
  m_routines.clear();
  m_templates.reset();
  if (s_current == this) s_current = nullptr;
}

// The persistent scene comes last and the templates are left out. The pointers are borrowed and
// those of ordinary scenes end with the next scene change.
std::vector<Scene*> Engine::LoadedScenes() const {
  std::vector<Scene*> out;
  for (auto& s : m_scenes) out.push_back(s.get());
  out.push_back(m_persistent.get());
  return out;
}

// Replaces the loaded scenes with an empty one at once. There is nothing to wake, so subsystems
// are told straight away.
Scene* Engine::NewScene(const std::string& name) {
  for (auto& s : m_scenes) UnloadScene(s.get());
  m_scenes.clear();
  auto scene = std::make_unique<Scene>(name);
  m_active = scene.get();
  m_scenes.push_back(std::move(scene));
  for (Subsystem* s : m_subsystems) s->OnSceneChanged(m_active);
  return m_active;
}

// Waiting for the end of Frame means no phase walk or routine pass is under way when the old
// objects are freed. A second call before then replaces the waiting scene, which is deleted
// without having been woken.
void Engine::ActivateSceneAtFrameEnd(std::unique_ptr<Scene> scene) { m_pendingScene = std::move(scene); }

void Engine::ActivateSceneNow(std::unique_ptr<Scene> scene) { SwapInScene(std::move(scene)); }

void Engine::SwapInScene(std::unique_ptr<Scene> next) {
  for (auto& s : m_scenes) UnloadScene(s.get());
  m_scenes.clear();
  // Destroys queued by the old scene's teardown and routines marked dead by it are cleared before
  // the new scene wakes, so its Awake calls do not meet leftovers.
  ProcessDestroys();
  SweepRoutines();
  m_active = next.get();
  m_scenes.push_back(std::move(next));
  auto roots = m_active->Roots();
  // Waking comes before OnSceneChanged, so subsystems see the new scene with its Awake and
  // OnEnable calls already made.
  for (GameObject* r : roots) Wake(r);
  for (Subsystem* s : m_subsystems) s->OnSceneChanged(m_active);
}

// Adding a subsystem twice has no effect. Those of the same stage run in the order they were
// added. The engine does not own them, so one must be removed before it dies.
void Engine::AddSubsystem(Subsystem* s) {
  if (std::find(m_subsystems.begin(), m_subsystems.end(), s) == m_subsystems.end()) m_subsystems.push_back(s);
}
void Engine::RemoveSubsystem(Subsystem* s) {
  m_subsystems.erase(std::remove(m_subsystems.begin(), m_subsystems.end(), s), m_subsystems.end());
}

// Frame calls the task once per frame until it returns true; one that throws a std::exception is
// logged and dropped.
void Engine::AddFrameTask(std::function<bool()> task) { m_frameTasks.push_back(std::move(task)); }

// ---------------------------------------------------------------- lifecycle

void Engine::Wake(GameObject* root) {
  // Parents are collected before their children, which sets the order of the Awake calls below.
  std::vector<GameObject*> objs;
  std::function<void(GameObject*)> collect = [&](GameObject* g) {
    objs.push_back(g);
    for (Transform* c : g->transform()->Children()) collect(c->gameObject());
  };
  collect(root);
  for (GameObject* g : objs) g->m_dormant = false;
  // Active flags were set while dormant; make the cached hierarchy state right first.
  Transform* p = root->transform()->parent();
  bool parentActive = p ? p->gameObject()->activeInHierarchy() : true;
  std::function<void(GameObject*, bool)> refresh = [&](GameObject* g, bool pa) {
    g->m_activeInHierarchy = pa && g->m_activeSelf;
    for (Transform* c : g->transform()->Children()) refresh(c->gameObject(), g->m_activeInHierarchy);
  };
  refresh(root, parentActive);
  // Held as Refs rather than pointers, because an Awake or OnEnable can destroy behaviours further
  // down the list. Behaviours on inactive objects are left out and keep m_awoken false, so a later
  // Wake can still reach them.
  std::vector<Ref<Behaviour>> behaviours;
  for (GameObject* g : objs) {
    if (!g->activeInHierarchy()) continue;
    for (auto& c : g->Components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get())) behaviours.emplace_back(b);
  }
  for (auto& r : behaviours) {
    Behaviour* b = r.Get();
    if (!b || b->IsDestroying() || !b->gameObject()->activeInHierarchy()) continue;
    if (!b->m_awoken) {
      // Set before the call, so waking the same object again from inside its own Awake does not
      // run Awake twice.
      b->m_awoken = true;
      Guarded("Awake", b, [&] { b->Awake(); });
    }
    // Checked after Awake, which may have disabled the behaviour or already put it on the lists.
    // Awake and OnEnable run back to back for one behaviour before the next one's Awake.
    if (b->m_enabled && b->gameObject()->activeInHierarchy() && !b->m_onLists) OnBehaviourEnabled(b);
  }
}

void Engine::OnBehaviourEnabled(Behaviour* b) {
  if (b->m_onLists) return;
  b->m_onLists = true;
  for (int k = 0; k < kPhaseCount; ++k)
    if (b->m_hooks & kPhaseBits[k]) {
      // Only the last entry that is not a hole needs comparing. With run orders 0, 0, 5 in the
      // list, a new behaviour of order 0 finds 5 above its own and marks the list unsorted; the
      // stable sort then places it after the other two zeros. During a walk the sort waits until
      // the walk ends.
      PhaseList& list = m_lists[k];
      // Kept in run order: most join behind behaviours of their own order or a lower one.
      for (auto it = list.items.rbegin(); it != list.items.rend(); ++it)
        if (*it) {
          if ((*it)->m_runOrder > b->m_runOrder) list.unsorted = true;
          break;
        }
      b->m_listIndex[k] = static_cast<int>(list.items.size());
      list.items.push_back(b);
      if (list.unsorted && list.walking == 0) SortByRunOrder(list, k);
    }
  // A behaviour disabled before its Start and enabled again may be queued twice; RunStarts checks
  // m_started, so Start still runs once.
  if (!b->m_started) m_pendingStart.push_back(b->Control());
  Guarded("OnEnable", b, [&] { b->OnEnable(); });
}

void Engine::OnBehaviourDisabled(Behaviour* b) {
  if (!b->m_onLists) return;
  // Cleared before OnDisable, so a nested disable from that callback returns at once.
  b->m_onLists = false;
  for (int k = 0; k < kPhaseCount; ++k) RemoveFromList(k, b);
  Guarded("OnDisable", b, [&] { b->OnDisable(); });
}

void Engine::RemoveFromList(int phase, Behaviour* b) {
  int i = b->m_listIndex[phase];
  if (i < 0) return;
  PhaseList& list = m_lists[phase];
  // Leaves a hole instead of erasing, because erasing would shift the entries under a running Walk
  // and make it skip one. The list is closed up here only when nothing is walking it.
  list.items[static_cast<size_t>(i)] = nullptr;
  list.holes = true;
  b->m_listIndex[phase] = -1;
  if (list.walking == 0) Compact(list, phase);
}

// Closes the holes while keeping the order, and rewrites the index stored in each behaviour that
// moves: A, hole, B becomes A, B and B's index goes from 2 to 1. RemoveFromList depends on these
// indices being right.
void Engine::Compact(PhaseList& list, int phase) {
  if (!list.holes) return;
  size_t w = 0;
  for (size_t r = 0; r < list.items.size(); ++r) {
    Behaviour* b = list.items[r];
    if (!b) continue;
    b->m_listIndex[phase] = static_cast<int>(w);
    list.items[w++] = b;
  }
  list.items.resize(w);
  list.holes = false;
}

void Engine::SortByRunOrder(PhaseList& list, int phase) {
  // The comparison below dereferences the entries, so the holes must be gone first. The stable
  // sort keeps behaviours of equal order in the order they joined.
  Compact(list, phase);
  std::stable_sort(list.items.begin(), list.items.end(),
                   [](const Behaviour* a, const Behaviour* b) { return a->m_runOrder < b->m_runOrder; });
  for (size_t i = 0; i < list.items.size(); ++i) list.items[i]->m_listIndex[phase] = static_cast<int>(i);
  list.unsorted = false;
}

void Engine::RunStarts() {
  // The size is read again on each turn, so behaviours enabled by a Start get their own Start in
  // the same pass.
  for (size_t i = 0; i < m_pendingStart.size(); ++i) {
    auto ctl = m_pendingStart[i].lock();
    if (!ctl || !ctl->target) continue;
    auto* b = static_cast<Behaviour*>(ctl->target);
    // A behaviour that is inactive now loses its place when the queue is cleared;
    // OnBehaviourEnabled queues it again when it comes back.
    if (b->m_started || !b->isActiveAndEnabled() || b->IsDestroying()) continue;
    b->m_started = true;
    Guarded("Start", b, [&] { b->Start(); });
  }
  m_pendingStart.clear();
}

// Calls one phase on the started behaviours of a band. Update is walked twice a frame, once for
// input behaviours before physics and once for the others after it.
void Engine::Walk(Phase phase, Band band) {
  int k = static_cast<int>(phase);
  PhaseList& list = m_lists[k];
  if (list.unsorted && list.walking == 0) SortByRunOrder(list, k);
  // In a list kept in run order the input behaviours stand together: their band ends at the
  // first behaviour of a later order.
  const bool sorted = !list.unsorted;
  ++list.walking;
  // Behaviours enabled during the walk are appended past n and wait for a later walk. Items are
  // reached by index because such an append may move the vector's storage.
  const size_t n = list.items.size();
  // One guard around the whole walk: a behaviour that throws is reported and the walk goes on
  // with the next one.
  size_t i = 0;
  bool done = false;
  while (!done) {
    Behaviour* b = nullptr;
    try {
      for (; i < n; ++i) {
        b = list.items[i];
        if (!b) continue;
        if (band != Band::All && (b->m_runOrder == RunOrder::Input) != (band == Band::Input)) {
          // With the list in run order, entries below Input are passed over by the continue and
          // the first one above it ends the search. In an unsorted list the whole range has to be
          // looked at.
          if (sorted && band == Band::Input && b->m_runOrder > RunOrder::Input) break;
          continue;
        }
        // A behaviour without its Start is passed over, so Start comes before its first update of
        // each kind.
        if (!b->m_started || b->IsDestroying() || b->gameObject()->IsDestroying()) continue;
        switch (phase) {
          case Phase::FixedUpdate: b->FixedUpdate(); break;
          case Phase::Update: b->Update(); break;
          case Phase::LateUpdate: b->LateUpdate(); break;
        }
      }
      done = true;
    } catch (const std::exception& e) {
      ReportFailure(kPhaseNames[k], b, e.what());
      // Steps past the behaviour that threw; without this the loop would call it again and never
      // finish.
      ++i;
    } catch (...) {
      ReportFailure(kPhaseNames[k], b, nullptr);
      ++i;
    }
  }
  // Only the outermost walk tidies the list, since a nested one would move entries under the walk
  // around it.
  if (--list.walking == 0) {
    Compact(list, k);
    if (list.unsorted) SortByRunOrder(list, k);
  }
}

void Engine::RunStage(Stage stage, float dt) {
  for (size_t i = 0; i < m_subsystems.size(); ++i)
    if (m_subsystems[i]->stage() == stage) m_subsystems[i]->RunStage(dt);
}

// ---------------------------------------------------------------- routines

uint64_t Engine::StartRoutine(Behaviour* owner, Routine routine) {
  // After Release the engine is responsible for the coroutine frame, so a refused routine must be
  // destroyed here.
  Routine::Handle h = routine.Release();
  if (!h) return 0;
  if (!owner || owner->IsDestroying() || !owner->gameObject() || !owner->gameObject()->activeInHierarchy()) {
    // A routine cannot start on an inactive object.
    Log::Warning("routine not started: its object is inactive");
    h.destroy();
    return 0;
  }
  RoutineRec r{m_nextRoutineId++, owner, owner->Control(), h, m_time.frameCount, m_time.fixedStepCount, m_inEndOfFrame};
  uint64_t id = r.id;
  m_routines.push_back(std::move(r));
  // The routine runs up to its first wait before this returns. One that finishes straight away
  // still yields its id, but RoutineRunning is already false for it.
  Resume(m_routines.back());  // back() may move during the resume; Resume copies what it needs
  return id;
}

void Engine::Resume(RoutineRec& recIn) {
  uint64_t id = recIn.id;
  Routine::Handle h = recIn.handle;
  // Clears the condition of the last pause, so it cannot carry over into the next one.
  h.promise().wait = {};
  Behaviour* owner = recIn.owner;
  Guarded("routine", owner, [&] { h.resume(); });
  // The vector may have grown while the routine ran; find the record again.
  auto it = std::find_if(m_routines.begin(), m_routines.end(), [&](const RoutineRec& r) { return r.id == id; });
  if (it == m_routines.end()) return;
  // The dead mark may have been set during the resume, by a routine that stopped itself or whose
  // owner was destroyed. An exception from the coroutine body is kept in its promise, so it is
  // read there.
  if (h.done() || it->dead) {
    if (h.promise().error) {
      try {
        std::rethrow_exception(h.promise().error);
      } catch (const std::exception& e) {
        Log::Error("routine of " + (owner && owner->gameObject() ? owner->gameObject()->name : std::string("?")) +
                   " failed: " + e.what());
      } catch (...) {
      }
    }
    it->dead = true;
    return;
  }
  // Records when the routine paused. ResumeRoutines compares these values with the current
  // counters to tell a new wait from one that was already standing.
  it->frame = m_time.frameCount;
  it->fixedStep = m_time.fixedStepCount;
  it->endOfFramePass = m_inEndOfFrame;
}

// Only marks the record. The routine may be the one now running, so its frame is freed later by
// SweepRoutines, while RoutineRunning turns false at once.
void Engine::StopRoutine(uint64_t id) {
  for (auto& r : m_routines)
    if (r.id == id) r.dead = true;
}

void Engine::StopRoutinesOf(Behaviour* owner) {
  for (auto& r : m_routines)
    if (r.owner == owner) r.dead = true;
}

bool Engine::RoutineRunning(uint64_t id) const {
  for (auto& r : m_routines)
    if (r.id == id) return !r.dead;
  // A routine that was swept away is no longer found and counts as finished, which is what ends a
  // wait on it.
  return false;
}

size_t Engine::RoutineCount() const {
  size_t n = 0;
  for (auto& r : m_routines) n += r.dead ? 0 : 1;
  return n;
}

void Engine::ResumeRoutines(WaitKind phase) {
  // Routines started during this pass lie past n and are not looked at until a later one.
  size_t n = m_routines.size();
  for (size_t i = 0; i < n && i < m_routines.size(); ++i) {
    RoutineRec& r = m_routines[i];
    if (r.dead) continue;
    auto ctl = r.ownerCtl.lock();
    // The owner pointer is only followed once the control block shows that its target still
    // exists. A disabled owner does not stop its routines here.
    if (!ctl || !ctl->target || r.owner->IsDestroying()) {
      r.dead = true;
      continue;
    }
    const WaitState& w = r.handle.promise().wait;
    bool ready = false;
    if (phase == WaitKind::FixedStep) {
      // The step counter rises between the FixedUpdate walk and this pass. A routine that began
      // waiting in FixedUpdate at count 5 therefore resumes at count 6, in the same step, and if
      // it waits again it is held until 7.
      ready = w.kind == WaitKind::FixedStep && m_time.fixedStepCount > r.fixedStep;
    } else if (phase == WaitKind::EndOfFrame) {
      // A wait begun earlier in this frame is met at the end of the same frame. One begun during
      // the end-of-frame pass itself has the flag set and waits for the next frame.
      ready = w.kind == WaitKind::EndOfFrame && (r.frame < m_time.frameCount || !r.endOfFramePass);
    } else {
      // Required for all the waits below, so even a wait of 0 seconds pauses the routine until the
      // next frame.
      bool laterFrame = m_time.frameCount > r.frame;
      switch (w.kind) {
        case WaitKind::None:
        case WaitKind::NextFrame: ready = laterFrame; break;
        case WaitKind::Seconds: ready = laterFrame && m_time.time >= w.until - kClockSlack; break;
        // Measured on the unscaled clock, so it still runs out while the time scale is 0.
        case WaitKind::RealSeconds: ready = laterFrame && m_time.unscaledTime >= w.until - kClockSlack; break;
        case WaitKind::Until: ready = laterFrame && w.predicate && w.predicate(); break;
        case WaitKind::Routine: ready = laterFrame && !RoutineRunning(w.routineId); break;
        default: break;
      }
    }
    if (ready) Resume(m_routines[i]);
  }
}

// Destroys coroutine frames and moves the records that stay, so it must run outside
// ResumeRoutines, which holds indices into this list, and while no routine is executing.
void Engine::SweepRoutines() {
  auto it = std::remove_if(m_routines.begin(), m_routines.end(), [](RoutineRec& r) {
    if (!r.dead) return false;
    if (r.handle) r.handle.destroy();
    return true;
  });
  m_routines.erase(it, m_routines.end());
}

// ---------------------------------------------------------------- delayed calls

void Engine::AddInvoke(Behaviour* owner, std::string method, std::function<void()> fn, float delay, float rate) {
  // A negative delay counts as 0. A negative rate marks a call that is made once; other rates
  // repeat.
  m_invokes.push_back({owner->Control(), owner, std::move(method), std::move(fn), Time::timeAsDouble() + std::max(0.0f, delay), rate});
}

void Engine::CancelInvokes(Behaviour* owner, const std::string* method) {
  // A null method cancels all the owner's calls. They are only marked, because this may be called
  // from a delayed call while RunInvokes is going through the list.
  for (auto& i : m_invokes)
    if (i.owner == owner && (!method || i.method == *method)) i.dead = true;
}

bool Engine::IsInvoking(const Behaviour* owner, const std::string& method) const {
  for (auto& i : m_invokes)
    if (!i.dead && i.owner == owner && i.method == method) return true;
  return false;
}

void Engine::RunInvokes() {
  size_t n = m_invokes.size();
  for (size_t i = 0; i < n && i < m_invokes.size(); ++i) {
    if (m_invokes[i].dead) continue;
    auto ctl = m_invokes[i].ownerCtl.lock();
    if (!ctl || !ctl->target) {
      m_invokes[i].dead = true;
      continue;
    }
    if (m_time.time < m_invokes[i].due - kClockSlack) continue;
    // Copied because the call may add another one and move the vector's storage.
    InvokeRec rec = m_invokes[i];
    // The record is updated before the call, so a cancel from inside it stays in force. The next
    // time is counted from the last due time, not from now: due 2.0 at rate 0.5 becomes 2.5 even
    // if the clock reads 2.1, so lateness does not add up. The lower bound keeps a rate of 0
    // moving forward.
    if (rec.rate < 0) m_invokes[i].dead = true;
    else m_invokes[i].due += std::max(rec.rate, 1e-4f);
    if (rec.fn) {
      Guarded("delayed call", rec.owner, [&] { rec.fn(); });
    } else if (!invokeByName || !invokeByName(rec.owner, rec.method)) {
      Log::Warning("delayed call " + rec.method + " has no such method on " + rec.owner->gameObject()->name);
      m_invokes[i].dead = true;
    }
  }
  m_invokes.erase(std::remove_if(m_invokes.begin(), m_invokes.end(), [](const InvokeRec& r) { return r.dead; }),
                  m_invokes.end());
}

// ---------------------------------------------------------------- destruction

void Engine::QueueDestroy(Object* obj, float delay) {
  if (obj->m_destroying) return;
  if (delay > 0.0f) {
    // A delayed object is not marked yet and lives on as normal; ProcessDestroys passes it back
    // here with no delay once the game clock reaches its time.
    m_delayedDestroys.push_back({obj->Control(), m_time.time + delay});
    return;
  }
  if (dynamic_cast<Transform*>(obj)) {
    Log::Warning("a transform cannot be destroyed on its own; destroy its object");
    return;
  }
  // From here walks, starts and routines pass the object over, although its memory stays valid
  // until ProcessDestroys runs.
  obj->m_destroying = true;
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    // Children count as destroyed from now on too.
    std::function<void(GameObject*)> mark = [&](GameObject* g) {
      g->m_destroying = true;
      for (auto& c : g->Components()) c->m_destroying = true;
      for (Transform* c : g->transform()->Children()) mark(c->gameObject());
    };
    mark(go);
  }
  // Only the topmost object is queued; DestroyNow collects its children again and deletes them
  // with it.
  m_destroyQueue.push_back(obj->Control());
}

void Engine::DestroyNow(Object* obj) {
  if (auto* go = dynamic_cast<GameObject*>(obj)) {
    std::vector<GameObject*> subtree;
    std::function<void(GameObject*)> collect = [&](GameObject* g) {
      subtree.push_back(g);
      for (Transform* c : g->transform()->Children()) collect(c->gameObject());
    };
    collect(go);
    for (GameObject* g : subtree) g->m_destroying = true;
    std::vector<Ref<Behaviour>> bs;
    for (GameObject* g : subtree)
      for (auto& c : g->Components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) bs.emplace_back(b);
    // OnDisable runs for the whole subtree before the first OnDestroy, and both before anything is
    // deleted, so these callbacks can still reach their parents and siblings. Refs are used
    // because a callback may remove a behaviour later in the list.
    for (auto& r : bs)
      if (Behaviour* b = r.Get()) {
        if (b->m_onLists) OnBehaviourDisabled(b);
        StopRoutinesOf(b);
        CancelInvokes(b, nullptr);
      }
    // OnDestroy is paired with Awake: a behaviour that was never awake gets neither.
    for (auto& r : bs)
      if (Behaviour* b = r.Get())
        if (b->m_awoken) Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
    Transform* t = go->transform();
    Scene* scene = go->scene();
    // Detaches the top of the subtree from its parent or from the scene's root list. UnloadScene
    // sets m_unloading because it clears that list itself.
    if (t->parent()) t->parent()->RemoveChild(t);
    else if (scene && !scene->m_unloading) scene->RemoveRoot(go);
    t->m_parent = nullptr;
    // Delete deepest first so a parent never dies before its children.
    for (auto it = subtree.rbegin(); it != subtree.rend(); ++it) {
      GameObject* g = *it;
      g->transform()->m_children.clear();
      ++Transform::s_hierarchyRevision;
      // The scene hands over its ownership and the object dies when `owned` leaves scope. An
      // object no scene gives up is deleted directly.
      std::unique_ptr<GameObject> owned = g->scene() ? g->scene()->Release(g) : nullptr;
      if (!owned) delete g;
    }
    return;
  }
  if (auto* c = dynamic_cast<Component*>(obj)) {
    if (dynamic_cast<Transform*>(c)) return;
    c->m_destroying = true;
    if (auto* b = dynamic_cast<Behaviour*>(c)) {
      if (b->m_onLists) OnBehaviourDisabled(b);
      StopRoutinesOf(b);
      CancelInvokes(b, nullptr);
      if (b->m_awoken) Guarded("OnDestroy", b, [&] { b->OnDestroy(); });
    }
    if (c->gameObject()) c->gameObject()->RemoveComponent(c);
    else delete c;
  }
}

void Engine::ProcessDestroys() {
  for (auto& d : m_delayedDestroys)
    if (m_time.time >= d.due)
      if (auto c = d.ctl.lock(); c && c->target) {
        QueueDestroy(c->target, 0.0f);
        // Marks the entry as handled for the erase below, which also drops entries whose object
        // has died in the meantime.
        d.due = -1;
      }
  m_delayedDestroys.erase(std::remove_if(m_delayedDestroys.begin(), m_delayedDestroys.end(),
                                         [](const DelayedDestroy& d) { return d.due < 0 || d.ctl.expired(); }),
                          m_delayedDestroys.end());
  // OnDestroy may destroy more; keep going until the queue is empty.
  while (!m_destroyQueue.empty()) {
    auto queue = std::move(m_destroyQueue);
    m_destroyQueue.clear();
    // An object queued on its own may already have been deleted along with its parent earlier in
    // this queue; the weak reference then gives nothing and it is skipped.
    for (auto& w : queue)
      if (auto c = w.lock(); c && c->target) DestroyNow(c->target);
  }
}

void Engine::UnloadScene(Scene* scene) {
  if (!scene) return;
  // A copy, so callbacks that change the scene's root list do not disturb the loop.
  auto roots = scene->Roots();
  // The whole root list goes at once; removing roots one by one from its front would make
  // tearing down a big scene quadratic.
  scene->m_unloading = true;
  for (GameObject* r : roots) DestroyNow(r);
  scene->m_roots.clear();
  scene->m_unloading = false;
}

// ---------------------------------------------------------------- the frame

void Engine::SetPaused(bool paused) {
  if (paused == m_paused) return;
  // Set before the callbacks, so a nested call with the same value returns at once and is not
  // announced twice.
  m_paused = paused;
  for (GameObject* g : detail::AllLoadedObjects(false))
    for (auto& c : g->Components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
        Guarded("OnApplicationPause", b, [&] { b->OnApplicationPause(paused); });
  for (Subsystem* s : m_subsystems) s->OnPause(paused);
}

// Announces the end once and sets the flag; it tears nothing down, as the destructor does that.
void Engine::Quit() {
  if (m_quit) return;
  m_quit = true;
  for (GameObject* g : detail::AllLoadedObjects(false))
    for (auto& c : g->Components())
      if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->isActiveAndEnabled())
        Guarded("OnApplicationQuit", b, [&] { b->OnApplicationQuit(); });
  for (Subsystem* s : m_subsystems) s->OnQuit();
}

void Engine::Frame(float realDt) {
  // An unusable frame length becomes 0, so the frame still runs in full but no time passes in it.
  if (!std::isfinite(realDt) || realDt < 0.0f) realDt = 0.0f;
  TimeState& t = m_time;
  ++t.frameCount;
  // The cap applies before the scale: a 0.5 s stall with a maximum of 0.1 and a time scale of 2
  // advances the game by 0.2 s. The unscaled clock takes the full 0.5 s.
  float scaled = std::min(realDt, t.maximumDeltaTime) * t.timeScale;
  t.unscaledDeltaTime = realDt;
  t.unscaledTime += realDt;
  t.deltaTime = scaled;
  double target = t.time + scaled;

  RunStage(Stage::Input, realDt);
  RunStage(Stage::Interface, realDt);

  // Behaviours. Input components first: what the interface took this frame becomes the
  // control axes before the physics steps read them.
  RunStarts();
  Walk(Phase::Update, Band::Input);

  // Physics steps catch the fixed clock up with the game clock. In each, the wheels cast
  // their ground rays first, so the behaviours' fixed step works on this step's ground.
  while (t.fixedTime + t.fixedDeltaTime <= target + 1e-7) {
    t.fixedTime += t.fixedDeltaTime;
    t.inFixedStep = true;
    RunStarts();
    for (size_t i = 0; i < m_subsystems.size(); ++i)
      if (m_subsystems[i]->stage() == Stage::Physics) m_subsystems[i]->BeforeFixedStep(t.fixedDeltaTime);
    Walk(Phase::FixedUpdate);
    ++t.fixedStepCount;
    RunStage(Stage::Physics, t.fixedDeltaTime);
    ResumeRoutines(WaitKind::FixedStep);
    t.inFixedStep = false;
  }
  // The game clock moves only after the physics steps, and before the updates, routines and
  // delayed calls that compare against it.
  t.time = target;

  RunStarts();
  Walk(Phase::Update, Band::NotInput);
  ResumeRoutines(WaitKind::NextFrame);
  RunInvokes();
  Walk(Phase::LateUpdate);

  for (size_t i = 0; i < m_frameTasks.size();) {
    bool done = false;
    // Copied because the task may add another one and move the vector while it runs. Tasks added
    // this way also get their first call in this frame, since the size is read again.
    auto task = m_frameTasks[i];
    try {
      done = task();
    } catch (const std::exception& e) {
      Log::Error(std::string("frame task failed: ") + e.what());
      done = true;
    }
    if (done) m_frameTasks.erase(m_frameTasks.begin() + static_cast<long>(i));
    else ++i;
  }

  RunStage(Stage::Audio, realDt);
  RunStage(Stage::Drawing, realDt);
  m_inEndOfFrame = true;
  ResumeRoutines(WaitKind::EndOfFrame);
  m_inEndOfFrame = false;

  ProcessDestroys();
  // Follows ProcessDestroys, which marks the routines of destroyed behaviours dead, so their
  // frames are freed in the same frame.
  SweepRoutines();

  // Comes after the sweep and before OnFrameEnd and the storage stage, which therefore already
  // work with the new scene.
  if (m_pendingScene) SwapInScene(std::move(m_pendingScene));

  for (size_t i = 0; i < m_subsystems.size(); ++i) m_subsystems[i]->OnFrameEnd();
  RunStage(Stage::Storage, realDt);
}

}  // namespace furrow
