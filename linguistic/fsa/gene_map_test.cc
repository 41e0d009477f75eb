// The generalized character mapping: contexts, learning, the vote, both
// file forms and the compiled form against the learning form.
#include "gene_map.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "fsa_fixture.h"
#include "report_capture.h"
#include "runtime_fixture.h"

namespace {

// learn sends its text through a real file, so the tests exercise the line reader as well as the
// learning. The map it returns belongs to the test.
class GeneMap : public Runtime {
 protected:
  static gene_map* learn(const std::string& text, uint8_t epsilon = '0') {
    put_file("map.txt", text);
    vstream* vs = p_fopen("map.txt", "r");
    gene_map* m = read_gene_map_text(vs, epsilon);
    p_fclose(vs);
    return m;
  }
  static std::string map_word(gene_map* m, const char* w, uint32_t keep = 0) {
    dstr* out = init_dstr(10);
    dstr* scratch = init_dstr(10);
    apply_gene_map(out, w, m, keep, scratch);
    std::string s = out->text;
    rm_dstr(out);
    rm_dstr(scratch);
    return s;
  }
  static std::string map_word(GENE_MAP_FSO* m, const char* w, uint32_t keep = 0) {
    dstr* out = init_dstr(10);
    dstr* scratch = init_dstr(10);
    apply_gene_map_fso(out, w, m, keep, scratch);
    std::string s = out->text;
    rm_dstr(out);
    rm_dstr(scratch);
    return s;
  }
  static std::string fixture() {
    std::ifstream in(std::string(VQ_SPELLER_TESTDATA) + "/mapping.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }
};

TEST_F(GeneMap, Contexts) {
  struct row {
    const char* word;
    uint32_t pos;
    const char* want;
  } rows[] = {
      {"a", 0, "$$"}, {"abc", 0, "$bc$"}, {"abc", 1, "ac$$"}, {"abc", 2, "b$a$"}, {"abcde", 1, "ac$de$"},
  };
  dstr* d = init_dstr(4);
  for (const row& r : rows) {
    build_context_string(d, r.word, r.pos);
    EXPECT_STREQ(d->text, r.want) << r.word << " " << r.pos;
  }
  rm_dstr(d);
}

TEST_F(GeneMap, FirstExampleWins) {
  gene_map* m = learn("cat kat\ncat sat\ncot sot\n");
  // The second cat line repeats contexts already stored, so its s is dropped and c before "at"
  // stays k. The cot line brings a new context and its s counts.
  EXPECT_EQ(map_word(m, "cat"), "kat");
  EXPECT_EQ(map_word(m, "cot"), "sot");
  free_gene_map(m);
}

TEST_F(GeneMap, AlwaysAlikeGivesDecidedRoot) {
  gene_map* m = learn("ab xy\ncb zy\nbb yy\n");
  AT_L13* b = m->letters['b'];
  ASSERT_NE(b, nullptr);
  // All four occurrences of b give y, so the whole tree collapses into its root, with type 256 +
  // 121 = 377.
  EXPECT_EQ(b->states[0]->type, GENE_MAP_DECIDED + 'y');
  EXPECT_EQ(b->nb_states, 1u);
  EXPECT_EQ(map_word(m, "bqb"), "y#y");  // q was never seen
  free_gene_map(m);
}

TEST_F(GeneMap, MixedStateKeepsMajority) {
  // c before a (twice) is k, before e is s: the root votes k.
  gene_map* m = learn("ca ka\nco ko\nce se\n");
  AT_L13* c = m->letters['c'];
  // The bare letter, without the 256, shows that the root is mixed and deeper context is still
  // consulted.
  EXPECT_EQ(c->states[0]->type, (uint32_t)'k');
  EXPECT_EQ(map_word(m, "ce"), "se");
  // For c the walk passes '$', finds no u and takes the default k. The u has no tree of its own,
  // hence '#'.
  EXPECT_EQ(map_word(m, "cu"), "k#");  // unseen context: the default
  free_gene_map(m);
}

TEST_F(GeneMap, EpsilonDeletes) {
  gene_map* m = learn("ah a0\n");
  // The h maps to the epsilon '0', which is dropped unless the caller asks to keep it.
  EXPECT_EQ(map_word(m, "ah"), "a");
  EXPECT_EQ(map_word(m, "ah", 1), "a0");
  free_gene_map(m);
}

TEST_F(GeneMap, BadLines) {
  ReportCapture reports;
  gene_map* m = learn("lonely\nabc ab\nab xy\n");
  // The first line has one word and the second has words of different lengths; the third is still
  // learnt.
  ASSERT_EQ(reports.count(), 2u);
  EXPECT_EQ(reports.reports()[0].second, "Incorrect syntax:\n----\n  lonely\n----\n");
  EXPECT_EQ(reports.reports()[1].second, "Incorrect syntax:\n----\n  abc ab\n----\n");
  EXPECT_EQ(map_word(m, "ab"), "xy");
  free_gene_map(m);
}

TEST_F(GeneMap, NeverGeneralizedFile) {
  gene_map* m = init_gene_map();
  dstr* scratch = init_dstr(10);
  add_example_gene_map(m, "ab", "xy", scratch);
  rm_dstr(scratch);
  vstream* vs = p_fopen("m.bin", "w");
  write_gene_map(vs, m);
  p_fclose(vs);
  std::string bytes = file_text("m.bin");
  // Type, version, the one-byte epsilon, state and end mark. The learnt letters a and b are not
  // written, because the map is still in state 0.
  ASSERT_EQ(bytes.size(), 4u + 4 + 1 + 4 + 4);
  EXPECT_EQ(bytes[8], '0');
  EXPECT_EQ(bytes.substr(9), std::string("\0\0\0\0\0\xe1\xf5\x05", 8));
  vs = p_fopen("m.bin", "r");
  gene_map* back = read_gene_map(vs);
  p_fclose(vs);
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->state, 0u);
  for (int c = 0; c < 256; c++) EXPECT_EQ(back->letters[c], nullptr);
  free_gene_map(back);
  free_gene_map(m);
}

TEST_F(GeneMap, FileRoundTripAndHeaders) {
  gene_map* m = learn(fixture());
  vstream* vs = p_fopen("m.bin", "w");
  write_gene_map(vs, m);
  p_fclose(vs);
  vs = p_fopen("m.bin", "r");
  gene_map* back = read_gene_map(vs);
  p_fclose(vs);
  // The reloaded map is compared by behaviour, word by word, with the one that was written.
  for (const char* w : {"cat", "city", "phone", "knee", "laugh", "queen", "this", "zebra"})
    EXPECT_EQ(map_word(back, w), map_word(m, w)) << w;
  free_gene_map(back);
  free_gene_map(m);
  ReportCapture reports;
  put_file("bad", std::string("\x01\0\0\0", 4));
  vs = p_fopen("bad", "r");
  EXPECT_EQ(read_gene_map(vs), nullptr);
  p_fclose(vs);
  EXPECT_EQ(reports.last(), "Incorrect file type (1)\n");
  // The type is right this time, so the reader gets as far as the version, 16, which lies below
  // its minimum of 101.
  put_file("bad", std::string("\x84\x88\0\0\x10\0\0\0", 8));
  vs = p_fopen("bad", "r");
  EXPECT_EQ(read_gene_map(vs), nullptr);
  p_fclose(vs);
  EXPECT_EQ(reports.last(), "Unknown file version (16)\n");
}

TEST_F(GeneMap, CompiledMapsLikeLearning) {
  gene_map* m = learn(fixture());
  GENE_MAP_FSO* f = gene_map_to_fso(m);
  ASSERT_NE(f, nullptr);
  // Entry 0 is reserved for value 0 whatever was learnt, since states without an output point to
  // it.
  EXPECT_EQ(f->values[0], 0u);
  vstream* vs = p_fopen("z.bin", "w");
  write_gene_map_fso(vs, f);
  p_fclose(vs);
  vs = p_fopen("z.bin", "r");
  GENE_MAP_FSO* back = read_gene_map_fso(vs);
  p_fclose(vs);
  ASSERT_NE(back, nullptr);
  for (const char* w : {"cat", "city", "cent", "coat", "phone", "photo", "ship", "shop", "knee", "knit", "lamb",
                        "write", "wrap", "ghost", "rough", "laugh", "quick", "queen", "thin", "this", "cough",
                        "chip", "xylophone", "a", ""}) {
    // Both compiled maps are held against the learning form: the fresh one with epsilons dropped,
    // the reloaded one with epsilons kept.
    EXPECT_EQ(map_word(f, w), map_word(m, w)) << w;
    EXPECT_EQ(map_word(back, w, 1), map_word(m, w, 1)) << w;
  }
  EXPECT_EQ(map_word(f, "cat"), "kat");
  EXPECT_EQ(map_word(f, "knee"), "nee");
  free_gene_map_fso(back);
  free_gene_map_fso(f);
  free_gene_map(m);
}

TEST_F(GeneMap, TooManyValues) {
  gene_map* m = init_gene_map();
  m->state = 1;
  AT_L13* a = init_atl13(300);
  for (uint32_t s = 0; s < 256; s++) {
    add_state_atl13(a);
    // The values 1000 to 1255 are 256 distinct ones, one more than the first count in
    // gene_map_to_fso allows.
    a->states[s]->type = 1000 + s;
  }
  m->letters['a'] = a;
  ReportCapture reports;
  EXPECT_EQ(gene_map_to_fso(m), nullptr);
  EXPECT_EQ(reports.last(), "Sorry I can't handle mappings with more characters than half the ASCII (128).");
  reports.clear();
  // With 255 states the first count passes. The table already holds its 0, so it is full after 254
  // of the values and the second check refuses the last one.
  a->nb_states = 255;  // 255 values and the table's own 0
  EXPECT_EQ(gene_map_to_fso(m), nullptr);
  EXPECT_EQ(reports.last(), "Sorry, I can only handle mappings with <= 128 different characters.");
  free_gene_map(m);
}

TEST_F(GeneMap, CompiledReaderChecks) {
  ReportCapture reports;
  GENE_MAP_FSO* f = init_gene_map_fso();
  vstream* vs = p_fopen("z.bin", "w");
  // A fresh map is in state 0, so the writer reports and writes nothing.
  write_gene_map_fso(vs, f);
  p_fclose(vs);
  EXPECT_EQ(reports.last(), "The structure cannot be saved in that state.");
  free_gene_map_fso(f);
  // A valid type and version 106, then an epsilon and state 0. The reader reports the state but
  // still hands back a map, which the test has to free.
  put_file("z.bin", std::string("\x85\x88\0\0\x6a\0\0\0\x30\0\0\0\0\0\0\0", 16));
  vs = p_fopen("z.bin", "r");
  f = read_gene_map_fso(vs);
  p_fclose(vs);
  EXPECT_EQ(reports.last(), "I can't read the object in that state.");
  ASSERT_NE(f, nullptr);
  free_gene_map_fso(f);
  // This is the type of the learning form, which the compiled reader must not accept.
  put_file("z.bin", std::string("\x84\x88\0\0", 4));
  vs = p_fopen("z.bin", "r");
  EXPECT_EQ(read_gene_map_fso(vs), nullptr);
  p_fclose(vs);
  EXPECT_EQ(reports.last(), "Incorrect input type.");
}

}  // namespace
