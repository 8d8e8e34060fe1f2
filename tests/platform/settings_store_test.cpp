/*
 * Checks the key-value settings store against real files: values go in, the store is flushed or
 * closed, and a reopened store must give the same values back. Most tests use a fixture whose
 * store is already open on a scratch file. The others prepare the file themselves, by cutting,
 * patching or replacing it, before they open it. Full disks are imitated with a process limit on
 * file size, and killed games and read-only folders with child processes. Logged messages are
 * captured and counted, since what gets reported, and how often, is part of the tested behaviour.
 */
#include "engine/platform/settings_store.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/platform/test_support.h"

namespace furrow {
namespace {

namespace fs = std::filesystem;
using testing::LogCapture;
using testing::ReadFile;
using testing::TempDir;
using testing::WriteFile;

// Comparing bits tells -0.0f from 0.0f, which == takes for equal.
std::uint32_t Bits(float f) {
  std::uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

// "f" and 3 give "f3".
std::string Numbered(const char* prefix, std::size_t n) {
  std::string s = prefix;
  s += std::to_string(n);
  return s;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// Replaces the only occurrence of `from` in the file by `to` (same length), as someone editing
// the file by hand would. SQLite's file format keeps a row's key, type and value bytes side
// by side, so a distinctive key finds its row.
::testing::AssertionResult PatchOnce(const std::string& path, const std::string& from, const std::string& to) {
  std::string bytes = ReadFile(path);
  std::size_t at = bytes.find(from);
  if (at == std::string::npos) return ::testing::AssertionFailure() << "pattern not found in " << path;
  // The search restarts one byte on, so overlapping matches count too. With two matches it would
  // be unclear which row gets changed.
  if (bytes.find(from, at + 1) != std::string::npos) return ::testing::AssertionFailure() << "pattern not unique";
  // A replacement of another length would shift the bytes behind it, and SQLite finds pages and
  // rows by their offsets.
  bytes.replace(at, from.size(), to);
  WriteFile(path, bytes);
  return ::testing::AssertionSuccess();
}

// Gives the full paths of store files that were set aside. Journals renamed along with them are
// left out, so one damaged store counts as one.
std::vector<std::string> DamagedFilesIn(const fs::path& dir) {
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(dir)) {
    std::string name = e.path().filename().string();
    // The size test comes first because size() - 4 would wrap around for a shorter name.
    bool journal = name.size() > 4 && (name.compare(name.size() - 4, 4, "-wal") == 0 ||
                                       name.compare(name.size() - 4, 4, "-shm") == 0);
    // rfind from position 0 can match only at the start, which makes this a prefix test.
    if (name.rfind("settings.db.damaged-", 0) == 0 && !journal) out.push_back(e.path().string());
  }
  return out;
}

class SettingsStoreTest : public ::testing::Test {
 protected:
  // A fatal failure here keeps the test body from running on a store that did not open.
  void SetUp() override { ASSERT_TRUE(store.Open(path)); }

  // Closes and reopens the store, as quitting and starting the game again does.
  void Restart() {
    // Close writes pending changes, so tests may call this without a Flush of their own.
    store.Close();
    ASSERT_TRUE(store.Open(path));
  }

  // The order of these members matters: path is made from dir, and store is destroyed first, so it
  // closes its file while the folder still exists.
  TempDir dir;
  std::string path = dir.File("settings.db");
  SettingsStore store;
};

TEST_F(SettingsStoreTest, EveryTypeSurvivesARestartExactly) {
  const std::vector<int> ints = {0, 1, -1, 1000, std::numeric_limits<int>::max(), std::numeric_limits<int>::min()};
  const std::vector<float> floats = {0.0f,
                                     -0.0f,
                                     1.0f,
                                     0.1f,
                                     1.0f / 3.0f,
                                     -123.456f,
                                     std::numeric_limits<float>::min(),
                                     std::numeric_limits<float>::denorm_min(),
                                     std::numeric_limits<float>::max(),
                                     std::numeric_limits<float>::lowest(),
                                     std::numeric_limits<float>::infinity(),
                                     -std::numeric_limits<float>::infinity()};
  // The string with a zero byte is given its length of 10, since a plain literal would end at
  // "nul". It shows that text is stored by length.
  const std::vector<std::string> strings = {"",
                                            "plain",
                                            "Пшеница, 小麦, 🚜",
                                            std::string("nul\0inside", 10),
                                            "{\"_list\":[1.5,2.25]}",
                                            std::string(200000, 'x')};
  for (std::size_t i = 0; i < ints.size(); ++i) store.SetInt(Numbered("i", i), ints[i]);
  for (std::size_t i = 0; i < floats.size(); ++i) store.SetFloat(Numbered("f", i), floats[i]);
  for (std::size_t i = 0; i < strings.size(); ++i) store.SetString(Numbered("s", i), strings[i]);
  ASSERT_TRUE(store.Flush());
  Restart();

  for (std::size_t i = 0; i < ints.size(); ++i) EXPECT_EQ(store.GetInt(Numbered("i", i)), ints[i]) << i;
  // Bits are compared because EXPECT_EQ on the floats would accept 0.0 where -0.0 was stored.
  for (std::size_t i = 0; i < floats.size(); ++i)
    EXPECT_EQ(Bits(store.GetFloat(Numbered("f", i))), Bits(floats[i])) << "float " << floats[i];
  for (std::size_t i = 0; i < strings.size(); ++i)
    EXPECT_EQ(store.GetString(Numbered("s", i)), strings[i]) << i;
  // 6 ints, 12 floats and 6 strings make 24 keys, so no value took another's place.
  EXPECT_EQ(store.Keys().size(), ints.size() + floats.size() + strings.size());
}

TEST_F(SettingsStoreTest, MissingKeysAndOtherTypesReadAsDefaults) {
  store.SetInt("int", 7);
  store.SetFloat("float", 2.5f);
  store.SetString("string", "text");
  struct Row {
    const char* key;
    int asInt;
    float asFloat;
    const char* asString;
  };
  // -1 / -1.0 / "dflt" mark where the explicit default must come back.
  const Row rows[] = {
      {"int", 7, -1.0f, "dflt"},
      {"float", -1, 2.5f, "dflt"},
      {"string", -1, -1.0f, "text"},
      {"missing", -1, -1.0f, "dflt"},
  };
  // The first pass reads values that were just set and ends in a restart, so the second reads them
  // from the file.
  for (int pass = 0; pass < 2; ++pass) {
    SCOPED_TRACE(pass == 0 ? "before a restart" : "after a restart");
    for (const Row& r : rows) {
      SCOPED_TRACE(r.key);
      EXPECT_EQ(store.GetInt(r.key, -1), r.asInt);
      EXPECT_EQ(store.GetFloat(r.key, -1.0f), r.asFloat);
      EXPECT_EQ(store.GetString(r.key, "dflt"), r.asString);
      // Without an explicit default the fallback is 0, 0.0 or "". The markers are turned into
      // these, which works because no stored value equals its marker.
      EXPECT_EQ(store.GetInt(r.key), r.asInt == -1 ? 0 : r.asInt);
      EXPECT_EQ(store.GetFloat(r.key), r.asFloat == -1.0f ? 0.0f : r.asFloat);
      EXPECT_EQ(store.GetString(r.key), std::string(r.asString) == "dflt" ? "" : r.asString);
    }
    EXPECT_FALSE(store.HasKey("missing"));
    Restart();
  }
}

TEST_F(SettingsStoreTest, OverwritingWithAnotherTypeReplacesTheValue) {
  store.SetInt("value", 5);
  ASSERT_TRUE(store.Flush());
  store.SetString("value", "five");
  EXPECT_EQ(store.GetInt("value"), 0);
  EXPECT_EQ(store.GetString("value"), "five");
  Restart();
  EXPECT_EQ(store.GetInt("value"), 0);
  EXPECT_EQ(store.GetString("value"), "five");
  auto keys = store.Keys();
  // One key in the list means that the string replaced the int's row and no second row was added
  // for the other type.
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].type, SettingType::String);

