// zelunnav.exe, the stand-in for the client program that the plug-in tool starts when it ends: it
// appends one line "<date> <time> zelunnav started: <command line>" to "zelunnav.log" in the
// client's install path (the registry value InstallPath), or in the current directory when the
// client has no install path, and ends with exit code 0.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace {

using namespace zel::platform;

std::wstring InstallPath() {
  RegKey key = 0;
  if (Sys().regOpenKey(kHkeyLocalMachine, L"Software\\Norvik\\Vantix\\CurrentVersion", kKeyRead, key) !=
      err::kSuccess) {
    return {};
  }
  std::uint32_t type = 0;
  std::vector<std::uint8_t> data;
  const ErrorCode rc = Sys().regQueryValue(key, L"InstallPath", type, data);
  (void)Sys().regCloseKey(key); // fails only for a key that is not open
  if (rc != err::kSuccess || (type != kRegSz && type != kRegExpandSz)) return {};
  std::wstring path = zel::text::FromUtf16Le(data.data(), data.size());
  return path.substr(0, path.find(L'\0'));
}

std::wstring LogPath() {
  std::wstring directory = InstallPath();
  if (directory.empty()) directory = Sys().currentDirectory();
  if (!directory.empty() && directory.back() != L'\\') directory += L'\\';
  return directory + L"zelunnav.log";
}

std::string TwoDigits(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Line() {
  const LocalTime t = Sys().localTime();
  return std::to_string(t.year) + "-" + TwoDigits(t.month) + "-" + TwoDigits(t.day) + " " +
         TwoDigits(t.hour) + ":" + TwoDigits(t.minute) + ":" + TwoDigits(t.second) +
         " zelunnav started: " + zel::text::ToUtf8(Sys().commandLine()) + "\r\n";
}

[[nodiscard]] ErrorCode Append(const std::wstring& path, const std::string& line) {
  std::unique_ptr<OpenFile> file;
  ErrorCode rc = Sys().openFile(path, FileMode::kUpdate, file);
  if (rc == err::kFileNotFound) rc = Sys().openFile(path, FileMode::kCreate, file);
  if (rc != err::kSuccess) return rc;
  rc = file->SeekToEnd();
  return rc != err::kSuccess ? rc : file->Write(line.data(), line.size());
}

} // namespace

int main(int argc, char** argv) {
  SetProcessArguments(argc, argv);
  const std::wstring path = LogPath();
  if (const ErrorCode rc = Append(path, Line()); rc != err::kSuccess) {
    std::fprintf(stderr, "zelunnav: cannot write %s (error %u)\n", zel::text::ToUtf8(path).c_str(),
                 static_cast<unsigned>(rc));
  }
  return 0;
}
