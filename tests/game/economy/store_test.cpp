/*
 * Drives the store through Next, Previous and Buy and checks what ends up in the settings, on the
 * button and in the notice. The fixture builds a small catalogue with its screen objects and wakes
 * the store after wiring them. Cash, ownership flags and the chosen variant are shared through
 * settings keys, so a test that wants a certain balance sets TotalCash before Make(), or changes
 * it later and lets a frame pass. The last test leaves the store out and checks how a vehicle uses
 * the stored choice.
 */
#include "economy_fixture.h"
#include "engine/render/material.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/store_manager_advance.h"

using namespace furrow;
using namespace furrow::test;

namespace {
class StoreTest : public EconomyTest {
 protected:
  StoreManagerAdvance* store = nullptr;
  Text* cash = nullptr;
  Text* price = nullptr;
  Text* notice = nullptr;
  GameObject* dialog = nullptr;
  // Two separate sprites, because the tests compare pointers to tell which face the button wears.
  std::shared_ptr<Sprite> buyFace = std::make_shared<Sprite>(), nextFace = std::make_shared<Sprite>();

  // Two categories: three paints at 0, 300, 500 and two finishes at 0, 800.
  void Make() {
    auto* root = Obj("Store");
    // Kept inactive while the references are filled in, so the store does not wake with half of
    // them null.
    root->SetActive(false);
    store = root->AddComponent<StoreManagerAdvance>();
    cash = Obj("Cash", Obj("CashBox"))->AddComponent<Text>();
    store->TotalCash = Ref<Text>(cash);
    price = Obj("Price")->AddComponent<Text>();
    store->_PriceText = Ref<Text>(price);
    auto* buy = Obj("Buy");
    buy->AddComponent<Image>();
    store->btnBuy = Ref<Button>(buy->AddComponent<Button>());
    store->LockImage = Ref<Image>(Obj("Lock")->AddComponent<Image>());
    store->BuyImage = buyFace;
    store->NextImage = nextFace;
    dialog = Obj("Dialog");
    notice = Obj("Message", dialog)->AddComponent<Text>();
    dialog->SetActive(false);
    store->_DialoguePanel = Ref<GameObject>(dialog);
    auto* cam = Obj("StoreCamera")->AddComponent<StoreCamera>();
    store->cam = Ref<StoreCamera>(cam);
    std::vector<std::vector<float>> prices = {{0, 300, 500}, {0, 800}};
    for (size_t c = 0; c < prices.size(); ++c) {
      _StoreElementCatagories cat;
      cat._Name = "Category " + std::to_string(c);
      for (size_t e = 0; e < prices[c].size(); ++e) {
        _StoreElementProperties p;
        p._Name = "Variant " + std::to_string(c) + "." + std::to_string(e);
        p._Price = prices[c][e];
        auto* point = Obj("Show" + std::to_string(c) + std::to_string(e));
        // Category and element can be read back from x: element 0 of category 1 stands at x = 10,
        // element 2 of category 0 at x = 2.
        point->transform()->set_position({static_cast<float>(10 * c + e), 2, 0});
        p._Object = Ref<GameObject>(point);
        cat.Elements.push_back(p);
      }
      store->StoreElements.push_back(cat);
    }
    root->SetActive(true);
    engine.Frame(0.02f);
  }
  Image* Face() { return store->btnBuy->gameObject()->GetComponent<Image>(); }
};
}  // namespace

TEST_F(StoreTest, FirstRunOwnsTheFirstOfEveryCategory) {
  Make();
  EXPECT_EQ(settings.GetInt("TotalCash"), 1000);
  EXPECT_EQ(cash->text, "1000");
  EXPECT_EQ(settings.GetInt("Catagory0ElementLock0"), 1);
  EXPECT_EQ(settings.GetInt("Catagory1ElementLock0"), 1);
  EXPECT_TRUE(settings.HasKey("Catagory0ElementLock2"));
  EXPECT_EQ(settings.GetInt("Catagory0ElementLock2"), 0);
  EXPECT_TRUE(settings.HasKey("SelectedPlayer"));
  EXPECT_EQ(Face()->sprite, nextFace) << "element (0, 0) is owned";
  EXPECT_FALSE(store->isBuy);
  EXPECT_EQ(price->text, "0");
}