  store.SetFloat("value", 1.5f);
  Restart();
  EXPECT_EQ(store.GetString("value"), "");
  EXPECT_EQ(store.GetFloat("value"), 1.5f);
}

TEST_F(SettingsStoreTest, DeletedKeysStayDeletedAcrossARestart) {
  store.SetInt("gone", 1);
  store.SetInt("back", 1);
  store.SetInt("kept", 1);
  ASSERT_TRUE(store.Flush());

  store.DeleteKey("gone");
  store.DeleteKey("back");
  // The row is already on disk, so the flush has to end with the new value. If the delete won,
  // "back" would be missing after the restart.
  store.SetInt("back", 2);  // deleted and written again in the same frame
  store.SetInt("never", 3);
  store.DeleteKey("never");  // written and deleted before any flush
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_FALSE(store.HasKey("never"));
  Restart();
  EXPECT_FALSE(store.HasKey("gone"));
  EXPECT_FALSE(store.HasKey("never"));
  EXPECT_EQ(store.GetInt("back"), 2);
  EXPECT_EQ(store.GetInt("kept"), 1);

  store.DeleteAll();
  // The clear and this write are pending together. The clear must take effect first, or it would
  // wipe "after" as well.
  store.SetString("after", "yes");
  ASSERT_EQ(store.Keys().size(), 1u);
  Restart();
  auto keys = store.Keys();
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(keys[0].key, "after");
  EXPECT_EQ(keys[0].stringValue, "yes");
}

TEST_F(SettingsStoreTest, OnlyRealChangesMakeTheStoreDirty) {
  EXPECT_FALSE(store.IsDirty());
  EXPECT_TRUE(store.Flush());  // nothing to do is a success

  store.SetInt("n", 1);
  store.SetFloat("zero", 0.0f);
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  EXPECT_TRUE(store.IsDirty());
  ASSERT_TRUE(store.Flush());
  EXPECT_FALSE(store.IsDirty());

  // Setting an equal value again is no change. NaN needs care here: it is unequal to itself, so a
  // plain == would make the store dirty on each call.
  store.SetInt("n", 1);
  store.SetFloat("zero", 0.0f);
  store.SetFloat("nan", std::numeric_limits<float>::quiet_NaN());
  store.DeleteKey("missing");
  EXPECT_FALSE(store.IsDirty());

  store.SetFloat("zero", -0.0f);  // a different float, even though it compares equal
  EXPECT_TRUE(store.IsDirty());
  ASSERT_TRUE(store.Flush());
  store.SetFloat("n", 1.0f);  // same number, other type
  EXPECT_TRUE(store.IsDirty());
  ASSERT_TRUE(store.Flush());
  // Two keys besides "n" are still stored, so clearing is a real change.
  store.DeleteAll();
  EXPECT_TRUE(store.IsDirty());
}

TEST_F(SettingsStoreTest, ClosingFlushesPendingWrites) {
  store.SetInt("CurrentLevel", 4);
  store.SetString("date", "01/02/2024 10:11:12");
  EXPECT_EQ(store.GetInt("CurrentLevel"), 4);  // reads see writes before any flush
  {
    SettingsStore other;  // the destructor flushes too
    ASSERT_TRUE(other.Open(dir.File("other.db")));
    other.SetFloat("IsMusicAuio", 1.0f);
  }
  // Nothing has been flushed by hand up to here, so what is read back was written by Close and,
  // for the other file, by the destructor.
  Restart();
  EXPECT_EQ(store.GetInt("CurrentLevel"), 4);
  EXPECT_EQ(store.GetString("date"), "01/02/2024 10:11:12");
  SettingsStore other;
  ASSERT_TRUE(other.Open(dir.File("other.db")));
  EXPECT_EQ(other.GetFloat("IsMusicAuio"), 1.0f);
}

TEST_F(SettingsStoreTest, FlushWritesOnlyTheKeysThatChanged) {
  store.SetInt("mine", 1);
  store.SetInt("theirs", 1);
  ASSERT_TRUE(store.Flush());
  {
    // Another writer changes a key behind this store's back.
    SettingsStore other;
    // Both stores have the file open at once. This one writes its change when it goes out of
    // scope, before the first store flushes again.
    ASSERT_TRUE(other.Open(path));
    other.SetInt("theirs", 2);
  }
  // This store still holds 1 for "theirs" in memory. Had the flush written its whole contents, the
  // other store's 2 would be lost.
  store.SetInt("mine", 5);
  ASSERT_TRUE(store.Flush());  // must not write its stale "theirs"
  Restart();
  EXPECT_EQ(store.GetInt("mine"), 5);
  EXPECT_EQ(store.GetInt("theirs"), 2);
}

TEST_F(SettingsStoreTest, NaNIsKeptAndNeverBreaksTheStore) {
  LogCapture log;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  store.SetFloat("volume", nan);
  // Setting the same NaN again changes nothing and must not warn a second time.
  store.SetFloat("volume", nan);
  ASSERT_EQ(log.At(LogLevel::Warning).size(), 1u) << "one warning for one NaN";
  EXPECT_TRUE(Contains(log.At(LogLevel::Warning)[0].text, "\"volume\""));
  EXPECT_TRUE(std::isnan(store.GetFloat("volume")));
  ASSERT_TRUE(store.Flush());

  // SQLite turns a NaN bound as a real number into NULL, so this is the float most at risk of
  // coming back as a missing value.
  Restart();
  EXPECT_TRUE(store.HasKey("volume"));
  EXPECT_TRUE(std::isnan(store.GetFloat("volume")));
  // The key exists, so the default of 3 is not used although the stored value is not a number.
  EXPECT_TRUE(std::isnan(store.GetFloat("volume", 3.0f)));
  EXPECT_EQ(store.GetInt("volume"), 0);
  ASSERT_EQ(store.Keys().size(), 1u);
  EXPECT_EQ(store.Keys()[0].type, SettingType::Float);

  store.SetFloat("volume", 0.5f);
  Restart();
  EXPECT_EQ(store.GetFloat("volume"), 0.5f);
}

TEST_F(SettingsStoreTest, KeysAreDataNotSql) {
  const std::vector<std::string> keys = {"it's",
                                         "\"double\"",
                                         "'; DROP TABLE settings; --",
                                         "\"); DELETE FROM settings; --",
                                         "%",
                                         "_",
                                         "?1",
                                         ":key",
                                         "",
                                         " ",
                                         "line\nbreak",
                                         std::string("nul\0key", 7),
                                         std::string("nul", 3),
                                         "Пшеница",
                                         "Catagory0ElementLock1",
                                         std::string(10000, 'k')};
  for (std::size_t i = 0; i < keys.size(); ++i) store.SetString(keys[i], Numbered("v", i));
  ASSERT_TRUE(store.Flush());
  Restart();
  // "nul" and "nul\0key" are separate keys. Cutting keys at the zero byte would merge them and
  // leave 15 of the 16.
  ASSERT_EQ(store.Keys().size(), keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) EXPECT_EQ(store.GetString(keys[i]), Numbered("v", i)) << i;

  store.DeleteKey("'; DROP TABLE settings; --");
  store.DeleteKey("%");  // would match everything in a LIKE
  Restart();
  // Each delete removes exactly one row, leaving 14. A key treated as SQL or as a pattern would
  // take more with it.
  EXPECT_EQ(store.Keys().size(), keys.size() - 2);
  EXPECT_TRUE(store.HasKey("_"));
}

// A file that is not a store is renamed aside with its bytes untouched, and a fresh store
// starts in its place.
TEST(SettingsStoreDamage, DamagedFileIsSetAsideAndAFreshStoreStarts) {
  // Bytes of a real store file, after `edit` has been applied to its file.
  auto realStore = [](const std::function<void(SettingsStore&)>& fill, const std::function<void(std::string&)>& edit) {
    TempDir scratch;
    std::string p = scratch.File("scratch.db");
    {
      // The inner scope closes the store before its file is read. Closing the last connection
      // moves the write-ahead log into the main file, so the bytes hold the whole store.
      SettingsStore s;
      s.Open(p);
      fill(s);
    }
    std::string bytes = ReadFile(p);
    edit(bytes);
    return bytes;
  };
  auto replaceAll = [](std::string& bytes, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contained the pattern
    // could not loop forever. Both uses replace text of equal length, which keeps the file's
    // layout.
    for (std::size_t at = bytes.find(from); at != std::string::npos; at = bytes.find(from, at + to.size()))
      bytes.replace(at, from.size(), to);
  };
  auto oneValue = [](SettingsStore& s) { s.SetInt("TotalCash", 100); };
  auto manyValues = [](SettingsStore& s) {
    // 300 values of 200 characters are 60,000 bytes, enough to fill many pages, so that the file
    // can be cut somewhere in the middle.
    for (int i = 0; i < 300; ++i) s.SetString(Numbered("tile", i), std::string(200, 'a' + i % 26));
  };
  std::string garbage;
  // A fixed formula gives the same bytes on each run. The first is 13, while an SQLite file starts
  // with the letter S.
  for (int i = 0; i < 3000; ++i) garbage.push_back(static_cast<char>((i * 7919 + 13) & 0xff));

  struct Case {
    const char* name;
    std::string bytes;
    std::string wal;  // a journal file left beside it, if any
  };
  // The two large cuts differ. Half the size plus 100 bytes ends inside a page, while dividing by
  // 4096 first ends on a page boundary: 20 pages become exactly 10, each of them whole. The last
  // two cases are sound SQLite files whose table or column has another name.
  const Case cases[] = {
      {"garbage bytes", garbage, "stale journal"},
      {"a text file", "IsMusicAuio=1\nTotalCash=500\n", ""},
      {"truncated header", realStore(oneValue, [](std::string& b) { b.resize(60); }), ""},
      {"truncated mid-page", realStore(manyValues, [](std::string& b) { b.resize(b.size() / 2 + 100); }), ""},
      {"missing pages", realStore(manyValues, [](std::string& b) { b.resize(b.size() / 4096 / 2 * 4096); }), ""},
      {"another program's database",
       realStore(oneValue, [&](std::string& b) { replaceAll(b, "settings", "savegame"); }), ""},
      {"wrong columns", realStore(oneValue, [&](std::string& b) { replaceAll(b, "value)", "vblue)"); }), ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("settings.db");
    WriteFile(path, c.bytes);
    if (!c.wal.empty()) WriteFile(path + "-wal", c.wal);

    // Capturing starts before Open, which is where the warning is given.
    LogCapture log;
    {
      SettingsStore store;
      ASSERT_TRUE(store.Open(path));
      EXPECT_TRUE(store.Keys().empty());
      // What the player is told: the store saves again, and where the old file was kept.
      EXPECT_EQ(store.Condition().mode, StoreMode::Saving);
      EXPECT_FALSE(store.Condition().problem.empty());
      // at(0) throws when nothing was set aside, so the test fails there and does not read past an
      // empty list.
      EXPECT_EQ(store.Condition().setAsideAs, DamagedFilesIn(dir.Path()).at(0));
      store.SetInt("UnlockLevel", 3);
    }
    std::vector<std::string> aside = DamagedFilesIn(dir.Path());
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(ReadFile(aside[0]), c.bytes);
    // SQLite pairs a log with its database by file name. A journal left behind would belong to the
    // fresh store, so it has to move along with the old file.
    if (!c.wal.empty()) {
      EXPECT_EQ(ReadFile(aside[0] + "-wal"), c.wal);
    }
    auto warnings = log.At(LogLevel::Warning);
    // One warning has to carry both names, where the store was and where its old bytes are now.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_TRUE(Contains(warnings[0].text, "'" + path + "'")) << warnings[0].text;
    EXPECT_TRUE(Contains(warnings[0].text, "'" + aside[0] + "'")) << warnings[0].text;
    EXPECT_TRUE(Contains(warnings[0].text, "damaged")) << warnings[0].text;

    SettingsStore reopened;  // the fresh store keeps what it was given, and is not set aside again
    ASSERT_TRUE(reopened.Open(path));
    EXPECT_EQ(reopened.GetInt("UnlockLevel"), 3);
    EXPECT_EQ(DamagedFilesIn(dir.Path()).size(), 1u);
  }
}

// Rows edited by hand to hold the wrong kind of value read as the default; the rest of the
// file still loads, and writing the key again repairs the row.
TEST(SettingsStoreRows, HandEditedRowsOfTheWrongKindReadAsDefaults) {
  // The type column's byte follows the key: 1 = int, 2 = float, 3 = string.
  struct Case {
    const char* name;
    // Each case writes a valid row, swaps its key and type byte from `from` to `to`, and runs
    // `check` on the reopened store.
    std::function<void(SettingsStore&)> write;
    std::string from, to;
    std::function<void(SettingsStore&)> check;
  };
  const std::string key = "HandEdited";
  // The patch changes the type and leaves the value. "HandEdited\x03" with the text "lots" becomes
  // "HandEdited\x01", a row that claims to be an int but holds text.
  const Case cases[] = {
      {"text in an int row", [&](SettingsStore& s) { s.SetString(key, "lots"); }, key + "\x03", key + "\x01",
       [&](SettingsStore& s) {
         EXPECT_TRUE(s.HasKey(key));
         EXPECT_EQ(s.GetInt(key), 0);
         EXPECT_EQ(s.GetInt(key, 42), 42);
         EXPECT_EQ(s.GetString(key), "");
       }},
      {"text in a float row", [&](SettingsStore& s) { s.SetString(key, "1.0"); }, key + "\x03", key + "\x02",
       [&](SettingsStore& s) {
         EXPECT_EQ(s.GetFloat(key), 0.0f);
         EXPECT_EQ(s.GetFloat(key, 4.5f), 4.5f);
       }},
      {"a real number in an int row", [&](SettingsStore& s) { s.SetFloat(key, 2.5f); }, key + "\x02", key + "\x01",
       [&](SettingsStore& s) { EXPECT_EQ(s.GetInt(key, 9), 9); }},
      {"a real number in a string row", [&](SettingsStore& s) { s.SetFloat(key, 2.5f); }, key + "\x02",
       key + "\x03", [&](SettingsStore& s) { EXPECT_EQ(s.GetString(key, "d"), "d"); }},
      {"an unknown type", [&](SettingsStore& s) { s.SetString(key, "x"); }, key + "\x03", key + "\x09",
       [&](SettingsStore& s) { EXPECT_FALSE(s.HasKey(key)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File("settings.db");
    SettingsStore store;
    ASSERT_TRUE(store.Open(path));
    // An intact row beside the bad one, to show that loading goes on past it.
    store.SetInt("Neighbour", 7);
    c.write(store);
    // Closing brings the row into the main file, where the patch looks for it, and leaves no open
    // store with the old contents.
    store.Close();
    ASSERT_TRUE(PatchOnce(path, c.from, c.to));

    LogCapture log;
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt("Neighbour"), 7);
    c.check(store);
    // The warning comes once for the bad row, although the checks above may read the key several
    // times.
    ASSERT_EQ(log.At(LogLevel::Warning).size(), 1u);
    EXPECT_TRUE(Contains(log.At(LogLevel::Warning)[0].text, key)) << log.At(LogLevel::Warning)[0].text;
    EXPECT_TRUE(DamagedFilesIn(dir.Path()).empty()) << "a bad row is not a damaged file";

    store.SetInt(key, 0);  // even the default value is written over the bad row
    store.Close();
    ASSERT_TRUE(store.Open(path));
    EXPECT_EQ(store.GetInt(key, 42), 0);
    // Still the one warning from before: the second open found a good row.
    EXPECT_EQ(log.At(LogLevel::Warning).size(), 1u);
  }
}

// Lowers the largest file this process may write (as a full disk would stop it) for a scope.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    getrlimit(RLIMIT_FSIZE, &m_old);
    m_oldHandler = std::signal(SIGXFSZ, SIG_IGN);  // make writes fail instead of killing us
    rlimit lower = m_old;
    // Only the soft limit is lowered. A process without privileges cannot raise a hard limit
    // again, so the destructor could not undo that.
    lower.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &lower);
  }
  ~FileSizeLimit() {
    // The limit goes back before the handler does. The other way round, a write in between could
    // raise the signal with its old handler in place.
    setrlimit(RLIMIT_FSIZE, &m_old);
    std::signal(SIGXFSZ, m_oldHandler);
  }

 private:
  rlimit m_old{};
  void (*m_oldHandler)(int) = nullptr;
};

TEST_F(SettingsStoreTest, FailingWritesKeepTheChangesAndRetry) {
  store.SetInt("small", 1);
  ASSERT_TRUE(store.Flush());
  // 2 << 20 is 2,097,152 bytes, eight times the limit set below.
  const std::string big(2 << 20, 'b');

  LogCapture log;
  {
    FileSizeLimit full(256 * 1024);
    store.SetString("big", big);
    EXPECT_FALSE(store.Flush());
    // A change made after a failed flush joins those still waiting, and reads go on showing the
    // newest values.
    store.SetInt("small", 2);
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.IsDirty());
    EXPECT_EQ(store.GetString("big"), big);
    EXPECT_EQ(store.GetInt("small"), 2);
  }
  auto errors = log.At(LogLevel::Error);
  // Two flushes failed but only the first is logged, so a game that flushes often does not fill
  // its log while the disk is full.
  ASSERT_EQ(errors.size(), 1u) << "a failure in a row is reported once";
  EXPECT_TRUE(Contains(errors[0].text, path)) << errors[0].text;

