// The external sort: orders, unique lines, runs through temporary files and
// their merge, and the arguments the tool takes as its two files.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tools_fixture.h"

namespace {

using Tsort = Tools;

TEST_F(Tsort, OrdersAndUniqueLines) {
  struct {
    std::vector<std::string> options;
    std::string in, want;
  } cases[] = {
      {{"-u"}, "b\na\nb\n\na\n", "a\nb\n"},
      {{}, "b\na\nb\n\na\n", "a\na\nb\nb\n"},
      {{"-r"}, "a\nb\nab\n", "b\nab\na\n"},
      {{"-field"}, "x,2\nx,10\n", "x,10\nx,2\n"},
      {{"-field", "-r"}, "x,2\nx,10\n", "x,10\nx,2\n"},  // -r is ignored with -field
      {{}, "b\r\na\r\n\r\nc", "a\nb\nc\n"},              // CR LF ends, a last line without LF
      {{}, "\xe9\na\n", "a\n\xe9\n"},                    // unsigned bytes
      {{}, std::string("b\na\0z\nab\n", 9), "a\nab\nb\n"},  // a line is cut at a NUL byte
  };
  for (const auto& c : cases) {
    put("in", c.in);
    std::vector<std::string> args = {"_tsort", "in", "sorted"};
    args.insert(args.end(), c.options.begin(), c.options.end());
    result r = run(_tsort, args, nullptr, nullptr);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(get("sorted"), c.want) << c.in;
  }
}

TEST_F(Tsort, EqualUnderTheFieldOrder) {
  put("in", "x,1,z\nx,1,a\n");
  EXPECT_EQ(run(_tsort, {"_tsort", "in", "sorted", "-field", "-u"}, nullptr, nullptr).rc, 0);
  std::string got = get("sorted");  // one of the two equal lines
  EXPECT_TRUE(got == "x,1,z\n" || got == "x,1,a\n") << got;
}

TEST_F(Tsort, StandardStreamsAndTheFileArguments) {
  put("in", "b\na\n");
  result r = run(_tsort, {"_tsort", "-", "-"}, "in", "out");
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.out, "a\nb\n");
  // -u first is both the option and FILE1: no such file, nothing sorted.
  r = run(_tsort, {"_tsort", "-u", "sorted2"}, nullptr, nullptr);
  EXPECT_EQ(r.rc, 0);
  EXPECT_FALSE(exists("sorted2"));
  r = run(_tsort, {"_tsort", "in"}, nullptr, nullptr);
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_EQ(r.err, "Missing argument after in.\n");
  r = run(_tsort, {"_tsort"}, nullptr, nullptr);
  EXPECT_EQ(r.err, "Missing argument after _tsort.\n");
  r = run(_tsort, {"_tsort", "in", "x", "-h"}, nullptr, "out");
  EXPECT_EQ(r.rc, P_CAUGHT);
  EXPECT_FALSE(exists("x"));
  // The common options are removed before the two files are taken.
  r = run(_tsort, {"_tsort", "-compatibility_date", "0", "in", "sorted3"}, nullptr, nullptr);
  EXPECT_EQ(get("sorted3"), "a\nb\n");
}

// Lines of 1000 bytes numbered so that their order is known.
std::string numbered_lines(uint32_t n, uint32_t width, std::vector<std::string>* lines) {
  std::string text;
  for (uint32_t i = 0; i < n; i++) {
    char head[16];
    snprintf(head, sizeof head, "%08u", (i * 7919u) % n);
    std::string line = std::string(head) + std::string(width - 8, 'a' + i % 26);
    lines->push_back(line);
    text += line + "\n";
  }
  return text;
}

TEST_F(Tsort, LargeInputsAreSortedInRuns) {
  std::vector<std::string> lines;
  std::string text = numbered_lines(25000, 1000, &lines);  // 25 MB: three runs
  text += lines[3] + "\n" + lines[20000] + "\n";          // duplicates in other runs
  lines.push_back(lines[3]);
  lines.push_back(lines[20000]);
  put("big", text);
  text.clear();
  std::sort(lines.begin(), lines.end());
  std::string want;
  for (size_t i = 0; i < lines.size(); i++) want += lines[i] + "\n";
  EXPECT_EQ(run(_tsort, {"_tsort", "big", "sorted"}, nullptr, nullptr).rc, 0);
  EXPECT_EQ(get("sorted"), want);
  for (const char* run_file : {"tmp.tsort0", "tmp.tsort1", "tmp.tsort2"}) EXPECT_FALSE(exists(run_file));

  lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
  want.clear();
  for (const auto& l : lines) want += l + "\n";
  EXPECT_EQ(run(_tsort, {"_tsort", "big", "sorted", "-u"}, nullptr, nullptr).rc, 0);
  EXPECT_EQ(get("sorted"), want);
}

TEST_F(Tsort, RunFilesAreWrittenAndRemoved) {
  // Handles held on the run files keep them past their removal, so what the
  // sort wrote into them can be seen afterwards.
  std::vector<std::string> lines;
  put("big", numbered_lines(10001, 1000, &lines));  // just over ten million bytes
  put("tmp.tsort0", "");
  put("tmp.tsort1", "");
  vstream* held0 = p_fopen("tmp.tsort0", "r");
  vstream* held1 = p_fopen("tmp.tsort1", "r");
  auto sort = [](void*) -> int {
    sort_lines_file("big", "sorted", 0, 0, 0);
    return 0;
  };
  EXPECT_EQ(p_protected_call(sort, nullptr), 0);
  EXPECT_EQ(get("sorted").size(), 10001u * 1001u);
  EXPECT_EQ(held0->file->size, 9990u * 1001u);  // the lines that fitted in ten million bytes
  EXPECT_EQ(held1->file->size, 11u * 1001u);
  EXPECT_EQ(held0->file->remove_pending, 1u);
  EXPECT_EQ(held1->file->remove_pending, 1u);
  p_fclose(held0);
  p_fclose(held1);
  EXPECT_FALSE(exists("tmp.tsort0"));
  EXPECT_FALSE(exists("tmp.tsort1"));
}

TEST_F(Tsort, ALineLongerThanTheBuffer) {
  std::string huge(12 * 1000 * 1000, 'm');
  put("in", "z\n" + huge + "\na\n");
  EXPECT_EQ(run(_tsort, {"_tsort", "in", "sorted"}, nullptr, nullptr).rc, 0);
  EXPECT_EQ(get("sorted"), "a\n" + huge + "\nz\n");
  EXPECT_FALSE(exists("tmp.tsort0"));
}

}  // namespace
