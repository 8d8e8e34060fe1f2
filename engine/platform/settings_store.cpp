/*
 * Keeps typed settings in memory and mirrors them to a one-table SQLite file. Opening checks the
 * file, moves a damaged one aside and loads its rows; reads then come from memory alone. Setters
 * and deletions change memory and note the key as pending, and a flush writes the pending keys in
 * one transaction, or in smaller ones when that fails. A key stays pending until a transaction
 * holding it commits. Without an open database the store still answers from memory, but a flush
 * drops the pending changes. One store can be installed for the whole program, with a memory-only
 * one as the fallback.
 */
#include "engine/platform/settings_store.h"

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <limits>
#include <utility>

#include "engine/core/log.h"
#include "engine/platform/port.h"

namespace furrow {

namespace fs = std::filesystem;

namespace {

// Run only on a database with no tables at all. The column names, their order and the primary key
// must match the layout check in OpenFile, or the next start would treat the file as damaged.
constexpr const char* CreateTableSql =
    "CREATE TABLE settings(key TEXT PRIMARY KEY NOT NULL, type INTEGER NOT NULL, value) "
    "WITHOUT ROWID";
// The value column has no declared type, so SQLite keeps each value exactly as bound.
constexpr const char* UpsertSql =
    "INSERT INTO settings(key, type, value) VALUES(?1, ?2, ?3) "
    "ON CONFLICT(key) DO UPDATE SET type = excluded.type, value = excluded.value";
constexpr const char* DeleteSql = "DELETE FROM settings WHERE key = ?1";
constexpr const char* DeleteAllSql = "DELETE FROM settings";
constexpr const char* SelectAllSql = "SELECT key, type, value FROM settings";

// Bad rows are listed one by one up to this many, then only counted.
constexpr int MaxBadRowWarnings = 5;

// The low byte of an extended result code is the primary code: SQLITE_CORRUPT_VTAB is 267, and 267
// & 0xff is 11, SQLITE_CORRUPT. A full disk or a locked file is not damage, so it never causes the
// file to be moved aside.
bool IsDamage(int rc) {
  int primary = rc & 0xff;
  return primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT;
}

std::string Quote(const std::string& s) { return "'" + s + "'"; }

// The connection's message describes its latest failed call, so it is used only while its code is
// still `rc`; otherwise the general text for the code is given.
std::string ErrorText(sqlite3* db, int rc) {
  if (db != nullptr && sqlite3_errcode(db) == rc) return sqlite3_errmsg(db);
  return sqlite3_errstr(rc);
}

// Runs `sql` and gives the first column of its first row as text (empty when no row).
int QueryText(sqlite3* db, const char* sql, std::string& out) {
  out.clear();
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
  if (rc != SQLITE_OK) return rc;
  rc = sqlite3_step(stmt);
  if (rc == SQLITE_ROW) {
    const unsigned char* text = sqlite3_column_text(stmt, 0);
    // The text belongs to the statement, so it is copied before sqlite3_finalize frees it.
    if (text != nullptr) out = reinterpret_cast<const char*>(text);
    rc = SQLITE_OK;
  } else if (rc == SQLITE_DONE) {
    rc = SQLITE_OK;
  }
  sqlite3_finalize(stmt);
  return rc;
}

int Exec(sqlite3* db, const char* sql) { return sqlite3_exec(db, sql, nullptr, nullptr, nullptr); }

// SQLite treats a file shorter than a page as an empty database and would write over it,
// so a file that cannot be an SQLite database is recognised here, before SQLite opens it.
bool HeaderLooksValid(const std::string& path, std::uintmax_t size, std::string& problem) {
  static const char Magic[16] = {'S', 'Q', 'L', 'i', 't', 'e', ' ', 'f',
                                 'o', 'r', 'm', 'a', 't', ' ', '3', '\0'};
  unsigned char header[100] = {};
  std::ifstream in(path, std::ios::binary);
  if (!in) return true;  // unreadable is not damaged: let SQLite report why it cannot open it
  in.read(reinterpret_cast<char*>(header), sizeof header);
  std::streamsize got = in.gcount();
  // A 10-byte file fails here, while one of 40 bytes that starts with the right 16 gets the
  // truncated message below. Bytes that were not read stay zero.
  if (got < 16 || std::memcmp(header, Magic, sizeof Magic) != 0) {
    problem = "not an SQLite database";
    return false;
  }
  if (got < static_cast<std::streamsize>(sizeof header)) {
    problem = "truncated database header";
    return false;
  }
  // The page size is big-endian at offset 16: bytes 0x10 0x00 give 4096. Two bytes cannot hold
  // 65536, so the format writes it as 1.
  std::uint32_t pageSize = (std::uint32_t{header[16]} << 8) | header[17];
  if (pageSize == 1) pageSize = 65536;
  bool powerOfTwo = pageSize >= 512 && pageSize <= 65536 && (pageSize & (pageSize - 1)) == 0;
  if (!powerOfTwo) {
    problem = "invalid page size in the database header";
    return false;
  }
  // A database is made of whole pages: with 4096-byte pages, 10000 bytes leave a remainder of
  // 1808, so part of the file is gone.
  if (size % pageSize != 0) {
    problem = "truncated database (" + std::to_string(size) + " bytes is not a whole number of " +
              std::to_string(pageSize) + "-byte pages)";
    return false;
  }
  return true;
}

// Local time to the second. Two files set aside within one second get the same text, which is why
// SetAside adds a number when the name is taken.
std::string Timestamp() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
  return text;
}

// Two NaNs count as equal whatever their bits, so storing NaN over NaN does not mark the key as
// changed.
bool SameFloat(float a, float b) {
  if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b);
  std::uint32_t x, y;
  std::memcpy(&x, &a, sizeof x);
  std::memcpy(&y, &b, sizeof y);
  return x == y;  // bitwise, so 0.0 and -0.0 count as different values
}

