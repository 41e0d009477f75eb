// The coded automaton and its statistics: target offsets, type codecs,
// label lists, the automaton list; states without transitions, backward
// targets, the position table's forms, type codecs by range, round trips of
// random automata of several tapes, flat copies, marks and damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "fsa_compact_fixture.h"
#include "fsobject_codec.h"
#include "mul_hf.h"
#include "mul_l4.h"
#include "stream_bytes.h"

namespace {

// Each test builds a small automaton in a mutable form (AT_L13, MUL_L4 or a transducer), wraps it
// as an FSOBJECT, codes it with fso_to_mul_hf_buff and wraps the result again with mul_hf_to_fso.
// Source and coded form are then compared as text through whole or transition_text, so the checks
// don't depend on the bit layout. Codecs have no direct comparison here; codec_bytes compares what
// they write. Wrappers own what they wrap: a mul_hf is freed by releasing its FSOBJECT, and by
// free_mul_hf only where it was never wrapped.
class MulHf : public Runtime {};

// Consumes the codec: it is released after writing, so a caller must read fields such as id before
// passing it in.
std::string codec_bytes(codec_o* c) {
  std::string s = written([&](vstream* vs) { c->write(c, vs); });
  c->release(c, 0);
  return s;
}

// A chain 0 -> 1 -> ... -> n-1 with the given types.
FSOBJECT* chain(const std::vector<uint32_t>& types) {
  AT_L13* a = init_atl13(10);
  for (size_t s = 0; s < types.size(); s++) add_state_atl13(a);
  // Written as s + 1 < size, not s < size - 1, because size() is unsigned and would wrap on an
  // empty list. Labels cycle through a, b, c, so a chain of five states carries a, b, c, a.
  for (size_t s = 0; s + 1 < types.size(); s++) add_trans_atl13(a, (uint32_t)s, 'a' + (uint32_t)s % 3, (uint32_t)s + 1);
  for (size_t s = 0; s < types.size(); s++) a->states[s]->type = types[s];
  return atl13_to_fso(a);
}

// Every state's type and transitions, as text.
std::string whole(FSOBJECT* f) {
  std::string out;
  for (uint32_t s = 0; s < f->nb_states; s++) out += std::to_string(f->stateType(f, s)) + ":" + transition_text(f, s) + "\n";
  return out;
}

TEST_F(MulHf, StatisticsOfTargetsTypesAndLabels) {
  FSOBJECT* f = chain({0, 1, 0, 1, 1});
  std::vector<uint32_t> ones(4, 1);
  // Targets are coded as offsets from the source state. Each link of the chain goes one state
  // ahead, so the four values are 1, 1, 1, 1 and not 1, 2, 3, 4.
  EXPECT_EQ(codec_bytes(target_codec_fso(f)), codec_bytes(choose_codec(ones.data(), 4, 0)));
  codec_o* types = type_codec_fso(f);
  EXPECT_EQ(types->id, CODEC_HUFF);
  types->release(types, 0);
  iarr* labels = init_iarr(1);
  // The list starts with room for 1 and has to grow to hold all 4 labels.
  EXPECT_EQ(labels_fso(labels, f, 0), 4u);
  EXPECT_EQ(labels->data[3], (uint32_t)'a');
  rm_iarr(labels);
  f->release(f, 0);

  FSOBJECT* wide = chain({0, 1, 300});
  std::vector<uint32_t> t = {0, 1, 300};
  // A type above 255 rules out the Huffman codec for the whole automaton, even though 0 and 1
  // would fit.
  codec_o* chosen = type_codec_fso(wide);
  EXPECT_NE(chosen->id, CODEC_HUFF);
  EXPECT_EQ(codec_bytes(chosen), codec_bytes(choose_codec(t.data(), 3, 1)));
  ReportCapture reports;
  EXPECT_EQ(type_huff_fso(wide), nullptr);
  EXPECT_EQ(reports.last(), "The type 300 of the state 2 is bigger than 255 and cannot be encoded with a HF_ASCII code");
  wide->release(wide, 0);

  // A single state gives a chain without transitions, the case where there is no label to collect.
  FSOBJECT* bare = chain({5});
  iarr* none = init_iarr(4);
  EXPECT_EQ(labels_fso(none, bare, 0), 0u);
  EXPECT_EQ(none->data[0], 0u);
  rm_iarr(none);
  bare->release(bare, 0);
}

TEST_F(MulHf, AutomatonListReleasesWhatItHolds) {
  fso_list* l = init_fso_list();
  EXPECT_EQ(l->ref_count, 0u);
  set_parr(l->automata, 0, chain({0, 5}));
  l->count = 1;
  set_parr(l->blocks, 0, p_alloc(64));
  l->block_count = 1;
  // With two references the first free only counts down; the second one releases the automaton and
  // the block.
  l->ref_count = 2;
  free_fso_list(l);  // one reference less
  EXPECT_EQ(l->ref_count, 1u);
  free_fso_list(l);  // the leak checker sees the rest go
}

TEST_F(MulHf, EmptyStatesHoldOnlyTheirTypeAndBackwardTargetsDecode) {
  AT_L13* a = init_atl13(10);
  for (int i = 0; i < 4; i++) add_state_atl13(a);
  // The offsets are +2, -2 and -1, so the target codec has to carry a sign. States 1 and 3 get no
  // transitions.
  add_trans_atl13(a, 0, 'x', 2);
  add_trans_atl13(a, 2, 'y', 0);  // backward
  add_trans_atl13(a, 2, 'z', 1);
  a->states[1]->type = 5;
  a->states[3]->type = 7;
  FSOBJECT* src = atl13_to_fso(a);
  mul_hf* m = fso_to_mul_hf_buff(src);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->type_codec->id, CODEC_HUFF);
  EXPECT_EQ(m->label_codecs[0]->id, CODEC_HUFF);
  FSOBJECT* f = mul_hf_to_fso(m);
  EXPECT_EQ(whole(f), whole(src));
  EXPECT_EQ(transition_text(f, 2), "121>0 122>1 ");
  for (uint32_t s : {1u, 3u}) {
    uint32_t bits = 0;
    // decode also returns how many bits it consumed. For a state without transitions that must be
    // the whole distance to the next start. For state 3 the next start is entry 4, the extra end
    // entry of the position table.
    m->type_codec->decode(m->type_codec, m->bits, (uint32_t)state_pos_mul_hf(m, s), &bits);
    EXPECT_EQ(state_pos_mul_hf(m, s + 1) - state_pos_mul_hf(m, s), bits) << s;
    void* it = f->getTransX(f);
    EXPECT_EQ(f->firstTransX(f, it, s), nullptr);
    f->freeTransX(f, it);
  }
  void* it = f->getTransX(f);
  ASSERT_NE(f->firstLabelTransX(f, it, 2, 'z', 0), nullptr);
  // Read the target before the next search, which reuses the same iterator.
  EXPECT_EQ(f->targetX(f, it), 1u);
  EXPECT_EQ(f->firstLabelTransX(f, it, 2, 'q', 0), nullptr);
  f->freeTransX(f, it);
  // The alphabet is not released here, since the automaton keeps the ones it hands out; use it
  // only before f is released.
  alph_o* alph = f->getAlph(f, 0);
  EXPECT_EQ(alph->type_id, (uint32_t)ALP_ASCII);
  f->release(f, 0);
  src->release(src, 0);
}

