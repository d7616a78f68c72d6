// The SETUP.INI files the tool does not read: a directory, one that cannot be opened, and one too
// large to be a descriptor. Read as they are, each would yield no values at all and the plug-in
// would be reported as one without a usable language; instead each gets a log line of its own and
// its own reason in dependency.txt, and blocks the plug-in. So does a version or fix level that the
// registry record cannot keep as the number it is.
#include <limits>
#include <memory>

#include "platform/FileFinder.h"
#include "platform/Platform.h"
#include "plugin/zelPlugin.h"

namespace pf = zel::platform;

bool zelPlugin::RefuseUnusableDescriptor(const std::wstring& setup) {
  pf::FileFinder probe;
  // A SETUP.INI that cannot be found here is left to the copy and the open that follow.
  if (!probe.Probe(setup)) return false;
  if (probe.IsDirectory()) {
    Log(L"Plugin %s: %s is a directory, not a descriptor; the plug-in is not read", m_strId, setup);
    RefuseDescriptor(kDescriptorIsDirectory);
    return true;
  }
  if (probe.FileSize() > kMaxDescriptorBytes) {
    Log(L"Plugin %s: %s has %llu bytes, more than the %llu bytes a descriptor may have; the plug-in "
        L"is not read",
        m_strId, setup, probe.FileSize(), kMaxDescriptorBytes);
    RefuseDescriptor(kDescriptorTooLarge);
    return true;
  }
  return false;
}

bool zelPlugin::RefuseUnreadableDescriptor(const std::wstring& setup) {
  std::unique_ptr<pf::OpenFile> file;
  const pf::ErrorCode rc = pf::Sys().openFile(setup, pf::FileMode::kRead, file);
  // Only a copy that failed on its destination side leaves a source that can still be read; a
  // missing source reads as empty, as it always has.
  if (rc == pf::err::kSuccess || rc == pf::err::kFileNotFound || rc == pf::err::kPathNotFound) {
    return false;
  }
  Log(L"Plugin %s: %s cannot be read, rc= %d; the plug-in is not read", m_strId, setup, rc);
  RefuseDescriptor(kDescriptorUnreadable);
  return true;
}

void zelPlugin::RefuseDescriptor(std::uint32_t textId) {
  m_bDescriptorRefused = true;
  ReportDescriptorRefusal(textId);
}

bool zelPlugin::ParseLevel(const std::wstring& value, int& number) {
  if (value.empty()) return false;
  long long parsed = 0;
  for (wchar_t c : value) {
    if (c < L'0' || c > L'9') return false;
    parsed = parsed * 10 + (c - L'0');
    if (parsed > std::numeric_limits<int>::max()) return false;
  }
  number = static_cast<int>(parsed);
  return true;
}

// The record keeps both as DWORDs and the upgrades compare them unsigned: "-3" would be recorded
// as 0xFFFFFFFD and stand above every later version and fix level, and "2b" or "1.5" would be
// recorded as some other number than the vendor meant.
bool zelPlugin::ReadLevels(const std::wstring& r) {
  struct Level {
    const wchar_t* section;
    const wchar_t* key;
    int& number;
  };
  const Level levels[] = {{L"Plugin Info", L"Version", m_nVersion}, {L"Service", L"FixLevel", m_nFixLevel}};
  std::wstring value;
  for (const Level& level : levels) {
    level.number = 0;
    if (ReadIniValue(level.section, level.key, value, r) == 0 || ParseLevel(value, level.number)) continue;
    Log(L"Plugin %s: [%s] %s=%s is not a whole number from 0 to %d; the plug-in is not read", m_strId,
        level.section, level.key, value, std::numeric_limits<int>::max());
    // Nothing of a refused descriptor is read: a version kept from it could still make a major
    // upgrade take the plug-in for a newer one, and remove the installed copy as blocked.
    m_nVersion = 0;
    m_nFixLevel = 0;
    RefuseDescriptor(kDescriptorBadLevel);
    return false;
  }
  return true;
}
