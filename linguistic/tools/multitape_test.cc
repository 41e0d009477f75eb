// The tools on two-tape MUL_L4 automata: lookups of tape-separated lines,
// both unions, and the generic form both ways.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "alph_o.h"
#include "fs_frame.h"
#include "mul_l4.h"
#include "sdic.h"
#include "tools_fixture.h"

namespace {

using Multitape = Tools;

alph_o* symbols(std::initializer_list<const char*> texts) {
  alph_o* a = init_alph_o_sdic(init_sdic(16, 0));
  for (const char* t : texts) a->ops.getNum(a, t);
  return a;
}

// A deterministic two-tape automaton of the one pair (in, out), stored as
// the tools store it: header, then the class form.
void put_pair(const char* name, const char* in, const char* out) {
  FSOBJECT* f = mul_l4_to_fso(init_mul_l4(4, 2));
  alph_o* tape0 = symbols({"a", "x"});
  alph_o* tape1 = symbols({"b", "y"});
  const uint32_t pair[] = {tape0->ops.findNum(tape0, in, nullptr), tape1->ops.findNum(tape1, out, nullptr)};
  f->setAlph(f, 0, tape0);
  f->setAlph(f, 1, tape1);
  f->addState(f);
  f->addState(f);
  f->addTrans(f, 0, pair, 1);
  f->setStateType(f, 1, 5);
  FSO_FLAG(f->props(f), 1) = 1;
  vstream* vs = p_fopen(name, "w");
  write_head_fs(vs, FS_FAMILY, T_MUL_L4);
  write_mul_l4(vs, (MUL_L4*)f->storage);
  end_cookie_fs(vs);
  p_fclose(vs);
  f->release(f, 0);
}

TEST_F(Multitape, Lookups) {
  put_pair("m", "a", "b");
  put("in", "a:b\nx:b\na/b\n");
  result r = run(_isin, {"_isin", "-trans", "m", "-p_string"}, "in", "out");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "a:b,5\nx:b,OUT\na/b,5\n");
  put("in2", "a;b\na|b\n");
  r = run(_isin, {"_isin", "-trans", "m", "-sep", ";", "|", "-undet"}, "in2", "out");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(r.out, "5\n5\n");
}

TEST_F(Multitape, UnionsAndTheGenericForm) {
  put_pair("m1", "a", "b");
  put_pair("m2", "x", "y");
  put("in", "a:b\nx:y\na:y\n");
  result r = run(_union, {"_union", "m1", "m2"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), T_MUL_L4);
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "out"}, "in", "answers").out, "5\n5\nOUT\n");
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "out", "-undet"}, "in", "answers").out, "5\n5\nOUT\n");
  EXPECT_EQ(run(_trst, {"_trst", "-tf"}, "out", "u.fso").rc, 0);
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "u.fso"}, "in", "answers").out, "5\n5\nOUT\n");

  // The lazy union holds both inputs' pairs, whether the second input is
  // relabelled at once or its labels are translated as it is walked.
  for (bool unify : {true, false}) {
    std::vector<std::string> args = {"_union", "m1", "m2", "-dyn"};
    if (unify) args.push_back("-unify");
    r = run(_union, args);
    ASSERT_EQ(r.rc, 0) << r.err;
    EXPECT_EQ(word(r.out, 1), FSO_GENERIC);
    EXPECT_EQ(run(_isin, {"_isin", "-trans", "out"}, "in", "answers").out, "5\n5\nOUT\n") << unify;
  }

  EXPECT_EQ(run(_union, {"_union", "-sim", "m1", "m2"}).err, "ERROR: _union -sim: option not yet implemented\n");

  r = run(_trst, {"_trst", "-tf"}, "m1", "m1.fso");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), FSO_GENERIC);
  EXPECT_EQ(word(r.out, 2), T_MUL_L4);
  r = run(_trst, {"_trst", "-from_fso"}, "m1.fso", "m1.back");
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), T_MUL_L4);
  EXPECT_EQ(run(_isin, {"_isin", "-trans", "m1.back"}, "in", "answers").out, "5\nOUT\nOUT\n");
}

}  // namespace
