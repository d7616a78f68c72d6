#pragma once
// The list of what a plug-in's Eclipse help archives unpacked below the Eclipse plug-ins directory:
// relative Windows paths, a directory entry ending in '\'. Windows names are alike whatever their
// case, so the lists compare names that way.
#include <string>
#include <vector>

namespace zel::plugin {

// Adds to `list` each name of `more` that it does not hold yet.
void AddListed(std::vector<std::wstring>& list, const std::vector<std::wstring>& more);
// `list` without the names `removed` holds.
std::vector<std::wstring> WithoutListed(const std::vector<std::wstring>& list,
                                        const std::vector<std::wstring>& removed);
// The directories the names lie in and the directory entries themselves, deepest first, each once.
std::vector<std::wstring> ListedDirectories(const std::vector<std::wstring>& list);

} // namespace zel::plugin