// Takes the length from SQLite instead of stopping at a zero byte, so keys and strings with
// embedded zeros come back whole. A zero-length value gives a null pointer and becomes the empty
// string.
std::string ColumnBytes(sqlite3_stmt* stmt, int column) {
  const void* data = sqlite3_column_blob(stmt, column);
  int size = sqlite3_column_bytes(stmt, column);
  if (data == nullptr || size <= 0) return std::string();
  return std::string(static_cast<const char*>(data), static_cast<std::size_t>(size));
}

const char* StorageName(int sqliteType) {
  switch (sqliteType) {
    case SQLITE_INTEGER: return "an integer";
    case SQLITE_FLOAT: return "a real number";
    case SQLITE_TEXT: return "text";
    case SQLITE_BLOB: return "binary data";
    default: return "nothing";
  }
}

// A settings file is a regular file (or nothing yet): a folder or a device in its place is
// never opened, so nothing is written into something that only looks like a store.
bool UsableFile(const std::string& path, std::string& problem) {
  std::error_code ec;
  fs::file_status st = fs::status(path, ec);
  // A missing file may set ec as well, but it is a usable path: the store is created there later.
  // The status follows symbolic links, so a link to a regular file passes.
  if (ec && st.type() != fs::file_type::not_found) {
    problem = ec.message();
    return false;
  }
  switch (st.type()) {
    case fs::file_type::not_found:
    case fs::file_type::regular: return true;
    case fs::file_type::directory: problem = "it is a folder, not a file"; return false;
    default: problem = "it is not a regular file"; return false;
  }
}

// True when the existing file and its folder can both be written (SQLite needs to create its
// log and shared-memory files beside the file). Tried for real, so it holds for every user.
bool CanWrite(const std::string& path, std::string& problem) {
  int fd = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) {
    problem = std::string("the file is read-only: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  fs::path folder = fs::path(path).parent_path();
  // A bare name such as "settings.db" has no parent path; its folder is the current one.
  if (folder.empty()) folder = ".";
  std::string probe = (folder / (".settings-probe-" + std::to_string(::getpid()))).string();
  fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // The name holds this process's id, so an existing probe is taken as a leftover: it is removed
  // and the creation tried once more. O_EXCL makes sure that success means a new file was really
  // created in the folder.
  if (fd < 0 && errno == EEXIST) {
    ::unlink(probe.c_str());
    fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  }
  if (fd < 0) {
    problem = std::string("its folder is read-only: ") + std::strerror(errno);
    return false;
  }
  ::close(fd);
  ::unlink(probe.c_str());
  return true;
}

SettingsStore* g_installed = nullptr;

}  // namespace

// Owns the connection and its prepared statements. Each pointer starts null and SQLite ignores
// null in finalize and close, so an object abandoned halfway through OpenFile cleans up correctly.
struct SettingsStore::Database {
  sqlite3* db = nullptr;
  sqlite3_stmt* begin = nullptr;
  sqlite3_stmt* commit = nullptr;
  sqlite3_stmt* rollback = nullptr;
  sqlite3_stmt* upsert = nullptr;
  sqlite3_stmt* erase = nullptr;
  sqlite3_stmt* eraseAll = nullptr;

  ~Database() {
    // Statements go before the connection they belong to.
    for (sqlite3_stmt* s : {begin, commit, rollback, upsert, erase, eraseAll}) sqlite3_finalize(s);
    sqlite3_close_v2(db);
  }

