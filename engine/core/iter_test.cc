// Iterators and name filters through their exports: driving a scan, a
// failed scan, reset and destroy with the maker's callbacks, the readers
// that run the shorter frame (also 256 calls deep), and filters in include
// and exclude mode with their failures.
#include <gtest/gtest.h>

#include <string>

#include "vq_test_env.h"
#include "vqi_frame.h"
#include "vqi_iter.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

// A scan over `count` elements that fails with -404 when it reaches
// `fail_at`, with callbacks that count their calls.
struct CountScan {
  // The head has to stay the first member: the callbacks receive a vq_iterator* and cast it back
  // to CountScan*, which works only while both share one address.
  vq_iterator head;
  int32_t count;
  // Compared with the position a step is about to take, which is 0 or more in a scan that starts
  // at -1, so make_scan's default of -1 means no failure.
  int32_t fail_at;
  int free_rc;
  int reset_rc;
  int frees;
  int resets;
  // Counts the step that finds the end too, so a full scan over 3 elements leaves 4 here.
  int steps;
  uint32_t reset_flags;
  uint32_t depth_seen;
  uint32_t read_depth_seen;
};

// Moves one element on. With count 3 the position goes -1, 0, 1, 2; the fourth call computes 3,
// sets end and returns with the position still at 2. The handle's depths are copied on each call
// so that a test can see which frame the reader ran in.
void scan_next(vq_session* h, vq_iterator* it) {
  CountScan* scan = reinterpret_cast<CountScan*>(it);
  scan->steps++;
  scan->depth_seen = h->depth;
  scan->read_depth_seen = h->read_depth;
  int32_t next = it->position + 1;
  if (next >= scan->count) {
    it->end = 1;
    return;
  }
  it->position = next;
  // The position moves onto the failing element as well, so hiding it from the caller is left to
  // vq_iterator_at.
  it->result = next == scan->fail_at ? -404 : 0;
}

// Gives no memory back itself; it only counts and answers. The count goes up before the result is
// returned, so a refused free is counted too.
int scan_free(vq_session*, vq_iterator* it) {
  CountScan* scan = reinterpret_cast<CountScan*>(it);
  scan->frees++;
  return scan->free_rc;
}

// Leaves position, result and end alone on purpose of the check: whatever a test finds restored
// afterwards was restored by vq_iterator_reset, not by this callback.
int scan_reset(vq_session* h, vq_iterator* it, uint32_t flags) {
  CountScan* scan = reinterpret_cast<CountScan*>(it);
  scan->resets++;
  scan->reset_flags = flags;
  scan->read_depth_seen = h->read_depth;
  return scan->reset_rc;
}

// Makes a scan through the makers' operation.
CountScan* make_scan(vq_session* h, int32_t count, int32_t fail_at = -1) {
  // Only the two limits and two callbacks are filled in below. The tests compare steps, frees and
  // resets with absolute numbers, so they rely on the bytes behind the head starting as zero. A
  // test that wants reset_fn sets it itself.
  vq_iterator* it = nullptr;
  EXPECT_EQ(0, vqi_iterator_create(h, sizeof(CountScan), &it));
  CountScan* scan = reinterpret_cast<CountScan*>(it);
  scan->count = count;
  scan->fail_at = fail_at;
  it->next_fn = scan_next;
  it->free_fn = scan_free;
  return scan;
}

vq_iterator* head(CountScan* scan) { return &scan->head; }

}  // namespace

// What a nested call observed at the deepest level.
struct DeepProbe {
  uint32_t depth_before, depth_after;
  int32_t at;
  int32_t error;
  uint32_t off;
  int rc;
};

// A test export that nests itself until 256 calls run on the handle, then
// reads the iterator.
static int vqx_t_iter_deep(vq_session* h, vq_iterator* iter, DeepProbe* probe);
VQI_DEFINE_EXPORT(t_iter_deep, VQ_MODE_ANY, 0, VQ_FRAME_PLAIN, (N, vq_iterator*, iter), (N, DeepProbe*, probe))
static int vqx_t_iter_deep(vq_session* h, vq_iterator* iter, DeepProbe* probe) {
  // The nested call goes through the export, not through this static body, because entering the
  // export is what raises h->depth. Calling the body directly would never reach the limit.
  if (h->depth < VQ_MAX_DEPTH) return vq_t_iter_deep(h, iter, probe);
  probe->depth_before = h->depth;
  // The step comes before the reads, so the values below belong to the element this call moved to.
  vq_iterator_next(h, iter);
  probe->at = vq_iterator_at(h, iter);
  probe->error = vq_iterator_error(h, iter);
  probe->off = vq_iterator_off(h, iter);
  probe->rc = vq_iterator_rc(h, iter);
  // Read after all five calls, so it also shows that the refused vq_iterator_rc left the depth as
  // it found it.
  probe->depth_after = h->depth;
  return 0;
}