  EXPECT_TRUE(store.Flush());  // room again: the retry writes everything
  EXPECT_FALSE(store.IsDirty());
  Restart();
  EXPECT_EQ(store.GetString("big"), big);
  EXPECT_EQ(store.GetInt("small"), 2);
}

// A disk too full for one large value still takes the small ones: progress keeps landing.
TEST_F(SettingsStoreTest, OneLargeValueDoesNotHoldBackTheSmallOnes) {
  store.SetInt("TotalCash", 100);
  ASSERT_TRUE(store.Flush());
  const std::string big(2 << 20, 'b');
  {
    FileSizeLimit full(256 * 1024);
    store.SetString("big", big);
    store.SetInt("TotalCash", 300);
    store.SetInt("UnlockLevel", 4);
    store.DeleteKey("missing");
    // False means that something is still waiting, not that nothing was written: the small values
    // are already in the file.
    EXPECT_FALSE(store.Flush());
    EXPECT_TRUE(store.IsDirty());
    // A separate store on the same path sees what has been committed, not what the first one holds
    // in memory.
    SettingsStore reader;  // what a crash now would leave on disk
    ASSERT_TRUE(reader.Open(path));
    EXPECT_EQ(reader.GetInt("TotalCash"), 300);
    EXPECT_EQ(reader.GetInt("UnlockLevel"), 4);
    EXPECT_FALSE(reader.HasKey("big"));

    store.SetInt("TotalCash", 400);  // a later small change lands too, though "big" still waits
    EXPECT_FALSE(store.Flush());
    SettingsStore later;
    ASSERT_TRUE(later.Open(path));
    EXPECT_EQ(later.GetInt("TotalCash"), 400);
  }
  // The limit has ended with the scope above, so the large value fits now.
  EXPECT_TRUE(store.Flush());
  Restart();
  EXPECT_EQ(store.GetString("big"), big);
  EXPECT_EQ(store.GetInt("TotalCash"), 400);
}

