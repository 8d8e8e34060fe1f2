/*
 * Runs a prize wheel from spin to payout. TurnWheel charges the cost and fixes the target angle,
 * Update eases the wheel towards it, Award turns the resting angle into a piece and opens the
 * popup, and ClaimReward adds the prize. Totals change in memory first; CountUp animates the texts
 * and writes the settings when it finishes, so each change of a total has to start it. Pieces and
 * pointer reach the manager through _ins. The offer countdown is independent of all this and works
 * from a saved date.
 */
#include "game/economy/fortune_wheel.h"

#include <cmath>
#include <random>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/reflect/scene_loader.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/date_time_extension.h"

namespace furrow {

namespace {
const char* kNoReward = "There is no reward for this angle, please check angles";

int DefaultRandom(int lo, int hi) {
  // Seeded once, on the first call; later calls continue the same sequence.
  static std::mt19937 gen{std::random_device{}()};
  return std::uniform_int_distribution<int>(lo, hi)(gen);
}

void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.Get()) x->text = s;
}
}  // namespace

std::function<int(int, int)> FortuneWheelManager::RandomRange = DefaultRandom;

// Ties each total to its previously shown value, text, settings key and first-run amount through
// member pointers, so loading, animating and storing share one loop. A new currency needs a row
// here and a larger array. Cash starts at 100 when nothing is stored; the others start at 0.
const std::array<FortuneWheelManager::Counter, 8>& FortuneWheelManager::Counters() {
  using W = FortuneWheelManager;
  static const std::array<Counter, 8> c = {{
      {&W::totalGold, &W::previousGold, &W::totalGoldText, &W::goldString, 100},
      {&W::totalEnergy, &W::previousEnergy, &W::totalEnergyText, &W::energyString, 0},
      {&W::totalLife, &W::previousLife, &W::totalLifeText, &W::lifeString, 0},
      {&W::totalGem1, &W::previousGem1, &W::totalGem1Text, &W::gem1String, 0},
      {&W::totalGem2, &W::previousGem2, &W::totalGem2Text, &W::gem2String, 0},
      {&W::totalGem3, &W::previousGem3, &W::totalGem3Text, &W::gem3String, 0},
      {&W::totalGem4, &W::previousGem4, &W::totalGem4Text, &W::gem4String, 0},
      {&W::totalMoney, &W::previousMoney, &W::totalMoneyText, &W::moneyString, 0},
  }};
  return c;
}

void FortuneWheelManager::Awake() {
  // Must come before BuildWheel: each piece looks up its features through _ins in SetValues. The
  // first manager keeps the slot until it is destroyed, while Instance below moves to the latest
  // one.
  if (!_ins) _ins = Ref<FortuneWheelManager>(this);
  SetText(totalGoldText, std::to_string(totalGold));
  SetText(coinsDeltaText, std::to_string(turnCost));
  LoadCounters();
  BuildWheel();
  Instance = Ref<FortuneWheelManager>(this);
}

void FortuneWheelManager::OnDestroy() {
  // Clears the slot only when this manager holds it, so destroying a second one leaves the first
  // in place.
  if (_ins.Get() == this) _ins = Ref<FortuneWheelManager>();
}

void FortuneWheelManager::LoadCounters() {
  SettingsStore& s = Settings();
  for (const Counter& c : Counters()) {
    const std::string& key = this->*c.key;
    if (s.HasKey(key)) {
      this->*c.total = s.GetInt(key);
    } else {
      // The first run writes the starting amount at once, so other readers of the key find it too.
      this->*c.total = c.fallback;
      s.SetInt(key, c.fallback);
      s.Flush();
    }
  }
  s.Flush();
  // The previous values are still 0 here, so the texts count up from 0 to the loaded totals.
  m_countUp = StartCoroutine(CountUp());
}

void FortuneWheelManager::BuildWheel() {
  GameObject* parent = WheelParent.Get();
  GameObject* prefab = PiecePrefab.Get();
  if (!parent || !prefab) return;
  // Eight pieces of 45 degrees fill the circle, so further entries are not built.
  for (size_t i = 0; i < PiecesOfWheel.size() && i < 8; ++i) {
    GameObject* piece = Instantiate(prefab, parent->transform());
    piece->name = "Piece " + std::to_string(i + 1);
    piece->SetActive(true);
    piece->transform()->set_localPosition(Vector3::zero());
    piece->transform()->set_localRotation(Quaternion::Euler(0, 0, 45.0f * static_cast<float>(i)));
    if (auto* p = piece->GetComponent<PieceObject>()) p->SetValues(static_cast<int>(i));
  }
}

