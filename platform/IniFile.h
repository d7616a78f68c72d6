#pragma once
// One private-profile (INI) file as Windows reads and edits it. The engine keeps the file's bytes
// once, exactly as they are, and edits them in place, so that everything an edit does not touch
// (comments, odd spacing, junk, line ends) stays byte for byte as it was.
//
// Lines are not stored: names and values are decoded from the bytes when a call asks for them.
// What lookups need is indexed: the section headers in file order, and hash indexes that find the
// first section of a name and the first key of a name in it without a scan. Adding a key to the
// last section appends to the bytes and to the indexes; other edits shift what follows them, and
// the rare edits that change the shape of the file (deletes, text with line breaks) re-read the
// bytes. ChangedFrom() tells a writer where the bytes first differ from what it last wrote.
//
// The engine knows no file system: the back end hands it bytes and writes back Bytes(). Queries
// follow the W API buffer conventions (sizes in characters, NUL-separated lists ending in a
// double NUL); edits follow WritePrivateProfileStringW. docs/ini.md lists the rules.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Errors.h"

namespace zel::platform {

class Platform;
Platform& Sys();

enum class IniEncoding {
  kAnsi,    // bytes in the ANSI code page (also files that start with a UTF-8 or UTF-16BE mark)
  kUtf16Le, // the file starts with FF FE
};

class IniFile {
public:
  static constexpr std::size_t kUnchanged = std::string::npos;

  // An empty file that will be written in the ANSI code page `codePage` (a file a write creates).
  // Text in that code page is converted by `converter`'s calls: a back end that keeps files hands
  // in itself, everyone else the process's platform.
  explicit IniFile(std::uint32_t codePage, Platform& converter = Sys());
  // FF FE at the start means UTF-16LE; anything else is text in `codePage`.
  static IniFile Parse(std::string_view bytes, std::uint32_t codePage, Platform& converter = Sys());
  // The same, taking over the caller's bytes instead of copying them.
  static IniFile Adopt(std::string bytes, std::uint32_t codePage, Platform& converter = Sys());

  IniEncoding Encoding() const { return encoding_; }
  std::uint32_t CodePage() const { return codePage_; }

  // GetPrivateProfileStringW on this content. A null `section` lists the section names, a null
  // `key` the key names of the section. Returns what the API returns; `error` receives what
  // GetLastError would say: 0, 234 when the result did not fit, 87 for a null buffer.
  std::uint32_t GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                          wchar_t* buffer, std::uint32_t size, ErrorCode& error) const;
  // GetPrivateProfileSectionW: "key=value" entries of the section. `error` as above; a null
  // section or buffer gives 87.
  std::uint32_t GetSection(const wchar_t* section, wchar_t* buffer, std::uint32_t size,
                           ErrorCode& error) const;

  // The edit of WritePrivateProfileStringW for a non-null section: a null `key` deletes the
  // section, a null `value` deletes the key, anything else sets it. Returns whether the bytes
  // changed (deleting what is not there, or setting the value a key line already says, changes
  // nothing).
  bool Write(std::wstring_view section, const wchar_t* key, const wchar_t* value);

  // The file's bytes: as parsed, then as edited. The dangling last byte of a UTF-16 file with an
  // odd size stays until the first edit.
  std::string_view Bytes() const { return bytes_; }
  std::string Serialize() const { return bytes_; }
  // The first byte where Bytes() may differ from the bytes as parsed or as last marked saved, or
  // kUnchanged. A writer that wrote those bytes needs to write only from there, then cut the file
  // at Bytes().size().
  std::size_t ChangedFrom() const { return changedFrom_; }
  void MarkSaved() { changedFrom_ = kUnchanged; }

  // Heap bytes this object holds: the file's bytes, the section list and the indexes.
  std::size_t MemoryFootprint() const;

private:
  enum class Kind { kBlank, kSection, kComment, kKey, kText };
  // A line: its text is [start, end), its line break (CR LF, LF, CR or none) [end, next).
  struct Span {
    std::size_t start = 0, end = 0, next = 0;
  };
  struct Line {
    Span span;
    Kind kind = Kind::kBlank;
    std::wstring name;  // section: its name; key: the key; both trimmed
    std::wstring value; // key: the value, trimmed, quotes kept; text: the trimmed line
  };
  // What one line says, as views into its decoded text.
  struct Meaning {
    Kind kind = Kind::kBlank;
    std::wstring_view name;
    std::wstring_view value;
  };
  static Meaning Classify(std::wstring_view text);
  struct Section {
    std::size_t header = 0;   // where its header line starts
    std::size_t insertAt = 0; // where a new key goes: after the last key line, or the header
  };

