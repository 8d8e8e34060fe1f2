/*
 * Checks that what the game saves comes back unchanged, from the JSON text in the settings store
 * up to whole components. DataHandler takes no key in its calls: each save or read acts on the key
 * last put in the static dataName, so that must be set first. The placement tests go through
 * SaveEntity and SaveItem instead, on the scene the fixture builds. The last test stands apart and
 * checks when analytics reports itself available.
 */
#include "flow_fixture.h"
#include "game/persistence/data_handler.h"
#include "game/persistence/saved_objects.h"

using namespace furrow;
using namespace furrow::test;

TEST_F(FlowTest, SaveStoreFormsRoundTrip) {
  DataHandler::dataName = "floats";
  DataHandler::Save(std::vector<float>{});
  EXPECT_EQ(settings.GetString("floats"), R"({"_list":[]})");
  EXPECT_TRUE(DataHandler::GetArray<float>().empty());
  // 0.1f is not exactly one tenth: the stored text has to stay short and still read back to the
  // same float.
  DataHandler::Save(std::vector<float>{1.5f, 0.1f});
  EXPECT_EQ(settings.GetString("floats"), R"({"_list":[1.5,0.1]})");
  EXPECT_EQ(DataHandler::GetList<float>(), (std::vector<float>{1.5f, 0.1f}));
  DataHandler::dataName = "colours";
  DataHandler::Save(std::vector<Color>{{1, 0, 0, 1}});
  EXPECT_EQ(settings.GetString("colours"), R"({"_list":[{"r":1.0,"g":0.0,"b":0.0,"a":1.0}]})");
  DataHandler::dataName = "bytes";
  DataHandler::Save(std::vector<uint8_t>{0, 255, 7});
  EXPECT_EQ(DataHandler::GetArray<uint8_t>(), (std::vector<uint8_t>{0, 255, 7}));
  DataHandler::dataName = "place";
  TransfromObj t;
  t.position = {1, 2, 3};
  DataHandler::Save(t);
  EXPECT_EQ(settings.GetString("place"),
            R"({"position":{"x":1.0,"y":2.0,"z":3.0},"rotation":{"x":0.0,"y":0.0,"z":0.0}})");
  DataHandler::dataName = "absent";
  EXPECT_FALSE(DataHandler::Get<TransfromObj>().has_value());
  settings.SetString("broken", "{not json");
  DataHandler::dataName = "broken";
  EXPECT_FALSE(DataHandler::Get<TransfromObj>().has_value()) << "a damaged record reads as nothing";
  EXPECT_TRUE(DataHandler::GetList<float>().empty());
  EXPECT_EQ(settings.GetString("broken"), "{not json") << "and is left as it was";
}

TEST_F(FlowTest, SavedPlacementsShareTheirKey) {
  Build({{100, 1}});
  auto* a = Child(nullptr, "a");
  a->transform()->set_position({5, 0, 5});
  auto* sa = a->AddComponent<SaveEntity>();
  sa->ID = "Cart";
  auto* b = Child(nullptr, "b");
  b->transform()->set_position({9, 0, 9});
  auto* sb = b->AddComponent<SaveEntity>();
  sb->ID = "Cart";
  // The IDs were set after AddComponent returned, so a lookup under "Cart" cannot happen before
  // this frame.
  engine.Frame(0.02f);
  EXPECT_EQ(a->transform()->position(), (Vector3{5, 0, 5})) << "never stored: stays where the scene put it";
  // First a stores (5, 0, 5), then b replaces it with (9, 0, 9), so the check on c depends on b
  // saving after a.
  gm->SaveDataDelegate();
  // Both saved under one key; the last save wins and a new object takes it.
  auto* c = Child(nullptr, "c");
  c->AddComponent<SaveEntity>()->ID = "Cart";
  engine.Frame(0.02f);
  EXPECT_EQ(c->transform()->position(), (Vector3{9, 0, 9}));
}

TEST_F(FlowTest, SavedComponentsComeBackWhereverTheyStand) {
  Build({{100, 1}});
  auto* holder = Child(nullptr, "holder");
  auto* item = holder->AddComponent<SaveItem>();
  for (bool placementFirst : {true, false}) {
    SCOPED_TRACE(placementFirst ? "placement at entry 0" : "component at entry 0, placement at entry 1");
    Ref<Component> place(holder->transform()), comp(gm);
    item->SaveComponent = placementFirst ? std::vector<Ref<Component>>{place, comp} : std::vector<Ref<Component>>{comp, place};
    holder->transform()->set_position({3, 1, 4});
    gm->ZeroTime = 0.25f;
    item->SavingData();
    // Both values are overwritten between saving and loading; otherwise the checks would pass even
    // if GettingData did nothing.
    holder->transform()->set_position({0, 0, 0});
    gm->ZeroTime = 0;
    item->GettingData();
    EXPECT_EQ(holder->transform()->position(), (Vector3{3, 1, 4}));
    EXPECT_FLOAT_EQ(gm->ZeroTime, 0.25f);
  }
}

TEST(AnalyticsCheck, ReportsUnavailableWithoutItsEventLog) {
  Analytics::Close();
  // Starts as true, so the first check can pass only if the callback has run before the call
  // returns and has passed false.
  bool seen = true;
  // The callbacks capture nothing: a static can be used inside a lambda without a capture, and it
  // points them to the local.
  static bool* out = nullptr;
  out = &seen;
  Analytics::CheckAndFixDependencies([](bool available, const std::string&) { *out = available; });
  EXPECT_FALSE(seen);
  ASSERT_TRUE(Analytics::Open(testing::TempDir() + "/furrow_analytics_check.jsonl"));
  Analytics::CheckAndFixDependencies([](bool available, const std::string&) { *out = available; });
  EXPECT_TRUE(seen);
  Analytics::Close();
}
