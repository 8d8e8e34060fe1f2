// The JSON save store over the settings store: records, lists and arrays as JSON text under
// a key. `dataName` picks the key of the next call.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/platform/settings_store.h"
#include "engine/reflect/registry.h"

namespace furrow {

class DataHandler {
 public:
  static inline std::string dataName = "data";

  // One record or value.
  template <class T>
  static void Save(const T& obj) {
    Settings().SetString(dataName, Dump(Reflect::RecordToJson(obj)));
  }
  // A list or an array: {"_list": [...]}.
  template <class T>
  static void Save(const std::vector<T>& obj) {
    Json j = Json::object();
    j["_list"] = Reflect::RecordToJson(obj);
    Settings().SetString(dataName, Dump(j));
  }

  // Nothing when the key is absent, empty, or not a T (the fault goes to the log).
  template <class T>
  static std::optional<T> Get() {
    std::string text = Settings().GetString(dataName);
    if (text.empty()) return std::nullopt;
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded()) {
      Log::Error("saved \"" + dataName + "\" is not valid JSON; it was left as it is");
      return std::nullopt;
    }
    T v{};
    try {
      Reflect::RecordFromJson(v, j, "saved \"" + dataName + "\"");
    } catch (const LoadError& e) {
      Log::Error(e.what());
      return std::nullopt;
    }
    return v;
  }

  template <class T>
  static std::vector<T> GetList() {
    return GetWrapped<T>();
  }
  template <class T>
  static std::vector<T> GetArray() {
    return GetWrapped<T>();
  }

 private:
  static std::string Dump(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }
  template <class T>
  static std::vector<T> GetWrapped() {
    std::string text = Settings().GetString(dataName);
    Json j = Json::parse(text, nullptr, false);
    if (j.is_discarded() || !j.is_object() || !j.contains("_list")) {
      Log::Error("saved \"" + dataName + "\" is not a list; it was left as it is");
      return {};
    }
    std::vector<T> v;
    try {
      Reflect::RecordFromJson(v, j["_list"], "saved \"" + dataName + "\"._list");
    } catch (const LoadError& e) {
      Log::Error(e.what());
      return {};
    }
    return v;
  }
};

}  // namespace furrow
