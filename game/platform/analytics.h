// The analytics service: named events with one integer parameter, kept as one JSON line per
// event in the data folder's event log.
#pragma once

#include <string>

namespace furrow {

namespace Analytics {
// Opens (appends to) the event log; until then events are counted but not kept.
bool Open(const std::string& path);
void Close();
bool IsReady();
// The service's dependency check; calls back with true when everything it needs is there.
void CheckAndFixDependencies(void (*done)(bool available, const std::string& status));
void LogEvent(const std::string& name, const std::string& parameter, int value);
// Events logged in this run, newest last (for tests and the run report).
int EventCount();
std::string LastEvent();
bool Logged(const std::string& name);
}  // namespace Analytics

}  // namespace furrow