// A clear-all that cannot be written holds everything after it back: keys written before it
// would otherwise be wiped when it lands.
TEST_F(SettingsStoreTest, NothingLandsAheadOfAClearAllThatDoesNotFit) {
  store.SetString("old", std::string(300 * 1024, 'o'));
  ASSERT_TRUE(store.Flush());
  {
    FileSizeLimit full(64 * 1024);  // the file is already larger: no write at all succeeds
    store.DeleteAll();
    store.SetInt("new", 1);
    EXPECT_FALSE(store.Flush());
  }
  // With room again the clear goes first and "new" follows, which is why one key is gone and the
  // other is kept after the restart.
  EXPECT_TRUE(store.Flush());
  Restart();
  EXPECT_FALSE(store.HasKey("old"));
  EXPECT_EQ(store.GetInt("new"), 1);
}

// Runs `body` in a child process for which `folder` is read-only (a root test run drops to
// the "nobody" user, whom the folder's permissions then hold) and gives what it returned.
std::string InReadOnlyFolder(const fs::path& folder, const std::function<std::string()>& body) {
  // The work is done in a child because giving up root cannot be taken back. The pipe carries its
  // result to the parent as text.
  int pipeFds[2];
  if (::pipe(pipeFds) != 0) return "no pipe";
  ::chmod(folder.c_str(), 0555);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    std::string out;
    // The group has to change first, since setgid is no longer allowed once root is given up. If
    // either call fails, the message becomes the result and the caller's comparison shows it.
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) out = "cannot drop root";
    else out = body();
    ssize_t unused = ::write(pipeFds[1], out.data(), out.size());
    (void)unused;
    ::_exit(0);
  }
  ::close(pipeFds[1]);
  std::string out;
  char buf[512];
  // Reading ends when the last write end is closed, which is why the parent has closed its own
  // copy above.
  for (ssize_t n; (n = ::read(pipeFds[0], buf, sizeof buf)) > 0;) out.append(buf, static_cast<size_t>(n));
  ::close(pipeFds[0]);
  // The child is waited for after its output has been read. In the other order, a result larger
  // than the pipe's buffer would leave both processes waiting for each other.
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::chmod(folder.c_str(), 0755);
  return out;
}

