/*
 * Carries out the registry calls on the database held by RegistryDb. A handle maps to a key row id
 * and the access it was opened with. The predefined roots resolve to hive rows, which are made on
 * first use, and two of them are views of paths below HKEY_LOCAL_MACHINE. Every public call holds
 * mutex_. Reads share one deferred transaction through Read, and writes run through Write: in a
 * write transaction of their own, or as a savepoint inside one opened by BeginTransaction. Done
 * closes the connection on err::kBadDatabase. Enumerations keep a cursor per handle, so the next
 * index continues from the last row while nothing has changed.
 */
#include "platform/posix/RegistryStore.h"

#include <utility>

#include "platform/Text.h"
#include "platform/posix/RegistryNames.h"

namespace zel::platform::posix {
namespace {

// Access bits that calls require of a handle, or that EffectiveAccess adds to a handle's access.
constexpr std::uint32_t kKeySetValue = 0x0002;
constexpr std::uint32_t kKeyCreateSubKey = 0x0004;
constexpr std::uint32_t kKeyEnumerateSubKeys = 0x0008;
constexpr std::uint32_t kDelete = 0x10000;
constexpr std::uint32_t kKeyWrite = 0x20006;
constexpr std::uint32_t kMaximumAllowed = 0x02000000;
constexpr std::uint32_t kGenericAll = 0x10000000;
constexpr std::uint32_t kGenericExecute = 0x20000000;
constexpr std::uint32_t kGenericWrite = 0x40000000;
constexpr std::uint32_t kGenericRead = 0x80000000;

// Hive roots are key rows with parent 0, found by these names through FindChild(0, ...).
constexpr const wchar_t* kLocalMachine = L"HKEY_LOCAL_MACHINE";
constexpr const wchar_t* kCurrentUser = L"HKEY_CURRENT_USER";

// Generic rights and MAXIMUM_ALLOWED expand to the key rights they stand for.
std::uint32_t EffectiveAccess(std::uint32_t access) {
  // Bits are only added: the generic bit itself stays set. For example, kGenericRead alone becomes
  // kGenericRead | kKeyRead, and MAXIMUM_ALLOWED grants every key right.
  if (access & (kMaximumAllowed | kGenericAll)) access |= kKeyAllAccess;
  if (access & (kGenericRead | kGenericExecute)) access |= kKeyRead;
  if (access & kGenericWrite) access |= kKeyWrite;
  return access;
}

// Rejected with 87 before any write lock is taken. The length is counted by Utf16Length, not in
// bytes of UTF-8.
[[nodiscard]] ErrorCode CheckValueName(const std::wstring& name) {
  return text::Utf16Length(name) > kMaxValueNameLength ? err::kInvalidParameter : err::kSuccess;
}

} // namespace

// Nothing is opened here. The first call opens the database through Open and Ensure.
RegistryStore::RegistryStore(std::string dbPath, int busyTimeoutMs) : db_(std::move(dbPath), busyTimeoutMs) {}

RegistryStore::~RegistryStore() = default;

// --- plumbing ------------------------------------------------------------------------------------

ErrorCode RegistryStore::Open() { return Done(db_.Ensure()); }

// Resolves `key` and requires every bit of `rights` in the handle's access. With rights 0, it
// checks only that the key still exists. `createView` lets a missing HKEY_CLASSES_ROOT or
// HKEY_CURRENT_CONFIG path be created.
ErrorCode RegistryStore::OpenHandle(RegKey key, std::uint32_t rights, Handle& handle, bool createView) {
  if (ErrorCode code = Open(); code != err::kSuccess) return code;
  ErrorCode code = Resolve(key, handle, createView);
  // For example, a handle opened with only kKeySetValue, asked for kKeyCreateSubKey, gives 5 even
  // though the key exists.
  if (code == err::kSuccess && (handle.access & rights) != rights) code = err::kAccessDenied;
  return Done(code);
}

// err::kBadDatabase leaves the connection unusable, so it is closed and the next Ensure opens it
// again. Closing also finalizes the cached statements and ends any open transaction. The cached
// hive ids are dropped so that they are read again from the reopened file.
ErrorCode RegistryStore::Done(ErrorCode code) {
  if (code == err::kBadDatabase) {
    db_.Close();
    hiveIds_.clear();
  }
  return code;
}

// Runs `body` as one write. A failure of body undoes only its own changes: the whole transaction,
// or just the savepoint when a transaction from BeginTransaction is open.
template <typename Body>
ErrorCode RegistryStore::Write(Body&& body) {
  // A read call that has to write (it found a hive missing) lets go of its read transaction,
  // which could not take the write lock, and goes on without one.
  if (reading_) {
    db_.Rollback();
    reading_ = false;
  }
  // This takes a savepoint only while the caller's transaction is still open on the connection.
  // After a closed connection has dropped it, the write commits on its own.
  if (transaction_ && db_.InTransaction()) {
    if (ErrorCode code = db_.BeginNested(); code != err::kSuccess) return code;
    ErrorCode code = body();
    if (code != err::kSuccess) {
      db_.RollbackNested();
      return code;
    }
    return db_.EndNested();
  }
  // BEGIN IMMEDIATE takes the write lock before body reads anything, so the checks in body and the
  // changes they guard see one state. Other writers wait up to the busy timeout.
  if (ErrorCode code = db_.BeginWrite(); code != err::kSuccess) return code;
  ErrorCode code = body();
  if (code != err::kSuccess) {
    db_.Rollback();
    return code;
  }
  // Commit rolls back by itself when COMMIT fails.
  return db_.Commit();
}

// Each statement outside a transaction would be a read transaction of its own, which takes and
// leaves the database's read lock: a read call of several statements (the path of a key, the
// check that a handle's key still exists, the value) pays that once.
template <typename Body>
ErrorCode RegistryStore::Read(Body&& body) {
  // Runs `body` under one deferred read transaction.
  if (ErrorCode code = Open(); code != err::kSuccess) return code;
  // Inside an open write transaction, the caller's or Write's, body simply joins it.
  if (db_.InTransaction()) return body();
  if (ErrorCode code = db_.BeginRead(); code != err::kSuccess) return Done(code);
  // reading_ tells a Write inside body (HiveId making a missing hive) to drop this read
  // transaction first.
  reading_ = true;
  const ErrorCode code = body();
  // Nothing to commit: ending the transaction lets go of the read lock. A failure that closed
  // the connection has ended it already.
  if (reading_) db_.Rollback();
  // A Write inside body has already cleared reading_, so only a read transaction that is still
  // open is rolled back.
  reading_ = false;
  return code;
}

// Each new handle number is 4 above the last one, so a closed handle's number is not given to the
// next handles.
RegKey RegistryStore::NewHandle(std::int64_t id, std::uint32_t access) {
  RegKey key = nextHandle_;
  nextHandle_ += 4;
  // The stored access is already expanded, and predefined is false. A handle with kDelete may
  // therefore delete its own key through an empty subkey (Target).
  handles_[key] = Handle{id, EffectiveAccess(access), false};
  return key;
}

// A cursor is reused only for the same key row, the index right after the last one, and an equal
// change stamp. For example, after EnumKey(h, 0), EnumKey(h, 1) continues, while index 0 or a jump
// to 3 starts a new OFFSET search.
const RegistryStore::Cursor* RegistryStore::Continues(const std::map<RegKey, Cursor>& cursors, RegKey key,
                                                      std::int64_t keyId, std::uint32_t index,
                                                      const RegistryDb::Stamp& stamp) const {
  auto it = cursors.find(key);
  if (it == cursors.end() || index == 0) return nullptr;
  const Cursor& c = it->second;
  return c.keyId == keyId && c.index + 1 == index && c.stamp == stamp ? &c : nullptr;
}

// --- key lookup ----------------------------------------------------------------------------------

ErrorCode RegistryStore::KeyParent(std::int64_t id, std::int64_t& parent) {
  // No row means the id is gone, which gives 1018. A failed step gives the mapped SQLite error
  // instead.
  RegistryStatement st = db_.Prepare("SELECT parent FROM keys WHERE id = ?1");
  st.Bind(1, id);
  if (st.Row()) {
    parent = st.Int(0);
    return err::kSuccess;
  }
  return st.Result() == 0 ? err::kKeyDeleted : db_.Fail(st.Result());
}

// 1018 once the key has been deleted, through this handle or another.
ErrorCode RegistryStore::StillExists(std::int64_t id) {
  std::int64_t parent = 0;
  return KeyParent(id, parent);
}

// The match is on NameKey, so "SOFTWARE" finds a key stored as "Software". No row gives 2.
ErrorCode RegistryStore::FindChild(std::int64_t parent, const std::wstring& name, std::int64_t& id) {
  RegistryStatement st = db_.Prepare("SELECT id FROM keys WHERE parent = ?1 AND uname = ?2");
  st.Bind(1, parent).BindBlob(2, NameKey(name));
  if (st.Row()) {
    id = st.Int(0);
    return err::kSuccess;
  }
  return st.Result() == 0 ? err::kFileNotFound : db_.Fail(st.Result());
}

// An empty path yields `parent` itself. The first missing component stops the walk with 2, and
// `id` is then left at the last key found.
ErrorCode RegistryStore::FindPath(std::int64_t parent, const std::vector<std::wstring>& path,
                                  std::int64_t& id) {
  id = parent;
  for (const auto& name : path)
    if (ErrorCode code = FindChild(id, name, id); code != err::kSuccess) return code;
  return err::kSuccess;
}

// Must run inside a write transaction.
ErrorCode RegistryStore::CreatePath(std::int64_t parent, const std::vector<std::wstring>& path,
                                    std::int64_t& id, bool& created) {
  // Each component is looked up first and inserted only when missing, under the caller's spelling.
  // `created` is true when at least one row was inserted. UNIQUE(parent, uname) keeps a second row
  // of the same name from ever being added.
  id = parent;
  created = false;
  for (const auto& name : path) {
    ErrorCode code = FindChild(id, name, id);
    if (code == err::kSuccess) continue;
    if (code != err::kFileNotFound) return code;
    RegistryStatement st = db_.Prepare("INSERT INTO keys(parent, name, uname) VALUES(?1, ?2, ?3)");
    st.Bind(1, id).BindText(2, text::ToUtf8(name)).BindBlob(3, NameKey(name));
    if (!st.Run()) return db_.Fail(st.Result());
    // The new row's id becomes the parent of the next component.
    id = db_.LastInsertId();
    created = true;
  }
  return err::kSuccess;
}

// The id is cached per hive name after the first lookup. A missing hive row is inserted by a Write
// of its own, which drops a read transaction that is running.
ErrorCode RegistryStore::HiveId(const wchar_t* hiveName, std::int64_t& id) {
  if (auto it = hiveIds_.find(hiveName); it != hiveIds_.end()) {
    id = it->second;
    return err::kSuccess;
  }
  ErrorCode code = FindChild(0, hiveName, id);
  if (code == err::kFileNotFound) {
    bool created = false;
    code = Write([&] { return CreatePath(0, {hiveName}, id, created); });
  }
  // Only a found or created id is cached. Done and EndTransaction clear the cache, since a
  // reopened file or a rolled-back transaction may no longer hold that row.
  if (code == err::kSuccess) hiveIds_[hiveName] = id;
  return code;
}

ErrorCode RegistryStore::Resolve(RegKey key, Handle& handle, bool createView) {
  // The two views are paths below HKEY_LOCAL_MACHINE. A missing path is created only when
  // createView is set, as CreateKey does. Otherwise the call fails with 2.
  auto alias = [&](std::vector<std::wstring> path) {
    std::int64_t machine = 0;
    if (ErrorCode code = HiveId(kLocalMachine, machine); code != err::kSuccess) return code;
    ErrorCode found = FindPath(machine, path, handle.id);
    if (found != err::kFileNotFound || !createView) return found;
    bool created = false;
    return Write([&] { return CreatePath(machine, path, handle.id, created); });
  };
  // Predefined keys get full access. Target refuses to delete them through an empty subkey.
  handle = Handle{0, kKeyAllAccess, true};
  switch (key) {
  case kHkeyLocalMachine: return HiveId(kLocalMachine, handle.id);
  case kHkeyCurrentUser: return HiveId(kCurrentUser, handle.id);
  case kHkeyClassesRoot: return alias({L"Software", L"Classes"});
  case kHkeyCurrentConfig: return alias({L"System", L"CurrentControlSet", L"Hardware Profiles", L"Current"});
  default: break;
  }
  auto it = handles_.find(key);
  if (it == handles_.end()) return err::kInvalidHandle;
  handle = it->second;
  // A handle whose key was deleted, by any handle or process, fails here with 1018.
  return StillExists(handle.id);
}

// The key a delete call acts on: the handle's own key for "", else the subkey below it.
ErrorCode RegistryStore::Target(const Handle& handle, const std::wstring& subKey, std::int64_t& id) {
  // An empty subkey names the handle's own key. That needs kDelete on a handle from OpenKey or
  // CreateKey, and otherwise gives 5.
  std::vector<std::wstring> path;
  if (ErrorCode code = SplitSubKey(subKey, path); code != err::kSuccess) return code;
  if (path.empty()) {
    if (handle.predefined || !(handle.access & kDelete)) return err::kAccessDenied;
    id = handle.id;
    return err::kSuccess;
  }
  return FindPath(handle.id, path, id);
}

// Target, refused for a hive (a key without a parent): the hives themselves are never deleted.
ErrorCode RegistryStore::DeletableTarget(const Handle& handle, const std::wstring& subKey, std::int64_t& id) {
  std::int64_t parent = 0;
  if (ErrorCode code = Target(handle, subKey, id); code != err::kSuccess) return code;
  if (ErrorCode code = KeyParent(id, parent); code != err::kSuccess) return code;
  // Parent 0 marks a hive root. For example, a handle opened on HKEY_LOCAL_MACHINE with subKey "",
  // given kDelete, still gets 5 here.
  return parent == 0 ? err::kAccessDenied : err::kSuccess;
}

// --- deletion (inside a write transaction) -------------------------------------------------------

ErrorCode RegistryStore::DeleteOne(std::int64_t id) {
  // The schema declares no foreign keys, so a key's values are removed by their own statement.
  RegistryStatement values = db_.Prepare("DELETE FROM vals WHERE key = ?1");
  if (!values.Bind(1, id).Run()) return db_.Fail(values.Result());
  RegistryStatement key = db_.Prepare("DELETE FROM keys WHERE id = ?1");
  if (!key.Bind(1, id).Run()) return db_.Fail(key.Result());
  return err::kSuccess;
}

ErrorCode RegistryStore::DeleteSubtree(std::int64_t id) {
  // The recursive query gathers the key and every descendant. Values go first because the second
  // statement's walk needs the key rows still in place: with keys deleted first, the value query
  // would find no tree.
  RegistryStatement values = db_.Prepare("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                                         "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
                                         "DELETE FROM vals WHERE key IN (SELECT id FROM tree)");
  if (!values.Bind(1, id).Run()) return db_.Fail(values.Result());
  RegistryStatement keys = db_.Prepare("WITH RECURSIVE tree(id) AS (SELECT ?1 UNION ALL "
                                       "SELECT keys.id FROM keys JOIN tree ON keys.parent = tree.id) "
                                       "DELETE FROM keys WHERE id IN (SELECT id FROM tree)");
  if (!keys.Bind(1, id).Run()) return db_.Fail(keys.Result());
  return err::kSuccess;
}

// --- the calls -----------------------------------------------------------------------------------

ErrorCode RegistryStore::CreateKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                   RegKey& key, bool* created) {
  // The mutex serialises the handle table, the cursors, the transaction flags and the one
  // connection across threads.
  std::lock_guard<std::mutex> lock(mutex_);
  key = 0;
  Handle handle;
  std::vector<std::wstring> path;
  std::int64_t id = 0;
  bool isNew = false;
  // Most keys a writer opens are there already (every write through a record's key opens it
  // again): found by a read, they cost no write transaction and its lock.
  ErrorCode code = Read([&] {
    if (ErrorCode c = OpenHandle(parent, kKeyCreateSubKey, handle, true); c != err::kSuccess) return c;
    if (ErrorCode c = SplitSubKey(subKey, path); c != err::kSuccess) return c;
    return FindPath(handle.id, path, id);
  });
  // Only a missing component leads to a write. `handle` and `path` come filled from the read.
  if (code == err::kFileNotFound)
    code = Write([&] {
      if (ErrorCode c = StillExists(handle.id); c != err::kSuccess) return c;
      return CreatePath(handle.id, path, id, isNew);
    });
  if (code != err::kSuccess) return Done(code);
  key = NewHandle(id, access);
  // isNew stays false when the whole path already existed, which includes an empty subkey.
  if (created) *created = isNew;
  return err::kSuccess;
}

