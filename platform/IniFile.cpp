#include "platform/IniFile.h"

#include <algorithm>

#include "platform/CodePage.h"
#include "platform/Text.h"

namespace zel::platform {
namespace {

constexpr auto npos = std::wstring_view::npos;

// Space, tab and vertical tab surround names and values in the file.
bool IsBlank(wchar_t c) { return c == L' ' || c == L'\t' || c == L'\v'; }

std::wstring_view TrimBlanks(std::wstring_view s) {
  while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
  while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
  return s;
}

// The caller's section and key names lose leading and trailing spaces only: a tab stays and then
// never matches.
std::wstring_view TrimSpaces(std::wstring_view s) {
  while (!s.empty() && s.front() == L' ') s.remove_prefix(1);
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

std::wstring_view TrimTrailingSpaces(std::wstring_view s) {
  while (!s.empty() && s.back() == L' ') s.remove_suffix(1);
  return s;
}

// One outer pair of equal quotes goes; anything else stays as it is.
std::wstring_view StripQuotes(std::wstring_view s) {
  if (s.size() >= 2 && (s.front() == L'"' || s.front() == L'\'') && s.back() == s.front())
    return s.substr(1, s.size() - 2);
  return s;
}

// A value read from the file keeps only its length modulo 65536, as the 16-bit length Windows
// copies it with does.
std::wstring_view WrapLength(std::wstring_view s) { return s.substr(0, s.size() % 65536); }

std::uint32_t FillString(std::wstring_view s, wchar_t* buffer, std::uint32_t size, ErrorCode& error) {
  if (size == 0) {
    error = err::kMoreData;
    return 0;
  }
  std::size_t n = s.size();
  if (n > size - 1) {
    n = size - 1;
    error = err::kMoreData;
  }
  std::copy_n(s.data(), n, buffer);
  buffer[n] = L'\0';
  return static_cast<std::uint32_t>(n);
}

// Strings each ending in NUL, then one more NUL. When they do not fit, the buffer holds what fits
// of them followed by two NULs and the result is size - 2 (never negative).
std::uint32_t FillList(const std::vector<std::wstring>& items, wchar_t* buffer, std::uint32_t size,
                       ErrorCode& error) {
  std::wstring all;
  for (const auto& item : items) {
    all += item;
    all += L'\0';
  }
  if (all.size() + 1 <= size) {
    std::copy(all.begin(), all.end(), buffer);
    buffer[all.size()] = L'\0';
    if (all.empty() && size >= 2) buffer[1] = L'\0';
    return static_cast<std::uint32_t>(all.size());
  }
  error = err::kMoreData;
  if (size < 3) {
    std::fill_n(buffer, size, L'\0');
    return 0;
  }
  std::copy_n(all.begin(), size - 2, buffer);
  buffer[size - 2] = L'\0';
  buffer[size - 1] = L'\0';
  return size - 2;
}

bool IsAscii(std::string_view bytes) {
  return std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
}

// FNV-1a over the upper-cased name, finished so that the low bits (the slot) and the high bits
// (the tag) both depend on every character.
std::uint64_t NameHash(std::uint64_t seed, std::wstring_view name) {
  std::uint64_t h = 0xcbf29ce484222325ULL ^ (seed * 0x9E3779B97F4A7C15ULL);
  for (wchar_t c : name) {
    h ^= static_cast<std::uint32_t>(text::UpperChar(c));
    h *= 0x100000001b3ULL;
  }
  h ^= h >> 30;
  h *= 0xbf58476d1ce4e5b9ULL;
  h ^= h >> 27;
  h *= 0x94d049bb133111ebULL;
  return h ^ (h >> 31);
}

constexpr std::uint64_t kSectionSeed = 0;
// Keys are hashed together with their section's ordinal, so equal keys of different sections
// spread over the table.
std::uint64_t KeyHash(std::size_t ordinal, std::wstring_view key) { return NameHash(ordinal + 1, key); }

} // namespace

// ------------------------------------------------------------------------------------------------
// The name index

void IniFile::NameIndex::Place(std::uint64_t hash, std::uint64_t payload) {
  const std::size_t mask = slots_.size() - 1;
  std::size_t i = hash & mask;
  while (slots_[i] != 0) i = (i + 1) & mask;
  slots_[i] = (hash >> kPayloadBits << kPayloadBits) | payload;
  ++used_;
}

void IniFile::NameIndex::Shift(std::uint64_t from, std::int64_t delta) {
  for (auto& slot : slots_) {
    if (slot == 0 || (slot & kPayloadMask) < from) continue;
    const std::uint64_t moved = (slot & kPayloadMask) + static_cast<std::uint64_t>(delta);
    slot = (slot & ~kPayloadMask) | (moved & kPayloadMask);
  }
}

bool IniFile::NameIndex::Move(std::uint64_t hash, std::uint64_t from, std::uint64_t to) {
  if (slots_.empty()) return false;
  const std::size_t mask = slots_.size() - 1;
  for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
    const std::uint64_t slot = slots_[i];
    if (slot == 0) return false;
    if ((slot >> kPayloadBits) == (hash >> kPayloadBits) && (slot & kPayloadMask) == from) {
      slots_[i] = (slot & ~kPayloadMask) | (to & kPayloadMask);
      return true;
    }
  }
}

void IniFile::NameIndex::Reserve(std::size_t count) {
  if (used_ != 0) return;
  std::size_t size = 8;
  while (size * 3 < count * 4) size *= 2;
  if (size > slots_.size()) slots_.assign(size, 0);
}

void IniFile::NameIndex::Clear() {
  slots_.clear();
  used_ = 0;
}

// ------------------------------------------------------------------------------------------------
// Bytes, lines and text

IniFile::Meaning IniFile::Classify(std::wstring_view text) {
  std::wstring_view rest = text;
  while (!rest.empty() && IsBlank(rest.front())) rest.remove_prefix(1);
  if (rest.empty()) return {};
  if (rest.front() == L'[') {
    // The name ends at the first ']' or, without one, at the end of the line; what follows the
    // ']' is ignored.
    std::wstring_view name = rest.substr(1);
    return {Kind::kSection, TrimBlanks(name.substr(0, name.find(L']'))), {}};
  }
  if (rest.front() == L';') return {Kind::kComment, {}, {}};
  if (auto eq = rest.find(L'='); eq != npos)
    return {Kind::kKey, TrimBlanks(rest.substr(0, eq)), TrimBlanks(rest.substr(eq + 1))};
  return {Kind::kText, {}, TrimBlanks(rest)};
}

IniFile::IniFile(std::uint32_t codePage, Platform& converter) : codePage_(codePage), converter_(&converter) {}

IniFile IniFile::Parse(std::string_view bytes, std::uint32_t codePage, Platform& converter) {
  return Adopt(std::string(bytes), codePage, converter);
}

IniFile IniFile::Adopt(std::string bytes, std::uint32_t codePage, Platform& converter) {
  const bool utf16 = bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
                     static_cast<unsigned char>(bytes[1]) == 0xFE;
  IniFile file(utf16 ? IniEncoding::kUtf16Le : IniEncoding::kAnsi, codePage, converter);
  file.bytes_ = std::move(bytes);
  file.Rebuild();
  return file;
}

std::size_t IniFile::MemoryFootprint() const {
  return bytes_.capacity() + sections_.capacity() * sizeof(Section) + sectionIndex_.Bytes() +
         keyIndex_.Bytes();
}

std::size_t IniFile::BodyStart() const { return encoding_ == IniEncoding::kUtf16Le ? 2 : 0; }

std::size_t IniFile::TextEnd() const { return bytes_.size() - (bytes_.size() - BodyStart()) % Unit(); }

std::uint32_t IniFile::UnitAt(std::size_t at) const {
  std::uint32_t c = static_cast<unsigned char>(bytes_[at]);
  if (Unit() == 2) c |= static_cast<std::uint32_t>(static_cast<unsigned char>(bytes_[at + 1])) << 8;
  return c;
}

IniFile::Span IniFile::SpanAt(std::size_t start) const {
  const std::size_t end = TextEnd();
  std::size_t i = start;
  if (Unit() == 1) {
    while (i < end && bytes_[i] != '\r' && bytes_[i] != '\n') ++i;
  } else {
    while (i < end && UnitAt(i) != '\r' && UnitAt(i) != '\n') i += 2;
  }
  std::size_t next = i;
  if (i < end) {
    next += Unit();
    if (UnitAt(i) == '\r' && next < end && UnitAt(next) == '\n') next += Unit();
  }
  return {start, i, next};
}

IniFile::Line IniFile::ReadLine(std::size_t start) const {
  Line line;
  line.span = SpanAt(start);
  const std::wstring text = Decode(std::string_view(bytes_).substr(start, line.span.end - start));
  const Meaning m = Classify(text);
  line.kind = m.kind;
  line.name = m.name;
  line.value = m.value;
  return line;
}

std::wstring IniFile::Decode(std::string_view raw) const {
  if (encoding_ == IniEncoding::kUtf16Le)
    return text::FromUtf16Le(reinterpret_cast<const std::uint8_t*>(raw.data()), raw.size());
  // Every ANSI code page Windows uses keeps ASCII as it is; most lines need no converter.
  if (IsAscii(raw)) return std::wstring(raw.begin(), raw.end());
  return codepage::ToWideOrAscii(*converter_, codePage_, raw);
}

// Decode into a buffer that is used again line after line, so that reading a whole file does not
// allocate for every ASCII line.
void IniFile::DecodeInto(std::string_view raw, std::wstring& text) const {
  if (encoding_ == IniEncoding::kAnsi && IsAscii(raw)) {
    text.assign(raw.begin(), raw.end());
    return;
  }
  text = Decode(raw);
}

std::string IniFile::Encode(std::wstring_view text) const {
  if (encoding_ == IniEncoding::kUtf16Le) {
    auto bytes = text::ToUtf16Le(text);
    return std::string(bytes.begin(), bytes.end());
  }
  return codepage::FromWideOrAscii(*converter_, codePage_, text);
}

std::string IniFile::LineBreak() const {
  return encoding_ == IniEncoding::kUtf16Le ? std::string("\r\0\n\0", 4) : std::string("\r\n");
}

// ------------------------------------------------------------------------------------------------
// Indexing

void IniFile::Rebuild() {
  sections_.clear();
  sectionIndex_.Clear();
  keyIndex_.Clear();
  // Most lines of a large file are key lines; sizing the index for them up front spares reading
  // every name again each time it would grow. A file of very short lines (blank ones, say) gets
  // no more room than its size allows, and grows the index as keys come.
  const auto lines = static_cast<std::size_t>(std::count(bytes_.begin(), bytes_.end(), '\n'));
  keyIndex_.Reserve(std::min(lines, bytes_.size() / 16));
  ParseRange(BodyStart(), TextEnd(), npos, true);
}

bool IniFile::ParseRange(std::size_t from, std::size_t to, std::size_t section, bool headersAllowed) {
  // Keys count only in the first section of a name; later ones are listed but never searched.
  bool searchable = section != npos && FindSection(ReadLine(sections_[section].header).name) == section;
  std::wstring text;
  for (std::size_t at = from; at < to;) {
    const Span span = SpanAt(at);
    DecodeInto(std::string_view(bytes_).substr(at, span.end - at), text);
    const Meaning m = Classify(text);
    if (m.kind == Kind::kSection) {
      if (!headersAllowed) return false;
      section = sections_.size();
      sections_.push_back({at, span.next});
      searchable = FindSection(m.name) == npos;
      if (searchable)
        sectionIndex_.Insert(NameHash(kSectionSeed, m.name), section + 1,
                             [this](std::uint64_t p) { return SectionHashAt(p - 1); });
    } else if (m.kind == Kind::kKey && section != npos) {
      sections_[section].insertAt = span.next;
      if (searchable && FindKey(section, m.name) == npos)
        keyIndex_.Insert(KeyHash(section, m.name), at, [this](std::uint64_t p) { return KeyHashAt(p); });
    }
    at = span.next;
  }
  return true;
}

std::uint64_t IniFile::SectionHashAt(std::size_t ordinal) const {
  return NameHash(kSectionSeed, ReadLine(sections_[ordinal].header).name);
}

// The section of a key line is the last header before it.
std::uint64_t IniFile::KeyHashAt(std::size_t offset) const {
  auto after = std::upper_bound(sections_.begin(), sections_.end(), offset,
                                [](std::size_t at, const Section& s) { return at < s.header; });
  return KeyHash(static_cast<std::size_t>(after - sections_.begin()) - 1, ReadLine(offset).name);
}

// ------------------------------------------------------------------------------------------------
// Queries

std::size_t IniFile::FindSection(std::wstring_view name) const {
  const std::uint64_t found = sectionIndex_.Find(NameHash(kSectionSeed, name), [&](std::uint64_t p) {
    return text::EqualsNoCase(ReadLine(sections_[p - 1].header).name, name);
  });
  return found == 0 ? npos : static_cast<std::size_t>(found - 1);
}

std::size_t IniFile::SectionEnd(std::size_t ordinal) const {
  return ordinal + 1 < sections_.size() ? sections_[ordinal + 1].header : TextEnd();
}

std::size_t IniFile::FindKey(std::size_t ordinal, std::wstring_view key) const {
  const std::size_t header = sections_[ordinal].header;
  const std::size_t end = SectionEnd(ordinal);
  const std::uint64_t found = keyIndex_.Find(KeyHash(ordinal, key), [&](std::uint64_t at) {
    return at > header && at < end && text::EqualsNoCase(ReadLine(at).name, key);
  });
  return found == 0 ? npos : static_cast<std::size_t>(found);
}

std::vector<IniFile::Line> IniFile::BodyLines(std::size_t ordinal) const {
  std::vector<Line> lines;
  const std::size_t end = SectionEnd(ordinal);
  for (std::size_t at = SpanAt(sections_[ordinal].header).next; at < end; at = lines.back().span.next)
    lines.push_back(ReadLine(at));
  return lines;
}

std::uint32_t IniFile::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                 wchar_t* buffer, std::uint32_t size, ErrorCode& error) const {
  error = err::kSuccess;
  if (!buffer) {
    error = err::kInvalidParameter;
    return 0;
  }
  std::vector<std::wstring> names;
  if (!section) {
    for (const auto& s : sections_) names.push_back(ReadLine(s.header).name);
    return FillList(names, buffer, size, error);
  }
  const std::size_t ordinal = FindSection(TrimSpaces(section));
  if (!key) {
    if (ordinal != npos)
      for (auto& line : BodyLines(ordinal))
        if (line.kind == Kind::kKey) names.push_back(std::move(line.name));
    return FillList(names, buffer, size, error);
  }
  // Comment lines never come back, so a key that starts with ';' cannot be found.
  const std::wstring_view keyName = TrimSpaces(key);
  if (ordinal != npos && !keyName.starts_with(L';')) {
    if (auto at = FindKey(ordinal, keyName); at != npos)
      return FillString(WrapLength(StripQuotes(ReadLine(at).value)), buffer, size, error);
  }
  return FillString(TrimTrailingSpaces(defaultValue ? defaultValue : L""), buffer, size, error);
}