using Iterator = vqtest::HandleFixture;
using Filter = vqtest::HandleFixture;

TEST_F(Iterator, FreshIteratorAndAFullScan) {
  CountScan* scan = make_scan(h_, 3);
  vq_iterator* it = head(scan);
  // A new iterator stands before its first element: at gives -1 although off is 0. A loop must
  // therefore call next once before it reads, as the one below does.
  EXPECT_EQ(-1, vq_iterator_at(h_, it));
  EXPECT_EQ(0, vq_iterator_error(h_, it));
  EXPECT_EQ(0u, vq_iterator_off(h_, it));
  EXPECT_EQ(0, vq_iterator_rc(h_, it));

  ASSERT_EQ(0, vq_iterator_reset(h_, it));
  std::string seen;
  for (vq_iterator_next(h_, it); !vq_iterator_off(h_, it); vq_iterator_next(h_, it))
    seen += std::to_string(vq_iterator_at(h_, it));
  EXPECT_EQ("012", seen);
  EXPECT_EQ(4, scan->steps);
  EXPECT_EQ(1u, scan->depth_seen);       // the reader entered one level
  EXPECT_EQ(0u, scan->read_depth_seen);  // and took no lock
  EXPECT_EQ(0, vq_iterator_error(h_, it));

  // Reset starts over.
  ASSERT_EQ(0, vq_iterator_reset(h_, it));
  // After the full scan the position was 2 and end was 1; both have to go back, or the next step
  // would compute 3 and finish at once.
  EXPECT_EQ(-1, vq_iterator_at(h_, it));
  EXPECT_EQ(0u, vq_iterator_off(h_, it));
  vq_iterator_next(h_, it);
  EXPECT_EQ(0, vq_iterator_at(h_, it));

  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
  EXPECT_EQ(0u, h_.get()->depth);
}

TEST_F(Iterator, FailedScanIsReportedByRcOnly) {
  CountScan* scan = make_scan(h_, 5, 1);
  vq_iterator* it = head(scan);
  vq_iterator_next(h_, it);
  EXPECT_EQ(0, vq_iterator_error(h_, it));
  vq_iterator_next(h_, it);
  // The stored position is 1 by now, but a failed scan answers -1, the same value as before the
  // first step. Only error or rc tells the two apart.
  EXPECT_EQ(-1, vq_iterator_at(h_, it));
  EXPECT_EQ(0u, vqtest::error_count(h_));

  EXPECT_EQ(-404, vq_iterator_rc(h_, it));
  EXPECT_EQ(1u, vqtest::error_count(h_));
  vqtest::LastError e = vqtest::last_error(h_);
  EXPECT_EQ(-404, e.code);
  EXPECT_EQ("The file was not found.", e.text);

  // The readers empty the list of the previous call and record nothing.
  EXPECT_EQ(1, vq_iterator_error(h_, it));
  EXPECT_EQ(0u, vqtest::error_count(h_));
  EXPECT_EQ(-404, vq_iterator_rc(h_, it));
  // A failure does not set end, so a loop that stops on off alone does not learn of it and has to
  // ask error or rc as well.
  EXPECT_EQ(0u, vq_iterator_off(h_, it));
  EXPECT_EQ(0u, vqtest::error_count(h_));

  // A reset clears the failure.
  EXPECT_EQ(0, vq_iterator_reset(h_, it));
  EXPECT_EQ(0, vq_iterator_error(h_, it));
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
}

