/*
 * Runs the vehicle store on top of the saved settings, which hold the cash, one lock flag per
 * variant and the chosen variant per category. Next and Previous move the pair CatagoryIndex and
 * Index, ShowStoreElement draws that variant and aims the camera, and CheckBuyStatus sets isBuy,
 * which decides whether Buy purchases or selects. Cash goes through "TotalCash", with m_seenCash
 * telling the store's own writes from changes made elsewhere. CashDisplay and StoreColorSwicter
 * read the same settings on their own, without a reference to the store.
 */
#include "game/economy/store_manager_advance.h"

#include <cmath>

#include "engine/core/log.h"
#include "engine/core/number_text.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"
#include "engine/render/mesh_renderer.h"
#include "engine/render/render_codecs.h"
#include "engine/render/texture.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/energy.h"
#include "game/economy/scene_calls.h"

namespace furrow {

namespace {
void SetActive(const Ref<GameObject>& go, bool on) {
  if (GameObject* g = go.Get()) g->SetActive(on);
}
void SetText(const Ref<Text>& t, const std::string& s) {
  if (Text* x = t.Get()) x->text = s;
}
// Whole amounts without decimals, as cash shows everywhere.
std::string Money(double v) {
  // Values within 0.000001 of a whole number print as whole, so 250 shows as "250" while 99.5 goes
  // to FormatFixed with two decimals.
  double r = std::round(v);
  return std::fabs(v - r) < 1e-6 ? std::to_string(static_cast<long long>(r)) : FormatFixed(v, 2);
}
}  // namespace

// Category 1, variant 2 gives "Catagory1ElementLock2"; the value 1 means owned. The spelling is
// part of the saved data, so correcting it would lose track of earlier purchases.
std::string StoreManagerAdvance::LockKey(int c, int e) {
  return "Catagory" + std::to_string(c) + "ElementLock" + std::to_string(e);
}

void StoreManagerAdvance::Start() {
  Instance = Ref<StoreManagerAdvance>(this);
  SettingsStore& s = Settings();
  if (!s.HasKey("TotalCash")) s.SetInt("TotalCash", 1000);
  // This key stands for the whole set: once it exists, no lock is written again and purchases
  // survive later starts.
  if (!s.HasKey("Catagory0ElementLock0")) {
    for (size_t c = 0; c < StoreElements.size(); ++c)
      for (size_t e = 0; e < StoreElements[c].Elements.size(); ++e)
        s.SetInt(LockKey(static_cast<int>(c), static_cast<int>(e)), 0);
    // Written even when the catalogue is empty, so the check above holds next time. The loop after
    // it gives the player the first variant of each category, and has to follow the zeros or they
    // would lock it again.
    s.SetInt("Catagory0ElementLock0", 1);
    for (size_t c = 0; c < StoreElements.size(); ++c) s.SetInt(LockKey(static_cast<int>(c), 0), 1);
  }
  if (!s.HasKey("SelectedPlayer")) {
    s.SetInt("SelectedPlayer", 0);
    s.SetInt("SelectedCatagory", 0);
  }
  // Taken before the first Update, so that the starting balance does not count as a change from
  // outside.
  m_seenCash = s.GetInt("TotalCash");
  _TotalCash = static_cast<float>(m_seenCash);
  RefreshCash();
  ShowStoreElement();
  // The call comes a second later, when the store may be gone, so it holds a Ref and tests it
  // instead of using a bare `this`.
  Ref<StoreManagerAdvance> self(this);
  Invoke([self] {
    if (StoreManagerAdvance* m = self.Get()) m->CheckEnergy();
  }, 1.0f);
}

// Cash paid or spent elsewhere (a reward, the wheel) shows at once.
void StoreManagerAdvance::Update() {
  int stored = Settings().GetInt("TotalCash");
  if (stored != m_seenCash) {
    m_seenCash = stored;
    _TotalCash = static_cast<float>(stored);
    RefreshCash();
  }
}

void StoreManagerAdvance::RefreshCash() { SetText(TotalCash, Money(_TotalCash)); }

// Only emptiness is tested, so both indices must already be in range; Next and Previous keep them
// there.
void StoreManagerAdvance::ShowStoreElement() {
  if (StoreElements.empty() || StoreElements[static_cast<size_t>(CatagoryIndex)].Elements.empty()) {
    Log::Error("the vehicle store has an empty catalogue");
    return;
  }
  const auto& cat = StoreElements[static_cast<size_t>(CatagoryIndex)];
  const auto& el = cat.Elements[static_cast<size_t>(Index)];
  SetText(_PriceText, "");
  SetText(_PriceText, Money(el._Price));
  // A variant without a showcase object clears the target, and the open store's camera then stays
  // where it is.
  if (StoreCamera* c = cam.Get())
    c->target = el._Object ? Ref<Transform>(el._Object->transform()) : Ref<Transform>();
  SetText(_NameText, el._Name);
  SetText(_CatagoryNameText, cat._Name);
  SetText(HpText, std::to_string(el.Hp));
  SetText(SpeedText, std::to_string(el.Speed));
  SetText(WeightText, std::to_string(el.Weight));
  // Comes with each redraw because Buy relies on isBuy matching the variant on show.
  CheckBuyStatus();
}

// With no target the camera rests in place while the store is open; once `activeWith` is hidden it
// heads home regardless.
void StoreManagerAdvance::HideStoreElement() {
  if (StoreCamera* c = cam.Get()) c->target = Ref<Transform>();
}

void StoreManagerAdvance::CheckBuyStatus() {
  bool owned = Settings().GetInt(LockKey(CatagoryIndex, Index)) == 1;
  if (Button* b = btnBuy.Get())
    if (auto* img = b->gameObject()->GetComponent<Image>()) img->sprite = owned ? NextImage : BuyImage;
  // Switches off the whole lock object, not just its picture.
  if (Image* l = LockImage.Get()) l->gameObject()->SetActive(!owned);
  // The caption says what the main button does; a variant already chosen says so.
  bool chosen = owned && Settings().GetInt("SelectedPlayer" + std::to_string(CatagoryIndex)) == Index;
  // With variant 2 saved as the choice, variant 2 reads "PLAY", another owned variant "SELECT" and
  // a locked one "BUY".
  SetText(BuyText, owned ? (chosen ? "PLAY" : "SELECT") : "BUY");
  isBuy = !owned;
}

// Walks the catalogue as one ring. With categories of 3 and 2 variants, (0,2) leads to (1,0) and
// (1,1) back to (0,0). An empty category has last = -1, so the next press moves on from it.
void StoreManagerAdvance::Next() {
  if (StoreElements.empty()) return;
  int last = static_cast<int>(StoreElements[static_cast<size_t>(CatagoryIndex)].Elements.size()) - 1;
  if (Index >= last) {
    Index = 0;
    CatagoryIndex = (CatagoryIndex + 1) % static_cast<int>(StoreElements.size());
  } else {
    ++Index;
  }
  ShowStoreElement();
}

// The reverse of Next: with the same sizes, (0,0) leads to (1,1). The max keeps Index at 0 instead
// of -1 when the category reached is empty.
void StoreManagerAdvance::Previous() {
  if (StoreElements.empty()) return;
  if (Index > 0) {
    --Index;
  } else {
    CatagoryIndex = CatagoryIndex == 0 ? static_cast<int>(StoreElements.size()) - 1 : CatagoryIndex - 1;
    Index = std::max(0, static_cast<int>(StoreElements[static_cast<size_t>(CatagoryIndex)].Elements.size()) - 1);
  }
  ShowStoreElement();
}

// Serves both roles of the main button: an owned variant is saved as the choice and opens level
// selection, a locked one is paid for.
void StoreManagerAdvance::Buy() {
  if (StoreElements.empty()) return;
  SettingsStore& s = Settings();
  if (!isBuy) {
    s.SetInt("SelectedCatagory", CatagoryIndex);
    // StoreColorSwicter::Start reads this key to paint the vehicle, so both must build it the same
    // way.
    s.SetInt("SelectedPlayer" + std::to_string(CatagoryIndex), Index);
    CallByName(gameObject(), "MenuManager", "ShowLevelSelection");
    // Hides the cash text's parent so that its surroundings go too; BackToMenu shows it again.
    if (Text* t = TotalCash.Get())
      if (Transform* p = t->transform()->parent()) p->gameObject()->SetActive(false);
    CheckEnergy();
    return;
  }
  const auto& el = StoreElements[static_cast<size_t>(CatagoryIndex)].Elements[static_cast<size_t>(Index)];
  // Spend from the stored cash, never from a stale copy.
  _TotalCash = static_cast<float>(s.GetInt("TotalCash"));
  // An exact match is enough: 500 cash buys a variant priced 500 and leaves 0.
  if (_TotalCash >= el._Price) {
    _TotalCash -= el._Price;
    RefreshCash();
    // The settings hold whole cash, so the remainder is rounded. Recording it as seen keeps Update
    // from taking this purchase for an outside change.
    m_seenCash = static_cast<int>(std::nearbyint(_TotalCash));
    s.SetInt("TotalCash", m_seenCash);
    // The lock has to open before ShowStoreElement, which reads it back to redraw the button as
    // owned.
    s.SetInt(LockKey(CatagoryIndex, Index), 1);
    ShowStoreElement();
    // Ends an earlier message's timer, which would otherwise hide the panel while the new message
    // is still up.
    StopAllCoroutines();
    ShowDialogue("Purchased!");
  } else {
    Log::Info("Not Enough Coins!");
    StopAllCoroutines();
    ShowDialogue("Not Enough Coins!");
  }
}

// A scene without an Energy component counts as having energy, so play is not blocked there.
void StoreManagerAdvance::CheckEnergy() {
  Energy* e = Energy::Instance.Get();
  bool available = !e || e->isEnergyAvailable;
  SetActive(GamePlayAvailableButton, available);
  SetActive(GamePlayAvailableButton1, available);
  SetActive(GamePlayNotAvailableButton, !available);
  SetActive(GamePlayNotAvailableButton1, !available);
}

void StoreManagerAdvance::BackToMenu() {
  if (Text* t = TotalCash.Get())
    if (Transform* p = t->transform()->parent()) p->gameObject()->SetActive(true);
}

// Only shows the prompt; the cash itself comes from RewardForWatchVideo.
void StoreManagerAdvance::AddCashWatchVideo() {
  StopAllCoroutines();
  ShowDialogue("Watch to Get Cash");
}

// Adds 200 to the stored cash, not to the copy held here, so 1000 becomes 1200 even if the copy
// lags behind. m_seenCash moves along, as in Buy.
void StoreManagerAdvance::RewardForWatchVideo() {
  _TotalCash = static_cast<float>(Settings().GetInt("TotalCash")) + 200;
  m_seenCash = static_cast<int>(std::trunc(_TotalCash));
  Settings().SetInt("TotalCash", m_seenCash);
  RefreshCash();
}

void StoreManagerAdvance::ShowDialogue(const std::string& msg) { StartCoroutine(Dialogue(msg)); }

// Takes the message by value because the coroutine can outlive the caller's string. The panel is
// fetched again after the wait, as it may have gone in those three seconds.
Routine StoreManagerAdvance::Dialogue(std::string msg) {
  GameObject* panel = _DialoguePanel.Get();
  if (!panel) co_return;
  panel->SetActive(true);
  if (Text* t = panel->GetComponentInChildren<Text>(true)) t->text = msg;
  co_await WaitForSeconds(3.0f);
  if (GameObject* p = _DialoguePanel.Get()) p->SetActive(false);
}

void StoreCamera::Update() {
  GameObject* with = activeWith.Get();
  // Without an `activeWith` object the camera follows `target` all the time.
  Transform* t = with && !with->activeInHierarchy() ? home.Get() : target.Get();
  if (!t) return;
  Transform* me = transform();
  distance = Vector3::Distance(me->position(), t->position());
  float a = Quaternion::Angle(me->rotation(), t->rotation());
  float dt = Time::deltaTime();
  if (distance > 0.01f || std::fabs(a) > 0.1f) {
    // The step is a share of the distance left, so the glide slows as it nears: at dt = 0.02 it
    // covers 4 * 0.02 = 8% of the rest. MoveTowards does not overshoot on a long frame.
    me->set_position(Vector3::MoveTowards(me->position(), t->position(), distance * 4.0f * dt));
    Vector3 from = me->eulerAngles(), to = t->eulerAngles();
    float step = std::fabs(a) * 40.0f * dt;
    // Each axis turns the shorter way round, so 350 to 10 degrees passes through 0 instead of
    // going back 340.
    me->set_eulerAngles({Mathf::MoveTowardsAngle(from.x, to.x, step), Mathf::MoveTowardsAngle(from.y, to.y, step),
                         Mathf::MoveTowardsAngle(from.z, to.z, step)});
  } else {
    // Within 0.01 units and 0.1 degrees the camera snaps into place, which ends a glide that would
    // otherwise keep shrinking its steps.
    me->set_position(t->position());
    me->set_rotation(t->rotation());
  }
}

void CashDisplay::Update() {
  int cash = Settings().GetInt("TotalCash");
  // m_shown starts at -1, so a balance of 0 is still written on the first frame.
  if (cash == m_shown) return;
  m_shown = cash;
  if (auto* t = GetComponent<Text>()) t->text = std::to_string(cash);
}

// Reads the choice once, when the object starts, so a later choice shows on the next start.
void StoreColorSwicter::Start() {
  int s = Settings().GetInt("SelectedPlayer" + std::to_string(CatagoryIndex));
  auto* r = gameObject()->GetComponent<RendererComponent>();
  if (!r || s < 0) return;
  // Colours take precedence. With 2 colours and 4 textures, variant 1 takes colours[1] and variant
  // 3 takes textures[3]; an index past both lists leaves the vehicle as it is.
  if (s < static_cast<int>(colors.size())) {
    if (auto m = r->sharedMaterial()) m->color = colors[static_cast<size_t>(s)];
  } else if (s < static_cast<int>(textures.size())) {
    if (Material* m = r->material()) m->mainTexture = textures[static_cast<size_t>(s)];
  }
}

// Repeats the store entries of RegisterEconomyTypes member for member, so the two lists have to
// change together.
void RegisterStoreTypes() {
  Reflect::Record<_StoreElementProperties>("_StoreElementProperties", [](auto& f) {
    f.Field("_Name", &_StoreElementProperties::_Name);
    f.Field("_Price", &_StoreElementProperties::_Price);
    f.Field("Hp", &_StoreElementProperties::Hp);
    f.Field("Speed", &_StoreElementProperties::Speed);
    f.Field("Weight", &_StoreElementProperties::Weight);
    f.Field("_Object", &_StoreElementProperties::_Object);
  });
  Reflect::Record<_StoreElementCatagories>("_StoreElementCatagories", [](auto& f) {
    f.Field("_Name", &_StoreElementCatagories::_Name);
    f.Field("Elements", &_StoreElementCatagories::Elements);
  });
  Reflect::Component<StoreCamera>("StoreCamera", [](auto& f) {
    f.Field("target", &StoreCamera::target);
    f.Field("home", &StoreCamera::home);
    f.Field("activeWith", &StoreCamera::activeWith);
  });
  Reflect::Component<CashDisplay>("CashDisplay", [](auto&) {});
  Reflect::Component<StoreManagerAdvance>("StoreManagerAdvance", [](auto& f) {
    f.Field("TotalCash", &StoreManagerAdvance::TotalCash);
    f.Field("_PriceText", &StoreManagerAdvance::_PriceText);
    f.Field("btnBuy", &StoreManagerAdvance::btnBuy);
    f.Field("LockImage", &StoreManagerAdvance::LockImage);
    f.Field("BuyImage", &StoreManagerAdvance::BuyImage);
    f.Field("NextImage", &StoreManagerAdvance::NextImage);
    f.Field("_DialoguePanel", &StoreManagerAdvance::_DialoguePanel);
    f.Field("_watchVideo", &StoreManagerAdvance::_watchVideo);
    f.Field("cam", &StoreManagerAdvance::cam);
    f.Field("StoreElements", &StoreManagerAdvance::StoreElements);
    f.Field("GamePlayAvailableButton", &StoreManagerAdvance::GamePlayAvailableButton);
    f.Field("GamePlayNotAvailableButton", &StoreManagerAdvance::GamePlayNotAvailableButton);
    f.Field("GamePlayAvailableButton1", &StoreManagerAdvance::GamePlayAvailableButton1);
    f.Field("GamePlayNotAvailableButton1", &StoreManagerAdvance::GamePlayNotAvailableButton1);
    f.Field("_NameText", &StoreManagerAdvance::_NameText);
    f.Field("_CatagoryNameText", &StoreManagerAdvance::_CatagoryNameText);
    f.Field("HpText", &StoreManagerAdvance::HpText);
    f.Field("SpeedText", &StoreManagerAdvance::SpeedText);
    f.Field("WeightText", &StoreManagerAdvance::WeightText);
    f.Field("BuyText", &StoreManagerAdvance::BuyText);
    f.Method("Next", &StoreManagerAdvance::Next);
    f.Method("Previous", &StoreManagerAdvance::Previous);
    f.Method("Buy", &StoreManagerAdvance::Buy);
    f.Method("CheckEnergy", &StoreManagerAdvance::CheckEnergy);
    f.Method("BackToMenu", &StoreManagerAdvance::BackToMenu);
    f.Method("AddCashWatchVideo", &StoreManagerAdvance::AddCashWatchVideo);
    f.Method("RewardForWatchVideo", &StoreManagerAdvance::RewardForWatchVideo);
  });
  Reflect::Component<StoreColorSwicter>("StoreColorSwicter", [](auto& f) {
    f.Field("textures", &StoreColorSwicter::textures);
    f.Field("colors", &StoreColorSwicter::colors);
    f.Field("CatagoryIndex", &StoreColorSwicter::CatagoryIndex);
  });
}

}  // namespace furrow