std::uint32_t IniFile::GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                                  ErrorCode& error) const {
  error = err::kSuccess;
  if (!section || !buffer) {
    error = err::kInvalidParameter;
    return 0;
  }
  std::vector<std::wstring> entries;
  if (auto ordinal = FindSection(TrimSpaces(section)); ordinal != npos) {
    for (auto& line : BodyLines(ordinal)) {
      if (line.kind == Kind::kKey) entries.push_back(line.name + L"=" + line.value);
      if (line.kind == Kind::kText) entries.push_back(std::move(line.value));
    }
  }
  return FillList(entries, buffer, size, error);
}

// ------------------------------------------------------------------------------------------------
// Edits

bool IniFile::Write(std::wstring_view section, const wchar_t* key, const wchar_t* value) {
  section = TrimSpaces(section);
  if (!key) return DeleteSection(section);
  if (!value) return DeleteKey(section, TrimSpaces(key));
  return SetKey(section, TrimSpaces(key), value);
}

bool IniFile::DeleteSection(std::wstring_view section) {
  const std::size_t ordinal = FindSection(section);
  if (ordinal == npos) return false;
  // The header and the section's entries go; its comments and blank lines stay where they are.
  const std::size_t header = sections_[ordinal].header;
  std::string kept;
  for (std::size_t at = header, end = SectionEnd(ordinal); at < end;) {
    const Line line = ReadLine(at);
    if (line.kind == Kind::kBlank || line.kind == Kind::kComment)
      kept.append(bytes_, at, line.span.next - at);
    at = line.span.next;
  }
  Splice(header, SectionEnd(ordinal), kept);
  Rebuild();
  return true;
}

