// Dynamic libraries of the POSIX back end: an ELF shared object under a Windows name in the
// machine root, loaded, asked for a symbol and freed.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/posix/PosixPlatform.h"
#include "tests/common/TestMachine.h"

namespace {

namespace fs = std::filesystem;
namespace pf = zel::platform;

using AnswerFunction = int (*)();

class LibraryTest : public ::testing::Test {
protected:
  // Gives the machine root a program directory and a system directory, copies the built test
  // library into each under a different name, and writes a text file named like a library.
  void SetUp() override {
    ASSERT_FALSE(root_.empty());
    fs::create_directories(root_ / "drive_c" / "Vantix");
    fs::create_directories(root_ / "drive_c" / "Windows" / "System32");
    fs::copy_file(ZEL_TEST_LIBRARY, root_ / "drive_c" / "Vantix" / "ZELTEST.DLL");
    fs::copy_file(ZEL_TEST_LIBRARY, root_ / "drive_c" / "Windows" / "System32" / "zelunpla.dll");
    std::ofstream(root_ / "drive_c" / "Vantix" / "TEXT.DLL") << "not a library\n";
  }

  // Returns -1 when the export is missing, so the 42 check fails instead of calling a null
  // pointer.
  int Answer(pf::LibraryHandle library) {
    auto f = reinterpret_cast<AnswerFunction>(sys_.getProcAddress(library, "ZelTestAnswer"));
    return f ? f() : -1;
  }

  // Declared before root_ and sys_, which are references into it; members are set up in
  // declaration order, so it must come first.
  zel::test::TestMachine machine_{"zel-library"};
  const fs::path& root_ = machine_.Root();
  pf::posix::PosixPlatform& sys_ = machine_.Posix();
};

TEST_F(LibraryTest, LoadsByWindowsPathAndFindsTheExport) {
  pf::LibraryHandle lib = 0;
  // Drive letter, directory and file name differ in case from the copy on disk and still resolve.
  ASSERT_EQ(sys_.loadLibrary(L"c:\\VANTIX\\zeltest.dll", lib), 0u);
  ASSERT_NE(lib, 0u);
  EXPECT_EQ(Answer(lib), 42);
  EXPECT_EQ(sys_.getProcAddress(lib, "NoSuchExport"), nullptr);
  EXPECT_EQ(sys_.getProcAddress(lib, reinterpret_cast<const char*>(1)), nullptr); // an ordinal
  sys_.freeLibrary(lib);
}

TEST_F(LibraryTest, BareNamesAreSearchedInTheSystemDirectory) {
  // The bare name is found with or without its extension.
  for (const wchar_t* name : {L"zelunpla.dll", L"ZELUNPLA"}) {
    pf::LibraryHandle lib = 0;
    ASSERT_EQ(sys_.loadLibrary(name, lib), 0u);
    EXPECT_EQ(Answer(lib), 42);
    sys_.freeLibrary(lib);
  }
  pf::LibraryHandle lib = 0;
  EXPECT_EQ(sys_.loadLibrary(L"ZELTEST.DLL", lib), 126u); // not in a searched directory
}

TEST_F(LibraryTest, EveryLoadNeedsItsFree) {
  pf::LibraryHandle first = 0, second = 0;
  ASSERT_EQ(sys_.loadLibrary(L"C:\\Vantix\\ZELTEST.DLL", first), 0u);
  ASSERT_EQ(sys_.loadLibrary(L"C:\\Vantix\\ZELTEST.DLL", second), 0u);
  // Loading the same file twice gives the same handle, and it stays usable until both loads are
  // freed.
  EXPECT_EQ(first, second);
  sys_.freeLibrary(first);
  EXPECT_EQ(Answer(second), 42);
  sys_.freeLibrary(second);
  EXPECT_EQ(sys_.getProcAddress(first, "ZelTestAnswer"), nullptr); // the handle is gone
  sys_.freeLibrary(first);                                         // and freeing it is harmless
  sys_.freeLibrary(0);
}

TEST_F(LibraryTest, MissingOrUnloadableFilesGive126) {
  for (const wchar_t* path : {L"C:\\Vantix\\MISSING.DLL", L"C:\\NoDir\\ZELTEST.DLL", L"C:\\Vantix\\TEXT.DLL",
                              L"C:\\Vantix", L"C:\\Vantix\\*.DLL", L""}) {
    // Starts at 99 so the check shows that a failed load resets the handle to 0.
    pf::LibraryHandle lib = 99;
    EXPECT_EQ(sys_.loadLibrary(path, lib), 126u);
    EXPECT_EQ(lib, 0u);
  }
}

} // namespace
