// The tool modes over transducers and four-byte-label dictionaries: the
// speller build's correction road (_mkdic -t, _union, _trst -from_fso), the
// code transducer's three modes, the multi-tape list, the incremental and
// label-separated dictionaries and the conversions between these classes.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "alp_dic_d143.h"
#include "alph_o.h"
#include "at_l44.h"
#include "fs_frame.h"
#include "fsa_fixture.h"
#include "fsobject_isin.h"
#include "mul_hf.h"
#include "mul_l4.h"
#include "tools_fixture.h"
#include "tr_l143.h"

namespace {

using TransducerTools = Tools;

// The transducer of a file written as header (106, 154) and its class form.
TR_L143* read_transducer(const char* name) {
  vstream* vs = p_fopen(name, "r");
  EXPECT_NE(vs, nullptr);
  if (vs == nullptr) return nullptr;
  read_u32_fs(vs);
  read_u32_fs(vs);
  TR_L143* t = nullptr;
  EXPECT_EQ(protect([&] { t = read_tr_l143(vs); }), 0);
  p_fclose(vs);
  return t;
}

// The multi-tape automaton of a file written as header (106, 17765) and its
// class form.
MUL_L4* read_multitape(const char* name) {
  vstream* vs = p_fopen(name, "r");
  EXPECT_NE(vs, nullptr);
  if (vs == nullptr) return nullptr;
  read_u32_fs(vs);
  read_u32_fs(vs);
  MUL_L4* m = nullptr;
  EXPECT_EQ(protect([&] { m = read_mul_l4(vs); }), 0);
  p_fclose(vs);
  return m;
}

// The terminal type of each word (its bytes as labels) in the object of a
// file in generic form, 100000000 for a word it does not hold. Objects
// without an alphabet are looked up by label number, as here.
std::vector<uint32_t> lookups(const char* name, const std::vector<std::string>& words) {
  std::vector<uint32_t> types;
  vstream* vs = p_fopen(name, "r");
  EXPECT_NE(vs, nullptr);
  if (vs == nullptr) return types;
  read_u32_fs(vs);
  EXPECT_EQ(read_u32_fs(vs), (uint32_t)FSO_GENERIC);
  FSOBJECT* fso = nullptr;
  EXPECT_EQ(protect([&] { fso = read_fsobject(vs, read_u32_fs(vs)); }), 0);
  p_fclose(vs);
  if (fso == nullptr) return types;
  for (const std::string& w : words) {
    std::vector<uint32_t> labels;
    for (unsigned char c : w) labels.push_back(c);
    labels.push_back(FSO_END);
    types.push_back(isin_num_fso(fso, labels.data()));
  }
  if (fso->release) fso->release(fso, 0);
  return types;
}

const uint32_t kOut = FSO_NONE;

TEST_F(TransducerTools, CorrectionRoad) {
  // Two correction lists into transducers, their union in generic form and
  // back in the transducer's own form, as the speller build runs them.
  put("foo1", "abc,abd\nhelo,hello\n");
  put("empty_ref_file.txt", "teh,the\n");
  result r = run(_mkdic, {"_mkdic", "-t", ",", "-f", "foo1"}, nullptr, "tmp.t");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 154u);
  EXPECT_EQ(word(r.out, 3), 154u);  // the class form carries its own header
  TR_L143* t = read_transducer("tmp.t");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->props->tapes, 2u);
  EXPECT_EQ(t->props->tape_value2[0], 48u);  // both tapes: epsilon '0'
  EXPECT_EQ(t->props->tape_value2[1], 48u);
  free_tr_l143(t, 0);

  r = run(_mkdic, {"_mkdic", "-t", ",", "-f", "empty_ref_file.txt"}, nullptr, "empty_ref_file.t");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_union, {"_union", "empty_ref_file.t", "tmp.t"}, nullptr, "tmp.t_");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 154u);

  r = run(_trst, {"_trst", "-from_fso"}, "tmp.t_", "tmp.t2");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 154u);
  TR_L143* u = read_transducer("tmp.t2");
  ASSERT_NE(u, nullptr);
  free_tr_l143(u, 0);

  // Every pair of both lists is a path of the union, and only those; the
  // transducer answers the same as its generic form. A path is written as
  // its label pairs.
  put("pairs", "a:a/b:b/c:d\nt:t/e:h/h:e\na:a/b:b/c:c\n");
  std::string direct = run(_isin, {"_isin", "-trans", "tmp.t2", "-p_string"}, "pairs", "answers").out;
  std::string generic = run(_isin, {"_isin", "-trans", "tmp.t_", "-p_string"}, "pairs", "answers").out;
  EXPECT_EQ(direct, generic);
  EXPECT_EQ(direct, "a:a/b:b/c:d,5\nt:t/e:h/h:e,5\na:a/b:b/c:c,OUT\n");
  // Before the union, the first list alone lacks the second's pair.
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "tmp.t"}, "pairs", "answers").out, "5\nOUT\nOUT\n");
}

