/*
 * Counts events in memory and, while a log file is open, appends each one to it as a line of JSON.
 * Opening and closing touch only the log's own state, so the count, the last name and the set of
 * names seen carry on across a reopened log.
 */
#include "game/platform/analytics.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <set>

#include <nlohmann/json.hpp>

#include "engine/core/log.h"

namespace furrow::Analytics {

namespace {
std::FILE* g_file = nullptr;
std::string g_path;
int g_count = 0;
std::string g_last;
std::set<std::string> g_names;
}  // namespace

bool Open(const std::string& path) {
  // The current log goes first, even when the new path then fails to open, and that leaves no log
  // at all.
  Close();
  g_file = std::fopen(path.c_str(), "ab");
  if (!g_file) {
    Log::Error("analytics: cannot open the event log " + path + "; events are not kept");
    return false;
  }
  g_path = path;
  return true;
}

void Close() {
  if (g_file) std::fclose(g_file);
  g_file = nullptr;
}

bool IsReady() { return g_file != nullptr; }

void CheckAndFixDependencies(void (*done)(bool, const std::string&)) {
  // The local log needs nothing but its file.
  if (done) done(g_file != nullptr, g_file ? "Available" : "Unavailable: no event log");
}

void LogEvent(const std::string& name, const std::string& parameter, int value) {
  ++g_count;
  g_last = name;
  g_names.insert(name);
  // The tallies above come first so that events logged without a file still show up in EventCount
  // and Logged.
  if (!g_file) return;
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  char stamp[32];
  std::tm tm{};
  gmtime_r(&t, &tm);
  std::strftime(stamp, sizeof stamp, "%Y-%m-%dT%H:%M:%SZ", &tm);
  nlohmann::json line = {{"time", stamp}, {"event", name}, {"parameter", parameter}, {"value", value}};
  // Replacing invalid UTF-8 matters: in its strict mode dump would throw on a bad byte in a name.
  std::string text = line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n";
  std::fwrite(text.data(), 1, text.size(), g_file);
  std::fflush(g_file);  // one line per event survives a crash
}

int EventCount() { return g_count; }
std::string LastEvent() { return g_last; }
bool Logged(const std::string& name) { return g_names.count(name) > 0; }

}  // namespace furrow::Analytics
