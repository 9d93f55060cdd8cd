#include "platform/settings/settings_database.h"

#include <sqlite3.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "platform/settings/settings_store.h"

namespace tv {
namespace {

// How long one operation keeps trying against a store that other processes hold locked. SQLite's
// own busy handler waits up to kBusyTimeoutMs per lock; the outer loop covers the cases where it
// gives up early (a lock held across a checkpoint or recovery).
constexpr int kBusyTimeoutMs = 10000;
constexpr auto kRetryLimit = std::chrono::seconds(30);
constexpr int kSchemaVersion = 1;

constexpr const char* kSchema =
    "CREATE TABLE IF NOT EXISTS keys("
    "  id INTEGER PRIMARY KEY,"
    "  path TEXT NOT NULL UNIQUE COLLATE NOCASE);"
    "CREATE TABLE IF NOT EXISTS key_values("
    "  key_id INTEGER NOT NULL,"
    "  name TEXT NOT NULL COLLATE NOCASE,"
    "  data BLOB NOT NULL,"
    "  PRIMARY KEY(key_id, name)) WITHOUT ROWID;"
    "INSERT OR IGNORE INTO keys(path) VALUES('');"
    "PRAGMA user_version = 1;";

bool IsBusy(int rc) {
  const int primary = rc & 0xFF;
  return primary == SQLITE_BUSY || primary == SQLITE_LOCKED;
}

bool Succeeded(int rc) { return rc == SQLITE_OK || rc == SQLITE_DONE || rc == SQLITE_ROW; }

// Runs attempt until it returns something other than "busy" or the retry limit has passed.
template <typename Attempt>
int Retrying(Attempt attempt) {
  const auto deadline = std::chrono::steady_clock::now() + kRetryLimit;
  for (;;) {
    const int rc = attempt();
    if (!IsBusy(rc) || std::chrono::steady_clock::now() > deadline) return rc;
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
}

// A prepared statement; a failure to prepare or bind is kept and returned by Step.
class Statement {
 public:
  Statement(sqlite3* db, const char* sql) {
    rc_ = sqlite3_prepare_v2(db, sql, -1, &stmt_, nullptr);
  }
  ~Statement() { sqlite3_finalize(stmt_); }
  Statement(const Statement&) = delete;
  Statement& operator=(const Statement&) = delete;

  Statement& Bind(int index, const std::string& text) {
    return Keep(sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()),
                                  SQLITE_TRANSIENT));
  }
  Statement& Bind(int index, int64_t number) {
    return Keep(sqlite3_bind_int64(stmt_, index, number));
  }
  Statement& Bind(int index, const std::vector<uint8_t>& data) {
    // An empty blob bound from a null pointer would be NULL, not a zero-length value.
    if (data.empty()) return Keep(sqlite3_bind_zeroblob(stmt_, index, 0));
    return Keep(sqlite3_bind_blob(stmt_, index, data.data(), static_cast<int>(data.size()),
                                  SQLITE_TRANSIENT));
  }

  int Step() { return rc_ == SQLITE_OK ? sqlite3_step(stmt_) : rc_; }

  int64_t Int(int column) const { return sqlite3_column_int64(stmt_, column); }
  std::string Text(int column) const {
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(stmt_, column));
    return text ? std::string(text, static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)))
                : std::string();
  }
  std::vector<uint8_t> Blob(int column) const {
    const auto* data = static_cast<const uint8_t*>(sqlite3_column_blob(stmt_, column));
    return data ? std::vector<uint8_t>(data, data + sqlite3_column_bytes(stmt_, column))
                : std::vector<uint8_t>();
  }

 private:
  Statement& Keep(int rc) {
    if (rc_ == SQLITE_OK) rc_ = rc;
    return *this;
  }
  sqlite3_stmt* stmt_ = nullptr;
  int rc_;
};