TEST_F(TransducerTools, CodeTransducerModes) {
  // -build_code_trans numbers the INFO strings, -app_trans gives each line
  // its code, -create_dic_code lists the strings in number order.
  put("facts", "apple,fruit\nbean,vegetable\ncarrot,vegetable\n");
  result r = run(_mkdic, {"_mkdic", "-build_code_trans"}, "facts", "code.t");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 154u);

  r = run(_mkdic, {"_mkdic", "-create_dic_code"}, "code.t", "codes");
  ASSERT_EQ(r.rc, 0) << r.err;
  std::vector<std::string> lines;
  for (size_t p = 0, e; (e = r.out.find('\n', p)) != std::string::npos; p = e + 1) lines.push_back(r.out.substr(p, e - p));
  ASSERT_GE(lines.size(), 2u) << r.out;
  uint32_t n = (uint32_t)std::stoul(lines[0]);
  ASSERT_EQ(lines.size(), n + 2) << r.out;
  size_t sum = 0;
  for (uint32_t i = 0; i < n; i++) sum += lines[i + 2].size() + 1;
  EXPECT_EQ(std::stoul(lines[1]), sum);

  r = run(_mkdic, {"_mkdic", "-app_trans", "code.t"}, "facts", "applied");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_NE(r.out, "");
  // Each line keeps its key; two keys with one INFO get one code.
  EXPECT_EQ(r.out.substr(0, 6), "apple,");
  size_t bean = r.out.find("bean,"), carrot = r.out.find("carrot,");
  ASSERT_NE(bean, std::string::npos);
  ASSERT_NE(carrot, std::string::npos);
  EXPECT_EQ(r.out.substr(bean + 5, r.out.find('\n', bean) - bean - 5),
            r.out.substr(carrot + 7, r.out.find('\n', carrot) - carrot - 7));
}

TEST_F(TransducerTools, CodeTransducerRefusals) {
  make_dic("dic.a", "x\n");
  put("facts", "a,b\n");
  put("list", "abc,abd\n");
  run(_mkdic, {"_mkdic", "-t", ",", "-f", "list"}, nullptr, "plain.t");  // not a code transducer
  struct {
    std::vector<std::string> args;
    const char* in;
    std::string err;
  } cases[] = {
      {{"_mkdic", "-app_trans", "missing"}, "facts",
       "I can't open the file missing which should represent the mapping transducer.\n"},
      {{"_mkdic", "-app_trans", "dic.a"}, "facts", "The transducer should be of type TR_L143.\n"},
      {{"_mkdic", "-app_trans", "plain.t"}, "facts", "The transducer should map a string to a number.\n"},
      {{"_mkdic", "-create_dic_code"}, "dic.a", "error _mkdic 4: Unknown transducer file type.\n"},
  };
  for (const auto& c : cases) {
    result r = run(_mkdic, c.args, c.in, "out");
    EXPECT_EQ(r.rc, P_CAUGHT) << c.args[1];
    EXPECT_EQ(r.err, c.err) << c.args[1];
    EXPECT_EQ(r.out, "") << c.args[1];
  }
}

