/*
** Tests of the datafile layer: sorted results against std::stable_sort
** with the same order over random rows (in memory and spilled to run
** files, one and four sort threads, plain and threaded readers), the
** options stable, no-duplicates and group marks, collation, several
** readers, run files removed on release and cancel, damaged run files,
** and the refusals of the manager and the collation options.
*/
#include "datafile.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "runfile.h"
#include "tempdir_testing.h"

namespace fs = std::filesystem;

namespace {

class TempDir : public vqtest::TempDir {
 public:
  TempDir() : vqtest::TempDir("dftest") {}
  size_t files() const {
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(path())) n += e.is_regular_file() ? 1 : 0;
    return n;
  }
};

/* Progress and log lines; stops when told to. */
struct Callbacks : VqDatafileSortProgress, VqDatafileSortInfo {
  std::vector<double> fractions;
  std::vector<std::string> lines;
  long stopAfter = -1; /* progress answers false from this call on */
  bool progress(double fraction) override {
    fractions.push_back(fraction);
    return stopAfter < 0 || (long)fractions.size() <= stopAfter;
  }
  void message(const char* text) override { lines.push_back(text); }
};

/* A row of the differential tests: a number key (integer, real or null),
** a text key (or null) and its input position. */
struct Row {
  VqbDatavar number, text, seq;
};

std::vector<Row> random_rows(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::vector<Row> rows(n);
  /* Short words, and texts that a 16-byte key prefix cannot tell apart:
  ** long common beginnings, zero bytes inside and at the end. */
  const std::string words[] = {"", "a", "ab", "b", "B", "zz", "\xc3\x84pfel", "a common beginning of 30 bytes 1",
                               "a common beginning of 30 bytes 2", "a common beginning of 30 bytes",
                               std::string("a\0b", 3), std::string("a\0", 2), std::string("\0", 1)};
  const size_t kWords = sizeof words / sizeof words[0];
  for (size_t i = 0; i < n; i++) {
    Row& r = rows[i];
    int kind = (int)(gen() % 10);
    int v = (int)(gen() % 20) - 10;
    if (kind == 0) r.number.setNull(VQB_TYPE_INT);
    else if (kind == 9) r.number.setReal(gen() % 2 ? -0.0 : 0.0); /* -0 equals 0 */
    else if (kind < 5) r.number.setInt(v);
    else r.number.setReal(v % 2 ? v + 0.5 : (double)v); /* 2.0 equals 2 */
    if (gen() % 8 == 0) r.text.setNull(VQB_TYPE_TEXT);
    else {
      const std::string& w = words[gen() % kWords];
      r.text.assign(VQB_TYPE_TEXT, w.data(), w.size());
    }
    r.seq.setInt((int64_t)i);
  }
  return rows;
}

/* The reference order: number ascending, then text descending. */
int reference_compare(const Row& a, const Row& b) {
  int c = a.number.compare(b.number);
  if (c != 0) return c;
  return -a.text.compare(b.text);
}

struct SortSetup {
  const char* name;
  uint64_t sortBytes; /* 0: the default (all in memory) */
  size_t chunk;
  int threads;
  bool threadedReader;
};