  // The persistent flag tells SQLite that the statement will be kept and reused, here for as long
  // as the store is open.
  int Prepare(const char* sql, sqlite3_stmt** out) {
    return sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, out, nullptr);
  }

  // Steps a statement that returns no rows and resets it for the next use.
  static int Run(sqlite3_stmt* stmt) {
    // The result is taken before the reset, which ends the execution so that the statement can be
    // bound and run again. Bindings survive a reset, so WriteBatch binds every parameter anew for
    // each key.
    int rc = sqlite3_step(stmt);
    sqlite3_reset(stmt);
    return rc == SQLITE_DONE ? SQLITE_OK : rc;
  }
};

SettingsStore::SettingsStore() = default;

SettingsStore::~SettingsStore() { Close(); }

bool SettingsStore::IsOpen() const { return m_db != nullptr; }

bool SettingsStore::Open(const std::string& path) {
  // Saves and drops whatever an earlier Open left, so a store can be opened again on another path.
  Close();
  m_path = path;
  m_condition = StoreCondition{};
  m_condition.path = path;
  std::string problem;
  if (!UsableFile(path, problem)) {
    m_condition.problem = problem;
    Log::Error("Settings: cannot use " + Quote(path) + " (" + problem +
               "); settings will not be saved this session.");
    return false;
  }
  // A missing file skips the write test; OpenFile creates it or reports why it cannot.
  if (fs::exists(path) && !CanWrite(path, problem)) return OpenReadOnly(problem);

  OpenResult result = OpenFile(path, problem);
  // Damage gets one second chance: the file is moved away and a new one is created at the same
  // path. If the second attempt reports damage too, it ends in the failure branch below, so this
  // cannot loop.
  if (result == OpenResult::Damaged) {
    m_entries.clear();
    // SetAside has already logged its own failure. Going on would open the damaged file again, or
    // a new one beside an old log.
    if (!SetAside(problem)) {
      m_condition.problem = problem;
      return false;
    }
    // Kept even when the second attempt succeeds, so the condition tells why the store started
    // empty while its mode says Saving.
    m_condition.problem = problem;
    result = OpenFile(path, problem);
  }
  if (result != OpenResult::Ok) {
    m_entries.clear();
    m_condition.problem = problem;
    Log::Error("Settings: cannot use " + Quote(path) + " (" + problem +
               "); settings will not be saved this session.");
    return false;
  }
  m_condition.mode = StoreMode::Saving;
  Log::Info("Settings: loaded " + std::to_string(m_entries.size()) + (m_entries.size() == 1 ? " value" : " values") +
            " from " + Quote(path) + ".");
  return true;
}

// SQLite cannot read a file in write-ahead-log mode without creating its shared-memory file
// beside it, and a folder it may not write gives it none: so the file and its log are copied
// to a private folder, read there, and the copy is removed. Nothing is written to the original.
bool SettingsStore::OpenReadOnly(const std::string& why) {
  std::error_code ec;
  // Together with the process id this gives each read-only open in this process a different
  // scratch folder.
  static int copies = 0;
  fs::path scratch = fs::temp_directory_path(ec) /
                     ("furrow-settings-" + std::to_string(::getpid()) + "-" + std::to_string(++copies));
  std::string problem = why;
  OpenResult result = OpenResult::Failed;
  // create_directories returns false for a folder that already exists, so a scratch folder left by
  // someone else is not reused.
  if (!ec && fs::create_directories(scratch, ec) && !ec) {
    fs::path copy = scratch / "settings.db";
    fs::copy_file(m_path, copy, ec);
    // Recent commits may be only in the log, so a copy without it could show old values. The
    // shared-memory file is not needed: SQLite rebuilds it from the log.
    if (!ec && fs::exists(m_path + "-wal")) fs::copy_file(m_path + "-wal", copy.string() + "-wal", ec);
    if (ec) {
      problem = why + "; no private copy could be made to read it: " + ec.message();
    } else {
      std::string readProblem;
      result = OpenFile(copy.string(), readProblem);
      // Damage found in the copy is reported like any other failure here. Nothing is set aside, as
      // the original's folder may not be writable.
      if (result != OpenResult::Ok) problem = why + "; " + readProblem;
    }
    // Closes the copy before its folder is removed. It also leaves the store without a database,
    // so later changes live in memory and Flush discards their pending marks.
    m_db.reset();
    fs::remove_all(scratch, ec);
  } else {
    problem = why + "; no private copy could be made to read it";
  }
  m_condition.problem = why;
  if (result != OpenResult::Ok) {
    m_entries.clear();
    m_condition.problem = problem;
    Log::Error("Settings: cannot use " + Quote(m_path) + " (" + problem +
               "); settings will not be saved this session.");
    return false;
  }
  m_condition.mode = StoreMode::ReadOnly;
  Log::Warning("Settings: " + Quote(m_path) + " cannot be written (" + why + "); read " +
               std::to_string(m_entries.size()) + (m_entries.size() == 1 ? " value" : " values") +
               " from it, but nothing will be saved this session.");
  // False means "will not save", not "nothing loaded": the values read are in m_entries, and the
  // ReadOnly mode tells this case from a complete failure.
  return false;
}