bool IniFile::DeleteKey(std::wstring_view section, std::wstring_view key) {
  const std::size_t ordinal = FindSection(section);
  if (ordinal == npos || key.starts_with(L';')) return false;
  const std::size_t at = FindKey(ordinal, key);
  if (at == npos) return false;
  // A later duplicate of the key becomes the one that counts; reading the file again finds it.
  Splice(at, SpanAt(at).next, {});
  Rebuild();
  return true;
}

bool IniFile::SetKey(std::wstring_view section, std::wstring_view key, std::wstring_view value) {
  const std::wstring entry = std::wstring(key) + L"=" + std::wstring(value) + L"\r\n";
  const std::size_t ordinal = FindSection(section);
  if (ordinal == npos) {
    Insert(TextEnd(), L"[" + std::wstring(section) + L"]\r\n" + entry,
           sections_.empty() ? npos : sections_.size() - 1);
    return true;
  }
  // A key that starts with ';' is written as a comment and so never replaces a line.
  if (!key.starts_with(L';')) {
    if (auto at = FindKey(ordinal, key); at != npos) return ReplaceValue(at, value);
  }
  // New keys go right after the section's last key line, or right after its header.
  Insert(sections_[ordinal].insertAt, entry, ordinal);
  return true;
}

// The line becomes "<key as in the file>=<value>" and keeps its line break (CR LF when it was the
// last line and had none).
bool IniFile::ReplaceValue(std::size_t offset, std::wstring_view value) {
  const Line old = ReadLine(offset);
  std::string bytes = Encode(old.name + L"=" + std::wstring(value));
  if (old.span.end == old.span.next) bytes += LineBreak();
  const std::size_t expectedNext = offset + bytes.size() + (old.span.next - old.span.end);
  if (std::string_view(bytes_).substr(offset, old.span.end - offset) == bytes) return false;
  Splice(offset, old.span.end, bytes);
  // Unless the new text broke the line or changed the name it reads as, the indexes still hold.
  const Line now = ReadLine(offset);
  if (now.kind != Kind::kKey || now.span.next != expectedNext || !text::EqualsNoCase(now.name, old.name))
    Rebuild();
  return true;
}

