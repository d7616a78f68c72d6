#include "platform/posix/DirectorySearch.h"

#include <algorithm>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>

#include "platform/Text.h"
#include "platform/Wildcard.h"
#include "platform/posix/ErrnoMap.h"
#include "platform/posix/HostAttributes.h"

namespace zel::platform::posix {

namespace {

bool IsLink(const dirent* entry, const HostPlace& place) {
  if (entry->d_type != DT_UNKNOWN) return entry->d_type == DT_LNK;
  struct stat st {};
  return StatPlace(place, st) == err::kSuccess && S_ISLNK(st.st_mode);
}

} // namespace

ErrorCode ListedSearch::Next(FindData& data) {
  if (next_ >= entries_.size()) return err::kNoMoreFiles;
  data = entries_[next_++];
  return err::kSuccess;
}

FindData DescribeEntry(const HostPlace& place, const std::wstring& name) {
  FindData data;
  data.fileName = name;
  struct stat st {};
  if (StatPlace(place, st) != err::kSuccess) {
    data.attributes = kAttrArchive; // vanished since it was listed
    return data;
  }
  data.attributes = AttributesOf(st);
  if (!S_ISDIR(st.st_mode)) data.fileSize = static_cast<std::uint64_t>(st.st_size);
  return data;
}

ErrorCode ListMatches(const std::shared_ptr<const Descriptor>& dir, const std::wstring& mask, bool isRoot,
                      const LinkFollower& follow, std::vector<FindData>& out) {
  Descriptor readable(::openat(dir->get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (readable.get() < 0) return LastHostError();
  std::unique_ptr<DIR, int (*)(DIR*)> listing(::fdopendir(readable.get()), &::closedir);
  if (!listing) return LastHostError();
  readable.Release();
  const std::wstring internal = wildcard::RewriteMask(mask);
  if (!isRoot && wildcard::MatchInternal(internal, L".")) {
    out.push_back(DescribeEntry({dir, "."}, L"."));
    out.push_back(DescribeEntry({dir, ".."}, L".."));
  }
  const std::size_t firstName = out.size();
  while (const dirent* e = ::readdir(listing.get())) {
    std::string_view host = e->d_name;
    if (host == "." || host == "..") continue;
    std::wstring name = text::FromUtf8(host);
    if (!wildcard::MatchInternal(internal, name)) continue;
    const std::string hostName(host);
    HostPlace place{dir, hostName};
    const bool link = IsLink(e, place);
    if (link && !follow(hostName, place)) continue;
    out.push_back(DescribeEntry(place, name));
    // Windows marks a link in its find data, so a caller walking a tree can remove the link rather
    // than descend into its target.
    if (link) out.back().attributes |= kAttrReparsePoint;
  }
  // The emulated volume keeps its entries the way the Windows volume the tool runs on does: in
  // upper-cased ordinal order. The host's own order (hash order on most Linux file systems) would
  // make the order of scanned plug-ins differ from one machine to the next.
  std::stable_sort(
      out.begin() + static_cast<std::ptrdiff_t>(firstName), out.end(),
      [](const FindData& a, const FindData& b) { return text::CompareNoCase(a.fileName, b.fileName) < 0; });
  return err::kSuccess;
}

} // namespace zel::platform::posix
