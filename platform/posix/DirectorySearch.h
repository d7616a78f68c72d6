#pragma once
// FindFirstFileW / FindNextFileW over a host directory held open.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/posix/HostFile.h"

namespace zel::platform::posix {

// A search over entries collected when it was opened.
class ListedSearch : public FileSearch {
public:
  explicit ListedSearch(std::vector<FindData> entries) : entries_(std::move(entries)) {}
  [[nodiscard]] ErrorCode Next(FindData& data) override;

private:
  std::vector<FindData> entries_;
  std::size_t next_ = 0;
};

// Where the symbolic link `name` of the directory searched leads, when the caller may reach it;
// false leaves the entry out: it would describe (size, kind) a target the caller may not reach.
using LinkFollower = std::function<bool(const std::string& name, HostPlace& target)>;

// The entries of the directory `dir` whose names match the user search mask `mask`, sorted by
// upper-cased name as an NTFS volume keeps them, with "." and ".." first (".." is matched as if
// named ".") unless the directory is a drive or share root, where Windows has neither. 0, or the
// code of a directory that cannot be read. A link is described by where `follow` says it leads.
[[nodiscard]] ErrorCode ListMatches(const std::shared_ptr<const Descriptor>& dir, const std::wstring& mask,
                                    bool isRoot, const LinkFollower& follow, std::vector<FindData>& out);

// The find data of the entry `place` (not followed when a link) under the name `name`.
FindData DescribeEntry(const HostPlace& place, const std::wstring& name);

} // namespace zel::platform::posix
