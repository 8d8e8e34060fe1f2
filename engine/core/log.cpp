/*
 * Sends each line to stderr if its level reaches the threshold, then to every registered sink
 * whatever its level. Ids come from a rising counter, so a removed sink's id is not handed out
 * again.
 */
#include "engine/core/log.h"

#include <cstdio>
#include <utility>
#include <vector>

namespace furrow::Log {

namespace {
struct SinkEntry {
  int id;
  Sink sink;
};
std::vector<SinkEntry>& Sinks() {
  static std::vector<SinkEntry> sinks;
  return sinks;
}
int g_nextId = 1;
LogLevel g_stderrLevel = LogLevel::Info;
}  // namespace

void Write(LogLevel level, const std::string& text) {
  if (level >= g_stderrLevel) {
    const char* tag = level == LogLevel::Error ? "error" : (level == LogLevel::Warning ? "warning" : "info");
    std::fprintf(stderr, "[%s] %s\n", tag, text.c_str());
  }
  // Copy so a sink may remove itself while we walk.
  auto sinks = Sinks();
  // The walk uses the copy, so a sink added during it first hears the next line, and one removed
  // during it still gets this one.
  for (auto& s : sinks) s.sink(level, text);
}

void Info(const std::string& text) { Write(LogLevel::Info, text); }
void Warning(const std::string& text) { Write(LogLevel::Warning, text); }
void Error(const std::string& text) { Write(LogLevel::Error, text); }

int AddSink(Sink sink) {
  int id = g_nextId++;
  Sinks().push_back({id, std::move(sink)});
  return id;
}

void RemoveSink(int id) {
  auto& s = Sinks();
  for (auto it = s.begin(); it != s.end(); ++it)
    if (it->id == id) {
      s.erase(it);
      return;
    }
}

void SetStderrLevel(LogLevel level) { g_stderrLevel = level; }

}  // namespace furrow::Log