/* Sorts rows through a sorter of setup and returns the (seq, group
** start) pairs read back. */
std::vector<std::pair<int64_t, bool>> sort_through(const TempDir& dir, const SortSetup& s, const std::vector<Row>& rows,
                                                   bool noDups, bool stable, Callbacks* cb = nullptr,
                                                   size_t* runFilesSeen = nullptr) {
  VqbString error;
  VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), &error);
  EXPECT_NE(m, nullptr) << error.c_str();
  m->setFieldCount(3);
  m->defineField(0, VQB_TYPE_REAL, 0);
  m->defineField(1, VQB_TYPE_TEXT, 20);
  m->defineField(2, VQB_TYPE_INT, 0);
  m->setSortBytes(s.sortBytes);
  m->setChunkSize(s.chunk);
  m->setThreads(s.threads);
  m->setNoDups(noDups);
  m->setStable(stable);
  m->setMarkGroups(true);
  VqDatafile* f = m->create(0x50000000);
  if (cb) f->setProgressCallback(cb), f->setInfoCallback(cb);
  f->setSortKeyCount(2);
  EXPECT_TRUE(f->setSortKey(0, 0, true, nullptr));
  EXPECT_TRUE(f->setSortKey(1, 1, false, nullptr));
  for (const Row& r : rows) {
    *f->fieldValue(0) = r.number;
    *f->fieldValue(1) = r.text;
    *f->fieldValue(2) = r.seq;
    EXPECT_EQ(f->append(nullptr), VQ_DATAFILE_OK) << f->errorText();
  }
  EXPECT_EQ(f->count(), rows.size());
  EXPECT_EQ(f->sort(), VQ_DATAFILE_OK) << f->errorText();
  if (runFilesSeen) *runFilesSeen = dir.files();
  VqDatafile* r = s.threadedReader ? m->openThreadedReader(f) : m->openReader(f);
  EXPECT_NE(r, nullptr) << m->errorText();
  std::vector<std::pair<int64_t, bool>> out;
  bool group = true;
  for (int rc = r->read(0); rc != VQ_DATAFILE_END; rc = r->next(&group)) {
    EXPECT_EQ(rc, VQ_DATAFILE_OK) << r->errorText();
    if (rc != VQ_DATAFILE_OK) break;
    out.emplace_back(r->fieldValue(2)->toInt64(), group);
  }
  f->release(); /* the sorter may go before its reader */
  r->release();
  m->release();
  EXPECT_EQ(dir.files(), 0u) << s.name << ": run files left behind";
  return out;
}

const SortSetup kSetups[] = {
    {"memory", 0, 0, 1, false},
    {"memory, 4 threads", 0, 0, 4, false},
    {"spilled", 16 << 10, 4096, 1, false},
    {"spilled, 4 threads, threaded reader", 64 << 10, 8192, 4, true},
    {"spilled into more runs than one merge takes", 2 << 10, 1024, 1, true},
};

/* The result of every setup equals std::stable_sort with the same order:
** the same rows in the same order, groups where the keys change, and with
** no-duplicates the first row of each key. */
TEST(DatafileSort, EqualsStableSortInMemoryAndSpilled) {
  TempDir dir;
  std::vector<Row> rows = random_rows(20000, 7);
  std::vector<size_t> order(rows.size());
  for (size_t i = 0; i < order.size(); i++) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](size_t a, size_t b) { return reference_compare(rows[a], rows[b]) < 0; });
  std::vector<std::pair<int64_t, bool>> want, wantFirst;
  for (size_t i = 0; i < order.size(); i++) {
    bool starts = i == 0 || reference_compare(rows[order[i - 1]], rows[order[i]]) != 0;
    want.emplace_back((int64_t)order[i], starts);
    if (starts) wantFirst.emplace_back((int64_t)order[i], true);
  }
  ASSERT_GT(want.size(), wantFirst.size() * 10) << "the rows hold many equal keys";
  for (const SortSetup& s : kSetups) {
    Callbacks cb;
    size_t runs = 0;
    EXPECT_EQ(sort_through(dir, s, rows, false, true, &cb, &runs), want) << s.name;
    if (s.sortBytes != 0) {
      EXPECT_GT(runs, 1u) << s.name << ": the setup spills";
    } else {
      EXPECT_EQ(runs, 0u) << s.name;
    }
    EXPECT_EQ(sort_through(dir, s, rows, true, false), wantFirst) << s.name << ", no duplicates";
    if (s.sortBytes != 0) {
      ASSERT_FALSE(cb.fractions.empty());
      EXPECT_EQ(cb.fractions.back(), 1.0) << s.name;
      for (double f : cb.fractions) EXPECT_TRUE(f >= 0.0 && f <= 1.0) << f;
      EXPECT_FALSE(cb.lines.empty()) << s.name << ": the runs are logged";
    }
  }
  /* Without the stable option the keys still come in order. */
  std::vector<std::pair<int64_t, bool>> loose = sort_through(dir, kSetups[1], rows, false, false);
  ASSERT_EQ(loose.size(), want.size());
  for (size_t i = 1; i < loose.size(); i++)
    ASSERT_LE(reference_compare(rows[(size_t)loose[i - 1].first], rows[(size_t)loose[i].first]), 0) << i;
}

