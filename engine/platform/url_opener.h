// Opens a web page (an app-store entry) in the platform's browser or store. Only plain http
// and https addresses are passed on; anything else is refused with a message.
#pragma once

#include <functional>
#include <string>

namespace furrow::UrlOpener {

// True when `url` is an http(s) address without spaces or control characters.
bool IsSafe(const std::string& url);
// Opens `url` through the handler; false when it is refused or cannot be opened.
bool Open(const std::string& url);
// The handler that does the opening: by default the system's (windowed runs) or none.
void SetHandler(std::function<bool(const std::string&)> handler);
// Lets the default handler use the system's browser (the windowed game turns it on).
void UseSystemBrowser(bool on);
// The last address passed on (for tests and logs).
const std::string& LastOpened();

}  // namespace furrow::UrlOpener
