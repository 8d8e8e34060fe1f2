#include "game/flow/tutorial.h"

#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "game/flow/game_manager.h"
#include "game/flow/notification.h"

namespace furrow {

namespace {
bool OnLevelOne() { return Settings().GetInt("CurrentLevel") == 1; }
}  // namespace

void TutorialSystem::Awake() { instance = Ref<TutorialSystem>(this); }

void TutorialSystem::Start() {
  // The tutorial runs on the first play of the game only; the key marks that it has run.
  m_done = Settings().HasKey(_name);
  // Its lessons are about the first level's field and cultivator, so they start there only.
  if (!m_done && OnLevelOne()) {
    Stage = 1;
    Start_Corrotine();
  }
  SaveStage();
}

// The stage as JSON text, as the save store writes a number.
void TutorialSystem::SaveStage() { Settings().SetString(_name, std::to_string(Stage)); }

void TutorialSystem::Start_Corrotine() {
  if (m_routine) StopCoroutine(m_routine);
  m_routine = StartCoroutine(GameTotuorial());
}

void TutorialSystem::stageIncrement() {
  Stage += 1;
  Start_Corrotine();
}

std::string TutorialSystem::Text(int n) const {
  return n >= 0 && n < static_cast<int>(AllText.size()) ? AllText[static_cast<size_t>(n)] : std::string();
}

Routine TutorialSystem::GameTotuorial() {
  if (m_done) {
    co_await WaitForSeconds(1.0f);
    co_return;
  }
  Callable<void()> next = Bind<void()>(this, &TutorialSystem::stageIncrement);
  // Lessons wait for the briefing to be read: they start with the level.
  while (GameManager* gm = GameManager::instance.Get()) {
    if (gm->isGamePlay) break;
    co_await WaitForSeconds(0.25f);
  }
  switch (Stage) {
    case 1: co_await WaitForSeconds(1.0f); Notification::Note(Text(0), next); break;
    case 2: co_await WaitForSeconds(2.0f); Notification::Note(Text(1), next); break;
    case 3: co_await WaitForSeconds(5.0f); Notification::Note(Text(2), next); break;
    case 4: co_await WaitForSeconds(3.0f); Notification::Note(Text(3), next); break;
    case 5: co_await WaitForSeconds(1.0f); Notification::Note(Text(4)); break;
    case 6: Notification::Note(Text(10)); co_await WaitForSeconds(1.0f); break;
    case 7: co_await WaitForSeconds(5.0f); Notification::Note(Text(11)); break;
    case 8: Notification::Note(Text(12)); co_await WaitForSeconds(1.0f); break;
    default: break;
  }
}

void TutorialSystem::Attachment(int _attachmentID) {
  // Hitching hints belong to the first level's lesson.
  if (!OnLevelOne()) return;
  switch (_attachmentID) {
    case 1: Notification::Note(Text(5)); break;
    case 2:
      Notification::Note(Text(6));
      // The next stage is read when the routine starts, so it is set first.
      Stage = 7;
      Start_Corrotine();
      break;
    case 3: Notification::Note(Text(7)); break;
    case 4: Notification::Note(Text(8)); break;
    case 5: Notification::Note(Text(9)); break;
    default: break;
  }
}

void Tutorial::Start() { Instance = Ref<Tutorial>(this); }

void Tutorial::OnStep1() {
  if (!OnLevelOne() || Texts.empty()) return;
  if (GameObject* hint = Texts[0].Get()) hint->SetActive(true);
}

void Tutorial::Step1() {
  if (!OnLevelOne() || Texts.empty()) return;
  if (GameObject* hint = Texts[0].Get()) hint->SetActive(false);
}

void RegisterTutorialTypes() {
  Reflect::Component<TutorialSystem>("TutorialSystem", [](auto& f) {
    f.Field("_name", &TutorialSystem::_name);
    f.Field("AllText", &TutorialSystem::AllText);
    f.Method("stageIncrement", &TutorialSystem::stageIncrement);
    f.Method("Attachment", &TutorialSystem::Attachment);
    f.Method("SaveStage", &TutorialSystem::SaveStage);
  });
  Reflect::Component<Tutorial>("Tutorial", [](auto& f) {
    f.Field("Texts", &Tutorial::Texts);
    f.Method("OnStep1", &Tutorial::OnStep1);
    f.Method("Step1", &Tutorial::Step1);
  });
}

}  // namespace furrow
