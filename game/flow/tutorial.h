// Guidance for a new player: a sequence of timed notices with an action button that advances
// the stage, hints about hitching, and a hint object shown in level 1 after a hitch.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

class TutorialSystem : public Behaviour {
 public:
  static inline Ref<TutorialSystem> instance;
  std::string _name = "TutorialSystem";
  int Stage = 0;
  std::vector<std::string> AllText;

  void Awake() override;
  void Start() override;
  void SaveStage();
  void Start_Corrotine();
  void stageIncrement();
  void Attachment(int _attachmentID);

 private:
  Routine GameTotuorial();
  std::string Text(int n) const;
  uint64_t m_routine = 0;
  bool m_done = false;  // the tutorial ran on an earlier play
};

class Tutorial : public Behaviour {
 public:
  static inline Ref<Tutorial> Instance;
  std::vector<Ref<GameObject>> Texts;

  void Start() override;
  void OnStep1();
  void Step1();
};

void RegisterTutorialTypes();

}  // namespace furrow