/* Records appended through an array, several readers from the start,
** read(n) and the group marks of 2 and 2.0; without keys the input order. */
TEST(DatafileSort, ReadersEachReadTheWholeResult) {
  TempDir dir;
  VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
  ASSERT_NE(m, nullptr);
  m->setFieldCount(2);
  m->defineField(0, VQB_TYPE_REAL, 0);
  m->setMarkGroups(true);
  m->setStable(true);
  m->setSortBytes(64);
  m->setChunkSize(32);
  VqDatafile* f = m->create(0);
  f->setSortKeyCount(1);
  f->setSortKey(0, 0, false, nullptr);
  const char* texts[] = {"two", "two point oh", "one", "three", "null"};
  for (int i = 0; i < 5; i++) {
    VqbDatavar v[2];
    if (i == 0) v[0].setInt(2);
    else if (i == 1) v[0].setReal(2.0);
    else if (i == 2) v[0].setInt(1);
    else if (i == 3) v[0].setBool(true), v[0].setReal(3.0);
    else v[0].setNull(VQB_TYPE_REAL);
    v[1].assign(texts[i]);
    ASSERT_EQ(f->append(v), VQ_DATAFILE_OK) << f->errorText();
  }
  ASSERT_GT(dir.files(), 1u);
  ASSERT_EQ(f->sort(), VQ_DATAFILE_OK);
  std::vector<std::string> want = {"three", "two", "two point oh", "one", "null"};
  std::vector<bool> wantGroups = {true, true, false, true, true};
  VqDatafile* readers[3] = {m->openReader(f), m->openThreadedReader(f), m->openReader(f)};
  for (VqDatafile* r : readers) {
    ASSERT_NE(r, nullptr) << m->errorText();
    std::vector<std::string> got;
    std::vector<bool> groups;
    bool g = true;
    for (int rc = r->read(0); rc == VQ_DATAFILE_OK; rc = r->next(&g)) {
      got.push_back(r->fieldValue(1)->text());
      groups.push_back(g);
    }
    EXPECT_EQ(got, want);
    EXPECT_EQ(groups, wantGroups);
  }
  ASSERT_EQ(readers[0]->read(3), VQ_DATAFILE_OK);
  EXPECT_STREQ(readers[0]->fieldValue(1)->text(), "one");
  EXPECT_TRUE(readers[0]->fieldValue(0)->isNull() == false);
  EXPECT_EQ(readers[0]->read(5), VQ_DATAFILE_END);
  EXPECT_EQ(readers[0]->fieldValue(7), nullptr);
  EXPECT_NE(f->append(nullptr), VQ_DATAFILE_OK) << "no records after the sort";
  for (VqDatafile* r : readers) r->release();
  f->release();
  EXPECT_EQ(dir.files(), 0u);

  /* No keys: input order, whatever spilled. */
  VqDatafile* plain = m->create(0);
  for (int i = 0; i < 50; i++) {
    plain->fieldValue(0)->setInt(50 - i);
    plain->fieldValue(1)->assign(std::to_string(i).c_str());
    ASSERT_EQ(plain->append(nullptr), VQ_DATAFILE_OK);
  }
  VqDatafile* r = m->openReader(plain);
  ASSERT_NE(r, nullptr) << m->errorText();
  int i = 0;
  for (int rc = r->read(0); rc == VQ_DATAFILE_OK; rc = r->next(nullptr), i++)
    ASSERT_EQ(std::string(r->fieldValue(1)->text()), std::to_string(i));
  EXPECT_EQ(i, 50);
  m->release(); /* releases the sorter and reader left open */
  EXPECT_EQ(dir.files(), 0u);
}