TEST_F(Iterator, ResetRunsTheMakersReset) {
  CountScan* scan = make_scan(h_, 3);
  vq_iterator* it = head(scan);
  it->reset_fn = scan_reset;
  // Zero and positive results of the maker's reset come back with nothing recorded; a negative one
  // comes back and is recorded as one error.
  struct Case {
    int reset_rc;
    int expected;
    uint32_t errors;
  } cases[] = {{0, 0, 0}, {5, 5, 0}, {-603, -603, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.reset_rc);
    vq_iterator_next(h_, it);
    vq_iterator_next(h_, it);
    // Result and end are dirtied by hand, since two steps of a 3-element scan set neither. The
    // checks below then prove that the head is restored even when the maker's reset fails.
    it->result = -1;
    it->end = 1;
    scan->reset_rc = c.reset_rc;
    // 99 is a marker that the callback must overwrite; without it, a callback that never ran could
    // pass as having seen 0.
    scan->reset_flags = 99;
    scan->read_depth_seen = 99;
    EXPECT_EQ(c.expected, vq_iterator_reset(h_, it));
    EXPECT_EQ(c.errors, vqtest::error_count(h_));
    EXPECT_EQ(0u, scan->reset_flags);
    EXPECT_EQ(0u, scan->read_depth_seen);  // lock flag 0
    EXPECT_EQ(-1, it->position);
    EXPECT_EQ(0, it->result);
    EXPECT_EQ(0u, it->end);
  }
  EXPECT_EQ(3, scan->resets);
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
}

TEST_F(Iterator, DestroyKeepsTheIteratorWhenTheMakersFreeFails) {
  CountScan* scan = make_scan(h_, 3);
  vq_iterator* it = head(scan);
  vq_iterator_next(h_, it);
  scan->free_rc = -603;
  EXPECT_EQ(-603, vq_iterator_destroy(h_, it));
  EXPECT_EQ(-603, vqtest::last_error(h_).code);
  // Still there and unchanged.
  EXPECT_EQ(0, vq_iterator_at(h_, it));
  EXPECT_EQ(scan_next, it->next_fn);
  scan->free_rc = 0;
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));  // freed: the sanitizer sees no leak
}

TEST_F(Iterator, MakersOperations) {
  // A non-null start value shows that a failed create writes null to the output and does not just
  // leave it alone.
  vq_iterator* it = reinterpret_cast<vq_iterator*>(0x1);
  EXPECT_EQ(-802, vqi_iterator_create(h_, sizeof(vq_iterator) - 1, &it));
  EXPECT_EQ(nullptr, it);

  // A bare head without callbacks.
  ASSERT_EQ(0, vqi_iterator_create(h_, sizeof(vq_iterator), &it));
  EXPECT_EQ(-1, it->position);
  EXPECT_EQ(nullptr, it->next_fn);
  vq_iterator_next(h_, it);  // nothing to run
  EXPECT_EQ(0, vq_iterator_reset(h_, it));
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));

  // clear runs the maker's free and zeroes the head; a failing free changes nothing.
  CountScan* scan = make_scan(h_, 3);
  // The value 2 differs from both the 0 that clear writes and the -1 that init writes, so each
  // check below identifies which of them ran.
  scan->head.position = 2;
  scan->free_rc = -600;
  EXPECT_EQ(-600, vqi_iterator_clear(h_, head(scan)));
  EXPECT_EQ(2, scan->head.position);
  EXPECT_EQ(scan_free, scan->head.free_fn);
  scan->free_rc = 0;
  EXPECT_EQ(0, vqi_iterator_clear(h_, head(scan)));
  // One refused free and one that succeeded.
  EXPECT_EQ(2, scan->frees);
  EXPECT_EQ(0, scan->head.position);
  EXPECT_EQ(nullptr, scan->head.free_fn);
  EXPECT_EQ(nullptr, scan->head.next_fn);
  EXPECT_EQ(0, vqi_iterator_init(h_, head(scan)));
  EXPECT_EQ(-1, scan->head.position);
  // clear has removed free_fn and init does not bring it back, so this destroy releases the block
  // without calling scan_free again.
  EXPECT_EQ(0, vq_iterator_destroy(h_, head(scan)));
}