// Runs a statement that returns no rows; SQLITE_OK when it did.
int Run(Statement& statement) {
  const int rc = statement.Step();
  return rc == SQLITE_DONE ? SQLITE_OK : rc;
}

}  // namespace

std::unique_ptr<SettingsDatabase> SettingsDatabase::Open(std::string* failure) {
  const auto fail = [failure](std::string why) {
    if (failure != nullptr) *failure = std::move(why);
    return nullptr;
  };
  const std::string path = SettingsStorePath();
  if (path.empty()) return fail("none of TAVRO_REGISTRY, XDG_CONFIG_HOME and HOME is set");
  std::error_code madeDirectory;
  std::filesystem::create_directories(std::filesystem::path(path).parent_path(), madeDirectory);

  sqlite3* db = nullptr;
  const int opened = sqlite3_open_v2(
      path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
  // Owns db from here, also after a failed open.
  std::unique_ptr<SettingsDatabase> store(new SettingsDatabase(db));
  if (opened != SQLITE_OK) {
    // A directory that could not be made is the reason the open failed.
    return fail(madeDirectory ? std::filesystem::path(path).parent_path().string() + ": " +
                                    madeDirectory.message()
                              : store->FailureText());
  }
  if (!store->Prepare()) return fail(store->FailureText());
  return store;
}

std::string SettingsDatabase::FailureText() const {
  std::string text = db_ != nullptr ? sqlite3_errmsg(db_) : "out of memory";
  if (const int system = db_ != nullptr ? sqlite3_system_errno(db_) : 0) {
    text += std::string(" (") + std::strerror(system) + ")";
  }
  return text;
}

bool SettingsDatabase::TakesWrites(std::string* failure) {
  const int rc =
      Retrying([&] { return sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr); });
  if (rc != SQLITE_OK) {
    *failure = FailureText();
    return false;
  }
  sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  return true;
}

SettingsDatabase::~SettingsDatabase() { sqlite3_close(db_); }

bool SettingsDatabase::Prepare() {
  sqlite3_busy_timeout(db_, kBusyTimeoutMs);
  // Write-ahead logging lets readers and one writer of different processes work at once. Where
  // the file system cannot do it the store still works, with readers and writers taking turns.
  const int rc = Retrying(
      [&] { return sqlite3_exec(db_, "PRAGMA journal_mode=WAL", nullptr, nullptr, nullptr); });
  if (rc != SQLITE_OK) return false;
  if (sqlite3_exec(db_, "PRAGMA synchronous=NORMAL", nullptr, nullptr, nullptr) != SQLITE_OK)
    return false;

  int version = 0;
  const bool read = Transaction(false, [&] {
    Statement statement(db_, "PRAGMA user_version");
    const int step = statement.Step();
    version = step == SQLITE_ROW ? static_cast<int>(statement.Int(0)) : 0;
    return step;
  });
  if (!read) return false;
  if (version >= kSchemaVersion) return true;
  return Transaction(true, [&] { return sqlite3_exec(db_, kSchema, nullptr, nullptr, nullptr); });
}

// Runs body inside one transaction (a write transaction takes the write lock at once, so it never
// has to upgrade a read snapshot, which SQLite refuses without waiting) and commits it. A busy
// store rolls back and runs body again, so body must set its results afresh each time.
template <typename Body>
bool SettingsDatabase::Transaction(bool write, Body body) {
  const int rc = Retrying([&] {
    int step = sqlite3_exec(db_, write ? "BEGIN IMMEDIATE" : "BEGIN", nullptr, nullptr, nullptr);
    if (step == SQLITE_OK) {
      step = body();
      if (Succeeded(step)) step = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr);
    }
    if (step != SQLITE_OK && !sqlite3_get_autocommit(db_)) {
      sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    return step;
  });
  return rc == SQLITE_OK;
}

