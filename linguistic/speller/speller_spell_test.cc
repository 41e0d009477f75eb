// The speller's creation, output record, spelling and double comparison,
// as the engine sees them through vqpm_speller.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vqpm_speller.h"

namespace {

// A word list of n entries that counts how it is read.
struct CountingList {
  vqpm_speller_list head;
  int size;
  int cursor = 0;
  int resets = 0;
  int nexts = 0;
  int end_code;
  explicit CountingList(int n, int end = -1) : size(n), end_code(end) {
    head.next = [](vqpm_speller_list* l, const char** a, const char** b) {
      auto* self = reinterpret_cast<CountingList*>(l);
      self->nexts++;
      if (self->cursor >= self->size) return self->end_code;
      self->cursor++;
      *a = "WORD";
      *b = "WORD";
      return 0;
    };
    head.reset = [](vqpm_speller_list* l) {
      auto* self = reinterpret_cast<CountingList*>(l);
      self->resets++;
      self->cursor = 0;
    };
  }
};

struct Subsystem {
  Subsystem() { EXPECT_EQ(0, vqpm_speller_subsystem_init()); }
  ~Subsystem() { EXPECT_EQ(0, vqpm_speller_subsystem_free()); }
};

vqpm_speller_phase one_phase() {
  vqpm_speller_phase p{};
  p.mandatory = 1;
  p.threshold = 0.4;
  p.maxstates = 5000;
  return p;
}

TEST(SpellerCreate, RefusedBeforeTheSubsystemStarts) {
  vqpm_speller* s = reinterpret_cast<vqpm_speller*>(0x1);
  vqpm_speller_params params{};
  vqpm_speller_phase phase = one_phase();
  params.phase_count = 1;
  params.phases = &phase;
  EXPECT_EQ(-300, vqpm_speller_create(&s, &params));
  EXPECT_EQ(nullptr, s);
}

TEST(SpellerCreate, ReadsEveryListToItsEndThenNeedsPhases) {
  Subsystem running;
  // Lists that end with different negative codes are all read to the end.
  std::vector<CountingList> lists = {CountingList(3), CountingList(0, -201), CountingList(1, -5),
                                     CountingList(2), CountingList(2), CountingList(2),
                                     CountingList(0)};
  vqpm_speller_params params{};
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) params.lists[i] = &lists[i].head;
  vqpm_speller* s = reinterpret_cast<vqpm_speller*>(0x1);
  EXPECT_EQ(-202, vqpm_speller_create(&s, &params));
  EXPECT_EQ(nullptr, s);
  for (const auto& l : lists) {
    EXPECT_EQ(1, l.resets);
    EXPECT_EQ(l.size + 1, l.nexts) << "each entry, then the end";
  }
  EXPECT_EQ(-202, vqpm_speller_create(&s, nullptr));

  vqpm_speller_phase phase = one_phase();
  params.phase_count = 1;
  params.phases = &phase;
  ASSERT_EQ(0, vqpm_speller_create(&s, &params));
  EXPECT_NE(nullptr, s);
  EXPECT_EQ(0, vqpm_speller_destroy(s));
  EXPECT_EQ(0, vqpm_speller_destroy(nullptr));
}

TEST(SpellerOutput, PrepareCapsGrowsAndZeroes) {
  vqpm_speller_output out;
  ASSERT_EQ(0, vqpm_speller_output_init(&out));
  EXPECT_EQ(nullptr, out.results);
  EXPECT_EQ(0u, out.capacity);
  EXPECT_EQ(-202, vqpm_speller_output_prepare(&out, 0));
  EXPECT_EQ(0u, out.capacity) << "a refused prepare leaves the record";
  ASSERT_EQ(0, vqpm_speller_output_prepare(&out, 5000));
  EXPECT_EQ(4096u, out.capacity);
  out.count = 7;
  out.results[4095].score = 12.5;
  out.results[0].text[0] = 'x';
  ASSERT_EQ(0, vqpm_speller_output_prepare(&out, 3));
  EXPECT_EQ(4096u, out.capacity) << "the capacity only grows";
  EXPECT_EQ(0u, out.count);
  EXPECT_EQ(0.0, out.results[4095].score);
  EXPECT_EQ('\0', out.results[0].text[0]);
  EXPECT_EQ(0, vqpm_speller_output_free(&out));
  EXPECT_EQ(nullptr, out.results);
  EXPECT_EQ(0u, out.capacity);
  EXPECT_EQ(0, vqpm_speller_output_free(nullptr));
  EXPECT_EQ(1056u, sizeof(vqpm_speller_result));
}