void PieceObject::SetValues(int pieceNo) {
  index = pieceNo;
  FortuneWheelManager* w = FortuneWheelManager::_ins.Get();
  // The index is kept even when there is no manager or no entry for it; the visuals then stay as
  // the prefab has them.
  if (!w || pieceNo < 0 || pieceNo >= static_cast<int>(w->PiecesOfWheel.size())) return;
  auto& f = w->PiecesOfWheel[static_cast<size_t>(pieceNo)];
  if (Image* bg = backgroundImage.Get()) {
    // A custom background takes precedence where the list reaches this piece; later pieces fall
    // back to their own colour and optional sprite.
    if (w->useCustomBackgrounds && pieceNo < static_cast<int>(w->CustomBackgrounds.size())) {
      bg->color = Color::white();
      bg->sprite = w->CustomBackgrounds[static_cast<size_t>(pieceNo)];
    } else {
      bg->color = f.backgroundColor;
      if (f.backgroundSprite) bg->sprite = f.backgroundSprite;
    }
  }
  rewardCategory = f.rewardCategory;
  if (Text* t = rewardAmount.Get()) t->text = std::to_string(f.rewardAmount);
  // The loop does not stop at a match, so the last icon listed for a category wins. The icon is
  // also written back into the piece's features, because the header and the popup read it from
  // there.
  for (auto& ci : w->categoryIcons)
    if (ci.category == f.rewardCategory) {
      if (Image* icon = rewardIcon.Get()) icon->sprite = ci.rewardIcon;
      f.rewardIcon = ci.rewardIcon;
    }
}

void FortuneWheelManager::TurnWheel() {
  // Picks up cash changed elsewhere before the price is checked against it.
  FollowStoredCash();
  if (totalGold < turnCost || isStarted) return;
  // 0 selects the decelerating curve in Update, 1 and 2 the one that also starts gently, so the
  // latter is twice as likely.
  randomChange = RandomRange(0, 2);
  currentLerpRotationTime = 0;
  for (int i = 0; i < 8; ++i) sectorsAngles[static_cast<size_t>(i)] = -45.0f * static_cast<float>(i + 1);
  int k = RandomRange(5, 7);
  int s = RandomRange(0, 7);
  // Combines five to seven full turns with one of eight sectors. With k = 5 and s = 0 this is
  // -(-45 + 1800) = -1755, which rests at -315 and wins piece 5. Targets run from -1440 to -2475,
  // so from any resting angle the wheel makes more than three turns.
  finalAngle = -(sectorsAngles[static_cast<size_t>(s)] + static_cast<float>(k) * 360.0f);
  isStarted = true;
  // Keeps the old amount so CountUp can run the text down from it to the reduced total.
  previousGold = totalGold;
  totalGold -= turnCost;
  std::string cost = "-";  // piece by piece: GCC 12 warns falsely about a concatenated temporary
  cost += std::to_string(turnCost);
  SetText(coinsDeltaText, cost);
  // Piece 6 lies under the pointer while the wheel is at angle 0, so the first spin starts with
  // its prize in the header.
  if (firtsSpin && PiecesOfWheel.size() > 6) {
    if (Image* i = rewardImageHeader.Get()) i->sprite = PiecesOfWheel[6].rewardIcon;
    SetText(rewardTextHeader, std::to_string(PiecesOfWheel[6].rewardAmount));
    firtsSpin = false;
  }
  // A stopped count never reaches its final store, but the new one stores every counter, including
  // changes the old one had pending.
  StopCoroutine(m_countUp);
  m_countUp = StartCoroutine(CountUp());
}

// Cash paid elsewhere while the wheel screen is open (a reward, a purchase) counts at once.
void FortuneWheelManager::FollowStoredCash() {
  // During a spin whose charge is still being counted, the settings hold the amount from before
  // the charge; reading it would undo the payment.
  if (m_countUp && isStarted) return;
  int stored = Settings().GetInt(goldString);
  // Differing previous and total values mean a change not yet stored, which must not be
  // overwritten. Setting both together keeps the new amount from being animated.
  if (stored != totalGold && previousGold == totalGold) {
    totalGold = previousGold = stored;
    SetText(totalGoldText, std::to_string(totalGold));
  }
}

