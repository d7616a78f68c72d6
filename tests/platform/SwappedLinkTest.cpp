// A vendor who controls a plug-in source can swap one of its directories for a symbolic link to a
// host directory, and back, while the tool works in it. Whatever moment the swap lands in, the
// tool's calls act in the directory they checked, or fail: nothing of the host reaches the machine
// root, and nothing the tool writes reaches the host.
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace zel::platform::posix {
namespace {

namespace fs = std::filesystem;
using zel::test::TempDir;

constexpr int kFiles = 2000;
constexpr int kPasses = 2;
constexpr const char* kHostContent = "HOST FILE, never on the machine";

void Put(const std::string& path, const std::string& content) {
  std::ofstream(path, std::ios::binary) << content;
}

// Swaps each of the directories `dirs` for a link to `hostDir` and back, over and over, until told
// to stop or a bound is reached. Counts the swaps that were made.
class Swapper {
public:
  Swapper(std::vector<std::string> dirs, std::string hostDir)
      : dirs_(std::move(dirs)), hostDir_(std::move(hostDir)) {
    thread_ = std::thread([this] { Run(); });
  }
  ~Swapper() { Stop(); }
  void Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
  }
  int swaps() const { return swaps_; }

private:
  void Run() {
    for (int i = 0; i < 200000 && !stop_; ++i) {
      for (const std::string& dir : dirs_) {
        const std::string away = dir + ".away";
        if (::rename(dir.c_str(), away.c_str()) != 0) continue;
        if (::symlink(hostDir_.c_str(), dir.c_str()) == 0) {
          ++swaps_;
          std::this_thread::yield();
          ::unlink(dir.c_str());
        }
        ::rename(away.c_str(), dir.c_str());
      }
    }
  }

  std::vector<std::string> dirs_;
  std::string hostDir_;
  std::atomic<bool> stop_{false};
  std::atomic<int> swaps_{0};
  std::thread thread_;
};

TEST(SwappedLink, ADirectorySwappedForAHostLinkDuringACopyLetsNothingThrough) {
  TempDir root, host;
  PosixPlatform p(root.Path());
  const std::string source = root.Path() + "/drive_d/src/plug";
  const std::string destination = root.Path() + "/drive_c/dest";
  fs::create_directories(source);
  fs::create_directories(destination);
  // The host directory holds files of the same names, so that a followed link finds them.
  for (int i = 0; i < kFiles; ++i) {
    Put(source + "/f" + std::to_string(i), "plug-in file " + std::to_string(i));
    Put(host.Path() + "/f" + std::to_string(i), kHostContent);
  }
  const auto hostFilesBefore = std::distance(fs::directory_iterator(host.Path()), fs::directory_iterator());

  int copied = 0, read = 0;
  {
    // The destination is swapped too: a copy must not write through a link put in its way.
    Swapper swapper({source, destination}, host.Path());
    for (int i = 0; i < kFiles * kPasses; ++i) {
      const int n = i % kFiles;
      const std::wstring name = L"f" + std::to_wstring(n);
      if (p.copyFile(L"D:\\src\\plug\\" + name, L"C:\\dest\\" + name, false) == 0) ++copied;
      if (n % 10 != 0) continue;
      std::unique_ptr<OpenFile> file;
      std::vector<std::uint8_t> bytes;
      if (p.openFile(L"D:\\src\\plug\\" + name, FileMode::kRead, file) != 0 || file->ReadToEnd(bytes) != 0)
        continue;
      ++read;
      EXPECT_EQ(std::string(bytes.begin(), bytes.end()), "plug-in file " + std::to_string(n));
    }
    swapper.Stop();
    ASSERT_GT(swapper.swaps(), 0);
  }
  EXPECT_GT(copied, 0);
  EXPECT_GT(read, 0);

  for (auto it = fs::recursive_directory_iterator(root.Path()); it != fs::recursive_directory_iterator();
       ++it) {
    if (!fs::is_regular_file(it->symlink_status())) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(content.find(kHostContent), std::string::npos) << it->path();
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(host.Path()), fs::directory_iterator()), hostFilesBefore);
}

} // namespace
} // namespace zel::platform::posix
