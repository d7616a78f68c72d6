#include "plugin/Catalogue.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "plugin/PluginFiles.h"

namespace zel::plugin {

namespace pf = zel::platform;

namespace {

// A list call (section names, or a section's lines) whole: one that fills the buffer comes back
// cut (size - 2), so it is read again with more room. Each item ends with a NUL.
template <class Call>
std::vector<std::wstring> ReadList(const Call& call) {
  std::vector<wchar_t> buffer(32767);
  std::uint32_t length = 0;
  for (;;) {
    length = call(buffer.data(), static_cast<std::uint32_t>(buffer.size()));
    if (length + 2 < buffer.size()) break;
    buffer.resize(buffer.size() * 2);
  }
  std::vector<std::wstring> items;
  for (std::size_t at = 0; at < length;) {
    items.emplace_back(buffer.data() + at);
    at += items.back().size() + 1;
  }
  return items;
}

} // namespace

Catalogue& Catalogue::OfRun() {
  static Catalogue catalogue;
  return catalogue;
}

bool Catalogue::Names(const std::wstring& file) { return text::EqualsNoCase(file, CataloguePath()); }

bool Catalogue::Load(pf::ErrorCode& error) {
  error = pf::err::kSuccess;
  const std::wstring path = CataloguePath();
  // Another install path is another catalogue (a test machine after another).
  if (model_ && text::EqualsNoCase(path, path_)) return true;
  Forget();
  std::unique_ptr<pf::OpenFile> file;
  std::vector<std::uint8_t> bytes;
  error = pf::Sys().openFile(path, pf::FileMode::kRead, file);
  if (error == pf::err::kSuccess) error = file->ReadToEnd(bytes);
  file.reset();
  if (error == pf::err::kFileNotFound || error == pf::err::kPathNotFound) {
    // Read as empty, as the profile calls read a missing file; a write creates it, unless its
    // directory is missing too.
    missing_ = error;
    saved_ = kUnknownSize;
    model_ = std::make_unique<pf::IniFile>(pf::Sys().ansiCodePage());
  } else if (error != pf::err::kSuccess) {
    return false;
  } else {
    missing_ = pf::err::kSuccess;
    saved_ = bytes.size();
    model_ = std::make_unique<pf::IniFile>(
        pf::IniFile::Adopt(std::string(bytes.begin(), bytes.end()), pf::Sys().ansiCodePage()));
  }
  path_ = path;
  exists_ = missing_ == pf::err::kSuccess;
  changed_ = false;
  error = pf::err::kSuccess;
  return true;
}

void Catalogue::Forget() {
  model_.reset();
  path_.clear();
  exists_ = changed_ = false;
  takenOut_.clear();
  putBack_ = 0;
}

std::uint32_t Catalogue::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                   wchar_t* buffer, std::uint32_t size, pf::ErrorCode& error) {
  pf::ErrorCode loadError = pf::err::kSuccess;
  if (!Load(loadError)) {
    // A file that is there and cannot be read answers nothing, as the profile call does.
    if (buffer && size > 0) buffer[0] = L'\0';
    error = loadError;
    return 0;
  }
  const std::uint32_t result = model_->GetString(section, key, defaultValue, buffer, size, error);
  if (error == pf::err::kSuccess && !exists_) error = missing_;
  return result;
}

std::uint32_t Catalogue::GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                    pf::ErrorCode& error) {
  if (!section || !buffer) {
    error = pf::err::kInvalidParameter;
    return 0;
  }
  pf::ErrorCode loadError = pf::err::kSuccess;
  if (!Load(loadError)) {
    if (size > 0) buffer[0] = L'\0';
    error = loadError;
    return 0;
  }
  const std::uint32_t result = model_->GetSection(section, buffer, size, error);
  if (error == pf::err::kSuccess && !exists_) error = missing_;
  return result;
}

bool Catalogue::Write(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                      pf::ErrorCode& error) {
  if (!section) {
    error = pf::err::kFileNotFound;
    return false;
  }
  if (!Load(error)) return false;
  // A file whose directory is missing cannot be created.
  if (!exists_ && missing_ == pf::err::kPathNotFound) {
    error = missing_;
    return false;
  }
  // A write to a missing file creates it even when it adds nothing.
  if (model_->Write(section, key, value) || !exists_) changed_ = true;
  // A write that creates the file succeeds and still says "file not found", as the profile call does.
  error = exists_ ? pf::err::kSuccess : pf::err::kFileNotFound;
  exists_ = true;
  return true;
}

bool Catalogue::Flush(pf::ErrorCode& error, Then then) {
  error = pf::err::kSuccess;
  if (model_ && changed_) {
    error = exists_ ? WriteFile() : pf::Sys().deleteFile(path_);
    if (!exists_ && (error == pf::err::kFileNotFound || error == pf::err::kPathNotFound))
      error = pf::err::kSuccess;
    if (error != pf::err::kSuccess) return false;
    changed_ = false;
  }
  if (then == Then::kReread && takenOut_.empty()) model_.reset();
  return true;
}