void FortuneWheelManager::Update() {
  if (!isStarted) FollowStoredCash();
  if (Button* b = TurnButton.Get()) b->set_interactable(!isStarted && totalGold >= turnCost);
  if (!isStarted) return;
  currentLerpRotationTime += Time::deltaTime();
  bool ended = false;
  // Clamping to exactly five seconds makes the fraction 1, so the last step lands on finalAngle
  // and not beyond it.
  if (currentLerpRotationTime > 5.0f) {
    currentLerpRotationTime = 5.0f;
    isStarted = false;
    ended = true;
  }
  float a = currentLerpRotationTime / 5.0f;
  // Both curves run from 0 to 1. Halfway through, at a = 0.5, the first has covered 0.75 of the
  // way and the second 0.5.
  float e = randomChange == 0 ? 1.0f - (1.0f - a) * (1.0f - a) : a * a * a * (a * (6.0f * a - 15.0f) + 10.0f);
  e = Mathf::Clamp01(e);
  SetRotation(startAngle + (finalAngle - startAngle) * e);
  if (ended) {
    // Drops the full turns without moving the wheel visibly: -1755 becomes -315. fmod keeps the
    // sign, which is why the reward table lists zero and negative angles. Award reads this value,
    // so it has to be set first.
    startAngle = std::fmod(finalAngle, 360.0f);
    Award();
  }
}

void FortuneWheelManager::SetRotation(float z) {
  // Stored even without a wheel object, since the pointer reads the angle from here.
  m_angle = z;
  if (GameObject* w = WheelParent.Get()) w->transform()->set_localRotation(Quaternion::Euler(0, 0, z));
}

// The table equals (270 - angle) / 45 modulo 8, the same relation the pointer uses. For -135 that
// is 405 / 45 = 9, so piece 1. Moving the pointer or changing the piece order means changing both
// places.
int FortuneWheelManager::RewardIndexForAngle(int angle) {
  switch (angle) {
    case 0: return 6;
    case -45: return 7;
    case -90: return 0;
    case -135: return 1;
    case -180: return 2;
    case -225: return 3;
    case -270: return 4;
    case -315: return 5;
    default: return -1;
  }
}

void FortuneWheelManager::Award() {
  // Rounding absorbs small float errors, so the exact cases of the table can match.
  int idx = RewardIndexForAngle(static_cast<int>(std::lround(startAngle)));
  if (idx < 0 || idx >= static_cast<int>(PiecesOfWheel.size())) {
    Log::Warning(kNoReward);
    return;
  }
  // From here until the claim, a non-negative index means that a prize is waiting.
  rewardIndex = idx;
  StartCoroutine(OpenPopup());
}

Routine FortuneWheelManager::OpenPopup() {
  co_await WaitForSeconds(0.1f);
  // Checked again because the prize may have been claimed during the wait.
  if (rewardIndex < 0 || rewardIndex >= static_cast<int>(PiecesOfWheel.size())) co_return;
  const auto& f = PiecesOfWheel[static_cast<size_t>(rewardIndex)];
  if (Image* i = rewardImagePopup.Get()) i->sprite = f.rewardIcon;
  SetText(rewardTextPopup, std::to_string(f.rewardAmount));
  if (GameObject* p = popupPanel.Get()) p->SetActive(true);
}

void FortuneWheelManager::ClaimReward() {
  // A claim pays once: with no prize waiting (popup already closed) nothing happens.
  if (rewardIndex < 0 || rewardIndex >= static_cast<int>(PiecesOfWheel.size())) return;
  const auto& f = PiecesOfWheel[static_cast<size_t>(rewardIndex)];
  if (GameObject* c = confetiEffect.Get()) {
    if (auto* img = c->GetComponent<Image>(); img && f.confetiIcon) img->sprite = f.confetiIcon;
    // Switching it off and on gives an effect still active from an earlier claim a fresh
    // activation.
    c->SetActive(false);
    c->SetActive(true);
  }
  if (GameObject* p = popupPanel.Get()) p->SetActive(false);
  // Brings in cash stored elsewhere before the prize is added, so the later store does not write
  // an outdated sum.
  FollowStoredCash();
  switch (f.rewardCategory) {
    // The multiplier applies to gold alone: a prize of 100 with value 2 adds 200, while the other
    // categories pay the plain amount.
    case RewardEnum::Gold: totalGold += f.rewardAmount * value; break;
    case RewardEnum::Life: totalLife += f.rewardAmount; break;
    case RewardEnum::Energy: totalEnergy += f.rewardAmount; break;
    case RewardEnum::Gem1: totalGem1 += f.rewardAmount; break;
    case RewardEnum::Gem2: totalGem2 += f.rewardAmount; break;
    case RewardEnum::Gem3: totalGem3 += f.rewardAmount; break;
    case RewardEnum::Gem4: totalGem4 += f.rewardAmount; break;
    case RewardEnum::Money: totalMoney += f.rewardAmount; break;
    case RewardEnum::None: Log::Warning(kNoReward); break;
  }
  // Marks the prize as taken, so a second call returns at the top.
  rewardIndex = -1;
  StopCoroutine(m_countUp);
  m_countUp = StartCoroutine(CountUp());
}

