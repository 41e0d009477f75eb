// The compressed multi-tape automaton: bases of states without transitions,
// the special band labels and the widths they need, label searches, walks
// on another band against the source, random automata, the stored form and
// damaged files, flat copies; the four-tape object's lists and writer.
#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>

#include "fsa_compact_fixture.h"
#include "mul_dir_4.h"
#include "mul_l4.h"
#include "stream_bytes.h"

namespace {

// Builds small automata with multi, compresses them through fso_to_mul_dir_4 and checks the result
// against the source or against figures worked out by hand. Comparison goes through words_of,
// which walks source, compressed object, reread object and flat copy by the same FSOBJECT slots,
// so the state numbering of the two sides need not agree. The tests on damaged input take a good
// stored file, cut it or change one byte, and then walk whatever the reader still accepts. The
// last test turns to the four-tape object, its sorted lists and its exact stored words.
class MulDir4 : public Runtime {};

// Every transition of the states reachable from state 0, as sets of
// "labels>target type" per reached state path, compared by words.
std::map<std::string, uint32_t> words_of(FSOBJECT* f, size_t max_len) {
  // Keyed by the printed labels of a path, with the type of the state it ends in. Base positions
  // differ from source state numbers, so only words can be compared; two paths with equal labels
  // would share one entry, the later one winning.
  std::map<std::string, uint32_t> out;
  uint32_t dim = f->spaceDim(f);
  std::function<void(uint32_t, std::string)> walk = [&](uint32_t s, std::string w) {
    if (uint32_t t = f->stateType(f, s)) out[w] = t;
    // The bound counts characters of the printed word and ends the walk on cycles. With 5, the
    // word "(1)" has 3 characters and is still extended, while "(4,1)" has 5 and is not.
    if (w.size() >= max_len) return;
    void* it = f->getTransX(f);
    // Steps are copied out first, because one iterator serves the whole loop and is freed before
    // the recursion opens the next one.
    std::vector<std::pair<std::string, uint32_t>> next;
    for (void* x = f->firstTransX(f, it, s); x != nullptr; x = f->nextTransX(f, x)) {
      std::string step = "(";
      for (uint32_t k = 0; k < dim; k++) step += std::to_string(f->labelX(f, x, k)) + (k + 1 < dim ? "," : ")");
      next.emplace_back(step, f->targetX(f, x));
    }
    f->freeTransX(f, it);
    for (auto& [step, t] : next) walk(t, w + step);
  };
  walk(0, "");
  return out;
}

FSOBJECT* multi(uint32_t dim, uint32_t states) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(10, dim));
  for (uint32_t s = 0; s < states; s++) f->addState(f);
  return f;
}

TEST_F(MulDir4, StatesWithoutTransitionsGetTheirOwnBases) {
  FSOBJECT* src = multi(1, 4);
  src->setStateType(src, 1, 7);
  src->setStateType(src, 3, 9);
  StderrText err;
  MUL_DIR_4* m = fso_to_mul_dir_4(src, 0);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(err.text(), "Compressing 4 states: 0...4.\n");
  EXPECT_EQ(m->empty_label, 1u);  // no label is used: both above the maximum 0
  EXPECT_EQ(m->final_label, 2u);
  FSOBJECT* f = mul_dir_4_to_fso(m);
  // bases 0, 1, 2, 3: the terminal ones find their type at base + final
  std::multiset<uint32_t> types;
  // A compressed state is named by its base cell, so the loop asks at every cell; only the bases
  // of states 1 and 3 may answer with a type.
  for (uint32_t p = 0; p < m->cell_count; p++) {
    if (uint32_t t = f->stateType(f, p)) types.insert(t);
    void* it = f->getTransX(f);
    EXPECT_EQ(f->firstTransX(f, it, p), nullptr);
    f->freeTransX(f, it);
  }
  EXPECT_EQ(types, (std::multiset<uint32_t>{7, 9}));
  EXPECT_EQ(f->stateType(f, 0), 0u);
  f->release(f, 0);
  src->release(src, 0);
}

