// The compressed byte automaton: the table of the empty word, the marks,
// both target widths, both stored versions, a full label range, label
// order, lookups against the source automaton, flat copies, damaged files.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "at_dir_13.h"
#include "fsa_fixture.h"
#include "fsobject_isin.h"
#include "stream_bytes.h"

namespace {

class AtDir13 : public Runtime {};

// One final state without transitions is placed at offset 0, so the table has exactly 256 entries
// and the only one in use is the final entry, which carries type 5.
TEST_F(AtDir13, EmptyWordTable) {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  a->states[0]->type = 5;
  AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 0);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->table_size, 256u);
  EXPECT_EQ(d->checks[d->final_mark], d->final_mark);
  FSOBJECT* f = at_dir_13_to_fso(d);
  EXPECT_EQ(f->stateType(f, 0), 5u);
  EXPECT_EQ(isin_fso("", f, 0, 0, nullptr), 5u);
  f->release(f, 0);
  free_atl13(a);
}

TEST_F(AtDir13, MarksAreTheTwoSmallestFreeBytesAndWidthsAgree) {
  AT_L13* a = byte_dictionary({{"ab", 1}, {"b", 2}});
  AT_DIR_13* narrow = atl13_to_at_dir_13(a, 0, 0);
  AT_DIR_13* wide = atl13_to_at_dir_13(a, 0, 1);
  EXPECT_EQ(narrow->empty_mark, 0);
  EXPECT_EQ(narrow->final_mark, 1);
  EXPECT_EQ(narrow->table_size, wide->table_size);
  // The width affects only the target arrays; placement never looks at it, so the check bytes must
  // be identical.
  EXPECT_EQ(std::string((char*)narrow->checks, narrow->table_size), std::string((char*)wide->checks, wide->table_size));
  EXPECT_NE(narrow->targets16, nullptr);
  EXPECT_NE(wide->targets32, nullptr);
  FSOBJECT* f = at_dir_13_to_fso(narrow);
  EXPECT_EQ(isin_fso("ab", f, 0, 0, nullptr), 1u);
  EXPECT_EQ(isin_fso("b", f, 0, 0, nullptr), 2u);
  // The walk for "a" succeeds but ends in a state of type 0, which has to count as not found.
  EXPECT_EQ(isin_fso("a", f, 0, 0, nullptr), FSO_NONE);
  f->release(f, 0);
  // The wide record was never wrapped in an object, so it is freed directly, while releasing f
  // frees the narrow one.
  free_at_dir_13(wide);
  free_atl13(a);
}

TEST_F(AtDir13, LabelsComeInAscendingOrder) {
  AT_L13* a = byte_dictionary({{"z", 1}, {"a", 1}, {"m", 1}});
  FSOBJECT* f = at_dir_13_to_fso(atl13_to_at_dir_13(a, 0, 0));
  void* it = f->getTransX(f);
  std::string labels;
  // The order follows from the upward scan over byte values. State 0 is the start state because
  // the first state is always placed at offset 0.
  for (void* x = f->firstTransX(f, it, 0); x != nullptr; x = f->nextTransX(f, x)) labels += (char)f->labelX(f, x, 0);
  EXPECT_EQ(labels, "amz");
  EXPECT_EQ(f->firstLabelTransX(f, it, 0, 'q', 0), nullptr);
  // The successful lookup stores offset and label in the iterator, and targetX on the next line
  // reads them from there.
  ASSERT_NE(f->firstLabelTransX(f, it, 0, 'm', 0), nullptr);
  EXPECT_EQ(f->stateType(f, f->targetX(f, it)), 1u);
  f->freeTransX(f, it);
  EXPECT_EQ(count_transitions_fso(f), 3u);
  f->release(f, 0);
  free_atl13(a);
}

TEST_F(AtDir13, LookupsAgreeWithTheSourceOnRandomDictionaries) {
  // The fixed seed makes each run build the same dictionaries, so a failure can be repeated.
  std::mt19937 rng(486949);
  for (int round = 0; round < 10; round++) {
    std::map<std::string, uint32_t> words;
    for (int i = 0; i < 400; i++) {
      std::string w;
      // Letters run from 0x61 to 0x74. About one in nine is shifted by 0x70 to 0xD1 through 0xE4,
      // which covers bytes that are negative as signed chars.
      for (int k = 0, n = 1 + rng() % 8; k < n; k++) w += (char)(0x61 + rng() % 20 + (rng() % 9 == 0 ? 0x70 : 0));
      // Types run from 2 to 6 and are never 0, which would mean not final. A repeated word keeps
      // its first type.
      words.emplace(w, 2 + rng() % 5);
    }
    AT_L13* a = byte_dictionary(words);
    minimize_atl13(a, 1, nullptr, nullptr);
    FSOBJECT* src = atl13_to_fso(a);
    // Odd rounds force 32-bit targets; even rounds let the table size choose the width.
    FSOBJECT* f = at_dir_13_to_fso(atl13_to_at_dir_13(a, 0, round % 2));
    for (const auto& [w, t] : words) {
      EXPECT_EQ(isin_fso(w.c_str(), f, 0, 0, nullptr), t) << w;
      // No generated word contains '#', so the longer word must fail after the whole of w has
      // matched.
      std::string miss = w + "#";
      EXPECT_EQ(isin_fso(miss.c_str(), f, 0, 0, nullptr), FSO_NONE);
    }
    EXPECT_EQ(count_transitions_fso(f), count_transitions_fso(src));
    // The flat copy walks like the record.
    std::vector<uint64_t> block((f->memSize(f) + 7) / 8);
    EXPECT_EQ(f->toBuff(f, block.data()), f->memSize(f));
    FSOBJECT* flat = (FSOBJECT*)block.data();
    EXPECT_EQ(flat->flat_self, (void*)block.data());
    for (const auto& [w, t] : words) {
      std::vector<uint32_t> labels(w.begin(), w.end());
      // Where char is signed, 0xD1 widens to 0xFFFFFFD1. The mask brings it back to 0xD1;
      // otherwise the lookup would reject it as above 255.
      for (uint32_t& l : labels) l &= 0xFF;
      labels.push_back(FSO_END);
      EXPECT_EQ(isin_num_fso(flat, labels.data()), t) << w;
    }
    f->release(f, 0);
    src->release(src, 0);
  }
}

