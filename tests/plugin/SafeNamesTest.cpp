// The checks that keep vendor-chosen names inside the directories they are meant for.
#include <gtest/gtest.h>

#include "platform/Text.h"
#include "plugin/SafeNames.h"

namespace {

using zel::plugin::IsContainedRelativePath;
using zel::plugin::IsPlainDirectoryName;

TEST(SafeNamesTest, PlainDirectoryNames) {
  for (const wchar_t* name : {L"NORVIK.SAMPLE", L"a", L"MRI2924", L"vendor-tool_2", L".hidden",
                              L"two words", L"caf\u00e9", L"a..b"}) {
    EXPECT_TRUE(IsPlainDirectoryName(name)) << zel::text::ToUtf8(name);
  }
  for (const wchar_t* name : {L"", L".", L"..", L"...", L". .", L" ", L"a\\b", L"a/b", L"\\a", L"C:",
                              L"C:a", L"a:stream", L"\\\\server\\share", L"a*", L"a?", L"a<", L"a>",
                              L"a|b", L"a\"b", L"a\tb", L"name.", L"name ", L"..\\x"}) {
    EXPECT_FALSE(IsPlainDirectoryName(name)) << zel::text::ToUtf8(name);
  }
}

TEST(SafeNamesTest, ContainedRelativePaths) {
  for (const wchar_t* path : {L"a.dll", L"sub\\a.dll", L"sub/a.dll", L"a..b.dll", L".\\a.dll",
                              L"sub\\.\\a.dll", L"..a", L"a..", L"*.dll"}) {
    EXPECT_TRUE(IsContainedRelativePath(path)) << zel::text::ToUtf8(path);
  }
  for (const wchar_t* path : {L"", L"..", L"..\\a.dll", L"../a.dll", L"sub\\..\\..\\a.dll",
                              L"sub\\..", L"...\\a.dll", L".. \\a.dll", L". .\\a.dll",
                              L"\\a.dll", L"/a.dll", L"\\\\server\\share\\a.dll", L"C:\\a.dll",
                              L"C:a.dll", L"a.dll:stream"}) {
    EXPECT_FALSE(IsContainedRelativePath(path)) << zel::text::ToUtf8(path);
  }
}

} // namespace
