/*
** The metadata texts of the job run history: the build and parse pair,
** and lengths texts that do not fit their values.
*/
#include "job_history.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "job_mgr.h"

namespace vqsrv {
namespace {

struct parsed {
  int rc = 0;
  int user_index = -2;
  std::vector<std::pair<std::string, std::string>> pairs; /* value "<none>" when missing */
};

parsed parse(const char* lens, const char* vals) {
  run_job job{};
  parsed out;
  out.rc = history_meta_parse(lens, vals, &job);
  out.user_index = job.user_job_id_index;
  for (int32_t i = 0; i < job.metadata_count; i++) {
    out.pairs.emplace_back(job.metadata[i].name != nullptr ? job.metadata[i].name : "<empty>",
                           job.metadata[i].value != nullptr ? job.metadata[i].value : "<none>");
    free(job.metadata[i].name);
    free(job.metadata[i].value);
  }
  free(job.metadata);
  return out;
}

TEST(HistoryMeta, BuildAndParseRoundTrip) {
  char uid[] = "__JOB_METADATA/USER_JOBRUN_ID";
  char del[] = "__JOB_METADATA/DELETE_RUN_HISTORY";
  char seven[] = "7";
  job_input two[] = {{uid, seven}, {del, nullptr}};
  struct {
    int count;
    const char* lens;
    const char* vals;
  } cases[] = {
      {2, "2 30 2 34 0 ", "__JOB_METADATA/USER_JOBRUN_ID7__JOB_METADATA/DELETE_RUN_HISTORY"},
      {1, "1 30 2 ", "__JOB_METADATA/USER_JOBRUN_ID7"},
      {0, "0 ", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.count);
    char* lens = nullptr;
    char* vals = nullptr;
    history_meta_build(c.count, two, &lens, &vals);
    EXPECT_STREQ(lens, c.lens);
    EXPECT_STREQ(vals, c.vals);
    parsed p = parse(lens, vals);
    EXPECT_EQ(p.rc, 0);
    ASSERT_EQ((int)p.pairs.size(), c.count);
    EXPECT_EQ(p.user_index, c.count > 0 ? 0 : -1);
    if (c.count > 0) {
      EXPECT_EQ(p.pairs[0], std::make_pair(std::string(uid), std::string("7")));
    }
    if (c.count > 1) {
      EXPECT_EQ(p.pairs[1], std::make_pair(std::string(del), std::string("<none>")));
    }
    free(lens);
    free(vals);
  }
  /* an empty value is kept apart from a missing one */
  char empty[] = "";
  job_input blank[] = {{uid, empty}};
  char* lens = nullptr;
  char* vals = nullptr;
  history_meta_build(1, blank, &lens, &vals);
  EXPECT_STREQ(lens, "1 30 1 ");
  parsed p = parse(lens, vals);
  ASSERT_EQ(p.pairs.size(), 1u);
  EXPECT_EQ(p.pairs[0].second, "");
  free(lens);
  free(vals);
}

TEST(HistoryMeta, LengthsThatDoNotFit) {
  struct {
    const char* lens;
    const char* vals;
    int rc;
    size_t pairs;
  } cases[] = {
      {"", "", -1, 0},          /* no count */
      {"x", "", -1, 0},         /* no blank after the count */
      {"2 30", "abc", -1, 2},    /* a length without its blank */
      {"1 0 1 ", "abc", -1, 1}, /* a name length below 1 */
      {"1 5 0 ", "abc", -1, 1}, /* a name past the end of the values */
      {"1 2 9 ", "abc", -1, 1}, /* a value past the end */
      {"1 -3 0 ", "abc", -1, 1},
      {"-4 ", "abc", 0, 0},     /* no pairs */
      {"3 2 2 ", "ab", 0, 3},   /* more pairs counted than the lengths hold: the rest stay empty */
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.lens);
    parsed p = parse(c.lens, c.vals);
    EXPECT_EQ(p.rc, c.rc);
    EXPECT_EQ(p.pairs.size(), c.pairs);
  }
  parsed rest = parse("3 2 2 ", "ab");
  EXPECT_EQ(rest.pairs[0], std::make_pair(std::string("a"), std::string("b")));
  EXPECT_EQ(rest.pairs[1].first, "<empty>");
  EXPECT_EQ(rest.pairs[2].first, "<empty>");
  /* a huge count is not an allocation of that size */
  parsed huge = parse("2147483647 2 0 ", "a");
  EXPECT_EQ(huge.rc, 0);
  EXPECT_LE(huge.pairs.size(), 4096u);
  EXPECT_EQ(huge.pairs[0].first, "a");
}

}  // namespace
}  // namespace vqsrv