SettingsStore::OpenResult SettingsStore::OpenFile(const std::string& path, std::string& problem) {
  std::error_code ec;
  std::uintmax_t size = fs::file_size(path, ec);
  // An empty file passes as a new database, and a missing one sets ec and is left to SQLite to
  // create.
  if (!ec && size > 0 && !HeaderLooksValid(path, size, problem)) return OpenResult::Damaged;

  // Held locally until everything has loaded, so an early return closes the connection and m_db
  // stays null.
  auto d = std::make_unique<Database>();
  int rc = sqlite3_open_v2(path.c_str(), &d->db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
  if (rc != SQLITE_OK) {
    problem = ErrorText(d->db, rc);
    return OpenResult::Failed;
  }
  sqlite3_extended_result_codes(d->db, 1);
  // Waits up to 100 milliseconds for a lock held by another connection before a call fails as
  // busy.
  sqlite3_busy_timeout(d->db, 100);

  // Sorts a failure into damage, which makes Open set the file aside, or anything else, which
  // leaves it where it is.
  auto fail = [&](int code, const std::string& doing) {
    problem = doing + ": " + ErrorText(d->db, code);
    return IsDamage(code) ? OpenResult::Damaged : OpenResult::Failed;
  };

  std::string text;
  if ((rc = QueryText(d->db, (std::string("PRAGMA journal_mode=") + port::kSettingsJournalMode).c_str(), text)) != SQLITE_OK)
    return fail(rc, "reading it");
  if (text != port::kSettingsJournalMode)
    Log::Warning("Settings: " + Quote(path) + " could not use write-ahead logging (journal mode " +
                 text + ").");
  if ((rc = Exec(d->db, "PRAGMA synchronous=NORMAL")) != SQLITE_OK) return fail(rc, "setting it up");
  // Stops at the first problem found and gives one row, either "ok" or that problem, so reading
  // the first row is enough.
  if ((rc = QueryText(d->db, "PRAGMA quick_check(1)", text)) != SQLITE_OK) return fail(rc, "checking it");
  if (text != "ok") {
    problem = "integrity check failed: " + text;
    return OpenResult::Damaged;
  }

  // The table's shape: exactly (key primary key, type, value), or no tables at all yet.
  std::vector<std::pair<std::string, int>> columns;
  {
    sqlite3_stmt* stmt = nullptr;
    // A table that does not exist gives no rows rather than an error. pk is the column's place in
    // the primary key counted from 1, or 0 outside it.
    rc = sqlite3_prepare_v2(d->db, "SELECT name, pk FROM pragma_table_info('settings')", -1, &stmt, nullptr);
    if (rc != SQLITE_OK) return fail(rc, "reading its layout");
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      const unsigned char* name = sqlite3_column_text(stmt, 0);
      columns.emplace_back(name ? reinterpret_cast<const char*>(name) : "", sqlite3_column_int(stmt, 1));
    }
    sqlite3_finalize(stmt);
    if (rc != SQLITE_DONE) return fail(rc, "reading its layout");
  }
  // No settings table is fine only in a database with nothing in it. One that holds other tables
  // belongs to something else, so it is set aside rather than added to.
  if (columns.empty()) {
    if ((rc = QueryText(d->db, "SELECT count(*) FROM sqlite_master", text)) != SQLITE_OK)
      return fail(rc, "reading its layout");
    if (text != "0") {
      problem = "a database without a settings table";
      return OpenResult::Damaged;
    }
    if ((rc = Exec(d->db, CreateTableSql)) != SQLITE_OK) return fail(rc, "creating the settings table");
  } else {
    // Names, order and primary key must all match; declared types are not compared, since each
    // row's stored value is checked while loading.
    const std::vector<std::pair<std::string, int>> expected = {{"key", 1}, {"type", 0}, {"value", 0}};
    if (columns != expected) {
      std::string names;
      for (auto& c : columns) names += (names.empty() ? "" : ", ") + c.first;
      problem = "its settings table has the columns (" + names + ") instead of (key, type, value)";
      return OpenResult::Damaged;
    }
  }

  if ((rc = d->Prepare("BEGIN IMMEDIATE", &d->begin)) != SQLITE_OK ||
      (rc = d->Prepare("COMMIT", &d->commit)) != SQLITE_OK ||
      (rc = d->Prepare("ROLLBACK", &d->rollback)) != SQLITE_OK ||
      (rc = d->Prepare(UpsertSql, &d->upsert)) != SQLITE_OK ||
      (rc = d->Prepare(DeleteSql, &d->erase)) != SQLITE_OK ||
      (rc = d->Prepare(DeleteAllSql, &d->eraseAll)) != SQLITE_OK)
    return fail(rc, "preparing its statements");

  // Load every row. Nothing in the file is trusted: a row whose value does not match its type
  // stays on disk untouched and reads as the default.
  m_entries.clear();
  int badRows = 0;
  auto badRow = [&](const std::string& what) {
    if (++badRows <= MaxBadRowWarnings) Log::Warning("Settings: " + Quote(path) + ": " + what + ".");
  };
  sqlite3_stmt* select = nullptr;
  if ((rc = sqlite3_prepare_v2(d->db, SelectAllSql, -1, &select, nullptr)) != SQLITE_OK)
    return fail(rc, "reading its values");
  while ((rc = sqlite3_step(select)) == SQLITE_ROW) {
    // SQLite types belong to values, not columns, so what each row holds is tested. A row skipped
    // here or at the type check gets no entry, unlike one with an unreadable value.
    if (sqlite3_column_type(select, 0) != SQLITE_TEXT) {
      badRow("skipped a row whose key is " + std::string(StorageName(sqlite3_column_type(select, 0))));
      continue;
    }
    std::string key = ColumnBytes(select, 0);
    std::int64_t typeCode = sqlite3_column_int64(select, 1);
    // The range 1 to 3 makes the cast to SettingType meaningful and keeps the index into TypeNames
    // inside its four entries.
    if (sqlite3_column_type(select, 1) != SQLITE_INTEGER || typeCode < 1 || typeCode > 3) {
      badRow("skipped \"" + key + "\", which has an unknown type");
      continue;
    }
    Value v;
    v.type = static_cast<SettingType>(typeCode);
    // Read before the value is fetched, because SQLite leaves the reported type undefined once a
    // fetch has converted the value.
    int storage = sqlite3_column_type(select, 2);
    switch (v.type) {
      case SettingType::Int: {
        // Read as 64 bits so that a number outside the range of int is noticed: 3000000000 is
        // marked unreadable instead of wrapping to a negative value.
        std::int64_t n = sqlite3_column_int64(select, 2);
        if (storage == SQLITE_INTEGER && n >= std::numeric_limits<int>::min() &&
            n <= std::numeric_limits<int>::max())
          v.intValue = static_cast<int>(n);
        else
          v.unreadable = true;
        break;
      }
      case SettingType::Float:
        // Whole numbers are accepted too, so a row holding the integer 2 reads as 2.0.
        if (storage == SQLITE_FLOAT || storage == SQLITE_INTEGER)
          v.floatValue = static_cast<float>(sqlite3_column_double(select, 2));
        else if (storage == SQLITE_NULL)
          v.floatValue = std::numeric_limits<float>::quiet_NaN();  // how a NaN is stored
        else
          v.unreadable = true;
        break;
      case SettingType::String:
        if (storage == SQLITE_TEXT)
          v.stringValue = ColumnBytes(select, 2);
        else
          v.unreadable = true;
        break;
    }
    if (v.unreadable) {
      static const char* const TypeNames[] = {"", "an int", "a float", "a string"};
      badRow("\"" + key + "\" should hold " + TypeNames[typeCode] + " but holds " + StorageName(storage) +
             "; it reads as the default");
    }
    // Unreadable rows get an entry as well. HasKey and Keys can then show them and DeleteKey can
    // remove them, while the getters fall back to the default.
    m_entries.insert_or_assign(std::move(key), std::move(v));
  }
  sqlite3_finalize(select);
  if (rc != SQLITE_DONE) {
    // A read that breaks off halfway must not leave a partial set that looks complete.
    m_entries.clear();
    return fail(rc, "reading its values");
  }
  if (badRows > MaxBadRowWarnings)
    Log::Warning("Settings: " + Quote(path) + ": " + std::to_string(badRows) + " unreadable rows in all.");

  // The last step, so IsOpen is true only for a file that passed every check and was fully loaded.
  m_db = std::move(d);
  return OpenResult::Ok;
}

