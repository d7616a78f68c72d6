#pragma once
// FindFirstFileW / FindNextFileW over a host directory.
#include <functional>
#include <string>
#include <vector>

#include "platform/Platform.h"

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

// The entries of `hostDir` whose names match the user search mask `mask`, sorted by upper-cased
// name as an NTFS volume keeps them, with "." and ".." first (".." is matched as if named ".") unless the
// directory is a drive or share root, where Windows has neither. 0, or the code of a directory
// that cannot be read. A symbolic link whose host path `linkShown` refuses is left out: its entry
// would describe (size, kind) a target the caller may not reach.
[[nodiscard]] ErrorCode ListMatches(const std::string& hostDir, const std::wstring& mask, bool isRoot,
                      const std::function<bool(const std::string&)>& linkShown, std::vector<FindData>& out);

// The find data of one host file under the name `name`.
FindData DescribeEntry(const std::string& hostPath, const std::wstring& name);

} // namespace zel::platform::posix
