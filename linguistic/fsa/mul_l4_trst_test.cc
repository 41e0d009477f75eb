// The multi-tape list builder and the conversion to a transducer: empty
// streams, chunks against a single pass, repeated entries, malformed lines,
// equal bands and wide labels.
#include <gtest/gtest.h>

#include <set>

#include "fsa_fixture.h"
#include "mul_l4_trst.h"

namespace {

class MulL4Trst : public Runtime {};

alph_o* byte_alph() { return init_alph_o_from_type(72923); }
alph_o* int_alph() { return init_alph_o_from_type(77927); }

// Every path of an acyclic MUL_L4 to a terminal state, as label vectors.
std::set<std::vector<uint32_t>> paths(const MUL_L4* m) {
  std::set<std::vector<uint32_t>> out;
  if (m->nb_states == 0) return out;
  std::vector<uint32_t> cur;
  std::function<void(uint32_t)> walk = [&](uint32_t s) {
    if (m->states[s]->type != 0) out.insert(cur);
    for (mul_l4_trans* x = m->states[s]->first; x != nullptr; x = x->next) {
      cur.insert(cur.end(), x->labels, x->labels + m->dimension);
      walk(MUL_L4_TARGET(m, x));
      cur.resize(cur.size() - m->dimension);
    }
  };
  walk(0);
  return out;
}

struct Alphs {
  std::vector<alph_o*> a;
  explicit Alphs(std::vector<alph_o*> v) : a(std::move(v)) {
    for (alph_o* x : a) hold_ref(&x->ref_count, x->owner);
  }
  ~Alphs() {
    for (alph_o* x : a) x->ops.release(x, 0);
  }
};

TEST_F(MulL4Trst, EmptyStreamGivesOneState) {
  Alphs al({byte_alph(), byte_alph()});
  vstream* in = stream_of("empty.txt", "");
  StderrText err;
  MUL_L4* m = lst_mul_l4(in, 0, ':', ' ', 2, al.a.data());
  p_fclose(in);
  EXPECT_EQ(err.text(), "0...65536...done.\n");
  EXPECT_EQ(m->nb_states, 1u);
  EXPECT_EQ(m->states[0]->type, 0u);
  free_mul_l4(m, 0);
}

TEST_F(MulL4Trst, EntriesAreLabelVectorsAndRepeatsAddNothing) {
  Alphs al({byte_alph(), int_alph(), byte_alph()});
  vstream* in = stream_of("three.txt", "a:12:x b:7:y\n\na:12:x b:7:y\nc:1:z\nd:2:w");
  MUL_L4* m = lst_mul_l4(in, 0, ':', ' ', 3, al.a.data());
  p_fclose(in);
  EXPECT_EQ(paths(m), (std::set<std::vector<uint32_t>>{{'a', 12, 'x', 'b', 7, 'y'}, {'c', 1, 'z'}}));
  for (uint32_t s = 0; s < m->nb_states; s++)
    if (m->states[s]->type != 0) { EXPECT_EQ(m->states[s]->type, 5u); }
  free_mul_l4(m, 0);
}

TEST_F(MulL4Trst, MalformedLinesAreNumberedInTheirChunk) {
  Alphs al({byte_alph(), byte_alph()});
  struct Case {
    const char* list;
    const char* report;
  } cases[] = {
      {"a:b\nab\n", "Line 2 has malformed input syntax:\n----\nab----\n"},      // a field short
      {"a:b:c\n", "Line 1 has malformed input syntax:\n----\na:b:c----\n"},     // one too many
      {"a:b :c\n", "Line 1 has malformed input syntax:\n----\na:b :c----\n"},   // a tape separator after a position
  };
  for (const Case& c : cases) {
    ReportCapture reports;
    vstream* in = stream_of("bad.txt", c.list);
    MUL_L4* m = lst_mul_l4(in, 0, ':', ' ', 2, al.a.data());
    p_fclose(in);
    ASSERT_GE(reports.count(), 1u) << c.list;
    EXPECT_EQ(reports.reports()[0].second, c.report);
    free_mul_l4(m, 0);
  }
}

TEST_F(MulL4Trst, ChunksUniteToTheSinglePassResult) {
  Alphs al({byte_alph(), int_alph()});
  std::string list;
  std::set<std::vector<uint32_t>> expect;
  for (int i = 0; i < 65537; i++) {
    std::string key = std::to_string(i * 7919 % 100003);
    std::vector<uint32_t> p;
    for (size_t j = 0; j < key.size(); j++) {
      list += std::string(1, key[j]) + ":" + std::to_string(i % 5 + j) + (j + 1 < key.size() ? " " : "");
      p.push_back((uint8_t)key[j]);
      p.push_back((uint32_t)(i % 5 + j));
    }
    list += "\n";
    expect.insert(p);
  }
  vstream* in = stream_of("big.txt", list);
  StderrText err;
  MUL_L4* m = lst_mul_l4(in, 0, ':', ' ', 2, al.a.data());
  p_fclose(in);
  EXPECT_EQ(err.text(), "0...65536...131072...done.\n");
  EXPECT_EQ(paths(m), expect);
  free_mul_l4(m, 0);
}

TEST_F(MulL4Trst, TwoTapesBecomeATransducer) {
  Alphs al({byte_alph(), int_alph()});
  vstream* in = stream_of("tr.txt", "a:5 b:300\nc:1\n");
  MUL_L4* m = lst_mul_l4(in, 0, ':', ' ', 2, al.a.data());
  p_fclose(in);
  TR_L143* t = mul_l4_tr_l143(m, 0, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->output_kind, 77927u);
  EXPECT_EQ(t->nb_states, m->nb_states);
  EXPECT_EQ(t->nb_transitions, m->nb_transitions);
  trl143_trans* a = t->states[0]->first;
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(TRL143_INPUT(a), (uint32_t)'a');
  EXPECT_EQ(a->output, 5u);
  free_tr_l143(t, 0);
  // Equal bands copy one tape to both sides.
  t = mul_l4_tr_l143(m, 0, 0);
  ASSERT_NE(t, nullptr);
  for (trl143_trans* x = t->states[0]->first; x != nullptr; x = x->next) EXPECT_EQ(TRL143_INPUT(x), x->output);
  free_tr_l143(t, 0);
  {
    ReportCapture reports;
    EXPECT_EQ(mul_l4_tr_l143(m, 1, 0), nullptr);  // an integer tape as input
    EXPECT_EQ(reports.last().rfind("error 0 in file ..\\..\\src\\mul_l4_trst on line 48", 0), 0u);
    EXPECT_EQ(mul_l4_tr_l143(m, 0, 2), nullptr);
    EXPECT_EQ(reports.last().rfind("error 1 in file ..\\..\\src\\mul_l4_trst on line 60", 0), 0u);
  }
  free_mul_l4(m, 0);

  // A band-1 label above 255 keeps its low byte.
  MUL_L4* wide = init_mul_l4(10, 2);
  wide->alphabets[0] = byte_alph();
  hold_ref(&wide->alphabets[0]->ref_count, 0);
  uint32_t path[] = {0x141, 9, 100000001, 0};
  add_path_mul_l4(wide, 0, path);
  t = mul_l4_tr_l143(wide, 0, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TRL143_INPUT(t->states[0]->first), 0x41u);
  EXPECT_EQ(t->states[0]->first->output, 9u);
  free_tr_l143(t, 0);
  free_mul_l4(wide, 0);
}

}  // namespace