std::optional<int64_t> SettingsDatabase::FindKey(const std::string& path, int* rc) {
  Statement statement(db_, "SELECT id FROM keys WHERE path = ?1");
  *rc = statement.Bind(1, path).Step();
  if (*rc != SQLITE_ROW) return std::nullopt;
  *rc = SQLITE_OK;
  return statement.Int(0);
}

int SettingsDatabase::LoadValues(int64_t keyId, StoredValues* values) {
  values->clear();
  Statement statement(db_, "SELECT name, data FROM key_values WHERE key_id = ?1");
  statement.Bind(1, keyId);
  int rc;
  while ((rc = statement.Step()) == SQLITE_ROW)
    values->emplace_back(statement.Text(0), statement.Blob(1));
  return rc;
}

std::optional<int64_t> SettingsDatabase::OpenKey(const std::string& path, StoredValues* values) {
  std::optional<int64_t> id;
  const bool done = Transaction(false, [&] {
    int rc;
    id = FindKey(path, &rc);
    return id ? LoadValues(*id, values) : rc;
  });
  return done ? id : std::nullopt;
}

std::optional<int64_t> SettingsDatabase::CreateKey(const std::string& path, StoredValues* values) {
  std::optional<int64_t> id;
  const bool done = Transaction(true, [&] {
    // Every prefix that ends before a backslash is a parent; the path itself is the last one.
    for (std::size_t end = path.find('\\');; end = path.find('\\', end + 1)) {
      Statement insert(db_, "INSERT OR IGNORE INTO keys(path) VALUES(?1)");
      const int rc = Run(insert.Bind(1, path.substr(0, end)));
      if (rc != SQLITE_OK) return rc;
      if (end == std::string::npos) break;
    }
    int rc;
    id = FindKey(path, &rc);
    return id ? LoadValues(*id, values) : (rc == SQLITE_OK ? SQLITE_INTERNAL : rc);
  });
  return done ? id : std::nullopt;
}

bool SettingsDatabase::Commit(int64_t keyId, const std::vector<ValueChange>& changes) {
  bool keyExists = false;
  const bool done = Transaction(true, [&] {
    Statement find(db_, "SELECT 1 FROM keys WHERE id = ?1");
    const int found = find.Bind(1, keyId).Step();
    keyExists = found == SQLITE_ROW;
    if (!keyExists) return found;
    for (const ValueChange& change : changes) {
      int rc;
      if (change.data) {
        Statement upsert(db_,
                         "INSERT INTO key_values(key_id, name, data) VALUES(?1, ?2, ?3) "
                         "ON CONFLICT(key_id, name) DO UPDATE SET data = excluded.data");
        rc = Run(upsert.Bind(1, keyId).Bind(2, change.name).Bind(3, *change.data));
      } else {
        Statement erase(db_, "DELETE FROM key_values WHERE key_id = ?1 AND name = ?2");
        rc = Run(erase.Bind(1, keyId).Bind(2, change.name));
      }
      if (rc != SQLITE_OK) return rc;
    }
    return SQLITE_OK;
  });
  return done && keyExists;
}

bool SettingsDatabase::DeleteTree(const std::string& path) {
  bool existed = false;
  const bool done = Transaction(true, [&] {
    int rc;
    existed = FindKey(path, &rc).has_value();
    if (!existed) return rc;
    // The key itself and every key whose path starts with its path and a backslash.
    constexpr const char* kSubtree =
        "(SELECT id FROM keys WHERE path = ?1 OR substr(path, 1, length(?2)) = ?2 COLLATE NOCASE)";
    Statement values(db_,
                     (std::string("DELETE FROM key_values WHERE key_id IN ") + kSubtree).c_str());
    rc = Run(values.Bind(1, path).Bind(2, path + "\\"));
    if (rc != SQLITE_OK) return rc;
    Statement keys(db_, (std::string("DELETE FROM keys WHERE id IN ") + kSubtree).c_str());
    return Run(keys.Bind(1, path).Bind(2, path + "\\"));
  });
  return done && existed;
}

}  // namespace tv
