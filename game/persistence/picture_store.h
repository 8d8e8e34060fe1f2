// The stored picture: kept as PNG bytes under "text" and loaded when its scene starts, which
// also fetches a new one when the setting "PictureUrl" holds an address (fetchImage; ImageUrl
// when the setting is empty).
// The download runs a little each frame; a failed, oversized, late or non-PNG download leaves
// the stored picture as it was.
#pragma once

#include <memory>
#include <string>

#include "engine/core/engine.h"

namespace furrow {

class Texture2D;
class WebRequest;
class RawImage;

class data : public Behaviour {
 public:
  std::shared_ptr<Texture2D> T;
  std::string ImageUrl;
  // Where the picture shows (optional).
  Ref<Component> target;
  size_t maxBytes = 2 * 1024 * 1024;
  double timeoutSeconds = 10;
  static constexpr int kMaxSide = 4096;

  data();
  ~data() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void fetchImage();
  bool isFetching() const { return m_request != nullptr; }
  // Why the last download was refused ("" after a good one).
  const std::string& lastError() const { return m_error; }
  // True when `bytes` are a PNG whose sides are within kMaxSide.
  static bool IsAcceptablePng(const std::vector<uint8_t>& bytes);

 private:
  void Finish();
  void Show();
  std::unique_ptr<WebRequest> m_request;
  std::string m_error;
};

// Registers the picture download component (data) with reflection.
void RegisterPictureStoreTypes();

}  // namespace furrow
