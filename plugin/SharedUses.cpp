#include "plugin/SharedUses.h"

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/KeptList.h"
#include "plugin/SharedFiles.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace zel::plugin {

namespace pf = zel::platform;

namespace {

// Below the plug-in's record: one value per file whose count changed, named by its path, "+" for a
// use counted, "-" for one given back.
constexpr const wchar_t* kPendingUses = L"Pending Uses";
constexpr wchar_t kCounted = L'+';
constexpr wchar_t kGivenBack = L'-';
// Before a file the plug-in does not count yet is laid down: whether someone else used it then. A
// run that stops after the copy must not take its own copy for another user's.
constexpr wchar_t kLayingOwn = L'0';
constexpr wchar_t kLayingForeign = L'1';

bool IsMissing(pf::ErrorCode rc) { return rc == pf::err::kFileNotFound || rc == pf::err::kPathNotFound; }

void Forget(std::vector<std::wstring>& counted, const std::wstring& path) {
  std::erase_if(counted, [&](const std::wstring& listed) { return zel::text::EqualsNoCase(listed, path); });
}

} // namespace

bool SharedUses::PrepareSharedUse(const std::wstring& path, bool& foreign) const {
  std::wstring mark;
  {
    CinReg pending(pf::kHkeyLocalMachine, pf::kKeyRead, m_plugin.GetId() + L"\\" + kPendingUses);
    if (pending.GetStatus() == pf::err::kSuccess) mark = pending.ReadString(path);
  }
  if (mark == std::wstring(1, kLayingOwn) || mark == std::wstring(1, kLayingForeign)) {
    foreign = mark == std::wstring(1, kLayingForeign);
    return true;
  }
  foreign = IsForeignFile(path);
  // The key and its value in one transaction, so that a stop between them leaves no empty key.
  pf::ErrorCode rc = pf::err::kSuccess;
  pf::ErrorCode commitError = pf::err::kSuccess;
  if (InOneRegistryTransaction(
          *this, L"The mark of the use of " + path + L" for plug-in " + m_plugin.GetId(),
          [&] {
            CinReg pending(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_plugin.GetId() + L"\\" + kPendingUses);
            rc = pending.GetStatus() == pf::err::kSuccess
                     ? pending.WriteString(path, std::wstring(1, foreign ? kLayingForeign : kLayingOwn))
                     : pending.GetStatus();
            return rc == pf::err::kSuccess;
          },
          commitError))
    return true;
  if (rc == pf::err::kSuccess) rc = commitError;
  Log(L"File %s is not laid down for plug-in %s: what its use count was cannot be recorded, rc=%d", path,
      m_plugin.GetId(), rc);
  return false;
}

bool SharedUses::IsForeignFile(const std::wstring& path) const {
  pf::ErrorCode rc = pf::err::kSuccess;
  const bool foreign = IsUncountedFile(path, rc);
  if (rc != pf::err::kSuccess)
    Log(L"File %s cannot be looked at, rc= %d; it is counted as used by someone else too", path,
        static_cast<int>(rc));
  return foreign;
}

bool SharedUses::CountSharedUse(const std::wstring& path, bool foreign, KeptList& owned) const {
  const bool changed = ChangeUse(path, kCounted, [&] {
    if (foreign && AddSharedUse(path) == 0) return false;
    return AddSharedUse(path) != 0;
  });
  if (!changed) return false;
  if (foreign)
    Log(L"File %s was on the PC without a use count; its other user is counted, so it stays when %s is "
        L"uninstalled",
        path, m_plugin.GetId());
  owned.counted.push_back(path);
  if (!m_kept.WriteCountedFiles(owned)) return false; // the mark stays for the next run
  ForgetUseChange(path);
  return true;
}

bool SharedUses::GiveBackSharedUse(const std::wstring& path, KeptList& held) const {
  SharedRelease release = SharedRelease::kStillUsed;
  if (!ChangeUse(path, kGivenBack, [&] {
        release = ReleaseSharedUse(path);
        return true;
      }))
    return false;
  Forget(held.counted, path);
  if (!m_kept.WriteCountedFiles(held)) return false;
  if (release == SharedRelease::kStillUsed) {
    Log(L"File %s is still used by another plug-in and stays when uninstalling %s", path, m_plugin.GetId());
  } else if (!DeleteOwnedFile(path)) {
    return false; // the mark stays: the next removal deletes the file
  }
  ForgetUseChange(path);
  return true;
}

bool SharedUses::DeleteOwnedFile(const std::wstring& path) const {
  const pf::ErrorCode rc = pf::Sys().deleteFile(path);
  if (rc == pf::err::kSuccess || IsMissing(rc)) return true;
  m_plugin.Fail(L"Unable to delete file %s when uninstalling %s, rc=%d", path, m_plugin.GetId(), rc);
  return false;
}

