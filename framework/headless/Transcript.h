#pragma once
// The record of a headless run: a UTF-8 text file of records. A record is one line that starts in
// the first column ("messagebox", "progress 122 range 0 3") followed by indented field lines
// "  <key>: <value>". A value with line breaks becomes one field line per line, all with the same
// key. Any other control character or Unicode line separator in a record or field line is written
// as an escape (text::OneLine in platform/Text.h), so a text the run shows (a plug-in's name in a
// message) cannot add a line of its own. Every line reaches the file when it is written, so a process that
// ends abruptly leaves a complete transcript behind. The file is appended to, so runs that share it
// follow each other.
#include <fstream>
#include <string>
#include <string_view>

namespace zel::fw::headless {

class Transcript {
public:
  // Opens (creating) the host file for appending; a name that is no regular file (a directory, a
  // pipe or a device) or a file that cannot be opened is reported on standard error once and the
  // run goes on without a transcript.
  explicit Transcript(const std::string& hostPath);

  void Record(std::wstring_view head);
  void Field(std::wstring_view key, std::wstring_view value);

private:
  void Write(std::wstring_view line);

  std::ofstream out_;
};

} // namespace zel::fw::headless
