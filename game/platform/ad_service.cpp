/*
 * Provides the current ad service: a desktop one that yields no ads, which is the default, or a
 * simulated phone whose ads load and play on timers. A simulated ad moves from Loading to Loaded
 * to Showing to Closed, its callbacks firing on the way, and Destroy can end it at any point. The
 * shared presenter draws the screen; without one, the timing and callbacks still run.
 */
#include "game/platform/ad_service.h"

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace furrow {

namespace {

AdPresenter g_presenter;

class DesktopAds : public IAdService {
 public:
  bool IsPhone() const override { return false; }
  void Initialize(std::function<void()> done) override {
    if (done) done();
  }
  std::shared_ptr<Ad> Load(AdKind, const std::string&, AdCallbacks) override { return nullptr; }
};

// A placeholder ad whose life runs on real time, so it works while the game is paused.
class SimulatedAd : public Ad, public std::enable_shared_from_this<SimulatedAd> {
 public:
  SimulatedAd(AdKind k, AdCallbacks cb, float showSeconds) : m_kind(k), m_cb(std::move(cb)), m_showSeconds(showSeconds) {}
  AdKind kind() const override { return m_kind; }
  bool IsLoaded() const override { return m_state == State::Loaded; }
  bool IsShowing() const override { return m_state == State::Showing; }
  void StartLoading(float seconds) {
    m_state = State::Loading;
    After(seconds, [](SimulatedAd& ad) {
      // Destroy may have come before the timer ran out; the state check then drops the late step,
      // so no callback fires.
      if (ad.m_state != State::Loading) return;
      ad.m_state = State::Loaded;
      if (ad.m_cb.loaded) ad.m_cb.loaded();
    });
  }
  void Show() override {
    if (m_state != State::Loaded) {
      // Of the kinds, only Rewarded reports a show that came too early; the others return
      // silently.
      if (m_kind == AdKind::Rewarded && m_cb.failedToShow) m_cb.failedToShow();
      return;
    }
    m_state = State::Showing;
    if (g_presenter.show) g_presenter.show(m_kind == AdKind::Rewarded ? "Rewarded video" : "Advertisement");
    if (m_cb.opening) m_cb.opening();
    After(m_showSeconds, [](SimulatedAd& ad) {
      if (ad.m_state != State::Showing) return;
      ad.m_state = State::Closed;
      // The screen goes first, then the reward, then the closing notice, so a closed callback can
      // rely on the reward having been given.
      if (g_presenter.hide) g_presenter.hide();
      if ((ad.m_kind == AdKind::Rewarded || ad.m_kind == AdKind::RewardedInterstitial) && ad.m_cb.earnedReward)
        ad.m_cb.earnedReward();
      if (ad.m_cb.closed) ad.m_cb.closed();
    });
  }
  void Destroy() override {
    // Destroying a showing ad hides the screen here, because the pending timer step will find
    // another state and do nothing, giving no reward.
    if (m_state == State::Showing && g_presenter.hide) g_presenter.hide();
    m_state = State::Destroyed;
  }

 private:
  enum class State { Loading, Loaded, Showing, Closed, Destroyed };
  // Runs fn once, in the first frame at or after the due time: 3 seconds asked at 12.0 means 15.0.
  // The task returns false to be called again and true when done.
  void After(float seconds, void (*fn)(SimulatedAd&)) {
    if (!Engine::Current()) return;
    double due = Engine::Get().time().unscaledTime + seconds;
    // A weak pointer lets the ad die when its owner drops it, which cancels the step. The ad must
    // already be held by a shared_ptr, so this cannot be called from the constructor.
    std::weak_ptr<SimulatedAd> weak = shared_from_this();
    Engine::Get().AddFrameTask([weak, due, fn] {
      auto ad = weak.lock();
      if (!ad || !Engine::Current()) return true;
      if (Engine::Get().time().unscaledTime < due) return false;
      fn(*ad);
      return true;
    });
  }
  AdKind m_kind;
  AdCallbacks m_cb;
  float m_showSeconds;
  State m_state = State::Loading;
};

class SimulatedPhoneAds : public IAdService {
 public:
  SimulatedPhoneAds(float load, float show) : m_load(load), m_show(show) {}
  bool IsPhone() const override { return true; }
  void Initialize(std::function<void()> done) override {
    if (done) done();
  }
  std::shared_ptr<Ad> Load(AdKind kind, const std::string& unitId, AdCallbacks callbacks) override {
    if (unitId.empty()) {
      // The failure callback runs before Load returns, so the caller does not have its result yet.
      if (callbacks.failedToLoad) callbacks.failedToLoad();
      return nullptr;
    }
    auto ad = std::make_shared<SimulatedAd>(kind, std::move(callbacks), m_show);
    ad->StartLoading(m_load);
    return ad;
  }

 private:
  float m_load, m_show;
};

std::unique_ptr<IAdService>& Current() {
  static std::unique_ptr<IAdService> s = std::make_unique<DesktopAds>();
  return s;
}

}  // namespace

namespace Ads {
IAdService& Service() { return *Current(); }
void UseDesktop() { Current() = std::make_unique<DesktopAds>(); }
void UseSimulatedPhone(float loadSeconds, float showSeconds) {
  // Ads already handed out keep running, since they hold their own callbacks and timing and do not
  // refer to the service.
  Current() = std::make_unique<SimulatedPhoneAds>(loadSeconds, showSeconds);
}
void SetPresenter(AdPresenter presenter) { g_presenter = std::move(presenter); }
bool IsPhone() { return Current()->IsPhone(); }
}  // namespace Ads

}  // namespace furrow
