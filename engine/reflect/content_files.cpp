#include "engine/reflect/content_files.h"

#include <cctype>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "engine/core/layers.h"
#include "engine/reflect/codec.h"
#include "engine/reflect/scene_manager.h"

namespace furrow {

namespace fs = std::filesystem;

namespace Content {
namespace {
std::string g_root = "content";
}

void SetRoot(const std::string& dir) { g_root = dir; }
const std::string& Root() { return g_root; }

// Names come from content and the command line; keep them to plain file names so a name can
// never reach outside the content folder.
static bool SafeName(const std::string& name) {
  if (name.empty() || name.size() > 128) return false;
  for (char c : name)
    if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '.')) return false;
  return name.find("..") == std::string::npos;
}

std::string ScenePath(const std::string& name) {
  if (!SafeName(name)) throw LoadError("scene name \"" + name + "\": expected letters, digits, spaces, _ - or .");
  return g_root + "/scenes/" + name + ".json";
}

std::string TemplatePath(const std::string& name) {
  if (!SafeName(name)) throw LoadError("template name \"" + name + "\": expected letters, digits, spaces, _ - or .");
  return g_root + "/templates/" + name + ".json";
}

namespace {
// How deep content may nest: objects in chains of children, and values below the object or
// component that holds them. Checked while parsing, so a file nested thousands deep is refused
// before anything recurses through it.
constexpr int kMaxChildrenDepth = 256;
constexpr int kMaxValueDepth = 64;

// Follows the parser through the document so a fault deep inside can name its JSON path.
struct PathTracker {
  struct Frame {
    bool array;
    std::string key;
    size_t index = 0;
    std::string name;    // the key this container sits under (its array's, for an element)
    int children = 0;    // "children" arrays from the top down to here
    int valueDepth = 0;  // containers below the nearest object or component
  };
  std::vector<Frame> frames;
  std::string file;
  std::string Path() const {
    std::string p;
    for (auto& f : frames) {
      if (f.array) {
        p += '[';  // piece by piece: GCC 12 warns falsely about a concatenated temporary
        p += std::to_string(f.index);
        p += ']';
      } else if (!f.key.empty()) p += (p.empty() ? "" : ".") + f.key;
    }
    return p;
  }
  void ValueDone() {
    if (!frames.empty() && frames.back().array) ++frames.back().index;
  }
  void Open(bool array) {
    std::string where = Path();
    Frame f{array, "", 0, "", 0, 0};
    if (!frames.empty()) {
      const Frame& up = frames.back();
      f.name = up.array ? up.name : up.key;
      f.children = up.children + (array && !up.array && up.key == "children" ? 1 : 0);
      // An element of "objects", "children" or "components", or the "object" of a template,
      // starts counting afresh.
      bool holder = !array && ((up.array && (up.name == "objects" || up.name == "children" || up.name == "components")) ||
                               (!up.array && up.key == "object" && frames.size() == 1));
      f.valueDepth = holder ? 0 : up.valueDepth + 1;
    }
    frames.push_back(f);
    if (frames.back().children > kMaxChildrenDepth)
      throw LoadError(file + ": " + (where.empty() ? "(top)" : where) + ": children nested more than " + std::to_string(kMaxChildrenDepth) +
                      " deep");
    if (frames.back().valueDepth > kMaxValueDepth)
      throw LoadError(file + ": " + (where.empty() ? "(top)" : where) + ": a value nested more than " + std::to_string(kMaxValueDepth) +
                      " deep");
  }
  bool On(nlohmann::detail::parse_event_t ev, const Json& parsed) {
    using E = nlohmann::detail::parse_event_t;
    switch (ev) {
      case E::object_start: Open(false); break;
      case E::array_start: Open(true); break;
      case E::key: if (!frames.empty()) frames.back().key = parsed.get<std::string>(); break;
      case E::object_end:
      case E::array_end:
        if (!frames.empty()) frames.pop_back();
        ValueDone();
        break;
      case E::value: ValueDone(); break;
    }
    return true;
  }
};
}  // namespace

Json ReadJsonFile(const std::string& path, const std::string& displayName) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw LoadError(displayName + ": cannot open " + path);
  std::stringstream ss;
  ss << in.rdbuf();
  std::string text = ss.str();
  PathTracker tracker;
  tracker.file = displayName;
  try {
    return Json::parse(text, [&](int, nlohmann::detail::parse_event_t ev, Json& parsed) { return tracker.On(ev, parsed); });
  } catch (const Json::out_of_range& e) {
    std::string where = tracker.Path();
    throw LoadError(displayName + ": " + (where.empty() ? "(top)" : where) + ": expected a finite number (" + e.what() + ")");
  } catch (const Json::parse_error& e) {
    size_t line = 1, col = 1;
    for (size_t i = 0; i < text.size() && i + 1 < e.byte; ++i) {
      if (text[i] == '\n') {
        ++line;
        col = 1;
      } else {
        ++col;
      }
    }
    throw LoadError(displayName + ": line " + std::to_string(line) + ", column " + std::to_string(col) +
                    ": expected valid JSON (" + e.what() + ")");
  } catch (const Json::exception& e) {
    throw LoadError(displayName + ": expected valid JSON (" + e.what() + ")");
  }
}

void LoadProjectSettings() {
  std::string path = g_root + "/project.json";
  if (!fs::exists(path)) return;
  Json j = ReadJsonFile(path, "project.json");
  LoadContext ctx("project.json");
  if (!j.is_object()) ctx.Fail("expected an object");
  if (j.contains("layers")) {
    LoadContext::PathScope p(ctx, "layers");
    if (!j["layers"].is_object()) ctx.Fail("expected an object of layer number to name");
    for (auto it = j["layers"].begin(); it != j["layers"].end(); ++it) {
      LoadContext::PathScope q(ctx, it.key());
      int n = -1;
      try {
        n = std::stoi(it.key());
      } catch (...) {
      }
      if (n < 0 || n > 31 || !it.value().is_string()) ctx.Fail("expected a layer number 0-31 with a name");
      Layers::SetName(n, it.value().get<std::string>());
    }
  }
  if (j.contains("scenes")) {
    LoadContext::PathScope p(ctx, "scenes");
    std::vector<std::string> names;
    JsonCodec<std::vector<std::string>>::Read(names, j["scenes"], ctx);
    SceneManager::SetBuildOrder(names);
  }
}
}  // namespace Content

}  // namespace furrow