ErrorCode RegistryStore::OpenKey(RegKey parent, const std::wstring& subKey, std::uint32_t access,
                                 RegKey& key) {
  std::lock_guard<std::mutex> lock(mutex_);
  key = 0;
  return Read([&] {
    Handle handle;
    // Opening a subkey needs no right on the parent handle, only that its key still exists.
    if (ErrorCode code = OpenHandle(parent, 0, handle); code != err::kSuccess) return code;
    std::vector<std::wstring> path;
    ErrorCode code = SplitSubKey(subKey, path);
    std::int64_t id = 0;
    if (code == err::kSuccess) code = FindPath(handle.id, path, id);
    if (code != err::kSuccess) return Done(code);
    // The new handle keeps the access asked for now, not the parent's access.
    key = NewHandle(id, access);
    return err::kSuccess;
  });
}

ErrorCode RegistryStore::CloseKey(RegKey key) {
  std::lock_guard<std::mutex> lock(mutex_);
  // Closing a predefined key succeeds and changes nothing. Other handles lose their enumeration
  // cursors with them, and an unknown handle gives 6.
  switch (key) {
  case kHkeyLocalMachine:
  case kHkeyCurrentUser:
  case kHkeyClassesRoot:
  case kHkeyCurrentConfig: return err::kSuccess;
  default:
    keyCursors_.erase(key);
    valueCursors_.erase(key);
    return handles_.erase(key) ? err::kSuccess : err::kInvalidHandle;
  }
}

