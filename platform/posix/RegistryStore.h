#pragma once
// The emulated registry: keys and values of HKEY_LOCAL_MACHINE and HKEY_CURRENT_USER kept in one
// SQLite database, registry.db in the machine root, shared by every process of the machine.
//
// Names are compared without regard to case and keep the case they were created with; subkeys
// enumerate sorted by upper-cased name, values in creation order. Each write is one transaction
// (BEGIN IMMEDIATE), and the database runs in WAL mode with a busy timeout, so processes that
// write at the same time queue and lose nothing. The file is opened (and created) on first use;
// one that cannot be used gives 1017 (busy: 170; 5 when the process may not use the file or its
// directory) and one line on standard error naming the file. An empty file is not a new registry
// but a lost one: it gives 1017 and is never written over.
//
// HKEY_CLASSES_ROOT and HKEY_CURRENT_CONFIG are views of HKLM\Software\Classes and
// HKLM\System\CurrentControlSet\Hardware Profiles\Current, as on a machine without per-user
// classes; any other predefined key (HKEY_USERS, ...) is an invalid handle (6).
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/RegistryDb.h"

namespace zel::platform::posix {

class RegistryStore {
public:
  static constexpr int kDefaultBusyTimeoutMs = 10000;

  // `dbPath` is the host path of registry.db. Nothing is opened until the first call.
  explicit RegistryStore(std::string dbPath, int busyTimeoutMs = kDefaultBusyTimeoutMs);
  ~RegistryStore();
  RegistryStore(const RegistryStore&) = delete;
  RegistryStore& operator=(const RegistryStore&) = delete;

  // Codes common to every call: 6 unknown handle, 1018 the handle's key was deleted,
  // 1017/170/1016/112 the database is unusable, busy, failing or full; 5 it may not be used.

  // Creates every missing key on the way. 5 the parent lacks KEY_CREATE_SUB_KEY;
  // 161/87 a malformed path (SplitSubKey).
  [[nodiscard]] ErrorCode CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                    RegKey& key, bool* created);
  // 2 the key (or one on the way) is missing.
  [[nodiscard]] ErrorCode OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                  RegKey& key);
  [[nodiscard]] ErrorCode CloseKey(RegKey key);
  // 5 no KEY_QUERY_VALUE; 2 no such value.
  [[nodiscard]] ErrorCode QueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                     std::vector<std::uint8_t>& data);
  // 5 no KEY_SET_VALUE; 87 a name longer than 16383 characters.
  [[nodiscard]] ErrorCode SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                   const std::vector<std::uint8_t>& data);
  // 5 no KEY_ENUMERATE_SUB_KEYS; 259 past the end.
  [[nodiscard]] ErrorCode EnumKey(RegKey key, std::uint32_t index, std::wstring& name);
  // 5 no KEY_QUERY_VALUE; 259 past the end.
  [[nodiscard]] ErrorCode EnumValue(RegKey key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                    std::vector<std::uint8_t>& data);
  // Deletes `subKey` ("" = the key of the handle, which then needs DELETE access) with its
  // values. 5 it has subkeys or is a hive root; 2 missing.
  [[nodiscard]] ErrorCode DeleteKey(RegKey key, const std::wstring& subKey);
  // Deletes `subKey` ("" = the key of the handle) and everything below it. 5 a hive root; 2 missing.
  [[nodiscard]] ErrorCode DeleteTree(RegKey key, const std::wstring& subKey);
  // 5 no KEY_SET_VALUE; 2 no such value.
  [[nodiscard]] ErrorCode DeleteValue(RegKey key, const std::wstring& name);

  // The writes between these two calls are one transaction: other processes see all of them or
  // none, and they are committed together when EndTransaction commits. Each call inside still
  // succeeds or fails alone. Begin: 170 when another writer keeps the registry past the busy
  // timeout, the errors of opening the database, 1 when a transaction is open already. End: 1
  // without an open transaction; the errors of the commit (112 disk full, 1016 I/O), after which
  // nothing of the transaction is kept. `commit` false drops every write since Begin.
  [[nodiscard]] ErrorCode BeginTransaction();
  [[nodiscard]] ErrorCode EndTransaction(bool commit);

  // Equal to a later stamp only when the registry did not change in between (through this store
  // or any other connection). A stamp taken while the database cannot be used equals no other.
  RegistryDb::Stamp ChangeStamp();

  const std::string& Path() const { return db_.Path(); }
  // Why the database could not be used the last time it failed ("" when it never did).
  const std::string& LastFailure() const { return db_.LastFailure(); }