// Moves all counter texts from their previous to their current totals over half a second, then
// stores the totals. The wait comes before the first text update, so the caller finishes its own
// work first.
Routine FortuneWheelManager::CountUp() {
  float t = 0;
  while (t < 0.5f) {
    co_await WaitForEndOfFrame();
    for (const Counter& c : Counters()) {
      // Twice the elapsed time reaches 1 after half a second. Going from 200 to 150, the text
      // shows 175 at t = 0.25; the minimum prevents overshoot.
      double shown = std::floor(this->*c.previous + (this->*c.total - this->*c.previous) * std::min(1.0f, 2.0f * t));
      SetText(this->*c.text, std::to_string(static_cast<long long>(shown)));
    }
    t += Time::deltaTime();
  }
  SettingsStore& s = Settings();
  for (const Counter& c : Counters()) {
    // Equal values tell FollowStoredCash that nothing is pending. The loop has no wait in it, so
    // no frame sees a counter marked as settled but not yet stored.
    this->*c.previous = this->*c.total;
    SetText(this->*c.text, std::to_string(this->*c.total));
    s.SetInt(this->*c.key, this->*c.total);
    s.Flush();
  }
  // Zero stands for no count running.
  m_countUp = 0;
}

void Stopper::Update() {
  FortuneWheelManager* w = FortuneWheelManager::_ins.Get();
  if (!w) return;
  // The pointer stands at the wheel position of 270 degrees: the piece under it follows from
  // the wheel's angle (each piece covers 45 degrees around its centre).
  float under = Mathf::Repeat(270.0f - w->WheelAngle(), 360.0f);
  // The modulo folds the last half piece back to the first: 350 / 45 rounds to 8, which becomes
  // piece 0.
  int piece = static_cast<int>(std::lround(under / 45.0f)) % 8;
  // The last piece starts at -1, so the first update fills the header even before a spin.
  if (piece != m_lastPiece) {
    m_lastPiece = piece;
    isPlay = true;
    // Each new piece restarts the 0.08-second flap, so pieces passing faster than that keep the
    // pointer tilted.
    m_flap = 0.08f;
    if (piece < static_cast<int>(w->PiecesOfWheel.size())) {
      const auto& f = w->PiecesOfWheel[static_cast<size_t>(piece)];
      if (Image* i = w->rewardImageHeader.Get()) i->sprite = f.rewardIcon;
      if (Text* t = w->rewardTextHeader.Get()) t->text = std::to_string(f.rewardAmount);
    }
  }
  if (isPlay) {
    m_flap -= Time::deltaTime();
    if (m_flap <= 0) isPlay = false;
  }
  transform()->set_localRotation(Quaternion::Euler(0, 0, isPlay ? 12.0f : 0.0f));
}

void SpinWheelTimed::Start() { m_routine = StartCoroutine(Countdown()); }

Routine SpinWheelTimed::Countdown() {
  // Looked up at each use, so a button object that is missing or has gone is skipped.
  auto button = [this]() -> Button* {
    GameObject* g = RewardButton.Get();
    return g ? g->GetComponent<Button>() : nullptr;
  };
  // Seconds until the offer opens again; an absent date means it is open now.
  auto left = [] {
    if (!Settings().HasKey("SavedTimeForSpinWheel")) return 0.0;
    DateTime saved = DateTimeExtension::GetSavedDate();
    // Negative once the saved moment has passed. Unreadable text makes GetSavedDate return the
    // current time, which leaves nothing to wait for and opens the offer.
    return std::chrono::duration<double>(saved - WallClock::Now()).count();
  };
  double remaining = left();
  if (remaining > 0) {
    if (Button* b = button()) b->set_interactable(false);
  } else {
    if (Button* b = button()) b->set_interactable(true);
    SetText(txt_timer, "PLAY NOW");
  }
  for (;;) {
    // Tests the value from the previous pass, so the text stands at 00:00:00 for one more wait
    // before the button opens and the routine ends.
    if (remaining <= 0) {
      if (Button* b = button()) b->set_interactable(true);
      SetText(txt_timer, "PLAY NOW");
      co_return;
    }
    remaining = left();
    long long whole = static_cast<long long>(std::max(0.0, std::floor(remaining)));
    char buf[32];
    // 3725 seconds are shown as 01:02:05.
    std::snprintf(buf, sizeof buf, "%02lld:%02lld:%02lld", whole / 3600 % 24, whole / 60 % 60, whole % 60);
    SetText(txt_timer, buf);
    co_await WaitForSecondsRealtime(1.0f);
  }
}

