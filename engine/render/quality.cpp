/*
 * Holds the settings of the drawing tiers, turns the stored choice into a tier and back into text,
 * and moves the automatic tier by measured frame times. AddFrame gathers kWindow usable frames,
 * takes their median and compares it with the slow and fast limits; between the two the tier
 * stays. A step changes the tier by one and then skips a window of frames, as Reset does, which
 * also forgets the measured costs and the blocks.
 */
#include "engine/render/quality.h"

#include <algorithm>
#include <cmath>

namespace furrow {

const char* QualityTierName(QualityTier tier) {
  switch (tier) {
    case QualityTier::Low: return "low";
    case QualityTier::Medium: return "medium";
    case QualityTier::High: return "high";
  }
  return "high";
}

RenderQuality QualityOf(QualityTier tier) {
  RenderQuality q;
  switch (tier) {
    case QualityTier::Low:
      q.sceneScale = 0.4f;
      q.maxScenePixels = 512 * 288;
      q.shadows = false;
      q.vertexLighting = true;
      q.drawDistance = 160.0f;
      q.minCasterSize = 1000.0f;
      q.coarseScale = 1.0f;
      break;
    case QualityTier::Medium:
      q.sceneScale = 0.75f;
      q.maxScenePixels = 960 * 540;
      q.shadows = true;
      q.shadowResolution = 1024;
      q.shadowOneTap = true;
      q.drawDistance = 260.0f;
      q.minCasterSize = 1.5f;
      q.coarseScale = 1.0f;
      break;
    case QualityTier::High:
      break;
  }
  return q;
}

QualityChoice QualityChoice::Parse(const std::string& text) {
  QualityChoice c;
  if (text == "low") c = {false, QualityTier::Low};
  else if (text == "medium") c = {false, QualityTier::Medium};
  else if (text == "high") c = {false, QualityTier::High};
  return c;
}

std::string QualityChoice::Name() const { return automatic ? "auto" : QualityTierName(tier); }

QualityTier AutoQuality::StartTier(bool softwareRenderer) {
  return softwareRenderer ? QualityTier::Low : QualityTier::High;
}

void AutoQuality::Reset(QualityTier start) {
  m_tier = start;
  m_window.clear();
  m_settle = kWindow;
  for (int& b : m_upBlocked) b = 0;
  for (float& c : m_upCost) c = 0;
  m_beforeTier = -1;
}

bool AutoQuality::AddFrame(float ms) {
  // Blocks run down on every call, also for frames that are skipped below, so a block of kWindow *
  // 20 lasts 1800 calls.
  for (int& b : m_upBlocked) b = std::max(0, b - 1);
  if (m_settle > 0) {
    --m_settle;  // frames right after a change (new buffers, new shaders) say little
    return false;
  }
  if (!std::isfinite(ms) || ms < 0.0f) return false;
  // A frame longer than a second is a pause or a load, not the tier's cost.
  if (ms > 1000.0f) return false;
  m_window.push_back(ms);
  if (static_cast<int>(m_window.size()) < kWindow) return false;
  std::vector<float> w = m_window;
  m_window.clear();
  // The median, index 45 of 90, is not dragged up by a few long frames as a mean would be;
  // nth_element puts it in place without sorting the rest.
  std::nth_element(w.begin(), w.begin() + w.size() / 2, w.end());
  const float typical = w[w.size() / 2];
  const int t = static_cast<int>(m_tier);
  // The first window after a step tells what the two tiers cost against each other.
  if (m_beforeTier >= 0 && m_before > 0.0f && typical > 0.0f) {
    // After a step from low at 10 ms to medium at 22 ms, t is 1 and m_upCost[0] becomes 2.2. The
    // next line stores the same kind of ratio after a step down.
    if (m_beforeTier == t - 1) m_upCost[t - 1] = typical / m_before;
    if (m_beforeTier == t + 1) m_upCost[t] = m_before / typical;
  }
  m_beforeTier = -1;
  int next = t;
  if (typical > kSlowMs && t > 0) {
    next = t - 1;
    // This tier was too slow: leave it alone for a good while.
    m_upBlocked[t] = kWindow * 20;
  } else if (typical < kFastMs && t < 2 && m_upBlocked[t + 1] == 0) {
    // With the guess of 2.5 a step up needs a median of at most about 14.3 ms (35.7 / 2.5), which
    // is stricter than kFastMs at about 18.2 ms.
    const float upCost = m_upCost[t] > 0.0f ? m_upCost[t] : kUpCostGuess;
    if (typical * upCost <= kSlowMs) next = t + 1;
  }
  if (next == t) return false;
  m_before = typical;
  m_beforeTier = t;
  m_tier = static_cast<QualityTier>(next);
  m_settle = kWindow;
  return true;
}

}  // namespace furrow
