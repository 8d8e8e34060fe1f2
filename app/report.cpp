#include "app/report.h"

#include <cmath>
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
  for (auto it = extra.begin(); it != extra.end(); ++it) r[it.key()] = it.value();
  nlohmann::ordered_json s = nlohmann::ordered_json::object();
  for (const SettingsEntry& e : settings.Keys()) {
    switch (e.type) {
      case SettingType::Int: s[e.key] = e.intValue; break;
      case SettingType::Float:
        if (std::isfinite(e.floatValue)) s[e.key] = e.floatValue;
        else s[e.key] = nullptr;  // JSON has no NaN or infinity
        break;
      case SettingType::String: s[e.key] = e.stringValue; break;
    }
  }
  r["settings"] = s;
  return r;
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
  std::filesystem::rename(tmp, path, ec);
  if (ec) {
    error = "cannot write the report " + path + ": " + ec.message();
    std::filesystem::remove(tmp, ec);
    return false;
  }
  return true;
}

}  // namespace furrow