void SpinWheelTimed::GetReward() {
  // Saves the moment the offer reopens, not the moment of use: taken at 18:00:00 with time = 60,
  // it stores 19:00:00. This must precede the restart, because Countdown reads the key as it
  // begins.
  DateTimeExtension::SaveDate(WallClock::Now() + ToClock(Minutes(time)), "SavedTimeForSpinWheel");
  // Ends the old loop so that two of them do not write the same text and button.
  StopCoroutine(m_routine);
  m_routine = StartCoroutine(Countdown());
}

void RegisterFortuneWheelTypes() {
  using W = FortuneWheelManager;
  // The numbers repeat those in the enum's declaration; a change to one has to be made in the
  // other.
  Reflect::Enum<W::RewardEnum>("RewardEnum", {{"None", 0}, {"Gold", 1}, {"Life", 2}, {"Energy", 3}, {"Gem1", 4},
                                              {"Gem2", 5}, {"Gem3", 6}, {"Gem4", 7}, {"Money", 8}});
  Reflect::Record<W::PieceFeatures>("PieceFeatures", [](auto& f) {
    f.Field("rewardCategory", &W::PieceFeatures::rewardCategory);
    f.Field("backgroundColor", &W::PieceFeatures::backgroundColor);
    f.Field("backgroundSprite", &W::PieceFeatures::backgroundSprite);
    f.Field("rewardIcon", &W::PieceFeatures::rewardIcon);
    f.Field("rewardAmount", &W::PieceFeatures::rewardAmount);
    f.Field("confetiIcon", &W::PieceFeatures::confetiIcon);
  });
  Reflect::Record<W::CategoryIcons>("CategoryIcons", [](auto& f) {
    f.Field("category", &W::CategoryIcons::category);
    f.Field("rewardIcon", &W::CategoryIcons::rewardIcon);
  });
  Reflect::Component<W>("FortuneWheelManager", [](auto& f) {
    f.Field("TurnButton", &W::TurnButton);
    f.Field("popupPanel", &W::popupPanel);
    f.Field("WheelParent", &W::WheelParent);
    f.Field("PiecePrefab", &W::PiecePrefab);
    f.Field("rewardImageHeader", &W::rewardImageHeader);
    f.Field("rewardTextHeader", &W::rewardTextHeader);
    f.Field("rewardImagePopup", &W::rewardImagePopup);
    f.Field("rewardTextPopup", &W::rewardTextPopup);
    f.Field("coinsDeltaText", &W::coinsDeltaText);
    f.Field("totalGoldText", &W::totalGoldText);
    f.Field("totalEnergyText", &W::totalEnergyText);
    f.Field("totalLifeText", &W::totalLifeText);
    f.Field("totalGem1Text", &W::totalGem1Text);
    f.Field("totalGem2Text", &W::totalGem2Text);
    f.Field("totalGem3Text", &W::totalGem3Text);
    f.Field("totalGem4Text", &W::totalGem4Text);
    f.Field("totalMoneyText", &W::totalMoneyText);
    f.Field("turnCost", &W::turnCost);
    f.Field("useCustomBackgrounds", &W::useCustomBackgrounds);
    f.Field("CustomBackgrounds", &W::CustomBackgrounds);
    f.Field("PiecesOfWheel", &W::PiecesOfWheel);
    f.Field("categoryIcons", &W::categoryIcons);
    f.Field("confetiEffect", &W::confetiEffect);
    f.Method("TurnWheel", &W::TurnWheel);
    f.Method("ClaimReward", &W::ClaimReward);
  });
  Reflect::Component<PieceObject>("PieceObject", [](auto& f) {
    f.Field("backgroundImage", &PieceObject::backgroundImage);
    f.Field("rewardIcon", &PieceObject::rewardIcon);
    f.Field("rewardAmount", &PieceObject::rewardAmount);
  });
  // Has no fields to register, as the pointer finds the wheel through _ins.
  Reflect::Component<Stopper>("Stopper", [](auto&) {});
  Reflect::Component<SpinWheelTimed>("SpinWheelTimed", [](auto& f) {
    f.Field("txt_timer", &SpinWheelTimed::txt_timer);
    f.Field("RewardButton", &SpinWheelTimed::RewardButton);
    f.Field("time", &SpinWheelTimed::time);
    f.Method("GetReward", &SpinWheelTimed::GetReward);
  });
}

}  // namespace furrow
