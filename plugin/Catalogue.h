#pragma once
// The run's catalogue Plugin.ini (g_strInstallPath\Plugin.ini), held in memory. Every read and
// write of the catalogue goes through this one object: the scan writes some fifty keys per plug-in
// and reads its lists back, and each of those reaching the file at once made the file the run's
// working memory. Here the sections live in an IniFile (the edit code the profile calls use, so the
// bytes are the ones those calls would have made) and reach the file only at the points another
// program may look at it: before the tool starts a program, once a plug-in's descriptor has been
// read, and at the end of the run (Flush). Between those points no call touches the file.
//
// The file is read when the catalogue is first used after such a point at which another program
// may have changed it (a program the tool started, or a run that has not used it yet).
//
//   Catalogue& catalogue = Catalogue::OfRun();
//   catalogue.Write(id, L"Name", name, error);
//   ...
//   if (!catalogue.Flush(error)) ...;   // before a program starts
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/Errors.h"
#include "platform/IniFile.h"

namespace zel::plugin {

class Catalogue {
public:
  // The one catalogue of the process, at CataloguePath().
  static Catalogue& OfRun();
  // Whether `file` names the catalogue (as CataloguePath() gives it, letters in any case).
  static bool Names(const std::wstring& file);

  // The reads of GetPrivateProfileStringW and GetPrivateProfileSectionW on the catalogue, with
  // their buffer conventions and the error GetLastError would give: 2 when the file is not there,
  // and the error of reading it when it cannot be read (then the file is tried again next time).
  std::uint32_t GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                          wchar_t* buffer, std::uint32_t size, platform::ErrorCode& error);
  std::uint32_t GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                           platform::ErrorCode& error);
  // The edit of WritePrivateProfileStringW (a null `key` deletes the section, a null `value` the
  // key), in memory: the file gets it at the next Flush. False (with `error`) only when the file
  // is there and cannot be read, as the profile call fails then.
  bool Write(const wchar_t* section, const wchar_t* key, const wchar_t* value, platform::ErrorCode& error);

  // Writes what changed since the file was last read or written; nothing when nothing did. False
  // (with `error`, the file left as it was and the changes kept for the next Flush) when the file
  // cannot be written. `another program may change it`: the next use reads the file again.
  enum class Then { kKeep, kReread };
  bool Flush(platform::ErrorCode& error, Then then = Then::kKeep);
  // Deletes the file and forgets what was held, written or not (the result of deleteFile).
  platform::ErrorCode Delete();
  // Forgets what is held, without writing it: the next use reads the file.
  void Forget();

  // ---- a run that adds keys section after section (the service updates of the upgrades) ----
  // Today's file grew, during those, by putting the sections back one by one before each was
  // added to; the flushes in between show the file as it was then, and the same happens here.
  // Takes every section out (none are shown until put back). Nothing is held when the file is
  // missing or has no sections; false when it cannot be read.
  bool TakeOut(platform::ErrorCode& error);
  // Puts back, in order, the sections not yet back up to and including `section`; all of them
  // when none has that name, so that a section made afresh comes after them.
  void PutBackThrough(const std::wstring& section);
  void PutBackAll() { PutBack(takenOut_.size()); }

  // Bytes the model holds now (for tests): what the file will hold after a Flush.
  std::string Bytes() const;

private:
  Catalogue() = default;
  // The model of the file, read when there is none; false with `error` when it cannot be read.
  bool Load(platform::ErrorCode& error);
  // Writes the model to the file: only what was added at its end when that is all that changed.
  platform::ErrorCode WriteFile();
  void PutBack(std::size_t end);

  struct Section {
    std::wstring name;
    std::vector<std::pair<std::wstring, std::wstring>> keys;
  };

  std::wstring path_;                        // the file the model was read from
  std::unique_ptr<platform::IniFile> model_; // null: not read yet
  platform::ErrorCode missing_ = 0;          // 2 or 3 when the file was not there when read
  bool exists_ = false;                      // the file is there (or a write will create it)
  bool changed_ = false;                     // the model holds what the file does not
  static constexpr std::size_t kUnknownSize = static_cast<std::size_t>(-1);
  std::size_t saved_ = kUnknownSize; // bytes of the model the file holds, at its start
  std::vector<Section> takenOut_;
  std::size_t putBack_ = 0;
};

// The profile calls of the plug-in model: from the catalogue when `file` names it, else from the
// file. Arguments and results as the platform's profile calls.
std::uint32_t ReadProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                wchar_t* buffer, std::uint32_t size, const std::wstring& file,
                                platform::ErrorCode* lastError = nullptr);
std::uint32_t ReadProfileSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                 const std::wstring& file, platform::ErrorCode* lastError = nullptr);
bool WriteProfileString(const wchar_t* section, const wchar_t* key, const wchar_t* value,
                        const std::wstring& file, platform::ErrorCode* lastError = nullptr);

} // namespace zel::plugin
