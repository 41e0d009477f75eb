/*
** The readers of the Java side's answers: "JavaVMCreate"'s values, the
** texts of a row set's column, and the rows of "LogLines", each against
** values of the wrong types and shapes.
*/
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "vqjni_internal.h"

namespace {

// Feeds hand-built wire values straight to three readers and compares their return codes and
// outputs, so no Java process takes part. Two small helpers make the text and number values, and
// an absent value stands for a Java null. The column test has to create a row set and add rows
// first, because that reader pulls rows from the set, while the other two take plain arrays.
vqwlpValue text(const char* t) { return vqwlpValue_text(t, strlen(t), true); }

vqwlpValue number(int type, int64_t n, bool present = true) { return vqwlpValue_number(type, n, present); }

// An absent class path still succeeds and gives an allocated empty string; an absent id, a wrong
// type or a wrong count gives 1354.
TEST(VqjniValues, ReadsTheAnswerOfJavaVMCreate) {
  const struct {
    std::vector<vqwlpValue> values;
    int rc;
    int64_t id;
    const char* classpath;
  } cases[] = {
      {{number(VQWLP_INT64, 7), text("/a.jar:/b.jar")}, 0, 7, "/a.jar:/b.jar"},
      {{number(VQWLP_INT64, 7), number(VQWLP_TEXT, 0, false)}, 0, 7, ""},
      {{number(VQWLP_INT64, 7, false), text("x")}, 1354, 0, nullptr},
      {{number(VQWLP_INT32, 7), text("x")}, 1354, 0, nullptr},
      {{number(VQWLP_INT64, 7)}, 1354, 0, nullptr},
      {{number(VQWLP_INT64, 7), text("x"), text("y")}, 1354, 0, nullptr},
  };
  for (const auto& c : cases) {
    // Starting at -1 means a refused case passes only if the reader itself sets the id to 0.
    int64_t id = -1;
    char* cp = nullptr;
    EXPECT_EQ(vqjniReadVMCreate((int)c.values.size(), c.values.data(), &id, &cp), c.rc);
    EXPECT_EQ(id, c.id);
    if (c.classpath == nullptr) EXPECT_EQ(cp, nullptr);
    else EXPECT_STREQ(cp, c.classpath);
    // The text is malloc'd for the caller to free; in the refused cases it is null, which free
    // ignores.
    free(cp);
  }
}

void collect(void* data, const char* t, size_t length) {
  static_cast<std::vector<std::string>*>(data)->emplace_back(t, length);
}

TEST(VqjniValues, ReadsTheTextsOfAColumn) {
  const int types[2] = {VQWLP_INT32, VQWLP_TEXT};
  vqwlpRowSet* rs = nullptr;
  ASSERT_EQ(vqwlpRowSet_create(&rs, 0, 2, types), 0);
  vqwlpValue rows[3][2] = {{number(VQWLP_INT32, 1), text("one")},
                           {number(VQWLP_INT32, 2), number(VQWLP_TEXT, 0, false)},
                           {number(VQWLP_INT32, 3), text("three")}};
  for (auto& row : rows) ASSERT_EQ(vqwlpRowSet_addRow(rs, row), 0);
  std::vector<std::string> got;
  EXPECT_EQ(vqjniRowSetColumnTexts(rs, 1, collect, &got), 0);
  // The second row's absent text is skipped, not collected as an empty string, so three rows give
  // two texts.
  EXPECT_EQ(got, (std::vector<std::string>{"one", "three"}));
  vqwlpRowSet_destroy(rs);

  /* A column that is no text, or past the last, is a failed read. */
  ASSERT_EQ(vqwlpRowSet_create(&rs, 0, 2, types), 0);
  // With a row present, an empty result shows that the column is checked before any visit.
  ASSERT_EQ(vqwlpRowSet_addRow(rs, rows[0]), 0);
  got.clear();
  EXPECT_NE(vqjniRowSetColumnTexts(rs, 0, collect, &got), 0);
  EXPECT_NE(vqjniRowSetColumnTexts(rs, 5, collect, &got), 0);
  EXPECT_TRUE(got.empty());
  EXPECT_NE(vqjniRowSetColumnTexts(nullptr, 0, collect, &got), 0);
  vqwlpRowSet_destroy(rs);
}

TEST(VqjniValues, ReadsLogLinesOfTheirOwnColumnsOnly) {
  const int good[5] = {VQWLP_TEXT, VQWLP_INT16, VQWLP_TEXT, VQWLP_INT32, VQWLP_TEXT};
  // Differs from good only in the level's type, so one wrong column is enough for refusal.
  const int bad[5] = {VQWLP_TEXT, VQWLP_INT32, VQWLP_TEXT, VQWLP_INT32, VQWLP_TEXT};
  vqwlpValue row[5] = {text("VQ.Other"), number(VQWLP_INT16, 4), text("Invoke.java"), number(VQWLP_INT32, 12),
                       text("a line")};
  vqjniLogLine line{};
  ASSERT_TRUE(vqjniReadLogLine(5, good, row, &line));
  EXPECT_EQ(std::string(line.logger, line.logger_len), "VQ.Other");
  EXPECT_EQ(line.level, 4);
  EXPECT_STREQ(line.source, "Invoke.java");
  EXPECT_EQ(line.line, 12);
  EXPECT_STREQ(line.text, "a line");
  row[0] = number(VQWLP_TEXT, 0, false);
  row[4] = number(VQWLP_TEXT, 0, false);
  ASSERT_TRUE(vqjniReadLogLine(5, good, row, &line));
  EXPECT_EQ(line.logger_len, 0u);
  EXPECT_STREQ(line.text, "");
  EXPECT_FALSE(vqjniReadLogLine(5, bad, row, &line));
  EXPECT_FALSE(vqjniReadLogLine(4, good, row, &line));
  EXPECT_FALSE(vqjniReadLogLine(5, good, nullptr, &line));
}

}  // namespace
