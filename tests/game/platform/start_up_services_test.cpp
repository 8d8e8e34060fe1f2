/*
 * Checks the privacy notice and the picture download, the latter over real sockets against a small
 * HTTP server on this machine. The download tests store a URL in the settings, create a fetcher,
 * start it and run engine frames until it ends, while the server answers from its own thread. The
 * stored bytes are read back through DataHandler, which shows whether a failed download left the
 * earlier picture alone.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "engine/platform/settings_store.h"
#include "engine/render/texture.h"
#include "settings_fixture.h"
#include "game/persistence/data_handler.h"
#include "game/persistence/picture_store.h"
#include "game/platform/privacy_policy.h"
#include "game/register.h"

using namespace furrow;

namespace {
// A one-reply-per-connection HTTP server on the loopback address, run by a thread of the test.
class LoopbackServer {
 public:
  std::string reply;     // bytes sent back to each request
  bool silent = false;   // accept and never answer
  explicit LoopbackServer(std::string r, bool quiet = false) : reply(std::move(r)), silent(quiet) {
    m_fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // The port is still zero here, so the system picks a free one and getsockname reads it back;
    // no fixed port can collide with another program.
    bind(m_fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t len = sizeof a;
    getsockname(m_fd, reinterpret_cast<sockaddr*>(&a), &len);
    port = ntohs(a.sin_port);
    listen(m_fd, 4);
    // The socket already listens, so a client that connects before the thread reaches accept waits
    // in the queue.
    m_thread = std::thread([this] { Serve(); });
  }
  // The flag goes first, since a silent connection ends only when it sees it. On Linux, shutdown
  // wakes a thread blocked in accept, which then returns on the error. The join is needed because
  // the thread uses this object's members.
  ~LoopbackServer() {
    m_stop = true;
    shutdown(m_fd, SHUT_RDWR);
    close(m_fd);
    m_thread.join();
  }
  std::string Url(const std::string& path = "/picture.png") const {
    return "http://127.0.0.1:" + std::to_string(port) + path;
  }
  int port = 0;

 private:
  void Serve() {
    while (!m_stop) {
      int c = accept(m_fd, nullptr, nullptr);
      if (c < 0) return;
      std::string got;
      char buf[1024];
      while (got.find("\r\n\r\n") == std::string::npos) {
        ssize_t n = recv(c, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
      }
      if (silent) {
        while (!m_stop) std::this_thread::sleep_for(std::chrono::milliseconds(5));
      } else {
        // If the client has hung up, for instance at its size cap, MSG_NOSIGNAL makes send return
        // an error instead of raising SIGPIPE, which would end the test process.
        send(c, reply.data(), reply.size(), MSG_NOSIGNAL);
      }
      // Closing is the only end mark for a reply without a length, and it is what cuts short the
      // one that promises 5000 bytes.
      close(c);
    }
  }
  int m_fd = -1;
  std::atomic<bool> m_stop{false};
  std::thread m_thread;
};

// The length is taken from the body, so it is right by construction; cases that need it missing or
// wrong write their headers by hand.
std::string Http(const std::string& status, const std::string& body, const std::string& extra = "") {
  return "HTTP/1.0 " + status + "\r\nContent-Type: image/png\r\n" + extra + "Content-Length: " +
         std::to_string(body.size()) + "\r\n\r\n" + body;
}

std::string PngOf(int w, int h, Color c) {
  Texture2D t(w, h, c);
  auto bytes = t.EncodeToPNG();
  return std::string(bytes.begin(), bytes.end());
}

class StartUp : public test::SettingsTest {
 protected:
  data* MakeFetcher() {
    auto* go = new GameObject("Picture");
    auto* d = go->AddComponent<data>();
    // One second lets the silent server's case end well within the five that Finish allows, and
    // the cap of 65536 bytes lies below the 71680 of the oversized reply.
    d->timeoutSeconds = 1.0;
    d->maxBytes = 64 * 1024;
    // The stored picture, if there is one, is loaded by the end of this frame, so callers can
    // check T at once.
    engine.Frame(0.02f);
    return d;
  }
  // Runs frames (real time passes) until the download has ended, at most five seconds.
  void Finish(data* d) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (d->isFetching() && std::chrono::steady_clock::now() < until) {
      engine.Frame(0.02f);
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
  }
  // Leaves dataName on "text", the key the picture is kept under; an absent key gives an empty
  // list.
  std::vector<uint8_t> Stored() {
    DataHandler::dataName = "text";
    return settings.HasKey("text") ? DataHandler::GetArray<uint8_t>() : std::vector<uint8_t>{};
  }
};
}  // namespace

TEST_F(StartUp, PrivacyNoticeShowsUntilAcceptedOnce) {
  auto* panel = new GameObject("PrivacyPanel");
  panel->AddComponent<PrivacyPolicy>();
  EXPECT_TRUE(panel->activeSelf());
  panel->GetComponent<PrivacyPolicy>()->OnClickAccept();
  EXPECT_FALSE(panel->activeSelf());
  EXPECT_EQ(settings.GetInt("Privacy"), 1);
  // The next start of the scene (or of the game) does not show it again.
  auto* again = new GameObject("PrivacyPanel");
  again->AddComponent<PrivacyPolicy>();
  EXPECT_FALSE(again->activeSelf());
}

TEST_F(StartUp, AGoodPictureIsStoredAndLoadedOnTheNextStart) {
  LoopbackServer server(Http("200 OK", PngOf(3, 2, Color{1, 0, 0, 1})));
  settings.SetString("PictureUrl", server.Url());
  data* d = MakeFetcher();
  d->fetchImage();
  Finish(d);
  ASSERT_EQ(d->lastError(), "");
  ASSERT_TRUE(d->T);
  EXPECT_EQ(d->T->width(), 3);
  EXPECT_TRUE(data::IsAcceptablePng(Stored()));
  // This fetcher never calls fetchImage, so its picture can only come from the store.
  data* next = MakeFetcher();
  ASSERT_TRUE(next->T) << "the stored picture comes back when the scene starts";
  EXPECT_EQ(next->T->height(), 2);
}

TEST_F(StartUp, ABadDownloadLeavesTheStoredPicture) {
  std::string good = PngOf(2, 2, Color{0, 1, 0, 1});
  std::string huge(70 * 1024, 'x');
  struct Case {
    const char* what;
    std::string reply;
    bool silent;
  };
  // The first 20 bytes of a real PNG reach past its 8-byte signature into the header chunk, so a
  // check of the signature alone would accept the junk. The oversized body comes with and without
  // a length, so the cap has to hold for the bytes received too.
  std::vector<Case> cases = {
      {"not a picture", Http("200 OK", "<html>hello</html>"), false},
      {"a PNG signature over junk", Http("200 OK", good.substr(0, 20) + std::string(40, 'j')), false},
      {"larger than the cap", Http("200 OK", huge), false},
      {"a cap broken without a length", "HTTP/1.0 200 OK\r\n\r\n" + huge, false},
      {"an error page", Http("404 Not Found", good), false},
      {"a server that never answers", "", true},
      {"a reply cut short", "HTTP/1.0 200 OK\r\nContent-Length: 5000\r\n\r\n" + good, false},
  };
  // A picture is already stored.
  DataHandler::dataName = "text";
  DataHandler::Save(std::vector<uint8_t>(good.begin(), good.end()));
  const std::vector<uint8_t> before = Stored();
  for (const Case& c : cases) {
    LoopbackServer server(c.reply, c.silent);
    settings.SetString("PictureUrl", server.Url());
    data* d = MakeFetcher();
    d->fetchImage();
    Finish(d);
    EXPECT_FALSE(d->isFetching()) << c.what << ": the download ends";
    EXPECT_NE(d->lastError(), "") << c.what;
    EXPECT_EQ(Stored(), before) << c.what;
  }
  // These need no server: two schemes other than plain http, a name under the reserved .invalid
  // domain, a port above 65535, and a port where nothing is expected to listen.
  for (const char* url : {"https://127.0.0.1/x.png", "ftp://127.0.0.1/x", "http://example.invalid/x.png",
                          "http://127.0.0.1:99999/x", "http://127.0.0.1:1/x.png"}) {
    settings.SetString("PictureUrl", url);
    data* d = MakeFetcher();
    d->fetchImage();
    Finish(d);
    EXPECT_NE(d->lastError(), "") << url;
    EXPECT_EQ(Stored(), before) << url;
  }
}
