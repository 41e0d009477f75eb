/*
** Tests of the clustering engine stand-in libgroupcore.so, loaded by path
** as the cluster update step loads it: its exports, the clusters and
** numbers it gives, the state file between runs, progress and stops.
*/
#include "groupcore.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "syscore.h"
#include "sysfileio.h"

namespace {

// Holds the library handle with one function pointer per exported function, each named like the
// function, so a test calls lib.cue_push_item(...) as if it were linked. Shut an engine down
// before its Lib goes out of scope: the pointers lead into the library the destructor unloads.
struct Lib {
  np_dso* dso = nullptr;
#define LIB_SLOT(name, type) type name = nullptr;
  GROUPCORE_FUNCTIONS(LIB_SLOT)
#undef LIB_SLOT
  Lib() {
    EXPECT_EQ(np_dso_load(GROUPCORE_LIBRARY, 0, &dso), 0);
// The one name serves twice: as the string to look up and as the member to fill, whose type F then
// gives the cast in get.
#define LIB_GET(name, type) get(#name, &name);
    GROUPCORE_FUNCTIONS(LIB_GET)
#undef LIB_GET
  }
  ~Lib() { np_dso_unload(dso); }
  template <class F>
  void get(const char* name, F* out) {
    void* p = nullptr;
    // A fatal assertion returns from get alone, so after a failed lookup that slot stays null and
    // the constructor goes on to the next name.
    ASSERT_EQ(np_dso_getsym(dso, name, &p), 0) << name;
    *out = (F)p;
  }
};

/* A row: one key per condition ("" for none) and its number (-1: none). */
struct Row {
  std::vector<std::string> keys;
  int32_t number;
};

/* Pushes the rows and answers each row's final number. */
std::vector<int32_t> cluster(Lib& lib, cue_engine* e, const std::vector<Row>& rows) {
  std::vector<int32_t> handed;
  for (const Row& r : rows) {
    // Empty keys are pushed too, because the engine takes a key's condition from its position in
    // the row; leaving one out would shift the later keys to the wrong condition.
    for (const std::string& k : r.keys)
      EXPECT_EQ(lib.cue_push_item(e, (int)k.size(), k.empty() ? nullptr : (const unsigned char*)k.data()), 0);
    // Stays the row's own number, or is overwritten with the provisional one: INT32_MAX for the
    // first such row, INT32_MAX - 1 for the next.
    int32_t n = r.number;
    if (r.number >= 0) EXPECT_EQ(lib.cue_push_clustered_element(e, r.number, nullptr, nullptr), 0);
    else EXPECT_EQ(lib.cue_push_notclustered_element(e, nullptr, nullptr, &n), 0);
    handed.push_back(n);
  }
  const int32_t* array = nullptr;
  int32_t count = 0;
  // Resolves the clusters as well. With no number handed in there is no map array: array stays
  // null, count 0, and the loop below asks for each number singly. The array belongs to the
  // engine, so it is read before anything else is pushed.
  int rc = lib.cue_get_clust_maps_array(e, nullptr, nullptr, &array, &count);
  EXPECT_TRUE(rc == 0 || rc == GC_ERR_NO_ARRAY) << rc;
  std::vector<int32_t> finals;
  for (int32_t n : handed) {
    int32_t f = -1;
    if (array && n >= 0 && n < count) {
      f = array[n] == -1 ? n : array[n];
    } else {
      EXPECT_EQ(lib.cue_get_new_clust_idx(e, nullptr, nullptr, n, &f), 0);
    }
    finals.push_back(f);
  }
  return finals;
}

/* Which rows share a number, as a partition of row indexes. */
std::set<std::set<size_t>> partition(const std::vector<int32_t>& finals) {
  // Groups by number and then drops the numbers, so that a test can check who is together without
  // fixing the numbering: finals 0, 1, 0, 0, 2, 3 give {0, 2, 3}, {1}, {4}, {5}.
  std::map<int32_t, std::set<size_t>> groups;
  for (size_t i = 0; i < finals.size(); i++) groups[finals[i]].insert(i);
  std::set<std::set<size_t>> out;
  for (auto& g : groups) out.insert(g.second);
  return out;
}

TEST(Groupcore, ExportsExactlyTheNineFunctions) {
  std::string command = std::string("nm -D --defined-only '") + GROUPCORE_LIBRARY + "'";
  FILE* pipe = popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::set<std::string> names;
  char line[512], a[128], k[8], name[256];
  // A defined symbol prints as address, type and name; lines without all three fields are skipped.
  // Comparing whole sets makes an extra export fail just as a missing one does.
  while (fgets(line, sizeof line, pipe))
    if (sscanf(line, "%127s %7s %255s", a, k, name) == 3) names.insert(name);
  pclose(pipe);
  std::set<std::string> expected = {"cue_initialize", "cue_get_error_string", "cue_push_item",
                                    "cue_push_clustered_element", "cue_push_notclustered_element",
                                    "cue_get_clust_maps_array", "cue_get_new_clust_idx", "cue_get_max_clustid",
                                    "cue_shutdown"};
  EXPECT_EQ(names, expected);
}

TEST(Groupcore, RowsSharingAKeyOfOneConditionFallIntoOneCluster) {
  Lib lib;
  cue_engine* e = nullptr;
  ASSERT_EQ(lib.cue_initialize(2, 16, 0, 1 << 20, "", 0, "", &e), 0);
  /* Row 2 joins 0 by condition 0 and 3 by condition 1: 0, 2, 3 chain;
  ** a key equal to another condition's key joins nothing; empty keys join
  ** nothing. */
  std::vector<int32_t> f = cluster(lib, e,
                                   {{{"a", "x"}, -1}, {{"b", "a"}, -1}, {{"a", "y"}, -1}, {{"c", "y"}, -1},
                                    {{"", ""}, -1}, {{"", ""}, -1}});
  EXPECT_EQ(partition(f), (std::set<std::set<size_t>>{{0, 2, 3}, {1}, {4}, {5}}));
  EXPECT_EQ(lib.cue_shutdown(e), 0);
}

TEST(Groupcore, NumberedRowsKeepTheirNumbersAndJoinedClustersTakeTheSmallest) {
  Lib lib;
  cue_engine* e = nullptr;
  ASSERT_EQ(lib.cue_initialize(1, 16, 0, 1 << 20, "", 0, "", &e), 0);
  // The largest number handed in is 40, so the two clusters without a number get 41 (row 5) and 42
  // (row 7), in row order. In the map array entry 30 holds 7, while 7 and 40 hold -1 as they keep
  // their numbers.
  std::vector<int32_t> f = cluster(lib, e,
                                   {{{"k"}, -1}, {{"k"}, 40}, {{"m"}, 7}, {{"m"}, 30}, {{"n"}, 30}, {{"z"}, -1},
                                    {{""}, 40}, {{""}, -1}});
  EXPECT_EQ(f[1], 40);
  EXPECT_EQ(f[0], 40);                     /* joins the numbered row */
  EXPECT_EQ(f[2], 7);                      /* 7 and 30 join: the smaller */
  EXPECT_EQ(f[3], 7);
  EXPECT_EQ(f[4], 7);                      /* joins 30 by its number */
  EXPECT_EQ(f[6], 40);                     /* the same number is the same cluster */
  EXPECT_GT(f[5], 40);                     /* new clusters above every number handed in */
  EXPECT_GT(f[7], 40);
  EXPECT_NE(f[5], f[7]);
  int32_t largest = 0;
  EXPECT_EQ(lib.cue_get_max_clustid(e, nullptr, nullptr, &largest), 0);
  EXPECT_EQ(largest, std::max(f[5], f[7]));
  EXPECT_EQ(lib.cue_shutdown(e), 0);
}

TEST(Groupcore, RefusesBadKeysAndNumbers) {
  Lib lib;
  cue_engine* e = nullptr;
  EXPECT_EQ(lib.cue_initialize(0, 16, 0, 0, "", 0, "", &e), GC_ERR_ARGUMENT);
  ASSERT_EQ(lib.cue_initialize(1, 4, 0, 0, "", 0, "", &e), 0);
  // The refused key is not kept, so the pushes below are rows without keys.
  EXPECT_EQ(lib.cue_push_item(e, 5, (const unsigned char*)"abcde"), GC_ERR_KEY_SIZE);
  EXPECT_EQ(lib.cue_push_clustered_element(e, -1, nullptr, nullptr), GC_ERR_NUMBER_RANGE);
  // Accepted only because no provisional number is out yet. It then leaves none to hand out, which
  // is why the next push fails.
  EXPECT_EQ(lib.cue_push_clustered_element(e, INT32_MAX, nullptr, nullptr), 0);
  int32_t n = 0;
  EXPECT_EQ(lib.cue_push_notclustered_element(e, nullptr, nullptr, &n), GC_ERR_NUMBER_RANGE);
  EXPECT_EQ(lib.cue_get_new_clust_idx(e, nullptr, nullptr, 12, &n), GC_ERR_UNKNOWN);
  EXPECT_STRNE(lib.cue_get_error_string(GC_ERR_UNKNOWN), lib.cue_get_error_string(12345));
  EXPECT_EQ(lib.cue_shutdown(e), 0);
}

int stop_after(int, const char*, void* context) {
  int* left = (int*)context;
  // Lets *left calls pass and stops the one after: with 3, the fourth call answers 1. The count
  // drops on every call, so it also tells how many were made.
  return (*left)-- > 0 ? 0 : 1;
}

TEST(Groupcore, ProgressIsCalledPerPercentAndStopsOnRequest) {
  Lib lib;
  cue_engine* e = nullptr;
  ASSERT_EQ(lib.cue_initialize(1, 16, 0, 0, "", 0, "", &e), 0);
  // Ten keys over 1000 rows make ten clusters. No progress function is passed here, so the count
  // below covers resolving alone: two passes over 1000 rows, a call every 10 rows, 200 calls.
  for (int i = 0; i < 1000; i++) {
    std::string k = std::to_string(i % 10);
    ASSERT_EQ(lib.cue_push_item(e, (int)k.size(), (const unsigned char*)k.data()), 0);
    int32_t n = 0;
    ASSERT_EQ(lib.cue_push_notclustered_element(e, nullptr, nullptr, &n), 0);
  }
  int calls = 1000000;
  int before = calls;
  const int32_t* array = nullptr;
  int32_t count = 0;
  int rc = lib.cue_get_clust_maps_array(e, stop_after, &calls, &array, &count);
  EXPECT_TRUE(rc == 0 || rc == GC_ERR_NO_ARRAY);
  EXPECT_GE(before - calls, 100); /* at least once per 1% of the rows */
  // A resolved engine answers at once without calling progress; one more row makes it resolve
  // again, so that there is something to stop.
  ASSERT_EQ(lib.cue_push_item(e, 1, (const unsigned char*)"q"), 0);
  int32_t n = 0;
  ASSERT_EQ(lib.cue_push_notclustered_element(e, nullptr, nullptr, &n), 0);
  calls = 3;
  EXPECT_EQ(lib.cue_get_max_clustid(e, stop_after, &calls, &n), GC_ERR_STOPPED);
  // The stopped call left the engine unresolved, so this one starts over from the first row.
  EXPECT_EQ(lib.cue_get_max_clustid(e, nullptr, nullptr, &n), 0); /* it can be asked again */
  EXPECT_EQ(lib.cue_shutdown(e), 0);
}

TEST(Groupcore, TheStateFileCarriesClustersIntoTheNextRun) {
  char dir[4096];
  ASSERT_EQ(np_dir_make_temp("/tmp", "gcstate", 8, dir, sizeof dir), 0);
  Lib lib;
  cue_engine* e = nullptr;
  ASSERT_EQ(lib.cue_initialize(1, 16, 0, 0, dir, 0, "state.bin", &e), 0);
  // Gives a the number 5 and b the number 6. The cluster call also resolves, without which
  // cue_shutdown would write no file.
  std::vector<int32_t> first = cluster(lib, e, {{{"a"}, 5}, {{"b"}, -1}});
  ASSERT_EQ(lib.cue_shutdown(e), 0);
  std::string path = std::string(dir) + "/state.bin";
  struct stat st;
  ASSERT_EQ(stat(path.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0600u);

  ASSERT_EQ(lib.cue_initialize(1, 16, 0, 0, dir, 0, "state.bin", &e), 0);
  // The loaded 5 and 6 count as numbers handed in, so b and a get them back and c becomes 7.
  std::vector<int32_t> second = cluster(lib, e, {{{"b"}, -1}, {{"a"}, -1}, {{"c"}, -1}});
  EXPECT_EQ(second[0], first[1]);
  EXPECT_EQ(second[1], 5);
  EXPECT_NE(second[2], first[1]);
  EXPECT_NE(second[2], 5);
  ASSERT_EQ(lib.cue_shutdown(e), 0);

  /* A file that is not a state file is refused. */
  FILE* f = fopen(path.c_str(), "wb");
  // These 11 bytes are shorter than the 16-byte head, so loading fails at the first read.
  fputs("not a state", f);
  fclose(f);
  // A failed cue_initialize frees its engine and leaves e null, so no cue_shutdown follows.
  EXPECT_EQ(lib.cue_initialize(1, 16, 0, 0, dir, 0, "state.bin", &e), GC_ERR_STATE);
  unlink(path.c_str());
  rmdir(dir);
}

}  // namespace