ErrorCode RegistryStore::QueryValue(RegKey key, const std::wstring& name, std::uint32_t& type,
                                    std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Read([&] {
    Handle handle;
    if (ErrorCode code = OpenHandle(key, kKeyQueryValue, handle); code != err::kSuccess) return code;
    // The statement must be gone before Done, which may close the connection and its statements.
    return Done([&] {
      // The name is compared through NameKey, so its case does not matter. A missing value gives
      // 2.
      RegistryStatement st = db_.Prepare("SELECT type, data FROM vals WHERE key = ?1 AND uname = ?2");
      st.Bind(1, handle.id).BindBlob(2, NameKey(name));
      if (st.Row()) {
        type = static_cast<std::uint32_t>(st.Int(0));
        data = st.Blob(1);
        return err::kSuccess;
      }
      return st.Result() == 0 ? err::kFileNotFound : db_.Fail(st.Result());
    }());
  });
}

ErrorCode RegistryStore::SetValue(RegKey key, const std::wstring& name, std::uint32_t type,
                                  const std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  Handle handle;
  // The access check and the name check run before the write lock is taken. The key is therefore
  // checked again inside the write.
  if (ErrorCode code = OpenHandle(key, kKeySetValue, handle); code != err::kSuccess) return code;
  if (ErrorCode code = CheckValueName(name); code != err::kSuccess) return code;
  return Done(Write([&] {
    if (ErrorCode c = StillExists(handle.id); c != err::kSuccess) return c;
    // An existing value keeps its row, so its name's case and its place in the order stay.
    RegistryStatement st =
        db_.Prepare("INSERT INTO vals(key, name, uname, type, data) VALUES(?1, ?2, ?3, ?4, ?5) "
                    "ON CONFLICT(key, uname) DO UPDATE SET type = excluded.type, data = excluded.data");
    st.Bind(1, handle.id).BindText(2, text::ToUtf8(name)).BindBlob(3, NameKey(name));
    st.Bind(4, static_cast<std::int64_t>(type)).BindBlob(5, data);
    return st.Run() ? err::kSuccess : db_.Fail(st.Result());
  }));
}

