// A download over plain HTTP that never blocks the frame: the socket is non-blocking and the
// request moves on only when Poll is called (once a frame). It is capped in size and in time.
// Addresses are numeric (IPv4) or "localhost"; names are not looked up, since a lookup would
// block. Not available in the browser build (the request fails at once with a message).
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace furrow {

class WebRequest {
 public:
  enum class State { Running, Done, Failed };

  // Starts a GET of `url` ("http://host[:port]/path"). Check state() for an immediate failure.
  static std::unique_ptr<WebRequest> Get(const std::string& url, size_t maxBytes, double timeoutSeconds);
  ~WebRequest();
  WebRequest(const WebRequest&) = delete;
  WebRequest& operator=(const WebRequest&) = delete;

  // Moves the request on without waiting; returns the state afterwards.
  State Poll();
  State state() const { return m_state; }
  const std::string& error() const { return m_error; }
  int status() const { return m_status; }
  // The response body (once Done).
  const std::vector<uint8_t>& body() const { return m_body; }

 private:
  WebRequest() = default;
  void Fail(const std::string& why);
  bool ParseHead();

  State m_state = State::Running;
  std::string m_error;
  int m_fd = -1;
  bool m_connected = false;
  std::string m_request;
  size_t m_sent = 0;
  std::vector<uint8_t> m_raw;
  std::vector<uint8_t> m_body;
  bool m_headDone = false;
  size_t m_headEnd = 0;
  long long m_length = -1;
  int m_status = 0;
  size_t m_maxBytes = 0;
  std::chrono::steady_clock::time_point m_deadline;
};

}  // namespace furrow
