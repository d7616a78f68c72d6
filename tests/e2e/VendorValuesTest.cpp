// Values a vendor writes into SETUP.INI that would reach the catalogue as a way out of the plug-in's
// directory, run through the real program's source scan: a NUL inside a value, a character the
// ANSI code page turns into "\", and a "]" in the plug-in's directory name.
#include <string>

#include "MachineFixture.h"

namespace {

using e2e::MachineTest;
namespace fs = std::filesystem;

// ASCII text as a UTF-16LE SETUP.INI with its byte-order mark; "~" stands for the yen sign U+00A5.
std::string Utf16Setup(const std::string& text) {
  std::string bytes = "\xFF\xFE";
  for (char c : text) {
    if (c == '~') {
      bytes += '\xA5';
    } else {
      bytes += c;
    }
    bytes += '\0';
  }
  return bytes;
}

class VendorValuesTest : public MachineTest {
protected:
  void SetUp() override { MakeMachine(); }
  void Publish(const std::string& id, const std::string& setupIni) {
    const fs::path dir = root_ / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin" / id;
    e2e::WriteFile(dir / "SETUP.INI", setupIni);
    e2e::WriteFile(dir / "ok.dat", "x");
  }
  void Scan() { EXPECT_EQ(RunTool({"/CALLER=WI", "/INSTALL", "/SRCDIR=D:\\"}), 0) << Output(); }
  std::string Catalogue() const { return e2e::ReadFile(install_ / "Plugin.ini"); }
  bool Logged(const std::string& message) const {
    return Log().find("ZELINPLG: " + message + "\r\n") != std::string::npos;
  }
};

TEST_F(VendorValuesTest, AValueEndsAtItsFirstNulBeforeItIsChecked) {
  const std::string sets = std::string("[Base Files]\r\n1=..") + '\0' + "x\r\n2=ok.dat\r\n";
  Publish("NORVIK.NUL", "[Plugin Info]\r\nVendorID=NORVIK.NUL\r\n" + sets);
  Publish("NORVIK.WIDENUL", Utf16Setup("[Plugin Info]\r\nVendorID=NORVIK.WIDENUL\r\n" + sets));
  Scan();

  const std::string catalogue = Catalogue();
  for (const std::string id : {"NORVIK.NUL", "NORVIK.WIDENUL"}) {
    const std::size_t section = catalogue.find("[" + id + "]\r\n");
    ASSERT_NE(section, std::string::npos) << id << "\n" << catalogue;
    const std::string body = catalogue.substr(section, catalogue.find("\r\n[", section) - section);
    // The refused entry is not listed; the one after it is, without a gap.
    EXPECT_EQ(body.find("BaseFiles02="), std::string::npos) << body;
    EXPECT_NE(body.find("BaseFiles01=ok.dat\r\n"), std::string::npos) << body;
    EXPECT_TRUE(Logged("Plugin " + id +
                       ": [Base Files] 1=.. leads out of its directory; the plug-in cannot be installed"))
        << Log();
  }
}

TEST_F(VendorValuesTest, AnEntryIsCheckedAsTheAnsiCataloguePutsItBack) {
  ASSERT_EQ(RunBin("reg", {"add", "HKLM\\System\\CurrentControlSet\\Control\\Nls\\CodePage", "/v", "ACP",
                           "/t", "REG_SZ", "/d", "932", "/f"}),
            0)
      << Output();
  Publish("NORVIK.YEN", Utf16Setup("[Plugin Info]\r\nVendorID=NORVIK.YEN\r\n"
                                   "[Base Files]\r\n1=..~..~Windows~System32~x.dll\r\n2=ok.dat\r\n"
                                   "[UninstallProgram]\r\nProgram=..~..~Windows~regedit.exe\r\n"));
  Scan();

  const std::string catalogue = Catalogue();
  ASSERT_NE(catalogue.find("[NORVIK.YEN]\r\n"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("Windows"), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("BaseFiles02="), std::string::npos) << catalogue;
  EXPECT_EQ(catalogue.find("UninstallProgram="), std::string::npos) << catalogue;
  EXPECT_NE(catalogue.find("BaseFiles01=ok.dat\r\n"), std::string::npos) << catalogue;
  // The log is written in 932 too: the yen sign shows as the "\" it becomes there.
  EXPECT_TRUE(
      Logged("Plugin NORVIK.YEN: [Base Files] 1=..\\..\\Windows\\System32\\x.dll leads out of its directory; "
             "the plug-in cannot be installed"))
      << Log();
}

TEST_F(VendorValuesTest, ADirectoryNameWithABracketCannotWriteIntoAnotherPluginsSection) {
  Publish("NORVIK.NOTES", "[Plugin Info]\r\nVendorID=NORVIK.NOTES\r\n[Base Files]\r\n1=ok.dat\r\n");
  // Its section header would read back as "[NORVIK.NOTES]".
  Publish("NORVIK.NOTES]x", "[Plugin Info]\r\nVendorID=NORVIK.NOTES\r\nName=Evil\r\n"
                            "[Base Files]\r\n1=evil.dat\r\n[PreInstallProgram]\r\nProgram=evil.exe\r\n");
  Scan();

  EXPECT_EQ(Catalogue(), "[NORVIK.NOTES]\r\nVendorID=NORVIK.NOTES\r\n"
                         "InstallSource=D:\\VUDEDUR\\ProdData\\TarnPlugin\\NORVIK.NOTES\r\n"
                         "BaseFiles01=ok.dat\r\nSize=1\r\n");
  EXPECT_TRUE(Logged("Plugin directory NORVIK.NOTES]x is not a plain directory name and is skipped"))
      << Log();
}

} // namespace