  // Open addressing over 64-bit slots: the top 16 bits hold a tag from the name's hash, the low
  // 48 bits a payload that is never 0 (0 marks a free slot). Names are not stored: the owner
  // confirms a candidate by reading its line, and gives each payload's hash again when the table
  // grows.
  class NameIndex {
  public:
    template <typename Match>
    std::uint64_t Find(std::uint64_t hash, const Match& match) const {
      if (slots_.empty()) return 0;
      const std::size_t mask = slots_.size() - 1;
      for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
        const std::uint64_t slot = slots_[i];
        if (slot == 0) return 0;
        if ((slot >> kPayloadBits) == (hash >> kPayloadBits) && match(slot & kPayloadMask))
          return slot & kPayloadMask;
      }
    }
    template <typename HashOf>
    void Insert(std::uint64_t hash, std::uint64_t payload, const HashOf& hashOf) {
      if ((used_ + 1) * 4 > slots_.size() * 3) {
        std::vector<std::uint64_t> old(slots_.empty() ? 8 : slots_.size() * 2, 0);
        old.swap(slots_);
        used_ = 0;
        for (std::uint64_t slot : old)
          if (slot != 0) Place(hashOf(slot & kPayloadMask), slot & kPayloadMask);
      }
      Place(hash, payload);
    }
    // Room for `count` names without growing: growing has to read every name again.
    void Reserve(std::size_t count);
    // Payloads of at least `from` move by `delta` (key lines after an edit): a visit of every slot.
    void Shift(std::uint64_t from, std::int64_t delta);
    // The entry of `hash` whose payload is `from` gets the payload `to`; false when there is none.
    bool Move(std::uint64_t hash, std::uint64_t from, std::uint64_t to);
    std::size_t Slots() const { return slots_.size(); }
    void Clear();
    std::size_t Bytes() const { return slots_.capacity() * sizeof(std::uint64_t); }

  private:
    static constexpr unsigned kPayloadBits = 48;
    static constexpr std::uint64_t kPayloadMask = (std::uint64_t{1} << kPayloadBits) - 1;
    void Place(std::uint64_t hash, std::uint64_t payload);

    std::vector<std::uint64_t> slots_; // a power of two in size, at most three quarters used
    std::size_t used_ = 0;
  };

  IniFile(IniEncoding encoding, std::uint32_t codePage, Platform& converter)
      : encoding_(encoding), codePage_(codePage), converter_(&converter) {}

  // Where lines start and end: bytes of this file's encoding split at CR LF, LF and CR; the mark
  // of a UTF-16 file and its odd last byte belong to no line.
  std::size_t BodyStart() const;
  std::size_t TextEnd() const;
  std::size_t Unit() const { return encoding_ == IniEncoding::kUtf16Le ? 2 : 1; }
  std::uint32_t UnitAt(std::size_t at) const;
  Span SpanAt(std::size_t start) const;
  Line ReadLine(std::size_t start) const;
  // The only conversions between the file's bytes and wide text.
  std::wstring Decode(std::string_view raw) const;
  std::string Encode(std::wstring_view text) const;
  void DecodeInto(std::string_view raw, std::wstring& text) const;
  std::string LineBreak() const;

  // Indexing. ParseRange reads the lines in [from, to) as part of section `section` (npos: before
  // any header); it returns false on a header when `headersAllowed` is false, and the caller then
  // re-reads everything.
  void Rebuild();
  bool ParseRange(std::size_t from, std::size_t to, std::size_t section, bool headersAllowed);
  std::uint64_t SectionHashAt(std::size_t ordinal) const;
  std::uint64_t KeyHashAt(std::size_t offset) const;

  // Lookups: the ordinal of the first section of `name` (already trimmed), the offset of the first
  // key line of `key` in it, or npos; a section's body runs to SectionEnd.
  std::size_t FindSection(std::wstring_view name) const;
  std::size_t SectionEnd(std::size_t ordinal) const;
  std::size_t FindKey(std::size_t ordinal, std::wstring_view key) const;
  std::vector<Line> BodyLines(std::size_t ordinal) const;

  bool DeleteSection(std::wstring_view section);
  bool DeleteKey(std::wstring_view section, std::wstring_view key);
  bool SetKey(std::wstring_view section, std::wstring_view key, std::wstring_view value);
  bool ReplaceValue(std::size_t offset, std::wstring_view value);
  void Insert(std::size_t at, std::wstring_view text, std::size_t section);
  // Replaces the bytes [from, to) and moves every stored offset at or after `to`.
  void Splice(std::size_t from, std::size_t to, std::string_view bytes);
  // The key index after a splice that moved the bytes from `to` on by `delta`.
  void ShiftKeys(std::size_t to, std::int64_t delta);

  IniEncoding encoding_ = IniEncoding::kAnsi;
  std::uint32_t codePage_ = 0;
  Platform* converter_;
  std::string bytes_;
  std::vector<Section> sections_; // every header in file order, duplicates included
  NameIndex sectionIndex_;        // first section of each name -> ordinal + 1
  NameIndex keyIndex_;            // first key of each name in such a section -> its line start
  std::size_t changedFrom_ = kUnchanged;
};

} // namespace zel::platform