bool SharedUses::ChangeUse(const std::wstring& path, wchar_t change,
                           const std::function<bool()>& apply) const {
  const auto mark = [&] {
    CinReg pending(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_plugin.GetId() + L"\\" + kPendingUses);
    return pending.GetStatus() == pf::err::kSuccess &&
           pending.WriteString(path, std::wstring(1, change)) == pf::err::kSuccess;
  };
  const pf::ErrorCode begun = pf::Sys().regBeginTransaction();
  if (begun == pf::err::kCallNotImplemented) {
    // A registry without transactions: one after the other, in the order whose gap errs on the
    // side of a use too many (a counted use marked after it is counted, a use given back marked
    // before it goes), which keeps a file rather than deleting another's.
    const bool done = change == kCounted ? apply() && mark() : mark() && apply();
    if (!done)
      m_plugin.Fail(L"The use count of %s could not be changed for plug-in %s", path, m_plugin.GetId());
    return done;
  }
  if (begun != pf::err::kSuccess) {
    m_plugin.Fail(L"The use count of %s cannot be changed for plug-in %s, rc=%d", path, m_plugin.GetId(),
                  begun);
    return false;
  }
  const bool ok = apply() && mark();
  const pf::ErrorCode rc = pf::Sys().regEndTransaction(ok);
  if (ok && rc == pf::err::kSuccess) return true;
  Log(L"The use count of %s could not be changed for plug-in %s, rc=%d; it is left as it was", path,
      m_plugin.GetId(), rc);
  return false;
}

void SharedUses::ForgetUseChange(const std::wstring& path) const {
  // A mark that stays is finished once more by the next run, which then changes nothing. The mark
  // and, when it was the last, its key go in one transaction.
  pf::ErrorCode rc = pf::err::kSuccess;
  pf::ErrorCode commitError = pf::err::kSuccess;
  const bool forgotten = InOneRegistryTransaction(
      *this, L"The end of the mark of the use of " + path + L" for plug-in " + m_plugin.GetId(),
      [&] {
        {
          CinReg pending(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_plugin.GetId() + L"\\" + kPendingUses);
          rc = pending.DeleteValue(path);
          if (rc != pf::err::kSuccess) return false;
          std::wstring name;
          std::uint32_t type = 0;
          std::vector<std::uint8_t> data;
          rc = pf::Sys().regEnumValue(pending.GetHandle(), 0, name, type, data);
          if (rc == pf::err::kSuccess) return true; // other marks are still to be finished
          if (rc != pf::err::kNoMoreItems) return false;
        }
        CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_plugin.GetId());
        rc = record.DeleteSubkey(kPendingUses);
        return rc == pf::err::kSuccess;
      },
      commitError);
  if (!forgotten && rc == pf::err::kSuccess) rc = commitError;
  if (!forgotten)
    Log(L"The mark of the use of %s below the record of plug-in %s could not be deleted, rc=%d", path,
        m_plugin.GetId(), rc);
}

bool SharedUses::FinishUseChanges(KeptList& list) const {
  if (!m_plugin.HasRecordKeyName()) return true;
  std::vector<std::pair<std::wstring, std::wstring>> marks;
  {
    CinReg pending(pf::kHkeyLocalMachine, pf::kKeyRead, m_plugin.GetId() + L"\\" + kPendingUses);
    if (pending.GetStatus() != pf::err::kSuccess) return true;
    std::wstring name;
    std::uint32_t type = 0;
    std::vector<std::uint8_t> data;
    pf::ErrorCode rc = pf::err::kSuccess;
    for (std::uint32_t i = 0;
         (rc = pf::Sys().regEnumValue(pending.GetHandle(), i, name, type, data)) == pf::err::kSuccess; ++i)
      marks.emplace_back(name, pending.ReadString(name));
    // Marks that cannot be read are left for a later run; those read are finished now.
    if (rc != pf::err::kNoMoreItems)
      Log(L"The marks of the uses plug-in %s was changing cannot all be read, rc=%d", m_plugin.GetId(), rc);
  }
  if (marks.empty()) {
    // A run that stopped after the last mark went, before the key did.
    CinReg record(pf::kHkeyLocalMachine, pf::kKeyAllAccess, m_plugin.GetId());
    if (const pf::ErrorCode rc = record.DeleteSubkey(kPendingUses); rc != pf::err::kSuccess)
      Log(L"The empty key %s below the record of plug-in %s could not be deleted, rc=%d", kPendingUses,
          m_plugin.GetId(), rc);
    return true;
  }
  bool complete = true;
  for (const auto& [path, change] : marks) {
    // A file about to be laid down: its mark is the next install's, which lays it down again.
    if (change != std::wstring(1, kCounted) && change != std::wstring(1, kGivenBack)) continue;
    if (change == std::wstring(1, kCounted)) {
      Log(L"Plug-in %s counted its use of %s in a run that did not finish; the use is listed now",
          m_plugin.GetId(), path);
      (void)AddOnce(list.counted, path);
      if (!m_kept.WriteCountedFiles(list)) return false;
    } else {
      Log(L"Plug-in %s gave back its use of %s in a run that did not finish; the removal is finished now",
          m_plugin.GetId(), path);
      Forget(list.counted, path);
      if (!m_kept.WriteCountedFiles(list)) return false;
      // Nobody counts it now: it was the last use, and its file goes as it would have then.
      if (!HasSharedUse(path) && !DeleteOwnedFile(path)) {
        complete = false;
        continue;
      }
    }
    ForgetUseChange(path);
  }
  return complete;
}

} // namespace zel::plugin
