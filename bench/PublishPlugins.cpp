// bench-publish: publishes N synthetic plug-ins in the product-data tree of drive D: of a machine
// root made by make-machine, for the benchmarks (bench/run-bench):
//
//   bench-publish ROOT N [--files F] [--programs] [--registry] [--version V] [--fix L]
//                        [--blocked-every K] [--size BYTES]
//
// Each plug-in BENCH.P00001 ... gets a SETUP.INI with F files spread over the file sets (base,
// shared, system, core, language and help files), the client's language MRI2924 with its
// MRISETUP.INI, a second language the client lacks, and a dependency the client meets (the
// console); every K-th plug-in (default 10, 0 for none) also depends on a client component the
// machine lacks, so the screening blocks it. --programs adds install and uninstall programs (small scripts), --registry a
// registry file. --version and --fix set the version and the fix level (a fix level above 0 adds
// a service update of two base files), so that publishing again over the same root makes the
// sources of a major or a minor upgrade. Running it again rewrites every file it writes.
//
// The generator writes host files directly: it lays out a vendor's source, it does not use the
// machine.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Options {
  fs::path root;
  int count = 0;
  int files = 20;
  bool programs = false;
  bool registry = false;
  int version = 1;
  int fix = 0;
  int blockedEvery = 10;
  std::size_t size = 4096;
};

[[noreturn]] void Usage() {
  std::cerr << "usage: bench-publish ROOT N [--files F] [--programs] [--registry] [--version V] [--fix L]\n"
               "                    [--blocked-every K] [--size BYTES]\n";
  std::exit(2);
}

int Number(const char* text) {
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  if (!end || *end || value < 0 || value > 10'000'000) Usage();
  return static_cast<int>(value);
}

Options Parse(int argc, char** argv) {
  if (argc < 3) Usage();
  Options o;
  o.root = argv[1];
  o.count = Number(argv[2]);
  for (int i = 3; i < argc; ++i) {
    const std::string arg = argv[i];
    auto next = [&] { return i + 1 < argc ? Number(argv[++i]) : (Usage(), 0); };
    if (arg == "--files")
      o.files = next();
    else if (arg == "--programs")
      o.programs = true;
    else if (arg == "--registry")
      o.registry = true;
    else if (arg == "--version")
      o.version = next();
    else if (arg == "--fix")
      o.fix = next();
    else if (arg == "--blocked-every")
      o.blockedEvery = next();
    else if (arg == "--size")
      o.size = static_cast<std::size_t>(next());
    else
      Usage();
  }
  if (o.files < 8) {
    std::cerr << "bench-publish: --files must be at least 8 (one per file set)\n";
    std::exit(2);
  }
  return o;
}

void Write(const fs::path& file, const std::string& bytes, bool executable = false) {
  fs::create_directories(file.parent_path());
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) {
    std::cerr << "bench-publish: cannot write " << file << "\n";
    std::exit(1);
  }
  out.close();
  if (executable)
    fs::permissions(file, fs::perms::owner_exec | fs::perms::group_exec | fs::perms::others_exec,
                    fs::perm_options::add);
}

// INI text is written with CR LF line ends, as vendors ship it.
std::string Crlf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

// File content that names the file and the version, padded to the wanted size.
std::string Blob(const std::string& name, const Options& o) {
  std::string line =
      name + ": version " + std::to_string(o.version) + " fix " + std::to_string(o.fix) + "\r\n";
  std::string out;
  out.reserve(o.size + line.size());
  while (out.size() < o.size) out += line;
  out.resize(o.size);
  return out;
}

struct FileSet {
  const char* section;
  const char* prefix;
  bool inLanguage; // lies in the language directory
};

// How F files are spread over the sets: the fixed ones take one or two each, the base files the rest.
std::vector<std::pair<FileSet, int>> Spread(int files) {
  const std::vector<std::pair<FileSet, int>> fixed = {{{"Shared Files", "shr", false}, 2},
                                                      {{"System Files", "sys", false}, 1},
                                                      {{"Core Files", "core", false}, 1},
                                                      {{"MRI Files", "mri", true}, 3},
                                                      {{"Help Files", "hlp", true}, 1}};
  int rest = files;
  for (const auto& f : fixed) rest -= f.second;
  std::vector<std::pair<FileSet, int>> sets = {{{"Base Files", "base", false}, rest}};
  sets.insert(sets.end(), fixed.begin(), fixed.end());
  return sets;
}

