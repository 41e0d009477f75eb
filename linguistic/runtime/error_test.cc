// Failure reports, protected calls and the tool runner, with one test tool
// main for each way a tool can end.
#include <gtest/gtest.h>
#include <string.h>

#include <string>

#include "containers.h"
#include "p_error.h"
#include "p_track.h"
#include "runtime_fixture.h"

namespace {

using Errors = Runtime;

// The standard files lie in the instance's table under bracketed names, and key must be one of
// these. The result is a copy that later writes leave alone.
std::string std_file(const char* key) {
  vfile* f = (vfile*)search_htab(p_instance(), key);
  return std::string(f->data, f->size);
}

// The entry is an array of P_SLOT_COUNT open streams: 0 is standard input, 1 standard output, and
// streams a tool opens itself come from 3 on.
vstream** slots() { return (vstream**)search_htab(p_instance(), "<instances>"); }

uint32_t live_blocks_of_this_thread() {
  return track_live_count(p_thread_id());
}

/* ---- the test tools ---------------------------------------------------- */

// Copies its standard input to its standard output, upper-cased, after a
// line naming its first argument.
int tool_echo(int argc, char** argv) {
  p_printf("tool %s (%d)\n", argc > 1 ? argv[1] : "-", argc);
  char buf[64];
  size_t n;
  while ((n = p_fread(buf, 1, sizeof buf, p_stdin())) > 0) {
    for (size_t i = 0; i < n; i++) p_fputc(buf[i] >= 'a' && buf[i] <= 'z' ? buf[i] - 32 : buf[i], p_stdout());
  }
  return 0;
}

int tool_fails(int, char**) { return 1; }

// Under the default callback the report jumps out, so the second p_printf and the return are not
// reached.
int tool_reports_error(int, char**) {
  p_printf("partial output\n");
  p_reportf(P_ERROR, "bad argument %s", "-x");
  p_printf("never written\n");
  return 0;
}

// Allocates, opens a file and leaves it open, then reports a fatal kind.
int tool_allocates_and_throws(int, char**) {
  for (int i = 0; i < 50; i++) p_alloc(100);
  vstream* side = p_fopen("side file", "w");
  p_fputs("left open", side);
  p_printf("before the throw\n");
  p_throw();
}

/* ---- reports ----------------------------------------------------------- */

int report_kind(void* kind) {
  // The 7 comes back only when p_catch returns; a jump shows as -302 from p_protected_call.
  p_catch(*(uint32_t*)kind, "the text");
  return 7;
}

TEST_F(Errors, DefaultCallbackWritesEachKindToStandardError) {
  struct {
    uint32_t kind;
    int result;
    const char* written;
  } cases[] = {
      {0, -302, "ERROR: the text\n"},
      {1, 7, "WARNING: the text\n"},
      {2, -302, "MEMORY LIMIT\n"},
      {4, 7, "MESSAGE: the text\n"},
      {3, 7, "p_catch(): unrecognized exception code (3)\n"},
  };
  std::string expected;
  // Standard error grows from case to case, so expected grows with it and is compared whole. Kinds
  // 0 and 2 end the call; the others, the unrecognized 3 among them, let it go on.
  for (auto& c : cases) {
    EXPECT_EQ(p_protected_call(report_kind, &c.kind), c.result) << c.kind;
    expected += c.written;
    EXPECT_EQ(std_file("<stderr>"), expected);
  }
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
}

TEST_F(Errors, AReplacedCallbackGetsTheReportsAndTheCallerGoesOn) {
  // A lambda passed as a plain function pointer cannot capture, so the text it collects is static
  // and must be cleared before use.
  static std::string got;
  got.clear();
  p_set_error_callback([](uint32_t kind, const char* text) { got += std::to_string(kind) + ":" + text; });
  EXPECT_NE(p_error_callback(), p_catch);
  p_reportf(P_ERROR, "number %d", 5);  // no protected call needed: nothing jumps
  EXPECT_EQ(got, "0:number 5");
  p_set_error_callback(nullptr);
  EXPECT_EQ(p_error_callback(), p_catch);
}

TEST_F(Errors, JumpBuffersStackAndTheNewestCatches) {
  p_jmpbuf outer = {0}, inner = {0};
  EXPECT_EQ(p_set_jmpbuf(&outer), 0);
  EXPECT_EQ(p_set_jmpbuf(&inner), 0);
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), &inner);
  bool caught = false;
  try {
    // The throw writes -302 into the newest buffer but does not take that buffer off; the
    // p_set_jmpbuf(nullptr) calls below do, inner first.
    p_throw();
  } catch (const p_unwind& u) {
    caught = u.value == -302;
  }
  EXPECT_TRUE(caught);
  EXPECT_EQ(inner.value, -302);
  EXPECT_EQ(outer.value, 0);
  EXPECT_EQ(p_set_jmpbuf(nullptr), 0);
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), &outer);
  EXPECT_EQ(p_set_jmpbuf(nullptr), 0);
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
}