TEST_F(TransducerTools, MultiTapeListsAndBands) {
  put("list3", "ab:cd:ef\n");
  result r = run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-f", "list3"}, nullptr, "m3");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 17765u);
  MUL_L4* m = read_multitape("m3");
  ASSERT_NE(m, nullptr);
  ASSERT_EQ(m->dimension, 3u);
  for (uint32_t k = 0; k < 3; k++) {
    ASSERT_NE(m->alphabets[k], nullptr);
    EXPECT_EQ(m->alphabets[k]->type_id, (uint32_t)ALP_ASCII) << k;
  }
  free_mul_l4(m, 0);

  // Too few alphabet words is an ERROR unless -alph_aut silences it.
  r = run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-f", "list3", "-alph", "CHAR"}, nullptr, "m");
  EXPECT_EQ(r.err.substr(0, 48), "ERROR: Not enough alphabet type have been given\n");

  // Bands 0 and 2 of a three-tape automaton as a transducer; "2 -o" keeps
  // the default bands.
  r = run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-alph", "CHAR", "CHAR", "CHAR", "-f", "list3"}, nullptr,
          "m3c");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_trst, {"_trst", "-mul_l4_tr_l143", "0", "2"}, "m3c", "t02");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 154u);
  TR_L143* t = read_transducer("t02");
  ASSERT_NE(t, nullptr);
  free_tr_l143(t, 0);
}

TEST_F(TransducerTools, CompressedTransducerAndGenericForms) {
  put("list", "abc,abd\nab,x\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-t", ",", "-f", "list"}, nullptr, "t").rc, 0);
  result r = run(_trst, {"_trst", "-tr_l143_tr_d143"}, "t", "t.d");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 164u);
  r = run(_trst, {"_trst", "-tf"}, "t.d", "t.d.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 164u);

  // TR_L143 to generic and back gives the same bytes.
  r = run(_trst, {"_trst", "-tf"}, "t", "t.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 2), 154u);
  r = run(_trst, {"_trst", "-from_fso"}, "t.fso", "t.back");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, get("t"));

  // A byte automaton with four-byte labels, generic and back.
  make_dic("dic.a", "ab\nb\n");
  r = run(_trst, {"_trst", "-at_l13_at_l44"}, "dic.a", "dic.l44");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 649345u);
  r = run(_trst, {"_trst", "-tf"}, "dic.l44", "dic.l44.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 2), 649345u);
  r = run(_trst, {"_trst", "-from_fso"}, "dic.l44.fso", "dic.l44.back");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, get("dic.l44"));
  EXPECT_EQ(lookups("dic.l44.fso", {"ab", "b", "a"}), (std::vector<uint32_t>{5, 5, kOut}));
  // Another input type writes nothing.
  r = run(_trst, {"_trst", "-at_l13_at_l44"}, "t", "none");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
}

TEST_F(TransducerTools, IncrementalAndForcedUnion) {
  put("sorted", "ab,4\nabc,4\nb,4\n");  // KEY,NUMBER: type NUMBER + 1
  result r = run(_mkdic, {"_mkdic", "-incmin", "-f", "sorted"}, nullptr, "inc");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 649345u);
  EXPECT_EQ(lookups("inc", {"ab", "abc", "b", "c"}), (std::vector<uint32_t>{5, 5, 5, kOut}));
  r = run(_mkdic, {"_mkdic", "-incmin", "-f", "sorted", "-to_at_l13"}, nullptr, "inc13");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 2), 24u);
  EXPECT_EQ(lookups("inc13", {"ab", "abc", "b", "c"}), (std::vector<uint32_t>{5, 5, 5, kOut}));

  // A generic and a byte automaton united into four-byte labels.
  make_dic("a", "abc\n");
  make_dic("b", "xyz\n");
  run(_trst, {"_trst", "-tf"}, "a", "a.fso");
  r = run(_union, {"_union", "a.fso", "b", "-force_at_l44"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 649345u);
  EXPECT_EQ(lookups("out", {"abc", "xyz", "ab"}), (std::vector<uint32_t>{5, 5, kOut}));
}

