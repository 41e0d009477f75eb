/*
** Tests of the real-time clustering stand-in: numbering and collapsing row
** by row, matched flags, refused calls, and the state file (kept between
** sessions, the old one kept with saveOld, untouched by negative backup
** arguments, damaged files refused).
*/
#include "livecluster.h"

#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "tempdir_testing.h"

namespace {

struct Row {
  int32_t cluster;
  std::vector<int32_t> collapsed, matched;
};

/* Adds a row of keys ("" for none). */
Row add(rtc_handle h, const std::vector<std::string>& keys) {
  for (const std::string& k : keys)
    EXPECT_EQ(rtc_add_item(h, (int)k.size(), k.empty() ? nullptr : (const unsigned char*)k.data()), RTC_OK);
  Row r;
  const int32_t *c = nullptr, *m = nullptr;
  int32_t count = 0;
  EXPECT_EQ(rtc_cluster_element(h, &r.cluster, &c, &count, &m), RTC_OK);
  r.collapsed.assign(c, c + count);
  r.matched.assign(m, m + keys.size());
  return r;
}

std::string content(const std::string& path) {
  FILE* f = fopen(path.c_str(), "rb");
  if (!f) return "";
  std::string t;
  int ch;
  while ((ch = fgetc(f)) != EOF) t.push_back((char)ch);
  fclose(f);
  return t;
}

TEST(LiveCluster, RowsJoinAndCollapse) {
  rtc_handle h = 0;
  ASSERT_EQ(rtc_initialize(3, 16, 0, nullptr, 0, 0, 0, &h), RTC_OK);
  struct Case {
    std::vector<std::string> keys;
    int32_t cluster;
    std::vector<int32_t> collapsed, matched;
  } cases[] = {
      {{"a", "p", ""}, 0, {}, {0, 0, 0}},
      {{"b", "q", ""}, 1, {}, {0, 0, 0}},
      {{"c", "r", "u"}, 2, {}, {0, 0, 0}},
      {{"a", "q", "u"}, 0, {1, 2}, {1, 1, 1}}, /* three clusters become one */
      {{"", "", ""}, 3, {}, {0, 0, 0}},        /* no keys: a cluster of its own */
      {{"p", "b", ""}, 4, {}, {0, 0, 0}},      /* keys of one condition never meet another's */
      {{"c", "", ""}, 0, {}, {1, 0, 0}},
  };
  for (const Case& c : cases) {
    Row r = add(h, c.keys);
    EXPECT_EQ(r.cluster, c.cluster);
    EXPECT_EQ(r.collapsed, c.collapsed);
    EXPECT_EQ(r.matched, c.matched);
  }
  /* refused calls */
  const int32_t *p = nullptr, *m = nullptr;
  int32_t cl = 0, count = 0;
  EXPECT_EQ(rtc_cluster_element(h, &cl, &p, &count, &m), RTC_ERR_ARGUMENT); /* no items added */
  EXPECT_EQ(rtc_add_item(h, 17, (const unsigned char*)"xxxxxxxxxxxxxxxxx"), RTC_ERR_KEY_SIZE);
  EXPECT_EQ(rtc_add_item(h + 1000, 0, nullptr), RTC_ERR_ARGUMENT);
  EXPECT_EQ(rtc_shutdown(h), RTC_OK);
  EXPECT_EQ(rtc_shutdown(h), RTC_ERR_ARGUMENT);
  EXPECT_EQ(rtc_initialize(0, 16, 0, nullptr, 0, 0, 0, &h), RTC_ERR_ARGUMENT);
  EXPECT_STRNE(rtc_get_error_string(RTC_ERR_STATE), rtc_get_error_string(12345));
}

TEST(LiveCluster, StateFile) {
  vqtest::TempDir tmp("livecluster");
  std::string state = tmp.sub("state");
  rtc_handle h = 0;
  ASSERT_EQ(rtc_initialize(1, 8, 0, state.c_str(), 0, 1, 0, &h), RTC_OK);
  EXPECT_EQ(add(h, {"a"}).cluster, 0);
  EXPECT_EQ(add(h, {"b"}).cluster, 1);
  ASSERT_EQ(rtc_shutdown(h), RTC_OK);
  std::string first = content(state);
  ASSERT_FALSE(first.empty());
  /* A later session knows the keys and numbers on; the old state is kept. */
  ASSERT_EQ(rtc_initialize(1, 8, 0, state.c_str(), 0, 1, 0, &h), RTC_OK);
  Row r = add(h, {"b"});
  EXPECT_EQ(r.cluster, 1);
  EXPECT_EQ(r.matched, std::vector<int32_t>{1});
  EXPECT_EQ(add(h, {"c"}).cluster, 2);
  ASSERT_EQ(rtc_shutdown(h), RTC_OK);
  EXPECT_EQ(content(state + ".old"), first);
  /* Negative backup arguments write nothing. */
  std::string second = content(state);
  for (int backup : {-2, -3}) {
    ASSERT_EQ(rtc_initialize(1, 8, 0, state.c_str(), 0, 1, backup, &h), RTC_OK);
    EXPECT_EQ(add(h, {"d"}).cluster, 3);
    ASSERT_EQ(rtc_shutdown(h), RTC_OK);
    EXPECT_EQ(content(state), second);
  }
  /* Other conditions or a damaged file are refused. */
  EXPECT_EQ(rtc_initialize(2, 8, 0, state.c_str(), 0, 0, 0, &h), RTC_ERR_STATE);
  FILE* f = fopen(state.c_str(), "ab");
  fputc('x', f);
  fclose(f);
  EXPECT_EQ(rtc_initialize(1, 8, 0, state.c_str(), 0, 0, 0, &h), RTC_ERR_STATE);
  /* BACKUPNUMROWS saves during the session. */
  std::string other = tmp.sub("other");
  ASSERT_EQ(rtc_initialize(1, 8, 0, other.c_str(), 0, 0, 2, &h), RTC_OK);
  add(h, {"a"});
  EXPECT_TRUE(content(other).empty());
  add(h, {"b"});
  EXPECT_FALSE(content(other).empty());
  ASSERT_EQ(rtc_shutdown(h), RTC_OK);
}

}  // namespace
