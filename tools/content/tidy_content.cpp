// Lays out the content files (scenes, templates, project settings) in one hand-editable way:
// a value stays on one line when it fits in 120 columns, otherwise its members go one per
// line. One object, row or field per line keeps a change to the farm a change of one line.
//
//   furrow_tidy_content DIR            rewrites every .json under DIR that is laid out otherwise
//   furrow_tidy_content --check DIR    lists those files and fails, changing nothing
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

namespace {

using Json = nlohmann::ordered_json;
namespace fs = std::filesystem;

constexpr size_t kWidth = 120;
constexpr size_t kStep = 2;

std::string OneLine(const Json& v) {
  if (v.is_object()) {
    if (v.empty()) return "{}";
    std::string s = "{";
    for (auto it = v.begin(); it != v.end(); ++it)
      s += (it == v.begin() ? "" : ", ") + Json(it.key()).dump() + ": " + OneLine(it.value());
    return s + "}";
  }
  if (v.is_array()) {
    if (v.empty()) return "[]";
    std::string s = "[";
    for (size_t i = 0; i < v.size(); ++i) s += (i ? ", " : "") + OneLine(v[i]);
    return s + "]";
  }
  return v.dump();
}

// `column`: where the value starts; `indent`: the indent of the line it starts on.
std::string Layout(const Json& v, size_t column, size_t indent) {
  std::string one = OneLine(v);
  // A closing comma may follow the value, hence the one column of room.
  if (!v.is_structured() || v.empty() || column + one.size() + 1 <= kWidth) return one;
  std::string pad(indent + kStep, ' ');
  std::string s;
  if (v.is_object()) {
    s = "{\n";
    for (auto it = v.begin(); it != v.end(); ++it) {
      std::string key = Json(it.key()).dump() + ": ";
      s += pad + key + Layout(it.value(), pad.size() + key.size(), pad.size());
      s += std::next(it) == v.end() ? "\n" : ",\n";
    }
    return s + std::string(indent, ' ') + "}";
  }
  s = "[\n";
  for (size_t i = 0; i < v.size(); ++i) {
    s += pad + Layout(v[i], pad.size(), pad.size());
    s += i + 1 == v.size() ? "\n" : ",\n";
  }
  return s + std::string(indent, ' ') + "]";
}

int Usage() {
  std::cerr << "usage: furrow_tidy_content [--check] CONTENT_DIR\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  bool check = false;
  std::string dir;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--check") check = true;
    else if (dir.empty() && !a.empty() && a[0] != '-') dir = a;
    else return Usage();
  }
  if (dir.empty()) return Usage();
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) {
    std::cerr << dir << ": not a folder\n";
    return 2;
  }
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(dir))
    if (e.is_regular_file() && e.path().extension() == ".json") files.push_back(e.path());
  std::sort(files.begin(), files.end());
  int untidy = 0, broken = 0;
  for (const fs::path& p : files) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    std::string text = ss.str();
    Json j;
    try {
      j = Json::parse(text);
    } catch (const Json::exception& e) {
      std::cerr << p.string() << ": not valid JSON (" << e.what() << ")\n";
      ++broken;
      continue;
    }
    std::string tidy = Layout(j, 0, 0) + "\n";
    if (tidy == text) continue;
    ++untidy;
    if (check) {
      std::cerr << p.string() << ": laid out otherwise than furrow_tidy_content writes it\n";
      continue;
    }
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << tidy;
    if (!out) {
      std::cerr << p.string() << ": cannot write\n";
      ++broken;
    }
  }
  if (check && untidy)
    std::cerr << untidy << " content file(s) to tidy: run build/furrow_tidy_content " << dir << "\n";
  return broken || (check && untidy) ? 1 : 0;
}
