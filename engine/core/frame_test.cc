// The public-call frame: order of its checks, what each failure records and
// traces, nesting depth, and the shared lock at the outermost level.
#include <gtest/gtest.h>

#include <string>

#include "basecore.h"
#include "vq_test_env.h"
#include "vqi_error.h"
#include "vqi_frame.h"
#include "vqi_mrl.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

// Exercises the frame through small exports of its own, whose vqx_ bodies do next to nothing, so
// an unexpected result points at the vq_ wrapper around them. The bodies return a fixed code, play
// back a chosen code with a chosen number of records, or report the handle's counters from inside
// a call. Most tests use the fixture's handle h_, whose error list and counters carry over between
// the calls of one test, so the order of calls matters there.
static const char VQ_MODULE[] = "frametest";

// Test exports, expanded from rows exactly like the export table's.
static int vqx_t_edit_only(vq_session*) { return 0; }
static int vqx_t_runtime_only(vq_session*) { return 0; }
static int vqx_t_two_ptrs(vq_session*, const char*, const char*) { return 0; }
static int vqx_t_result(vq_session* h, int32_t code, uint32_t record_own);
// Declared ahead of the export rows because the body calls vq_t_nested, the wrapper its own row
// defines.
static int vqx_t_nested(vq_session* h, uint32_t levels, uint32_t* deepest);
static int vqx_t_write_lock(vq_session* h, uint32_t* read_depth_inside);

// In the rows below, N marks a pointer the frame checks for null and _ an argument passed on
// unchecked, so vq_t_nested must be given a valid deepest.
VQI_DEFINE_EXPORT(t_edit_only, VQ_MODE_EDIT, 1, VQ_FRAME_PLAIN)
VQI_DEFINE_EXPORT(t_runtime_only, VQ_MODE_RUNTIME, 1, VQ_FRAME_PLAIN)
VQI_DEFINE_EXPORT(t_two_ptrs, VQ_MODE_ANY, 1, VQ_FRAME_PLAIN, (N, const char*, first), (N, const char*, second))
VQI_DEFINE_EXPORT(t_result, VQ_MODE_ANY, 1, VQ_FRAME_PLAIN, (_, int32_t, code), (_, uint32_t, record_own))
VQI_DEFINE_EXPORT(t_nested, VQ_MODE_ANY, 1, VQ_FRAME_PLAIN, (_, uint32_t, levels), (_, uint32_t*, deepest))
VQI_DEFINE_EXPORT(t_write_lock, VQ_MODE_ANY, 1, VQ_FRAME_PLAIN, (N, uint32_t*, read_depth_inside))

static int vqx_t_result(vq_session* h, int32_t code, uint32_t record_own) {
  // With record_own 0 the body leaves recording to the frame; 1 records "first", 2 records "first"
  // and then "second", so the text tells which record was read.
  for (uint32_t i = 0; i < record_own; i++) VQI_ERROR(h, code, VQ_MSG_NULL_ARG, i == 0 ? "first" : "second");
  return code;
}

static int vqx_t_nested(vq_session* h, uint32_t levels, uint32_t* deepest) {
  if (h->depth > *deepest) *deepest = h->depth;
  // Recursion goes through the public wrapper, so each level enters the frame again. The innermost
  // level returns the count of shared holds, and a refused call's negative code travels back up
  // unchanged.
  return levels == 0 ? (int)h->read_depth : vq_t_nested(h, levels - 1, deepest);
}

static int vqx_t_write_lock(vq_session* h, uint32_t* read_depth_inside) {
  // Acquires repeat to show that write holds are counted; read_depth is sampled after the last
  // release, while the frame is still active.
  for (int i = 0; i < 3; i++) vqi_mrl_write_lock_acquire(h, h->mrl);
  for (int i = 0; i < 3; i++) vqi_mrl_write_lock_release(h, h->mrl);
  *read_depth_inside = h->read_depth;
  return h->write_depth == 0 ? 0 : -1;
}

using Frame = vqtest::HandleFixture;