// A death test runs its statement in a child process, so the run time set up there does not exist
// in the parent.
TEST(ErrorsDeath, ThrowOutsideAnyProtectedCallAborts) {
  EXPECT_DEATH(
      {
        vqpm_speller_subsystem_init();
        p_throw();
      },
      "");
  EXPECT_DEATH(p_throw(), "");  // no run time at all
  EXPECT_DEATH(
      {
        vqpm_speller_subsystem_init();
        p_reportf(P_ERROR, "fatal");
      },
      "");
}

// Without the fixture the thread has no instance, and both calls give -201.
TEST(ErrorsNoRuntime, JumpBufferNeedsAnInstance) {
  p_jmpbuf b = {0};
  EXPECT_EQ(p_set_jmpbuf(&b), -201);
  EXPECT_EQ(p_run_main(tool_echo, 1, nullptr, nullptr, nullptr), -201);
}

/* ---- the tool runner --------------------------------------------------- */

TEST_F(Errors, ToolReadsItsInputAndDeliversItsOutput) {
  put_file("in", "some text");
  // The old content has 27 bytes and the new one 24, so a file not emptied first would keep 3 old
  // bytes at its end.
  put_file("out", "an older and longer content");  // a name that exists already
  vstream* stdin_before = slots()[0];
  vstream* stdout_before = slots()[1];
  char arg0[] = "echo", arg1[] = "first";
  char* argv[] = {arg0, arg1, nullptr};
  EXPECT_EQ(p_run_main(tool_echo, 2, argv, "in", "out"), 0);
  EXPECT_EQ(file_text("out"), "tool first (2)\nSOME TEXT");
  EXPECT_EQ(file_text("in"), "some text");  // the input stays
  EXPECT_EQ(slots()[0], stdin_before);
  EXPECT_EQ(slots()[1], stdout_before);
  for (int i = 3; i < P_SLOT_COUNT; i++) EXPECT_EQ(slots()[i], nullptr) << i;
  EXPECT_EQ(p_stdout()->file->size, 0u);  // nothing went to the thread's own output
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
  // Only the files the test made are left: no temporary output file.
  htab_iter* it = iter_htab(p_instance());
  int entries = 0;
  for (htab_entry* e = it->entry; e; e = next_iter_htab(it)) entries++;
  free(it);
  EXPECT_EQ(entries, 6);  // <instances>, three standard files, in, out
}

// A nonzero return from the tool becomes -302, and the output file is still created, with size 0.
TEST_F(Errors, ToolThatFailsGivesAnEmptyOutputFile) {
  EXPECT_EQ(p_run_main(tool_fails, 0, nullptr, nullptr, "out"), -302);
  vstream* out = p_fopen("out", "r");
  ASSERT_NE(out, nullptr);
  EXPECT_EQ(out->file->size, 0u);
}

TEST_F(Errors, ToolReportingAnErrorGivesItsPartialOutputAndTheMessage) {
  // This line must survive the run: the report is added to the thread's own standard error, which
  // the runner does not replace.
  p_fputs("earlier line\n", p_stderr());
  vstream* stdin_before = slots()[0];
  vstream* stdout_before = slots()[1];
  put_file("in", "x");
  EXPECT_EQ(p_run_main(tool_reports_error, 0, nullptr, "in", "out"), -302);
  std::string err = std_file("<stderr>");
  const std::string tail = "ERROR: bad argument -x\n";
  ASSERT_GE(err.size(), tail.size());
  EXPECT_EQ(err.substr(err.size() - tail.size()), tail);
  EXPECT_EQ(err, "earlier line\n" + tail);
  EXPECT_EQ(file_text("out"), "partial output\n");
  EXPECT_EQ(slots()[0], stdin_before);
  EXPECT_EQ(slots()[1], stdout_before);
}