/* read(n) in any order, then next from there: the same records whether
** the result is held in memory (read goes straight to it) or spilled. */
TEST(DatafileSort, ReadByNumberInAnyOrder) {
  for (uint64_t sortBytes : {(uint64_t)1 << 20, (uint64_t)64}) {
    SCOPED_TRACE(sortBytes);
    TempDir dir;
    VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
    ASSERT_NE(m, nullptr);
    m->setFieldCount(1);
    m->defineField(0, VQB_TYPE_INT, 0);
    m->setSortBytes(sortBytes);
    VqDatafile* f = m->create(0);
    for (int i = 0; i < 40; i++) {
      f->fieldValue(0)->setInt(100 + i);
      ASSERT_EQ(f->append(nullptr), VQ_DATAFILE_OK);
    }
    EXPECT_EQ(dir.files() > 0, sortBytes == 64);
    VqDatafile* r = m->openReader(f);
    ASSERT_NE(r, nullptr) << m->errorText();
    for (int n : {39, 0, 17, 16, 38}) {
      ASSERT_EQ(r->read((uint64_t)n), VQ_DATAFILE_OK) << n;
      EXPECT_EQ(r->fieldValue(0)->toInt64(), 100 + n);
    }
    ASSERT_EQ(r->next(nullptr), VQ_DATAFILE_OK);
    EXPECT_EQ(r->fieldValue(0)->toInt64(), 139);
    EXPECT_EQ(r->next(nullptr), VQ_DATAFILE_END);
    EXPECT_EQ(r->read(40), VQ_DATAFILE_END);
    ASSERT_EQ(r->read(5), VQ_DATAFILE_OK);
    EXPECT_EQ(r->fieldValue(0)->toInt64(), 105);
    m->release();
    EXPECT_EQ(dir.files(), 0u);
  }
}

/* A data file without keys spilled to many run files (and, sorted, merged
** into longer runs first) is read by number in a random order: every
** record comes back, texts of all sizes (some past a read's first window,
** one past the run files' blocks), and next reads on across run ends into
** the memory part. */
TEST(DatafileSort, SpilledFileReadByNumberInRandomOrder) {
  const int kRecords = 3000;
  auto textOf = [](int i) {
    size_t size = i == 1234 ? (size_t)300 << 10 : (i % 97 == 0 ? 20000 : (size_t)(i * 7919) % 300);
    return std::string(size, (char)('a' + i % 26)) + std::to_string(i);
  };
  for (bool sorted : {false, true}) {
    SCOPED_TRACE(sorted);
    TempDir dir;
    VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
    ASSERT_NE(m, nullptr);
    m->setFieldCount(2);
    m->defineField(0, VQB_TYPE_INT, 0);
    m->defineField(1, VQB_TYPE_TEXT, 0);
    m->setSortBytes(16 << 10);
    VqDatafile* f = m->create(0);
    for (int i = 0; i < kRecords; i++) {
      f->fieldValue(0)->setInt(i);
      std::string text = textOf(i);
      f->fieldValue(1)->assign(VQB_TYPE_TEXT, text.data(), text.size());
      ASSERT_EQ(f->append(nullptr), VQ_DATAFILE_OK) << f->errorText();
    }
    EXPECT_GT(dir.files(), 32u);
    if (sorted) {
      ASSERT_EQ(f->sort(), VQ_DATAFILE_OK) << f->errorText();
    }
    VqDatafile* r = m->openReader(f);
    ASSERT_NE(r, nullptr) << m->errorText();
    std::vector<int> order(kRecords);
    for (int i = 0; i < kRecords; i++) order[(size_t)i] = i;
    std::mt19937 random(7);
    std::shuffle(order.begin(), order.end(), random);
    for (int n : order) {
      ASSERT_EQ(r->read((uint64_t)n), VQ_DATAFILE_OK) << n << ": " << r->errorText();
      ASSERT_EQ(r->fieldValue(0)->toInt64(), n);
      ASSERT_EQ(std::string(r->fieldValue(1)->text()), textOf(n)) << n;
    }
    /* From near the end of the first run to the end, record by record. */
    int at = 5;
    for (int rc = r->read((uint64_t)at); rc == VQ_DATAFILE_OK; rc = r->next(nullptr), at++) {
      ASSERT_EQ(r->fieldValue(0)->toInt64(), at);
      ASSERT_EQ(std::string(r->fieldValue(1)->text()), textOf(at)) << at;
    }
    EXPECT_EQ(at, kRecords);
    EXPECT_EQ(r->read((uint64_t)kRecords), VQ_DATAFILE_END);
    ASSERT_EQ(r->read((uint64_t)kRecords - 1), VQ_DATAFILE_OK);
    EXPECT_EQ(r->fieldValue(0)->toInt64(), kRecords - 1);
    /* The threaded reader merges every run at once, in input order. */
    VqDatafile* t = m->openThreadedReader(f);
    ASSERT_NE(t, nullptr) << m->errorText();
    at = 0;
    for (int rc = t->read(0); rc == VQ_DATAFILE_OK; rc = t->next(nullptr), at++)
      ASSERT_EQ(t->fieldValue(0)->toInt64(), at);
    EXPECT_EQ(at, kRecords) << t->errorText();
    m->release();
    EXPECT_EQ(dir.files(), 0u);
  }
}

