#include "platform/posix/RegistryDb.h"

#include <sqlite3.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <utility>

#include "platform/posix/CallCounters.h"
#include "platform/posix/ErrnoMap.h"

namespace zel::platform::posix {
namespace {

// Hive roots are keys with parent 0. `uname` is the upper-cased name as UTF-16 big-endian bytes,
// so that SQLite's byte-wise BLOB order is the ordinal UTF-16 order Windows sorts subkeys by.
// AUTOINCREMENT keeps key ids from being reused, so a handle to a deleted key never reaches a
// newer key. A value keeps its row (and so its place in creation order) when it is overwritten.
constexpr const char* kSchema = "CREATE TABLE IF NOT EXISTS keys("
                                "  id INTEGER PRIMARY KEY AUTOINCREMENT,"
                                "  parent INTEGER NOT NULL,"
                                "  name TEXT NOT NULL,"
                                "  uname BLOB NOT NULL,"
                                "  UNIQUE(parent, uname));"
                                "CREATE TABLE IF NOT EXISTS vals("
                                "  id INTEGER PRIMARY KEY,"
                                "  key INTEGER NOT NULL,"
                                "  name TEXT NOT NULL,"
                                "  uname BLOB NOT NULL,"
                                "  type INTEGER NOT NULL,"
                                "  data BLOB NOT NULL,"
                                "  UNIQUE(key, uname));"
                                "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id);"
                                "PRAGMA user_version = 1;";

// Values enumerate in creation order; without this index every step of an enumeration would read
// all the values of the key before it. A registry made before the index existed gets it on first
// use (the format is otherwise the same, so the version stays).
constexpr const char* kValueOrderIndex = "CREATE INDEX IF NOT EXISTS vals_order ON vals(key, id)";

constexpr std::int64_t kSchemaVersion = 1;

// sqlite3_bind_blob with a null pointer binds NULL; an empty value needs a real address.
const std::uint8_t kEmptyBlob = 0;

} // namespace

ErrorCode MapSqliteResult(int sqliteResult) {
  switch (sqliteResult & 0xFF) {
  case SQLITE_OK:
  case SQLITE_DONE:
  case SQLITE_ROW: return err::kSuccess;
  case SQLITE_BUSY:
  case SQLITE_LOCKED: return err::kBusy;
  case SQLITE_FULL: return err::kDiskFull;
  case SQLITE_READONLY:
  case SQLITE_PERM:
  case SQLITE_AUTH: return err::kAccessDenied;
  case SQLITE_IOERR: return err::kRegistryIoFailed;
  case SQLITE_NOMEM: return err::kNotEnoughMemory;
  default: return err::kBadDatabase;
  }
}

// --- RegistryStatement ---------------------------------------------------------------------------

RegistryStatement::~RegistryStatement() {
  if (stmt_) {
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
  }
}

RegistryStatement& RegistryStatement::Bind(int index, std::int64_t value) {
  if (stmt_ && result_ == SQLITE_OK) result_ = sqlite3_bind_int64(stmt_, index, value);
  return *this;
}

RegistryStatement& RegistryStatement::BindText(int index, std::string_view utf8) {
  if (stmt_ && result_ == SQLITE_OK)
    result_ = sqlite3_bind_text(stmt_, index, utf8.empty() ? "" : utf8.data(), static_cast<int>(utf8.size()),
                                SQLITE_TRANSIENT);
  return *this;
}

RegistryStatement& RegistryStatement::BindBlob(int index, const std::vector<std::uint8_t>& bytes) {
  if (stmt_ && result_ == SQLITE_OK)
    result_ = sqlite3_bind_blob(stmt_, index, bytes.empty() ? &kEmptyBlob : bytes.data(),
                                static_cast<int>(bytes.size()), SQLITE_TRANSIENT);
  return *this;
}

bool RegistryStatement::Row() {
  if (!stmt_ || result_ != SQLITE_OK) return false;
  int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  result_ = rc == SQLITE_DONE ? SQLITE_OK : rc;
  return false;
}

bool RegistryStatement::Run() {
  while (Row()) {}
  return result_ == SQLITE_OK;
}

std::int64_t RegistryStatement::Int(int column) const { return sqlite3_column_int64(stmt_, column); }

std::string RegistryStatement::Text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::string(reinterpret_cast<const char*>(p), static_cast<std::size_t>(n)) : std::string();
}

