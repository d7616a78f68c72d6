#include "ResourceSources.h"

#include <cctype>
#include <stdexcept>
#include <sstream>

#include "framework/ResourceFormat.h"

namespace zel::rescomp {
namespace {

struct Failure {
  std::string reason;
};

std::vector<std::string> Lines(std::string text) {
  if (text.rfind("\xEF\xBB\xBF", 0) == 0) text.erase(0, 3);
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

bool Skipped(const std::string& line) {
  std::size_t i = 0;
  while (i < line.size() && IsBlank(line[i])) ++i;
  return i == line.size() || line[i] == '#';
}

// The escapes both files share inside texts.
char Unescape(char c) {
  switch (c) {
  case 'n': return '\n';
  case 't': return '\t';
  case '\\': return '\\';
  case '"': return '"';
  default: throw Failure{std::string("unknown escape \\") + c};
  }
}

std::string UnescapeText(const std::string& raw) {
  std::string out;
  for (std::size_t i = 0; i < raw.size(); ++i) {
    if (raw[i] != '\\') {
      out += raw[i];
      continue;
    }
    if (++i == raw.size()) throw Failure{"a backslash ends the text"};
    out += Unescape(raw[i]);
  }
  return out;
}

std::int64_t Number(const std::string& word, std::int64_t low, std::int64_t high, const char* what) {
  std::size_t used = 0;
  long long value = 0;
  try {
    value = std::stoll(word, &used, 10);
  } catch (const std::exception&) {
    used = 0;
  }
  if (word.empty() || used != word.size() ||
      (!std::isdigit(static_cast<unsigned char>(word[0])) && word[0] != '-')) {
    throw Failure{std::string(what) + " \"" + word + "\" is not a number"};
  }
  if (value < low || value > high) {
    throw Failure{std::string(what) + " " + word + " is out of range " + std::to_string(low) + ".." +
                  std::to_string(high)};
  }
  return value;
}

std::uint32_t ResourceId(const std::string& word) {
  return static_cast<std::uint32_t>(Number(word, 1, 65535, "id"));
}

void ParseStringLine(const std::string& line, Resources& out) {
  const std::size_t tab = line.find('\t');
  if (tab == std::string::npos) throw Failure{"expected \"<id><TAB><text>\""};
  std::string idText = line.substr(0, tab);
  while (!idText.empty() && IsBlank(idText.front())) idText.erase(0, 1);
  while (!idText.empty() && IsBlank(idText.back())) idText.pop_back();
  const std::uint32_t id = ResourceId(idText);
  if (!out.strings.emplace(id, UnescapeText(line.substr(tab + 1))).second) {
    throw Failure{"string " + std::to_string(id) + " is defined twice"};
  }
}

// Splits a dialog line into words; a word in double quotes may hold blanks and escapes. Quoted
// words keep a leading '"' marker so that callers can tell a text from a keyword.
std::vector<std::string> Words(const std::string& line) {
  std::vector<std::string> words;
  std::size_t i = 0;
  while (true) {
    while (i < line.size() && IsBlank(line[i])) ++i;
    if (i == line.size()) break;
    if (line[i] != '"') {
      const std::size_t start = i;
      while (i < line.size() && !IsBlank(line[i])) ++i;
      words.push_back(line.substr(start, i - start));
      continue;
    }
    std::string raw;
    for (++i; i < line.size() && line[i] != '"'; ++i) {
      if (line[i] == '\\' && i + 1 < line.size()) raw += line[i++];
      raw += line[i];
    }
    if (i == line.size()) throw Failure{"a quoted text is not closed"};
    ++i;
    words.push_back("\"" + UnescapeText(raw));
  }
  return words;
}

bool IsText(const std::string& word) { return !word.empty() && word[0] == '"'; }

std::uint32_t KindOf(const std::string& word) {
  static const std::map<std::string, std::uint32_t> kinds = {
      {"label", kZelLabel},     {"edit", kZelEdit},           {"progress", kZelProgress},
      {"listbox", kZelListBox}, {"checklist", kZelCheckList}, {"button", kZelButton},
      {"group", kZelGroup}};
  const auto it = kinds.find(word);
  if (it == kinds.end()) throw Failure{"unknown control kind \"" + word + "\""};
  return it->second;
}

std::uint32_t FlagOf(const std::string& word) {
  static const std::map<std::string, std::uint32_t> flags = {
      {"readonly", kZelReadOnly}, {"multiline", kZelMultiLine}, {"vscroll", kZelVScroll},
      {"hscroll", kZelHScroll},   {"sorted", kZelSorted},       {"password", kZelPassword}};
  const auto it = flags.find(word);
  if (it == flags.end()) throw Failure{"unknown control flag \"" + word + "\""};
  return it->second;
}

std::int32_t Coordinate(const std::string& word) {
  return static_cast<std::int32_t>(Number(word, 0, 32767, "position or size"));
}

Dialog ParseDialogHeader(const std::vector<std::string>& w) {
  if (w.size() != 5 || !IsText(w[4])) throw Failure{"expected dialog <id> <width> <height> \"<title>\""};
  Dialog d;
  d.id = ResourceId(w[1]);
  d.width = Coordinate(w[2]);
  d.height = Coordinate(w[3]);
  d.title = w[4].substr(1);
  return d;
}

Control ParseControl(const std::vector<std::string>& w) {
  if (w.size() < 6) throw Failure{"expected <kind> <id or -> <x> <y> <width> <height> [\"<text>\"] [flags]"};
  Control c;
  c.kind = KindOf(w[0]);
  c.id = w[1] == "-" ? kZelNoControlId : ResourceId(w[1]);
  c.x = Coordinate(w[2]);
  c.y = Coordinate(w[3]);
  c.width = Coordinate(w[4]);
  c.height = Coordinate(w[5]);
  std::size_t next = 6;
  if (next < w.size() && IsText(w[next])) c.text = w[next++].substr(1);
  for (; next < w.size(); ++next) {
    if (IsText(w[next])) throw Failure{"a control has one text at most"};
    c.flags |= FlagOf(w[next]);
  }
  return c;
}

void AddControl(Dialog& dialog, Control control) {
  for (const Control& c : dialog.controls) {
    if (control.id != kZelNoControlId && c.id == control.id) {
      throw Failure{"control " + std::to_string(c.id) + " appears twice in dialog " +
                    std::to_string(dialog.id)};
    }
  }
  dialog.controls.push_back(std::move(control));
}

template <typename PerLine>
bool EachLine(const std::string& name, const std::string& text, std::string& error, PerLine perLine) {
  const std::vector<std::string> lines = Lines(text);
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (Skipped(lines[i])) continue;
    try {
      perLine(lines[i]);
    } catch (const Failure& f) {
      error = name + ":" + std::to_string(i + 1) + ": " + f.reason;
      return false;
    }
  }
  return true;
}

} // namespace

bool ParseStrings(const std::string& name, const std::string& text, Resources& out, std::string& error) {
  return EachLine(name, text, error, [&](const std::string& line) { ParseStringLine(line, out); });
}

bool ParseDialogs(const std::string& name, const std::string& text, Resources& out, std::string& error) {
  Dialog* current = nullptr;
  return EachLine(name, text, error, [&](const std::string& line) {
    const std::vector<std::string> w = Words(line);
    if (w[0] == "dialog") {
      Dialog d = ParseDialogHeader(w);
      auto [it, added] = out.dialogs.emplace(d.id, d);
      if (!added) throw Failure{"dialog " + std::to_string(d.id) + " is defined twice"};
      current = &it->second;
      return;
    }
    if (!current) throw Failure{"a control comes before the first dialog line"};
    AddControl(*current, ParseControl(w));
  });
}

} // namespace zel::rescomp
