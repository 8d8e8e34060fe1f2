/*
 * Chooses one folder for the game's files, creates it and gives back its absolute path. The first
 * source that is not empty wins, and its name is kept so that a later failure can say where the
 * path came from. Failures go through one helper that logs the reason, fills the optional error
 * text and yields the empty string callers must test for.
 */
#include "engine/platform/paths.h"

#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "engine/core/log.h"

namespace furrow {

namespace fs = std::filesystem;

namespace {

std::string Env(const char* name) {
  const char* value = std::getenv(name);
  return value != nullptr ? value : "";
}

std::string Fail(const std::string& why, std::string* error) {
  Log::Error("Data folder: " + why);
  if (error != nullptr) *error = why;
  return "";
}

}  // namespace

std::string ResolveDataDir(const std::string& cliValue, std::string* error) {
  fs::path dir;
  std::string source;
  std::string envDir = Env(DataDirEnvVar);
  std::string xdg = Env("XDG_DATA_HOME");
  std::string home = Env("HOME");
  if (!xdg.empty() && !fs::path(xdg).is_absolute()) {
    Log::Warning("Data folder: ignoring XDG_DATA_HOME='" + xdg + "', which is not an absolute path.");
    xdg.clear();
  }
  if (!cliValue.empty()) {
    dir = cliValue;
    source = "the command line";
  } else if (!envDir.empty()) {
    dir = envDir;
    source = DataDirEnvVar;
  } else if (!xdg.empty()) {
    dir = fs::path(xdg) / "furrow";
    source = "XDG_DATA_HOME";
  } else if (!home.empty()) {
    dir = fs::path(home) / ".local" / "share" / "furrow";
    source = "HOME";
  } else {
    return Fail(std::string("no folder given: none of the command line, ") + DataDirEnvVar +
                    ", XDG_DATA_HOME or HOME is set.",
                error);
  }

  std::error_code ec;
  fs::path absolute = fs::absolute(dir, ec);
  if (ec) return Fail("cannot make '" + dir.string() + "' (from " + source + ") absolute: " + ec.message(), error);
  dir = absolute.lexically_normal();
  // "/data/saves/" has an empty filename, so its parent, "/data/saves", is taken. The root has no
  // filename either and must stay as it is.
  if (!dir.has_filename() && dir != dir.root_path()) dir = dir.parent_path();  // drop a trailing '/'

  // A folder that already exists also makes this return false, so only ec tells a failure.
  fs::create_directories(dir, ec);
  if (ec) return Fail("cannot create '" + dir.string() + "' (from " + source + "): " + ec.message(), error);
  if (!fs::is_directory(dir, ec))
    return Fail("'" + dir.string() + "' (from " + source + ") exists and is not a folder.", error);
  return dir.string();
}

}  // namespace furrow
