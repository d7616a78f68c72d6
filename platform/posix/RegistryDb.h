#pragma once
// The SQLite connection behind the registry store: opening registry.db, its schema, prepared
// statements, transactions, and the one place where SQLite results become Windows error codes.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/Errors.h"

struct sqlite3;
struct sqlite3_stmt;

namespace zel::platform::posix {

// One prepared statement borrowed from the connection's cache; reset and unbound when it goes
// out of scope, so the next user starts clean. Parameters are numbered from 1.
class RegistryStatement {
public:
  RegistryStatement(sqlite3_stmt* stmt, int prepareResult) : stmt_(stmt), result_(prepareResult) {}
  ~RegistryStatement();
  RegistryStatement(const RegistryStatement&) = delete;
  RegistryStatement& operator=(const RegistryStatement&) = delete;

  RegistryStatement& Bind(int index, std::int64_t value);
  RegistryStatement& BindText(int index, std::string_view utf8);
  RegistryStatement& BindBlob(int index, const std::vector<std::uint8_t>& bytes);

  // Advances to the next row: true when there is one. A failure ends the walk and is kept in
  // Result().
  bool Row();
  // Runs a statement that returns no rows; SQLITE_OK/SQLITE_DONE become true.
  bool Run();
  // The SQLite result of the last step (SQLITE_OK before any).
  int Result() const { return result_; }

  std::int64_t Int(int column) const;
  std::string Text(int column) const;
  std::vector<std::uint8_t> Blob(int column) const;

private:
  sqlite3_stmt* stmt_;
  int result_;
};

class RegistryDb {
public:
  RegistryDb(std::string path, int busyTimeoutMs);
  ~RegistryDb();
  RegistryDb(const RegistryDb&) = delete;
  RegistryDb& operator=(const RegistryDb&) = delete;

  // Opens the database when it is not open yet (creating the file and the schema on first
  // use). Returns 0, or the code of what went wrong; the reason is in LastFailure(): 1017 the
  // file is no registry (also an empty file, which is never written over), 5 the file or its
  // directory may not be used by this process, 170 busy.
  [[nodiscard]] ErrorCode Ensure();
  bool IsOpen() const { return db_ != nullptr; }
  // Closes the connection (after a failure that leaves it unusable); the next Ensure reopens.
  void Close();

  // `sql` must be a string literal: the cache is keyed by its address.
  RegistryStatement Prepare(const char* sql);

  // BEGIN IMMEDIATE / COMMIT / ROLLBACK. Each returns 0 or an error code.
  [[nodiscard]] ErrorCode BeginWrite();
  // BEGIN (deferred): the statements until Commit read one state of the database, and take and
  // leave its read lock once instead of once each.
  [[nodiscard]] ErrorCode BeginRead();
  [[nodiscard]] ErrorCode Commit();
  void Rollback();
  // A nested write inside an open transaction: SAVEPOINT / RELEASE / ROLLBACK TO, so that a
  // failed call is undone alone and the transaction goes on.
  [[nodiscard]] ErrorCode BeginNested();
  [[nodiscard]] ErrorCode EndNested();
  void RollbackNested();
  // Whether a transaction is open on this connection.
  bool InTransaction() const;

  // Differs from an earlier stamp whenever the database may have changed in between: a commit by
  // another connection, or a change made on this one. A stamp taken when the database could not
  // be asked equals no other.
  struct Stamp {
    bool valid = false;
    std::int64_t otherCommits = 0; // PRAGMA data_version
    std::int64_t ownChanges = 0;   // sqlite3_total_changes64
    bool operator==(const Stamp& o) const {
      return valid && o.valid && otherCommits == o.otherCommits && ownChanges == o.ownChanges;
    }
  };
  Stamp ChangeStamp();

  // Of the last INSERT / of the last INSERT, UPDATE or DELETE on this connection.
  std::int64_t LastInsertId() const;
  int Changes() const;

  // The Windows code for a SQLite result, remembering SQLite's message for LastFailure().
  [[nodiscard]] ErrorCode Fail(int sqliteResult);
  const std::string& LastFailure() const { return lastFailure_; }
  const std::string& Path() const { return path_; }

private:
  [[nodiscard]] ErrorCode Open();
  [[nodiscard]] ErrorCode Create();
  [[nodiscard]] ErrorCode Connect(const std::string& file);
  [[nodiscard]] ErrorCode InitSchema();
  [[nodiscard]] ErrorCode EnsureValueOrderIndex();
  [[nodiscard]] ErrorCode Exec(const char* sql);
  [[nodiscard]] ErrorCode Report(ErrorCode code, const std::string& reason);
  // Report for the host call that just failed (errno).
  [[nodiscard]] ErrorCode HostFailure(const char* what);

  std::string path_;
  int busyTimeoutMs_;
  sqlite3* db_ = nullptr;
  std::unordered_map<const char*, sqlite3_stmt*> statements_;
  std::string lastFailure_;
  std::string lastReported_;
};

// SQLite result -> Windows error code: busy/locked 170, disk full 112, read-only 5, I/O 1016,
// anything else (not a database, corrupt, cannot open, wrong schema) 1017. Fail also turns a
// failed open or I/O whose host error is a refused permission into 5.
[[nodiscard]] ErrorCode MapSqliteResult(int sqliteResult);

} // namespace zel::platform::posix