TEST_F(Iterator, NullHandleAndNullIterator) {
  CountScan* scan = make_scan(h_, 3);
  vq_iterator* it = head(scan);
  vq_iterator_next(h_, it);

  EXPECT_EQ(-100, vq_iterator_rc(nullptr, it));
  EXPECT_EQ(-100, vq_iterator_reset(nullptr, it));
  EXPECT_EQ(-100, vq_iterator_destroy(nullptr, it));
  // The readers without a handle: failed and finished, and no step runs.
  EXPECT_EQ(-1, vq_iterator_at(nullptr, it));
  EXPECT_EQ(1, vq_iterator_error(nullptr, it));
  EXPECT_EQ(1u, vq_iterator_off(nullptr, it));
  int steps = scan->steps;
  vq_iterator_next(nullptr, it);
  EXPECT_EQ(steps, scan->steps);

  // Without an iterator.
  EXPECT_EQ(-1, vq_iterator_at(h_, nullptr));
  EXPECT_EQ(1, vq_iterator_error(h_, nullptr));
  EXPECT_EQ(1u, vq_iterator_off(h_, nullptr));
  vq_iterator_next(h_, nullptr);
  EXPECT_EQ(0u, vqtest::error_count(h_));
  // All three calls run while the list is built, before the first pass of the loop. The text
  // compared in each pass is therefore the one left by vq_iterator_destroy.
  for (int rc : {vq_iterator_rc(h_, nullptr), vq_iterator_reset(h_, nullptr),
                 vq_iterator_destroy(h_, nullptr)}) {
    EXPECT_EQ(-802, rc);
    EXPECT_EQ("'iter' is null.", vqtest::last_error(h_).text);
  }
  EXPECT_EQ(0u, h_.get()->depth);
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
}

TEST_F(Iterator, ReadersStillRun256CallsDeep) {
  CountScan* scan = make_scan(h_, 3);
  vq_iterator* it = head(scan);
  // Puts the scan on element 0, so the single step at the deepest level must arrive at 1.
  vq_iterator_next(h_, it);
  DeepProbe probe{};
  probe.rc = 1;
  ASSERT_EQ(0, vq_t_iter_deep(h_, it, &probe));
  EXPECT_EQ(256u, probe.depth_before);
  EXPECT_EQ(256u, probe.depth_after);
  EXPECT_EQ(256u, scan->depth_seen);  // next ran without entering a level
  EXPECT_EQ(1, probe.at);
  EXPECT_EQ(0, probe.error);
  EXPECT_EQ(0u, probe.off);
  EXPECT_EQ(-601, probe.rc);  // the full frame refuses the 257th call
  EXPECT_EQ(0u, h_.get()->depth);
  EXPECT_EQ(0u, h_.get()->read_depth);
  EXPECT_EQ(0, vq_iterator_destroy(h_, it));
}

TEST(IteratorTrace, ReadersTraceEntryAndNonRcExit) {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string file = dir.sub("trace.log");
  {
    // The guards are set before vq_init2 and declared before the session, so the session closes
    // while they still hold. The file is read only after the block has ended.
    EnvGuard trace("TAMSEL_TRACE_FILE", file.c_str());
    EnvGuard options("TAMSEL_TRACE_OPTIONS", nullptr);
    EnvGuard modules("TAMSEL_TRACE_MODULES", nullptr);
    Session h;
    ASSERT_EQ(0, vq_init2(h.out(), home.c_str(), nullptr));
    CountScan* scan = make_scan(h, 1);
    EXPECT_EQ(-1, vq_iterator_at(h, head(scan)));
    EXPECT_EQ(0, vq_iterator_destroy(h, head(scan)));
  }
  std::string text = vqtest::read_file(file);
  EXPECT_NE(std::string::npos, text.find("vqx_iterator_at: API Entry"));
  EXPECT_NE(std::string::npos, text.find("vqx_iterator_at: API Exit, non-rc call"));
  EXPECT_NE(std::string::npos, text.find("vqx_iterator_destroy: API Exit, rc=0"));
}

namespace {

// A filter with the given mode and patterns; every append must succeed.
vq_filter* make_filter(vq_session* h, uint32_t mode, std::initializer_list<const char*> patterns) {
  vq_filter* f = nullptr;
  EXPECT_EQ(0, vq_filter_create(h, mode, &f));
  for (const char* p : patterns) EXPECT_EQ(0, vq_filter_append(h, f, p)) << p;
  return f;
}

uint32_t passes(vq_session* h, vq_filter* f, const char* input) {
  // 77 is neither 0 nor 1, so an apply that returns 0 without writing its result fails the
  // caller's comparison.
  uint32_t result = 77;
  EXPECT_EQ(0, vq_filter_apply(h, f, input, &result)) << input;
  return result;
}

}  // namespace