// Progress written by a game that was killed stays in the write-ahead log; a folder that has
// since become read-only (and lost the log's shared-memory file) still gives it back.
TEST(SettingsStoreOpen, ReadOnlyFolderStillGivesBackTheProgress) {
  TempDir dir;
  ::chmod(dir.Path().c_str(), 0755);
  std::string path = dir.File("settings.db");
  pid_t writer = ::fork();
  if (writer == 0) {
    SettingsStore s;
    s.Open(path);
    s.SetInt("UnlockLevel", 7);
    s.SetInt("TotalCash", 2500);
    s.Flush();
    ::_exit(0);  // as a kill would: no close, no checkpoint
  }
  int status = 0;
  ::waitpid(writer, &status, 0);
  // If the log were missing, the progress would already be in the main file and the rest of the
  // test would prove nothing.
  ASSERT_TRUE(fs::exists(path + "-wal"));
  // SQLite normally recreates this file when it opens a store with a log, which it cannot do in a
  // folder closed to writing.
  fs::remove(path + "-shm");
  // The child may run as another user, who needs permission to read the files.
  for (const auto& e : fs::directory_iterator(dir.Path())) fs::permissions(e.path(), fs::perms(0644));
  std::string before = ReadFile(path) + ReadFile(path + "-wal");

  // Failed expectations inside the child would be lost with it, so the body describes what it saw
  // in one string and the parent checks that.
  std::string seen = InReadOnlyFolder(dir.Path(), [&] {
    LogCapture log;
    SettingsStore s;
    bool saves = s.Open(path);
    std::string out = std::string(saves ? "saves" : "not saved") + " mode " +
                      std::to_string(static_cast<int>(s.Condition().mode)) + " unlock " +
                      std::to_string(s.GetInt("UnlockLevel")) + " cash " + std::to_string(s.GetInt("TotalCash"));
    // A change is still accepted in this mode. Flush must then admit that it was not written.
    s.SetInt("TotalCash", 1);
    out += s.Flush() ? " flushed" : " kept in memory";
    out += " | " + s.Condition().problem;
    for (const auto& l : log.At(LogLevel::Warning)) out += " | " + l.text;
    return out;
  });
  // The part before the first " |" is fixed and compared exactly. The problem and the warnings
  // after it are searched for a single word.
  EXPECT_EQ(seen.substr(0, seen.find(" |")), "not saved mode " +
                                                  std::to_string(static_cast<int>(StoreMode::ReadOnly)) +
                                                  " unlock 7 cash 2500 kept in memory")
      << seen;
  EXPECT_TRUE(Contains(seen, "read-only")) << seen;
  // Reading the log must not move its contents into the main file, so the bytes of both are
  // compared with those from before.
  EXPECT_EQ(ReadFile(path) + ReadFile(path + "-wal"), before) << "the files are left as they were";
  EXPECT_FALSE(fs::exists(path + "-shm"));
}