TEST_F(TransducerTools, Utf16CheckingDictionary) {
  // Little-endian UTF-16 with its byte-order mark: one label per unit.
  auto utf16 = [](const std::u16string& text) {
    std::string bytes = "\xFF\xFE";
    for (char16_t u : text) bytes += std::string{(char)(u & 0xFF), (char)(u >> 8)};
    return bytes;
  };
  put("words16", utf16(u"ab,3\r\n\u00e9t\u00e9,0\nnosep\n"));
  result r = run(_mkdic, {"_mkdic", "-dicnum_aut", "-unicode", "-f", "words16"}, nullptr, "dic16");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), 649345u);
  EXPECT_EQ(lookups("dic16", {"ab", "\xe9t\xe9", "nosep", "a"}), (std::vector<uint32_t>{4, 1, kOut, kOut}));

  put("plain16", utf16(u"ab\nx\n"));
  r = run(_mkdic, {"_mkdic", "-dicnum_aut", "-unicode", "-no_num", "-f", "plain16"}, nullptr, "plain.dic");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(lookups("plain.dic", {"ab", "x", "a"}), (std::vector<uint32_t>{5, 5, kOut}));
}

TEST_F(TransducerTools, CompactTransducers) {
  put("list", "abc,abd\nab,x\nteh,the\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-t", ",", "-f", "list"}, nullptr, "t").rc, 0);
  put("pairs", "a:a/b:b/c:d\nt:t/e:h/h:e\na:a/b:b/c:c\n");
  std::string expected = run(_isin, {"_isin", "-trans", "t"}, "pairs", "answers").out;
  EXPECT_EQ(expected, "5\n5\nOUT\n");
  // The byte-string form keeps only whether a state is terminal (type 1).
  struct {
    const char* option;
    uint32_t type;
    const char* answers;
  } forms[] = {{"-tr_l143_tr_lt114", 2308039, "5\n5\nOUT\n"}, {"-tr_l143_tr_lt113", 29, "1\n1\nOUT\n"}};
  for (const auto& f : forms) {
    result r = run(_trst, {"_trst", f.option}, "t", "compact");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 0), 106u) << f.option;
    EXPECT_EQ(word(r.out, 1), f.type) << f.option;
    // In generic form: 106, 543, the class id; the same pairs are paths.
    r = run(_trst, {"_trst", "-tf"}, "compact", "compact.fso");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 1), 543u);
    EXPECT_EQ(word(r.out, 2), f.type);
    EXPECT_EQ(run(_isin, {"_isin", "-trans", "compact.fso"}, "pairs", "answers").out, f.answers) << f.option;
  }
  // An input byte 254 or 255 would be read back as a state marker: the
  // byte-string form is refused and nothing is written; the slot array
  // takes the transducer.
  put("marked", "a\xFE,xy\nb,z\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-t", ",", "-f", "marked"}, nullptr, "tm").rc, 0);
  result r = run(_trst, {"_trst", "-tr_l143_tr_lt113"}, "tm", "compact");
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("with END_TRANSI_TR_LT113.\n"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("ERROR: Unable to do tr_lt113 conversion: the input bytes 254 and 255 are its state markers\n"),
            std::string::npos)
      << r.err;
  r = run(_trst, {"_trst", "-tr_l143_tr_lt114"}, "tm", "compact");
  ASSERT_EQ(r.rc, 0) << r.err;
  ASSERT_EQ(run(_trst, {"_trst", "-tf"}, "compact", "compact.fso").rc, 0);
  put("marked_pairs", "a:x/\xFE:y\nb:z\na:x\n");
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "compact.fso"}, "marked_pairs", "answers").out, "5\n5\nOUT\n");
}