std::vector<std::uint8_t> RegistryStatement::Blob(int column) const {
  const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(stmt_, column));
  int n = sqlite3_column_bytes(stmt_, column);
  return p ? std::vector<std::uint8_t>(p, p + n) : std::vector<std::uint8_t>();
}

// --- RegistryDb ----------------------------------------------------------------------------------

RegistryDb::RegistryDb(std::string path, int busyTimeoutMs)
    : path_(std::move(path)), busyTimeoutMs_(busyTimeoutMs) {}

RegistryDb::~RegistryDb() { Close(); }

void RegistryDb::Close() {
  for (auto& entry : statements_) sqlite3_finalize(entry.second);
  statements_.clear();
  if (db_) sqlite3_close_v2(db_);
  db_ = nullptr;
}

ErrorCode RegistryDb::Ensure() {
  if (db_) return err::kSuccess;
  ErrorCode code = Open();
  if (code != err::kSuccess) Close();
  return code;
}

ErrorCode RegistryDb::Open() {
  // SQLite would take an empty file for a new database and write a registry into it; an empty
  // registry.db is a registry that lost its contents, so it is reported, never reused. A new
  // registry is therefore built under another name and put in place whole (Create).
  struct stat st {};
  if (::stat(path_.c_str(), &st) != 0) {
    if (errno != ENOENT) return HostFailure("cannot reach the file");
    if (ErrorCode code = Create(); code != err::kSuccess) return code;
  } else if (S_ISREG(st.st_mode) && st.st_size == 0) {
    return Report(err::kBadDatabase,
                  "the file is empty (0 bytes): the registry is lost; the file is left as it is");
  }
  return Connect(path_);
}

ErrorCode RegistryDb::Connect(const std::string& file) {
  int rc = sqlite3_open_v2(file.c_str(), &db_, SQLITE_OPEN_READWRITE, nullptr);
  if (rc != SQLITE_OK) return Fail(rc);
  sqlite3_busy_timeout(db_, busyTimeoutMs_);
  // WAL lets readers go on while another process writes; the busy timeout makes concurrent
  // writers queue instead of failing.
  if (ErrorCode code = Exec("PRAGMA journal_mode=WAL"); code != err::kSuccess) return code;
  // A committed write is in the WAL file before the call returns: every other process sees it at
  // once and a crash of the program loses nothing. Only a crash of the machine may lose the last
  // commits (never corrupt the file), as Windows writes registry hives lazily. With FULL every
  // write would wait for the disk, and an install makes thousands of them.
  if (ErrorCode code = Exec("PRAGMA synchronous=NORMAL"); code != err::kSuccess) return code;
  return InitSchema();
}

// Builds an empty registry in a file of its own beside registry.db and links it in under the
// name; when another process was quicker, its registry is the one used and ours is dropped. The
// file gets the mode SQLite gives the files it creates (0644 less the umask).
ErrorCode RegistryDb::Create() {
  static std::atomic<unsigned> serial{0};
  const std::string fresh = path_ + ".new-" + std::to_string(::getpid()) + "-" + std::to_string(serial++);
  const int fd = ::open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
  if (fd < 0) return HostFailure("cannot create the file");
  ::close(fd);
  ErrorCode code = Connect(fresh);
  Close();
  if (code == err::kSuccess && ::link(fresh.c_str(), path_.c_str()) != 0 && errno != EEXIST)
    code = HostFailure("cannot create the file");
  for (const char* suffix : {"", "-wal", "-shm"}) ::unlink((fresh + suffix).c_str());
  return code;
}

ErrorCode RegistryDb::InitSchema() {
  std::int64_t version = -1;
  {
    RegistryStatement st = Prepare("PRAGMA user_version");
    if (st.Row()) version = st.Int(0);
    if (st.Result() != SQLITE_OK) return Fail(st.Result());
  }
  if (version == kSchemaVersion) return EnsureValueOrderIndex();
  if (version != 0) return Report(err::kBadDatabase, "unknown registry format " + std::to_string(version));
  // Two processes may create the schema at once; the statements are idempotent and the write
  // lock serialises them.
  if (ErrorCode code = BeginWrite(); code != err::kSuccess) return code;
  if (ErrorCode code = Exec(kSchema); code != err::kSuccess) {
    Rollback();
    return code;
  }
  return Commit();
}

