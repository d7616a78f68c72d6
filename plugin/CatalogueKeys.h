#pragma once
// Names of the catalogue (Plugin.ini) keys that list a file set: the section name with every blank
// removed, then the file's number with at least two digits ("Base Files", 1 -> BaseFiles01;
// "Core Files", 10 -> CoreFiles10; "Java MRI2924", 3 -> JavaMRI292403). The install, the service
// update and the uninstall read the lists back under these names.
#include <string>
#include <string_view>

namespace zel::plugin {

std::wstring WithoutBlanks(std::wstring_view text);
std::wstring NumberedKey(std::wstring_view section, int number);

} // namespace zel::plugin