TEST_F(AtDir13, StoredVersionsFollowTheCompatibilityDate) {
  AT_L13* a = byte_dictionary({{"ab", 1}, {"b", 2}});
  FSOBJECT* f = at_dir_13_to_fso(atl13_to_at_dir_13(a, 0, 0));
  std::string v2 = written([&](vstream* vs) { f->write(f, vs); });
  compatibility_date = 20040816;
  std::string v1 = written([&](vstream* vs) { f->write(f, vs); });
  // The date is global state, so it is set back before anything else is written.
  compatibility_date = 0;
  // Byte 16 holds the version: the outer type, state count and transition count take 12 bytes, and
  // the inner type takes 4 more.
  EXPECT_EQ(v2.substr(16, 4), Bytes().u(2).str());
  EXPECT_EQ(v1.substr(16, 4), Bytes().u(1).str());
  EXPECT_LT(v1.size(), v2.size());  // no properties in version 1
  // A version 1 file brings no properties, so the reader keeps those of the empty record; lookups
  // must work either way.
  for (const std::string& bytes : {v1, v2}) {
    FSOBJECT* g = read_back<FSOBJECT*>(bytes, [](vstream* vs) { return read_fso(vs); });
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(isin_fso("ab", g, 0, 0, nullptr), 1u);
    EXPECT_EQ(g->nb_states, f->nb_states);
    g->release(g, 0);
  }
  f->release(f, 0);
  free_atl13(a);
}

TEST_F(AtDir13, EveryByteUsedLeavesNoMarks) {
  AT_L13* a = init_atl13(10);
  add_state_atl13(a);
  add_state_atl13(a);
  // Labels 0 to 254 leave only byte 255 free, one fewer than the two marks require.
  for (uint32_t c = 0; c < 255; c++) add_trans_atl13(a, 0, c, 1);
  a->states[1]->type = 5;
  // Setting the flag skips the removal of dead states, so the automaton is converted exactly as
  // built here.
  FSO_FLAG(a->props, 3) = 1;
  ReportCapture reports;
  EXPECT_EQ(atl13_to_at_dir_13(a, 0, 0), nullptr);
  EXPECT_EQ(reports.last(), "The input automaton should have at least one unused ASCII character\n");
  free_atl13(a);
}

TEST_F(AtDir13, DamagedFilesAreRefused) {
  AT_L13* a = byte_dictionary({{"ab", 1}});
  // Forcing 32-bit targets gives each entry four bytes, which the position computed for the
  // damaged byte depends on.
  AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 1);
  compatibility_date = 20040816;  // version 1: the table starts at byte 18
  std::string good = written([&](vstream* vs) { write_at_dir_13(vs, d); });
  compatibility_date = 0;
  std::string far = good;
  // Type, version, both counts, the two marks and the table size make 22 bytes; the check bytes
  // and the width code follow, so targets start at 26 plus the table size.
  size_t targets = 4 + 4 + 4 + 4 + 2 + 4 + d->table_size + 4;
  // State 0 has offset 0, so its entry for 'a' is number 97 and is a real transition that the
  // reader verifies.
  far[targets + 4 * 'a' + 2] = 0x7F;  // the target of 'a' far beyond the table
  // The message is null where the report contains numbers that depend on the table; only its
  // beginning is compared then.
  struct Case {
    const char* what;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"type", Bytes().u(24).u(2).str(), "Incorrect type (24)\n"},
      {"version 3", Bytes().u(486949).u(3).str(), "Unknown version (3)"},
      {"table beyond the file", Bytes().u(486949).u(1).u(1).u(1).raw(std::string(2, '\0')).u(1000000).str(),
       "Incorrect object type\n"},
      {"table below one state", Bytes().u(486949).u(1).u(1).u(1).raw(std::string(2, '\0')).u(10).raw(std::string(10, '\0')).u(1).str(),
       "Incorrect object type\n"},
      {"targets cut", good.substr(0, good.size() - 3), "Incorrect object type\n"},
      {"target beyond the table", far, nullptr},
  };
  for (const Case& c : cases) {
    ReportCapture reports;
    AT_DIR_13* got = read_back<AT_DIR_13*>(c.bytes, [](vstream* vs) { return read_at_dir_13(vs); });
    EXPECT_EQ(got, nullptr) << c.what;
    if (c.message != nullptr) EXPECT_EQ(reports.last(), c.message) << c.what;
    else EXPECT_EQ(reports.last().rfind("Corrupted automaton: target ", 0), 0u) << reports.last();
  }
  free_at_dir_13(d);
  free_atl13(a);
}

}  // namespace
