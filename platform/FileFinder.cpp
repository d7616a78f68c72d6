#include "platform/FileFinder.h"

namespace zel::platform {

bool FileFinder::Probe(const std::wstring& path) {
  search_.reset();
  data_ = FindData{};
  lastError_ = Sys().findFirst(path, search_, data_);
  if (lastError_ != err::kSuccess) search_.reset();
  return lastError_ == err::kSuccess;
}

bool FileFinder::Next() {
  if (!search_) {
    lastError_ = err::kInvalidHandle;
    return false;
  }
  FindData next;
  lastError_ = search_->Next(next);
  if (lastError_ != err::kSuccess) return false;
  data_ = std::move(next);
  return true;
}

} // namespace zel::platform
