// Where content lives (scenes/ and templates/ under one root folder), reading its JSON
// files with errors that name the file, the line or the JSON path, and project.json.
#pragma once

#include <string>

#include "engine/reflect/types.h"

namespace furrow {

namespace Content {
// The folder that holds scenes/ and templates/ (set once by the app).
void SetRoot(const std::string& dir);
const std::string& Root();
// The file of a scene or template; LoadError for a name that is not a plain file name.
std::string ScenePath(const std::string& name);
std::string TemplatePath(const std::string& name);
// Reads and parses a JSON file; LoadError on a missing file or a syntax error (with line).
Json ReadJsonFile(const std::string& path, const std::string& displayName);
// Applies content/project.json (layer names, the scenes' build order) when it exists.
void LoadProjectSettings();
}  // namespace Content

}  // namespace furrow
