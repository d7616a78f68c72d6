#include "framework/ResourceTable.h"

#include <algorithm>

#include "platform/Platform.h"
#include "platform/Text.h"

namespace zel::fw::detail {
namespace {

std::wstring Text(const char* utf8) { return utf8 ? text::FromUtf8(utf8) : std::wstring(); }

// Tables are sorted by id; both kinds of entry start with it.
template <typename Entry>
const Entry* FindById(const Entry* entries, std::uint32_t count, std::uint32_t id) {
  if (!entries) return nullptr;
  const Entry* end = entries + count;
  const Entry* it =
      std::lower_bound(entries, end, id, [](const Entry& e, std::uint32_t key) { return e.id < key; });
  return it != end && it->id == id ? it : nullptr;
}

ControlKind KindOf(std::uint32_t kind) {
  switch (kind) {
  case kZelEdit: return ControlKind::kEdit;
  case kZelProgress: return ControlKind::kProgress;
  case kZelListBox: return ControlKind::kListBox;
  case kZelCheckList: return ControlKind::kCheckList;
  case kZelButton: return ControlKind::kButton;
  case kZelGroup: return ControlKind::kGroup;
  default: return ControlKind::kLabel;
  }
}

} // namespace

ControlTemplate ControlOf(const ZelResourceControl& c) {
  ControlTemplate t;
  t.id = c.id;
  t.kind = KindOf(c.kind);
  t.text = Text(c.text);
  t.x = c.x;
  t.y = c.y;
  t.width = c.width;
  t.height = c.height;
  t.readOnly = (c.flags & kZelReadOnly) != 0;
  t.multiLine = (c.flags & kZelMultiLine) != 0;
  t.verticalScroll = (c.flags & kZelVScroll) != 0;
  t.horizontalScroll = (c.flags & kZelHScroll) != 0;
  t.sorted = (c.flags & kZelSorted) != 0;
  t.password = (c.flags & kZelPassword) != 0;
  return t;
}

const ZelResourceTable* ResourceTableOf(std::uintptr_t library) {
  if (library == 0) return nullptr;
  void* entry = platform::Sys().getProcAddress(library, kZelResourceEntryPoint);
  if (!entry) return nullptr;
  const ZelResourceTable* table = reinterpret_cast<ZelGetResourcesFn>(entry)();
  if (!table || table->version != kZelResourceFormatVersion) return nullptr;
  return table;
}

bool FindString(const ZelResourceTable& table, std::uint32_t id, std::wstring& text) {
  const ZelResourceString* s = FindById(table.strings, table.stringCount, id);
  if (!s) return false;
  text = Text(s->text);
  return true;
}

bool FindDialog(const ZelResourceTable& table, std::uint32_t id, DialogTemplate& dialog) {
  const ZelResourceDialog* d = FindById(table.dialogs, table.dialogCount, id);
  if (!d) return false;
  dialog = DialogTemplate{};
  dialog.id = d->id;
  dialog.title = Text(d->title);
  dialog.width = d->width;
  dialog.height = d->height;
  for (std::uint32_t i = 0; d->controls && i < d->controlCount; ++i) {
    dialog.controls.push_back(ControlOf(d->controls[i]));
  }
  return true;
}

} // namespace zel::fw::detail
