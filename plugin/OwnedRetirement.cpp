#include "plugin/OwnedRetirement.h"

#include <map>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/EclipseFiles.h"
#include "plugin/SharedFiles.h"
#include "plugin/zelPlugin.h"
#include "support/CinReg.h"

namespace zel::plugin {

namespace pf = zel::platform;

namespace {

constexpr const wchar_t* kHelpKey = L"Software\\Microsoft\\Windows\\Help";

bool IsMissing(pf::ErrorCode rc) { return rc == pf::err::kFileNotFound || rc == pf::err::kPathNotFound; }

} // namespace

bool OwnedRetirement::RetireOwned(const KeptList& old, KeptList& next, Why why) {
  bool complete = true;
  KeptList held = old;
  const OwnedPlaces places = m_kept.Places();
  const std::vector<OwnedFile> kept = OwnedFiles(next, places);
  const std::vector<std::wstring>& helpKept = next.Entries(L"Help Files");
  // The sub-directories an entry named, below the directory of its set, go once they are empty.
  std::map<std::wstring, std::vector<std::wstring>> subdirectories;
  for (const OwnedFile& owned : OwnedFiles(old, places)) {
    if (HoldsPath(kept, owned.path)) continue;
    if (why == Why::kDropped)
      Log(L"File %s is no longer part of plug-in %s and is removed", owned.path, m_plugin.GetId());
    if (owned.set->help && !HoldsName(helpKept, owned.entry)) {
      CinReg help(kHelpKey, pf::kKeyAllAccess, pf::kHkeyLocalMachine);
      if (const pf::ErrorCode rc = help.DeleteValue(owned.entry); rc != pf::err::kSuccess && !IsMissing(rc)) {
        m_plugin.Fail(L"Unable to delete the help value %s of plug-in %s, rc=%d", owned.entry,
                      m_plugin.GetId(), rc);
        complete = false;
      }
    }
    if (!RemoveOwnedFile(owned, held)) complete = false;
    if (owned.entry.find(L'\\') != std::wstring::npos)
      subdirectories[owned.path.substr(0, owned.path.size() - owned.entry.size() - 1)].push_back(owned.entry);
  }
  for (const auto& [directory, entries] : subdirectories) {
    for (const std::wstring& subdirectory : ListedDirectories(entries)) {
      const std::wstring path = directory + L"\\" + subdirectory;
      // One that still holds something is someone else's too, or the next version's.
      if (const pf::ErrorCode rc = pf::Sys().removeDirectory(path);
          rc != pf::err::kSuccess && rc != pf::err::kDirNotEmpty && !IsMissing(rc))
        Log(L"Unable to remove the %s directory, ErrorCode: %d", path, rc);
    }
  }
  for (const std::wstring& language : old.languages) {
    if (HoldsName(next.languages, language)) continue;
    const std::wstring directory = places.LanguageDirectory(language);
    // A language without files of the plug-in never had its directory made.
    if (const pf::ErrorCode rc = pf::Sys().removeDirectory(directory);
        rc != pf::err::kSuccess && !IsMissing(rc))
      Log(L"Unable to remove the %s directory, ErrorCode: %d", directory, rc);
  }
  // A count of a file the plug-in no longer lists has no removal left to give it back.
  next.counted = held.counted;
  std::erase_if(next.counted, [&](const std::wstring& path) { return !HoldsPath(kept, path); });
  return complete;
}

KeptList OwnedRetirement::Retired(const KeptList& owned, KeptList next) {
  if (RetireOwned(owned, next, Why::kDropped)) return next;
  // What could not be removed stays listed, so that the plug-in's removal tries it again; the uses
  // given back are not listed again.
  KeptList left = Union(next, owned);
  left.counted = next.counted;
  return left;
}

bool OwnedRetirement::TakeBackRegistryValues(const KeptList& old, const KeptList& next, bool all) {
  bool complete = true;
  for (const KeptSet& set : kKeptSets) {
    if (!set.registry) continue;
    for (const std::wstring& entry : old.Entries(set.name)) {
      if (all || !HoldsName(next.Entries(set.name), entry)) {
        if (!m_plugin.RemovePreviousValues(entry)) complete = false;
      }
    }
  }
  return complete;
}

bool OwnedRetirement::RemoveOwnedFile(const OwnedFile& owned, KeptList& held) const {
  if (!IsSharedPlace(owned.set->place)) return m_uses.DeleteOwnedFile(owned.path);
  // A shared file the plug-in never counted is someone else's to remove.
  if (held.Counts(owned.path)) return m_uses.GiveBackSharedUse(owned.path, held);
  Log(L"File %s is not counted for plug-in %s and stays", owned.path, m_plugin.GetId());
  return true;
}

} // namespace zel::plugin
