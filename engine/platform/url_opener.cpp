/*
 * Checks an address and hands it to one of three outlets: an installed handler, the system through
 * SDL, or just the log. The outlet is picked from file-level state on each call, so SetHandler and
 * UseSystemBrowser affect later calls to Open.
 */
#include "engine/platform/url_opener.h"

#include <SDL.h>

#include "engine/core/log.h"

namespace furrow::UrlOpener {

namespace {
std::function<bool(const std::string&)> g_handler;
bool g_system = false;
std::string g_last;
}  // namespace

bool IsSafe(const std::string& url) {
  if (url.size() > 2048) return false;
  if (url.rfind("https://", 0) != 0 && url.rfind("http://", 0) != 0) return false;
  for (unsigned char c : url)
    if (c <= 0x20 || c >= 0x7f || c == '"' || c == '\'' || c == '`' || c == '\\') return false;
  return true;
}

bool Open(const std::string& url) {
  if (!IsSafe(url)) {
    Log::Warning("not opening \"" + url + "\": only plain http and https addresses are opened");
    return false;
  }
  // Recorded before the attempt, so LastOpened also reports an address that then failed to open; a
  // refused one leaves the previous value.
  g_last = url;
  if (g_handler) return g_handler(url);
  if (!g_system) {
    Log::Info("would open " + url);
    return true;
  }
  if (SDL_OpenURL(url.c_str()) != 0) {
    Log::Warning("could not open " + url + ": " + SDL_GetError());
    return false;
  }
  return true;
}

void SetHandler(std::function<bool(const std::string&)> handler) { g_handler = std::move(handler); }
void UseSystemBrowser(bool on) { g_system = on; }
const std::string& LastOpened() { return g_last; }

}  // namespace furrow::UrlOpener
