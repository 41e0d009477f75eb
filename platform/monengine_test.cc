/* Tests of the standard-metric catalogue of the rule engine stand-in. */
#include "monengine.h"

#include <string>

#include <gtest/gtest.h>

// Checks the catalogue against a second copy of its names, types and lengths, so a change to the
// table has to be made here as well. The first test takes each metric number through the engine
// object and getGenericMetricTypeInfo, then tries numbers just outside the range. The second asks
// needFreqDist by name, which needs no engine object.
TEST(MonEngine, CatalogueInOrderWithTypes) {
  struct Case {
    const char* name;
    int type, length;
  } k[] = {{"COUNT", 2, 0},         {"NULLCOUNT", 2, 0},     {"BLANKCOUNT", 2, 0},    {"NONBLANKCOUNT", 2, 0},
           {"UNIQUECOUNT", 2, 0},   {"DUPLICATECOUNT", 2, 0}, {"MIN", 3, 0},          {"MAX", 3, 0},
           {"RANGE", 3, 0},         {"SUM", 3, 0},           {"MEAN", 3, 0},          {"MEDIAN", 3, 0},
           {"MODE", 4, 255},        {"STDDEV", 3, 0},        {"VARIANCE", 3, 0},      {"MINLENGTH", 2, 0},
           {"MAXLENGTH", 2, 0},     {"MEANLENGTH", 3, 0},    {"NUMERICCOUNT", 2, 0},  {"ALPHACOUNT", 2, 0},
           {"PATTERNCOUNT", 2, 0},  {"FIRSTQUARTILE", 3, 0}, {"THIRDQUARTILE", 3, 0}, {"NULLPERCENT", 3, 0},
           {"UNIQUEPERCENT", 3, 0}};
  MEMain* engine = createMEMain(0);
  ASSERT_NE(engine, nullptr);
  ASSERT_EQ(engine->getStandardMetricCount(), 25);
  for (int i = 0; i < 25; i++) {
    EXPECT_STREQ(engine->getStandardMetricName(i), k[i].name);
    EXPECT_NE(std::string(engine->getStandardMetricDescription(i)), "") << k[i].name;
    // No row has length -1, so a call that left the variable alone would be noticed.
    int length = -1;
    EXPECT_EQ(getGenericMetricTypeInfo(i, &length), k[i].type) << k[i].name;
    EXPECT_EQ(length, k[i].length) << k[i].name;
  }
  // 25 and -1 are the nearest numbers outside the range on either side.
  EXPECT_STREQ(engine->getStandardMetricName(25), "");
  EXPECT_STREQ(engine->getStandardMetricName(-1), "");
  // Starts at 7 to show that an unknown number still sets the length to 0.
  int length = 7;
  EXPECT_EQ(getGenericMetricTypeInfo(25, &length), 0);
  EXPECT_EQ(length, 0);
  engine->release();
  EXPECT_EQ(createMEMain(1), nullptr);
}

TEST(MonEngine, FrequencyDistributionIgnoresCase) {
  // These eight are all the rows marked in the table, some in other case.
  for (const char* yes : {"UNIQUECOUNT", "duplicatecount", "Median", "MODE", "PATTERNCOUNT",
                          "FIRSTQUARTILE", "thirdquartile", "UNIQUEPERCENT"})
    EXPECT_TRUE(needFreqDist(yes)) << yes;
  for (const char* no : {"COUNT", "MEAN", "", "MEDIANX", "NULLPERCENT"}) EXPECT_FALSE(needFreqDist(no)) << no;
  EXPECT_FALSE(needFreqDist(nullptr));
}
