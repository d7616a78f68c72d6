/*
 * Holds a profile file's sections in memory between TakeOut, which reads them all and deletes the
 * file, and the PutBack calls, which write them back through writeProfileString in file order.
 * written_ marks how far the write-back has gone and only grows, so each section is written once.
 */
#include "operations/SavedCatalogue.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::operations {
namespace {

namespace pf = zel::platform;

// A list call (section names, or a section's lines) whole: one that fills the buffer comes back
// cut (size - 2), so it is read again with more room. Each item ends with a NUL.
bool ReadList(const wchar_t* section, const std::wstring& file, std::vector<std::wstring>& items,
              std::uint32_t& error) {
  std::vector<wchar_t> buffer(32767);
  std::uint32_t length = 0;
  pf::ErrorCode code = pf::err::kSuccess;
  for (;;) {
    const auto size = static_cast<std::uint32_t>(buffer.size());
    length = section ? pf::Sys().getProfileSection(section, buffer.data(), size, file, &code)
                     : pf::Sys().getProfileString(nullptr, nullptr, L"", buffer.data(), size, file, &code);
    // A result within two of the buffer's size may be cut: with 32767 characters, a length of
    // 32765 is read again with 65534.
    if (length + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  if (code != pf::err::kSuccess && code != pf::err::kMoreData) {
    error = code;
    return false;
  }
  items.clear();
  for (std::size_t at = 0; at < length;) {
    items.emplace_back(buffer.data() + at);
    at += items.back().size() + 1;
  }
  return true;
}

} // namespace

bool SavedCatalogue::TakeOut(const std::wstring& catalogue, std::uint32_t& error) {
  file_ = catalogue;
  sections_.clear();
  written_ = 0;
  std::vector<std::wstring> names, lines;
  bool read = ReadList(nullptr, catalogue, names, error);
  // A catalogue that is not there, or holds no section, has nothing to put back.
  if (!read && (error == pf::err::kFileNotFound || error == pf::err::kPathNotFound)) return true;
  if (read && names.empty()) return true;
  // The loop stops at the first section that cannot be read. The file is deleted only once every
  // section has been read, and on any failure all that is held is dropped, so the file stays as it
  // was.
  for (std::size_t i = 0; read && i < names.size(); ++i) {
    read = ReadList(names[i].c_str(), catalogue, lines, error);
    Section section{names[i], {}};
    for (const std::wstring& line : lines) {
      const std::size_t equals = line.find(L'=');
      // A line without '=' holds no key and is dropped.
      if (equals != std::wstring::npos) section.keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    sections_.push_back(std::move(section));
  }
  if (read) {
    error = pf::Sys().deleteFile(catalogue);
    read = error == pf::err::kSuccess;
  }
  if (!read) sections_.clear();
  return read;
}

bool SavedCatalogue::PutBackThrough(const std::wstring& section, std::uint32_t& error) {
  for (std::size_t i = 0; i < sections_.size(); ++i)
    if (text::EqualsNoCase(sections_[i].name, section)) return PutBack(std::max(i + 1, written_), error);
  return PutBackAll(error);
}

bool SavedCatalogue::PutBack(std::size_t end, std::uint32_t& error) {
  bool ok = true;
  // A failed key write does not stop the others, and `error` ends with the code of the last
  // failure.
  for (; written_ < end; ++written_) {
    const Section& section = sections_[written_];
    for (const auto& [key, value] : section.keys) {
      pf::ErrorCode code = pf::err::kSuccess;
      if (!pf::Sys().writeProfileString(section.name.c_str(), key.c_str(), value.c_str(), file_, &code)) {
        error = code;
        ok = false;
      }
    }
  }
  return ok;
}

} // namespace zel::operations