private:
  struct Handle {
    std::int64_t id = 0;
    std::uint32_t access = 0;
    bool predefined = false;
  };

  // Where the last enumeration through a handle stopped, so that asking for the next index
  // continues from there instead of counting the rows before it again. Used only while the
  // database is as it was then; otherwise the index is counted from the start.
  struct Cursor {
    std::int64_t keyId = 0;
    std::uint32_t index = 0;
    std::int64_t lastValueId = 0;          // values: the row id of the value at `index`
    std::vector<std::uint8_t> lastKeyName; // subkeys: the sort name of the subkey at `index`
    RegistryDb::Stamp stamp;
  };
  // The cursor of `key` when the call asks for the index after it on an unchanged database.
  const Cursor* Continues(const std::map<RegKey, Cursor>& cursors, RegKey key, std::int64_t keyId,
                          std::uint32_t index, const RegistryDb::Stamp& stamp) const;

  // `createView`: a missing key behind HKEY_CLASSES_ROOT / HKEY_CURRENT_CONFIG is created (only
  // for CreateKey); otherwise it is 2, and reading leaves the database as it is.
  [[nodiscard]] ErrorCode Resolve(RegKey key, Handle& handle, bool createView);
  [[nodiscard]] ErrorCode HiveId(const wchar_t* hiveName, std::int64_t& id);
  [[nodiscard]] ErrorCode KeyParent(std::int64_t id, std::int64_t& parent);
  [[nodiscard]] ErrorCode FindChild(std::int64_t parent, const std::wstring& name, std::int64_t& id);
  [[nodiscard]] ErrorCode FindPath(std::int64_t parent, const std::vector<std::wstring>& path,
                                   std::int64_t& id);
  [[nodiscard]] ErrorCode CreatePath(std::int64_t parent, const std::vector<std::wstring>& path,
                                     std::int64_t& id, bool& created);
  [[nodiscard]] ErrorCode DeleteSubtree(std::int64_t id);
  [[nodiscard]] ErrorCode DeleteOne(std::int64_t id);
  [[nodiscard]] ErrorCode Target(const Handle& handle, const std::wstring& subKey, std::int64_t& id);
  [[nodiscard]] ErrorCode DeletableTarget(const Handle& handle, const std::wstring& subKey, std::int64_t& id);
  [[nodiscard]] ErrorCode StillExists(std::int64_t id);
  RegKey NewHandle(std::int64_t id, std::uint32_t access);

  // Runs `body` inside BEGIN IMMEDIATE ... COMMIT; any failure rolls the whole write back.
  template <typename Body>
  ErrorCode Write(Body&& body);
  // Runs the statements of a read call in one read transaction (outside a caller's transaction).
  template <typename Body>
  ErrorCode Read(Body&& body);
  // Opens the database on first use; afterwards passes `code` through, closing the connection
  // when the database turned out to be unusable so that the next call starts afresh.
  [[nodiscard]] ErrorCode Open();
  [[nodiscard]] ErrorCode Done(ErrorCode code);
  // Open, then Resolve `key`, whose handle must grant all of `rights`; the failure is Done.
  [[nodiscard]] ErrorCode OpenHandle(RegKey key, std::uint32_t rights, Handle& handle,
                                     bool createView = false);

  std::mutex mutex_;
  RegistryDb db_;
  std::map<RegKey, Handle> handles_;
  std::map<RegKey, Cursor> keyCursors_, valueCursors_;
  bool transaction_ = false; // BeginTransaction is in force
  bool reading_ = false;     // a read call's own transaction is open
  std::map<std::wstring, std::int64_t> hiveIds_;
  RegKey nextHandle_ = 0x1000;
};

} // namespace zel::platform::posix
