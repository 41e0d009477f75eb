// The speller build's road through the dictionary tools on the first 5,000
// words of the system's American English word list: the checking
// dictionary is built, compressed and checked against a list of words, and
// the correction dictionary is built from two transducers, united and
// turned into its compact generic form.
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

// A path of a transducer as _isin reads it: the label pairs of input and
// output bytes of equal length.
std::string pair_path(const std::string& in, const std::string& out) {
  std::string path;
  for (size_t i = 0; i < in.size(); i++) {
    if (i > 0) path += "/";
    path += std::string(1, in[i]) + ":" + std::string(1, out[i]);
  }
  return path;
}

TEST_F(Road, CorrectionDictionary) {
  std::vector<std::string> words = first_words(5000);
  if (words.size() < 5000) GTEST_SKIP() << kWords << " is not installed";
  // Each word maps to its upper-cased form; the reference list to itself.
  auto upper = [](std::string w) {
    for (char& c : w)
      if (c >= 'a' && c <= 'z') c = (char)(c - 32);
    return w;
  };
  std::string foo1, ref;
  for (size_t i = 0; i < words.size(); i++) {
    if (words[i].find_first_of(":/,0") != std::string::npos) continue;
    if (i % 2 == 0) foo1 += words[i] + "," + upper(words[i]) + "\n";
    else ref += words[i] + "," + words[i] + "\n";
  }
  put("foo1", foo1);
  put("empty_ref_file.txt", ref);
  result r = run(_mkdic, {"_mkdic", "-t", ",", "-f", "foo1"}, nullptr, "tmp.t");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 154u);
  r = run(_mkdic, {"_mkdic", "-t", ",", "-f", "empty_ref_file.txt"}, nullptr, "empty_ref_file.t");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_union, {"_union", "empty_ref_file.t", "tmp.t"}, nullptr, "tmp.t_");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 154u);
  r = run(_trst, {"_trst", "-from_fso"}, "tmp.t_", "tmp.t2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 154u);
  r = run(_trst, {"_trst", "-tr_l143_tr_lt114"}, "tmp.t2", "foo");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 2308039u);
  r = run(_trst, {"_trst", "-tf"}, "foo", "correction_dic.bin");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 2308039u);

  // Pairs of both lists are paths of the compact dictionary; a word with
  // the other list's output is not.
  std::string in, want;
  for (size_t i = 0; i < words.size(); i += 211) {
    const std::string& w = words[i];
    if (w.find_first_of(":/,0") != std::string::npos) continue;
    std::string good = i % 2 == 0 ? upper(w) : w, bad = i % 2 == 0 ? w : upper(w);
    in += pair_path(w, good) + "\n";
    want += "5\n";
    if (bad != good) {
      in += pair_path(w, bad) + "\n";
      want += "OUT\n";
    }
  }
  put("pairs", in);
  r = run(_isin, {"_isin", "-trans", "correction_dic.bin"}, "pairs", "answers");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, want);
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
