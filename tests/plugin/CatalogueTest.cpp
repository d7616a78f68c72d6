// The catalogue in memory: the file it writes at a flush holds the bytes the profile calls would
// have left, nothing reaches the file between flushes, a flush that fails keeps what it could not
// write, and the upgrades' put-back shows the file as it grew section by section.
#include "platform/FaultPlatform.h"
#include "plugin/Catalogue.h"
#include "tests/plugin/PluginFixture.h"

namespace plugin_test {
namespace {

namespace zp = zel::plugin;

const std::wstring kCat = kInstallPath + L"\\Plugin.ini";
const std::wstring kTwin = kInstallPath + L"\\Twin.ini"; // the same edits through the profile calls

// One edit: a null key deletes the section, a null value the key.
struct Edit {
  const wchar_t* section;
  const wchar_t* key;
  const wchar_t* value;
};

class CatalogueTest : public PluginTest {
protected:
  void SetUp() override {
    PluginTest::SetUp();
    zp::Catalogue::OfRun().Forget();
  }
  void TearDown() override {
    zp::Catalogue::OfRun().Forget();
    PluginTest::TearDown();
  }
  static void Apply(const std::vector<Edit>& edits) {
    for (const Edit& e : edits) {
      pf::ErrorCode error = 0, twinError = 0;
      const bool twin = pf::Sys().writeProfileString(e.section, e.key, e.value, kTwin, &twinError);
      EXPECT_EQ(zp::Catalogue::OfRun().Write(e.section, e.key, e.value, error), twin);
      // After a call that succeeded, what the last error holds is not defined (Windows leaves 2 or
      // 87 there); a failure must give the profile call's error.
      if (!twin) {
        EXPECT_EQ(error, twinError);
      }
    }
  }
  static bool Flush(zp::Catalogue::Then then = zp::Catalogue::Then::kKeep) {
    pf::ErrorCode error = 0;
    return zp::Catalogue::OfRun().Flush(error, then);
  }
};

TEST_F(CatalogueTest, AFlushWritesTheBytesTheProfileCallsWouldHaveLeft) {
  struct Case {
    const char* name;
    std::optional<std::string> before;     // the file before the edits; none: missing
    std::vector<std::vector<Edit>> rounds; // a flush after each
    // Compared with the POSIX build's profile calls only: under Wine the profile calls rewrite a
    // file's bare line feeds and make no file for a delete, where the emulation keeps the bytes.
    bool emulatedOnly = false;
  };
  const std::string utf16 = Utf16File(L"[A]\r\nx=1\r\n[B]\r\ny=2\r\n");
  const std::vector<Case> cases = {
      {"a new file",
       std::nullopt,
       {{{L"P.ONE", L"Name", L"One"}, {L"P.ONE", L"Size", L"512"}, {L"P.TWO", L"Name", L"Two"}}}},
      {"a key set twice and one deleted",
       std::nullopt,
       {{{L"P", L"Size", L"1"}, {L"P", L"Name", L"n"}, {L"P", L"Size", L"2"}, {L"P", L"Name", nullptr}}}},
      {"a section cleared and read again",
       std::string("[P]\r\nOld=1\r\n[Q]\r\nKeep=2\r\n"),
       {{{L"P", nullptr, nullptr}, {L"P", L"New", L"3"}}}},
      {"what the edits do not touch stays",
       std::string("; note\r\n[Q]\n  Keep = 2 \n\n[P]\r\nx=1"),
       {{{L"P", L"y", L"2"}, {L"Q", L"Keep", L"3"}}},
       true},
      {"a UTF-16 file stays one", utf16, {{{L"B", L"z", L"\u00e9t\u00e9"}, {L"A", nullptr, nullptr}}}},
      {"a delete in a missing file makes an empty one", std::nullopt, {{{L"P", L"x", nullptr}}}, true},
      {"a delete that finds nothing leaves the file",
       std::string("[P]\r\nx=1\r\n"),
       {{{L"Q", nullptr, nullptr}}}},
      // Written from where the file ends, then again from the start once a key before it changed.
      {"sections added at the end, then one in the middle changed",
       std::string("[P]\r\nx=1\r\n"),
       {{{L"Q", L"y", L"2"}, {L"Q", L"z", L"3"}},
        {{L"R", L"w", L"4"}},
        {{L"P", L"x", L"11"}},
        {{L"Q", nullptr, nullptr}}}},
  };
  for (const Case& c : cases) {
#ifdef _WIN32
    if (c.emulatedOnly) continue;
#endif
    SCOPED_TRACE(c.name);
    zp::Catalogue::OfRun().Forget();
    fs::remove(Host(kCat));
    fs::remove(Host(kTwin));
    if (c.before) {
      WriteBytes(kCat, *c.before);
      WriteBytes(kTwin, *c.before);
    }
    for (const std::vector<Edit>& round : c.rounds) {
      Apply(round);
      ASSERT_TRUE(Flush());
      EXPECT_EQ(Exists(kCat), Exists(kTwin));
      if (Exists(kTwin)) {
        EXPECT_EQ(ReadBytes(kCat), ReadBytes(kTwin));
      }
    }
  }
}

TEST_F(CatalogueTest, ReadsComeFromMemoryAndNothingReachesTheFileBeforeAFlush) {
  WriteBytes(kCat, "[P]\r\nOld=1\r\n");
  pf::FaultPlatform counting(pf::Sys());
  pf::PlatformOverride use(counting);
  counting.SetRecording(true);
  zp::Catalogue& catalogue = zp::Catalogue::OfRun();
  pf::ErrorCode error = 0;
  for (int n = 1; n <= 50; ++n)
    ASSERT_TRUE(catalogue.Write(L"P", (L"Key" + std::to_wstring(n)).c_str(), L"v", error));
  wchar_t buffer[16] = {};
  EXPECT_EQ(catalogue.GetString(L"P", L"Key50", L"", buffer, 16, error), 1u);
  EXPECT_EQ(error, 0u);
  EXPECT_EQ(catalogue.GetString(L"P", L"Old", L"", buffer, 16, error), 1u);
  // One read of the file, and nothing else.
  EXPECT_EQ(counting.Recorded().size(), 2u); // openFile, fileRead
  EXPECT_EQ(ReadBytes(kCat), "[P]\r\nOld=1\r\n");
  ASSERT_TRUE(Flush());
  EXPECT_NE(ReadBytes(kCat).find("Key50=v\r\n"), std::string::npos);
  // A flush with nothing new does not touch the file.
  const std::size_t calls = counting.Recorded().size();
  ASSERT_TRUE(Flush());
  EXPECT_EQ(counting.Recorded().size(), calls);
}

TEST_F(CatalogueTest, MissingFilesAndDirectoriesAnswerAsTheProfileCallsDo) {
  wchar_t buffer[8] = {};
  pf::ErrorCode error = 0;
  EXPECT_EQ(zp::Catalogue::OfRun().GetString(L"P", L"x", L"", buffer, 8, error), 0u);
  EXPECT_EQ(error, pf::err::kFileNotFound);
  // The write that creates the file says "file not found", as WritePrivateProfileString does.
  EXPECT_TRUE(zp::Catalogue::OfRun().Write(L"P", L"x", L"1", error));
  EXPECT_EQ(error, pf::err::kFileNotFound);
  EXPECT_FALSE(Exists(kCat));
  ASSERT_TRUE(Flush());
  EXPECT_EQ(ReadBytes(kCat), "[P]\r\nx=1\r\n");

  zp::Catalogue::OfRun().Forget();
  g_strInstallPath = L"C:\\Missing";
  EXPECT_FALSE(zp::Catalogue::OfRun().Write(L"P", L"x", L"1", error));
  EXPECT_EQ(error, pf::err::kPathNotFound);
  g_strInstallPath = kInstallPath;
}

TEST_F(CatalogueTest, AFailedFlushKeepsWhatItCouldNotWriteForTheNext) {
  pf::ErrorCode error = 0;
  ASSERT_TRUE(zp::Catalogue::OfRun().Write(L"P", L"x", L"1", error));
  {
    pf::FaultPlatform faults(pf::Sys());
    faults.AddRule({L"openFile", L"*\\Plugin.ini", 0, pf::err::kDiskFull});
    pf::PlatformOverride use(faults);
    EXPECT_FALSE(zp::Catalogue::OfRun().Flush(error, zp::Catalogue::Then::kReread));
    EXPECT_EQ(error, pf::err::kDiskFull);
  }
  EXPECT_FALSE(Exists(kCat));
  ASSERT_TRUE(Flush());
  EXPECT_EQ(ReadBytes(kCat), "[P]\r\nx=1\r\n");
}

TEST_F(CatalogueTest, AfterAProgramMayHaveRunTheFileIsReadAgain) {
  pf::ErrorCode error = 0;
  ASSERT_TRUE(zp::Catalogue::OfRun().Write(L"P", L"x", L"1", error));
  ASSERT_TRUE(Flush(zp::Catalogue::Then::kReread));
  WriteBytes(kCat, "[P]\r\nx=2\r\n"); // as a program might
  wchar_t buffer[8] = {};
  EXPECT_EQ(zp::Catalogue::OfRun().GetString(L"P", L"x", L"", buffer, 8, error), 1u);
  EXPECT_EQ(std::wstring(buffer), L"2");
}

TEST_F(CatalogueTest, SectionsTakenOutComeBackInOrderAndShowOnlyWhenBack) {
  const std::string before = "[A]\r\na=1\r\n[B]\r\nb=1\r\n[C]\r\nc=1\r\n";
  WriteBytes(kCat, before);
  zp::Catalogue& catalogue = zp::Catalogue::OfRun();
  pf::ErrorCode error = 0;
  ASSERT_TRUE(catalogue.TakeOut(error));
  catalogue.PutBackThrough(L"b");
  ASSERT_TRUE(catalogue.Write(L"B", L"more", L"2", error));
  ASSERT_TRUE(Flush(zp::Catalogue::Then::kReread)); // a program starts here
  EXPECT_EQ(ReadBytes(kCat), "[A]\r\na=1\r\n[B]\r\nb=1\r\nmore=2\r\n");
  // A section the catalogue does not hold brings back all the others first.
  catalogue.PutBackThrough(L"NEW");
  ASSERT_TRUE(catalogue.Write(L"NEW", L"n", L"3", error));
  catalogue.PutBackAll();
  ASSERT_TRUE(Flush());
  EXPECT_EQ(ReadBytes(kCat), "[A]\r\na=1\r\n[B]\r\nb=1\r\nmore=2\r\n[C]\r\nc=1\r\n[NEW]\r\nn=3\r\n");

  // Nothing put back: the file is gone, as it was while the sections were out.
  catalogue.Forget();
  ASSERT_TRUE(catalogue.TakeOut(error));
  ASSERT_TRUE(Flush());
  EXPECT_FALSE(Exists(kCat));
}

} // namespace
} // namespace plugin_test
