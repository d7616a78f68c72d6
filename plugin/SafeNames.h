#pragma once
// Names that a plug-in's vendor chooses (its directory name, the entries of its SETUP.INI) become
// parts of paths the tool copies to, deletes and runs. These checks keep such a name inside the
// directory it is meant for. They are pure text tests on Windows names ('\' and '/' both separate).
#include <string_view>

namespace zel::plugin {

// One plain directory name: not empty, no separator, no drive or stream colon, no wildcard or
// other character Windows refuses in a name, no control character, not "." or ".." (nor another
// name made only of dots and blanks), and no trailing dot or blank (Windows would drop it and
// reach another name).
bool IsPlainDirectoryName(std::wstring_view name);

// A relative path that stays inside the directory it is appended to: not rooted ("\x", "\\server"),
// no drive or stream colon, and no component that climbs (".." or another run of two or more
// dots with blanks, which Windows reduces to ".."). Sub-directories are allowed ("help\a.htm").
bool IsContainedRelativePath(std::wstring_view path);

} // namespace zel::plugin
