// zel_rescomp: turns the text sources of a resource library into C++ (a table the library
// exports), or into a Windows resource script when the output's name ends in ".rc".
//   zel_rescomp -o <out.cpp|out.rc> [--strings <strings.txt>]... [--dialogs <dialogs.txt>]...
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "CppEmitter.h"
#include "RcEmitter.h"
#include "ResourceSources.h"

namespace {

bool ReadFile(const std::string& path, std::string& text) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  return true;
}

// Writes only when the content changed, so that an unchanged library is not relinked.
bool WriteFile(const std::string& path, const std::string& text) {
  std::string old;
  if (ReadFile(path, old) && old == text) return true;
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  return static_cast<bool>(out.flush());
}

int Fail(const std::string& message) {
  std::fprintf(stderr, "zel_rescomp: %s\n", message.c_str());
  return 1;
}

} // namespace

int main(int argc, char** argv) {
  using namespace zel::rescomp;
  Resources resources;
  std::string output, origin;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (i + 1 == argc) return Fail("option " + option + " needs a value");
    const std::string value = argv[++i];
    if (option == "-o") {
      output = value;
      continue;
    }
    if (option != "--strings" && option != "--dialogs") return Fail("unknown option " + option);
    std::string text, error;
    if (!ReadFile(value, text)) return Fail("cannot read " + value);
    const bool ok = option == "--strings" ? ParseStrings(value, text, resources, error)
                                          : ParseDialogs(value, text, resources, error);
    if (!ok) return Fail(error);
    origin += (origin.empty() ? "" : ", ") + value.substr(value.find_last_of('/') + 1);
  }
  if (output.empty())
    return Fail("usage: zel_rescomp -o <out.cpp|out.rc> [--strings <file>]... [--dialogs <file>]...");
  const bool script = output.size() > 3 && output.compare(output.size() - 3, 3, ".rc") == 0;
  if (!WriteFile(output, script ? EmitRc(resources, origin) : EmitCpp(resources, origin)))
    return Fail("cannot write " + output);
  return 0;
}