TEST_F(TransducerTools, AutomatonForms) {
  make_dic("dic.a", "ab\nabc\nb\n");
  put("in", "ab\nabc\nb\na\n");
  const std::vector<uint32_t> types{5, 5, 5, kOut};

  // The table automaton, also when it is asked for beside a transducer form.
  result r = run(_trst, {"_trst", "-at_l13_at_tab_l13"}, "dic.a", "tab");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 147u);
  EXPECT_EQ(run(_isin, {"_isin", "-a", "tab", "-p_string"}, "in", "answers").out, "ab,5\nabc,5\nb,5\na,OUT\n");
  EXPECT_EQ(run(_trst, {"_trst", "-tr_l143_tr_lt114", "-at_l13_at_tab_l13"}, "dic.a", "tab2").out, r.out);
  r = run(_trst, {"_trst", "-tf"}, "tab", "tab.fso");
  EXPECT_EQ(word(r.out, 2), 147u);
  EXPECT_EQ(lookups("tab.fso", {"ab", "abc", "b", "a"}), types);

  // The valued automaton.
  r = run(_trst, {"_trst", "-at_l13_at_lt12"}, "dic.a", "lt12");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 20394u);
  r = run(_trst, {"_trst", "-tf"}, "lt12", "lt12.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 2), 20394u);

  // Row and pair-list automata from the generic form, written generic.
  ASSERT_EQ(run(_trst, {"_trst", "-tf"}, "dic.a", "dic.fso").rc, 0);
  struct {
    const char* option;
    uint32_t type;
  } rows[] = {{"-fso_to_at_lt14", 9997}, {"-fso_to_at_lt44", 9995}};
  for (const auto& f : rows) {
    r = run(_trst, {"_trst", f.option}, "dic.fso", "rows");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 1), 543u) << f.option;
    EXPECT_EQ(word(r.out, 2), f.type) << f.option;
    EXPECT_EQ(lookups("rows", {"ab", "abc", "b", "a"}), types) << f.option;
  }

  // The multi-tape compressed form from the generic form and from AT_L44.
  ASSERT_EQ(run(_trst, {"_trst", "-at_l13_at_l44"}, "dic.a", "dic.l44").rc, 0);
  for (const char* in : {"dic.fso", "dic.l44"}) {
    r = run(_trst, {"_trst", "-fso_to_mul_dir_4", "0"}, in, "dir4");
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 1), 543u) << in;
    EXPECT_EQ(word(r.out, 2), 2039843u) << in;
    EXPECT_EQ(lookups("dir4", {"ab", "abc", "b", "a"}), types) << in;
  }
}

TEST_F(TransducerTools, CodedAutomatonThroughTheTools) {
  // A Huffman-coded automaton written as its class form.
  make_dic("dic.a", "ab\nabc\nb\n");
  vstream* vs = p_fopen("dic.a", "r");
  read_u32_fs(vs);
  read_u32_fs(vs);
  AT_L13* a = nullptr;
  ASSERT_EQ(protect([&] { a = read_atl13(vs); }), 0);
  p_fclose(vs);
  FSOBJECT* f = atl13_to_fso(a);
  mul_hf* m = nullptr;
  ASSERT_EQ(protect([&] { m = fso_to_mul_hf_buff(f); }), 0);
  ASSERT_NE(m, nullptr);
  vs = p_fopen("dic.hf", "w");
  write_head_fs(vs, FS_FAMILY, T_MUL_HF);
  write_mul_hf(vs, m);
  p_fclose(vs);
  free_mul_hf(m);
  free_fso(&f);
  tool_release_atl13(a);

  put("in", "ab\nabc\nb\na\n");
  result r = run(_isin, {"_isin", "-a", "dic.hf"}, "in", "answers");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "5\n5\n5\nOUT\n");
  r = run(_trst, {"_trst", "-tf"}, "dic.hf", "dic.hf.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 2), 28343u);
  r = run(_trst, {"_trst", "-from_fso"}, "dic.hf.fso", "dic.hf.back");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, get("dic.hf"));

  make_dic("other", "xyz\n");
  r = run(_union, {"_union", "dic.hf", "other"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  put("in2", "ab\nxyz\nx\n");
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "out"}, "in2", "answers").out, "5\n5\nOUT\n");
}