// Subkeys are listed in NameKey order. A continued walk asks for the first name after the last one
// returned, instead of skipping `index` rows again. Any change seen in the stamp starts a fresh
// OFFSET search, so the index keeps meaning a position in the current list.
ErrorCode RegistryStore::EnumKey(RegKey key, std::uint32_t index, std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Read([&] {
    Handle handle;
    if (ErrorCode code = OpenHandle(key, kKeyEnumerateSubKeys, handle); code != err::kSuccess) return code;
    return Done([&] {
      const RegistryDb::Stamp stamp = db_.ChangeStamp();
      const Cursor* cursor = Continues(keyCursors_, key, handle.id, index, stamp);
      RegistryStatement st =
          cursor ? db_.Prepare(
                       "SELECT name, uname FROM keys WHERE parent = ?1 AND uname > ?2 ORDER BY uname LIMIT 1")
                 : db_.Prepare(
                       "SELECT name, uname FROM keys WHERE parent = ?1 ORDER BY uname LIMIT 1 OFFSET ?2");
      st.Bind(1, handle.id);
      if (cursor)
        st.BindBlob(2, cursor->lastKeyName);
      else
        st.Bind(2, index);
      if (st.Row()) {
        name = text::FromUtf8(st.Text(0));
        // Records this index and the last name's comparison form as the point to continue from.
        keyCursors_[key] = Cursor{handle.id, index, 0, st.Blob(1), stamp};
        return err::kSuccess;
      }
      // The end of the list or a failure forgets the cursor, so the next call starts a new search.
      keyCursors_.erase(key);
      return st.Result() == 0 ? err::kNoMoreItems : db_.Fail(st.Result());
    }());
  });
}