TEST_F(MulDir4, SpecialLabelsAboveAFullBandWidenIt) {
  // The two marks go above top, and it is they that decide the width: 254 fits one byte, but its
  // final mark 256 needs two; 65533 gives 65535, still two bytes, and 65534 gives 65536, hence
  // four.
  for (uint32_t top : {254u, 255u, 65533u, 65534u}) {
    // a chain whose state k holds the band labels 256 k to 256 k + 255
    uint32_t chunks = top / 256 + 1;
    FSOBJECT* src = multi(2, chunks + 1);
    uint32_t labels[2];
    for (uint32_t l = 0; l <= top; l++) {
      labels[0] = l;
      labels[1] = l % 7;
      // Label 300 leads from state 1 to state 2 and label 255 from state 0 to state 1, so no state
      // has a band label twice.
      src->addTrans(src, l / 256, labels, l / 256 + 1);
    }
    src->setStateType(src, chunks, 3);
    MUL_DIR_4* m = fso_to_mul_dir_4(src, 0);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->empty_label, top + 1) << top;
    EXPECT_EQ(m->final_label, top + 2);
    EXPECT_EQ(m->max_label[0], top + 2);
    EXPECT_EQ(m->label_width[0], top + 2 < 256 ? 1u : top + 2 < 65536 ? 2u : 4u) << top;
    EXPECT_EQ(m->label_width[1], 1u);
    FSOBJECT* f = mul_dir_4_to_fso(m);
    void* it = f->getTransX(f);
    // The marks fill cells of the band array but are no transitions, so searching for them must
    // find nothing, just like a label above the maximum.
    EXPECT_EQ(f->firstLabelTransX(f, it, 0, m->empty_label, 0), nullptr);
    EXPECT_EQ(f->firstLabelTransX(f, it, 0, m->final_label, 0), nullptr);
    EXPECT_EQ(f->firstLabelTransX(f, it, 0, top + 9, 0), nullptr);
    // The highest band label that state 0 holds: 254 for the first top, 255 for the others.
    uint32_t q = top < 256 ? top : 255;
    ASSERT_NE(f->firstLabelTransX(f, it, 0, q, 0), nullptr);
    EXPECT_EQ(f->labelX(f, it, 1), q % 7);
    EXPECT_EQ(f->nextLabelTransX(f, it, q, 0), nullptr);
    // With a single chunk the transitions of state 0 lead straight to the terminal state.
    if (chunks == 1) { EXPECT_EQ(f->stateType(f, f->targetX(f, it)), 3u); }
    // on the other tape, in band order
    ASSERT_NE(f->firstLabelTransX(f, it, 0, 3, 1), nullptr);
    EXPECT_EQ(f->labelX(f, it, 0), 3u);
    // Tape 1 carries the band label modulo 7, so the matches for 3 are band labels 3, 10, 17 and
    // so on.
    ASSERT_NE(f->nextLabelTransX(f, it, 3, 1), nullptr);
    EXPECT_EQ(f->labelX(f, it, 0), 10u);
    f->freeTransX(f, it);
    EXPECT_EQ(count_transitions_fso(f), top + 1);
    f->release(f, 0);
    src->release(src, 0);
  }
}

TEST_F(MulDir4, FreeLabelsBelowTheMaximumBecomeTheMarks) {
  FSOBJECT* src = multi(1, 2);
  for (uint32_t l : {0u, 2u, 5u}) src->addTrans(src, 0, &l, 1);
  MUL_DIR_4* m = fso_to_mul_dir_4(src, 0);
  // Labels 1 and 3 are the smallest unused ones, so both marks fit below 5 and the maximum stays.
  EXPECT_EQ(m->empty_label, 1u);
  EXPECT_EQ(m->final_label, 3u);
  EXPECT_EQ(m->max_label[0], 5u);
  free_mul_dir_4(m);
  for (uint32_t l : {1u, 3u}) src->addTrans(src, 0, &l, 1);  // 0, 1, 2, 3, 5: one free label below 5
  m = fso_to_mul_dir_4(src, 0);
  EXPECT_EQ(m->empty_label, 4u);
  // With 4 taken by the first mark, the second has to go above 5 and raises the maximum to 6.
  EXPECT_EQ(m->final_label, 6u);
  EXPECT_EQ(m->max_label[0], 6u);
  free_mul_dir_4(m);
  src->release(src, 0);
}