pf::ErrorCode Catalogue::WriteFile() {
  const std::string_view bytes = model_->Bytes();
  const std::size_t from = model_->ChangedFrom();
  // Keys added to the last section only add to the end of the file, as a scan's do: the bytes the
  // file holds already are not written again.
  const bool appended =
      saved_ != kUnknownSize && from != pf::IniFile::kUnchanged && from >= saved_ && bytes.size() >= saved_;
  std::unique_ptr<pf::OpenFile> file;
  pf::ErrorCode error =
      pf::Sys().openFile(path_, appended ? pf::FileMode::kAppend : pf::FileMode::kCreate, file);
  const std::size_t start = appended ? saved_ : 0;
  if (error == pf::err::kSuccess) error = file->Write(bytes.data() + start, bytes.size() - start);
  if (error != pf::err::kSuccess) {
    // What the file holds now is not known: the next flush writes all of it.
    saved_ = kUnknownSize;
    return error;
  }
  model_->MarkSaved();
  saved_ = bytes.size();
  return pf::err::kSuccess;
}

pf::ErrorCode Catalogue::Delete() {
  Forget();
  return pf::Sys().deleteFile(CataloguePath());
}

bool Catalogue::TakeOut(pf::ErrorCode& error) {
  takenOut_.clear();
  putBack_ = 0;
  if (!Load(error)) return false;
  const auto names = ReadList([&](wchar_t* buffer, std::uint32_t size) {
    pf::ErrorCode ignored = pf::err::kSuccess;
    return model_->GetString(nullptr, nullptr, L"", buffer, size, ignored);
  });
  // A catalogue that is not there, or holds no section, has nothing to put back.
  if (!exists_ || names.empty()) return true;
  for (const std::wstring& name : names) {
    const auto lines = ReadList([&](wchar_t* buffer, std::uint32_t size) {
      pf::ErrorCode ignored = pf::err::kSuccess;
      return model_->GetSection(name.c_str(), buffer, size, ignored);
    });
    Section section{name, {}};
    for (const std::wstring& line : lines) {
      const std::size_t equals = line.find(L'=');
      if (equals != std::wstring::npos)
        section.keys.emplace_back(line.substr(0, equals), line.substr(equals + 1));
    }
    takenOut_.push_back(std::move(section));
  }
  // The sections come back as the profile writes of their keys made them, into a file made afresh.
  model_ = std::make_unique<pf::IniFile>(pf::Sys().ansiCodePage());
  saved_ = kUnknownSize;
  exists_ = false;
  changed_ = true;
  return true;
}

void Catalogue::PutBackThrough(const std::wstring& section) {
  for (std::size_t i = 0; i < takenOut_.size(); ++i)
    if (text::EqualsNoCase(takenOut_[i].name, section)) return PutBack(std::max(i + 1, putBack_));
  PutBackAll();
}

void Catalogue::PutBack(std::size_t end) {
  for (; putBack_ < end; ++putBack_) {
    for (const auto& [key, value] : takenOut_[putBack_].keys) {
      (void)model_->Write(takenOut_[putBack_].name, key.c_str(), value.c_str());
      exists_ = changed_ = true;
    }
  }
  if (putBack_ == takenOut_.size()) {
    takenOut_.clear();
    putBack_ = 0;
  }
}

std::uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                pf::ErrorCode* lastError) {
  if (!Catalogue::Names(file))
    return pf::Sys().getProfileString(section, key, defaultValue, buffer, size, file, lastError);
  pf::ErrorCode error = pf::err::kSuccess;
  const std::uint32_t result = Catalogue::OfRun().GetString(section, key, defaultValue, buffer, size, error);
  if (lastError) *lastError = error;
  return result;
}

std::uint32_t ReadProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                 const std::wstring& file, pf::ErrorCode* lastError) {
  if (!Catalogue::Names(file)) return pf::Sys().getProfileSection(section, buffer, size, file, lastError);
  pf::ErrorCode error = pf::err::kSuccess;
  const std::uint32_t result = Catalogue::OfRun().GetSection(section, buffer, size, error);
  if (lastError) *lastError = error;
  return result;
}

bool WriteProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                        const std::wstring& file, pf::ErrorCode* lastError) {
  if (!Catalogue::Names(file)) return pf::Sys().writeProfileString(section, key, value, file, lastError);
  pf::ErrorCode error = pf::err::kSuccess;
  const bool written = Catalogue::OfRun().Write(section, key, value, error);
  if (lastError) *lastError = error;
  return written;
}

std::string Catalogue::Bytes() const { return model_ ? std::string(model_->Bytes()) : std::string(); }

} // namespace zel::plugin