TEST_F(StoreTest, TheCatalogueIsOneRing) {
  Make();
  // Five elements in two categories: one step back from (0, 0) wraps to (1, 1), one step on
  // returns, and three more pass (0, 1) and (0, 2) to cross into category 1.
  store->Previous();
  EXPECT_EQ(std::make_pair(store->CatagoryIndex, store->Index), std::make_pair(1, 1));
  store->Next();
  EXPECT_EQ(std::make_pair(store->CatagoryIndex, store->Index), std::make_pair(0, 0));
  store->Next();
  store->Next();
  store->Next();
  EXPECT_EQ(std::make_pair(store->CatagoryIndex, store->Index), std::make_pair(1, 0));
  EXPECT_EQ(store->cam->target.Get(), store->StoreElements[1].Elements[0]._Object->transform());
  // The camera glides there and then sits exactly on the point.
  Run(4);
  EXPECT_EQ(store->cam->transform()->position(), (Vector3{10, 2, 0}));
}

TEST_F(StoreTest, BuyingNeedsTheCashAndDoesNotChoose) {
  settings.SetInt("TotalCash", 500);
  Make();
  store->Next();
  store->Next();  // 500
  store->Buy();
  EXPECT_EQ(settings.GetInt("TotalCash"), 0) << "cash exactly equal to the price buys it";
  EXPECT_EQ(settings.GetInt("Catagory0ElementLock2"), 1);
  EXPECT_EQ(Face()->sprite, nextFace);
  EXPECT_EQ(notice->text, "Purchased!");
  // The key's suffix is the category and its value the element, so 0 still names the free first
  // paint.
  EXPECT_EQ(settings.GetInt("SelectedPlayer0"), 0) << "bought, not yet chosen";
  store->Previous();  // 300, with nothing left
  store->Buy();
  EXPECT_EQ(notice->text, "Not Enough Coins!");
  EXPECT_EQ(settings.GetInt("Catagory0ElementLock1"), 0);
  EXPECT_EQ(settings.GetInt("TotalCash"), 0);
  // A second notice within three seconds replaces the first and stays its full three seconds.
  Run(2);
  // The first notice would end at 3 s. This one comes at 2 s, so at 4 s the dialog is still open,
  // and at 5.1 s its own three seconds have passed.
  store->Buy();
  Run(2);
  EXPECT_TRUE(dialog->activeSelf());
  Run(1.1f);
  EXPECT_FALSE(dialog->activeSelf());
  // Choosing an owned variant stores it.
  store->Next();
  // Buy() on an element already owned stores it as the choice instead of buying again.
  store->Buy();
  EXPECT_EQ(settings.GetInt("SelectedPlayer0"), 2);
  EXPECT_EQ(settings.GetInt("SelectedCatagory"), 0);
}

TEST_F(StoreTest, CashChangedElsewhereShowsAndIsNeverSpentTwice) {
  Make();
  settings.SetInt("TotalCash", 350);  // the wheel took some, say
  engine.Frame(0.02f);
  EXPECT_EQ(cash->text, "350");
  store->Next();  // 300
  // The store must pay from the stored 350, leaving 50. Paying from the 1000 it started with would
  // leave 700 and let the next purchase through.
  store->Buy();
  EXPECT_EQ(settings.GetInt("TotalCash"), 50);
  store->Next();  // 500
  store->Buy();
  EXPECT_EQ(settings.GetInt("Catagory0ElementLock2"), 0);
  EXPECT_EQ(settings.GetInt("TotalCash"), 50);
}

TEST_F(StoreTest, VehiclesWearTheChosenVariant) {
  struct Case {
    const char* what;
    int chosen, colours, textures;
    bool colour;  // else texture
  };
  // Both cases store choice 2. Two colours have no index 2, so the texture with that index is
  // used; with three colours, colour 2 wins although texture 2 exists as well.
  for (const Case& c : {Case{"two colours, four textures: texture 2", 2, 2, 4, false},
                        Case{"three colours: colour 2", 2, 3, 4, true}}) {
    settings.SetInt("SelectedPlayer1", c.chosen);
    auto* v = Obj("Vehicle");
    v->SetActive(false);
    auto* r = v->AddComponent<MeshRenderer>();
    auto shared = std::make_shared<Material>();
    r->materials = {shared};
    auto* sw = v->AddComponent<StoreColorSwicter>();
    sw->CatagoryIndex = 1;
    for (int i = 0; i < c.colours; ++i) sw->colors.push_back(Color{0.1f * static_cast<float>(i), 0, 0, 1});
    for (int i = 0; i < c.textures; ++i) sw->textures.push_back(std::make_shared<Texture2D>(2, 2, Color::white()));
    v->SetActive(true);
    engine.Frame(0.02f);
    if (c.colour) {
      EXPECT_EQ(shared->color, sw->colors[2]) << c.what;
    } else {
      EXPECT_EQ(r->materials[0]->mainTexture, sw->textures[2]) << c.what;
      EXPECT_EQ(shared->mainTexture, nullptr) << "a texture goes on the renderer's own copy";
    }
  }
}
