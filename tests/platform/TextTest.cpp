#include "platform/Text.h"

#include <gtest/gtest.h>

#include <string>

namespace zel::text {
namespace {

TEST(Utf8, OnlyTheShortestFormWithinUnicodeDecodes) {
  struct Case {
    std::string bytes;
    std::wstring expected;
  };
  const Case cases[] = {
      {"a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", L"a\u00e9\u20ac\U0001F600"},
      {"\xF4\x8F\xBF\xBF", L"\U0010FFFF"},
      {"\xC0\xAE\xC0\xAE", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // an overlong ".."
      {"\xC0\xAF", L"\uFFFD\uFFFD"},                     // an overlong "/"
      {"\xE0\x80\xAF", L"\uFFFD\uFFFD\uFFFD"},           // the same in three bytes
      {"\xF0\x80\x80\xAF", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // and in four
      {"\xF4\x90\x80\x80", L"\uFFFD\uFFFD\uFFFD\uFFFD"}, // above U+10FFFF
      {"\xE2\x82", L"\uFFFD\uFFFD"},                     // cut short
  };
  for (const Case& c : cases) EXPECT_EQ(FromUtf8(c.bytes), c.expected) << c.bytes;
}

TEST(ReplaceAll, WhatIsPutInIsNeverSearchedAgain) {
  struct Case {
    std::wstring text, from, to, expected;
  };
  const Case cases[] = {
      {L"Plug-in %s failed", L"%s", L"A%sB", L"Plug-in A%sB failed"}, // a name that looks like a format
      {L"%s and %s", L"%s", L"x", L"x and x"},
      {L"C:\\a\\b", L"\\\\", L"\\\\\\\\", L"C:\\a\\b"}, // no match
      {L"C:\\a", L"\\", L"\\\\", L"C:\\\\a"},           // the replacement holds the pattern
      {L"", L"%s", L"x", L""},
  };
  for (const Case& c : cases) EXPECT_EQ(ReplaceAll(c.text, c.from, c.to), c.expected) << c.text;
}

} // namespace
} // namespace zel::text