void IniFile::Insert(std::size_t at, std::wstring_view text, std::size_t section) {
  // Text after a last line without a line break starts on a line of its own; a file holding only
  // its byte-order mark counts as such a file.
  if (at == TextEnd() && at > 0) {
    const std::uint32_t last = UnitAt(at - Unit());
    if (last != '\r' && last != '\n') {
      Splice(at, at, LineBreak());
      at += Unit() * 2;
    }
  }
  const std::string bytes = Encode(text);
  const bool atEnd = at == TextEnd();
  // A CR that ends the line before and an LF that starts the text would become one line break.
  const bool joins = at > BodyStart() && UnitAt(at - Unit()) == '\r' && !bytes.empty() && bytes[0] == '\n';
  const std::size_t insertAt = section != npos ? sections_[section].insertAt : 0;
  Splice(at, at, bytes);
  // The new lines decide where the section's next key goes. Only at the end of the file may they
  // bring headers without renumbering the sections after them.
  if (section != npos) sections_[section].insertAt = insertAt;
  if (joins || !ParseRange(at, at + bytes.size(), section, atEnd)) Rebuild();
}

void IniFile::Splice(std::size_t from, std::size_t to, std::string_view bytes) {
  bytes_.resize(TextEnd()); // the odd last byte of a UTF-16 file goes with the first edit
  const bool atEnd = to == bytes_.size();
  const auto delta = static_cast<std::int64_t>(bytes.size()) - static_cast<std::int64_t>(to - from);
  if (from == to && atEnd) {
    // Appending key after key must not copy the file each time, nor hold twice its size (a
    // string's own growth doubles it).
    if (bytes_.size() + bytes.size() > bytes_.capacity()) {
      std::string grown;
      grown.reserve(std::max(bytes_.size() + bytes.size(), bytes_.size() + bytes_.size() / 2));
      grown.append(bytes_);
      bytes_.swap(grown);
    }
    bytes_.append(bytes);
  } else
    bytes_.replace(from, to - from, bytes);
  changedFrom_ = std::min(changedFrom_, from);
  if (delta == 0) return;
  auto move = [&](std::size_t& offset) {
    if (offset >= to) offset = static_cast<std::size_t>(static_cast<std::int64_t>(offset) + delta);
  };
  // At the end of the file only the last section's insertion point can sit at `to`.
  if (atEnd) {
    if (!sections_.empty()) move(sections_.back().insertAt);
    return;
  }
  // Sections that end before the edit keep their offsets; the one holding it may have its
  // insertion point after it.
  auto first = std::lower_bound(sections_.begin(), sections_.end(), to,
                                [](const Section& s, std::size_t at) { return s.header < at; });
  if (first != sections_.begin()) --first;
  for (auto it = first; it != sections_.end(); ++it) {
    move(it->header);
    move(it->insertAt);
  }
  ShiftKeys(to, delta);
}