ErrorCode RegistryDb::EnsureValueOrderIndex() {
  {
    RegistryStatement st =
        Prepare("SELECT 1 FROM sqlite_master WHERE type = 'index' AND name = 'vals_order'");
    if (st.Row()) return err::kSuccess;
    if (st.Result() != SQLITE_OK) return Fail(st.Result());
  }
  if (ErrorCode code = BeginWrite(); code != err::kSuccess) return code;
  if (ErrorCode code = Exec(kValueOrderIndex); code != err::kSuccess) {
    Rollback();
    return code;
  }
  return Commit();
}

ErrorCode RegistryDb::Exec(const char* sql) {
  if (!db_) return err::kBadDatabase;
  int rc = sqlite3_exec(db_, sql, nullptr, nullptr, nullptr);
  return rc == SQLITE_OK ? err::kSuccess : Fail(rc);
}

RegistryStatement RegistryDb::Prepare(const char* sql) {
  if (!db_) return RegistryStatement(nullptr, SQLITE_MISUSE);
  auto it = statements_.find(sql);
  if (it != statements_.end()) return RegistryStatement(it->second, SQLITE_OK);
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &stmt, nullptr);
  if (rc != SQLITE_OK) {
    (void)Fail(rc); // only remembers the message: the statement carries rc
    return RegistryStatement(nullptr, rc);
  }
  statements_.emplace(sql, stmt);
  return RegistryStatement(stmt, SQLITE_OK);
}

ErrorCode RegistryDb::BeginWrite() { return Exec("BEGIN IMMEDIATE"); }

ErrorCode RegistryDb::BeginRead() {
  Count(CallCounter::kRegistryReadTransaction);
  return Exec("BEGIN");
}

ErrorCode RegistryDb::Commit() {
  ErrorCode code = Exec("COMMIT");
  if (code != err::kSuccess)
    Rollback();
  else
    Count(CallCounter::kRegistryCommit);
  return code;
}

ErrorCode RegistryDb::BeginNested() { return Exec("SAVEPOINT zel_call"); }

ErrorCode RegistryDb::EndNested() { return Exec("RELEASE zel_call"); }

void RegistryDb::RollbackNested() {
  if (db_) sqlite3_exec(db_, "ROLLBACK TO zel_call; RELEASE zel_call", nullptr, nullptr, nullptr);
}

bool RegistryDb::InTransaction() const { return db_ && !sqlite3_get_autocommit(db_); }

RegistryDb::Stamp RegistryDb::ChangeStamp() {
  Stamp stamp;
  RegistryStatement st = Prepare("PRAGMA data_version");
  if (!st.Row()) return Stamp{};
  stamp.valid = true;
  stamp.otherCommits = st.Int(0);
  stamp.ownChanges = static_cast<std::int64_t>(sqlite3_total_changes64(db_));
  return stamp;
}

void RegistryDb::Rollback() {
  if (db_ && !sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
}

std::int64_t RegistryDb::LastInsertId() const { return db_ ? sqlite3_last_insert_rowid(db_) : 0; }

int RegistryDb::Changes() const { return db_ ? sqlite3_changes(db_) : 0; }

ErrorCode RegistryDb::Fail(int sqliteResult) {
  std::string reason = db_ ? sqlite3_errmsg(db_) : sqlite3_errstr(sqliteResult);
  ErrorCode code = MapSqliteResult(sqliteResult);
  if (code == err::kSuccess) code = err::kBadDatabase;
  // SQLite says "unable to open database file" or "disk I/O error" for a file or directory the
  // process may not use; the host's answer tells that apart from damage.
  const int host = db_ ? sqlite3_system_errno(db_) : 0;
  const int primary = sqliteResult & 0xFF;
  if ((primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR || primary == SQLITE_READONLY) &&
      (host == EACCES || host == EPERM || host == EROFS)) {
    code = err::kAccessDenied;
    reason += std::string(": ") + std::strerror(host);
  }
  return Report(code, reason);
}

ErrorCode RegistryDb::HostFailure(const char* what) {
  const int error = errno;
  return Report(FromErrno(error), std::string(what) + ": " + std::strerror(error));
}

ErrorCode RegistryDb::Report(ErrorCode code, const std::string& reason) {
  lastFailure_ = "registry database " + path_ + ": " + reason;
  // The programs that use the registry have no other channel to say why it is unusable; one line
  // per distinct cause keeps a retrying caller from flooding the terminal.
  if (lastFailure_ != lastReported_) {
    std::fprintf(stderr, "%s\n", lastFailure_.c_str());
    lastReported_ = lastFailure_;
  }
  return code;
}

} // namespace zel::platform::posix
