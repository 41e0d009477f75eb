/*
** Tests of the counting library stand-in: counts per condition and key,
** the order of the calls, progress and its stop.
*/
#include "tallylib.h"

#include <stdlib.h>

#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

/* The count of a key (99 when the call refuses it). */
uint64_t count_of(tally_handle* h, int condition, const std::string& key) {
  uint64_t n = 99;
  int rc = tally_get_item_count(h, condition, (int)key.size(), (const unsigned char*)key.data(), &n);
  return rc == 0 ? n : 99;
}

int push(tally_handle* h, int condition, const std::string& key) {
  return tally_push_item(h, condition, (int)key.size(), (const unsigned char*)key.data());
}

TEST(Tallylib, CountsEachKeyPerCondition) {
  tally_handle* h = nullptr;
  ASSERT_EQ(tally_initialize2(2, 1 << 20, "", nullptr, nullptr, 0, 524288, &h), 0);
  // The plain literals turn into strings that end at the first NUL, so the fourth one pushes "a"
  // again and the count of "a" becomes 3.
  for (const char* k : {"a", "b", "a", "a\0x"}) ASSERT_EQ(push(h, 0, k), 0);
  ASSERT_EQ(push(h, 1, "a"), 0);
  // The explicit length keeps the NUL, making this a three-byte key of its own.
  ASSERT_EQ(push(h, 0, std::string("a\0x", 3)), 0);
  uint64_t early = 0;
  EXPECT_EQ(tally_get_item_count(h, 0, 1, (const unsigned char*)"a", &early), TALLY_ERR_ORDER);
  // Arguments are checked before the order of calls, so a null count gives this code even before
  // completion.
  EXPECT_EQ(tally_get_item_count(h, 0, 1, (const unsigned char*)"a", nullptr), TALLY_ERR_ARGUMENT);
  ASSERT_EQ(tally_complete_counts2(h, 0, 0), 0);
  EXPECT_EQ(push(h, 0, "late"), TALLY_ERR_ORDER);
  EXPECT_EQ(count_of(h, 0, "a"), 3u);
  EXPECT_EQ(count_of(h, 0, "b"), 1u);
  EXPECT_EQ(count_of(h, 0, std::string("a\0x", 3)), 1u);
  EXPECT_EQ(count_of(h, 1, "a"), 1u);
  EXPECT_EQ(count_of(h, 1, "b"), 0u);
  uint64_t bytes = 0;
  EXPECT_EQ(tally_get_mem_size(h, 0, &bytes), 0);
  EXPECT_GT(bytes, 0u);
  EXPECT_EQ(push(h, 2, "a"), TALLY_ERR_ARGUMENT);
  EXPECT_EQ(tally_push_item(h, 0, 0, (const unsigned char*)""), TALLY_ERR_ARGUMENT);
  EXPECT_STRNE(tally_get_error_string(TALLY_ERR_ORDER), tally_get_error_string(4242));
  EXPECT_EQ(tally_shutdown(h), 0);
  EXPECT_EQ(tally_shutdown(nullptr), 0);
}

size_t files_in(const std::string& dir) {
  size_t n = 0;
  for (const auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
  return n;
}

TEST(Tallylib, PastTheBudgetCountsSpillToFilesAndStayExact) {
  vqtest::TempDir tmp("tallytest");
  std::string dir = tmp.path();
  tally_handle* h = nullptr;
  // A new six-byte key is taken as 6 + 4 + 64 = 74 bytes, so the table spills after about 28
  // distinct keys.
  ASSERT_EQ(tally_initialize2(2, 2000, dir.c_str(), nullptr, nullptr, 0, 524288, &h), 0);
  std::map<std::pair<int, std::string>, uint64_t> expected;
  // The key numbers repeat only after 700 steps, and 700 is even, so each key stays with one
  // condition. Every pair is pushed 7 or 8 times, far enough apart to land in different runs, so
  // exact counts depend on the merge summing them.
  for (int i = 0; i < 5000; i++) {
    int condition = i % 2;
    std::string key = "key" + std::to_string((i * 7919) % 700);
    ASSERT_EQ(push(h, condition, key), 0);
    expected[{condition, key}]++;
  }
  EXPECT_GT(files_in(dir), 1u) << "the counts spilled";
  ASSERT_EQ(tally_complete_counts2(h, 0, 0), 0);
  EXPECT_EQ(files_in(dir), 1u) << "the runs merged into one file";
  for (const auto& e : expected) EXPECT_EQ(count_of(h, e.first.first, e.first.second), e.second) << e.first.second;
  // This sorts before the first index key, so the lookup answers 0 without reading the file.
  EXPECT_EQ(count_of(h, 0, "key"), 0u);
  // This sorts after every entry, so the lookup reads the last stretch to the end of the file.
  EXPECT_EQ(count_of(h, 1, "zzz"), 0u);
  EXPECT_EQ(count_of(h, 0, ""), 99u); /* refused: the count stays */
  uint64_t bytes = 0;
  EXPECT_EQ(tally_get_mem_size(h, 0, &bytes), 0);
  // The merge leaves the table empty; 700 entries give 11 index keys, at most 814 bytes.
  EXPECT_LT(bytes, 2000u + 100u * 64u);
  EXPECT_EQ(tally_shutdown(h), 0);
  EXPECT_EQ(files_in(dir), 0u);
}

int stop(int, const char*, void*) { return 1; }

TEST(Tallylib, AStopOfTheProgressFunctionStopsTheCompletion) {
  tally_handle* h = nullptr;
  ASSERT_EQ(tally_initialize2(1, 0, "", stop, nullptr, 0, 524288, &h), 0);
  ASSERT_EQ(push(h, 0, "a"), 0);
  // The first progress call comes before any merging, and the counts stay uncompleted.
  EXPECT_EQ(tally_complete_counts2(h, 0, 0), TALLY_ERR_STOPPED);
  EXPECT_EQ(tally_shutdown(h), 0);
  // The handle is set to null before the condition count is refused, so h no longer points to the
  // freed counter.
  EXPECT_EQ(tally_initialize2(0, 0, "", nullptr, nullptr, 0, 0, &h), TALLY_ERR_ARGUMENT);
}

}  // namespace