void IniFile::ShiftKeys(std::size_t to, std::int64_t delta) {
  const std::size_t start = static_cast<std::size_t>(static_cast<std::int64_t>(to) + delta);
  const std::size_t end = TextEnd();
  // An edit far from the end moves most keys: one pass over the slots. An edit near the end (in
  // the last sections, where a growing catalogue is written) moves a few key lines, which are
  // found again by name, so that its cost does not grow with the file.
  if ((end - start) * 2 > keyIndex_.Slots()) {
    keyIndex_.Shift(to, delta);
    return;
  }
  auto after = std::lower_bound(sections_.begin(), sections_.end(), start,
                                [](const Section& s, std::size_t at) { return s.header < at; });
  std::size_t ordinal =
      after == sections_.begin() ? npos : static_cast<std::size_t>(after - sections_.begin()) - 1;
  struct Moved {
    std::uint64_t hash;
    std::size_t at;
  };
  std::vector<Moved> keys;
  for (std::size_t at = start; at < end;) {
    const Line line = ReadLine(at);
    if (line.kind == Kind::kSection)
      ++ordinal; // npos + 1 is the first section
    else if (line.kind == Kind::kKey && ordinal != npos)
      keys.push_back({KeyHash(ordinal, line.name), at});
    at = line.span.next;
  }
  // An entry is looked for by its old offset, which must not be the new offset of one moved
  // before it: moving away from the edit's direction keeps them apart.
  auto moveOne = [&](const Moved& k) {
    keyIndex_.Move(k.hash, static_cast<std::uint64_t>(static_cast<std::int64_t>(k.at) - delta), k.at);
  };
  if (delta > 0)
    std::for_each(keys.rbegin(), keys.rend(), moveOne);
  else
    std::for_each(keys.begin(), keys.end(), moveOne);
}

} // namespace zel::platform
