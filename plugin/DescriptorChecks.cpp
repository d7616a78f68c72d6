// The SETUP.INI files the tool does not read: a directory, one that cannot be opened, and one too
// large to be a descriptor. Read as they are, each would yield no values at all and the plug-in
// would be reported as one without a usable language; instead each gets a log line of its own and
// its own reason in dependency.txt, and blocks the plug-in.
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
