/*
 * Turns hauled grain into money or stored stock and shows prices and stock on a board. The
 * manager's Start loads the saved amounts, then builds the price rows and the stock table, keeping
 * references to the texts that change later. A market remembers the trolley inside it, and a
 * physics step sells the whole load at that place's price; the silo hopper drains a trolley bit by
 * bit into the manager's stock and saves when the flow ends. Products go by two numbers, the enum
 * value and the position in a warehouse's list, and the two must not be mixed.
 */
#include "game/hauling/stock_manager.h"

#include <algorithm>
#include <cmath>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/physics/collider.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/templates.h"
#include "engine/render/particle_system.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/flow/game_manager.h"
#include "game/hauling/carriers.h"
#include "game/persistence/data_handler.h"

namespace furrow {

namespace {
// Indexed by the ProductNames value, so the order has to follow that enum. The price board's loops
// stop at kProducts - 1 to leave the end marker out.
const char* const kProductNames[] = {"Wheat", "Corn", "Rice", "Milk", "Meat", "Null"};

// Returns null when the template or the parent is missing. TextOf and ImageOf accept that null, so
// the calls can be chained and a missing part of the board is skipped. The copy is switched on
// because a copy of an inactive template starts inactive.
GameObject* Copy(const Ref<GameObject>& templ, GameObject* parent) {
  GameObject* t = templ.Get();
  if (!t || !parent) return nullptr;
  GameObject* g = Instantiate(t, parent->transform());
  g->SetActive(true);
  return g;
}
Text* TextOf(GameObject* g) { return g ? g->GetComponentInChildren<Text>(true) : nullptr; }
Image* ImageOf(GameObject* g) { return g ? g->GetComponentInChildren<Image>(true) : nullptr; }

// Accepts a collider of any name at or below a Trolly, where Trolly::Of asks for one particular
// name.
Trolly* TrollyAbove(Collider* col) {
  for (Transform* t = col ? col->transform() : nullptr; t; t = t->parent())
    if (Trolly* tr = t->gameObject()->GetComponent<Trolly>()) return tr;
  return nullptr;
}
}  // namespace

// ---------------------------------------------------------------- the board

void StockManager::Start() {
  // The delegate may outlive this board, so it holds a Ref and tests it instead of capturing this.
  Ref<StockManager> self(this);
  if (GameManager* gm = GameManager::instance.Get())
    gm->SaveDataDelegate += [self] {
      if (StockManager* s = self.Get()) s->SaveData();
    };
  // On a first run this stores the amounts set in the scene, so the read below finds an entry.
  if (!Settings().HasKey(dataName)) SaveData();
  // DataHandler keeps one shared name, so it is set right before each read or save here.
  DataHandler::dataName = dataName;
  std::vector<float> stored = DataHandler::GetArray<float>();
  // A damaged or short stored stock keeps what it can and leaves the rest at zero.
  MyStockAmount.assign(kProducts, 0.0f);
  // Three stored values fill the first three products. Surplus values are dropped, and a NaN or
  // infinite one becomes 0.
  for (size_t i = 0; i < stored.size() && i < MyStockAmount.size(); ++i)
    MyStockAmount[i] = std::isfinite(stored[i]) ? stored[i] : 0.0f;
  ShowPrices();
  // Sizes its table from MyStockAmount, so the amounts have to be loaded first.
  myStockShow();
  m_nextEvent = priceEventEvery;
}

// Counts down to the next price event; an interval of zero or less turns the events off.
void StockManager::Update() {
  if (priceEventEvery <= 0 || Warehouses.empty()) return;
  m_nextEvent -= Time::deltaTime();
  if (m_nextEvent > 0) return;
  m_nextEvent = priceEventEvery;
  // A small fixed-seed generator: the same play shows the same events.
  m_seed = m_seed * 1664525u + 1013904223u;
  // The low bits of this kind of generator repeat after short cycles, so they are shifted away
  // before the remainder is taken.
  int w = static_cast<int>((m_seed >> 8) % Warehouses.size());
  const auto& products = Warehouses[static_cast<size_t>(w)].Products;
  // Guards the remainder below against a size of zero. The timer is already reset, so this turn is
  // simply missed.
  if (products.empty()) return;
  // A second step, so that warehouse and product are not picked from the same number.
  m_seed = m_seed * 1664525u + 1013904223u;
  const Product& p = products[(m_seed >> 8) % products.size()];
  // Passes the product's enum value, not its position in the list.
  StartCoroutine(ChangeWarehouseProductPrice(w, Notification::GetEnumIndex(p.Name), priceEventRaise, priceEventStay));
}

void StockManager::ShowPrices() {
  // The rows are copies added to the panels, so a second build would double them.
  if (isPrices) return;
  ShowProductHeader();
  ShowWareHouseState();
  isPrices = true;
}

void StockManager::ShowProductHeader() {
  GameObject* row = Copy(vorletProductContainer, panelProductContainer.Get());
  if (!row) return;
  if (Image* img = row->GetComponent<Image>()) img->color = Color::white();
  for (int i = 0; i < kProducts - 1; ++i) {
    GameObject* label = Copy(SProductImageText, row);
    if (Text* t = TextOf(label)) t->text = kProductNames[i];
    if (Image* img = ImageOf(label); img && static_cast<size_t>(i) < ProductSprites.size()) img->sprite = ProductSprites[static_cast<size_t>(i)];
  }
}

void StockManager::ShowWareHouseState() {
  for (Warehouse& w : Warehouses) {
    if (Text* t = TextOf(Copy(vorletText, panelboardshow.Get()))) t->text = w.PlaceName;
    GameObject* row = Copy(vorletProductContainer, panelProductContainer.Get());
    if (!row) continue;
    // A cell is made for each product even when the place does not buy it, which keeps the prices
    // in the header's order. Such a cell keeps the template's text.
    for (int i = 0; i < kProducts - 1; ++i) {
      Text* cell = TextOf(Copy(vorletTextPrice, row));
      for (Product& p : w.Products)
        if (static_cast<int>(p.Name) == i) {
          // Kept so that a price event can rewrite this cell later.
          p.PriceText = Ref<Text>(cell);
          if (cell) cell->text = FormatFloat(p.Price);
        }
    }
  }
}

void StockManager::myStockShow() {
  if (isStock) return;
  // One slot per amount, so that the enum value indexes it directly; the slot for Null stays
  // empty.
  amountText.assign(MyStockAmount.size(), Ref<Text>());
  GameObject* columns[4] = {};
  const char* headers[4] = {"Product Names", "Storage Amount", "Product Names", "Storage Amount"};
  for (int c = 0; c < 4; ++c) {
    columns[c] = Copy(sProductShowVorlet, sContentContainer.Get());
    if (Text* t = TextOf(Copy(vorletText, columns[c]))) t->text = headers[c];
  }
  for (size_t i = 0; i < MyStockAmount.size(); ++i) {
    // "Null" is the list's end marker, not a product a player keeps.
    if (i == static_cast<size_t>(ProductNames::Null)) continue;
    // Even numbers go in the left pair of columns and odd ones in the right: Corn, number 1, uses
    // columns 2 and 3, and Rice, number 2, uses 0 and 1.
    int nameCol = i % 2 == 0 ? 0 : 2;
    GameObject* holder = Copy(vorletProductContainer, columns[nameCol]);
    GameObject* label = Copy(SProductImageText, holder);
    if (Text* t = TextOf(label)) t->text = i < kProducts ? kProductNames[i] : "";
    if (Image* img = ImageOf(label); img && i < ProductSprites.size()) img->sprite = ProductSprites[i];
    GameObject* amountHolder = Copy(vorletProductContainer, columns[nameCol + 1]);
    if (Text* t = TextOf(Copy(vorletTextPrice, amountHolder))) {
      amountText[i] = Ref<Text>(t);
      t->text = FormatFixed(MyStockAmount[i], 0);
    }
  }
  isStock = true;
}

// amountText is empty until myStockShow has run, so its size is tested as well as the stock's.
void StockManager::UpdateMyStock(int product) {
  if (product < 0 || static_cast<size_t>(product) >= amountText.size() || static_cast<size_t>(product) >= MyStockAmount.size()) return;
  if (Text* t = amountText[static_cast<size_t>(product)].Get()) t->text = FormatFixed(MyStockAmount[static_cast<size_t>(product)], 0);
}

// Takes the enum value. Saving is left to the caller: the hopper adds a small portion each physics
// step and saves once at the end.
void StockManager::AddtoMySilo(int product, float amount) {
  if (product < 0 || static_cast<size_t>(product) >= MyStockAmount.size() || !std::isfinite(amount)) return;
  MyStockAmount[static_cast<size_t>(product)] += amount;
  UpdateMyStock(product);
}

// A location can be empty until a MarketPlace of the same name has filled it in, so users of the
// list must test it.
std::vector<std::pair<std::string, Ref<Transform>>> StockManager::MapPlaces() const {
  std::vector<std::pair<std::string, Ref<Transform>>> places;
  for (const Warehouse& w : Warehouses) places.emplace_back(w.PlaceName, w.location);
  return places;
}

// The price pays for 40 units: at price 20, 1000 units earn 500. volatile makes each step round to
// float. Carried in double precision, the float 2 ÷ 40 times 10 would come out slightly above one
// half and round up to 1.
int StockManager::SaleValue(float price, float amount) {
  // Each step in single precision, as the prices are: 2 ÷ 40 × 10 is exactly one half.
  volatile float perUnit = price / 40.0f;
  volatile float value = perUnit * amount;
  float v = value;
  if (!std::isfinite(v)) return 0;
  // In the default rounding mode halves go to the even neighbour: 0.5 gives 0 and 1.5 gives 2.
  return static_cast<int>(std::nearbyint(static_cast<double>(v)));
}

// product is the position in the warehouse's list, as checkingProductAvailble finds it, not the
// enum value. An index out of range sells nothing. The trolley is not touched here; the caller
// empties it.
void StockManager::SaleProduct(int wareHouse, int product, float amount) {
  if (wareHouse < 0 || static_cast<size_t>(wareHouse) >= Warehouses.size()) return;
  const auto& products = Warehouses[static_cast<size_t>(wareHouse)].Products;
  if (product < 0 || static_cast<size_t>(product) >= products.size()) return;
  int cash = Settings().GetInt("TotalCash");
  Settings().SetInt("TotalCash", cash + SaleValue(products[static_cast<size_t>(product)].Price, amount));
  if (GameManager* gm = GameManager::instance.Get()) gm->updateCash();
}

void StockManager::SaveData() {
  DataHandler::dataName = dataName;
  DataHandler::Save(MyStockAmount);
}

// Applies value to one price, waits for stayTime and takes it off again. productIndex is the enum
// value, which is first turned into a position in the list.
Routine StockManager::ChangeWarehouseProductPrice(int wareHouseIndex, int productIndex, float value, float stayTime) {
  if (wareHouseIndex < 0 || static_cast<size_t>(wareHouseIndex) >= Warehouses.size()) co_return;
  // The product's place in this warehouse's list; a product it does not buy changes nothing.
  int at = -1;
  {
    const auto& products = Warehouses[static_cast<size_t>(wareHouseIndex)].Products;
    for (size_t p = 0; p < products.size(); ++p)
      if (Notification::GetEnumIndex(products[p].Name) == productIndex) {
        at = static_cast<int>(p);
        break;
      }
  }
  if (at < 0) co_return;
  // Looks the product up anew on each use. A reference held across the wait would dangle if the
  // lists were reallocated meanwhile.
  auto product = [this, wareHouseIndex, at]() -> Product& {
    return Warehouses[static_cast<size_t>(wareHouseIndex)].Products[static_cast<size_t>(at)];
  };
  product().Price += value;
  if (Text* t = product().PriceText.Get()) {
    t->text = FormatFloat(product().Price);
    if (value > 0) t->color = upgradeColor;
    else if (value < 0) t->color = degradeColor;
  }
  if (value > 0)
    Notification::Note(std::string("Prices of <color=red>") + kProductNames[static_cast<int>(product().Name)] +
                       "</color> High at <color=blue>" + Warehouses[static_cast<size_t>(wareHouseIndex)].PlaceName + "</color>");
  // Real time, so a stopped or slowed game clock does not lengthen the event.
  co_await WaitForSecondsRealtime(stayTime);
  // The lists may have shrunk during the wait, so both positions are tested again before use.
  if (static_cast<size_t>(wareHouseIndex) >= Warehouses.size() ||
      static_cast<size_t>(at) >= Warehouses[static_cast<size_t>(wareHouseIndex)].Products.size())
    co_return;
  // Subtracts the change instead of restoring a remembered price, so overlapping events cancel
  // out: 20 raised by 5 twice is 30, then falls to 25 and back to 20.
  product().Price -= value;
  if (Text* t = product().PriceText.Get()) {
    t->text = FormatFloat(product().Price);
    t->color = normalColor;
  }
}

// ---------------------------------------------------------------- selling places

StockManager* MarketPlace::Stock() {
  // The price board sits on the driving screen, which is hidden behind the briefing when the
  // market places start.
  if (!_StockManager) _StockManager = Ref<StockManager>(FindObjectOfType<StockManager>(true));
  return _StockManager.Get();
}

void MarketPlace::Start() {
  // Finds this place in the price list by name, the first match winning. Without a match Index
  // keeps the value it had.
  if (StockManager* s = Stock())
    for (size_t i = 0; i < s->Warehouses.size(); ++i)
      if (s->Warehouses[i].PlaceName == PlaceName) {
        Index = static_cast<int>(i);
        // A location set in the scene wins; otherwise MapPlaces reports this object's own
        // transform.
        if (!s->Warehouses[i].location) s->Warehouses[i].location = Ref<Transform>(transform());
        return;
      }
}

void MarketPlace::FixedUpdate() {
  Trolly* t = isTrailer ? TempTrolly.Get() : nullptr;
  StockManager* s = t ? Stock() : nullptr;
  // A trolley already refused is skipped, or the notice would come back on each physics step while
  // it stands here.
  if (!s || t->GrainAmount() <= 0 || m_refused.Get() == t) return;
  ProductNames product = t->GrainProduct();
  int at = 0;
  if (!checkingProductAvailble(product, at)) {
    m_refused = Ref<Trolly>(t);
    return;
  }
  // Amount and product are both read before unloading, because emptying the trolley resets its
  // product to Null.
  float amount = t->GrainAmount();
  int before = Settings().GetInt("TotalCash");
  s->SaleProduct(Index, at, amount);
  t->UnloadGrain(amount);
  // Taken from the change in cash, so the notice shows what was paid after rounding.
  int earned = Settings().GetInt("TotalCash") - before;
  Notification::Note("Sold " + FormatFixed(amount, 0) + " " + kProductNames[static_cast<int>(product)] + " at " + PlaceName +
                     " for " + std::to_string(earned) + "!");
}

// Reads _StockManager directly and relies on the caller having run Stock() first. index is 0 on
// failure too, so it counts just when the result is true. The Null product is turned down without
// a notice.
bool MarketPlace::checkingProductAvailble(ProductNames name, int& index) {
  index = 0;
  StockManager* s = _StockManager.Get();
  if (s && Index >= 0 && static_cast<size_t>(Index) < s->Warehouses.size()) {
    const auto& products = s->Warehouses[static_cast<size_t>(Index)].Products;
    for (size_t i = 0; i < products.size(); ++i)
      if (products[i].Name == name) {
        index = static_cast<int>(i);
        return true;
      }
  }
  if (name != ProductNames::Null) Notification::Note("Sorry we don't accept that type of product");
  return false;
}

void MarketPlace::ReceiverEnter(Collider* col) {
  if (Trolly* t = TrollyAbove(col)) {
    TempTrolly = Ref<Trolly>(t);
    isTrailer = true;
  }
}

// Repeats the entry. If ReceiverExit let go of the trolley because one of its colliders left, a
// report from another one still inside picks it up again.
void MarketPlace::ReceiverStay(Collider* col) { ReceiverEnter(col); }

void MarketPlace::ReceiverExit(Collider* col) {
  if (TrollyAbove(col)) {
    TempTrolly = Ref<Trolly>();
    isTrailer = false;
    // Forgetting the refusal lets the same trolley be tried again on its next visit.
    m_refused = Ref<Trolly>();
  }
}

// ---------------------------------------------------------------- silo hopper

void StroageHopper::Receiver(Collider* col) {
  Trolly* t = Trolly::Of(col);
  if (!t) return;
  Trl = Ref<Trolly>(t);
  isTrailer = true;
  StockManager* s = Stock();
  int i = Notification::GetEnumIndex(ProductName);
  // isEmpty tells whether the silo holds none of ProductName. A negative index turns into a huge
  // size_t and fails the same bounds test.
  isEmpty = !s || static_cast<size_t>(i) >= s->MyStockAmount.size() || s->MyStockAmount[static_cast<size_t>(i)] <= 0;
}

void StroageHopper::ReceiverExit(Collider* col) {
  if (!col || col->gameObject()->name != "Trailler") return;
  // Saves and announces a delivery cut short by driving off; the grain still aboard stays in the
  // trolley.
  EndDelivery();
  isTrailer = false;
  if (ParticleSystem* p = GraneEfect.Get()) p->Stop();
  Trl = Ref<Trolly>();
}

StockManager* StroageHopper::Stock() {
  if (!_stockManager) _stockManager = Ref<StockManager>(FindObjectOfType<StockManager>());
  return _stockManager.Get();
}

void StroageHopper::FixedUpdate() {
  Trolly* t = isTrailer ? Trl.Get() : nullptr;
  StockManager* s = t ? Stock() : nullptr;
  // Idle steps come through here too; EndDelivery returns at once when nothing was flowing.
  if (!s || t->GrainAmount() <= 0) {
    EndDelivery();
    return;
  }
  // Read before unloading, since the last portion resets the trolley's product to Null.
  ProductNames product = t->GrainProduct();
  // The rate is per second: 100 with a step of 0.02 s asks for 2 units, and the trolley gives less
  // when it holds less. The silo is credited with what was given, not with what was asked for. A
  // negative rate counts as 0.
  float given = t->UnloadGrain(std::max(0.0f, intakeRate) * Time::deltaTime());
  s->AddtoMySilo(Notification::GetEnumIndex(product), given);
  m_delivered += given;
  m_product = product;
  if (given > 0) isEmpty = false;
  // Starts the effect on the first step of a delivery, not on each one.
  if (!m_flowing)
    if (ParticleSystem* p = GraneEfect.Get()) p->Play();
  m_flowing = true;
  // Closes the delivery in the same step that empties the trolley.
  if (t->GrainAmount() <= 0) EndDelivery();
}

// Reached from the physics step and from ReceiverExit. m_flowing lets one call per delivery
// through, so the stock is saved and announced once. m_delivered is cleared last because the
// notice needs it.
void StroageHopper::EndDelivery() {
  if (!m_flowing) return;
  m_flowing = false;
  if (ParticleSystem* p = GraneEfect.Get()) p->Stop();
  if (StockManager* s = Stock()) s->SaveData();
  if (m_delivered > 0 && m_product != ProductNames::Null)
    Notification::Note(FormatFixed(m_delivered, 0) + " " + kProductNames[static_cast<int>(m_product)] +
                       " stored in the silo.");
  m_delivered = 0;
}

// Registers what the scene sets or calls by name. The price timer, a remembered refusal and the
// running delivery are left out, as they start afresh with the objects.
void RegisterStockTypes() {
  Reflect::Record<StockManager::Product>("StockManager.Product", [](auto& f) {
    f.Field("Name", &StockManager::Product::Name);
    f.Field("Price", &StockManager::Product::Price);
    f.Field("PriceText", &StockManager::Product::PriceText);
  });
  Reflect::Record<StockManager::Warehouse>("StockManager.Warehouse", [](auto& f) {
    f.Field("PlaceName", &StockManager::Warehouse::PlaceName);
    f.Field("Products", &StockManager::Warehouse::Products);
    f.Field("location", &StockManager::Warehouse::location);
  });
  Reflect::Component<StockManager>("StockManager", [](auto& f) {
    f.Field("panelboardshow", &StockManager::panelboardshow);
    f.Field("vorletText", &StockManager::vorletText);
    f.Field("panelProductContainer", &StockManager::panelProductContainer);
    f.Field("vorletProductContainer", &StockManager::vorletProductContainer);
    f.Field("vorletTextPrice", &StockManager::vorletTextPrice);
    f.Field("sContentContainer", &StockManager::sContentContainer);
    f.Field("sProductShowVorlet", &StockManager::sProductShowVorlet);
    f.Field("SProductImageText", &StockManager::SProductImageText);
    f.Field("upgradeColor", &StockManager::upgradeColor);
    f.Field("degradeColor", &StockManager::degradeColor);
    f.Field("normalColor", &StockManager::normalColor);
    f.Field("Warehouses", &StockManager::Warehouses);
    f.Field("MyStockAmount", &StockManager::MyStockAmount);
    f.Field("isPrices", &StockManager::isPrices);
    f.Field("isStock", &StockManager::isStock);
    f.Field("dataName", &StockManager::dataName);
    f.Field("priceEventEvery", &StockManager::priceEventEvery);
    f.Field("priceEventRaise", &StockManager::priceEventRaise);
    f.Field("priceEventStay", &StockManager::priceEventStay);
    f.Method("ShowPrices", &StockManager::ShowPrices);
    f.Method("myStockShow", &StockManager::myStockShow);
    f.Method("SaveData", &StockManager::SaveData);
  });
  Reflect::Component<MarketPlace>("MarketPlace", [](auto& f) {
    f.Field("PlaceName", &MarketPlace::PlaceName);
    f.Field("isMySilo", &MarketPlace::isMySilo);
    f.Field("_StockManager", &MarketPlace::_StockManager);
    f.Field("Index", &MarketPlace::Index);
    f.Field("isTrailer", &MarketPlace::isTrailer);
    f.Field("TempTrolly", &MarketPlace::TempTrolly);
    f.Field("g", &MarketPlace::g);
    f.Method("ReceiverEnter", &MarketPlace::ReceiverEnter);
    f.Method("ReceiverStay", &MarketPlace::ReceiverStay);
    f.Method("ReceiverExit", &MarketPlace::ReceiverExit);
  });
  Reflect::Component<StroageHopper>("StroageHopper", [](auto& f) {
    f.Field("GraneEfect", &StroageHopper::GraneEfect);
    f.Field("ProductName", &StroageHopper::ProductName);
    f.Field("isTrailer", &StroageHopper::isTrailer);
    f.Field("isEmpty", &StroageHopper::isEmpty);
    f.Field("Trl", &StroageHopper::Trl);
    f.Field("_stockManager", &StroageHopper::_stockManager);
    f.Field("intakeRate", &StroageHopper::intakeRate);
    // Limits intakeRate, the field registered just before it.
    f.Range(0, 1e6);
    f.Method("Receiver", &StroageHopper::Receiver);
    f.Method("ReceiverExit", &StroageHopper::ReceiverExit);
    f.Method("ExitingAmount", &StroageHopper::ExitingAmount);
  });
}

}  // namespace furrow
