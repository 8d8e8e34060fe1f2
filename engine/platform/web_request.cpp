/*
 * Downloads one http address over a non-blocking socket, without a thread. Get parses the address,
 * starts the connection and prepares the request; repeated Poll calls then connect, send, receive
 * and check the reply, returning whenever the socket would block. Progress lives in the members
 * between calls, and every error goes through Fail, which ends the request for good.
 */
#include "engine/platform/web_request.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef __EMSCRIPTEN__
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace furrow {

namespace {
struct Url {
  std::string host, path;
  int port = 80;
};

bool ParseUrl(const std::string& url, Url& out, std::string& why) {
  const std::string scheme = "http://";
  if (url.rfind(scheme, 0) != 0) {
    why = "only http:// addresses can be downloaded";
    return false;
  }
  std::string rest = url.substr(scheme.size());
  size_t slash = rest.find('/');
  std::string hostPort = rest.substr(0, slash);
  out.path = slash == std::string::npos ? "/" : rest.substr(slash);
  // The path is pasted into the request line, where a space or line break would end it early.
  for (unsigned char c : out.path)
    if (c <= 0x20 || c >= 0x7f) {
      why = "the address holds spaces or control characters";
      return false;
    }
  size_t colon = hostPort.find(':');
  out.host = hostPort.substr(0, colon);
  if (colon != std::string::npos) {
    std::string p = hostPort.substr(colon + 1);
    // At most five digits, so std::stoi cannot overflow or throw; the range check below then
    // catches values such as 0 and 70000.
    if (p.empty() || p.size() > 5 || p.find_first_not_of("0123456789") != std::string::npos) {
      why = "the address has a bad port";
      return false;
    }
    out.port = std::stoi(p);
    if (out.port < 1 || out.port > 65535) {
      why = "the address has a bad port";
      return false;
    }
  }
  if (out.host == "localhost") out.host = "127.0.0.1";
  if (out.host.empty()) {
    why = "the address has no host";
    return false;
  }
  return true;
}
}  // namespace

std::unique_ptr<WebRequest> WebRequest::Get(const std::string& url, size_t maxBytes, double timeoutSeconds) {
  std::unique_ptr<WebRequest> r(new WebRequest());
  r->m_maxBytes = maxBytes;
  // One deadline covers connecting, sending and receiving together. It is tested when Poll is
  // called, so nothing times out between calls.
  r->m_deadline = std::chrono::steady_clock::now() +
                  std::chrono::duration_cast<std::chrono::steady_clock::duration>(std::chrono::duration<double>(timeoutSeconds));
  Url u;
  std::string why;
  if (!ParseUrl(url, u, why)) {
    // Errors are reported through the returned object, already in the Failed state, and not by a
    // null pointer.
    r->Fail(why);
    return r;
  }
#ifdef __EMSCRIPTEN__
  r->Fail("downloads are not available in the browser build");
#else
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_port = htons(static_cast<uint16_t>(u.port));
  if (inet_pton(AF_INET, u.host.c_str(), &addr.sin_addr) != 1) {
    r->Fail("the host must be a numeric address (names are not looked up): " + u.host);
    return r;
  }
  r->m_fd = socket(AF_INET, SOCK_STREAM, 0);
  if (r->m_fd < 0) {
    r->Fail(std::string("no socket: ") + std::strerror(errno));
    return r;
  }
  // Must come before connect, which then reports EINPROGRESS instead of waiting; Poll's send and
  // recv rely on it too.
  fcntl(r->m_fd, F_SETFL, fcntl(r->m_fd, F_GETFL, 0) | O_NONBLOCK);
  if (connect(r->m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 && errno != EINPROGRESS) {
    r->Fail(std::string("cannot connect: ") + std::strerror(errno));
    return r;
  }
  // HTTP/1.0 with "Connection: close" lets the end of the connection mark the end of the body, so
  // Poll needs no chunked decoding.
  r->m_request = "GET " + u.path + " HTTP/1.0\r\nHost: " + u.host + "\r\nConnection: close\r\n\r\n";
#endif
  return r;
}

WebRequest::~WebRequest() {
#ifndef __EMSCRIPTEN__
  if (m_fd >= 0) close(m_fd);
#endif
}

void WebRequest::Fail(const std::string& why) {
  m_state = State::Failed;
  m_error = why;
  m_body.clear();
#ifndef __EMSCRIPTEN__
  if (m_fd >= 0) close(m_fd);
#endif
  // Marks the socket as closed, so the destructor does not close the descriptor a second time.
  m_fd = -1;
}

// False means either that more bytes are needed or that the reply was rejected; callers tell them
// apart by whether m_state is still Running.
bool WebRequest::ParseHead() {
  static const char kEnd[] = "\r\n\r\n";
  auto it = std::search(m_raw.begin(), m_raw.end(), kEnd, kEnd + 4);
  if (it == m_raw.end()) {
    if (m_raw.size() > 16384) Fail("the reply's header is too long");
    return false;
  }
  // Points just past the blank line: for "HTTP/1.0 200 OK" the match is at 15 and the body starts
  // at 19.
  m_headEnd = static_cast<size_t>(it - m_raw.begin()) + 4;
  std::string head(m_raw.begin(), it);
  int major = 0, minor = 0;
  if (std::sscanf(head.c_str(), "HTTP/%d.%d %d", &major, &minor, &m_status) != 3) {
    Fail("the reply is not HTTP");
    return false;
  }
  // Content-Length, if given, must fit under the cap.
  std::string lower = head;
  for (char& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  // The leading line break ties the match to the start of a header line; the 17 added below is the
  // length of this search text.
  size_t at = lower.find("\r\ncontent-length:");
  if (at != std::string::npos) {
    long long n = std::atoll(lower.c_str() + at + 17);
    if (n < 0 || static_cast<unsigned long long>(n) > m_maxBytes) {
      Fail("the picture is larger than " + std::to_string(m_maxBytes) + " bytes");
      return false;
    }
    m_length = n;
  }
  m_headDone = true;
  return true;
}

WebRequest::State WebRequest::Poll() {
  if (m_state != State::Running) return m_state;
#ifdef __EMSCRIPTEN__
  return m_state;
#else
  if (std::chrono::steady_clock::now() > m_deadline) {
    Fail("the download took too long");
    return m_state;
  }
  if (!m_connected) {
    int err = 0;
    socklen_t len = sizeof err;
    // A refused or failed connection shows in SO_ERROR; a made one has a peer.
    if (getsockopt(m_fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || (err != 0 && err != EINPROGRESS)) {
      Fail(std::string("cannot connect: ") + std::strerror(err ? err : errno));
      return m_state;
    }
    sockaddr_in peer{};
    socklen_t plen = sizeof peer;
    if (getpeername(m_fd, reinterpret_cast<sockaddr*>(&peer), &plen) != 0) return m_state;  // still connecting
    m_connected = true;
  }
  // m_sent survives between calls, so a partly sent request resumes where it stopped.
  while (m_sent < m_request.size()) {
    ssize_t n = send(m_fd, m_request.data() + m_sent, m_request.size() - m_sent, MSG_NOSIGNAL);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return m_state;
      Fail(std::string("cannot send the request: ") + std::strerror(errno));
      return m_state;
    }
    m_sent += static_cast<size_t>(n);
  }
  uint8_t buf[16384];
  for (;;) {
    ssize_t n = recv(m_fd, buf, sizeof buf, 0);
    if (n < 0) {
      if (errno == EAGAIN || errno == EWOULDBLOCK) return m_state;
      Fail(std::string("the download broke off: ") + std::strerror(errno));
      return m_state;
    }
    if (n == 0) break;  // the server closed: the reply is complete
    m_raw.insert(m_raw.end(), buf, buf + n);
    if (!m_headDone && !ParseHead()) {
      if (m_state != State::Running) return m_state;
      continue;
    }
    // Counts body bytes only, and also stops a reply that gave no Content-Length.
    if (m_raw.size() - m_headEnd > m_maxBytes) {
      Fail("the picture is larger than " + std::to_string(m_maxBytes) + " bytes");
      return m_state;
    }
  }
  // Reached once the server has closed; a missing header can no longer arrive, so "not yet"
  // becomes a failure.
  if (!m_headDone && !ParseHead()) {
    if (m_state == State::Running) Fail("the reply ended before its header");
    return m_state;
  }
  m_body.assign(m_raw.begin() + static_cast<long>(m_headEnd), m_raw.end());
  // A negative m_length skips this comparison; otherwise the body must match the announced size
  // exactly.
  if (m_length >= 0 && static_cast<long long>(m_body.size()) != m_length) {
    Fail("the download ended early");
    return m_state;
  }
  // Anything but 200 fails, redirects included, since they are not followed.
  if (m_status != 200) {
    int s = m_status;
    Fail("the server answered " + std::to_string(s));
    m_status = s;
    return m_state;
  }
  close(m_fd);
  m_fd = -1;
  m_state = State::Done;
  return m_state;
#endif
}

}  // namespace furrow
