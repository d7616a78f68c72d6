#pragma once
// The catalogue taken out of its file while a run adds keys to section after section of it, and
// written back section by section in its own order, each just before the run works on it. A key
// added to a section in the middle of the file rewrites the file from there on, so adding keys to
// every plug-in's section where it sits costs the square of their number; put back in order, the
// section worked on is always the last one and each write lands at the end. The file ends as it
// would have: the same sections in the same order, each with its keys in the same order (a
// section without keys, which no write of a key leaves, is not written back).
//
//   SavedCatalogue saved;
//   if (!saved.TakeOut(catalogue)) ...;      // the file is left as it is
//   saved.PutBackThrough(plugin->GetId());   // then add to that section
//   saved.PutBackAll();
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zel::operations {

class SavedCatalogue {
public:
  // Reads every section of `catalogue` and deletes the file. False (with `error` the code of the
  // call that failed, nothing held and the file left) when any of that cannot be done; a missing
  // file, or one without sections, is left and nothing is held.
  bool TakeOut(const std::wstring& catalogue, std::uint32_t& error);

  // Writes back, in order, the sections not yet back up to and including `section`. When the
  // catalogue held no such section, writes back all of them, so that a section made afresh comes
  // after them as it would have. False when a write failed (`error` its code); the sections after
  // it are still written.
  bool PutBackThrough(const std::wstring& section, std::uint32_t& error);
  bool PutBackAll(std::uint32_t& error) { return PutBack(sections_.size(), error); }

private:
  struct Section {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> keys;
  };

  bool PutBack(std::size_t end, std::uint32_t& error);

  std::wstring file_;
  std::vector<Section> sections_;
  std::size_t written_ = 0; // the sections before this one are back
};

} // namespace zel::operations
