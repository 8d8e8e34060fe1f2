// The persistent key-value settings store: typed int, float and string values by key,
// kept in an in-memory cache and written to an SQLite file in one transaction per Flush.
//
// Reads and writes touch only the cache, so they are cheap and see every write at once.
// Flush writes the keys changed or deleted since the last flush; the main loop calls it at
// the end of every frame where IsDirty() is true, on pause and on quit, and Close (or the
// destructor) flushes too. Once Flush has returned true, the values survive a crash of the
// game (the file is in WAL mode with synchronous=NORMAL).
//
// Nothing from the file is trusted: a file that is not a settings database is renamed to
// "<name>.damaged-<timestamp>" and the store starts empty; a row holding a value of the wrong
// type reads as the default. A file in a folder the game may not write is read (through a
// private copy, so a log the file left behind is still replayed) and the session is not
// saved. A failing write (disk full) logs an error, keeps the cache and is retried by the
// next Flush; the changes that fit are written, smallest first, so one large value never
// holds back the others. Condition() tells what became of the file, for the player.
// Main thread only.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace furrow {

// The numbers are stored in the file's "type" column: never renumber them.
enum class SettingType { Int = 1, Float = 2, String = 3 };

// One stored value, as listed by SettingsStore::Keys(). Only the field of `type` is meaningful;
// the others hold their defaults (0, 0.0f, "").
struct SettingsEntry {
  std::string key;
  SettingType type = SettingType::Int;
  int intValue = 0;
  float floatValue = 0.0f;
  std::string stringValue;
};

// Whether the changes of this session reach the file.
enum class StoreMode {
  Saving,      // every flushed change is on disk
  ReadOnly,    // the values were read from the file, but it cannot be written
  MemoryOnly,  // nothing came from a file and nothing goes to one
};

// What became of the store's file when it was opened.
struct StoreCondition {
  StoreMode mode = StoreMode::MemoryOnly;
  std::string path;        // the file the store was asked to use (empty: never opened)
  std::string setAsideAs;  // where a damaged file was moved, when one was
  std::string problem;     // why the file was set aside, or why it cannot be written
};

// The file name the game gives its store inside the data folder.
inline constexpr const char* SettingsFileName = "settings.db";

class SettingsStore {
 public:
  // A store that is not opened keeps its values in memory only.
  SettingsStore();
  ~SettingsStore();
  SettingsStore(const SettingsStore&) = delete;
  SettingsStore& operator=(const SettingsStore&) = delete;

  // Opens (or creates) the store at `path` and loads every value into the cache; a store that
  // was open is closed first. A damaged file is set aside and a fresh store is started (still
  // a success). Returns false, with the reason in the log, when changes cannot be saved: the
  // store then works in memory only, holding the file's values when it could read them
  // (Condition().mode tells which).
  bool Open(const std::string& path);
  // Flushes and closes the file. The cache is emptied.
  void Close();
  bool IsOpen() const;
  const std::string& Path() const { return m_path; }
  const StoreCondition& Condition() const { return m_condition; }

  void SetInt(const std::string& key, int value);
  void SetFloat(const std::string& key, float value);
  void SetString(const std::string& key, const std::string& value);

  // A missing key, or one stored with another type, reads as 0, 0.0f, "" (or `defaultValue`).
  int GetInt(const std::string& key) const { return GetInt(key, 0); }
  int GetInt(const std::string& key, int defaultValue) const;
  float GetFloat(const std::string& key) const { return GetFloat(key, 0.0f); }
  float GetFloat(const std::string& key, float defaultValue) const;
  std::string GetString(const std::string& key) const { return GetString(key, std::string()); }
  std::string GetString(const std::string& key, const std::string& defaultValue) const;

  // The value of `key` with its type; false when the key is missing or its row unreadable.
  bool Find(const std::string& key, SettingsEntry& out) const;
  bool HasKey(const std::string& key) const;
  void DeleteKey(const std::string& key);
  void DeleteAll();

  // True when there are changes that the next Flush would write.
  bool IsDirty() const;
  // Writes every change since the last successful flush in one transaction. Returns true when
  // all of them are on disk. On failure the changes stay pending and the next Flush retries.
  // A store that is not open drops its pending changes and returns false.
  bool Flush();

  // Every stored entry, sorted by key (for reports and debugging).
  std::vector<SettingsEntry> Keys() const;

 private:
  struct Database;
  struct Value {
    SettingType type = SettingType::Int;
    int intValue = 0;
    float floatValue = 0.0f;
    std::string stringValue;
    bool unreadable = false;  // the file's row held the wrong kind of value: reads as default
  };
  enum class OpenResult { Ok, Damaged, Failed };

  OpenResult OpenFile(const std::string& path, std::string& problem);
  bool OpenReadOnly(const std::string& why);
  bool SetAside(const std::string& problem);
  void Store(const std::string& key, Value value);
  // Writes the clear-all (when asked) and the changes of `keys` in one transaction; on failure
  // rolls back and gives the reason.
  bool WriteBatch(bool clearAll, const std::vector<std::string>& keys, std::string& why);
  // After a failed batch: writes the changes that fit, smallest first.
  void WriteWhatFits();

  std::unique_ptr<Database> m_db;
  std::string m_path;
  std::unordered_map<std::string, Value> m_entries;
  std::unordered_set<std::string> m_changed;  // set or deleted since the last flush
  bool m_clearAll = false;                    // DeleteAll since the last flush
  int m_failedFlushes = 0;                    // failures in a row, for the log
  StoreCondition m_condition;
};

// The store the game reads and writes. Until main installs one it is a memory-only store
// (so code run without a data folder, such as tests, still works).
SettingsStore& Settings();
// Installs `store` (not owned; it must outlive its installation) as Settings(); nullptr goes
// back to the memory-only store. Returns the store that was installed before.
SettingsStore* InstallSettings(SettingsStore* store);

}  // namespace furrow