/* Texts under collations: the locale "de" at strength primary puts "Äpfel"
** with "Apfel", bytewise it comes after "Zebra"; numeric puts "a2" before
** "a10"; a case-first order; alternate handling ignores blanks. */
TEST(DatafileSort, Collations) {
  TempDir dir;
  struct Case {
    const char* name;
    const char* locale;
    bool alternate, numeric;
    const char* caseFirst;
    const char* strength;
    bool collated;
    std::vector<const char*> in, want;
    std::vector<bool> groups;
  } cases[] = {
      {"bytes", nullptr, false, false, "", "", false, {"Zebra", "\xc3\x84pfel", "Apfel"},
       {"Apfel", "Zebra", "\xc3\x84pfel"}, {true, true, true}},
      {"de primary", "de", false, false, "", "primary", true, {"Zebra", "\xc3\x84pfel", "Apfel", "apfel"},
       {"\xc3\x84pfel", "Apfel", "apfel", "Zebra"}, {true, false, false, true}},
      {"numeric", "en", false, true, "", "", true, {"a10", "a2", "a1"}, {"a1", "a2", "a10"}, {true, true, true}},
      {"bytes are not numeric", nullptr, false, false, "", "", false, {"a10", "a2", "a1"}, {"a1", "a10", "a2"},
       {true, true, true}},
      {"upper first", "", false, false, "UPPER", "", true, {"b", "a", "B", "A"}, {"A", "a", "B", "b"},
       {true, true, true, true}},
      {"lower first", "", false, false, "lower", "", true, {"b", "a", "B", "A"}, {"a", "A", "b", "B"},
       {true, true, true, true}},
      {"alternate shifted", "en", true, false, "", "", true, {"de luge", "delta", "deluge"},
       {"delta", "de luge", "deluge"}, {true, true, false}},
      {"blanks count without it", "en", false, false, "", "", true, {"de luge", "delta", "deluge"},
       {"de luge", "delta", "deluge"}, {true, true, true}},
  };
  for (const Case& c : cases) {
    VqDatafileCollation coll = {c.locale, 0};
    VqbString error;
    ASSERT_TRUE(vqDatafileParseCollateParms(c.alternate, c.caseFirst, "", c.numeric, c.strength, &coll.flags,
                                            &error))
        << c.name << ": " << error.c_str();
    VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
    m->setFieldCount(1);
    m->setMarkGroups(true);
    m->setStable(true);
    VqDatafile* f = m->create(0);
    f->setSortKeyCount(1);
    ASSERT_TRUE(f->setSortKey(0, 0, true, c.collated ? &coll : nullptr)) << c.name << ": " << f->errorText();
    for (const char* t : c.in) {
      f->fieldValue(0)->assign(t);
      ASSERT_EQ(f->append(nullptr), VQ_DATAFILE_OK) << f->errorText();
    }
    ASSERT_EQ(f->sort(), VQ_DATAFILE_OK);
    VqDatafile* r = m->openReader(f);
    std::vector<std::string> got, want(c.want.begin(), c.want.end());
    std::vector<bool> groups;
    bool g = true;
    for (int rc = r->read(0); rc == VQ_DATAFILE_OK; rc = r->next(&g)) got.push_back(r->fieldValue(0)->text()), groups.push_back(g);
    EXPECT_EQ(got, want) << c.name;
    EXPECT_EQ(groups, c.groups) << c.name;
    m->release();
  }
}

