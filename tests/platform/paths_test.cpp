/*
 * Checks which folder is picked for the game's data and what is reported when none can be had.
 * Each case sets the command-line value and three environment variables, calls ResolveDataDir once
 * and compares the returned path and error text. Good cases must also leave a real directory
 * behind, while failing ones must return an empty path.
 */
#include "engine/platform/paths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "tests/platform/test_support.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;
using testing::ScopedEnv;
using testing::TempDir;
using testing::WriteFile;

// Inputs are written with "@" for the scratch folder; nullopt leaves a variable unset.
struct Case {
  const char* name;
  const char* cli;
  std::optional<std::string> furrowEnv, xdg, home;
  const char* expected;
};

// Unset, empty and unmarked values pass through unchanged, which keeps "relative/xdg" relative.
// With root "/tmp/r", "@/env" becomes "/tmp/r/env".
std::optional<std::string> Under(const std::string& root, const std::optional<std::string>& v) {
  if (!v || v->empty() || (*v)[0] != '@') return v;
  return root + v->substr(1);
}

TEST(ResolveDataDir, PicksTheFirstGivenSourceAndCreatesIt) {
  const Case cases[] = {
      {"the command line wins", "@/cli", "@/env", "@/xdg", "@/home", "@/cli"},
      {"then the environment variable", "", "@/env", "@/xdg", "@/home", "@/env"},
      {"then XDG_DATA_HOME", "", std::nullopt, "@/xdg", "@/home", "@/xdg/furrow"},
      {"then HOME", "", std::nullopt, std::nullopt, "@/home", "@/home/.local/share/furrow"},
      {"empty variables count as unset", "", "", "", "@/home", "@/home/.local/share/furrow"},
      {"a relative XDG_DATA_HOME is ignored", "", std::nullopt, "relative/xdg", "@/home",
       "@/home/.local/share/furrow"},
      {"deep folders are created, the path is tidied", "@/a/b/../c/d/", std::nullopt, std::nullopt, "@/home",
       "@/a/c/d"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A new root for each case, so a folder created by one cannot satisfy the directory check of
    // the next.
    TempDir root;
    const std::string r = root.Path().string();
    ScopedEnv env(DataDirEnvVar, Under(r, c.furrowEnv));
    ScopedEnv xdg("XDG_DATA_HOME", Under(r, c.xdg));
    ScopedEnv home("HOME", Under(r, c.home));
    std::string error;
    // Dereferencing is fine here because Under gives nullopt only for nullopt, and it is handed a
    // real string.
    std::string dir = ResolveDataDir(*Under(r, std::string(c.cli)), &error);
    EXPECT_EQ(dir, *Under(r, std::string(c.expected)));
    EXPECT_TRUE(error.empty()) << error;
    EXPECT_TRUE(fs::is_directory(dir));
  }
}

TEST(ResolveDataDir, ReportsAFolderItCannotHave) {
  TempDir root;
  const std::string file = root.File("a-file");
  WriteFile(file, "x");
  struct Failure {
    const char* name;
    std::string cli;
    std::optional<std::string> home;
    std::string mentioned;
  };
  // The first two cases also offer a usable HOME. The empty result shows that a bad command-line
  // folder is an error and is not passed over for the next source.
  const Failure cases[] = {
      {"a file in the way", file, root.Path().string(), file},
      {"a file as a parent", file + "/sub", root.Path().string(), file},
      {"nowhere to look", "", std::nullopt, "HOME"},
  };
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedEnv env(DataDirEnvVar, std::nullopt);
    ScopedEnv xdg("XDG_DATA_HOME", std::nullopt);
    ScopedEnv home("HOME", c.home);
    std::string error;
    EXPECT_EQ(ResolveDataDir(c.cli, &error), "");
    EXPECT_NE(error.find(c.mentioned), std::string::npos) << error;
  }
}

}  // namespace
}  // namespace furrow
