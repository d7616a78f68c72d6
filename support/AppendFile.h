#pragma once
// Opening a shared text file for appending the way the install log and the dependency report do:
// an existing file is opened for binary update ("r+b") and positioned at its end; a missing one is
// created ("w+b"). Each caller opens and closes the file for every line, so other writers may add
// lines in between.
#include <memory>
#include <string>

#include "platform/Platform.h"

namespace zel::support {

// 0 and the open file; `created` tells whether the file was new (the caller may write a header).
// Otherwise the platform's error code of the failed create.
[[nodiscard]] platform::ErrorCode OpenForAppend(const std::wstring& path,
                                                std::unique_ptr<platform::OpenFile>& file, bool& created);

} // namespace zel::support
