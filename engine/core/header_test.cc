// Tests that the public header spells out every export of the export table:
// the generated export list names each row once, with its contract comment
// above it, and the hand-written part of the header declares none of them
// a second time. (Whether the list is what the generator writes today is the
// engine_header_current test; the declarations' types are checked by the
// compiler, since the wrappers are defined against them.)
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

// The names of the table's rows, in table order.
const char* const kTableNames[] = {
#define VQ_EXPORT(name, mode, lock, flags, ...) "vq_" #name,
#include "vq_exports.def"
#undef VQ_EXPORT
};

std::vector<std::string> header_lines() {
  std::filesystem::path here = std::filesystem::path(__FILE__).parent_path();
  std::ifstream in(here / "tamsel.h");
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

struct HeaderExports {
  std::map<std::string, int> listed;     // name -> times declared in the export list
  std::set<std::string> hand_written;    // names declared outside it
  std::vector<std::string> no_contract;  // listed names without a contract line above
};

HeaderExports read_header() {
  static const std::regex decl(R"(^VQ_API \w+ (vq_\w+)\()");
  HeaderExports out;
  bool inside = false;
  std::vector<std::string> lines = header_lines();
  for (size_t i = 0; i < lines.size(); i++) {
    const std::string& line = lines[i];
    if (line.rfind("/* ---- Export list:", 0) == 0) inside = true;
    if (line.rfind("/* ---- End of the export list.", 0) == 0) inside = false;
    std::smatch m;
    if (!std::regex_search(line, m, decl)) continue;
    if (!inside) {
      out.hand_written.insert(m[1]);
      continue;
    }
    out.listed[m[1]]++;
    // The contract comment that ends on the line above opens with the
    // export's name, so a search finds both.
    bool contract = false;
    if (i > 0 && lines[i - 1].find("*/") != std::string::npos) {
      size_t start = i - 1;
      while (start > 0 && lines[start].rfind("/*", 0) != 0) start--;
      contract = lines[start].rfind("/* " + m[1].str() + ": ", 0) == 0;
    }
    if (!contract) out.no_contract.push_back(m[1]);
  }
  return out;
}

TEST(PublicHeader, ListsEveryRowOfTheExportTableOnce) {
  HeaderExports h = read_header();
  std::set<std::string> table(std::begin(kTableNames), std::end(kTableNames));
  ASSERT_EQ(table.size(), std::size(kTableNames)) << "a row of the export table is repeated";

  std::vector<std::string> missing, extra, repeated;
  for (const std::string& name : table)
    if (!h.listed.count(name)) missing.push_back(name);
  for (const auto& [name, times] : h.listed) {
    if (!table.count(name)) extra.push_back(name);
    if (times > 1) repeated.push_back(name);
  }
  auto join = [](const std::vector<std::string>& v) {
    std::ostringstream s;
    for (const std::string& n : v) s << " " << n;
    return s.str();
  };
  EXPECT_TRUE(missing.empty()) << "rows not in tamsel.h (run engine/core/tamsel_gen.py):"
                               << join(missing);
  EXPECT_TRUE(extra.empty()) << "tamsel.h lists exports the table has not:" << join(extra);
  EXPECT_TRUE(repeated.empty()) << "tamsel.h lists these more than once:" << join(repeated);
  EXPECT_TRUE(h.no_contract.empty()) << "no contract line above:" << join(h.no_contract);
}

TEST(PublicHeader, HandWrittenDeclarationsAreNotTableRows) {
  HeaderExports h = read_header();
  std::set<std::string> table(std::begin(kTableNames), std::end(kTableNames));
  // The life-cycle, error-list and iterator-reader calls are written by hand.
  EXPECT_TRUE(h.hand_written.count("vq_init"));
  EXPECT_TRUE(h.hand_written.count("vq_iterator_at"));
  for (const std::string& name : h.hand_written)
    EXPECT_FALSE(table.count(name)) << name << " is declared by hand and in the export list";
}

}  // namespace