bool SettingsStore::SetAside(const std::string& problem) {
  std::string base = m_path + ".damaged-" + Timestamp();
  std::string target = base;
  std::error_code ec;
  // Finds a free name by trying the plain one, then "-2", "-3" and so on, so an earlier damaged
  // file is not overwritten.
  for (int n = 2; fs::exists(target, ec); ++n) target = base + "-" + std::to_string(n);
  fs::rename(m_path, target, ec);
  if (ec) {
    Log::Error("Settings file " + Quote(m_path) + " is damaged (" + problem + ") and could not be moved to " +
               Quote(target) + ": " + ec.message() + ".");
    return false;
  }
  // Its journal files go with it: a fresh store must never replay the old file's log.
  for (const char* suffix : {"-wal", "-shm"}) {
    std::string from = m_path + suffix;
    if (!fs::exists(from, ec)) continue;
    // The suffix is added to the new name, so the log still sits beside its database under the
    // name SQLite looks for.
    fs::rename(from, target + suffix, ec);
    if (ec) {
      Log::Error("Settings file " + Quote(m_path) + " is damaged (" + problem + "); it was moved to " +
                 Quote(target) + " but " + Quote(from) + " could not be moved: " + ec.message() + ".");
      return false;
    }
  }
  m_condition.setAsideAs = target;
  Log::Warning("Settings file " + Quote(m_path) + " is damaged (" + problem + "); moved it to " +
               Quote(target) + " and started with default settings.");
  return true;
}

