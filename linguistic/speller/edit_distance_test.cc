// The weighted edit distance with its fixed tie-break, and the rescoring
// of a phase in its three bands.
#include "edit_distance.h"

#include <gtest/gtest.h>

#include "runtime_fixture.h"

namespace {

class EditDistance : public Runtime {};

TEST_F(EditDistance, Distances) {
  edit_matrix* m = init_edit_matrix();
  struct row {
    const char *a, *b;
    float ins, del, rep, want;
  } rows[] = {
      {"", "", 1, 1, 1, 0},         {"word", "word", 0.2f, 0.15f, 0.2f, 0},
      {"ab", "ba", 1, 1, 1, 2},     {"", "abc", 0.2f, 0.15f, 0.2f, 3 * 0.15f},
      {"abc", "", 0.2f, 0.15f, 0.2f, 3 * 0.2f}, {"cat", "cut", 1, 1, 0.5f, 0.5f},
      {"cat", "cart", 1, 0.3f, 1, 0.3f},
  };
  for (const row& r : rows)
    EXPECT_FLOAT_EQ(weighted_edit_distance(r.a, r.b, r.ins, r.del, r.rep, m), r.want) << r.a << " " << r.b;
  free_edit_matrix(m);
}

TEST_F(EditDistance, TiesRecordGoingUp) {
  edit_matrix* m = init_edit_matrix();
  // "a" against "b" with replacement dearer than insertion plus deletion:
  // up and left both cost 1 + 1 = 2 at cell (1, 1); up wins.
  weighted_edit_distance("a", "b", 1, 1, 5, m);
  EXPECT_EQ(m->cells[1][1].op, EDIT_FROM_UP);
  EXPECT_EQ(m->cells[0][0].op, EDIT_FROM_LEFT);
  EXPECT_EQ(m->cells[1][0].op, EDIT_FROM_UP);
  weighted_edit_distance("a", "a", 1, 1, 1, m);
  EXPECT_EQ(m->cells[1][1].op, EDIT_EQUAL);
  weighted_edit_distance("a", "b", 1, 1, 1, m);
  EXPECT_EQ(m->cells[1][1].op, EDIT_REPLACE);
  free_edit_matrix(m);
}

TEST_F(EditDistance, MatrixGrowsForLongWords) {
  edit_matrix* m = init_edit_matrix();
  std::string a(150, 'x'), b(120, 'x');
  b[5] = 'y';
  EXPECT_FLOAT_EQ(weighted_edit_distance(a.c_str(), b.c_str(), 1, 1, 1, m), 31);
  EXPECT_GE(m->rows, 151u);
  EXPECT_GE(m->cols, 121u);
  free_edit_matrix(m);
}

TEST_F(EditDistance, Rescoring) {
  sp_phase p{};
  p.insert_cost = 0.2f;
  p.delete_cost = 0.15f;
  p.replace_cost = 0.2f;
  p.identity_cost = -0.05f;
  edit_matrix* m = init_edit_matrix();
  // no matrix: the cost stays
  EXPECT_FLOAT_EQ(rescore_phase(&p, "cat", "cut", "kat", "kat", 0.7f, nullptr), 0.7f);
  // equal mapped forms, d1 = 0: k x identity + 0.5 x insert, k the longer length
  EXPECT_FLOAT_EQ(rescore_phase(&p, "cat", "cat", "kat", "kat", 9, m), (float)(3 * -0.05f + 0.1f));
  // equal mapped forms, d1 = 0.2 (one replacement): k = 3 - 1
  float got = rescore_phase(&p, "cat", "kat", "kat", "kat", 9, m);
  EXPECT_FLOAT_EQ(got, (float)((double)(2 * -0.05f + 0.1f) + 0.2 * 0.01));
  // mapped forms far apart: d1 - insert
  EXPECT_FLOAT_EQ(rescore_phase(&p, "cat", "dog", "kat", "dok", 9, m), 0.6f - 0.2f);
  // close mapped forms (0.15): k x identity + insert + d1 x 0.01
  got = rescore_phase(&p, "cat", "cats", "kat", "kats", 9, m);
  EXPECT_FLOAT_EQ(got, (float)((double)(4 * -0.05f + 0.2f) + 0.15 * 0.01));
  free_edit_matrix(m);
}

}  // namespace