TEST_F(TransducerTools, PushdownForm) {
  put("list4", "a:b:c:d\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "4", "-f", "list4"}, nullptr, "m4").rc, 0);
  ASSERT_EQ(run(_trst, {"_trst", "-tf"}, "m4", "m4.fso").rc, 0);
  result r = run(_trst, {"_trst", "-to_pdt_l44"}, "m4.fso", "pdt");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 123127u);
  EXPECT_EQ(word(r.out, 2), 106u);  // the writer's own header follows
  EXPECT_EQ(word(r.out, 3), 123127u);
  // Not generic: nothing is written.
  r = run(_trst, {"_trst", "-to_pdt_l44"}, "m4", "none");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "");
  // Three tapes are refused by the conversion.
  put("list3", "a:b:c\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-f", "list3"}, nullptr, "m3").rc, 0);
  ASSERT_EQ(run(_trst, {"_trst", "-tf"}, "m3", "m3.fso").rc, 0);
  r = run(_trst, {"_trst", "-to_pdt_l44"}, "m3.fso", "pdt3");
  EXPECT_NE(r.err.find("The input object should be of dimension 4"), std::string::npos) << r.err;
}

TEST_F(TransducerTools, LabelSeparatedDictionary) {
  // The alphabet file: header (106, 8533) and the alphabet's own form.
  vstream* vs = p_fopen("alph", "w");
  write_head_fs(vs, FS_FAMILY, ALPH_FRAME_MAGIC);
  alph_o* a = init_alph_o_from_type(ALP_ASCII);
  write_alph_o(vs, a);
  a->ops.release(a, 0);
  p_fclose(vs);
  make_dic("dic.a", "x\n");
  put("terms", "a/b,1\n");
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"_mkdic", "-nc", "-f", "terms", "-alph", "missing"}, "I can't open missing.\n"},
      {{"_mkdic", "-nc", "-f", "terms", "-alph", "dic.a"}, "Unknown input file type in dic.a.\n"},
      {{"_mkdic", "-nc", "-f", "missing", "-alph", "alph"}, "I can't open missing.\n"},
  };
  for (const auto& c : cases) {
    result r = run(_mkdic, c.args);
    EXPECT_EQ(r.rc, P_CAUGHT) << c.err;
    EXPECT_EQ(r.err, c.err);
  }
  result r = run(_mkdic, {"_mkdic", "-nc", "/", "-f", "terms", "-alph", "alph"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 649345u);
}

// The text of a dictionary label ("?" when it has none).
std::string dic_text(alp_dic_d143* d, uint32_t label) {
  dstr* s = init_dstr(8);
  std::string out = get_str_alp_dic_d143(s, label, d) == FSO_NONE ? "?" : s->text;
  rm_dstr(s);
  return out;
}

TEST_F(TransducerTools, DictionaryOutputsOfAlignedLists) {
  put("aligned", "a:x/b:yy\nc:yy\n");
  result r = run(_mkdic, {"_mkdic", "-trans", ":", "-seplab", "/", "-f", "aligned", "-aligned", "-alph", "CHAR", "STR"},
                 nullptr, "t9977");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 154u);
  TR_L143* t = read_transducer("t9977");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->output_kind, 9977u);
  alp_dic_d143* d = (alp_dic_d143*)t->out_dic;
  ASSERT_NE(d, nullptr);
  // Outputs are the numbers of their texts: a -> x, b -> yy, c -> yy.
  std::map<std::string, std::string> seen;
  for (trl143_trans* x = t->states[0]->first; x != nullptr; x = x->next) {
    std::string in(1, (char)TRL143_INPUT(x));
    seen[in] = dic_text(d, x->output);
    if (in == "a") {
      trl143_trans* y = t->states[TRL143_TARGET(x)]->first;
      ASSERT_NE(y, nullptr);
      seen["ab"] = dic_text(d, y->output);
    }
  }
  EXPECT_EQ(seen["a"], "x");
  EXPECT_EQ(seen["ab"], "yy");
  EXPECT_EQ(seen["c"], "yy");
  EXPECT_EQ(d->next_label, 3u);  // "", x, yy
  free_tr_l143(t, 0);
}

