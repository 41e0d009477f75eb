/*
** Tests of the cluster conditions and keys, with the step host standing in
** as the step's PlugStep: the conditions read from CONDITIONS, the key
** bytes of each field type, BLANKISNULL, over-long keys and their texts,
** the key size of each step's part table and the status-text rule.
*/
#include "cluster_keys.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "step_testing.h"
#include "stephelp.h"

namespace {

using steptest::catalogue;
using steptest::catalogue_field;
using steptest::csv;
using steptest::rows;

/* A host whose parameters are the field map and CONDITIONS, over parent. */
struct KeyHost {
  StepHost host;
  ClusterConditions conditions;
  KeyHost(const std::string& table, const std::vector<std::vector<const char*>>& list) {
    host.addParent(csv(table));
    PlugParamSet* p = host.getParamDeclarer();
    addStandardFieldMap(p);
    PlugParamColumns* c = p->declareList("CONDITIONS", 2);
    c->declareColumn(0, "COND_NUM", STEP_TYPE_INTEGER);
    c->declareColumn(1, "FIELD", STEP_TYPE_STRING);
    host.setParameterList("CONDITIONS", rows(list));
  }
  /* The key of condition c of the next row, as bytes; "<long>" when it is
  ** over-long. */
  std::string key(int c, bool blankIsNull = true, bool next = true, size_t* needed = nullptr) {
    if (next) { EXPECT_EQ(host.readRow(0), 0); }
    StepOutputItems* items = host.getInputItems(0, true);
    size_t size = 2 * conditions.maxConditionSize(items, kClusterUpdateParts) + 1;
    std::vector<unsigned char> buffer(size);
    size_t length = 0, need = 0;
    if (clusterUpdateKey(conditions.condition(c), items, blankIsNull, false, buffer.data(), size, &length, &need) != 0) {
      if (needed) *needed = need;
      return "<long>";
    }
    return std::string((const char*)buffer.data(), length);
  }
};

TEST(ClusterConditions, ReadingGroupsFieldsByNumber) {
  KeyHost k("A:string(4),B:string(4),C:string(4)\nx,y,z\n", {{"0", "A"}, {"0", "B"}, {"2", "C"}, {"-1", "X"}});
  ASSERT_TRUE(k.conditions.read(&k.host, "test"));
  ASSERT_EQ(k.conditions.count(), 3);
  EXPECT_EQ(std::vector<int32_t>(k.conditions.condition(0), k.conditions.condition(0) + 3),
            (std::vector<int32_t>{3, 0, 1}));
  EXPECT_EQ(k.conditions.condition(1)[0], 1); /* no fields */
  EXPECT_EQ(std::vector<int32_t>(k.conditions.condition(2), k.conditions.condition(2) + 2),
            (std::vector<int32_t>{2, 2}));
  EXPECT_EQ(k.key(1), "");
  EXPECT_EQ(k.key(0, true, false), "!x!y");
  /* M: two strings of 4 bytes (5 each) is the largest. */
  EXPECT_EQ(k.conditions.maxConditionSize(k.host.getInputItems(0, false), kClusterUpdateParts), 10u);
}

TEST(ClusterConditions, ReadingFailures) {
  struct Case {
    std::vector<std::vector<const char*>> list;
    int message;       /* 0: read, one condition */
    const char* field; /* the field the message names, or null */
  } cases[] = {
      {{}, 543, nullptr},
      {{{"one", "A"}}, 544, nullptr},
      {{{"0", "Missing"}}, 545, "Missing"},
      {{{"-1", "A"}, {"-5", "B"}}, 0, nullptr}, /* all negative: one condition without fields */
  };
  for (const Case& c : cases) {
    KeyHost k("A:string(4),B:integer\nx,1\n", c.list);
    bool ok = k.conditions.read(&k.host, "test");
    if (c.message == 0) {
      ASSERT_TRUE(ok);
      EXPECT_EQ(k.conditions.count(), 1);
      EXPECT_EQ(k.key(0), "");
    } else {
      EXPECT_FALSE(ok);
      EXPECT_TRUE(k.conditions.empty());
      ASSERT_EQ(k.host.errors().size(), 1u);
      EXPECT_EQ(k.host.errors()[0], c.field ? catalogue_field(CLUSTER_COMPONENT, c.message, c.field)
                                            : catalogue(CLUSTER_COMPONENT, c.message));
    }
  }
  KeyHost k("A:string(4)\nx\n", {{"0", "A"}});
  k.host.hideParentItems(0);
  EXPECT_FALSE(k.conditions.read(&k.host, "test"));
  EXPECT_TRUE(k.host.errors().empty());
}

TEST(ClusterKeys, TheBytesOfEachType) {
  KeyHost k(
      "S:string(8),T:string(8),Y:boolean,I:integer,R:real,D:date\n"
      "a!,b,true,258,0.5,2020-01-02 00:00:00\n"
      "   ,\\,false,-1,,\n",
      {{"0", "S"}, {"0", "T"}, {"1", "Y"}, {"2", "I"}, {"3", "T"}, {"4", "S"}, {"5", "R"}, {"6", "D"}});
  ASSERT_TRUE(k.conditions.read(&k.host, "test"));
  EXPECT_EQ(k.key(0), std::string("!a\\!!b"));
  EXPECT_EQ(k.key(1, true, false), "Y");
  EXPECT_EQ(k.key(2, true, false), std::string("\x02\x01\0\0\0\0\0\0", 8));
  VqbDatavar half;
  half.setReal(0.5);
  size_t raw = 0;
  const char* bytes = (const char*)half.getRaw(&raw);
  std::string expected;
  for (size_t i = 0; i < raw; i++) {
    if (bytes[i] == '!' || bytes[i] == '\\') expected += '\\';
    expected += bytes[i];
  }
  EXPECT_EQ(k.key(5, true, false), expected);
  EXPECT_GE(k.key(6, true, false).size(), 8u);

  /* Second row: three blanks, an escaped backslash, false, -1 and nulls. */
  EXPECT_EQ(k.key(4, true), "");                  /* blanks count as null */
  EXPECT_EQ(k.key(4, false, false), "!   ");      /* ... unless BLANKISNULL is false */
  EXPECT_EQ(k.key(0, true, false), "");           /* one null part empties the whole key */
  EXPECT_EQ(k.key(3, true, false), "!\\\\");
  EXPECT_EQ(k.key(1, true, false), "N");
  EXPECT_EQ(k.key(2, true, false), std::string(8, '\xff'));
  EXPECT_EQ(k.key(5, true, false), "");
}

TEST(ClusterKeys, AnOverlongKeyFailsWithItsThreeTexts) {
  /* The parent delivers 30 characters in a field declared with 10 bytes. */
  KeyHost k("S:string(10)\nx\nshort\n", {{"0", "S"}});
  ASSERT_TRUE(k.conditions.read(&k.host, "test"));
  ASSERT_EQ(k.host.readRow(0), 0);
  k.host.getInputItems(0, true)->items[0].value.assign(std::string(30, 'x').c_str());
  size_t needed = 0;
  EXPECT_EQ(k.key(0, true, false, &needed), "<long>");
  EXPECT_EQ(needed, 31u);
  EXPECT_EQ(k.key(0), "!short");

  std::vector<std::string> lines;
  auto log = [](void* context, const char* text) { ((std::vector<std::string>*)context)->push_back(text); };
  clusterReportOverlong(&k.host, log, &lines, 1, 0, 31, 23, CLUSTER_OVERLONG_UPDATE);
  EXPECT_EQ(lines, (std::vector<std::string>{
                       "In row 1 length of condition 0 is at least 31 Bytes, yet it should be under 23 Bytes",
                       "Hence, at run-time field was longer than declared maxBytes"}));
  ASSERT_EQ(k.host.errors().size(), 1u);
  EXPECT_EQ(k.host.errors()[0], "Row 1 exceeded max size for condition 0 (31 Bytes)");
}

TEST(ClusterKeys, EscapesNeverRunPastTheBuffer) {
  /* 12 bytes of "!" pass the size check (1 + 12 < 21) but not once
  ** escaped (25 bytes). */
  KeyHost k("S:string(4),T:string(4)\nx,\n", {{"0", "S"}, {"0", "T"}});
  ASSERT_TRUE(k.conditions.read(&k.host, "test"));
  ASSERT_EQ(k.host.readRow(0), 0);
  k.host.getInputItems(0, true)->items[0].value.assign("!!!!!!!!!!!!");
  size_t needed = 0;
  EXPECT_EQ(k.key(0, false, false, &needed), "<long>");
  EXPECT_EQ(needed, 25u);
  unsigned char out[4] = {0, 0, 0, 0xEE};
  EXPECT_EQ(clusterEscape((const unsigned char*)"a!b", 3, false, out, 3), -1);
  EXPECT_EQ(out[3], 0xEE);
  EXPECT_EQ(clusterEscape((const unsigned char*)"a~", 2, true, out, 4), 3);
  EXPECT_EQ(std::string((char*)out, 3), "a\\~");
}

TEST(ClusterKeys, PartSizesOfTheThreeSteps) {
  KeyHost k("I:integer,R:real,D:date,Y:boolean\n1,1,,true\n", {{"0", "I"}, {"0", "R"}, {"0", "D"}, {"0", "Y"}});
  ASSERT_TRUE(k.conditions.read(&k.host, "test"));
  StepOutputItems* items = k.host.getInputItems(0, false);
  EXPECT_EQ(k.conditions.maxConditionSize(items, kClusterUpdateParts), 41u);
  EXPECT_EQ(k.conditions.maxConditionSize(items, kRealTimeClusterParts), 21u);
  EXPECT_EQ(k.conditions.maxConditionSize(items, kClusterClientParts), 41u);
}

TEST(ClusterKeys, StatusTextRule) {
  struct Case {
    int percent;
    std::string text;
    const char* status; /* null: unchanged */
  } cases[] = {
      {5, "sorting", "5% sorting"},
      {-998, "x", "-998% x"},
      {999, "x", nullptr},
      {-999, "x", nullptr},
      {1, std::string(70, 'a'), nullptr},
  };
  for (const Case& c : cases) {
    VqbString status("before");
    clusterStatusText(c.percent, c.text.c_str(), &status);
    EXPECT_EQ(status.str(), c.status ? c.status : "before") << c.percent << " " << c.text;
  }
  VqbString status("before");
  EXPECT_TRUE(clusterStatusText(1, std::string(69, 'a').c_str(), &status));
  EXPECT_FALSE(clusterStatusText(1, nullptr, &status));
}

}  // namespace
