#include "support/AppendFile.h"

namespace zel::support {

namespace pf = zel::platform;

pf::ErrorCode OpenForAppend(const std::wstring& path, std::unique_ptr<pf::OpenFile>& file, bool& created) {
  created = false;
  if (pf::Sys().openFile(path, pf::FileMode::kUpdate, file) == pf::err::kSuccess) {
    if (const pf::ErrorCode rc = file->SeekToEnd(); rc != pf::err::kSuccess) {
      file.reset();
      return rc;
    }
    return pf::err::kSuccess;
  }
  const pf::ErrorCode rc = pf::Sys().openFile(path, pf::FileMode::kCreate, file);
  created = rc == pf::err::kSuccess;
  return rc;
}

} // namespace zel::support
