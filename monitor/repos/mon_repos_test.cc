/* The common half of the repository: the cache cursor over a source of its
** own, the historic type texts, the open without a back end, and the
** operating-system user. */
#include "mon_repos.h"

#include <pwd.h>
#include <unistd.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

namespace {

/* A cursor over rows of texts (null: a null value), answering fail instead
** of its end when asked to. */
class TableSource final : public DmonCursor {
 public:
  TableSource(std::vector<const char*> columns, std::vector<std::vector<const char*>> rows, bool fail = false)
      : columns_(std::move(columns)), rows_(std::move(rows)), fail_(fail) {}
  // The position stops at the row count, so further calls past the end repeat the same answer.
  // With two rows, at_ goes 0, 1, 2 and the answers are 1, 1, then 0, or 2 for a source told to
  // fail.
  int next() override {
    if (at_ + 1 >= (int)rows_.size()) return at_ = (int)rows_.size(), fail_ ? 2 : 0;
    return ++at_, 1;
  }
  int getColumnCount() override { return (int)columns_.size(); }
  VqbString getColumnName(int i) override { return VqbString(columns_.at((size_t)i)); }
  VqbString getString(int i) override { return getValue(i).asString(); }
  int getInt(int i) override { return getValue(i).toInt(); }
  double getDouble(int i) override { return getValue(i).toReal(); }
  bool isNull(int i) override { return getValue(i).isNull(); }
  // Both lookups are bounds-checked: a read before the first next or after the last row throws
  // std::out_of_range instead of giving a null value, unlike the cache cursor tested below.
  VqbDatavar getValue(int i) override { return VqbDatavar::owning(rows_.at((size_t)at_).at((size_t)i)); }
  bool cacheRows() override { return false; }
  // The cursor frees itself, so it must come from new and must not be touched after this call.
  void release() override { delete this; }
  // The source cannot be rewound, so a second read of the same rows can only come from the cache.
  bool reset() override { return false; }

