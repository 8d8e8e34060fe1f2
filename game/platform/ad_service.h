// The mobile ad service the game talks to, with two implementations: the desktop one (no ads
// at all) and a simulated phone one that shows a placeholder full-screen ad with the real
// service's callbacks and delays.
#pragma once

#include <functional>
#include <memory>
#include <string>

namespace furrow {

enum class AdKind { Banner, Interstitial, Rewarded, RewardedInterstitial };

struct AdCallbacks {
  std::function<void()> loaded, failedToLoad, opening, failedToShow, closed, leavingApplication, earnedReward;
};

class Ad {
 public:
  virtual ~Ad() = default;
  virtual AdKind kind() const = 0;
  virtual bool IsLoaded() const = 0;
  // On screen right now.
  virtual bool IsShowing() const = 0;
  virtual void Show() = 0;
  virtual void Destroy() = 0;
};

class IAdService {
 public:
  virtual ~IAdService() = default;
  // Ads exist only on phones; elsewhere every placement does nothing.
  virtual bool IsPhone() const = 0;
  virtual void Initialize(std::function<void()> done) = 0;
  virtual std::shared_ptr<Ad> Load(AdKind kind, const std::string& unitId, AdCallbacks callbacks) = 0;
};

// Shows or hides the placeholder ad screen (set by whoever owns the interface).
struct AdPresenter {
  std::function<void(const std::string& title)> show;
  std::function<void()> hide;
};

namespace Ads {
// The service in use: desktop until the app picks the simulated phone (--platform phone).
IAdService& Service();
void UseDesktop();
// `loadSeconds` and `showSeconds` are real-time delays of the simulated ad.
void UseSimulatedPhone(float loadSeconds = 1.5f, float showSeconds = 3.0f);
void SetPresenter(AdPresenter presenter);
bool IsPhone();
}  // namespace Ads

}  // namespace furrow
