/*
 * Describes the economy's classes to the reflection registry by pairing a string with each listed
 * field, method and enum value. RegisterEconomyTypes goes from energy through the store, the wheel
 * and the rewards to the daily prizes, with the store's records ahead of the component that holds
 * them. The strings matter at run time: CallByName in scene_calls.cpp finds a component by its
 * registered type name and then calls a method by its registered name, so a string can change only
 * together with the callers that spell it out.
 */
#include "game/economy/register_economy.h"

#include "engine/reflect/registry.h"
#include "engine/render/render_codecs.h"
#include "engine/ui/button.h"
#include "engine/ui/image.h"
#include "engine/ui/text.h"
#include "game/economy/daily_reward.h"
#include "game/economy/energy.h"
#include "game/economy/fortune_wheel.h"
#include "game/economy/reward_manager.h"
#include "game/economy/store_manager_advance.h"

namespace furrow {

// The callbacks capture nothing and take `f` as auto&, so one list of members can serve whatever
// visitor the registry passes in.
void RegisterEconomyTypes() {
  // RewardManager::Reward also calls GainEnergy directly when an energy video pays out, so both
  // ways in run the same code.
  Reflect::Component<Energy>("Energy", [](auto& f) {
    f.Field("energyText", &Energy::energyText);
    f.Field("energyRemainingText", &Energy::energyRemainingText);
    f.Field("useEnergy", &Energy::useEnergy);
    f.Field("Bars", &Energy::Bars);
    f.Method("GainEnergy", &Energy::GainEnergy);
    f.Method("Save", &Energy::Save);
    f.Method("Load", &Energy::Load);
  });
  // One variant of the catalogue. ShowStoreElement hands the transform of _Object to the store
  // camera as its target.
  Reflect::Record<_StoreElementProperties>("_StoreElementProperties", [](auto& f) {
    f.Field("_Name", &_StoreElementProperties::_Name);
    f.Field("_Price", &_StoreElementProperties::_Price);
    f.Field("Hp", &_StoreElementProperties::Hp);
    f.Field("Speed", &_StoreElementProperties::Speed);
    f.Field("Weight", &_StoreElementProperties::Weight);
    f.Field("_Object", &_StoreElementProperties::_Object);
  });
  // Elements nests the record above. The positions of a category and of a variant in these lists
  // form the ownership key (see LockKey), so reordering the catalogue attaches saved ownership to
  // different variants.
  Reflect::Record<_StoreElementCatagories>("_StoreElementCatagories", [](auto& f) {
    f.Field("_Name", &_StoreElementCatagories::_Name);
    f.Field("Elements", &_StoreElementCatagories::Elements);
  });
  // The public `distance` is not listed because Update recomputes it on each frame that has a
  // destination.
  Reflect::Component<StoreCamera>("StoreCamera", [](auto& f) {
    f.Field("target", &StoreCamera::target);
    f.Field("home", &StoreCamera::home);
    f.Field("activeWith", &StoreCamera::activeWith);
  });
  // Nothing to list: the cash comes from the settings and the Text from the component's own
  // object.
  Reflect::Component<CashDisplay>("CashDisplay", [](auto&) {});
  // _TotalCash, Index, CatagoryIndex and isBuy are public but not listed, being run-time state:
  // Start loads the cash, and browsing begins at variant 0 of category 0.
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
    // Two pairs of opposites: CheckEnergy shows one side of each pair and hides the other. A
    // reference left empty is skipped.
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
    // The methods listed take no arguments, which suits Reflect::CallMethod as CallByName uses it,
    // with just an object and a name. ShowDialogue needs a message and is not among them.
    f.Method("Next", &StoreManagerAdvance::Next);
    f.Method("Previous", &StoreManagerAdvance::Previous);
    f.Method("Buy", &StoreManagerAdvance::Buy);
    f.Method("CheckEnergy", &StoreManagerAdvance::CheckEnergy);
    f.Method("BackToMenu", &StoreManagerAdvance::BackToMenu);
    f.Method("AddCashWatchVideo", &StoreManagerAdvance::AddCashWatchVideo);
    f.Method("RewardForWatchVideo", &StoreManagerAdvance::RewardForWatchVideo);
  });
  // CatagoryIndex has to equal the category's position in StoreElements, since Start builds its
  // settings key from it: 1 reads "SelectedPlayer1". Both lists are indexed by the variant number.
  Reflect::Component<StoreColorSwicter>("StoreColorSwicter", [](auto& f) {
    f.Field("textures", &StoreColorSwicter::textures);
    f.Field("colors", &StoreColorSwicter::colors);
    f.Field("CatagoryIndex", &StoreColorSwicter::CatagoryIndex);
  });
  using W = FortuneWheelManager;
  // The numbers run from 0 to 8 without a gap and have to agree with the enumerators of
  // RewardEnum, so a new kind of reward needs an entry here too.
  Reflect::Enum<W::RewardEnum>("RewardEnum", {{"None", 0}, {"Gold", 1}, {"Life", 2}, {"Energy", 3}, {"Gem1", 4},
                                              {"Gem2", 5}, {"Gem3", 6}, {"Gem4", 7}, {"Money", 8}});
  // Registered under its short name, without the enclosing class, so the name has to stay distinct
  // from other records.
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
  // `value` is not listed: RewardManager::Reward sets it to 2 in code just before it calls
  // ClaimReward for a doubled spin.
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
  // Has no members to list; the entry just makes the type known by name.
  Reflect::Component<Stopper>("Stopper", [](auto&) {});
  Reflect::Component<SpinWheelTimed>("SpinWheelTimed", [](auto& f) {
    f.Field("txt_timer", &SpinWheelTimed::txt_timer);
    f.Field("RewardButton", &SpinWheelTimed::RewardButton);
    f.Field("time", &SpinWheelTimed::time);
    f.Method("GetReward", &SpinWheelTimed::GetReward);
  });
  // myRewardType is not listed, as it is set by an offer and cleared by its payout.
  Reflect::Component<RewardManager>("RewardManager", [](auto& f) { f.Method("Reward", &RewardManager::Reward); });
  // Just the ButtonClick methods are listed. Their shorter namesakes, such as DoubleDailyReward,
  // record the offer without going on to a video or a payout.
  Reflect::Component<RewardedVideoManager>("RewardedVideoManager", [](auto& f) {
    f.Method("DoubleDailyRewardButtonClick", &RewardedVideoManager::DoubleDailyRewardButtonClick);
    f.Method("DoubleLevelRewardButtonClick", &RewardedVideoManager::DoubleLevelRewardButtonClick);
    f.Method("DoubleSpinWheelRewardButtonClick", &RewardedVideoManager::DoubleSpinWheelRewardButtonClick);
    f.Method("FreeCashRewardButtonClick", &RewardedVideoManager::FreeCashRewardButtonClick);
    f.Method("EnergyRewardButtonClick", &RewardedVideoManager::EnergyRewardButtonClick);
  });
  // ClaimReward adds its 100 cash on each call; the test for a pending offer sits in
  // RewardManager::Reward.
  Reflect::Component<FreeCoins>("FreeCoins", [](auto& f) {
    f.Field("RewardPanel", &FreeCoins::RewardPanel);
    f.Field("totalCash", &FreeCoins::totalCash);
    f.Method("ClaimReward", &FreeCoins::ClaimReward);
  });
  // multiplier and isReadyToClaim are not listed; RewardManager::Reward works on them directly
  // through Instance.
  Reflect::Component<DailyReward>("DailyReward", [](auto& f) {
    f.Field("Prizes", &DailyReward::Prizes);
    f.Field("DayCells", &DailyReward::DayCells);
    f.Field("DayTexts", &DailyReward::DayTexts);
    f.Field("ClaimButton", &DailyReward::ClaimButton);
    f.Field("DoubleButton", &DailyReward::DoubleButton);
    f.Field("StatusText", &DailyReward::StatusText);
    f.Field("Panel", &DailyReward::Panel);
    f.Method("Claim", &DailyReward::Claim);
    f.Method("Open", &DailyReward::Open);
    f.Method("Close", &DailyReward::Close);
  });
}

}  // namespace furrow