TEST_F(MulDir4, RandomAutomataOnEveryBand) {
  std::mt19937 rng(2039843);
  for (int round = 0; round < 30; round++) {
    // Round 1 has two tapes with band 1, round 4 two tapes with band 0.
    uint32_t dim = 1 + round % 3, band = round % dim;
    uint32_t n = 1 + rng() % 40;
    FSOBJECT* src = multi(dim, n);
    std::vector<uint32_t> labels(dim);
    for (uint32_t s = 0; s < n; s++) {
      // Odd rounds draw types up to 70000, which two bytes cannot hold; a type is stored among the
      // targets, at base + final label.
      if (rng() % 3 == 0) src->setStateType(src, s, 1 + rng() % (round % 2 ? 70000 : 9));
      std::set<uint32_t> used;
      for (int k = 0, e = (int)(rng() % 5); k < e; k++) {
        for (auto& l : labels) l = rng() % (round % 4 == 0 ? 300 : 12);
        // A repeated band label is dropped, since one such pair would make fso_to_mul_dir_4 return
        // null.
        if (!used.insert(labels[band]).second) continue;  // the band stays deterministic
        src->addTrans(src, s, labels.data(), (uint32_t)(s + 1 + rng() % n) % n);
      }
    }
    MUL_DIR_4* m = fso_to_mul_dir_4(src, band);
    ASSERT_NE(m, nullptr);
    FSOBJECT* f = mul_dir_4_to_fso(m);
    ASSERT_EQ(words_of(f, 5), words_of(src, 5)) << round;
    std::string bytes = written([&](vstream* vs) { f->write(f, vs); });
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(words_of(g, 5), words_of(src, 5)) << round;
    // the flat copy walks alike
    std::vector<uint64_t> block(f->memSize(f) / 8 + 1);
    // The block was sized by memSize, so toBuff must not write more than that.
    EXPECT_LE(f->toBuff(f, block.data()), f->memSize(f));
    // The copy begins with its FSOBJECT, so a cast is enough to use it. The vector owns the memory
    // and the copy is not released.
    EXPECT_EQ(words_of((FSOBJECT*)block.data(), 5), words_of(src, 5));
    g->release(g, 0);
    f->release(f, 0);
    src->release(src, 0);
  }
}

TEST_F(MulDir4, ANonDeterministicBandIsRefused) {
  FSOBJECT* src = multi(2, 3);
  uint32_t a[2] = {4, 1}, b[2] = {4, 2};
  src->addTrans(src, 0, a, 1);
  src->addTrans(src, 0, b, 2);
  ReportCapture reports;
  EXPECT_EQ(fso_to_mul_dir_4(src, 0), nullptr);
  EXPECT_EQ(reports.last(), "The band tape is not deterministic: state 0 has two transitions labelled 4 on it.");
  // The same two transitions carry 1 and 2 on tape 1, so only the choice of band decides the
  // refusal.
  MUL_DIR_4* other = fso_to_mul_dir_4(src, 1);  // tape 1 is deterministic
  ASSERT_NE(other, nullptr);
  free_mul_dir_4(other);
  src->release(src, 0);
}