void SettingsStore::Close() {
  // Flush needs the path, the entries and the connection, so all clearing waits until after it.
  // What is still pending then has no later chance and is reported as lost.
  if (m_db) {
    Flush();
    if (IsDirty())
      Log::Error("Settings: " + std::to_string(m_changed.size()) + " changes to " + Quote(m_path) +
                 " could not be saved and are lost.");
  }
  m_db.reset();
  m_entries.clear();
  m_changed.clear();
  m_clearAll = false;
  m_failedFlushes = 0;
  m_path.clear();
  m_condition = StoreCondition{};
}

// The setters all end here. Storing an equal value leaves the key unmarked, so setting the same
// value every frame causes no writes. An unreadable old value is never equal, so setting its key
// always replaces the bad row.
void SettingsStore::Store(const std::string& key, Value value) {
  auto it = m_entries.find(key);
  if (it != m_entries.end()) {
    const Value& old = it->second;
    // Comparing all three fields works because each setter and each loaded row starts from a fresh
    // Value and fills only the field of its type.
    bool same = !old.unreadable && old.type == value.type && old.intValue == value.intValue &&
                SameFloat(old.floatValue, value.floatValue) && old.stringValue == value.stringValue;
    if (same) return;
    it->second = std::move(value);
  } else {
    m_entries.emplace(key, std::move(value));
  }
  m_changed.insert(key);
}

void SettingsStore::SetInt(const std::string& key, int value) {
  Value v;
  v.type = SettingType::Int;
  v.intValue = value;
  Store(key, std::move(v));
}

// Floats are kept exactly, infinities included; a NaN is kept too (SQLite stores it as NULL,
// which this store reads back as NaN), with a warning, since it usually means a bug upstream.
void SettingsStore::SetFloat(const std::string& key, float value) {
  if (std::isnan(value)) {
    auto it = m_entries.find(key);
    // Warns only when the value turns into NaN, so setting NaN each frame logs one line. A NaN
    // loaded from the file counts as already there.
    bool wasNan = it != m_entries.end() && it->second.type == SettingType::Float &&
                  !it->second.unreadable && std::isnan(it->second.floatValue);
    if (!wasNan) Log::Warning("Settings: \"" + key + "\" was set to NaN; it is kept as NaN.");
  }
  Value v;
  v.type = SettingType::Float;
  v.floatValue = value;
  Store(key, std::move(v));
}

void SettingsStore::SetString(const std::string& key, const std::string& value) {
  Value v;
  v.type = SettingType::String;
  v.stringValue = value;
  Store(key, std::move(v));
}

// The type must match exactly, with no conversion: a key stored as the float 2.0 gives the default
// here. The other getters follow the same rule.
int SettingsStore::GetInt(const std::string& key, int defaultValue) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.type != SettingType::Int || it->second.unreadable)
    return defaultValue;
  return it->second.intValue;
}

float SettingsStore::GetFloat(const std::string& key, float defaultValue) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.type != SettingType::Float || it->second.unreadable)
    return defaultValue;
  return it->second.floatValue;
}

std::string SettingsStore::GetString(const std::string& key, const std::string& defaultValue) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.type != SettingType::String || it->second.unreadable)
    return defaultValue;
  return it->second.stringValue;
}

