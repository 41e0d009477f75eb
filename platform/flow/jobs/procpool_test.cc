/*
** Tests of the process pool stand-in: puddles from the POOLING options,
** refused values, the command arguments of each puddle, and the counted
** pool of a workflow process.
*/
#include "procpool.h"
#include "jobproc.h"

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace {

// Builds an option table from key and value pairs. The caller owns it and ends it with
// vqb_cfg_free. The result of vqb_cfg_set is dropped, so a key that did not go in shows up only in
// the caller's expectations.
vqb_cfg* options_of(const std::vector<std::pair<const char*, const char*>>& keys) {
  vqb_cfg* cfg = vqb_cfg_create();
  for (const auto& kv : keys) vqb_cfg_set(cfg, kv.first, kv.second, nullptr, 0);
  return cfg;
}

TEST(ProcPool, PuddlesAndTheirArguments) {
  // FLOWRUNJOB has no keys of its own, which shows that a name in POOLING/POOLS is enough to make
  // a puddle. A maximum of 0 is the lowest count accepted.
  vqb_cfg* cfg = options_of({{"POOLING/POOLS", "APISVC FLOWRUNSVC FLOWRUNJOB"},
                             {"POOLING/FLOWRUNSVC/MAXIMUM_PROCESSES", "0"},
                             {"POOLING/APISVC/EXE_NAME", "vqwapi"}});
  pp_pool* pool = nullptr;
  char err[256];
  ASSERT_EQ(pp_pool_create(cfg, nullptr, &pool, err, sizeof err), 0) << err;
  EXPECT_EQ(pp_pool_puddle_count(pool), 3u);
  EXPECT_EQ(pp_puddle_add_args(pool, "FLOWRUNSVC", "-OPTIONS", "BASE/REPOS_FILE_ROOT=/v", err, sizeof err), 0);
  EXPECT_EQ(pp_puddle_add_args(pool, "FLOWRUNSVC", "-CFG", "service.cfg", err, sizeof err), 0);
  EXPECT_EQ(pp_puddle_add_args(pool, "NOSUCH", "-CFG", "x", err, sizeof err), -1);
  EXPECT_STREQ(err, "unknown puddle 'NOSUCH'");
  // The two calls for FLOWRUNSVC come back in call order, each option followed by its value. The
  // refused call for NOSUCH leaves no trace in them.
  char args[256];
  ASSERT_EQ(pp_puddle_args(pool, "FLOWRUNSVC", args, sizeof args), 0);
  EXPECT_STREQ(args, "-OPTIONS BASE/REPOS_FILE_ROOT=/v -CFG service.cfg");
  // A known puddle without arguments succeeds with an empty text; -1 is kept for an unknown
  // puddle.
  ASSERT_EQ(pp_puddle_args(pool, "FLOWRUNJOB", args, sizeof args), 0);
  EXPECT_STREQ(args, "");
  pp_pool_destroy(pool);
  vqb_cfg_free(cfg);
}

TEST(ProcPool, WrongOptionsMakeNoPool) {
  // Each row pairs the option keys with the whole error text. The texts are compared exactly, so a
  // reworded message in pp_pool_create has to be changed here too.
  struct {
    std::vector<std::pair<const char*, const char*>> keys;
    const char* err;
  } cases[] = {
      {{}, "POOLING/POOLS names no puddles"},
      {{{"POOLING/POOLS", "A B A"}}, "puddle A is named twice"},
      {{{"POOLING/POOLS", "A B-2"}}, "'B-2' is not a puddle name"},
      {{{"POOLING/POOLS", "A"}, {"POOLING/A/MAXIMUM_PROCESSES", "many"}},
       "POOLING/A/MAXIMUM_PROCESSES must be a count of processes, not 'many'"},
      {{{"POOLING/POOLS", "A"}, {"POOLING/A/MINIMUM_PROCESSES", "-1"}},
       "POOLING/A/MINIMUM_PROCESSES must be a count of processes, not '-1'"},
      {{{"POOLING/POOLS", "A"}, {"POOLING/A/EXE_NAME", "../bin/sh"}},
       "POOLING/A/EXE_NAME must be a program name, not '../bin/sh'"},
  };
  for (const auto& c : cases) {
    vqb_cfg* cfg = options_of(c.keys);
    // A non-null start value that is never dereferenced: the null check below passes only if the
    // failing call itself clears the pointer.
    pp_pool* pool = reinterpret_cast<pp_pool*>(1);
    char err[256];
    EXPECT_EQ(pp_pool_create(cfg, nullptr, &pool, err, sizeof err), -1);
    EXPECT_EQ(pool, nullptr);
    EXPECT_STREQ(err, c.err);
    vqb_cfg_free(cfg);
  }
}

TEST(ProcPool, ProcessPoolWithoutConfigurationIsEmptyAndCounted) {
  vqb_cfg* options = vqbGetConfigOptions();
  // The option table is shared by the whole process, so the key is removed first in case something
  // set it earlier.
  vqb_cfg_unset(options, "POOLING/POOLS");
  VQPool* first = vqppGetProcessPool();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(pp_pool_puddle_count(first->pool()), 0u);
  VQPool* second = vqppGetProcessPool();
  EXPECT_EQ(second, first);
  // References so far: first 1, second 2, handed 3. The two releases below bring the count back to
  // 1, so the pool lives on.
  VQPool* handed = first->handOut();
  EXPECT_EQ(handed, first);
  handed->release();
  second->release();
  /* Still held once: the same pool. */
  VQPool* again = vqppGetProcessPool();
  EXPECT_EQ(again, first);
  again->release();
  // The count goes from 1 to 0 here. Without this release the next call would return the same
  // empty pool and ignore the new option.
  first->release();

  /* The last reference given back: the next call reads the options anew. */
  ASSERT_EQ(vqb_cfg_set(options, "POOLING/POOLS", "APISVC FLOWRUNJOB", nullptr, 0), 0);
  VQPool* configured = vqppGetProcessPool();
  ASSERT_NE(configured, nullptr);
  EXPECT_EQ(pp_pool_puddle_count(configured->pool()), 2u);
  // Must come before the malformed value is tried, since a pool still held would be returned
  // instead of null.
  configured->release();

  /* Malformed options give no pool. */
  ASSERT_EQ(vqb_cfg_set(options, "POOLING/POOLS", "A B-2", nullptr, 0), 0);
  EXPECT_EQ(vqppGetProcessPool(), nullptr);
  vqb_cfg_unset(options, "POOLING/POOLS");
}

TEST(ProcPool, PoolsOfTheirOwnFollowTheOptions) {
  vqb_cfg* options = vqbGetConfigOptions();
  vqb_cfg_unset(options, "POOLING/POOLS");
  VqbString error;
  // Here missing puddles are an error, while vqppGetProcessPool answers the same options with an
  // empty pool.
  EXPECT_EQ(vqppCreateProcessPool(nullptr, &error), nullptr);
  EXPECT_EQ(error.str(), "The process pool cannot be made: POOLING/POOLS names no puddles");
  vqb_cfg_set(options, "POOLING/POOLS", "FLOWRUNJOB", nullptr, 0);
  vqb_cfg_set(options, "POOLING/PROGRAM_DIR", "/nonexistent/bin", nullptr, 0);
  VQPool* a = vqppCreateProcessPool(nullptr, &error);
  VQPool* b = vqppCreateProcessPool(nullptr, &error);
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_NE(a, b) << "a new pool per call";
  EXPECT_EQ(pp_pool_puddle_count(a->pool()), 1u);
  VQPool* shared = vqppGetProcessPool();
  EXPECT_NE(shared, a) << "the process's own pool stays apart";
  shared->release();
  /* The runner program is looked for in POOLING/PROGRAM_DIR. */
  jp_job* job = jp_create(nullptr);
  // Making the pool succeeded although the directory does not exist; the failure appears only when
  // a runner is to be started.
  EXPECT_FALSE(a->supply(job, &error, 0));
  EXPECT_NE(error.str().find("/nonexistent/bin"), std::string::npos) << error.str();
  jp_release(job);
  // Raises the count of a to 2, hence its two releases below against one for b.
  EXPECT_EQ(a->handOut(), a);
  a->release();
  a->release();
  b->release();
  // Leaves the shared option table without this test's keys for whatever runs next in the process.
  vqb_cfg_unset(options, "POOLING/POOLS");
  vqb_cfg_unset(options, "POOLING/PROGRAM_DIR");
}

}  // namespace