TEST_F(Filter, IncludeAndExcludeModes) {
  struct Case {
    // One matching pattern is enough: with "^a" and "z$", "abc" matches the first, "xyz" the
    // second and "xyq" neither.
    std::initializer_list<const char*> patterns;
    const char* input;
    uint32_t included;  // result in include mode; exclude mode gives the opposite
  } cases[] = {
      {{"^abc"}, "abcdef", 1},
      {{"^abc"}, "xabc", 0},
      {{"^a", "z$"}, "abc", 1},
      {{"^a", "z$"}, "xyz", 1},
      {{"^a", "z$"}, "xyq", 0},
      {{"^a", "z$"}, "", 0},
      {{"^$"}, "", 1},
      {{"(?i)^EN_"}, "en_US", 1},
      {{"\xC3\xA9"}, "caf\xC3\xA9", 1},
      {{}, "anything", 0},  // no patterns: include passes nothing, exclude everything
      {{}, "", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.input);
    vq_filter* include = make_filter(h_, 1, c.patterns);
    vq_filter* exclude = make_filter(h_, 0, c.patterns);
    EXPECT_EQ(c.patterns.size(), include->count);
    EXPECT_EQ(c.included, passes(h_, include, c.input));
    EXPECT_EQ(1 - c.included, passes(h_, exclude, c.input));
    EXPECT_EQ(0, vq_filter_destroy(h_, include));
    EXPECT_EQ(0, vq_filter_destroy(h_, exclude));
  }
}

TEST_F(Filter, FailedAppendKeepsEarlierPatterns) {
  vq_filter* f = make_filter(h_, 1, {"^abc"});
  EXPECT_EQ(-802, vq_filter_append(h_, f, ""));
  EXPECT_EQ("'pattern' is empty.", vqtest::last_error(h_).text);
  EXPECT_EQ(-803, vq_filter_append(h_, f, "ab("));
  // The empty pattern failed just before, yet the count is 1, because each call starts with an
  // empty error list.
  EXPECT_EQ(1u, vqtest::error_count(h_));
  EXPECT_EQ("The regular expression \"ab(\" does not compile: missing closing parenthesis "
            "(at offset 3).",
            vqtest::last_error(h_).text);
  EXPECT_EQ(1u, f->count);
  EXPECT_EQ(1u, passes(h_, f, "abcd"));
  // The refused text was not kept in some literal form either: the only pattern is still "^abc",
  // which "ab(" does not match.
  EXPECT_EQ(0u, passes(h_, f, "ab("));
  EXPECT_EQ(0, vq_filter_append(h_, f, "\\("));
  EXPECT_EQ(2u, f->count);
  EXPECT_EQ(1u, passes(h_, f, "ab("));
  EXPECT_EQ(0, vq_filter_destroy(h_, f));
}

TEST_F(Filter, ModeOtherThanIncludeOrExcludeFailsApply) {
  // Create and append both accept mode 2; the mode is first rejected when the filter is applied,
  // and the result is then left unwritten.
  vq_filter* f = make_filter(h_, 2, {"x"});
  uint32_t result = 77;
  EXPECT_EQ(-603, vq_filter_apply(h_, f, "x", &result));
  EXPECT_EQ(77u, result);
  EXPECT_EQ(-603, vqtest::last_error(h_).code);
  EXPECT_EQ(0, vq_filter_destroy(h_, f));
}

TEST_F(Filter, NullArguments) {
  vq_filter* f = make_filter(h_, 1, {"x"});
  uint32_t result = 0;
  // The calls run in order as the table is built, so only the last message is still on the list
  // afterwards. When several arguments are null, the first in parameter order is reported, as in
  // the append with neither filter nor pattern.
  struct Case {
    int rc;
    const char* text;
  } cases[] = {
      {vq_filter_create(h_, 1, nullptr), "'filter' is null."},
      {vq_filter_append(h_, nullptr, nullptr), "'filter' is null."},
      {vq_filter_append(h_, f, nullptr), "'pattern' is null."},
      {vq_filter_apply(h_, f, nullptr, nullptr), "'input' is null."},
      {vq_filter_apply(h_, f, "x", nullptr), "'result' is null."},
      {vq_filter_destroy(h_, nullptr), "'filter' is null."},
  };
  for (const Case& c : cases) EXPECT_EQ(-802, c.rc) << c.text;
  EXPECT_EQ("'filter' is null.", vqtest::last_error(h_).text);
  EXPECT_EQ(-100, vq_filter_apply(nullptr, f, "x", &result));
  EXPECT_EQ(1u, f->count);
  EXPECT_EQ(0, vq_filter_destroy(h_, f));
}