// Every (input, output texts) path of a transducer with a dictionary.
std::set<std::pair<std::string, std::string>> spelt_paths(TR_L143* t) {
  std::set<std::pair<std::string, std::string>> out;
  alp_dic_d143* d = (alp_dic_d143*)t->out_dic;
  std::function<void(uint32_t, std::string, std::string)> walk = [&](uint32_t s, std::string in, std::string o) {
    if (t->states[s]->type != 0) out.insert({in, o});
    if (in.size() > 8) return;
    for (trl143_trans* x = t->states[s]->first; x != nullptr; x = x->next)
      walk(TRL143_TARGET(x), in + (char)TRL143_INPUT(x), o + "/" + (d ? dic_text(d, x->output) : "?"));
  };
  if (t->nb_states > 0) walk(0, "", "");
  return out;
}

TEST_F(TransducerTools, DictionaryOutputsThroughUnionAndConversion) {
  using Paths = std::set<std::pair<std::string, std::string>>;
  // Two transducers of dictionaries of their own, united and given back in
  // their class's form: every output keeps its text.
  put("al1", "a:red/b:green\nc:red\n");
  put("al2", "c:blue\nd:green\n");
  for (const char* n : {"1", "2"}) {
    std::string list = std::string("al") + n, out = std::string("td") + n;
    result r = run(_mkdic, {"_mkdic", "-trans", ":", "-seplab", "/", "-f", list, "-aligned", "-alph", "CHAR", "STR"},
                   nullptr, out.c_str());
    ASSERT_EQ(r.rc, 0) << r.err;
  }
  result r = run(_union, {"_union", "td1", "td2"}, nullptr, "td.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_trst, {"_trst", "-from_fso"}, "td.fso", "td");
  ASSERT_EQ(r.rc, 0) << r.err;
  TR_L143* u = read_transducer("td");
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->output_kind, 9977u);
  EXPECT_EQ(spelt_paths(u), (Paths{{"ab", "/red/green"}, {"c", "/red"}, {"c", "/blue"}, {"d", "/green"}}));
  free_tr_l143(u, 0);

  // Outputs of different kinds are not united.
  put("plain", "x:y\n");
  ASSERT_EQ(run(_mkdic, {"_mkdic", "-trans", ":", "-seplab", "/", "-f", "plain", "-aligned"}, nullptr, "tp").rc, 0);
  r = run(_union, {"_union", "td1", "tp"});
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_EQ(r.err, "ERROR: The alphabets of the objects to be unified are incompatible\n");
  EXPECT_EQ(r.out, "");

  // Two bands of a multi-tape automaton whose output tape is a dictionary.
  put("list3", "ab:word:5\nb:other:7\n");
  r = run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-alph", "CHAR", "STR", "INT", "-f", "list3"}, nullptr,
          "m3s");
  ASSERT_EQ(r.rc, 0) << r.err;
  r = run(_trst, {"_trst", "-mul_l4_tr_l143", "0", "1"}, "m3s", "t01");
  ASSERT_EQ(r.rc, 0) << r.err;
  TR_L143* t = read_transducer("t01");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->output_kind, 9977u);
  Paths words = spelt_paths(t);
  EXPECT_EQ(words.count({"b", "/other"}), 1u);
  free_tr_l143(t, 0);
}

