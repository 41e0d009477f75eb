/*
** What the job-model tests share: a temporary BASE/TEMP for the work-table
** stores that every job and execution makes, and a job made and
** initialised without an engine, released when the test ends.
*/
#ifndef WORKFLOW_TESTING_JOB_FIXTURE_H
#define WORKFLOW_TESTING_JOB_FIXTURE_H

#include <stdlib.h>

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "cfgfile.h"
#include "impl_we_job.h"
#include "tempdir_testing.h"

class JobFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    home = tmp_.path();
    ASSERT_EQ(vqb_cfg_set(vqbGetConfigOptions(), "BASE/TEMP", home.c_str(), nullptr, 0), 0);
    job = newJob();
    ASSERT_NE(job, nullptr);
  }
  void TearDown() override {
    if (job != nullptr) job->release();
    vqb_cfg_unset(vqbGetConfigOptions(), "BASE/TEMP");
  }
  /* A new initialised job without engine; the caller releases it. */
  static WEJobImpl* newJob() {
    auto* made = new WEJobImpl();
    WECallCtx ctx;
    if (!made->init(&ctx, nullptr)) {
      delete made;
      return nullptr;
    }
    return made;
  }
  /* A node of the job, made with its id. */
  WEJobNodeImpl* node(const char* type, const char* id) {
    WECallCtx ctx;
    WEJobNodeImpl* made = job->createNode(&ctx, type, id);
    EXPECT_NE(made, nullptr) << ctx.message.c_str();
    return made;
  }
  /* The catalogue text of a message, for comparing with a context. */
  static std::string message(int number, const char* argument = nullptr);

  vqtest::TempDir tmp_{"wfjob"};
  std::string home;
  WEJobImpl* job = nullptr;
  WECallCtx ctx;
};

#include "wfcall.h"

inline std::string JobFixture::message(int number, const char* argument) {
  WECallCtx expected;
  if (argument) wf_message(&expected, __FILE__, __LINE__, number, argument);
  else wf_message(&expected, __FILE__, __LINE__, number);
  return expected.message.str();
}

#endif /* WORKFLOW_TESTING_JOB_FIXTURE_H */