TEST_F(MulHf, PositionTableForms) {
  std::vector<uint32_t> linear, direct = {0, 1, 15, 2}, wobbly;  // a linear form costs as much
  for (uint32_t i = 0; i < 50; i++) linear.push_back(7 * i);
  for (uint32_t i = 0; i < 200; i++) wobbly.push_back(1000 * i + (i % 2 ? 3 : 0));
  mul_hf_positions* p = build_positions_mul_hf(linear.data(), (uint32_t)linear.size());
  // Multiples of 7 lie on a line, so the remainders fit the one-bit width, where direct entries up
  // to 343 would need 9 bits.
  EXPECT_EQ(p->kind, 1u);
  EXPECT_EQ(p->width, 1u);
  EXPECT_EQ(p->is_signed, 0u);
  free_positions_mul_hf(p);
  p = build_positions_mul_hf(direct.data(), (uint32_t)direct.size());
  EXPECT_EQ(p->kind, 0u);
  // The largest value, 15, needs 4 bits.
  EXPECT_EQ(p->width, 4u);
  free_positions_mul_hf(p);
  p = build_positions_mul_hf(wobbly.data(), (uint32_t)wobbly.size());
  EXPECT_EQ(p->kind, 1u);
  // Stored directly, the last value, 199003, would take 18 bits; around the slope only small
  // deviations remain.
  EXPECT_LT(p->width, 8u);
  // Looking up a position needs only the table, so a zeroed struct on the stack is enough. The
  // table is freed by itself and free_mul_hf is not called on m.
  mul_hf m{};
  m.positions = p;
  for (uint32_t i = 0; i < wobbly.size(); i++) ASSERT_EQ(state_pos_mul_hf(&m, i), wobbly[i]) << i;
  free_positions_mul_hf(p);
}

TEST_F(MulHf, TypeCodecsByRange) {
  // The two sides of the byte limit: 255 still gets the Huffman codec, 256 does not.
  for (uint32_t top : {255u, 256u}) {
    FSOBJECT* src = chain({0, 1, top, 2});
    mul_hf* m = fso_to_mul_hf_buff(src);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->type_codec->id == CODEC_HUFF, top < 256) << top;
    FSOBJECT* f = mul_hf_to_fso(m);
    EXPECT_EQ(whole(f), whole(src));
    f->release(f, 0);
    src->release(src, 0);
  }
}

