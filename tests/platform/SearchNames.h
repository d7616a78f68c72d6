#pragma once
// Lists what a directory search returns, as the file tests compare it.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/Platform.h"

namespace zel::test {

// Every name the search for `pattern` returns, in its order, into `names`; returns the code of
// findFirst. A search that was opened must end with 18 (no more files).
inline platform::ErrorCode SearchNames(platform::Platform& p, const std::wstring& pattern,
                                       std::vector<std::wstring>& names) {
  names.clear();
  std::unique_ptr<platform::FileSearch> search;
  platform::FindData data;
  const platform::ErrorCode e = p.findFirst(pattern, search, data);
  if (e != 0) return e;
  do names.push_back(data.fileName);
  while (search->Next(data) == 0);
  EXPECT_EQ(search->Next(data), platform::err::kNoMoreFiles);
  return e;
}

} // namespace zel::test