// Nothing to read and nowhere to write: the store works in memory and says why.
TEST(SettingsStoreOpen, UnusablePathLeavesAWorkingMemoryStore) {
  struct Case {
    const char* name;
    const char* file;
    std::function<void(const std::string&)> make;
    const char* problem;
  };
  // A link to /dev/null can be opened and written to but keeps nothing, so a successful open alone
  // would not show that the path is useless.
  const Case cases[] = {
      {"no such folder", "no/such/folder/settings.db", [](const std::string&) {}, "unable to open"},
      {"a folder in its place", "settings.db", [](const std::string& p) { fs::create_directories(p); },
       "it is a folder"},
      {"a device in its place", "settings.db", [](const std::string& p) { fs::create_symlink("/dev/null", p); },
       "not a regular file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    std::string path = dir.File(c.file);
    c.make(path);
    LogCapture log;
    SettingsStore store;
    EXPECT_FALSE(store.Open(path));
    EXPECT_FALSE(store.IsOpen());
    EXPECT_EQ(store.Condition().mode, StoreMode::MemoryOnly);
    EXPECT_EQ(store.Condition().path, path);
    EXPECT_TRUE(store.Condition().setAsideAs.empty());
    EXPECT_TRUE(Contains(store.Condition().problem, c.problem)) << store.Condition().problem;
    ASSERT_EQ(log.At(LogLevel::Error).size(), 1u);
    EXPECT_TRUE(Contains(log.At(LogLevel::Error)[0].text, path));

    store.SetInt("TotalCash", 1000);
    EXPECT_EQ(store.GetInt("TotalCash"), 1000);
    EXPECT_FALSE(store.Flush());
    // In memory-only mode no change waits for a later write, so the store is not dirty even though
    // Flush returned false. After a full disk it stays dirty, because a retry can succeed.
    EXPECT_FALSE(store.IsDirty());
    // Whatever stood at the path is still there, and no regular file has been created.
    EXPECT_TRUE(!fs::exists(path) || fs::is_directory(path) || fs::is_symlink(path));
  }
}

TEST(SettingsStoreGlobal, InstalledStoreIsTheGamesStore) {
  TempDir dir;
  SettingsStore mine;
  ASSERT_TRUE(mine.Open(dir.File("settings.db")));

  SettingsStore& fallback = Settings();
  fallback.SetInt("k", 1);  // works before anything is installed
  EXPECT_EQ(fallback.GetInt("k"), 1);
  // The fallback store outlives this test, so the key is removed again.
  fallback.DeleteAll();

  // Installing returns the store that was in use before, which is kept so that it can be put back.
  SettingsStore* before = InstallSettings(&mine);
  Settings().SetInt("CurrentLevel", 2);
  EXPECT_EQ(&Settings(), &mine);
  EXPECT_EQ(mine.GetInt("CurrentLevel"), 2);
  // `mine` is local to this test. It has to be uninstalled before it is destroyed, or Settings()
  // would refer to a dead object.
  EXPECT_EQ(InstallSettings(before), &mine);
  EXPECT_EQ(&Settings(), &fallback);
}

}  // namespace
}  // namespace furrow
