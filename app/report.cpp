/*
 * Builds a run's results as one ordered JSON object and puts it on disk. The run's figures come
 * first, then the caller's extra keys, then the stored settings; frame times are condensed
 * separately into percentiles. The early check and the final write use the same ".tmp" name beside
 * the target, so the check tries the very file the write will open. Both return false with a
 * message in `error` on failure.
 */
#include "app/report.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "engine/platform/settings_store.h"

namespace furrow {

nlohmann::ordered_json MakeReport(const RunFacts& f, const SettingsStore& settings, const nlohmann::ordered_json& extra) {
  nlohmann::ordered_json r;
  r["scene"] = f.scene;
  r["frames"] = f.frames;
  r["game_seconds"] = f.gameSeconds;
  r["real_seconds"] = f.realSeconds;
  r["fps"] = f.realSeconds > 0 ? static_cast<double>(f.frames) / f.realSeconds : 0.0;
  r["errors"] = f.errors;
  r["warnings"] = f.warnings;
  // An extra key that matches one above replaces its value but keeps its place; an extra
  // "settings" is itself replaced below.
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  // The keys come sorted and unique, so each goes straight onto the end of the object (the
  // ordered object's own insert searches every key already in it).
  nlohmann::ordered_json s = nlohmann::ordered_json::object();
  // The ordered object derives from a vector of pairs, so this reference appends without a lookup;
  // a duplicate key would stay in twice.
  auto& rows = static_cast<std::vector<std::pair<const std::string, nlohmann::ordered_json>>&>(
      s.get_ref<nlohmann::ordered_json::object_t&>());
  std::vector<SettingsEntry> entries = settings.Keys();
  rows.reserve(entries.size());
  for (SettingsEntry& e : entries) {
    nlohmann::ordered_json v;
    switch (e.type) {
      case SettingType::Int: v = e.intValue; break;
      case SettingType::Float:
        if (std::isfinite(e.floatValue)) v = e.floatValue;
        else v = nullptr;  // JSON has no NaN or infinity
        break;
      case SettingType::String: v = std::move(e.stringValue); break;
    }
    rows.emplace_back(std::move(e.key), std::move(v));
  }
  r["settings"] = s;
  return r;
}

bool CanWriteReport(const std::string& path, std::string& error) {
  std::error_code ec;
  // The probe below touches only the neighbouring ".tmp" file, so it would not notice that the
  // target is a folder.
  if (std::filesystem::is_directory(path, ec)) {
    error = "cannot write the report " + path + ": it is a folder";
    return false;
  }
  std::string tmp = path + ".tmp";
  bool existed = std::filesystem::exists(tmp, ec);
  {
    // Append mode leaves the contents of an existing file alone.
    std::ofstream probe(tmp, std::ios::binary | std::ios::app);
    if (!probe) {
      error = "cannot write the report " + path + ": " + std::strerror(errno);
      return false;
    }
  }
  if (!existed) std::filesystem::remove(tmp, ec);
  return true;
}

nlohmann::ordered_json FrameTimeSummary(std::vector<float> ms) {
  // NaN has to go before the sort, since it breaks the ordering std::sort relies on.
  ms.erase(std::remove_if(ms.begin(), ms.end(), [](float v) { return !std::isfinite(v) || v < 0.0f; }), ms.end());
  std::sort(ms.begin(), ms.end());
  // Nearest rank: the smallest time that at least p of the frames do not exceed.
  auto at = [&](double p) -> double {
    if (ms.empty()) return 0.0;
    // With 10 frames, p = 0.95 gives ceil(9.5) = 10, the last element; p = 0.5 gives rank 5, index
    // 4.
    size_t rank = static_cast<size_t>(std::ceil(p * static_cast<double>(ms.size())));
    return ms[std::min(ms.size(), std::max<size_t>(rank, 1)) - 1];
  };
  nlohmann::ordered_json out;
  out["median"] = at(0.5);
  out["p95"] = at(0.95);
  out["p99"] = at(0.99);
  return out;
}

bool WriteReport(const std::string& path, const nlohmann::ordered_json& report, std::string& error) {
  std::string tmp = path + ".tmp";
  {
    std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
    if (!out) {
      error = "cannot write the report " + path;
      return false;
    }
    // Replace bad UTF-8 in stored strings instead of failing the whole report.
    out << report.dump(2, ' ', false, nlohmann::ordered_json::error_handler_t::replace) << "\n";
    if (!out.good()) {
      error = "cannot write the report " + path;
      return false;
    }
  }
  std::error_code ec;
  // The inner block has closed the stream by now, so the text is flushed before the file takes its
  // final name.
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot write the report " + path + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace furrow