 private:
  std::vector<const char*> columns_;
  std::vector<std::vector<const char*>> rows_;
  bool fail_;
  // Index of the current row: -1 before the first one, the row count after the last.
  int at_ = -1;
};

/* The first column of every row next delivers until it answers anything
** but 1, then that answer. */
std::string read_all(DmonCursor* c) {
  // Rows "1" and "2" followed by a normal end give "1;2;<0>", so one comparison checks both the
  // values and the way the reading ended.
  std::string out;
  int rc;
  while ((rc = c->next()) == 1) out += c->getString(0).str() + ";";
  return out + "<" + std::to_string(rc) + ">";
}

TEST(MrCacheCursor, LoadsAndRereadsTheRowsOfASource) {
  struct {
    const char* what;
    std::vector<const char*> columns;
    std::vector<std::vector<const char*>> rows;
    bool fail;
    int skip;            /* rows the source delivers before the load */
    bool loaded;
    const char* first;   /* the first read */
    // No reset comes between the two reads: reaching the end must itself put the cache back before
    // its first row.
    const char* second;  /* the read after that */
  } cases[] = {
      {"no columns", {}, {}, false, 0, false, "<2>", "<2>"},
      {"columns and no rows", {"A"}, {}, false, 0, true, "<0>", "<0>"},
      {"rows, read again after the end", {"A", "B"}, {{"1", "x"}, {"2", "y"}}, false, 0, true, "1;2;<0>",
       "1;2;<0>"},
      {"rows after the two delivered", {"A"}, {{"1"}, {"2"}, {"3"}}, false, 2, true, "3;<0>", "3;<0>"},
      {"a failing source", {"A"}, {{"1"}}, true, 0, false, "", ""},
  };
  for (const auto& c : cases) {
    TableSource* source = new TableSource(c.columns, c.rows, c.fail);
    // Moves the source forward first, since load takes only the rows still ahead: of three rows
    // with two skipped, the cache holds just "3".
    for (int i = 0; i < c.skip; i++) ASSERT_EQ(source->next(), 1);
    MrCacheCursor* cache = new MrCacheCursor();
    EXPECT_EQ(cache->load(source), c.loaded) << c.what;
    // The source is gone before the cache is read, so the cache has to hold the rows itself.
    source->release();
    // A refused load is read only in the case without columns, where next must answer 2. After a
    // failing source nothing is claimed about the cache's rows.
    if (c.loaded || c.columns.empty()) {
      EXPECT_EQ(read_all(cache), c.first) << c.what;
      EXPECT_EQ(read_all(cache), c.second) << c.what;
      EXPECT_TRUE(cache->cacheRows());
    }
    cache->release();
  }
}

TEST(MrCacheCursor, ValuesWithAndWithoutACurrentRow) {
  TableSource* source = new TableSource({"N", "T"}, {{"12", nullptr}});
  MrCacheCursor* cache = new MrCacheCursor();
  ASSERT_TRUE(cache->load(source));
  source->release();
  EXPECT_EQ(cache->getColumnCount(), 2);
  EXPECT_STREQ(cache->getColumnName(1).c_str(), "T");
  // Index 2 is one past the last of the two columns and gives a null name, not an error.
  EXPECT_TRUE(cache->getColumnName(2).isNull());
  /* before the first row */
  EXPECT_TRUE(cache->getString(0).isNull());
  // Without a current row the numeric reads fall back to zero, so only isNull tells a missing
  // value from a real 0.
  EXPECT_EQ(cache->getInt(0), 0);
  EXPECT_EQ(cache->getDouble(0), 0.0);
  EXPECT_TRUE(cache->isNull(0));
  EXPECT_TRUE(cache->getValue(0).isNull());
  ASSERT_EQ(cache->next(), 1);
  EXPECT_STREQ(cache->getString(0).c_str(), "12");
  EXPECT_EQ(cache->getInt(0), 12);
  EXPECT_EQ(cache->getDouble(0), 12.0);
  EXPECT_FALSE(cache->isNull(0));
  EXPECT_TRUE(cache->isNull(1));
  EXPECT_TRUE(cache->getString(1).isNull());
  // A column out of range counts as null even on a valid row.
  EXPECT_TRUE(cache->isNull(5));
  EXPECT_TRUE(cache->reset());
  // After reset there is no current row until next is called again, so column 0, which held "12",
  // reads as null.
  EXPECT_TRUE(cache->isNull(0));
  EXPECT_EQ(cache->next(), 1);
  cache->release();
}

TEST(MonitorRepository, HistoricTypeTexts) {
  struct {
    int type, size;
    bool ok;
    const char* text;
  } formats[] = {{1, 0, true, "B"},  {2, 9, true, "I"},   {3, 0, true, "R"},  {4, 255, true, "S255"},
                 {4, 40, true, "S40"}, {5, 0, true, "D"}, {0, 0, false, ""},  {6, 0, false, ""},
                 {-1, 0, false, ""}};
  for (const auto& f : formats) {
    // Starts with a text so that the refused types 0, 6 and -1 show that a failure empties it.
    // Size matters for type 4 alone: type 2 with size 9 still gives "I".
    VqbString text("old");
    EXPECT_EQ(MonitorRepository::formatHistoricType(f.type, f.size, text), f.ok) << f.type;
    EXPECT_STREQ(text.c_str(), f.text) << f.type;
  }
  struct {
    const char* text;
    bool ok;
    int type, size;
  } parses[] = {{"I", true, 2, 0},   {"r", true, 3, 0},    {"D", true, 5, 0},  {"b", true, 1, 0},
                {"s40", true, 4, 40}, {"S255", true, 4, 255}, {"S", true, 4, 0}, {"X", false, 0, 0},
                {"", false, 0, 0},    {"II", false, 0, 0}};
  for (const auto& p : parses) {
    int type = 0, size = 0;
    EXPECT_EQ(MonitorRepository::parseHistoricType(VqbString(p.text), &type, &size), p.ok) << p.text;
    // The outputs are checked only on success. Letters are accepted in either case, and "S"
    // without digits is valid with size 0, while "II" is refused for its extra character.
    if (p.ok) {
      EXPECT_EQ(type, p.type) << p.text;
      EXPECT_EQ(size, p.size) << p.text;
    }
  }
}

TEST(MonitorRepository, OpenWithoutABackEndGivesTheFragment) {
  VqbString fragment = vqb_get_message(VQB_FRAGMENT_COMPONENT, 1075, __FILE__, __LINE__);
  for (int flags : {0, MON_OPEN_SKIP_VERSION}) {
    VqbString error;
    EXPECT_EQ(MonitorRepository::open(flags, VqbString("/tmp/x"), VqbString(""), error), nullptr);
    EXPECT_EQ(error, fragment) << flags;
  }
}

TEST(MonitorRepository, TheOperatingSystemUser) {
  VqbString first = getOsUserName();
  struct passwd* pw = getpwuid(geteuid());
  ASSERT_NE(pw, nullptr);
  // Compared before the calls below, because getpwuid may return static storage that a later
  // lookup overwrites. The expected name is that of the effective user, not the real one.
  EXPECT_STREQ(first.c_str(), pw->pw_name);
  for (int i = 0; i < 3; i++) EXPECT_EQ(getOsUserName(), first);
}

}  // namespace