TEST(SpellerCompare, RoundsBeforeComparing) {
  struct Case {
    double a, b;
    int n, expected;
  } cases[] = {
      {1.004, 1.006, 2, 1}, {2.6, 2.4, 0, -1}, {3.14159, 3.14, 2, 0}, {2.5, 3.4, -1, 0},
      {-0.5, 0.5, 0, 1},
  };
  for (const auto& c : cases)
    EXPECT_EQ(c.expected, vqpm_dblcmp_todp(c.a, c.b, c.n)) << c.a << " " << c.b << " " << c.n;
}

class Spell : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(0, vqpm_speller_output_init(&out_));
    ASSERT_EQ(0, vqpm_speller_output_prepare(&out_, 8));
  }
  void TearDown() override { vqpm_speller_output_free(&out_); }
  vqpm_speller_output out_;
  int flag_ = 0;
};

TEST_F(Spell, WithoutSpellerTheWordComesBackCut) {
  std::string word(1500, 'a');
  ASSERT_EQ(0, vqpm_speller_spell(nullptr, word.c_str(), 0.0, 0.0, 0, 0, 0, 0.0, &out_, &flag_));
  ASSERT_EQ(1u, out_.count);
  EXPECT_EQ(std::string(1024, 'a'), out_.results[0].text);
  EXPECT_EQ(100.0, out_.results[0].score);
  EXPECT_EQ(1, flag_);

  out_.count = 5;
  flag_ = 0;
  EXPECT_EQ(-202, vqpm_speller_spell(nullptr, nullptr, 0.0, 0.0, 0, 0, 0, 0.0, &out_, &flag_));
  EXPECT_EQ(0u, out_.count);
  EXPECT_EQ(1, flag_);
}

TEST_F(Spell, AWordWithoutSuggestionsStaysAsTyped) {
  Subsystem running;
  vqpm_speller_params params{};
  vqpm_speller_phase phase = one_phase();
  params.phase_count = 1;
  params.phases = &phase;
  vqpm_speller* s = nullptr;
  ASSERT_EQ(0, vqpm_speller_create(&s, &params));
  struct Case {
    const char* word;
    double min_score;
    uint32_t max_results;
    uint32_t count;
    const char* text;
    double score;
  } cases[] = {
      {"colr", 45.0, 10, 1, "colr", 60.0},
      {"colr", 60.0, 10, 1, "colr", 60.0},  // equal to the minimum is kept
      {"colr", 70.0, 10, 0, "", 0.0},
      {"colr", 45.0, 0, 0, "", 0.0},        // no result asked for
      {"", 45.0, 10, 1, "", 0.0},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(0, vqpm_speller_output_prepare(&out_, 8));
    flag_ = 0;
    ASSERT_EQ(0, vqpm_speller_spell(s, c.word, c.min_score, 60.0, 3, c.max_results, 1, -0.05,
                                    &out_, &flag_));
    EXPECT_EQ(1, flag_);
    ASSERT_EQ(c.count, out_.count) << c.word << " " << c.min_score;
    if (c.count) {
      EXPECT_STREQ(c.text, out_.results[0].text);
      EXPECT_EQ(c.score, out_.results[0].score);
      EXPECT_EQ(0u, out_.results[0].first_token);
      EXPECT_EQ(0.0, out_.results[0].reserved);
    }
  }
  EXPECT_EQ(0, vqpm_speller_destroy(s));
}

}  // namespace