// Values are listed in creation order by row id. A continued walk asks for the next id after the
// last one returned.
ErrorCode RegistryStore::EnumValue(RegKey key, std::uint32_t index, std::wstring& name, std::uint32_t& type,
                                   std::vector<std::uint8_t>& data) {
  std::lock_guard<std::mutex> lock(mutex_);
  return Read([&] {
    Handle handle;
    if (ErrorCode code = OpenHandle(key, kKeyQueryValue, handle); code != err::kSuccess) return code;
    return Done([&] {
      const RegistryDb::Stamp stamp = db_.ChangeStamp();
      const Cursor* cursor = Continues(valueCursors_, key, handle.id, index, stamp);
      RegistryStatement st =
          cursor ? db_.Prepare(
                       "SELECT name, type, data, id FROM vals WHERE key = ?1 AND id > ?2 ORDER BY id LIMIT 1")
                 : db_.Prepare(
                       "SELECT name, type, data, id FROM vals WHERE key = ?1 ORDER BY id LIMIT 1 OFFSET ?2");
      // Parameter 2 is the last row id when continuing, and otherwise the index used as OFFSET.
      st.Bind(1, handle.id).Bind(2, cursor ? cursor->lastValueId : index);
      if (st.Row()) {
        name = text::FromUtf8(st.Text(0));
        type = static_cast<std::uint32_t>(st.Int(1));
        data = st.Blob(2);
        valueCursors_[key] = Cursor{handle.id, index, st.Int(3), {}, stamp};
        return err::kSuccess;
      }
      valueCursors_.erase(key);
      return st.Result() == 0 ? err::kNoMoreItems : db_.Fail(st.Result());
    }());
  });
}

