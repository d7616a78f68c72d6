// Dialog resources (DIALOGEX) as a Windows resource library holds them, read into templates: each
// control kind and flag from its class and styles, the texts, and the refusal of what is no such
// template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/DialogResource.h"
#include "framework/DialogStyles.h"

namespace zel::fw {
namespace {

namespace ds = dialogstyle;

// Writes a DIALOGEX template as the resource compiler lays it out.
class DialogBytes {
public:
  // The header in resource-compiler order: version 1, the 0xFFFF extended signature, help id,
  // extended style, style, control count, then x, y, width and height. The comma expressions write
  // the fields left to right.
  DialogBytes(const std::u16string& title, int width, int height, std::uint16_t controls) {
    U16(1), U16(0xFFFF), U32(0), U32(0), U32(ds::kDialog), U16(controls);
    I16(0), I16(0), I16(width), I16(height);
    U16(0), U16(0), Text(title);                     // no menu, the standard class, the title
    U16(8), U16(400), U16(0), Text(u"MS Shell Dlg"); // point size, weight, italic and character set
  }
  // A control whose class is a predefined one's number (0: `name`).
  DialogBytes& Control(std::uint32_t id, std::uint16_t ordinal, const std::u16string& name,
                       std::uint32_t style, const std::u16string& text) {
    while (bytes.size() % 4) bytes.push_back(0);
    // After four-byte alignment, each control holds help id, extended style, style, a fixed box at
    // 7, 8 sized 100 by 12, and a 32-bit id.
    U32(0), U32(0), U32(style), I16(7), I16(8), I16(100), I16(12), U32(id);
    // A nonzero ordinal is written as 0xFFFF followed by the number; ordinal 0 writes the class
    // name as a string instead.
    if (ordinal)
      U16(0xFFFF), U16(ordinal);
    else
      Text(name);
    // The control's text, then a zero count of creation data.
    Text(text), U16(0);
    return *this;
  }
  std::vector<std::uint8_t> bytes;

private:
  // Little-endian. Each helper returns 0 only so that calls can be chained with the comma
  // operator.
  int U16(std::uint32_t v) {
    bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
    return 0;
  }
  // Low half first, e.g. 0x00010002 becomes the bytes 02 00 01 00.
  int U32(std::uint32_t v) { return U16(v & 0xFFFF), U16(v >> 16); }
  // Negative values are written as their 16-bit two's complement.
  int I16(int v) { return U16(static_cast<std::uint16_t>(v)); }
  // UTF-16 units, ended by a zero unit.
  int Text(const std::u16string& s) {
    for (char16_t c : s) U16(c);
    return U16(0);
  }
};

// Each kind is written under its class name with the style StyleOf builds. The parser must accept
// it, KindOf must return the same kind and flags, and the parsed booleans must match the flags.
TEST(DialogResourceTest, EveryKindAndFlagComesBackFromItsClassAndStyles) {
  struct Case {
    std::uint32_t kind, flags;
  } cases[] = {
      {kZelLabel, 0},
      {kZelEdit, kZelReadOnly | kZelMultiLine | kZelVScroll | kZelHScroll},
      {kZelEdit, kZelPassword},
      {kZelProgress, 0},
      {kZelListBox, kZelSorted | kZelVScroll},
      {kZelCheckList, kZelSorted | kZelVScroll},
      {kZelButton, 0},
      {kZelGroup, 0},
  };
  for (const Case& c : cases) {
    const std::string_view className = ds::ClassOf(c.kind);
    const std::u16string name(className.begin(), className.end());
    DialogBytes d(u"Title", 317, 180, 1);
    d.Control(1000, 0, name, ds::StyleOf(c.kind, c.flags), u"text");
    DialogTemplate dialog;
    // 112 is the resource id, which the parser stores as the template's id.
    ASSERT_TRUE(detail::ParseDialogResource(d.bytes, 112, dialog)) << className;
    ASSERT_EQ(dialog.controls.size(), 1u);
    std::uint32_t kind = 0, flags = 0;
    ASSERT_TRUE(ds::KindOf(0, name, ds::StyleOf(c.kind, c.flags), kind, flags));
    EXPECT_EQ(kind, c.kind) << className;
    EXPECT_EQ(flags, c.flags) << className;
    const ControlTemplate& control = dialog.controls[0];
    EXPECT_EQ(control.readOnly, (c.flags & kZelReadOnly) != 0);
    EXPECT_EQ(control.multiLine, (c.flags & kZelMultiLine) != 0);
    EXPECT_EQ(control.sorted, (c.flags & kZelSorted) != 0);
    EXPECT_EQ(control.password, (c.flags & kZelPassword) != 0);
  }
}

TEST(DialogResourceTest, TitleSizeTextsIdsAndClassNumbersAreRead) {
  // The non-ASCII title and text check that UTF-16 units come through as the same wide characters.
  DialogBytes d(u"Plug-ins \u05D0\u05D1", 317, 180, 3);
  d.Control(1013, ds::kStaticOrdinal, u"", ds::StyleOf(kZelLabel, 0), u"Disk space (\u00E9)");
  // The id written as kZelNoControlId is read back as kNoControlId.
  d.Control(kZelNoControlId, ds::kEditOrdinal, u"", ds::StyleOf(kZelEdit, kZelReadOnly), u"");
  d.Control(1014, ds::kListBoxOrdinal, u"", ds::StyleOf(kZelCheckList, kZelSorted), u"");
  DialogTemplate dialog;
  ASSERT_TRUE(detail::ParseDialogResource(d.bytes, 112, dialog));
  EXPECT_EQ(dialog.id, 112u);
  EXPECT_EQ(dialog.title, L"Plug-ins \u05D0\u05D1");
  EXPECT_EQ(dialog.width, 317);
  EXPECT_EQ(dialog.height, 180);
  ASSERT_EQ(dialog.controls.size(), 3u);
  EXPECT_EQ(dialog.controls[0].id, 1013u);
  EXPECT_EQ(dialog.controls[0].kind, ControlKind::kLabel);
  EXPECT_EQ(dialog.controls[0].text, L"Disk space (\u00E9)");
  // 7 and 100 are the fixed position and width that Control writes.
  EXPECT_EQ(dialog.controls[0].x, 7);
  EXPECT_EQ(dialog.controls[0].width, 100);
  EXPECT_EQ(dialog.controls[1].id, kNoControlId);
  EXPECT_EQ(dialog.controls[1].kind, ControlKind::kEdit);
  EXPECT_TRUE(dialog.controls[1].readOnly);
  EXPECT_EQ(dialog.controls[2].kind, ControlKind::kCheckList);
  EXPECT_TRUE(dialog.controls[2].sorted);
}

TEST(DialogResourceTest, WhatIsNoDialogTemplateIsRefused) {
  DialogBytes whole(u"T", 10, 10, 1);
  whole.Control(1, ds::kStaticOrdinal, u"", ds::StyleOf(kZelLabel, 0), u"label");
  DialogTemplate dialog;
  ASSERT_TRUE(detail::ParseDialogResource(whole.bytes, 1, dialog));
  // Cut anywhere, the template is refused rather than read past its end.
  for (std::size_t size = 0; size < whole.bytes.size(); ++size) {
    const std::vector<std::uint8_t> cut(whole.bytes.begin(),
                                        whole.bytes.begin() + static_cast<std::ptrdiff_t>(size));
    EXPECT_FALSE(detail::ParseDialogResource(cut, 1, dialog)) << size;
  }
  DialogBytes unknown(u"T", 10, 10, 1);
  // A class name the parser has no kind for is refused.
  unknown.Control(1, 0, u"SysTreeView32", 0x50000000, u"");
  EXPECT_FALSE(detail::ParseDialogResource(unknown.bytes, 1, dialog));
  std::vector<std::uint8_t> oldForm = whole.bytes;
  oldForm[2] = 0; // a DLGTEMPLATE without the extended signature
  oldForm[3] = 0;
  EXPECT_FALSE(detail::ParseDialogResource(oldForm, 1, dialog));
}

} // namespace
} // namespace zel::fw
