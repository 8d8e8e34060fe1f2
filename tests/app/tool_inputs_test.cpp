// The test tools' own inputs: input scripts and the report path are checked like any other
// outside data.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/input_script.h"
#include "app/report.h"
#include "engine/platform/settings_store.h"

using namespace furrow;

namespace {
// Wipes the folder before making it again, so files left by an earlier run cannot sway the
// existence checks. Two tests sharing a name would delete each other's files.
std::string Scratch(const std::string& name) {
  auto p = std::filesystem::path(testing::TempDir()) / ("furrow_tools_" + name);
  std::filesystem::remove_all(p);
  std::filesystem::create_directories(p);
  return p.string();
}

// The command goes through the shell, which handles the variable prefix and the redirection.
// Arguments and log path are pasted in unquoted, so they must hold no spaces or shell characters.
// A shell that did not exit normally gives -1, which matches no expected code.
int RunGame(const std::string& args, const std::string& log) {
  std::string cmd = "SDL_AUDIODRIVER=dummy " + std::string(FURROW_BINARY) + " " + args + " >" + log + " 2>&1";
  int rc = std::system(cmd.c_str());
  return WIFEXITED(rc) ? WEXITSTATUS(rc) : -1;
}

// A log that cannot be opened reads as empty text, so the searches in it fail the test.
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TEST(InputScriptFile, EndlessSourcesFoldersAndHugeFilesAreRefused) {
  std::string dir = Scratch("script");
  {
    std::ofstream big(dir + "/big.txt");
    std::string line = "1 key Up\n";
    // n counts the bytes before each 9-byte line, so the last line written crosses the limit. With
    // 1024 KiB (1048576 bytes) that is 116509 lines, or 1048581 bytes.
    for (size_t n = 0; n <= InputScript::MaxBytes; n += line.size()) big << line;
  }
  struct Case {
    std::string path, error;
  } cases[] = {
      {"/dev/zero", "is larger than 1024 KiB"},
      {dir, "is a folder, not a file"},
      {dir + "/big.txt", "is larger than 1024 KiB"},
      {dir + "/missing.txt", "cannot read the input script"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    InputScript s;
    std::string error;
    EXPECT_FALSE(s.Load(c.path, error));
    EXPECT_NE(error.find(c.error), std::string::npos) << error;
  }
  // The real binary says so and stops before it starts.
  EXPECT_EQ(RunGame("--headless --data-dir " + dir + "/data --frames 1 --input-script /dev/zero", dir + "/log"), 2);
  EXPECT_NE(Read(dir + "/log").find("larger than"), std::string::npos) << Read(dir + "/log");
}

TEST(ReportFile, AnUnwritableReportIsRefusedBeforeTheRun) {
  std::string dir = Scratch("report");
  struct Case {
    std::string report, said;
  } cases[] = {
      {dir + "/no/such/folder/r.json", "cannot write the report " + dir + "/no/such/folder/r.json"},
      {dir, "it is a folder"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.report);
    // Each case must start without the data folder, or one made by the previous case would fail
    // the check below.
    std::filesystem::remove_all(dir + "/data");
    EXPECT_EQ(RunGame("--headless --data-dir " + dir + "/data --frames 100000 --report " + c.report, dir + "/log"), 2);
    EXPECT_NE(Read(dir + "/log").find(c.said), std::string::npos) << Read(dir + "/log");
    EXPECT_FALSE(std::filesystem::exists(dir + "/data")) << "refused before the run touched anything";
  }
  std::string error;
  EXPECT_TRUE(CanWriteReport(dir + "/r.json", error)) << error;
  EXPECT_FALSE(std::filesystem::exists(dir + "/r.json.tmp")) << "the probe leaves nothing behind";
}

TEST(ReportFile, ListsEveryStoredKeyInOrderWithItsValue) {
  SettingsStore store;
  for (int i = 0; i < 2000; ++i) {
    std::string key = "k";
    key += std::to_string(i);
    store.SetInt(key, i);
  }
  store.SetFloat("f", 1.5f);
  store.SetFloat("inf", 1.0f / 0.0f);
  store.SetString("s", "text");
  // ordered_json keeps insertion order, so the loop below sees the order MakeReport wrote, not a
  // sorting done by the JSON type.
  nlohmann::ordered_json r = MakeReport(RunFacts{}, store);
  const auto& settings = r["settings"];
  ASSERT_EQ(settings.size(), 2003u);
  std::string last;
  for (auto it = settings.begin(); it != settings.end(); ++it) {
    // Keys compare as text, so "k10" comes before "k2". Strictly less also rules out duplicates.
    EXPECT_LT(last, it.key());
    last = it.key();
  }
  EXPECT_EQ(settings["k1234"], 1234);
  EXPECT_EQ(settings["f"], 1.5);
  // Checked before dump(), which would itself write infinity as null: the report must already hold
  // null here.
  EXPECT_TRUE(settings["inf"].is_null());
  EXPECT_EQ(settings["s"], "text");
  EXPECT_EQ(nlohmann::json::parse(r.dump())["settings"]["k7"], 7) << "it reads back as JSON";
}
