#pragma once
// A fresh machine root for the registry-tool tests, made the current platform for the test's
// lifetime; and small helpers to read what the registry then holds.
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/Platform.h"
#include "platform/Text.h"
#include "tests/common/TestMachine.h"

namespace zel::regtest {

using Bytes = std::vector<std::uint8_t>;

using test::TempDir;

class Machine {
public:
  platform::Platform& Sys() { return sys_; }

  bool KeyExists(platform::RegKey root, const std::wstring& path) {
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return false;
    EXPECT_EQ(sys_.regCloseKey(key), 0u);
    return true;
  }
  // The value's type and data; false when the key or the value is missing.
  bool Value(platform::RegKey root, const std::wstring& path, const std::wstring& name, std::uint32_t& type,
             Bytes& data) {
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return false;
    bool found = sys_.regQueryValue(key, name, type, data) == 0;
    EXPECT_EQ(sys_.regCloseKey(key), 0u);
    return found;
  }
  std::vector<std::wstring> Subkeys(platform::RegKey root, const std::wstring& path) {
    std::vector<std::wstring> names;
    platform::RegKey key = 0;
    if (sys_.regOpenKey(root, path, platform::kKeyRead, key) != 0) return names;
    std::wstring name;
    for (std::uint32_t i = 0; sys_.regEnumKey(key, i, name) == 0; ++i) names.push_back(name);
    EXPECT_EQ(sys_.regCloseKey(key), 0u);
    return names;
  }

private:
  test::TestMachine machine_{"zel-regtool"};
  platform::Platform& sys_ = machine_.Posix();
};

inline Bytes Utf16(const std::wstring& s, bool terminated = true) {
  Bytes b = text::ToUtf16Le(s);
  if (terminated) b.insert(b.end(), {0, 0});
  return b;
}

struct Result {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

// Runs ZEL_BIN_DIR/program with `args` in the directory `work` on the machine `root`, `input` on
// standard input.
inline Result RunTool(const TempDir& root, const TempDir& work, const std::string& program,
                      const std::vector<std::string>& args, const std::string& input = "") {
  const std::filesystem::path dir(work.Path());
  test::WriteHostFile(dir / "stdin.txt", input);
  std::string command = "cd " + Quote(work.Path()) + " && ZELINPLG_ROOT=" + Quote(root.Path()) + " " +
                        Quote(std::string(ZEL_BIN_DIR) + "/" + program);
  for (const std::string& a : args) command += " " + Quote(a);
  command += " <stdin.txt >stdout.txt 2>stderr.txt";
  const int status = std::system(command.c_str());
  Result r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  r.out = test::ReadHostFile(dir / "stdout.txt");
  r.err = test::ReadHostFile(dir / "stderr.txt");
  return r;
}

} // namespace zel::regtest
