// The shared libraries export exactly their public calls: the dynamic
// symbol table of libtamsl98.so is the export table with the calls the
// public header declares beside it, and libtmpmlib13.so exports the vqpm_
// calls its headers declare. Nothing else leaks out (no C++ run-time
// template code, no internal helper), and nothing declared is missing.
#include <gtest/gtest.h>
#include <stdio.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>

namespace {

// The defined dynamic symbols of a shared library, as nm lists them.
std::set<std::string> dynamic_symbols(const std::string& library) {
  std::set<std::string> names;
  std::string command = "nm -D --defined-only '" + library + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return names;
  char line[4096];
  while (fgets(line, sizeof line, pipe)) {
    std::istringstream fields(line);
    std::string address, kind, name;
    if (!(fields >> address >> kind >> name)) continue;
    names.insert(name.substr(0, name.find('@')));  // no version suffix
  }
  EXPECT_EQ(0, pclose(pipe)) << command;
  return names;
}

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Every function name that a declaration line starting with `marker`
// declares in text.
void declared(const std::string& text, const std::string& marker, const std::string& prefix,
              std::set<std::string>& out) {
  std::regex declaration("^" + marker + "[^(;]*\\b(" + prefix + "[A-Za-z0-9_]+)\\s*\\(");
  std::istringstream lines(text);
  std::string line;
  std::smatch m;
  while (std::getline(lines, line))
    if (std::regex_search(line, m, declaration)) out.insert(m[1]);
}

std::string difference(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::string out;
  for (const std::string& n : a)
    if (!b.count(n)) out += " " + n;
  return out;
}

}  // namespace

TEST(Exports, EngineExportsExactlyItsTable) {
  std::set<std::string> expected = {
#define VQ_EXPORT(name, ...) "vq_" #name,
#include "vq_exports.def"
#undef VQ_EXPORT
  };
  // The calls outside the table: life cycle, settings, errors, readers.
  declared(read_text(std::filesystem::path(VQ_SOURCE_DIR) / "engine/core/tamsel.h"), "VQ_API ",
           "vq_", expected);
  ASSERT_GT(expected.size(), 1000u);
  std::set<std::string> exported = dynamic_symbols(VQ_TAMSEL_LIBRARY);
  ASSERT_FALSE(exported.empty());
  EXPECT_EQ("", difference(exported, expected)) << "exported but not in the table";
  EXPECT_EQ("", difference(expected, exported)) << "in the table but not exported";
}

TEST(Exports, LinguisticLibraryExportsOnlyItsCalls) {
  std::set<std::string> expected;
  const std::filesystem::path linguistic = std::filesystem::path(VQ_SOURCE_DIR) / "linguistic";
  for (const auto& entry : std::filesystem::recursive_directory_iterator(linguistic))
    if (entry.path().extension() == ".h")
      declared(read_text(entry.path()), "VQPM_API ", "vqpm_", expected);
  ASSERT_FALSE(expected.empty());
  std::set<std::string> exported = dynamic_symbols(VQ_TMPM_LIBRARY);
  EXPECT_EQ("", difference(exported, expected)) << "exported but not declared";
  EXPECT_EQ("", difference(expected, exported)) << "declared but not exported";
}