TEST_F(Frame, NullHandle) {
  // The body would have returned -704, so -100 shows it was not reached.
  EXPECT_EQ(-100, vq_t_result(nullptr, -704, 0));
  EXPECT_EQ(-100, vq_session_encoding_get(nullptr, nullptr));
}

TEST_F(Frame, ModeChecksRecordNothing) {
  // The body returns 0, so -501 can only come from the frame.
  EXPECT_EQ(-501, vq_t_edit_only(h_));
  EXPECT_EQ(0u, vqtest::error_count(h_));
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(0, e.code);
  EXPECT_EQ("No error info available", e.text);
  EXPECT_EQ(0, vq_t_runtime_only(h_));

  dir_.write("bin/libtamsl98.so", "");
  EnvGuard exec("VQEXEC_HOME", dir_.path().c_str());
  Session edit;
  ASSERT_EQ(0, vq_init_edit_mode(edit.out(), nullptr));
  EXPECT_EQ(-500, vq_t_runtime_only(edit));
  EXPECT_EQ(0, vq_t_edit_only(edit));
  EXPECT_EQ(0u, vqtest::error_count(edit));
}

TEST_F(Frame, FirstNullArgumentOnly) {
  EXPECT_EQ(-802, vq_t_two_ptrs(h_, nullptr, nullptr));
  // Both pointers are null, yet one record is expected: checking stops at the first bad argument
  // in row order.
  EXPECT_EQ(1u, vqtest::error_count(h_));
  EXPECT_EQ("'first' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-802, vq_t_two_ptrs(h_, "x", nullptr));
  EXPECT_EQ("'second' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(0, vq_t_two_ptrs(h_, "x", "y"));
  // A successful call also empties the list that the failed call before it left.
  EXPECT_EQ(0u, vqtest::error_count(h_));
  EXPECT_EQ(0u, h_.get()->depth);
}

TEST_F(Frame, RecordingOfResults) {
  // A back end's own record stays the only one.
  EXPECT_EQ(-704, vq_t_result(h_, -704, 1));
  EXPECT_EQ(1u, vqtest::error_count(h_));
  EXPECT_EQ("first", vqtest::last_error(h_).text);

  // Two records: the last is reported, index 0 is the first.
  EXPECT_EQ(-704, vq_t_result(h_, -704, 2));
  EXPECT_EQ(2u, vqtest::error_count(h_));
  EXPECT_EQ("second", vqtest::last_error(h_).text);
  int32_t code = 0;
  char text[VQ_NAME_TEXT_SIZE];
  EXPECT_EQ(0, vq_error_info_get_by_index(h_, 0, &code, text));
  EXPECT_STREQ("first", text);
  // With two records the valid indexes are 0 and 1. The failing call also resets its outputs, so
  // code goes from -704 back to 0 and text to empty.
  EXPECT_EQ(-800, vq_error_info_get_by_index(h_, 2, &code, text));
  EXPECT_EQ(0, code);
  EXPECT_STREQ("", text);

  // Unrecorded failures get their table message.
  struct {
    int code;
    int message;
  } table[] = {{-704, 1521}, {-605, 1530}, {-802, 1527}, {-10000, 1529}};
  for (auto& row : table) {
    EXPECT_EQ(row.code, vq_t_result(h_, row.code, 0));
    // The count stays 1 across the rows because each outermost call starts with an empty list.
    ASSERT_EQ(1u, vqtest::error_count(h_));
    EXPECT_EQ(row.message, vqi_error_msg_id_get(h_, row.code));
    vqtest::LastError e = vqtest::last_error(h_);
    EXPECT_EQ(row.code, e.code);
    EXPECT_NE("No error info available", e.text) << row.code;
  }

  // Warnings pass through and record nothing.
  EXPECT_EQ(116, vq_t_result(h_, 116, 0));
  EXPECT_EQ(0u, vqtest::error_count(h_));

  // The encoding calls keep the previous call's errors.
  EXPECT_EQ(-704, vq_t_result(h_, -704, 0));
  uint32_t enc = 9;
  EXPECT_EQ(0, vq_session_encoding_get(h_, &enc));
  EXPECT_EQ(1u, vqtest::error_count(h_));
  EXPECT_EQ(-704, vqtest::last_error(h_).code);

  // With VQ_OPT_NO_ERRORS nothing is recorded.
  vq_options_set(h_, VQ_OPT_NO_ERRORS);
  // The body does try to record here (record_own is 1), so the option has to silence VQI_ERROR as
  // well as the frame's own record.
  EXPECT_EQ(-704, vq_t_result(h_, -704, 1));
  EXPECT_EQ(0u, vqtest::error_count(h_));
}

TEST_F(Frame, NestingDepth) {
  uint32_t deepest = 0;
  // 256 nested calls run; the shared lock was taken once, counted 256 times.
  EXPECT_EQ(256, vq_t_nested(h_, 255, &deepest));
  EXPECT_EQ(256u, deepest);
  EXPECT_EQ(0u, h_.get()->depth);
  EXPECT_EQ(0u, h_.get()->read_depth);
  // The 257th gives -601 to its caller, and every level is left again.
  deepest = 0;
  // Levels 256 asks for 257 calls; the last is refused before its body runs, so deepest stays at
  // 256.
  EXPECT_EQ(-601, vq_t_nested(h_, 256, &deepest));
  EXPECT_EQ(256u, deepest);
  EXPECT_EQ(0u, h_.get()->depth);
  EXPECT_EQ(0u, h_.get()->read_depth);
  // A fresh call counts one hold again, so the refused chain left nothing behind.
  EXPECT_EQ(1, vq_t_nested(h_, 0, &deepest));
}

TEST_F(Frame, WriteLockInsideSharedCall) {
  uint32_t inside = 0;
  EXPECT_EQ(0, vq_t_write_lock(h_, &inside));
  // The 1 is the frame's own shared hold, still counted after the write lock has come and gone.
  EXPECT_EQ(1u, inside);
  EXPECT_EQ(0u, h_.get()->read_depth);
}

TEST_F(Frame, NoLockingNeverTakesTheLock) {
  vq_options_set(h_, VQ_OPT_NO_LOCKING);
  uint64_t before = vqLockGetCount();
  uint32_t inside = 0, deepest = 0;
  EXPECT_EQ(0, vq_t_write_lock(h_, &inside));
  // Nine further levels plus the outer call give 10: holds are still counted although no lock is
  // taken.
  EXPECT_EQ(10, vq_t_nested(h_, 9, &deepest));
  EXPECT_EQ(before, vqLockGetCount());
  EXPECT_EQ(0u, h_.get()->read_depth);
  EXPECT_EQ(0u, h_.get()->write_depth);
}

TEST_F(Frame, ReleaseWithoutHoldIsWrongState) {
  // These internal calls bypass the frame, so nothing is held; the refused releases must leave the
  // counter at 0.
  EXPECT_EQ(-603, vqi_mrl_read_lock_release(h_, h_.get()->mrl));
  EXPECT_EQ(-603, vqi_mrl_write_lock_release(h_, h_.get()->mrl));
  EXPECT_EQ(0u, h_.get()->read_depth);
}

TEST(FrameTrace, NullCheckWritesEntryWithoutExit) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string trace = dir.sub("trace.txt");
  // The trace variables are set before the session is initialised, and the session's scope closes
  // before the file is read.
  EnvGuard file("TAMSEL_TRACE_FILE", trace.c_str());
  EnvGuard options("TAMSEL_TRACE_OPTIONS", "1");
  EnvGuard modules("TAMSEL_TRACE_MODULES", "tmapi");
  {
    Session h;
    ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
    vq_t_two_ptrs(h, nullptr, "x");
    vq_t_result(h, -704, 0);
  }
  std::string text = vqtest::read_file(trace);
  EXPECT_NE(std::string::npos, text.find("vqx_t_two_ptrs: API Entry\n"));
  // The null check comes after the entry line and returns ahead of the exit line, whereas a body
  // that ran and failed, as below, does log its exit with the code.
  EXPECT_EQ(std::string::npos, text.find("vqx_t_two_ptrs: API Exit"));
  EXPECT_NE(std::string::npos, text.find("vqx_t_result: API Exit, rc=-704\n"));
  EXPECT_NE(std::string::npos, text.find("[m=tmapi, h="));
}
