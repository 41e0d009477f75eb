// The options every tool main has in common, run the way the tools run:
// inside p_run_main.
#include "tool_options.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "fs_frame.h"
#include "p_error.h"
#include "runtime_fixture.h"

namespace {

using ToolOptions = Runtime;

// Runs a tiny tool through p_run_main and checks what the option pass leaves, prints and reports.
// The tool fills this list only after the pass returns, so an empty list after a run means the
// pass was cut short. log_calls and compatibility_date outlive a run, so tests that change them
// set them back to 0.
std::vector<std::string> seen;  // what the last tool saw after the pass

// argc and argv are local copies, so the lowered count is visible only here, while the pointers
// are moved inside the array that run built.
int tool(int argc, char** argv) {
  parse_global_options(&argc, &argv);
  seen.assign(argv, argv + argc);
  return 0;
}

// args is taken by value to get writable strings; argv points into them, so args must not change
// before p_run_main returns. The closing null is not counted in argc.
int run(std::vector<std::string> args, std::string* out = nullptr) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  seen.clear();
  int rc = p_run_main(tool, (int)args.size(), argv.data(), nullptr, "out");
  if (out) *out = Runtime::file_text_for_tests("out");
  return rc;
}

TEST_F(ToolOptions, CommonOptionsAreTakenOut) {
  struct {
    std::vector<std::string> args;
    std::vector<std::string> left;
  } cases[] = {
      {{"_tool", "-compatibility_date", "20040908", "X"}, {"_tool", "X"}},
      {{"_tool", "-op", "a", "-fd", "-fd2", "-insecure", "-no_valgrind", "b"}, {"_tool", "a", "b"}},
      {{"_tool", "-secure_level", "2", "-secure_internal", "1"},
       {"_tool", "-secure_level", "2", "-secure_internal", "1"}},
      {{"_tool", "-tracefunc", "f", "-traceop", "DET", "-traceop_list", "-tracefunc_list", "z"}, {"_tool", "z"}},
      {{"_tool", "-OP", "-Log"}, {"_tool", "-OP", "-Log"}},  // exact, case-sensitive matches only
  };
  for (const auto& c : cases) {
    EXPECT_EQ(run(c.args), 0);
    EXPECT_EQ(seen, c.left);
  }
  // Only the first case sets the date; the four later runs leave it alone.
  EXPECT_EQ(compatibility_date, 20040908u);
  // The error stream gathers the text of all runs in the test, so the warnings appear in argument
  // order and the silent options add nothing.
  std::string err(p_stderr()->file->data, p_stderr()->file->size);
  EXPECT_EQ(err,
            "WARNING: -tracefunc is deprecated\nWARNING: -traceop is deprecated\n"
            "WARNING: -traceop_list is deprecated\nWARNING: -tracefunc_list is deprecated\n");
  compatibility_date = 0;
}

TEST_F(ToolOptions, DatesAndTheLogSwitch) {
  struct {
    const char* date;
    uint32_t value;
  } cases[] = {{"20081001", 20081001}, {"  +20050120x", 20050120}, {"none", 0}, {"", 0}};
  // "  +20050120x" skips the blanks and the sign and stops at x. "none" then has to overwrite
  // 20050120 with 0.
  for (const auto& c : cases) {
    EXPECT_EQ(run({"_t", "-compatibility_date", c.date}), 0);
    EXPECT_EQ(compatibility_date, c.value) << c.date;
  }
  EXPECT_EQ(run({"_t", "-log", "-log"}), 0);
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(run({"_t"}), 0);
  EXPECT_EQ(log_calls, 1u);  // stays on
  log_calls = 0;
  compatibility_date = 0;
}

TEST_F(ToolOptions, VersionCommandLineAndHelp) {
  std::string out;
  EXPECT_EQ(run({"_t", "-version"}, &out), 0);
  EXPECT_EQ(out, "pp version: v2.06\nPPVERSION ID: 106\nPmlib version: Unknown Pmlib version\n");
  EXPECT_EQ(seen.size(), 1u);
  EXPECT_EQ(run({"_t", "-op", "a", "-CL", "b"}, &out), 0);
  EXPECT_EQ(out, "_t a -CL b \n");
  // The help ends the run with -302 before "a" is looked at, which is why seen stays empty.
  EXPECT_EQ(run({"_t", "-pph", "a"}, &out), -302);
  EXPECT_EQ(out.substr(0, 50), "-pph:\n Prints the list of available global options");
  EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 30);
  EXPECT_TRUE(seen.empty());
}

TEST_F(ToolOptions, MissingWordsAreErrors) {
  // Without a callback of its own, the test sees a reported error end the run.
  EXPECT_EQ(run({"_t", "-tracefunc"}), -302);
  EXPECT_EQ(run({"_t", "-compatibility_date"}), -302);
  std::string err(p_stderr()->file->data, p_stderr()->file->size);
  EXPECT_EQ(err,
            "ERROR: The option -tracefunc should be followed by a function name\n"
            "ERROR: Missing argument after the option -compatibility_date\n");
  // A callback that returns: the option goes and the pass goes on.
  p_set_error_callback([](uint32_t, const char*) {});
  EXPECT_EQ(run({"_t", "-traceop", }), 0);
  EXPECT_EQ(seen, std::vector<std::string>{"_t"});
  p_set_error_callback(nullptr);
  int zero = 0;
  parse_global_options(nullptr, nullptr);
  // The null argv is caught before the count is used.
  parse_global_options(&zero, nullptr);
}

}  // namespace