// Tells a stored value from a default, which the getters cannot. On false, `out` is left
// untouched.
bool SettingsStore::Find(const std::string& key, SettingsEntry& out) const {
  auto it = m_entries.find(key);
  if (it == m_entries.end() || it->second.unreadable) return false;
  const Value& v = it->second;
  out = SettingsEntry{};
  out.key = key;
  out.type = v.type;
  if (v.type == SettingType::Int) out.intValue = v.intValue;
  if (v.type == SettingType::Float) out.floatValue = v.floatValue;
  if (v.type == SettingType::String) out.stringValue = v.stringValue;
  return true;
}

// True for an unreadable row too, so a key can exist here while Find returns false for it.
bool SettingsStore::HasKey(const std::string& key) const { return m_entries.count(key) != 0; }

void SettingsStore::DeleteKey(const std::string& key) {
  // The key is gone from m_entries but noted as changed, and WriteBatch takes that pair as a
  // deletion. An unknown key marks nothing.
  if (m_entries.erase(key) != 0) m_changed.insert(key);
}

void SettingsStore::DeleteAll() {
  m_entries.clear();
  // Earlier pending changes are covered by the wipe. Values set afterwards are marked again and
  // written after it in the same transaction, so they survive. Rows that were skipped while
  // loading are wiped as well.
  m_changed.clear();
  m_clearAll = true;
}

bool SettingsStore::IsDirty() const { return m_clearAll || !m_changed.empty(); }

