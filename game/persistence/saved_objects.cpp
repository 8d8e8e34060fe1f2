/*
 * Saves and restores scene state as JSON through DataHandler, in two ways. SaveEntity keeps the
 * placement of its own object under its ID, restoring it in Start and saving when the game
 * manager's save delegate fires. SaveItem keeps a list of components under one key, matching saved
 * entries to components by their position in the list.
 */
#include "game/persistence/saved_objects.h"

#include "game/flow/game_manager.h"
#include "game/flow/notification.h"
#include "game/persistence/data_handler.h"

namespace furrow {

void SaveEntity::Start() {
  if (GameManager* gm = GameManager::instance.Get()) gm->SaveDataDelegate += Bind<void()>(this, &SaveEntity::SaveData);
  // The ID is the storage key, so entities that share one share a placement. With nothing saved,
  // the object stays where the scene put it.
  DataHandler::dataName = ID;
  if (auto placement = DataHandler::Get<TransfromObj>()) Notification::SetTransformValues(transform(), *placement);
}

void SaveEntity::SaveData() {
  DataHandler::dataName = ID;
  DataHandler::Save(Notification::GetTransformValues(transform()));
}

void SaveItem::SavingData() {
  ItemData data;
  for (auto& r : SaveComponent) {
    Component* c = r.Get();
    if (!c) {
      // An empty reference still takes an entry, so later ones keep their index: with the second
      // of three missing, the third is still saved at index 2.
      data.AllComponentData.push_back("{}");
      continue;
    }
    Json j = dynamic_cast<Transform*>(c) ? Reflect::RecordToJson(Notification::GetTransformValues(static_cast<Transform*>(c)))
                                         : Reflect::ComponentToJson(c);
    data.AllComponentData.push_back(j.dump(-1, ' ', false, Json::error_handler_t::replace));
  }
  DataHandler::dataName = "save";
  DataHandler::Save(data);
}

void SaveItem::GettingData() {
  DataHandler::dataName = "save";
  auto data = DataHandler::Get<ItemData>();
  if (!data) return;
  // The shorter list sets the limit: with 5 saved entries and 3 components, the last 2 entries are
  // ignored. Reordering SaveComponent would apply old entries to the wrong components.
  for (size_t i = 0; i < data->AllComponentData.size() && i < SaveComponent.size(); ++i) {
    Component* c = SaveComponent[i].Get();
    if (!c) continue;
    Json j = Json::parse(data->AllComponentData[i], nullptr, false);
    if (j.is_discarded()) {
      Log::Error("saved component " + std::to_string(i) + " is not valid JSON; it was skipped");
      continue;
    }
    // Each entry has its own try, so one that does not fit is logged and the rest still load.
    try {
      // A placement comes back as a placement wherever it stands in the list, and a
      // component as its fields, entry 0 included: the entry's own kind decides, as when saving.
      if (auto* placement = dynamic_cast<Transform*>(c)) {
        TransfromObj t;
        Reflect::RecordFromJson(t, j, "saved component " + std::to_string(i));
        Notification::SetTransformValues(placement, t);
      } else {
        LoadContext ctx("saved component " + std::to_string(i));
        ctx.resolveRefs = false;
        ctx.strictKeys = false;
        Reflect::ComponentFromJson(c, j, ctx);
      }
    } catch (const LoadError& e) {
      Log::Error(e.what());
    }
  }
}

void RegisterPersistenceTypes() {
  Reflect::Record<ItemData>("ItemData", [](auto& f) { f.Field("AllComponentData", &ItemData::AllComponentData); });
  Reflect::Record<GameData>("GameData", [](auto& f) { f.Field("hili", &GameData::hili); });
  Reflect::Component<SaveEntity>("SaveEntity", [](auto& f) {
    f.Field("ID", &SaveEntity::ID);
    f.Method("SaveData", &SaveEntity::SaveData);
  });
  Reflect::Component<SaveItem>("SaveItem", [](auto& f) {
    f.Field("SaveComponent", &SaveItem::SaveComponent);
    f.Method("SavingData", &SaveItem::SavingData);
    f.Method("GettingData", &SaveItem::GettingData);
  });
  Reflect::Component<GameSave>("GameSave", [](auto& f) {});
}

}  // namespace furrow