/* Options the table lacks and locales without collation data are refused
** with a text; the sorter then fails every call with it. */
TEST(DatafileSort, CollationRefusals) {
  struct Case {
    const char* caseFirst;
    const char* collation;
    const char* strength;
    const char* says;
  } refused[] = {
      {"SIDEWAYS", "", "", "CASE_FIRST"},
      {"", "KLINGON", "", "COLLATION"},
      {"", "", "QUINARY", "STRENGTH"},
  };
  for (const Case& c : refused) {
    uint32_t flags = 0x5;
    VqbString error;
    EXPECT_FALSE(vqDatafileParseCollateParms(false, c.caseFirst, c.collation, false, c.strength, &flags, &error));
    EXPECT_NE(error.str().find(c.says), std::string::npos) << error.c_str();
    EXPECT_EQ(flags, 0x5u) << "flags untouched";
  }
  uint32_t flags = 0;
  EXPECT_TRUE(vqDatafileParseCollateParms(false, "", "phonebook", false, "", &flags, nullptr));
  EXPECT_NE(flags, 0u);

  TempDir dir;
  VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
  m->setFieldCount(1);
  VqDatafile* f = m->create(0);
  f->setSortKeyCount(1);
  VqDatafileCollation unknown = {"xx_NOWHERE", 0};
  EXPECT_FALSE(f->setSortKey(0, 0, true, &unknown));
  f->fieldValue(0)->assign("a");
  EXPECT_NE(f->append(nullptr), VQ_DATAFILE_OK);
  EXPECT_NE(std::string(f->errorText()).find("xx_NOWHERE"), std::string::npos) << f->errorText();
  EXPECT_NE(f->sort(), VQ_DATAFILE_OK);
  EXPECT_EQ(m->openReader(f), nullptr);
  m->release();
}

/* A cancel from the progress callback while sorting, and while a reader
** merges, fails with VQ_DATAFILE_CANCELLED and leaves no run file once the
** objects are released. */
TEST(DatafileSort, CancelLeavesNoRunFiles) {
  TempDir dir;
  std::vector<Row> rows = random_rows(10000, 3);
  /* The first call of the sort; the first while reading; a call inside a
  ** merge pass (more runs than one merge takes). */
  struct Stage {
    uint64_t sortBytes;
    long stopAfter;
  } stages[] = {{32 << 10, 0}, {32 << 10, 3}, {4 << 10, 2}};
  for (int stage = 0; stage < 3; stage++) {
    VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
    m->setFieldCount(3);
    m->setSortBytes(stages[stage].sortBytes);
    m->setChunkSize(4096);
    VqDatafile* f = m->create(0);
    Callbacks cb;
    cb.stopAfter = stages[stage].stopAfter;
    cb.lines.clear();
    f->setInfoCallback(&cb);
    f->setProgressCallback(&cb);
    f->setSortKeyCount(1);
    f->setSortKey(0, 0, true, nullptr);
    for (const Row& r : rows) {
      *f->fieldValue(0) = r.number;
      ASSERT_EQ(f->append(nullptr), VQ_DATAFILE_OK);
    }
    ASSERT_GT(dir.files(), 1u);
    int rc = f->sort();
    if (stage == 2) {
      ASSERT_GE(cb.lines.size(), 2u);
      EXPECT_NE(cb.lines.back().find("Merge pass 1"), std::string::npos) << "cancelled inside the pass";
    }
    if (stage != 1) {
      EXPECT_EQ(rc, VQ_DATAFILE_CANCELLED);
      EXPECT_STREQ(f->errorText(), "The sort was cancelled");
      EXPECT_EQ(dir.files(), 0u) << "the runs go at once";
      EXPECT_EQ(m->openReader(f), nullptr);
    } else {
      ASSERT_EQ(rc, VQ_DATAFILE_OK);
      VqDatafile* r = m->openReader(f);
      int n = 0;
      for (rc = r->read(0); rc == VQ_DATAFILE_OK; rc = r->next(nullptr)) n++;
      EXPECT_EQ(rc, VQ_DATAFILE_CANCELLED);
      EXPECT_LT(n, 10000);
      EXPECT_EQ(r->next(nullptr), VQ_DATAFILE_CANCELLED);
      EXPECT_EQ(m->openReader(f), nullptr) << "the sorter is cancelled too";
    }
    m->release();
    EXPECT_EQ(dir.files(), 0u);
  }
}

