#pragma once
// Names that a plug-in's vendor chooses (its directory name, the entries of its SETUP.INI) become
// parts of paths the tool copies to, deletes and runs, and are written to the catalogue Plugin.ini,
// an ANSI file from which later steps read them back. These checks keep such a name inside the
// directory it is meant for, in the form in which it is read back. Windows names: '\' and '/' both
// separate.
#include <string>
#include <string_view>

namespace zel::plugin {

// One plain directory name: not empty, no separator, no drive or stream colon, no wildcard or
// other character Windows refuses in a name, no control character, not "." or ".." (nor another
// name made only of dots and blanks), and no trailing dot or blank (Windows would drop it and
// reach another name).
bool IsPlainDirectoryName(std::wstring_view name);

// A relative path that stays inside the directory it is appended to: not rooted ("\x", "\\server"),
// no drive or stream colon, and no component that climbs (".." or another run of two or more
// dots with blanks, which Windows reduces to ".."). Sub-directories are allowed ("help\a.htm").
bool IsContainedRelativePath(std::wstring_view path);

// A name that, written as the section header "[name]", reads back as the same section: not empty,
// no ']' (the name would end there), no '[' at the start, no ';', no control character or line
// break, and no blank at either end (the reader trims it).
bool IsSectionName(std::wstring_view name);

// A value that reads back unchanged when written as a profile value, and that names files rather
// than patterns: no wildcard or other character Windows refuses in names (* ? < > | "), no control
// character, no blank at either end and no pair of equal outer quotes (the reader drops both).
bool IsListableValue(std::wstring_view value);

// `text` as it comes back from the ANSI catalogue: converted to the machine's ANSI code page and
// back. `usedDefault` tells whether a character had no byte there and became the default
// character, and is also set when the conversion itself fails. Every conversion the checks rely
// on goes through here.
std::wstring ThroughAnsiCodePage(std::wstring_view text, bool& usedDefault);

// The ANSI code page holds `text` exactly: it comes back the same, without a default character
// (under code page 932, U+00A5 comes back as '\').
bool AnsiHoldsExactly(std::wstring_view text);

// A plug-in identifier names its directories, its registry key and its catalogue section: a plain
// directory name, a section name, and text the ANSI code page holds exactly.
bool IsSafeIdentifier(std::wstring_view id);

// A language directory name is listed in the catalogue's comma list "MRIDirectory" and becomes part
// of install paths: a plain directory name without ',' that the ANSI code page holds exactly.
bool IsSafeLanguageName(std::wstring_view name);

// An Eclipse help directory name (EclipseDirName) names the one directory below the Eclipse
// plug-ins directory that is the plug-in's: a plain directory name, a file entry that reads back
// as itself, and no short-name alias ("~" and a digit), which Windows would take for another
// directory's name.
bool IsSafeEclipseDirName(std::wstring_view name);

enum class EntryCheck {
  kSafe,
  kLeadsOut, // as read, or as read back from the catalogue, it leads out of its directory
  kUnusable, // it stays inside, but is a pattern or does not read back as itself
};

// A file entry of SETUP.INI (file sets, Program, library and Eclipse names), judged both as read
// and as it will be read back from the catalogue.
EntryCheck CheckFileEntry(std::wstring_view entry);

// A contained entry in the form Windows reaches its file by: "." components and doubled
// separators dropped, every component without its trailing dots and blanks, '\' between them
// ("sub/.\\x.dll." is "sub\x.dll"). Two entries name the same file only when their forms are
// alike without regard to case: the lists compare, count and record this form. Empty when nothing
// is left ("." or ".\").
std::wstring CanonicalEntry(std::wstring_view entry);

} // namespace zel::plugin
