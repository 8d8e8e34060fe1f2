// The market: sale rounding, silo deliveries and the stored stock, a passing price change and
// its revert in real time, the board's layout, the selling places and the silo hopper.
#include <gtest/gtest.h>

#include "engine/physics/collider.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "flow_fixture.h"
#include "game/hauling/carriers.h"
#include "game/hauling/stock_manager.h"

using namespace furrow;
using namespace furrow::test;

namespace {

// The market runs without a level controller, on the settings store and engine of the base
// fixture. Build is called by each test instead of by SetUp, so a test can store data before the
// manager first reads it.
class Market : public SettingsTest {
 protected:
  StockManager* stock = nullptr;
  GameObject* board = nullptr;
  GameObject* rows = nullptr;
  GameObject* storage = nullptr;


  // A text cell, a row and a column template (each an object with a text or an image).
  static Ref<GameObject> Template(const char* name, bool text) {
    // Templates are created in the template scene, which keeps the patterns themselves out of the
    // containers whose children the tests count.
    auto* g = new GameObject(name, Engine::Get().templateScene());
    // The dash marks a cell that nobody has written to. The board test relies on it for products a
    // warehouse does not buy.
    if (text) g->AddComponent<Text>()->text = "-";
    else g->AddComponent<Image>();
    return Ref<GameObject>(g);
  }
  void Build() {
    auto* root = new GameObject("Market");
    // The manager stays inactive until its containers, templates and warehouses are assigned,
    // because the board is built from them when it starts.
    root->SetActive(false);
    stock = root->AddComponent<StockManager>();
    board = Child(nullptr, "Names");
    rows = Child(nullptr, "Rows");
    storage = Child(nullptr, "Storage");
    stock->panelboardshow = Ref<GameObject>(board);
    stock->panelProductContainer = Ref<GameObject>(rows);
    stock->sContentContainer = Ref<GameObject>(storage);
    stock->vorletText = Template("Name", true);
    stock->vorletTextPrice = Template("Price", true);
    stock->vorletProductContainer = Template("Row", false);
    stock->sProductShowVorlet = Template("Column", false);
    stock->SProductImageText = Template("Label", true);
    // The order matters, as tests address warehouses by position: 0 is the railway station and 1
    // the dairy. The number after each product is its price.
    stock->Warehouses = {{"Railway Station", {{ProductNames::Wheat, 12, {}}, {ProductNames::Corn, 14, {}}}, {}},
                         {"DairyForm", {{ProductNames::Milk, 20, {}}}, {}}};
    // This is set before the manager starts. The tests expect fixed prices, so the only change
    // allowed is the one a test makes itself.
    stock->priceEventEvery = 0;
    root->SetActive(true);
    engine.Frame(0.02f);
  }
  // There is no null check: the row must have a child at this index and that child must carry a
  // text, or the test crashes.
  static std::string CellText(GameObject* row, int i) {
    return row->transform()->GetChild(i)->gameObject()->GetComponent<Text>()->text;
  }
};

TEST_F(Market, SalesArePricedPerFortyUnitsRoundedHalfToEven) {
  // The value is price times amount divided by 40. Both 6 x 10 and 10 x 6 give 1.5 and round to 2,
  // while 2 x 10 gives 0.5 and rounds to 0, where rounding halves up would give 1.
  struct Case { float price, amount; int cash; } cases[] = {
      {12, 100, 30}, {6, 10, 2}, {2, 10, 0}, {10, 6, 2}, {14, 40, 14}, {12, 0, 0}};
  for (const Case& c : cases) EXPECT_EQ(StockManager::SaleValue(c.price, c.amount), c.cash) << c.price << " x " << c.amount;
  Build();
  settings.SetInt("TotalCash", 100);
  stock->SaleProduct(0, 0, 100);
  EXPECT_EQ(settings.GetInt("TotalCash"), 130);
  stock->SaleProduct(5, 0, 100);  // no such warehouse: nothing
  EXPECT_EQ(settings.GetInt("TotalCash"), 130);
}

TEST_F(Market, FirstStartStoresZerosAndTheSiloStockShowsAndSaves) {
  Build();
  // The list has six entries although only five products are shown, because the end marker of the
  // product list takes a slot too.
  EXPECT_EQ(settings.GetString("mystorage"), "{\"_list\":[0.0,0.0,0.0,0.0,0.0,0.0]}");
  ASSERT_EQ(stock->amountText.size(), 6u);
  EXPECT_EQ(stock->amountText[1]->text, "0");
  EXPECT_FALSE(stock->amountText[5]) << "the list's end marker is no product to show";
  // The fraction is kept in the stock and dropped only from the display: the text reads 250, while
  // the reloaded amount further down is still 250.4.
  stock->AddtoMySilo(1, 250.4f);
  stock->AddtoMySilo(9, 5);  // outside the list: nothing
  EXPECT_EQ(stock->amountText[1]->text, "250");
  stock->SaveData();
  // A second manager reads the same settings store, so the amount it finds can only have come
  // through the saved text.
  auto* again = (new GameObject("Again"))->AddComponent<StockManager>();
  again->priceEventEvery = 0;
  engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(again->MyStockAmount[1], 250.4f);
}

TEST_F(Market, DamagedStoredStockLoadsAsZeros) {
  // The list breaks off after a text entry. Even the readable 1 at its start is not kept: all six
  // amounts must come back as zero.
  settings.SetString("mystorage", "{\"_list\": [1, \"x\"");
  Build();
  EXPECT_EQ(stock->MyStockAmount, std::vector<float>(6, 0.0f));
}

TEST_F(Market, BoardIsOneRowPerWarehouseUnderAProductHeaderBuiltOnce) {
  Build();
  ASSERT_EQ(rows->transform()->childCount(), 3);  // header + two warehouses
  GameObject* header = rows->transform()->GetChild(0)->gameObject();
  // Columns follow the product order, not the order of a warehouse's own list, so every row lines
  // up with this header.
  ASSERT_EQ(header->transform()->childCount(), 5);
  EXPECT_EQ(CellText(header, 0), "Wheat");
  EXPECT_EQ(CellText(header, 4), "Meat");
  GameObject* station = rows->transform()->GetChild(1)->gameObject();
  EXPECT_EQ(CellText(station, 0), "12");
  EXPECT_EQ(CellText(station, 1), "14");
  EXPECT_EQ(CellText(station, 3), "-") << "a product the place does not buy keeps the template's text";
  EXPECT_EQ(board->transform()->GetChild(1)->gameObject()->GetComponent<Text>()->text, "DairyForm");
  // The storage panel: four columns, names left and right in pairs.
  ASSERT_EQ(storage->transform()->childCount(), 4);
  // Showing both panels again must reuse what is there. A second build would add to the child
  // counts checked below.
  stock->ShowPrices();
  stock->myStockShow();
  EXPECT_EQ(rows->transform()->childCount(), 3);
  EXPECT_EQ(storage->transform()->childCount(), 4);
}

TEST_F(Market, PriceRaiseShowsNoticeAndRevertsInRealTimeEvenWhilePaused) {
  Build();
  Text* corn = stock->Warehouses[0].Products[1].PriceText.Get();
  ASSERT_NE(corn, nullptr);
  // The arguments are warehouse 0, product 1, a rise of 5 and a length of 2 seconds. The price is
  // 14 + 5 = 19 straight after the call, before any frame, so the raise belongs to the part of the
  // routine that runs at once.
  stock->StartCoroutine(stock->ChangeWarehouseProductPrice(0, 1, 5, 2));
  EXPECT_FLOAT_EQ(stock->Warehouses[0].Products[1].Price, 19);
  EXPECT_EQ(corn->text, "19");
  EXPECT_EQ(corn->color, stock->upgradeColor);
  engine.time().timeScale = 0;  // paused: real time runs on
  // 110 frames of 0.02 s make 2.2 s, just past the 2 s length. With the time scale at zero, a wait
  // on scaled time would never end and the price would stay at 19.
  for (int i = 0; i < 110; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(stock->Warehouses[0].Products[1].Price, 14);
  EXPECT_EQ(corn->text, "14");
  EXPECT_EQ(corn->color, stock->normalColor);
  // A product the warehouse does not buy changes nothing.
  stock->StartCoroutine(stock->ChangeWarehouseProductPrice(1, 0, 5, 1));
  // The second argument is a product number, not a position in the warehouse's list. Number 0 is
  // wheat, while milk stands at position 0 of the dairy's list, so mixing up the two would give 25
  // here.
  EXPECT_FLOAT_EQ(stock->Warehouses[1].Products[0].Price, 20);
}

TEST_F(Market, PlacesFindTheirWarehouseAndRefuseWhatTheyDoNotBuy) {
  Build();
  // Name and manager are set before the next frame, by which time the place has looked up its
  // index.
  auto place = [&](const char* name) {
    auto* m = (new GameObject(name))->AddComponent<MarketPlace>();
    m->PlaceName = name;
    m->_StockManager = Ref<StockManager>(stock);
    return m;
  };
  MarketPlace* dairy = place("DairyForm");
  MarketPlace* nowhere = place("Nowhere");
  engine.Frame(0.02f);
  EXPECT_EQ(dairy->Index, 1);
  // An unknown name falls back to index 0, so this place trades as the railway station. That is
  // why it accepts corn below.
  EXPECT_EQ(nowhere->Index, 0);
  // Starting from -1 shows that the call really wrote the 0 it reports. The result is a position
  // in the warehouse's own list: milk is first at the dairy, corn second at the station.
  int index = -1;
  EXPECT_TRUE(dairy->checkingProductAvailble(ProductNames::Milk, index));
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(dairy->checkingProductAvailble(ProductNames::Wheat, index));
  EXPECT_TRUE(nowhere->checkingProductAvailble(ProductNames::Corn, index));
  EXPECT_EQ(index, 1);
}

TEST_F(Market, HopperSeesATrolleyAndAnEmptySilo) {
  Build();
  auto* trolley = new GameObject("Trolley");
  // The trolley is never activated and no frame runs after Build, so the checks cover only what
  // Receiver and ReceiverExit do within the call itself.
  trolley->SetActive(false);
  trolley->AddComponent<Trolly>();
  Collider* bed = Child(trolley, "Trailler")->AddComponent<BoxCollider>();
  Collider* other = Child(trolley, "Wheel")->AddComponent<BoxCollider>();
  auto* hopper = (new GameObject("Hopper"))->AddComponent<StroageHopper>();
  hopper->_stockManager = Ref<StockManager>(stock);
  hopper->ProductName = ProductNames::Corn;
  hopper->Receiver(other);
  EXPECT_FALSE(hopper->isTrailer) << "only the trolley's \"Trailler\" collider counts";
  // Zero and a negative amount both count as empty. The same trolley is reported again each time,
  // so the flag must be worked out anew on every call.
  for (float amount : {0.0f, -3.0f, 12.0f}) {
    stock->MyStockAmount[1] = amount;
    hopper->Receiver(bed);
    EXPECT_TRUE(hopper->isTrailer);
    EXPECT_EQ(hopper->isEmpty, amount <= 0) << amount;
  }
  hopper->ReceiverExit(bed);
  EXPECT_FALSE(hopper->isTrailer);
  EXPECT_EQ(hopper->Trl.Get(), nullptr);
}

}  // namespace

namespace {
// A grain trolley holding `amount` of `product`, and its "Trailler" collider.
Collider* LoadedTrolley(Trolly** trolley, ProductNames product, float amount) {
  auto* g = new GameObject("Trolley");
  // The collider is attached while the trolley is inactive, and the grain is loaded only after
  // activation.
  g->SetActive(false);
  *trolley = g->AddComponent<Trolly>();
  Collider* bed = Child(g, "Trailler")->AddComponent<BoxCollider>();
  g->SetActive(true);
  (*trolley)->LoadGrain(product, amount);
  return bed;
}
}  // namespace

TEST_F(Market, TheIntakeEmptiesATrolleyIntoTheSiloAndSavesTheStockOnce) {
  Build();
  auto* hopper = (new GameObject("Hopper"))->AddComponent<StroageHopper>();  // finds the board itself
  auto* stream = hopper->gameObject()->AddComponent<ParticleSystem>();
  // With automatic play off, a playing stream means that the hopper started it.
  stream->playOnAwake = false;
  hopper->GraneEfect = Ref<ParticleSystem>(stream);
  // At 100 units a second, the first 25 frames (0.5 s) move 50 of the 150 units and leave 100 on
  // the trolley.
  hopper->intakeRate = 100;
  Trolly* trolley = nullptr;
  // The hopper's own product is left unset, since the trolley's load decides where the grain goes:
  // corn goes to entry 1 here and wheat to entry 0 later.
  Collider* bed = LoadedTrolley(&trolley, ProductNames::Corn, 150);
  engine.Frame(0.02f);
  hopper->Receiver(bed);
  for (int i = 0; i < 25; ++i) engine.Frame(0.02f);  // half a second
  EXPECT_NEAR(stock->MyStockAmount[1], 50.0f, 1e-3);
  EXPECT_NEAR(trolley->grainAmount, 100.0f, 1e-3);
  EXPECT_TRUE(stream->isPlaying());
  EXPECT_EQ(settings.GetString("mystorage"), "{\"_list\":[0.0,0.0,0.0,0.0,0.0,0.0]}") << "saved when the delivery ends";
  EXPECT_EQ(stock->amountText[1]->text, "50");
  // Two more seconds would be enough for 200 units, but only 100 are left, so the intake has to
  // stop at what the trolley still holds.
  for (int i = 0; i < 100; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(stock->MyStockAmount[1], 150.0f, 1e-3) << "all of it, none made";
  EXPECT_FLOAT_EQ(trolley->grainAmount, 0.0f);
  EXPECT_FALSE(stream->isPlaying());
  EXPECT_EQ(settings.GetString("mystorage"), "{\"_list\":[0.0,150.0,0.0,0.0,0.0,0.0]}");
  // A trolley driving off halfway ends the delivery there, and what came in is saved.
  trolley->LoadGrain(ProductNames::Wheat, 100);
  // The trolley has not left since the first delivery, so the new load is taken in without another
  // Receiver call. Half a second moves 50 of the 100 units.
  for (int i = 0; i < 25; ++i) engine.Frame(0.02f);
  hopper->ReceiverExit(bed);
  // These frames run after the trolley has left. Were the intake still going, it would empty the
  // trolley and the 50 checked next would be 0.
  for (int i = 0; i < 25; ++i) engine.Frame(0.02f);
  EXPECT_NEAR(trolley->grainAmount, 50.0f, 1e-3);
  EXPECT_EQ(settings.GetString("mystorage"), "{\"_list\":[50.0,150.0,0.0,0.0,0.0,0.0]}");
}

TEST_F(Market, APlaceBuysATrolleyLoadOnceAndRefusesWhatItDoesNotBuy) {
  Build();
  // No manager is assigned here, so each place has to find the board by itself during the first
  // frame.
  auto place = [&](const char* name) {
    auto* m = (new GameObject(name))->AddComponent<MarketPlace>();
    m->PlaceName = name;
    return m;
  };
  MarketPlace* dairy = place("DairyForm");
  MarketPlace* station = place("Railway Station");
  engine.Frame(0.02f);
  EXPECT_EQ(stock->Warehouses[1].location.Get(), dairy->transform()) << "the map learns where the place is";
  settings.SetInt("TotalCash", 100);
  Trolly* trolley = nullptr;
  Collider* bed = LoadedTrolley(&trolley, ProductNames::Wheat, 100);
  dairy->ReceiverEnter(bed);
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(trolley->grainAmount, 100.0f) << "the dairy buys no wheat";
  EXPECT_EQ(settings.GetInt("TotalCash"), 100);
  dairy->ReceiverExit(bed);
  station->ReceiverEnter(bed);
  // The trolley stays inside for all ten frames. The sale pays 100 x 12 / 40 = 30 once, and a
  // payment repeated on a later frame would push the cash past 130.
  for (int i = 0; i < 10; ++i) engine.Frame(0.02f);
  EXPECT_FLOAT_EQ(trolley->grainAmount, 0.0f);
  EXPECT_EQ(settings.GetInt("TotalCash"), 130) << "100 wheat at 12 a 40";
  EXPECT_EQ(stock->MyStockAmount[0], 0.0f) << "a sale does not touch the silo";
}
