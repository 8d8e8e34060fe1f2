/*
 * Runs the energy meter on screen and in the settings. The count is computed from a single
 * last-use date inside the LifeSystem, so saving and loading that date carries the whole meter,
 * including what refills while the game is closed. A status loop redraws twice a second and passes
 * changes of availability to the active scene. Start has to build the meter before loading,
 * gaining or spending has any effect.
 */
#include "game/economy/energy.h"

#include <cmath>
#include <cstdio>

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/ui/button.h"
#include "engine/ui/text.h"
#include "game/economy/scene_calls.h"
#include "game/economy/store_manager_advance.h"

namespace furrow {

void Energy::Awake() { Instance = Ref<Energy>(this); }

void Energy::Start() {
  Instance = Ref<Energy>(this);
  energy.emplace(kMaximum, Minutes(kMinutesPerUnit));
  Ref<Energy> self(this);
  // The meter has just been built full; the stored date replaces that state in this deferred call.
  // Capturing a Ref instead of this lets the callback do nothing if the component is gone by then.
  Invoke([self] {
    if (Energy* e = self.Get()) e->Load();
  }, 0.0f);
  StartCoroutine(StatusLoop());
  if (Count() <= 0) {
    isEnergyAvailable = false;
    NotifyScene();
  }
  Invoke([self] {
    if (Energy* e = self.Get()) e->checkValue();
  }, 1.0f);
}

Routine Energy::StatusLoop() {
  // Units come from passing time, not from an event, so the display has to poll.
  for (;;) {
    PrintStatus();
    co_await WaitForSeconds(0.5f);
  }
}

// Before Start has built the meter, it counts as full.
int Energy::Count() const { return energy ? energy->CurrentRemainingLifes() : kMaximum; }

void Energy::OnApplicationPause(bool paused) {
  if (paused) Save();
}

void Energy::OnApplicationQuit() { Save(); }

void Energy::GainEnergy() {
  if (!energy) return;
  energy->GainLife(1);
  // Stored at once, so a unit won by a video is not lost by the next scene change.
  Save();
  PrintStatus();
}

bool Energy::ConsumeEnergy() {
  // Testing below one also refuses negative counts, which occur when the clock is set back far
  // enough before the last-use date.
  if (!energy || energy->CurrentRemainingLifes() < 1) return false;
  energy->ConsumeLife(1);
  Save();
  PrintStatus();
  checkValue();
  return true;
}

void Energy::Save() {
  if (energy) Settings().SetString("date", FormatDateTime(energy->GetLastUseDate()));
}

void Energy::Load() {
  if (!energy || !Settings().HasKey("date")) return;
  DateTime t;
  // Unreadable text leaves the meter as it is.
  if (ParseDateTime(Settings().GetString("date"), t)) energy->SetLastUsedDate(t);
}

void Energy::checkValue() {
  if (Count() <= 0) {
    isEnergyAvailable = false;
    NotifyScene();
  }
}

std::string Energy::CountdownText(TimeSpan remaining) {
  // Floors to whole seconds and never goes below zero: 725.9 seconds become 725, shown as "12 :
  // 05".
  long long total = static_cast<long long>(std::floor(std::max(0.0, remaining.count())));
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02lld : %02lld", (total / 60) % 60, total % 60);
  return buf;
}

void Energy::PrintStatus() {
  int count = Count();
  // All bars go dark first, then the first count bars light up. A count above the number of bars
  // lights them all, a negative one lights none.
  for (auto& b : Bars)
    if (GameObject* g = b.Get()) g->SetActive(false);
  for (int i = 0; i < count && i < static_cast<int>(Bars.size()); ++i)
    if (GameObject* g = Bars[static_cast<size_t>(i)].Get()) g->SetActive(true);
  if (Text* t = energyText.Get()) t->text = std::to_string(count);
  TimeSpan remaining = energy ? energy->RemainingTime() : TimeSpan(0);
  if (Text* t = energyRemainingText.Get()) {
    t->gameObject()->SetActive(remaining.count() != 0);
    t->text = CountdownText(remaining);
  }
  if (count >= 1) {
    if (Button* b = useEnergy.Get()) b->set_interactable(true);
    isEnergyAvailable = true;
    NotifyScene();
  } else if (isEnergyAvailable) {
    // The meter emptied (or the clock moved back) while the screen is open.
    checkValue();
  }
}

void Energy::NotifyScene() {
  Scene* scene = SceneManager::GetActiveScene();
  int index = scene ? scene->buildIndex : -1;
  // Build index 1 is answered by the store, 2 by the level controller; other scenes, or no scene
  // at all, are not notified.
  if (index == 1) {
    if (StoreManagerAdvance* s = StoreManagerAdvance::Instance.Get()) s->CheckEnergy();
  } else if (index == 2) {
    CallLevelController("CheckEnergy");
  }
}

void RegisterEnergyTypes() {
  Reflect::Component<Energy>("Energy", [](auto& f) {
    f.Field("energyText", &Energy::energyText);
    f.Field("energyRemainingText", &Energy::energyRemainingText);
    f.Field("useEnergy", &Energy::useEnergy);
    f.Field("Bars", &Energy::Bars);
    f.Method("GainEnergy", &Energy::GainEnergy);
    f.Method("Save", &Energy::Save);
    f.Method("Load", &Energy::Load);
  });
}

}  // namespace furrow
