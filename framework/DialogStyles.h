#pragma once
// How the dialog templates of a resource library are written as Windows dialog resources
// (DIALOGEX) and read back: each control kind is a window class with styles, each control flag a
// style bit. The resource compiler writes them (resources/rescomp); the framework reads them from a
// Windows resource library (DialogResource.h). Plain numbers, so that neither needs Windows' headers.
#include <cstdint>
#include <string_view>

#include "framework/ResourceFormat.h"

namespace zel::fw::dialogstyle {

// Window styles.
inline constexpr std::uint32_t kPopup = 0x80000000, kChild = 0x40000000, kVisible = 0x10000000,
                               kCaption = 0x00C00000, kBorder = 0x00800000, kSysMenu = 0x00080000,
                               kVScroll = 0x00200000, kHScroll = 0x00100000, kTabStop = 0x00010000;
// Dialog styles: a font is given, a frame as a modal dialog has.
inline constexpr std::uint32_t kSetFont = 0x40, kModalFrame = 0x80;
inline constexpr std::uint32_t kDialog = kPopup | kCaption | kSysMenu | kModalFrame | kSetFont;
// Edit, list box and button styles.
inline constexpr std::uint32_t kEditMultiLine = 0x4, kEditPassword = 0x20, kEditAutoHScroll = 0x80,
                               kEditReadOnly = 0x800;
inline constexpr std::uint32_t kListNotify = 0x1, kListSort = 0x2, kListOwnerDrawFixed = 0x10,
                               kListHasStrings = 0x40;
inline constexpr std::uint32_t kButtonGroupBox = 0x7;

// The predefined classes and the numbers a dialog resource may name them by.
inline constexpr std::uint16_t kButtonOrdinal = 0x80, kEditOrdinal = 0x81, kStaticOrdinal = 0x82,
                               kListBoxOrdinal = 0x83;
inline constexpr std::string_view kProgressClass = "msctls_progress32";

// The class of a control kind (ZelControlKind).
inline std::string_view ClassOf(std::uint32_t kind) {
  switch (kind) {
  case kZelEdit: return "Edit";
  case kZelProgress: return kProgressClass;
  case kZelListBox:
  case kZelCheckList: return "ListBox";
  case kZelButton:
  case kZelGroup: return "Button";
  default: return "Static";
  }
}

// The styles of a control kind with its flags (ZelControlFlag).
inline std::uint32_t StyleOf(std::uint32_t kind, std::uint32_t flags) {
  std::uint32_t style = kChild | kVisible;
  if (flags & kZelVScroll) style |= kVScroll;
  if (flags & kZelHScroll) style |= kHScroll;
  switch (kind) {
  case kZelEdit:
    style |= kBorder | kTabStop | kEditAutoHScroll;
    if (flags & kZelMultiLine) style |= kEditMultiLine;
    if (flags & kZelReadOnly) style |= kEditReadOnly;
    if (flags & kZelPassword) style |= kEditPassword;
    break;
  case kZelListBox:
  case kZelCheckList:
    style |= kBorder | kTabStop | kListNotify;
    if (kind == kZelCheckList) style |= kListOwnerDrawFixed | kListHasStrings;
    if (flags & kZelSorted) style |= kListSort;
    break;
  case kZelButton: style |= kTabStop; break;
  case kZelGroup: style |= kButtonGroupBox; break;
  default: break;
  }
  return style;
}

// The kind and flags of a control of class `ordinal` (0 when named) or `name`, with `style`;
// false for a class no kind is written as.
inline bool KindOf(std::uint16_t ordinal, std::u16string_view name, std::uint32_t style, std::uint32_t& kind,
                   std::uint32_t& flags) {
  auto named = [&](std::string_view expected) {
    if (name.size() != expected.size()) return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
      char16_t a = name[i], b = static_cast<char16_t>(expected[i]);
      if (a >= u'a' && a <= u'z') a = static_cast<char16_t>(a - 32);
      if (b >= u'a' && b <= u'z') b = static_cast<char16_t>(b - 32);
      if (a != b) return false;
    }
    return true;
  };
  flags = 0;
  if (style & kVScroll) flags |= kZelVScroll;
  if (style & kHScroll) flags |= kZelHScroll;
  if (ordinal == kStaticOrdinal || named("Static")) {
    kind = kZelLabel;
  } else if (ordinal == kEditOrdinal || named("Edit")) {
    kind = kZelEdit;
    if (style & kEditMultiLine) flags |= kZelMultiLine;
    if (style & kEditReadOnly) flags |= kZelReadOnly;
    if (style & kEditPassword) flags |= kZelPassword;
  } else if (ordinal == kListBoxOrdinal || named("ListBox")) {
    kind = (style & kListOwnerDrawFixed) ? kZelCheckList : kZelListBox;
    if (style & kListSort) flags |= kZelSorted;
  } else if (ordinal == kButtonOrdinal || named("Button")) {
    kind = (style & 0xF) == kButtonGroupBox ? kZelGroup : kZelButton;
  } else if (ordinal == 0 && named(kProgressClass)) {
    kind = kZelProgress;
  } else {
    return false;
  }
  return true;
}

} // namespace zel::fw::dialogstyle