/* The manager's refusals. */
TEST(DatafileManager, Refusals) {
  VqbString error;
  EXPECT_EQ(vqDatafileManagerCreate("/nonexistent/vq-sort-dir", &error), nullptr);
  EXPECT_NE(error.str().find("/nonexistent/vq-sort-dir"), std::string::npos);
  EXPECT_EQ(vqDatafileManagerCreate(nullptr, &error), nullptr);
  VqDatafileManager* m = vqDatafileManagerCreate("", &error);
  ASSERT_NE(m, nullptr) << "the empty text is the working directory";
  EXPECT_FALSE(m->setFieldCount(-1));
  ASSERT_TRUE(m->setFieldCount(2));
  EXPECT_FALSE(m->defineField(2, VQB_TYPE_INT, 0));
  EXPECT_NE(std::string(m->errorText()).find("Field 2"), std::string::npos);
  EXPECT_FALSE(m->defineField(0, 9, 0));
  EXPECT_TRUE(m->defineField(1, VQB_TYPE_DATE, 0));
  VqDatafile* f = m->create(0);
  VqDatafile* r = m->openReader(f);
  ASSERT_NE(r, nullptr) << "an unsorted sorter reads in input order";
  EXPECT_EQ(m->openReader(r), nullptr) << "a reader is no sorter";
  EXPECT_EQ(m->openReader(nullptr), nullptr);
  EXPECT_EQ(r->read(0), VQ_DATAFILE_END);
  EXPECT_NE(r->append(nullptr), VQ_DATAFILE_OK);
  EXPECT_NE(f->read(0), VQ_DATAFILE_OK);
  f->setSortKeyCount(1);
  EXPECT_FALSE(f->setSortKey(0, 5, true, nullptr));
  EXPECT_NE(f->sort(), VQ_DATAFILE_OK);
  m->release();
}

/* Values keep their types through a run file: every type, nulls of each,
** texts with zero bytes and long texts. */
TEST(DatafileRuns, ValuesComeBackWithTheirTypes) {
  TempDir dir;
  VqDatafileManager* m = vqDatafileManagerCreate(dir.path().c_str(), nullptr);
  m->setFieldCount(5);
  m->setSortBytes(1);
  VqDatafile* f = m->create(0);
  f->setSortKeyCount(1);
  f->setSortKey(0, 1, true, nullptr);
  std::string longText(100000, 'x');
  for (int i = 0; i < 3; i++) {
    VqbDatavar v[5];
    v[0].setBool(i == 1);
    v[1].setInt(10 - i);
    v[2].setReal(i + 0.25);
    v[3].setDate(45000.5 + i);
    if (i == 0) v[4].assign(VQB_TYPE_TEXT, "a\0b", 3);
    else if (i == 1) v[4].assign(longText.c_str());
    else v[4].setNull(VQB_TYPE_TEXT);
    ASSERT_EQ(f->append(v), VQ_DATAFILE_OK);
  }
  ASSERT_EQ(dir.files(), 3u);
  ASSERT_EQ(f->sort(), VQ_DATAFILE_OK);
  VqDatafile* r = m->openReader(f);
  ASSERT_EQ(r->read(0), VQ_DATAFILE_OK);
  EXPECT_EQ(r->fieldValue(1)->toInt64(), 8);
  EXPECT_TRUE(r->fieldValue(4)->isNull());
  EXPECT_EQ(r->fieldValue(4)->type(), VQB_TYPE_TEXT);
  ASSERT_EQ(r->next(nullptr), VQ_DATAFILE_OK);
  EXPECT_EQ(r->fieldValue(0)->type(), VQB_TYPE_BOOL);
  EXPECT_EQ(r->fieldValue(0)->toInt64(), 1);
  EXPECT_EQ(r->fieldValue(2)->toReal(), 1.25);
  EXPECT_EQ(r->fieldValue(3)->type(), VQB_TYPE_DATE);
  EXPECT_EQ(r->fieldValue(3)->toReal(), 45001.5);
  EXPECT_EQ(std::string(r->fieldValue(4)->text()), longText);
  ASSERT_EQ(r->next(nullptr), VQ_DATAFILE_OK);
  size_t n = 0;
  const void* raw = r->fieldValue(4)->getRaw(&n);
  EXPECT_EQ(std::string((const char*)raw, n), std::string("a\0b", 3));
  EXPECT_EQ(r->next(nullptr), VQ_DATAFILE_END);
  m->release();
  EXPECT_EQ(dir.files(), 0u);
}

