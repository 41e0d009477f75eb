// Tracing: switching on by environment, module selection, the start and
// end lines, clones sharing one file, and whole lines from several threads.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "vq_test_env.h"
#include "vqi_trace.h"

using vqtest::EnvGuard;
using vqtest::Session;
using vqtest::TempDir;

namespace {

// The members are initialised in this order, and home and file are both built from dir, so dir has
// to stay first.
struct Traced {
  TempDir dir;
  std::string home = vqtest::make_home(dir);
  std::string file = dir.sub("trace.log");
};

// Each search restarts one character after the last hit, not after its end, so overlapping hits
// count too: "aa" in "aaa" gives 2.
int count(const std::string& text, const std::string& what) {
  int n = 0;
  for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) n++;
  return n;
}

// Opens a handle, makes one framed call that fails and one error record,
// closes the handle; returns the trace.
std::string run_traced(Traced& t, const char* options, const char* modules) {
  // The three variables are set before the handle is opened, because opening the handle is what
  // opens the trace file.
  EnvGuard file("TAMSEL_TRACE_FILE", t.file.c_str());
  EnvGuard opt("TAMSEL_TRACE_OPTIONS", options);
  EnvGuard mod("TAMSEL_TRACE_MODULES", modules);
  {
    // The session lives in a block of its own so that it is closed before the file is read;
    // otherwise the "terminated" line could not be in the returned text.
    Session h;
    EXPECT_EQ(0, vq_init2(h.out(), t.home.c_str(), nullptr));
    EXPECT_EQ(-802, vq_session_encoding_set(h, 20));
  }
  return vqtest::read_file(t.file);
}

}  // namespace

// An empty file name counts as no tracing, but the session still carries a trace record; the
// enabled field is what tells on from off.
TEST(Trace, OffWithoutFile) {
  Traced t;
  EnvGuard file("TAMSEL_TRACE_FILE", "");
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), t.home.c_str(), nullptr));
  ASSERT_NE(nullptr, h.get()->trace);
  EXPECT_EQ(0u, h.get()->trace->enabled);
}

// The options are a sum of bits. 5 is 4 + 1 and turns the list into an exclusion; 7 is 4 + 2 + 1,
// and the 2 then makes the list count for nothing.
TEST(Trace, ModuleSelection) {
  struct Case {
    const char* options;
    const char* modules;
    bool api, err, mrl;
  } cases[] = {
      {nullptr, nullptr, true, true, true},       // no list: everything
      {"1", " \ttmapi, tmerr", true, true, false}, // only the listed modules
      {"5", "tmapi,tmerr", false, false, true},   // all but the listed ones
      {"7", "tmapi,tmerr", true, true, true},     // bit 2 overrides the list
  };
  for (const Case& c : cases) {
    // A new directory for each case keeps the start and end lines at exactly one, whether or not
    // the case overwrites.
    Traced t;
    std::string text = run_traced(t, c.options, c.modules);
    SCOPED_TRACE(c.options ? c.options : "none");
    EXPECT_EQ(1, count(text, "Tamsel tracing initiated.\n"));
    EXPECT_EQ(1, count(text, "Tamsel tracing terminated.\n"));
    EXPECT_EQ(c.api, count(text, "[m=tmapi,") > 0);
    EXPECT_EQ(c.err, count(text, "vqi_set_error: Error: ") > 0);
    EXPECT_EQ(c.mrl, count(text, "[m=tmmrl,") > 0);
  }
}

// All three runs share one file, so their order matters: the second run appends to the first (2
// start lines), and the third, with bit 1 set, begins the file again (1).
TEST(Trace, AppendOrOverwrite) {
  Traced t;
  run_traced(t, nullptr, "tmapi");
  std::string twice = run_traced(t, "0", "tmapi");
  EXPECT_EQ(2, count(twice, "Tamsel tracing initiated."));
  std::string fresh = run_traced(t, "1", "tmapi");
  EXPECT_EQ(1, count(fresh, "Tamsel tracing initiated."));
}

TEST(Trace, ModuleListKeepsFirst128) {
  std::string list;
  for (int i = 0; i < 200; i++) list += "m" + std::to_string(i) + " ";
  Traced t;
  EnvGuard file("TAMSEL_TRACE_FILE", t.file.c_str());
  EnvGuard mod("TAMSEL_TRACE_MODULES", list.c_str());
  Session h;
  ASSERT_EQ(0, vq_init2(h.out(), t.home.c_str(), nullptr));
  vq_trace_info* info = h.get()->trace;
  // The walk stops at the first null entry, so the list must be null-terminated even when full: m0
  // to m127 fill 128 places and the null follows them.
  int n = 0;
  while (info->modules[n]) n++;
  EXPECT_EQ(128, n);
  EXPECT_STREQ("m127", info->modules[127]);
}

TEST(Trace, ClonesShareOneFileWithWholeLines) {
  Traced t;
  EnvGuard file("TAMSEL_TRACE_FILE", t.file.c_str());
  EnvGuard opt("TAMSEL_TRACE_OPTIONS", "1");
  EnvGuard mod("TAMSEL_TRACE_MODULES", "tmapi");
  const int threads = 4, calls = 200;
  {
    Session h;
    ASSERT_EQ(0, vq_init2(h.out(), t.home.c_str(), nullptr));
    // These are plain pointers that no Session owns; each worker closes its own clone.
    std::vector<vq_session*> clones(threads);
    for (auto& c : clones) ASSERT_EQ(0, vq_clone(h, &c));
    h.reset();  // the source goes first; the file stays open for the clones
    std::vector<std::thread> workers;
    for (auto* c : clones)
      workers.emplace_back([c] {
        uint32_t enc;
        for (int i = 0; i < calls; i++) vq_session_encoding_get(c, &enc);
        vq_close(c);
      });
    for (auto& w : workers) w.join();
  }
  std::string text = vqtest::read_file(t.file);
  // Five handles wrote to this file, yet there is one end line: closing a handle that still shares
  // the file must not add one.
  EXPECT_EQ(1, count(text, "Tamsel tracing terminated."));
  std::istringstream lines(text);
  std::string line;
  int entries = 0, exits = 0;
  while (std::getline(lines, line)) {
    if (line.find("vqx_session_encoding_get: API Entry") != std::string::npos) {
      entries++;
      // "API Entry" is 9 characters long and must end its line, so text of another thread run into
      // the same line fails here.
      EXPECT_EQ(line.size(), line.find("API Entry") + 9);
    } else if (line.find("vqx_session_encoding_get: API Exit, rc=0") != std::string::npos) {
      exits++;
    }
  }
  EXPECT_EQ(threads * calls, entries);
  EXPECT_EQ(threads * calls, exits);
}

// A missing parent directory makes the open fail. Init then gives -400 and leaves the handle null,
// so the test has nothing to close.
TEST(Trace, UnopenableFileFailsInit) {
  Traced t;
  EnvGuard file("TAMSEL_TRACE_FILE", t.dir.sub("no/such/dir/trace.log").c_str());
  vq_session* h = nullptr;
  EXPECT_EQ(-400, vq_init2(&h, t.home.c_str(), nullptr));
  EXPECT_EQ(nullptr, h);
}
