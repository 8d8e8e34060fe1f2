/*
 * Keeps one PNG picture in the settings store and shows it as a texture, with downloads to replace
 * it. Start begins a download if an address is set, then loads the stored bytes; Update polls the
 * request and hands a completed one to Finish, which checks, decodes, stores and shows the
 * picture. A stored picture is replaced only after both the header check and the decode succeed.
 */
#include "game/persistence/picture_store.h"

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/platform/web_request.h"
#include "engine/reflect/registry.h"
#include "engine/render/texture.h"
#include "engine/ui/raw_image.h"
#include "game/persistence/data_handler.h"

namespace furrow {

namespace {
uint32_t BigEndian(const std::vector<uint8_t>& b, size_t at) {
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | uint32_t(b[at + 3]);
}
}  // namespace

bool data::IsAcceptablePng(const std::vector<uint8_t>& b) {
  static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  // 33 bytes are the signature (8) and the whole first chunk: length 4, type 4, data 13, checksum
  // 4. This keeps the reads below, up to byte 23, in range.
  if (b.size() < 33 || !std::equal(kSignature, kSignature + 8, b.begin())) return false;
  // The first chunk is the header with the picture's width and height.
  if (b[12] != 'I' || b[13] != 'H' || b[14] != 'D' || b[15] != 'R') return false;
  // The sides are stored high byte first: 00 00 04 00 reads as 1024. A side of 4096 passes, 0 or
  // 4097 does not.
  uint32_t w = BigEndian(b, 16), h = BigEndian(b, 20);
  return w >= 1 && h >= 1 && w <= kMaxSide && h <= kMaxSide;
}

data::data() = default;
data::~data() = default;

void data::Start() {
  // A picture address in the settings is fetched once a start, in the background.
  if (!Settings().GetString("PictureUrl").empty()) fetchImage();
  if (!Settings().HasKey("text")) return;
  DataHandler::dataName = "text";
  std::vector<uint8_t> bytes = DataHandler::GetArray<uint8_t>();
  auto t = std::make_shared<Texture2D>(1, 1, Color::white());
  if (IsAcceptablePng(bytes) && t->LoadImage(bytes)) {
    T = t;
    Show();
  } else {
    Log::Warning("the stored picture could not be read; it is left as it is");
  }
}

void data::fetchImage() {
  if (m_request) return;  // one download at a time
  std::string url = Settings().GetString("PictureUrl");
  if (url.empty()) url = ImageUrl;
  if (url.empty()) {
    m_error = "no picture address is set";
    return;
  }
  m_request = WebRequest::Get(url, maxBytes, timeoutSeconds);
  // A request that failed at once is reported here instead of waiting for the next Update.
  if (m_request->state() == WebRequest::State::Failed) Finish();
}

void data::Update() {
  if (!m_request) return;
  if (m_request->Poll() != WebRequest::State::Running) Finish();
}

void data::OnDestroy() { m_request.reset(); }

void data::Finish() {
  // Moving the request out first clears m_request on every path, so another fetch can start
  // afterwards.
  std::unique_ptr<WebRequest> r = std::move(m_request);
  if (r->state() == WebRequest::State::Failed) {
    m_error = r->error();
  } else if (!IsAcceptablePng(r->body())) {
    m_error = "the download is not a PNG picture of at most " + std::to_string(kMaxSide) + " pixels a side";
  } else {
    auto t = std::make_shared<Texture2D>(1, 1, Color::white());
    if (!t->LoadImage(r->body())) {
      m_error = "the PNG picture is damaged";
    } else {
      m_error.clear();
      T = t;
      // The key is shared by all users of DataHandler, so it is set right before the save.
      DataHandler::dataName = "text";
      DataHandler::Save(T->EncodeToPNG());
      Show();
      return;
    }
  }
  Log::Warning("picture not downloaded: " + m_error + "; the stored picture stays");
}

void data::Show() {
  if (auto* raw = dynamic_cast<RawImage*>(target.Get())) {
    raw->texture = T;
    raw->gameObject()->SetActive(true);
  }
}

void RegisterPictureStoreTypes() {
  Reflect::Component<data>("data", [](auto& f) {
    f.Field("ImageUrl", &data::ImageUrl);
    f.Field("target", &data::target);
    f.Method("fetchImage", &data::fetchImage);
  });
}

}  // namespace furrow