// Writes the given keys in one transaction, all or none, with the values m_entries holds now. It
// needs an open database and leaves the pending marks alone; callers clear them only on true.
bool SettingsStore::WriteBatch(bool clearAll, const std::vector<std::string>& keys, std::string& why) {
  Database& d = *m_db;
  // BEGIN IMMEDIATE takes the write lock at once, so a conflict with another connection shows
  // before any row is touched.
  int rc = Database::Run(d.begin);
  if (rc == SQLITE_OK && clearAll) rc = Database::Run(d.eraseAll);
  for (auto it = keys.begin(); rc == SQLITE_OK && it != keys.end(); ++it) {
    const std::string& key = *it;
    auto entry = m_entries.find(key);
    if (entry == m_entries.end()) {
      // SQLITE_STATIC makes SQLite use the string's own memory without copying. The strings in
      // `keys` and m_entries outlive the run below, and the next use binds again.
      sqlite3_bind_text64(d.erase, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
      rc = Database::Run(d.erase);
      continue;
    }
    const Value& v = entry->second;
    sqlite3_bind_text64(d.upsert, 1, key.data(), key.size(), SQLITE_STATIC, SQLITE_UTF8);
    sqlite3_bind_int(d.upsert, 2, static_cast<int>(v.type));
    switch (v.type) {
      case SettingType::Int: sqlite3_bind_int(d.upsert, 3, v.intValue); break;
      case SettingType::Float:
        // A double holds every float exactly, so the cast back to float on loading gives the same
        // value, infinities included.
        if (std::isnan(v.floatValue))
          sqlite3_bind_null(d.upsert, 3);
        else
          sqlite3_bind_double(d.upsert, 3, static_cast<double>(v.floatValue));
        break;
      case SettingType::String:
        sqlite3_bind_text64(d.upsert, 3, v.stringValue.data(), v.stringValue.size(), SQLITE_STATIC,
                            SQLITE_UTF8);
        break;
    }
    rc = Database::Run(d.upsert);
  }
  if (rc == SQLITE_OK) rc = Database::Run(d.commit);
  if (rc == SQLITE_OK) return true;
  // Taken before the rollback, which would replace the connection's error message.
  why = ErrorText(d.db, rc);
  // Some errors, a full disk among them, can make SQLite roll back by itself, and a failed BEGIN
  // opened nothing. Autocommit is off only while a transaction is still open.
  if (!sqlite3_get_autocommit(d.db)) Database::Run(d.rollback);
  return false;
}

// The pending changes in order of size (deletions first), written in batches that halve
// whenever one does not fit: a few transactions find what fits, and a value too large for
// the disk stays pending without holding back the small ones.
void SettingsStore::WriteWhatFits() {
  std::string why;
  if (m_clearAll) {
    // Nothing may land before the clear-all, or the clear would later wipe it.
    if (!WriteBatch(true, {}, why)) return;
    m_clearAll = false;
  }
  std::vector<std::pair<std::size_t, std::string>> sized;
  sized.reserve(m_changed.size());
  for (const std::string& key : m_changed) {
    auto it = m_entries.find(key);
    // An estimate used only for ordering: key "name" with the string "Ada" counts 4 + 3 + 8 = 15.
    // A deletion counts 0 and goes first, as it may free space.
    std::size_t bytes = it == m_entries.end() ? 0 : key.size() + it->second.stringValue.size() + 8;
    sized.emplace_back(bytes, key);
  }
  std::sort(sized.begin(), sized.end());
  // Starts at half because Flush has just failed with everything. With ten changes of which eight
  // fit, five land, the next five fail, two land, two fail, one lands and the last single one
  // fails, leaving two pending.
  std::size_t i = 0, chunk = std::max<std::size_t>(1, sized.size() / 2);
  std::vector<std::string> batch;
  while (i < sized.size()) {
    std::size_t n = std::min(chunk, sized.size() - i);
    batch.clear();
    for (std::size_t k = i; k < i + n; ++k) batch.push_back(sized[k].second);
    if (WriteBatch(false, batch, why)) {
      for (const std::string& key : batch) m_changed.erase(key);
      i += n;
    } else if (n == 1) {
      break;  // the rest are at least as large
    } else {
      // n is at least 2 here, so the batch never shrinks to zero. The size does not grow again,
      // since what follows is no smaller.
      chunk = n / 2;
    }
  }
}

bool SettingsStore::Flush() {
  if (!IsDirty()) return true;
  if (!m_db) {
    // With no file there is nothing to retry, so the marks are dropped to keep them from piling
    // up. The values stay readable in m_entries, and false tells the caller that nothing was
    // saved.
    m_changed.clear();
    m_clearAll = false;
    return false;
  }
  std::vector<std::string> keys(m_changed.begin(), m_changed.end());
  // The clear-all counts as one change: with three changed keys as well, the message says "of 4".
  std::size_t pending = keys.size() + (m_clearAll ? 1 : 0);
  std::string why;
  bool written = WriteBatch(m_clearAll, keys, why);
  if (written) {
    m_changed.clear();
    m_clearAll = false;
  } else {
    WriteWhatFits();
    if (m_changed.size() < keys.size()) port::PersistFiles();  // what fits has landed
  }

  // `written` speaks of the first attempt only. Even if the smaller batches then saved everything,
  // the failure is counted and logged before the success path resets the count.
  if (!written) {
    ++m_failedFlushes;
    std::string kept = std::to_string(m_changed.size() + (m_clearAll ? 1 : 0)) + " of " + std::to_string(pending);
    // Logs the first failure and then every hundredth, so a disk that stays full does not flood
    // the log when flushes come often.
    if (m_failedFlushes == 1)
      Log::Error("Settings: could not write to " + Quote(m_path) + " (" + why + "); keeping " + kept +
                 " changes in memory and retrying at the next flush.");
    else if (m_failedFlushes % 100 == 0)
      Log::Error("Settings: still cannot write to " + Quote(m_path) + " after " +
                 std::to_string(m_failedFlushes) + " attempts (" + why + ").");
    // Nothing left pending means the smaller batches did the whole job, and the call goes on to
    // end as a success.
    if (IsDirty()) return false;
  }
  if (m_failedFlushes > 0)
    Log::Info("Settings: written to " + Quote(m_path) + " again after " + std::to_string(m_failedFlushes) +
              " failed attempts.");
  m_failedFlushes = 0;
  port::PersistFiles();
  return true;
}

std::vector<SettingsEntry> SettingsStore::Keys() const {
  std::vector<SettingsEntry> out;
  out.reserve(m_entries.size());
  for (const auto& [key, v] : m_entries) {
    SettingsEntry e;
    e.key = key;
    e.type = v.type;
    // An unreadable entry is listed with its key and type, while its value fields stay as
    // SettingsEntry initialises them.
    if (!v.unreadable) {
      e.intValue = v.type == SettingType::Int ? v.intValue : 0;
      e.floatValue = v.type == SettingType::Float ? v.floatValue : 0.0f;
      if (v.type == SettingType::String) e.stringValue = v.stringValue;
    }
    out.push_back(std::move(e));
  }
  // Sorted by key, so the order does not depend on how m_entries keeps its entries.
  std::sort(out.begin(), out.end(), [](const SettingsEntry& a, const SettingsEntry& b) { return a.key < b.key; });
  return out;
}

SettingsStore& Settings() {
  // The fallback is never opened here, so callers can read and set values before a store is
  // installed. Those values are not carried over to the installed store.
  if (g_installed != nullptr) return *g_installed;
  static SettingsStore memoryOnly;
  return memoryOnly;
}

// Only the pointer is kept, so the store must stay alive until another one or null replaces it.
// The previous pointer is returned so that a caller can put it back.
SettingsStore* InstallSettings(SettingsStore* store) {
  SettingsStore* previous = g_installed;
  g_installed = store;
  return previous;
}

}  // namespace furrow
