// The speller's refusal before the subsystem starts, the output record,
// spelling without a speller and the double comparison, as the engine sees
// them through vqpm_speller.h.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "vqpm_speller.h"

namespace {

// Value-initialised, so the costs and switches not set here are zero.
vqpm_speller_phase one_phase() {
  vqpm_speller_phase p{};
  p.mandatory = 1;
  p.threshold = 0.4;
  p.maxstates = 5000;
  return p;
}

TEST(SpellerCreate, RefusedBeforeTheSubsystemStarts) {
  // A non-null start value lets the last check prove that the refused call cleared the pointer.
  // The -300 holds only while nothing in this process has started the subsystem.
  vqpm_speller* s = reinterpret_cast<vqpm_speller*>(0x1);
  vqpm_speller_params params{};
  vqpm_speller_phase phase = one_phase();
  params.phase_count = 1;
  params.phases = &phase;
  EXPECT_EQ(-300, vqpm_speller_create(&s, &params));
  EXPECT_EQ(nullptr, s);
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
  // Only 3 entries are asked for, yet the whole capacity is zeroed, so the value written to slot
  // 4095 above has to be gone as well.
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
  // expected is rounded b minus rounded a: at two digits 1.004 and 1.006 become 100 and 101,
  // giving 1. A digit count of 0 or less rounds to whole numbers, so with -1 both 2.5 and 3.4
  // become 3, and -0.5 rounds up to 0.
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

  // Stale values go in first, so the checks show that a call refused for its null word still
  // resets the count and sets the flag.
  out_.count = 5;
  flag_ = 0;
  EXPECT_EQ(-202, vqpm_speller_spell(nullptr, nullptr, 0.0, 0.0, 0, 0, 0, 0.0, &out_, &flag_));
  EXPECT_EQ(0u, out_.count);
  EXPECT_EQ(1, flag_);
}

}  // namespace