/* Damaged run files give VQ_DATAFILE_CORRUPT, never a record that reaches
** outside itself. */
TEST(DatafileRuns, DamagedFilesAreRefused) {
  TempDir dir;
  DfLayout layout;
  layout.fields = 2;
  layout.keyField = {1};
  layout.ascending = {1};
  /* A good record: int 5, text "hi", key on field 1. */
  std::string head = std::string("VQDFRUN1") + std::string("\x02\0\0\0\x01\0\0\0", 8);
  std::string rec = std::string("\x17\0\0\0", 4) + std::string("\x11\0\0\0", 4) + std::string("\x02", 1) +
                    std::string("\x05\0\0\0\0\0\0\0", 8) + std::string("\x04\x02\0\0\0hi", 7);
  ASSERT_EQ(rec.size(), 24u);
  rec[0] = (char)rec.size();
  struct Case {
    const char* name;
    std::string bytes;
    int records; /* good records before the end or the refusal */
    int code;
  } cases[] = {
      {"good", head + rec + rec, 2, VQ_DATAFILE_END},
      {"empty file", "", 0, VQ_DATAFILE_CORRUPT},
      {"other head", std::string("VQDFRUN2") + head.substr(8) + rec, 0, VQ_DATAFILE_CORRUPT},
      {"cut inside a record", head + rec + rec.substr(0, 10), 1, VQ_DATAFILE_CORRUPT},
      {"length beyond the file", head + std::string("\xff\xff\xff\x0f", 4) + rec.substr(4), 0, VQ_DATAFILE_CORRUPT},
      {"key outside its items", head + rec.substr(0, 4) + std::string("\x40\0\0\0", 4) + rec.substr(8), 0,
       VQ_DATAFILE_CORRUPT},
      {"text longer than its record", head + rec.substr(0, 18) + std::string("\x09\0\0\0", 4) + "hi", 0,
       VQ_DATAFILE_CORRUPT},
      {"unknown tag", head + rec.substr(0, 8) + "\x07" + rec.substr(9), 0, VQ_DATAFILE_CORRUPT},
  };
  for (const Case& c : cases) {
    std::string path = dir.path() + "/run";
    std::ofstream(path, std::ios::binary) << c.bytes;
    DfRunReader reader;
    std::string error;
    int rc = reader.open(path.c_str(), &layout, &error);
    int n = 0;
    const uint8_t* record = nullptr;
    while (rc == VQ_DATAFILE_OK && (rc = reader.next(&record, &error)) == VQ_DATAFILE_OK) {
      VqbDatavar slots[2];
      df_decode(layout, record, slots);
      EXPECT_EQ(slots[0].toInt64(), 5);
      EXPECT_STREQ(slots[1].text(), "hi");
      n++;
    }
    EXPECT_EQ(n, c.records) << c.name;
    EXPECT_EQ(rc, c.code) << c.name << ": " << error;
    if (c.code == VQ_DATAFILE_CORRUPT) {
      EXPECT_FALSE(error.empty()) << c.name;
    }
  }
}

}  // namespace
