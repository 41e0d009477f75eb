// The row log: the escaping and chunking of a row into a recording sink (a
// table of widths and values), and the nesting and the stored rows over a
// real repository file.
#include "event_row_log.h"

#include <string>
#include <vector>

#include "mon_repos_file_test.h"

namespace {

using V = std::vector<std::string>;

V chunks(const std::vector<VqbString>& values, int width) {
  V out;
  writeRowLogChunks(values.data(), (int)values.size(), width, [&](int seq, const VqbString& c) {
    EXPECT_EQ(seq, (int)out.size());
    out.push_back(c.str());
    return true;
  });
  return out;
}

TEST(RowLogChunks, EscapesAndChunkBorders) {
  VqbString null;
  struct {
    std::vector<VqbString> values;
    int width;
    V expected;
  } cases[] = {
      {{"a", "b,c", null}, 100, {"a,b\\,c,\\*"}},
      {{"abcde"}, 3, {"abc", "de"}},
      {{"ab,"}, 3, {"ab", "\\,"}},  // the escape does not fit after "ab"
      {{"a\\b"}, 2, {"a", "\\\\", "b"}},
      {{null}, 1, {"\\*"}},  // a width too small keeps the escape whole
      {{"x", "y"}, 1, {"x", ",", "y"}},
      {{""}, 5, {""}},
      {{}, 5, {}},
      {{"", ""}, 5, {","}},
      {{"\xc3\xa9t\xc3\xa9"}, 2, {"\xc3\xa9t", "\xc3\xa9"}},  // characters, not bytes
      {{"a\xff" "b", "\xe2\x82"}, 100, {"a?b,?"}},
      {{"\\*"}, 100, {"\\\\*"}},
  };
  for (const auto& c : cases) EXPECT_EQ(chunks(c.values, c.width), c.expected) << c.width;
}

TEST(RowLogChunks, ARefusedChunkStopsTheRow) {
  std::vector<VqbString> values = {"abcdef"};
  int calls = 0;
  EXPECT_FALSE(writeRowLogChunks(values.data(), 1, 2, [&](int, const VqbString&) { return ++calls < 2; }));
  EXPECT_EQ(calls, 2);
  std::vector<VqbString> many(10000, VqbString("v,"));
  V all = chunks(many, 7);
  std::string joined;
  for (const std::string& c : all) joined += c;
  EXPECT_EQ(joined.size(), 10000u * 4 - 1);
}

class RowLogFile : public ReposFile {
 protected:
  EventRowLog log() {
    return EventRowLog(repo_, 12, [this](const VqbString& e) { error_ = e.str(); });
  }
  std::string error_;
};

TEST_F(RowLogFile, NestedPairsOpenAndFlushOnce) {
  EventRowLog rows_log = log();
  std::vector<VqbString> values = {"a", "b,c", VqbString()};
  EXPECT_FALSE(rows_log.write(1, 1, values.data(), 3));  // not open
  ASSERT_TRUE(rows_log.begin()) << error_;
  ASSERT_TRUE(rows_log.begin());
  ASSERT_TRUE(rows_log.write(3, 1, values.data(), 3)) << error_;
  EXPECT_TRUE(rows_log.write(3, 2, values.data(), 0));
  EXPECT_TRUE(rows_log.end());
  EXPECT_EQ(rows_log.depth(), 1);
  EXPECT_TRUE(rows("SELECT RL_DATA FROM ROWLOG").empty()) << "flushed only by the outermost end";
  ASSERT_TRUE(rows_log.end()) << error_;
  EXPECT_EQ(rows("SELECT RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA FROM ROWLOG ORDER BY RL_SEQ"),
            (V{"3|12|1|0|a,b\\,c,\\*"}));
}

}  // namespace
