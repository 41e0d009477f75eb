// The union tool: immediate and lazy unions of byte automata, the generic
// union, its argument rules and its failures.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fs_frame.h"
#include "fsobject_lazy.h"
#include "tools_fixture.h"

namespace {

using Union = Tools;

// Both inputs hold x, so the union must answer for a word it gets twice as well as for abc and
// abd, which part at their last byte.
TEST_F(Union, ImmediateUnionOfByteAutomata) {
  make_dic("a", "abc\nx\n");
  make_dic("b", "abd\nx\n");
  result r = run(_union, {"_union", "a", "b"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 24u);
  put("in", "abc\nabd\nx\nab\n");
  // The automaton is read from out, so the answers go to a file of their own. The word ab is a
  // mere prefix of two members and must come back as OUT.
  EXPECT_EQ(run(_isin, {"_isin", "-a", "out", "-p_string"}, "in", "answers").out, "abc,5\nabd,5\nx,5\nab,OUT\n");
  // -T, -d, -m and "-" change nothing.
  EXPECT_EQ(run(_union, {"_union", "-T", "-d", "a", "-m", "-", "b"}).out, r.out);
}

TEST_F(Union, LazyUnion) {
  make_dic("a", "abc\n");
  make_dic("b", "abd\n");
  // The type word becomes 543 with -dyn, where the immediate union above gives 24.
  result r = run(_union, {"_union", "-dyn", "-reset_bound", "19", "a", "b"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 0), 106u);
  EXPECT_EQ(word(r.out, 1), 543u);
  EXPECT_EQ(word(r.out, 2), T_LAZY_UNION);
  // The stored form ends with the policy, the bound and the unify byte.
  std::string tail = r.out.substr(r.out.size() - 9, 8);
  // The tail starts nine bytes before the end and is eight long: two four-byte words, with the
  // unify byte left off.
  EXPECT_EQ(word(tail, 0), LAZY_RESET_BOUND);
  EXPECT_EQ(word(tail, 1), 19u);
  put("in", "abc\nabd\nab\n");
  EXPECT_EQ(run(_isin, {"_isin", "-a", "out", "-p_string"}, "in", "answers").out, "abc,5\nabd,5\nab,OUT\n");

  // The first policy option named settles the policy, and a later -noreset does not change it.
  // After -reset_full the bound still ends at 0, not at the 4 given; after -reset_bound the 4
  // stays.
  struct {
    std::vector<std::string> options;
    uint32_t policy, bound;
  } cases[] = {
      {{}, LAZY_RESET_FULL, 100000000},
      {{"-reset_full", "-reset_bound", "4", "-noreset"}, LAZY_RESET_FULL, 0},
      {{"-reset_bound", "4", "-noreset"}, LAZY_RESET_BOUND, 4},
      {{"-noreset"}, LAZY_RESET_NEVER, 0},
  };
  for (const auto& c : cases) {
    std::vector<std::string> args = {"_union", "a", "b", "-dyn"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    std::string out = run(_union, args).out;
    // With fewer than nine bytes the subtraction below would wrap round and substr would throw, so
    // a short output stops the test here.
    ASSERT_GT(out.size(), 9u);
    std::string t = out.substr(out.size() - 9, 8);
    EXPECT_EQ(word(t, 0), c.policy);
    EXPECT_EQ(word(t, 1), c.bound);
  }
}

// One input converted by _trst is enough to get type 543 without -dyn, although the other is still
// a plain dictionary. Without -p_string the answers carry no word before the number.
TEST_F(Union, GenericInputs) {
  make_dic("a", "abc\n");
  make_dic("b", "xyz\n");
  run(_trst, {"_trst", "-tf"}, "a", "a.fso");
  result r = run(_union, {"_union", "a.fso", "b"});
  ASSERT_EQ(r.rc, 0) << r.err;
  EXPECT_EQ(word(r.out, 1), 543u);
  put("in", "abc\nxyz\nab\n");
  EXPECT_EQ(run(_isin, {"_isin", "-a", "out"}, "in", "answers").out, "5\n5\nOUT\n");
}

TEST_F(Union, ArgumentsAndFailures) {
  make_dic("a", "abc\n");
  // The length 8 is given because the literal holds NULs: built from the pointer alone, the string
  // would end after the j.
  put("odd", std::string("j\0\0\0\x39\x30\0\0", 8));
  // The messages are compared whole, so their uneven endings count: -mul closes with a full stop,
  // -sim does not. The arguments 17 and the empty string are not counted as a second automaton.
  struct {
    std::vector<std::string> args;
    std::string err;
  } cases[] = {
      {{"_union", "a", "a", "a"}, "ERROR: _union: too many arguments.\n"},
      {{"_union", "a", "17"}, "ERROR: _union: insufficient number of arguments.\n"},
      {{"_union", "a", ""}, "ERROR: _union: insufficient number of arguments.\n"},
      {{"_union", "-mul", "a", "a"}, "ERROR: _union -mul: option not yet implemented.\n"},
      {{"_union", "-sim", "a", "a"}, "ERROR: _union -sim: option not yet implemented\n"},
      {{"_union", "a", "missing"}, "ERROR: _union: unable to open missing\n"},
      {{"_union", "odd", "a"}, "ERROR: _union: unknown input file in odd\n"},
      {{"_union", "a", "a", "-dyn", "-reset_bound"}, "Missing argument after -reset_bound.\n"},
  };
  for (const auto& c : cases) {
    result r = run(_union, c.args);
    EXPECT_EQ(r.rc, P_CAUGHT) << c.args.back();
    EXPECT_EQ(r.err, c.err) << c.args.back();
    EXPECT_EQ(r.out, "");
  }
  // A bare call is no failure: it prints the usage text with code 0. The 38 characters compared
  // are its first line with the newline.
  result r = run(_union, {"_union"});
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out.substr(0, 38), "_union [-T [-d]] [-m] aut 1 aut2 >OUT\n");
  EXPECT_EQ(run(_union, {"_union", "a", "-h"}).out, r.out);
}

}  // namespace
