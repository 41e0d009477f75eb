// The speller build's road through the dictionary tools on the first 5,000
// words of the system's American English word list: the checking
// dictionary is built, compressed and checked against a list of words.
#include <gtest/gtest.h>

#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "at_dir_13.h"
#include "fs_frame.h"
#include "fsa_fixture.h"
#include "tools_fixture.h"

namespace {

using Road = Tools;

const char kWords[] = "/usr/share/dict/american-english";

std::vector<std::string> first_words(size_t n) {
  std::ifstream f(kWords);
  std::vector<std::string> words;
  std::string line;
  while (words.size() < n && std::getline(f, line)) words.push_back(line);
  return words;
}

TEST_F(Road, CheckingDictionary) {
  std::vector<std::string> words = first_words(5000);
  if (words.size() < 5000) GTEST_SKIP() << kWords << " is not installed";
  std::string list;
  for (const auto& w : words) list += w + "\n";
  put("input_checking.txt", list);

  result r = run(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt", "-no_num"}, nullptr, "newc.a");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 24u);
  EXPECT_EQ(word(r.out, 2), 106u);  // the class form's own header
  EXPECT_EQ(word(r.out, 3), 24u);

  r = run(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 486949u);
  EXPECT_EQ(word(r.out, 2), 486949u);
  p_remove("newc.a");

  // Known words, their near misses, and a few that are not in the list.
  std::set<std::string> known(words.begin(), words.end());
  std::vector<std::string> probes = {words[0], words[1], words[2499], words[4999], "zebra", "", "Aachen's"};
  for (size_t i = 0; i < 5000; i += 97) probes.push_back(words[i] + "q");
  std::string in, want;
  for (const auto& p : probes) {
    in += p + "\n";
    want += p + (known.count(p) ? ",5\n" : ",OUT\n");
  }
  put("input_list.txt", in);
  r = run(_isin, {"_isin", "-a", "checking.bin", "-p_string"}, "input_list.txt", "isin.out");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(get("isin.out"), want);

  // Every word of the list is in the dictionary.
  r = run(_isin, {"_isin", "-a", "checking.bin"}, "input_checking.txt", "all.out");
  std::string fives;
  for (size_t i = 0; i < words.size(); i++) fives += "5\n";
  EXPECT_EQ(r.out, fives);
}

}  // namespace

namespace {

TEST_F(Road, DictionaryOfTwoChunksReadsBack) {
  // More than one chunk of 65536 lines: the merged dictionary keeps the
  // capacity of the union it was made in, and reads back all the same.
  std::vector<std::string> words = first_words(70000);
  if (words.size() < 70000) GTEST_SKIP() << kWords << " is not installed";
  std::string list;
  for (const auto& w : words) list += w + "\n";
  put("input_checking.txt", list);
  result r = run(_mkdic, {"_mkdic", "-dicnum_aut", "-f", "input_checking.txt", "-no_num"}, nullptr, "newc.a");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.err, "0...65536...131072...done.\n");
  r = run(_trst, {"_trst", "-at_l13_at_dir_13"}, "newc.a", "checking.bin");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_isin, {"_isin", "-a", "checking.bin", "-p_string"}, "input_checking.txt", "isin.out");
  ASSERT_EQ(r.rc, 0) << r.err;
  std::string want;
  for (const auto& w : words) want += w + ",5\n";
  EXPECT_EQ(r.out, want);
}

}  // namespace