// Deletes one key and its values, and fails with 5 while the key still has subkeys.
ErrorCode RegistryStore::DeleteKey(RegKey key, const std::wstring& subKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  Handle handle;
  if (ErrorCode code = OpenHandle(key, 0, handle); code != err::kSuccess) return code;
  return Done(Write([&] {
    std::int64_t id = 0;
    if (ErrorCode c = DeletableTarget(handle, subKey, id); c != err::kSuccess) return c;
    RegistryStatement children = db_.Prepare("SELECT 1 FROM keys WHERE parent = ?1 LIMIT 1");
    if (children.Bind(1, id).Row()) return err::kAccessDenied;
    if (children.Result() != 0) return db_.Fail(children.Result());
    return DeleteOne(id);
  }));
}

// Deletes the key, all keys below it and all their values. A handle still open on any of them gets
// 1018 on its next use.
ErrorCode RegistryStore::DeleteTree(RegKey key, const std::wstring& subKey) {
  std::lock_guard<std::mutex> lock(mutex_);
  Handle handle;
  if (ErrorCode code = OpenHandle(key, 0, handle); code != err::kSuccess) return code;
  return Done(Write([&] {
    std::int64_t id = 0;
    if (ErrorCode c = DeletableTarget(handle, subKey, id); c != err::kSuccess) return c;
    return DeleteSubtree(id);
  }));
}

