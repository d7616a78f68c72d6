#include "framework/DialogResource.h"

#include <string>

#include "framework/DialogStyles.h"
#include "framework/ResourceTable.h"
#include "platform/Text.h"

namespace zel::fw::detail {
namespace {

// A little-endian reader over the resource's bytes; every read checks the end first.
class Reader {
public:
  explicit Reader(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}

  bool U16(std::uint16_t& v) {
    if (!Has(2)) return false;
    v = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    at_ += 2;
    return true;
  }
  bool U32(std::uint32_t& v) {
    std::uint16_t low = 0, high = 0;
    if (!U16(low) || !U16(high)) return false;
    v = low | (static_cast<std::uint32_t>(high) << 16);
    return true;
  }
  bool I16(int& v) {
    std::uint16_t u = 0;
    if (!U16(u)) return false;
    v = static_cast<std::int16_t>(u);
    return true;
  }
  bool Skip(std::size_t n) {
    if (!Has(n)) return false;
    at_ += n;
    return true;
  }
  // A NUL-terminated UTF-16 string.
  bool Text(std::u16string& text) {
    text.clear();
    for (std::uint16_t unit = 0;;) {
      if (!U16(unit)) return false;
      if (unit == 0) return true;
      text += static_cast<char16_t>(unit);
    }
  }
  // A name or a number: 0x0000 (none), 0xFFFF and a number, or a string.
  bool NameOrNumber(std::uint16_t& number, std::u16string& name) {
    number = 0;
    name.clear();
    std::uint16_t first = 0;
    if (!Has(2)) return false;
    first = static_cast<std::uint16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
    if (first == 0x0000) return Skip(2);
    if (first == 0xFFFF) return Skip(2) && U16(number);
    return Text(name);
  }
  // Items of a template start on a four-byte boundary.
  bool AlignTo4() { return Skip((4 - at_ % 4) % 4); }

private:
  bool Has(std::size_t n) const { return at_ <= bytes_.size() && n <= bytes_.size() - at_; }

  const std::vector<std::uint8_t>& bytes_;
  std::size_t at_ = 0;
};

std::wstring Wide(const std::u16string& text) {
  std::vector<std::uint8_t> bytes;
  for (const char16_t unit : text) {
    bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
    bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
  }
  return zel::text::FromUtf16Le(bytes.data(), bytes.size());
}

bool ReadControl(Reader& in, ControlTemplate& control) {
  std::uint32_t helpId = 0, exStyle = 0, style = 0, id = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::uint16_t classNumber = 0, textNumber = 0, extra = 0;
  std::u16string className, text;
  if (!in.AlignTo4() || !in.U32(helpId) || !in.U32(exStyle) || !in.U32(style) || !in.I16(x) || !in.I16(y) ||
      !in.I16(width) || !in.I16(height) || !in.U32(id) || !in.NameOrNumber(classNumber, className) ||
      !in.NameOrNumber(textNumber, text) || !in.U16(extra) || !in.Skip(extra))
    return false;
  ZelResourceControl c{};
  if (!dialogstyle::KindOf(classNumber, className, style, c.kind, c.flags)) return false;
  c.id = id;
  c.x = x;
  c.y = y;
  c.width = width;
  c.height = height;
  control = ControlOf(c);
  control.text = Wide(text);
  return true;
}

} // namespace

bool ParseDialogResource(const std::vector<std::uint8_t>& bytes, std::uint32_t id, DialogTemplate& dialog) {
  Reader in(bytes);
  std::uint16_t version = 0, signature = 0, count = 0, number = 0;
  std::uint32_t helpId = 0, exStyle = 0, style = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::u16string menu, windowClass, title;
  if (!in.U16(version) || !in.U16(signature) || version != 1 || signature != 0xFFFF) return false;
  if (!in.U32(helpId) || !in.U32(exStyle) || !in.U32(style) || !in.U16(count) || !in.I16(x) || !in.I16(y) ||
      !in.I16(width) || !in.I16(height) || !in.NameOrNumber(number, menu) ||
      !in.NameOrNumber(number, windowClass) || !in.Text(title))
    return false;
  if (style & dialogstyle::kSetFont) {
    std::u16string face;
    if (!in.Skip(6) || !in.Text(face)) return false; // point size, weight, italic, character set
  }
  DialogTemplate result;
  result.id = id;
  result.title = Wide(title);
  result.width = width;
  result.height = height;
  for (std::uint16_t i = 0; i < count; ++i) {
    ControlTemplate control;
    if (!ReadControl(in, control)) return false;
    result.controls.push_back(std::move(control));
  }
  dialog = std::move(result);
  return true;
}

} // namespace zel::fw::detail