// Random automata of one to three tapes, back and forth targets, empty
// states and wide types, through the writer and reader.
TEST_F(MulHf, RandomAutomataRoundTrip) {
  std::mt19937 rng(28343);
  for (int round = 0; round < 30; round++) {
    uint32_t dim = 1 + round % 3;
    uint32_t n = 1 + rng() % 30;
    MUL_L4* m = init_mul_l4(10, dim);
    FSOBJECT* src = mul_l4_to_fso(m);
    // All states are added first because a transition may lead to any of them, including later
    // ones and its own source.
    for (uint32_t s = 0; s < n; s++) src->addState(src);
    std::vector<uint32_t> labels(dim);
    for (uint32_t s = 0; s < n; s++) {
      // About a quarter of the states draw a type, below 1000 in odd rounds and below 9 in even
      // ones, so both sides of the 255 limit occur.
      src->setStateType(src, s, rng() % 4 == 0 ? (round % 2 ? rng() % 1000 : rng() % 9) : 0);
      for (int k = 0, e = (int)(rng() % 4); k < e; k++) {
        // Every fifth round draws labels up to 69999, beyond bytes and 16 bits; the others stay
        // below 40.
        for (auto& l : labels) l = rng() % (round % 5 == 0 ? 70000 : 40);
        src->addTrans(src, s, labels.data(), rng() % n);
      }
    }
    mul_hf* h = fso_to_mul_hf_buff(src);
    ASSERT_NE(h, nullptr);
    FSOBJECT* f = mul_hf_to_fso(h);
    ASSERT_EQ(whole(f), whole(src)) << round;
    std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr) << round;
    EXPECT_EQ(g->spaceDim(g), dim);
    EXPECT_EQ(whole(g), whole(src)) << round;
    // Writing what was read must reproduce the file byte for byte, which also covers fields that
    // the text form does not show.
    EXPECT_EQ(written([&](vstream* vs) { g->write(g, vs); }), bytes);
    g->release(g, 0);
    f->release(f, 0);
    src->release(src, 0);
  }
}

TEST_F(MulHf, FlatCopyDecodesLikeItsSource) {
  TR_L143* t = numbering_transducer(list_of(dictionary_slice(3000)));
  FSOBJECT* src = tr_l143_to_fso(t);
  FSOBJECT* f = mul_hf_to_fso(fso_to_mul_hf_buff(src));
  ASSERT_NE(f->storage, nullptr);
  uint64_t size = f->memSize(f);
  // Words of 64 bits keep the block aligned for the structs placed in it, and the extra word
  // covers the rounding: 17 bytes give 3 words.
  std::vector<uint64_t> block(size / 8 + 1);
  ReportCapture reports;
  uint64_t used = f->toBuff(f, block.data());
  EXPECT_LE(used, size);
  // The copy lives inside block, so it is not released; it ends with the vector.
  FSOBJECT* c = (FSOBJECT*)block.data();
  // the Elias codecs have no flat form: such a copy is reported and walks
  // no transition through them
  bool whole_copy = reports.count() == 0;
  if (!whole_copy) { EXPECT_EQ(reports.last(), "ADD MESSAGE."); }
  for (uint32_t s = 0; s < src->nb_states; s += 11)
    ASSERT_EQ(transition_text(c, s), whole_copy ? transition_text(src, s) : "") << s;
  f->release(f, 0);
  src->release(src, 0);
}

TEST_F(MulHf, MarksVersionsAndDamagedFiles) {
  FSOBJECT* src = chain({0, 3, 0, 9, 1});
  mul_hf* m = fso_to_mul_hf_buff(src);
  std::string good = written([&](vstream* vs) { write_mul_hf(vs, m); });
  free_mul_hf(m);
  src->release(src, 0);
  auto read = [](const std::string& bytes) { return read_back<mul_hf*>(bytes, [](vstream* vs) { return read_mul_hf(vs); }); };
  {
    ReportCapture reports;
    std::string marked = good;
    marked[0] = 0;  // the mark is reported, the rest read
    mul_hf* back = read(marked);
    EXPECT_EQ(reports.reports().front().second, "Incorrect file type.");
    ASSERT_NE(back, nullptr);
    free_mul_hf(back);
    std::string version = good;
    // The version follows the four bytes of the mark. Unlike a wrong mark, an unknown version
    // stops the reading.
    version[4] = 3;
    EXPECT_EQ(read(version), nullptr);
    EXPECT_EQ(reports.last(), "Unknown version.");
  }
  // Cuts start after the mark and version, and the full length is excluded, so each prefix lacks
  // data and must give null.
  for (size_t cut = 8; cut < good.size(); cut += 3) {
    ReportCapture reports;
    EXPECT_EQ(read(good.substr(0, cut)), nullptr) << cut;
  }
  std::mt19937 rng(543);
  for (int k = 0; k < 500; k++) {
    std::string bad = good;
    // The index stays within 8 and size - 1, leaving mark and version intact. The new byte may
    // equal the old one, so some files remain valid.
    bad[8 + rng() % (bad.size() - 8)] = (char)(rng() & 0xFF);
    ReportCapture reports;
    mul_hf* b = read(bad);
    if (b == nullptr) continue;
    FSOBJECT* f = mul_hf_to_fso(b);
    // A damaged file may still load, with different content. The text is therefore not compared;
    // the walk only has to get through every state and transition.
    whole(f);
    f->release(f, 0);
  }
}

}  // namespace
