// Reads the source tree: the engine names no farming and includes no game header, and the
// game's folders include each other without circles (a folder that another one builds on
// does not reach back into it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

const fs::path kRoot = FURROW_SOURCE_DIR;

struct SourceLine {
  std::string file;  // relative to the source root
  int number;
  std::string text;
};

// Every line of the C++ files under `dir`.
std::vector<SourceLine> LinesUnder(const std::string& dir) {
  std::vector<SourceLine> out;
  std::vector<fs::path> files;
  for (auto& e : fs::recursive_directory_iterator(kRoot / dir)) {
    std::string ext = e.path().extension().string();
    if (e.is_regular_file() && (ext == ".h" || ext == ".cpp" || ext == ".txt")) files.push_back(e.path());
  }
  std::sort(files.begin(), files.end());
  for (const fs::path& p : files) {
    std::ifstream in(p);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) out.push_back({fs::relative(p, kRoot).string(), ++n, line});
  }
  return out;
}

std::string Lower(std::string s) {
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}

TEST(Layering, EngineNamesNoFarming) {
  const char* words[] = {"tractor", "barn", "silo", "bale", "fence", "crop", "diesel", "horn"};
  std::string found;
  for (const SourceLine& l : LinesUnder("engine")) {
    std::string low = Lower(l.text);
    for (const char* w : words)
      if (low.find(w) != std::string::npos) found += l.file + ":" + std::to_string(l.number) + " (" + w + ")\n";
  }
  EXPECT_TRUE(found.empty()) << "game words in engine/ (the game's art and names belong in game/):\n" << found;
}

TEST(Layering, EngineIncludesNoGameHeader) {
  std::string found;
  for (const SourceLine& l : LinesUnder("engine"))
    if (l.text.find("#include \"game/") != std::string::npos) found += l.file + ":" + std::to_string(l.number) + "\n";
  EXPECT_TRUE(found.empty()) << "engine files that include a game header:\n" << found;
}

TEST(Layering, GameFoldersIncludeEachOtherWithoutCircles) {
  // folder -> folder it includes -> one line that does it
  std::map<std::string, std::map<std::string, std::string>> uses;
  const std::regex include(R"(#include "game/([A-Za-z_]+)/)");
  for (const SourceLine& l : LinesUnder("game")) {
    fs::path rel = fs::path(l.file).lexically_relative("game");
    if (std::distance(rel.begin(), rel.end()) < 2) continue;  // files at game/ itself gather every folder
    std::string from = rel.begin()->string();
    std::smatch m;
    if (std::regex_search(l.text, m, include) && m[1] != from)
      uses[from].try_emplace(m[1], l.file + ":" + std::to_string(l.number));
  }
  // A depth-first walk; reaching a folder still on the path closes a circle.
  std::vector<std::string> path;
  std::set<std::string> done;
  std::string circles;
  std::function<void(const std::string&)> visit = [&](const std::string& folder) {
    auto on = std::find(path.begin(), path.end(), folder);
    if (on != path.end()) {
      std::string c;
      for (auto it = on; it != path.end(); ++it) {
        const std::string& next = it + 1 == path.end() ? folder : *(it + 1);
        c += "  " + *it + " -> " + next + " (" + uses[*it][next] + ")\n";
      }
      circles += "a circle:\n" + c;
      return;
    }
    if (done.count(folder)) return;
    path.push_back(folder);
    for (auto& [next, where] : uses[folder]) visit(next);
    path.pop_back();
    done.insert(folder);
  };
  for (auto& [folder, targets] : uses) visit(folder);
  EXPECT_TRUE(circles.empty()) << "game folders that include each other in a circle; a contract in "
                                  "game/controls/interfaces.h or a callback breaks one:\n"
                               << circles;
}

}  // namespace
