/*
** Tests of the slots of a job's names: the spellings of one name share a
** slot as the comparison without regard to case finds them equal, the
** reserved names have their fixed slots, the table grows and keeps every
** spelling, and look-ups on several threads agree with the entering of new
** names.
*/
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "wf_names.h"

namespace {

TEST(Names, SpellingsOfOneNameShareItsSlot) {
  WENames names;
  struct Case {
    const char* first;
    const char* other;
    bool same;
  } const cases[] = {
      {"DONE", "done", true},
      {"Done", "DONE", true},
      {"STRASSE", "strasse", true},
      {"\xc3\x84rger", "\xc3\xa4RGER", true}, /* Ä and ä fold alike */
      {"\xce\xa3", "\xcf\x83", true},           /* capital and small sigma */
      {"A1", "A2", false},
      {"", "", true},
      {"abc", "abcd", false},
  };
  for (const Case& c : cases) {
    uint32_t a = names.slot(c.first), b = names.slot(c.other);
    EXPECT_EQ(a == b, c.same) << c.first << " / " << c.other;
    EXPECT_EQ(names.find(c.other, strlen(c.other)), b) << "a spelling entered is found as written";
    EXPECT_EQ(VqbString(c.first).compare(VqbString(c.other), false) == 0, c.same) << "as texts compare";
  }
}

TEST(Names, ReservedNamesHaveTheirSlotsAndFindNeverEnters) {
  WENames names;
  const char* reserved[] = {"__START_TIME", "__START_TIX", "__END_TIME", "__ELAPSED",
                            "__PLUGIN_LOADED", "__ERRORMSG", "__WARNING", "__SUMMARY"};
  for (uint32_t s = 0; s < WE_SLOT_RESERVED; s++) {
    EXPECT_STREQ(WENames::reservedName(s), reserved[s]);
    EXPECT_EQ(names.slot(reserved[s]), s);
  }
  EXPECT_EQ(names.slot("__errormsg"), (uint32_t)WE_SLOT_ERRORMSG);
  EXPECT_EQ(WENames::reservedName(WE_SLOT_RESERVED), nullptr);
  size_t before = names.count();
  EXPECT_EQ(names.find("NEVER", 5), WENames::kNone);
  EXPECT_EQ(names.count(), before);
  EXPECT_EQ(names.slot(nullptr), names.slot(""));
}

TEST(Names, ManyNamesKeepTheirSlotsAsTheTableGrows) {
  WENames names;
  std::vector<uint32_t> slots;
  for (int i = 0; i < 5000; i++) slots.push_back(names.slot(("V" + std::to_string(i)).c_str()));
  EXPECT_EQ(names.count(), 5000u + WE_SLOT_RESERVED);
  for (int i = 0; i < 5000; i++) {
    std::string lower = "v" + std::to_string(i);
    EXPECT_EQ(names.slot(lower.c_str()), slots[(size_t)i]) << lower;
  }
  EXPECT_EQ(names.count(), 5000u + WE_SLOT_RESERVED) << "other spellings add no name";
}

TEST(Names, ThreadsThatLookUpAndEnterAgree) {
  WENames names;
  constexpr int k_threads = 4, k_names = 2000;
  std::vector<std::vector<uint32_t>> seen(k_threads);
  std::vector<std::thread> threads;
  for (int t = 0; t < k_threads; t++)
    threads.emplace_back([&, t] {
      for (int i = 0; i < k_names; i++) {
        /* every thread asks every name, each in its own case */
        std::string name = (t % 2 ? "N" : "n") + std::to_string(i);
        seen[(size_t)t].push_back(names.slot(name.c_str()));
      }
    });
  for (std::thread& t : threads) t.join();
  for (int t = 1; t < k_threads; t++) EXPECT_EQ(seen[(size_t)t], seen[0]) << "thread " << t;
  EXPECT_EQ(names.count(), (size_t)k_names + WE_SLOT_RESERVED);
}

}  // namespace