void Publish(const Options& o, const fs::path& tree, int index) {
  char id[32];
  std::snprintf(id, sizeof id, "BENCH.P%05d", index);
  char tag[16];
  std::snprintf(tag, sizeof tag, "p%05d", index); // file names are unique across plug-ins
  const fs::path dir = tree / id;
  const bool blocked = o.blockedEvery > 0 && index % o.blockedEvery == 0;

  std::ostringstream ini;
  ini << "[Plugin Info]\nVendorID=" << id << "\nName=Bench plug-in " << index
      << "\nDescription=A synthetic plug-in of the benchmarks.\nSupportLumen=YES\n"
      << "LumenMinRelease=V6R1M0\nLumenMaxRelease=V7R9M9\nVersion=" << o.version << "\nSize=100\n\n";
  ini << "[Dependencies]\nHalden_Stratos=1\n" << (blocked ? "Halden_Vantix_Lumen=3\n" : "") << "\n";
  std::vector<std::string> base;
  for (const auto& [set, n] : Spread(o.files)) {
    ini << "[" << set.section << "]\n";
    for (int i = 0; i < n; ++i) {
      const std::string name = std::string(tag) + set.prefix + std::to_string(i) +
                               (std::string(set.prefix) == "hlp" ? ".hlp" : ".dll");
      ini << i + 1 << "=" << name << "\n";
      Write((set.inLanguage ? dir / "MRI2924" : dir) / name, Blob(name, o));
      if (std::string(set.prefix) == "base") base.push_back(name);
    }
    ini << "\n";
  }
  if (o.registry) {
    const std::string reg = std::string(tag) + ".reg";
    ini << "[Registry Files]\n1=" << reg << "\n\n";
    Write(dir / reg, Crlf("REGEDIT4\n\n[HKEY_LOCAL_MACHINE\\Software\\Bench\\" + std::string(id) +
                          "]\n\"InstallDir\"=\"%VANTIX%\\\\Plugins\\\\" + id +
                          "\"\n\"Version\"=dword:0000000" + std::to_string(o.version % 10) + "\n"));
  }
  if (o.fix > 0) {
    ini << "[Service]\nFixLevel=" << o.fix << "\n\n[Service Base Files]\n";
    for (std::size_t i = 0; i < 2 && i < base.size(); ++i) ini << i + 1 << "=" << base[i] << "\n";
    ini << "\n";
  }
  if (o.programs) {
    const std::string post = std::string(tag) + "post.exe", unin = std::string(tag) + "unin.exe";
    ini << "[PostInstallProgram]\nProgram=" << post << "\nCheckReturnCode=N\n\n"
        << "[UninstallProgram]\nProgram=" << unin << "\nWait=N\n\n";
    Write(dir / post, "#!/bin/sh\nexit 0\n", true);
    Write(dir / unin, "#!/bin/sh\nexit 0\n", true);
  }
  Write(dir / "SETUP.INI", Crlf(ini.str()));
  Write(dir / "MRI2924" / "MRISETUP.INI",
        Crlf("[MRI Info]\nVersion=" + std::to_string(o.version) + "\nMRISize=10\n"));
  // A language the client does not have: screened and left out.
  Write(dir / "MRI2950" / "MRISETUP.INI",
        Crlf("[MRI Info]\nVersion=" + std::to_string(o.version) + "\nMRISize=10\n"));
}

} // namespace

int main(int argc, char** argv) {
  const Options o = Parse(argc, argv);
  if (!fs::is_directory(o.root / "drive_c")) {
    std::cerr << "bench-publish: " << o.root << " is no machine root (make-machine ROOT makes one)\n";
    return 1;
  }
  const fs::path tree = o.root / "drive_d" / "VUDEDUR" / "ProdData" / "TarnPlugin";
  fs::create_directories(tree);
  for (int i = 1; i <= o.count; ++i) Publish(o, tree, i);
  return 0;
}