TEST_F(TransducerTools, DictionaryAlphabetsOfTapesAndTerms) {
  put("list3", "ab:word:5\nb:other:7\n");
  result r = run(_mkdic, {"_mkdic", "-trans", ":", "-dim", "3", "-alph", "CHAR", "STR", "INT", "-f", "list3"},
                 nullptr, "m3s");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 17765u);
  MUL_L4* m = read_multitape("m3s");
  ASSERT_NE(m, nullptr);
  alph_o* words = m->alphabets[1];
  ASSERT_NE(words, nullptr);
  EXPECT_EQ(words->type_id, 9977u);
  EXPECT_NE(words->ops.findNum(words, "word", nullptr), FSO_NONE);
  EXPECT_NE(words->ops.findNum(words, "other", nullptr), FSO_NONE);
  EXPECT_EQ(m->alphabets[2]->type_id, (uint32_t)ALP_INT);
  free_mul_l4(m, 0);

  // -nc without -alph: a dictionary alphabet made for the terms.
  put("terms", "new/york,3\nnew/jersey,2\n");
  r = run(_mkdic, {"_mkdic", "-nc", "/", "-sep_entry_info", ",", "-f", "terms"}, nullptr, "nc");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 649345u);
  vstream* vs = p_fopen("nc", "r");
  read_u32_fs(vs);
  read_u32_fs(vs);
  AT_L44* a = nullptr;
  ASSERT_EQ(protect([&] { a = read_at_l44(vs); }), 0);
  p_fclose(vs);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(a->alphabet, nullptr);
  EXPECT_EQ(a->alphabet->type_id, 9977u);
  for (const char* t : {"new", "york", "jersey"})
    EXPECT_NE(a->alphabet->ops.findNum(a->alphabet, t, nullptr), FSO_NONE) << t;
  free_at_l44(a);

  // -nc_complete: the compressed automaton of the term sequences.
  r = run(_mkdic, {"_mkdic", "-nc_complete", "/", "-sep_entry_info", ",", "-f", "terms"}, nullptr, "ncc");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), (uint32_t)FSO_GENERIC);
  EXPECT_EQ(word(r.out, 2), 2039843u);
  vs = p_fopen("ncc", "r");
  read_u32_fs(vs);
  read_u32_fs(vs);
  FSOBJECT* f = nullptr;
  ASSERT_EQ(protect([&] { f = read_fso(vs); }), 0);
  p_fclose(vs);
  ASSERT_NE(f, nullptr);
  alph_o* terms = f->getAlph(f, 0);
  ASSERT_NE(terms, nullptr);
  EXPECT_EQ(terms->type_id, 9977u);
  std::vector<uint32_t> york = {terms->ops.findNum(terms, "new", nullptr), terms->ops.findNum(terms, "york", nullptr),
                                FSO_END};
  std::vector<uint32_t> nope = {terms->ops.findNum(terms, "york", nullptr), terms->ops.findNum(terms, "new", nullptr),
                                FSO_END};
  EXPECT_NE(isin_num_fso(f, york.data()), FSO_NONE);
  EXPECT_EQ(isin_num_fso(f, nope.data()), FSO_NONE);
  f->release(f, 0);
  r = run(_mkdic, {"_mkdic", "-nc_complete", "/", "-f", "missing"}, nullptr, "ncc");
  EXPECT_NE(r.err.find("missing: cannot open file\n"), std::string::npos) << r.err;
}

TEST_F(TransducerTools, MembershipInADictionaryAlphabet) {
  alp_dic_d143* d = init_alp_dic_d143(10);
  add_str_alp_dic_d143(nullptr, "alpha", d);
  add_str_alp_dic_d143(nullptr, "beta", d);
  vstream* vs = p_fopen("dic9977", "w");
  write_head_fs(vs, FS_FAMILY, 9977);
  write_alp_dic_d143(vs, d);
  p_fclose(vs);
  rm_alp_dic_d143(d, 0);
  put("lines", "beta\ngamma\nalpha\n");
  result r = run(_isin, {"_isin", "-alph", "dic9977"}, "lines", "answers");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "2\nOUT\n1\n");
}

}  // namespace
