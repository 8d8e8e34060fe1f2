// Saved placements of scene objects and saved sets of components.
#pragma once

#include <string>
#include <vector>

#include "engine/core/engine.h"

namespace furrow {

// Each string is the JSON text of one component, so an entry can be parsed, or skipped, apart from
// the others.
struct ItemData {
  static constexpr bool kIsRecord = true;
  std::vector<std::string> AllComponentData;
};

struct GameData {
  static constexpr bool kIsRecord = true;
  std::vector<std::string> hili;
};

class SaveEntity : public Behaviour {
 public:
  // Changing it leaves the placement saved under the old key unread.
  std::string ID;
  void Start() override;
  void SaveData();
};

class SaveItem : public Behaviour {
 public:
  // The order matters, as saved entries are matched by index.
  std::vector<Ref<Component>> SaveComponent;
  void Start() override { GettingData(); }
  void SavingData();
  void GettingData();
};

class GameSave : public Behaviour {
 public:
  GameData data;
};

void RegisterPersistenceTypes();

}  // namespace furrow