TEST_F(Filter, WarningsOfTheImportAreNotPassedOn) {
  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
  uint32_t opts = vq_options_get(h_);
  vq_options_set(h_, opts | VQ_OPT_ENCODING_WARN);
  vq_filter* f = nullptr;
  ASSERT_EQ(0, vq_filter_create(h_, 1, &f));
  // Returns 0 and not a positive warning code, although the option asks for encoding warnings.
  EXPECT_EQ(0, vq_filter_append(h_, f, "^a\xff"));
  uint32_t result = 9;
  EXPECT_EQ(0, vq_filter_apply(h_, f, "a\xfe", &result));
  // Only the range is checked: whether the two undecodable bytes match depends on how the import
  // replaces them. The start value 9 shows that a result was written.
  EXPECT_LE(result, 1u);
  // Built from the saved options, so the warning bit set above is gone again and only the strict
  // bit is added.
  vq_options_set(h_, opts | VQ_OPT_STRICT_ENCODING);
  EXPECT_EQ(-10000, vq_filter_append(h_, f, "b\xff"));
  EXPECT_EQ(1u, f->count);
  EXPECT_EQ(-10000, vq_filter_apply(h_, f, "a\xfe", &result));
  vq_options_set(h_, opts);
  EXPECT_EQ(0, vq_filter_destroy(h_, f));
}

TEST_F(Filter, CatastrophicPatternsAndLongInputsEndWithoutAMatch) {
  // The nested repeats let a backtracking matcher split a run of a's in exponentially many ways
  // before the final b rules them all out. Such a search has to end as a plain non-match with
  // return code 0, not as an error.
  vq_filter* f = make_filter(h_, 1, {"^(a+)+$"});
  std::string input(1000, 'a');
  input += "b";
  uint32_t result = 9;
  EXPECT_EQ(0, vq_filter_apply(h_, f, input.c_str(), &result));
  EXPECT_EQ(0u, result);
  std::string over(5000, 'a');
  EXPECT_EQ(0, vq_filter_apply(h_, f, over.c_str(), &result));
  EXPECT_EQ(1u, result);  // cut to 1024 bytes of a
  EXPECT_EQ(0, vq_filter_destroy(h_, f));
}

TEST_F(Filter, TextsComeInTheSessionEncodingAndShortSizeClass) {
  ASSERT_EQ(0, vq_session_encoding_set(h_, 0));  // ISO-8859-1
  // The encoding is set before this line because append already converts the pattern. "caf\xE9"
  // can match only the first pattern, as it has four characters and the second wants exactly
  // three.
  vq_filter* f = make_filter(h_, 1, {"^caf\xE9$", "^.{3}$"});
  EXPECT_EQ(1u, passes(h_, f, "caf\xE9"));
  EXPECT_EQ(0u, passes(h_, f, "cafe"));
  // Three bytes here become five in UTF-8 (2 + 1 + 2), so the match shows that the dot counts
  // characters and not bytes.
  EXPECT_EQ(1u, passes(h_, f, "\xE9t\xE9"));  // three characters once in UTF-8
  EXPECT_EQ(0, vq_filter_destroy(h_, f));

  ASSERT_EQ(0, vq_session_encoding_set(h_, 13));
  // Anchored at both ends, the pattern accepts exactly 1024 a's, so 1500 pass only if the cut
  // falls at that very length.
  vq_filter* whole = make_filter(h_, 1, {"^a{1024}$"});
  std::string longer(1500, 'a');
  EXPECT_EQ(1u, passes(h_, whole, longer.c_str()));  // the input is cut at 1024 bytes
  EXPECT_EQ(0, vq_filter_destroy(h_, whole));
}