TEST_F(Errors, MissingInputChangesNothing) {
  vstream* before[P_SLOT_COUNT];
  // The copy of the slots shows that a missing input is found before any stream is changed or the
  // output file created.
  memcpy(before, slots(), sizeof before);
  EXPECT_EQ(p_run_main(tool_echo, 0, nullptr, "no such file", "out"), -201);
  EXPECT_EQ(memcmp(before, slots(), sizeof before), 0);
  EXPECT_EQ(p_fopen("out", "r"), nullptr);
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
  // A name in the table that is not a file is refused like a missing one.
  EXPECT_EQ(p_run_main(tool_echo, 0, nullptr, "<instances>", nullptr), -201);
}

TEST_F(Errors, OutputThatCannotBeOpenedGives301) {
  // The jump buffer is kept in the table under this name during the run, so it cannot be opened as
  // a file. The result differs from the -201 of a missing input.
  EXPECT_EQ(p_run_main(tool_echo, 0, nullptr, nullptr, "<jmpbuf>"), -301);
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
}

TEST_F(Errors, EveryRunFreesTheThreadsTrackedBlocks) {
  void* orphan = p_alloc(10);
  // Orphaning takes the first block out of the thread's count, so of two allocations one is
  // counted as live.
  track_orphan_thread();
  p_alloc(20);  // the caller's own, not orphaned: goes too
  ASSERT_EQ(live_blocks_of_this_thread(), 1u);

  EXPECT_EQ(p_run_main(tool_allocates_and_throws, 0, nullptr, nullptr, "out"), -302);
  EXPECT_EQ(live_blocks_of_this_thread(), 0u);
  // The header lies just before the block's data. Its slot still points back to it, so the run did
  // not free the orphan.
  EXPECT_EQ(track_stripe_of_thread()->blocks[((track_header*)orphan - 1)->slot], (track_header*)orphan - 1);
  EXPECT_EQ(file_text("out"), "before the throw\n");
  // The side file the tool left open keeps its handle until the instance ends.
  int open_slots = 0;
  for (int i = 3; i < P_SLOT_COUNT; i++)
    if (slots()[i] != nullptr) {
      open_slots++;
      EXPECT_EQ(std::string(slots()[i]->file->data, slots()[i]->file->size), "left open");
    }
  EXPECT_EQ(open_slots, 1);
  EXPECT_EQ(file_text("side file"), "left open");

  // A run also frees what the caller allocated before it, even on success. A p_alloc pointer must
  // not be used after p_run_main unless its block was orphaned.
  p_alloc(30);
  EXPECT_EQ(p_run_main(tool_echo, 0, nullptr, nullptr, nullptr), 0);  // both names NULL
  EXPECT_EQ(live_blocks_of_this_thread(), 0u);
  EXPECT_EQ(std::string(p_stdout()->file->data, p_stdout()->file->size), "tool - (0)\n");
  p_free(orphan);
}

int nested_run(void* out) {
  Runtime::put_file_for_tests("in", "nested");
  int rc = p_run_main(tool_echo, 0, nullptr, "in", "out");
  *(int*)out = rc;
  // This reaches the outer call only if the inner run put the outer jump buffer back.
  p_reportf(P_ERROR, "after the nested run");  // still caught by the outer call
  return 0;
}

TEST_F(Errors, RunMainNestsInsideAnotherProtectedCall) {
  int inner = 99;
  EXPECT_EQ(p_protected_call(nested_run, &inner), -302);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(file_text("out"), "tool - (0)\nNESTED");
  EXPECT_EQ(search_htab(p_instance(), "<jmpbuf>"), nullptr);
}

TEST_F(Errors, ToolsRunInSeveralThreadsAtOnce) {
  std::thread threads[4];
  int results[4];
  std::string outputs[4];
  // Each thread has its own instance, so the names in and out do not clash. i is captured by value
  // because the loop changes it, and each thread writes only its own array elements, which are
  // read after the joins.
  for (int i = 0; i < 4; i++)
    threads[i] = std::thread([&, i] {
      std::string text = "thread " + std::to_string(i);
      put_file("in", text);
      results[i] = p_run_main(tool_echo, 0, nullptr, "in", "out");
      outputs[i] = file_text("out");
      p_end_thread();
    });
  for (auto& t : threads) t.join();
  for (int i = 0; i < 4; i++) {
    EXPECT_EQ(results[i], 0);
    EXPECT_EQ(outputs[i], "tool - (0)\nTHREAD " + std::to_string(i));
  }
}

}  // namespace
