#pragma once
// Host files opened byte for byte, and the content copy of CopyFileW.
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zel::platform::posix {

// An open host file. Writes go straight to the kernel, unbuffered, so that another reader (or a
// crash) sees every line that was written.
class HostFile : public OpenFile {
public:
  explicit HostFile(int fd) : fd_(fd) {}
  ~HostFile() override;
  HostFile(const HostFile&) = delete;
  HostFile& operator=(const HostFile&) = delete;

  ErrorCode Write(const void* data, std::size_t size) override;
  ErrorCode ReadToEnd(std::vector<std::uint8_t>& out) override;
  ErrorCode SeekToEnd() override;

private:
  int fd_;
};

// Opens `hostPath` as FileMode says: kRead read-only, kUpdate read-write without truncation,
// kCreate created or truncated. The caller has checked existence, type and the read-only bit.
ErrorCode OpenHostFile(const std::string& hostPath, FileMode mode, std::unique_ptr<OpenFile>& file);

// Copies the contents of `source` over `destination` (created or truncated), then gives the
// destination the source's permission bits (so read-only and executable carry over) and
// modification time. A destination left incomplete by a failure is removed.
ErrorCode CopyHostFile(const std::string& source, const std::string& destination);

} // namespace zel::platform::posix
