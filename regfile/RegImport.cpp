/*
 * Applies parsed registry-file items to the registry through Sys(). ImportRegFile parses the
 * bytes, begins a transaction when the platform grants one, and passes each item in order to an
 * Importer. The Importer holds at most one open key: a [key] or [-key] item closes the previous
 * key, and value items act on whichever key is open. Each problem, whether from parsing or from a
 * registry call, is counted and handed to the sink, and the count decides the outcome.
 */
#include "regfile/RegImport.h"

#include "platform/Platform.h"
#include "regfile/RegFileParser.h"
#include "regfile/RegRoots.h"

namespace zel::regfile {
namespace {

using platform::ErrorCode;
using platform::RegKey;
using platform::Sys;
namespace err = platform::err;

class Importer {
public:
  explicit Importer(const ProblemSink& sink) : sink_(sink) {}
  // Closing in the destructor releases the last key of the file.
  ~Importer() { CloseKey(); }

  void Apply(const RegFileItem& item);
  bool HadProblems() const { return problems_ > 0; }

private:
  void Problem(const RegFileItem& item, const std::wstring& message, const std::wstring& text) {
    ++problems_;
    if (sink_) sink_(item.line, message, text);
  }
  void CloseKey() {
    if (key_) (void)Sys().regCloseKey(key_); // fails only for a key that is not open
    key_ = 0;
  }
  bool Root(const RegFileItem& item, KeyPath& path);
  void OpenKey(const RegFileItem& item);
  void DeleteKey(const RegFileItem& item);

  // This is a reference, so the sink must outlive the Importer, as it does in ImportRegFile.
  const ProblemSink& sink_;
  RegKey key_ = 0;
  std::size_t problems_ = 0;
};

// The parser already rejects unknown roots, but `available` is checked only here. So
// [HKEY_USERS\x] parses and is reported at import time.
bool Importer::Root(const RegFileItem& item, KeyPath& path) {
  if (!ParseKeyPath(item.key, false, path)) {
    Problem(item, L"unknown root key", L"[" + item.key + L"]");
    return false;
  }
  if (!path.root->available) {
    Problem(item, std::wstring(path.root->fullName) + L" is not kept on this machine",
            L"[" + item.key + L"]");
    return false;
  }
  return true;
}

void Importer::OpenKey(const RegFileItem& item) {
  CloseKey();
  KeyPath path;
  if (!Root(item, path)) return;
  ErrorCode code = Sys().regCreateKey(path.root->key, path.subKey, platform::kKeyAllAccess, key_);
  if (code != err::kSuccess) {
    // With key_ at 0, Apply skips the value lines up to the next key line without reporting each
    // one; this single message covers them.
    key_ = 0;
    Problem(item, L"cannot create the key, " + RegistryErrorText(code) + L"; its values are skipped",
            L"[" + item.key + L"]");
  }
}

void Importer::DeleteKey(const RegFileItem& item) {
  CloseKey();
  KeyPath path;
  if (!Root(item, path)) return;
  if (path.subKey.empty()) return Problem(item, L"a root key cannot be deleted", L"[-" + item.key + L"]");
  ErrorCode code = Sys().regDeleteTree(path.root->key, path.subKey);
  // A key that is not there is already what the line asks for.
  if (code != err::kSuccess && code != err::kFileNotFound)
    Problem(item, L"cannot delete the key, " + RegistryErrorText(code), L"[-" + item.key + L"]");
}

void Importer::Apply(const RegFileItem& item) {
  switch (item.kind) {
  case RegFileItem::Kind::kProblem: return Problem(item, item.message, item.text);
  case RegFileItem::Kind::kKey: return OpenKey(item);
  case RegFileItem::Kind::kDeleteKey: return DeleteKey(item);
  case RegFileItem::Kind::kSetValue:
    // key_ is 0 after a failed or refused key line and after a [-key] line; value lines in those
    // places are dropped here without a report.
    if (key_) {
      ErrorCode code = Sys().regSetValue(key_, item.name, item.type, item.data);
      if (code != err::kSuccess)
        Problem(item, L"cannot set the value \"" + item.name + L"\", " + RegistryErrorText(code), L"");
    }
    return;
  case RegFileItem::Kind::kDeleteValue:
    if (key_) {
      ErrorCode code = Sys().regDeleteValue(key_, item.name);
      // Deleting a value that does not exist is not a problem.
      if (code != err::kSuccess && code != err::kFileNotFound)
        Problem(item, L"cannot delete the value \"" + item.name + L"\", " + RegistryErrorText(code), L"");
    }
    return;
  }
}

} // namespace

std::wstring RegistryErrorText(ErrorCode code) {
  const platform::ErrorInfo* info = platform::FindError(code);
  // An unknown code gets an empty brief.
  return platform::ErrorBrief(code, info ? info->registryBrief : std::wstring_view{});
}

std::wstring ProblemLine(const std::wstring& file, std::size_t line, const std::wstring& message,
                         const std::wstring& text) {
  std::wstring out = file;
  if (line > 0) out += L":" + std::to_wstring(line);
  out += L": " + message;
  if (!text.empty()) out += L": " + text;
  return out;
}

ImportOutcome ImportRegFile(const std::vector<std::uint8_t>& bytes, const ProblemSink& sink) {
  bool unicode = bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  // Code page 0 is passed for a Unicode file, because the parser decodes such a file, and its hex
  // text data, without a code page.
  RegFile file = ParseRegFile(bytes, unicode ? 0 : Sys().ansiCodePage());
  if (file.format == RegFileFormat::kNotRegistryFile) return ImportOutcome::kNotRegistryFile;
  if (file.format == RegFileFormat::kUnsupportedVersion) return ImportOutcome::kUnsupportedVersion;
  // One transaction for the whole file: one commit and one sync instead of one per line, and a
  // reader never sees half of a file. Lines that fail are still reported one by one and skipped.
  // Where no transaction can be had, the lines go in one by one as before.
  const bool transaction = Sys().regBeginTransaction() == err::kSuccess;
  bool problems = false;
  {
    // The block ends the Importer, which closes its last key, before the transaction is ended.
    Importer importer(sink);
    for (const RegFileItem& item : file.items) importer.Apply(item);
    problems = importer.HadProblems();
  }
  if (transaction) {
    if (ErrorCode code = Sys().regEndTransaction(true); code != err::kSuccess) {
      if (sink)
        sink(0,
             L"the import could not be committed, " + RegistryErrorText(code) + L"; nothing of it was kept",
             L"");
      return ImportOutcome::kWithProblems;
    }
  }
  return problems ? ImportOutcome::kWithProblems : ImportOutcome::kImported;
}

} // namespace zel::regfile
