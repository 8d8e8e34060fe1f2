// The market board of a level: the warehouses that buy farm products with their prices, the
// player's own silo stock, sales for cash, deliveries to the silo and passing price changes;
// the selling places in the world and the silo's hopper.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/math.h"
#include "engine/core/routine.h"
#include "game/controls/interfaces.h"
#include "game/flow/notification.h"

namespace furrow {

class Collider;
class ParticleSystem;
class Sprite;
class Text;
class Trolly;

class StockManager : public Behaviour, public IMapPlaces {
 public:
  using ProductNames = furrow::ProductNames;
  static constexpr int kProducts = 6;

  struct Product {
    static constexpr bool kIsRecord = true;
    ProductNames Name = ProductNames::Wheat;
    float Price = 0;
    Ref<Text> PriceText;
  };
  struct Warehouse {
    static constexpr bool kIsRecord = true;
    std::string PlaceName;
    std::vector<Product> Products;
    Ref<Transform> location;
  };

  Ref<GameObject> panelboardshow;
  Ref<GameObject> vorletText;
  Ref<GameObject> panelProductContainer;
  Ref<GameObject> vorletProductContainer;
  Ref<GameObject> vorletTextPrice;
  Ref<GameObject> sContentContainer;
  Ref<GameObject> sProductShowVorlet;
  Ref<GameObject> SProductImageText;
  Color upgradeColor{0.2f, 0.75f, 0.25f, 1};
  Color degradeColor{0.85f, 0.2f, 0.2f, 1};
  Color normalColor{1, 1, 1, 1};
  std::vector<Warehouse> Warehouses;
  std::vector<float> MyStockAmount = std::vector<float>(kProducts, 0.0f);
  bool isPrices = false;
  bool isStock = false;
  std::vector<Ref<Text>> amountText;
  std::string dataName = "mystorage";
  std::vector<std::shared_ptr<Sprite>> ProductSprites;
  // Now and then one warehouse pays more for one product for a while: every
  // `priceEventEvery` seconds of play, by `priceEventRaise`, for `priceEventStay` real seconds
  // (0 turns the events off).
  float priceEventEvery = 90;
  float priceEventRaise = 4;
  float priceEventStay = 45;

  void Start() override;
  void Update() override;

  void ShowPrices();
  void ShowProductHeader();
  void ShowWareHouseState();
  void myStockShow();
  Routine ChangeWarehouseProductPrice(int wareHouseIndex, int productIndex, float value, float stayTime);
  void SaleProduct(int WareHouse, int Product, float Amount);
  void AddtoMySilo(int Product, float Amount);
  void UpdateMyStock(int Product);
  void SaveData();

  // The warehouses as places on the map, by their names.
  std::vector<std::pair<std::string, Ref<Transform>>> MapPlaces() const override;

  // Cash for `amount` at `price`: prices are per 40 units, rounded half to even.
  static int SaleValue(float price, float amount);

 private:
  float m_nextEvent = -1;
  uint32_t m_seed = 20261;
};

class MarketPlace : public Behaviour {
 public:
  std::string PlaceName;
  bool isMySilo = false;
  Ref<StockManager> _StockManager;
  int Index = 0;
  bool isTrailer = false;
  Ref<Trolly> TempTrolly;
  float g = 0;

  // Finds its warehouse (and shows the map where it is); without a board set in the scene it
  // takes the level's.
  void Start() override;
  // A trolley of grain inside sells its whole load here once, if the warehouse buys it.
  void FixedUpdate() override;
  bool checkingProductAvailble(ProductNames Name, int& index);
  void ReceiverEnter(Collider* col);
  void ReceiverStay(Collider* col);
  void ReceiverExit(Collider* col);

 private:
  StockManager* Stock();
  Ref<Trolly> m_refused;  // told that its load is not bought here; quiet until it leaves
};

class StroageHopper : public Behaviour {
 public:
  Ref<ParticleSystem> GraneEfect;
  ProductNames ProductName = ProductNames::Wheat;
  bool isTrailer = false;
  bool isEmpty = true;
  Ref<Trolly> Trl;
  Ref<StockManager> _stockManager;

  // Grain the intake takes from a trolley per second.
  float intakeRate = 80;

  void Receiver(Collider* col);
  void ReceiverExit(Collider* col);
  void ExitingAmount() {}
  // Empties the trolley under the intake into the silo stock, the grain stream showing; the
  // stock is saved when the delivery ends.
  void FixedUpdate() override;

 private:
  StockManager* Stock();
  void EndDelivery();
  bool m_flowing = false;
  float m_delivered = 0;
  ProductNames m_product = ProductNames::Null;
};

void RegisterStockTypes();

}  // namespace furrow
