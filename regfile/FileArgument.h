#pragma once
// Files named on the command line of reg and regedit.
//
// These programs are how a shell reaches the emulated machine, so a file argument can be either
// kind of path: one with a drive letter or a backslash ("C:\Plugins\x.reg", "\\SERVER\SHARE\x.reg",
// "sub\x.reg") is a path of the emulated machine and goes through the platform, like every path
// the tool itself passes; any other ("x.reg", "/tmp/x.reg", "../x.reg") is a file of the host,
// relative to the shell's directory.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/Errors.h"

namespace zel::regfile {

bool IsMachinePath(const std::wstring& argument);

// Errors: 2 missing, 3 its directory missing, 5 a directory or not readable.
[[nodiscard]] platform::ErrorCode ReadFileArgument(const std::wstring& argument,
                                                   std::vector<std::uint8_t>& bytes);
// Creates or replaces the file. Errors: 3 directory missing, 5 not writable, 29 write failed.
[[nodiscard]] platform::ErrorCode WriteFileArgument(const std::wstring& argument,
                                                    const std::vector<std::uint8_t>& bytes);
bool FileArgumentExists(const std::wstring& argument);

// "error 2 (file not found)" and the like.
std::wstring FileErrorText(platform::ErrorCode code);

} // namespace zel::regfile