TEST_F(MulDir4, VersionAndDamagedFiles) {
  FSOBJECT* src = multi(2, 3);
  uint32_t a[2] = {4, 1}, b[2] = {6, 2};
  src->addTrans(src, 0, a, 1);
  src->addTrans(src, 1, b, 2);
  src->setStateType(src, 2, 5);
  MUL_DIR_4* m = fso_to_mul_dir_4(src, 0);
  std::string good = written([&](vstream* vs) { write_mul_dir_4(vs, m); });
  free_mul_dir_4(m);
  src->release(src, 0);
  auto read = [](const std::string& bytes) {
    return read_back<MUL_DIR_4*>(bytes, [](vstream* vs) { return read_mul_dir_4(vs); });
  };
  {
    ReportCapture reports;
    EXPECT_EQ(read(Bytes().u(2039843).u(2).str()), nullptr);
    EXPECT_EQ(reports.last(), "Unknown version (2)\n");
  }
  // Cuts start behind the type and version words, so it is the body that comes up short.
  for (size_t cut = 8; cut < good.size(); cut += 3) {
    ReportCapture reports;
    EXPECT_EQ(read(good.substr(0, cut)), nullptr) << cut;
  }
  std::mt19937 rng(4);
  for (int k = 0; k < 400; k++) {
    std::string bad = good;
    bad[8 + rng() % (bad.size() - 8)] = (char)(rng() & 0xFF);
    ReportCapture reports;
    MUL_DIR_4* d = read(bad);
    // A changed byte may still give a well-formed record, so both outcomes pass. What counts is
    // that an accepted one can be walked and counted to the end.
    if (d == nullptr) continue;
    FSOBJECT* f = mul_dir_4_to_fso(d);
    words_of(f, 4);
    count_transitions_fso(f);
    f->release(f, 0);
  }
}

TEST_F(MulDir4, FourTapeObjectSortsItsListsAndSharesAlphabets) {
  {
    ReportCapture reports;
    FSOBJECT* three = multi(3, 1);
    EXPECT_EQ(fso_to_pdt_l44(three, nullptr), nullptr);
    EXPECT_EQ(reports.last(), "The input object should be of dimension 4");
    three->release(three, 0);
  }
  PDT_L44* p = init_pdt_l44(2);
  add_trans_pdt_l44(p, 0, 2, 0, 0, 0, 1);
  add_trans_pdt_l44(p, 0, 1, 5, 0, 0, 1);  // smaller: the new head
  add_trans_pdt_l44(p, 0, 3, 0, 0, 0, 1);
  EXPECT_EQ(add_trans_pdt_l44(p, 0, 3, 0, 0, 0, 1), p->states[0].first->next->next);  // present: nothing added
  EXPECT_EQ(p->nb_transitions, 3u);
  std::string order;
  for (pdt_l44_trans* t = p->states[0].first; t != nullptr; t = t->next) order += std::to_string(t->labels[0]);
  EXPECT_EQ(order, "123");
  free_pdt_l44(p);

  // four tapes over one alphabet: written once, then referred to by tape 0
  alph_o* shared = init_alph_o_from_type(ALP_INT);
  MUL_L4* m = init_mul_l4(10, 4);
  FSOBJECT* src = mul_l4_to_fso(m);
  for (uint32_t t = 0; t < 4; t++) src->setAlph(src, t, shared);
  src->addState(src);
  src->addState(src);
  uint32_t labels[4] = {1, 2, 3, 4};
  src->addTrans(src, 0, labels, 1);
  src->setStateType(src, 1, 5);
  PDT_L44* q = fso_to_pdt_l44(src, "7");
  ASSERT_NE(q, nullptr);
  EXPECT_EQ(q->bottom, 7u);  // the integer alphabet's label of "7"
  std::string bytes = written([&](vstream* vs) { write_pdt_l44(vs, q); });
  std::string props = written([&](vstream* vs) { write_props_fso(vs, q->props); });
  std::string alph = written([&](vstream* vs) { write_alph_o(vs, shared); });
  // The alphabet is followed by three zeros, the references of tapes 1 to 3 to tape 0. The
  // transition appears as its labels 1, 2, 3, 4 and its target 1, and the bottom label 7 closes
  // the stream.
  std::string expected = Bytes().u(106).u(123127).raw(props).u(2).u(1).u(2).u(8533).u(8533).raw(alph).u(0).u(0).u(0)
                             .u(0).u(1).u(2).u(3).u(4).u(1).u(100000001).u(5).u(100000001).u(7).str();
  EXPECT_EQ(bytes, expected);
  // q goes before src, because it points to the alphabets of src without holding references.
  free_pdt_l44(q);
  src->release(src, 0);
}

}  // namespace