// Only one transaction at a time: a second call gives 1. The write lock is taken now and held
// until EndTransaction. Until then, each Write runs as a savepoint inside this transaction.
ErrorCode RegistryStore::BeginTransaction() {
  std::lock_guard<std::mutex> lock(mutex_);
  if (transaction_) return err::kInvalidFunction;
  if (ErrorCode code = Open(); code != err::kSuccess) return code;
  if (ErrorCode code = db_.BeginWrite(); code != err::kSuccess) return Done(code);
  transaction_ = true;
  return err::kSuccess;
}

ErrorCode RegistryStore::EndTransaction(bool commit) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (!transaction_) return err::kInvalidFunction;
  // Cleared first, so the store is outside the transaction whatever the outcome.
  transaction_ = false;
  // What the transaction created (a hive) is gone with it, and so is what was remembered of it.
  auto forget = [this] {
    hiveIds_.clear();
    keyCursors_.clear();
    valueCursors_.clear();
  };
  // A failure that closed the connection inside the transaction has dropped it already.
  if (!db_.InTransaction()) {
    forget();
    // A commit asked for after the transaction was lost reports 1016, since its changes are gone.
    // A rollback asked for has nothing left to undo.
    return commit ? err::kRegistryIoFailed : err::kSuccess;
  }
  if (!commit) {
    db_.Rollback();
    forget();
    return err::kSuccess;
  }
  ErrorCode code = db_.Commit();
  // After a failed COMMIT, Commit has rolled back, so anything that was remembered may name rows
  // that no longer exist.
  if (code != err::kSuccess) forget();
  return Done(code);
}

RegistryDb::Stamp RegistryStore::ChangeStamp() {
  std::lock_guard<std::mutex> lock(mutex_);
  // A database that cannot be opened gives an invalid stamp, which equals no other stamp.
  if (Open() != err::kSuccess) return {};
  return db_.ChangeStamp();
}

ErrorCode RegistryStore::DeleteValue(RegKey key, const std::wstring& name) {
  std::lock_guard<std::mutex> lock(mutex_);
  Handle handle;
  if (ErrorCode code = OpenHandle(key, kKeySetValue, handle); code != err::kSuccess) return code;
  return Done(Write([&] {
    if (ErrorCode c = StillExists(handle.id); c != err::kSuccess) return c;
    RegistryStatement st = db_.Prepare("DELETE FROM vals WHERE key = ?1 AND uname = ?2");
    if (!st.Bind(1, handle.id).BindBlob(2, NameKey(name)).Run()) return db_.Fail(st.Result());
    // Changes counts the rows of this DELETE, so 0 means no value of that name existed and gives
    // 2.
    return db_.Changes() == 0 ? err::kFileNotFound : err::kSuccess;
  }));
}

} // namespace zel::platform::posix
