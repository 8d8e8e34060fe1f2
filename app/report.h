// The JSON report a run writes at exit (--report FILE).
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace furrow {

class SettingsStore;

struct RunFacts {
  std::string scene;
  long long frames = 0;
  double gameSeconds = 0;
  double realSeconds = 0;
  int errors = 0;
  int warnings = 0;
};

// {"scene", "frames", "game_seconds", "real_seconds", "fps", "errors", "warnings",
//  "settings": {key: value}} plus whatever `extra` holds.
nlohmann::ordered_json MakeReport(const RunFacts& facts, const SettingsStore& settings,
                                  const nlohmann::ordered_json& extra = nlohmann::ordered_json::object());
// False, with the reason, when the report could not be written at `path` (asked before a run,
// so a long run never ends without its report).
bool CanWriteReport(const std::string& path, std::string& error);
// {"median", "p95", "p99"} of frame times in milliseconds (nearest rank; zeros when empty).
nlohmann::ordered_json FrameTimeSummary(std::vector<float> frameMs);
// Writes through a temporary file and a rename, so a reader never sees half a report.
bool WriteReport(const std::string& path, const nlohmann::ordered_json& report, std::string& error);

}  // namespace furrow
