// The row log: the escaping and chunking of a row into a recording sink (a
// table of widths and values), the nesting and the stored rows over a real
// repository file, and runs killed at random moments, which leave only whole
// rows for the view.
#include "event_row_log.h"

#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <random>
#include <string>
#include <vector>

#include "mon_repos_file_test.h"
#include "vqmon.h"

namespace {

using V = std::vector<std::string>;

V chunks(const std::vector<VqbString>& values, int width) {
  V out;
  bool ended = false;
  writeRowLogChunks(values.data(), (int)values.size(), width, [&](int seq, const VqbString& c, bool last) {
    EXPECT_EQ(seq, (int)out.size());
    EXPECT_FALSE(ended) << "a chunk after the last";
    ended = last;
    out.push_back(c.str());
    return true;
  });
  EXPECT_EQ(ended, !values.empty()) << "the last chunk is marked";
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
  EXPECT_FALSE(writeRowLogChunks(values.data(), 1, 2, [&](int, const VqbString&, bool) { return ++calls < 2; }));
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

/* A run of a task whose row rule logs AMOUNT and a CITY of 100 characters
** (four pieces a row at 32 characters a piece) is killed at a random
** moment after some hundreds of rows, in a child process. The file stays
** sound, and the view hands out only whole rows, numbered without a gap. */
class RowLogKill : public ReposFile {
 protected:
  static std::string city(int amount) { return std::string(100, (char)('A' + amount % 26)); }
  /* A fresh repository of 32-character texts holding the task. */
  void makeRepository() {
    if (repo_ != nullptr) repo_->close();
    repo_ = nullptr;
    std::filesystem::remove(path_);
    DmonSession* session = createDmonSession();
    ASSERT_TRUE(session->createSqliteFile(VqbString(path_.c_str()), VqbString("REPOSITORY/MAX_TEXT = 32\n")))
        << session->getLastError().c_str();
    session->close();
    sql("INSERT INTO MFLD(FI_NAME) VALUES('AMOUNT'),('CITY');"
        "INSERT INTO MJOB(JB_ID, JB_DESC, JB_CODE) VALUES(1, 'kill', 'K1');"
        "INSERT INTO RULE(RU_ID, RU_DESC, RU_TYPE, RU_EXPR) VALUES(10, 'r10', 'ROW', 'AMOUNT > 0');"
        "INSERT INTO JBRUME(RU_ID, JB_ID) VALUES(10, 1);"
        "INSERT INTO RUFIME(RU_ID, FI_NAME, RF_SEQ) VALUES(10, 'AMOUNT', 0), (10, 'CITY', 1);"
        "INSERT INTO RULEVT(JB_ID, RU_ID, EV_SEQ, EV_CODE, EV_DATA) VALUES(1, 10, 0, 'LOGREPOS',"
        " '<reposlog><fields><field>AMOUNT</field><field>CITY</field></fields></reposlog>')");
  }
  /* The child: rows until it is killed; a byte on report after rows. */
  [[noreturn]] void runUntilKilled(int report, int rows) {
    DmonSession* session = createDmonSession();
    if (!session->openSqliteFile(VqbString(path_.c_str()))) _exit(2);
    DmonExec* exec = session->getExec();
    exec->addField(VqbString("AMOUNT"), 2, 0, false);
    exec->addField(VqbString("CITY"), 4, 100, false);
    if (!exec->start(1, nullptr, nullptr, VqbString("kill"), VqbString("tester"), -1, -1)) _exit(3);
    for (int amount = 1; amount <= 1000000; amount++) {
      VqbDatavar a, c;
      a.setInt(amount);
      c.assign(city(amount).c_str());
      exec->setFieldValue(0, a, false);
      exec->setFieldValue(1, c, false);
      if (!exec->processRow()) _exit(4);
      if (amount == rows && write(report, "r", 1) != 1) _exit(5);
    }
    _exit(6);
  }
};

TEST_F(RowLogKill, AKilledRunLeavesOnlyWholeRows) {
  std::mt19937 random(20240611);
  for (int round = 0; round < 20; round++) {
    SCOPED_TRACE("kill " + std::to_string(round));
    makeRepository();
    int reportAt = 300 + (int)(random() % 1200);
    int pipeEnds[2];
    ASSERT_EQ(pipe(pipeEnds), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      close(pipeEnds[0]);
      runUntilKilled(pipeEnds[1], reportAt);
    }
    close(pipeEnds[1]);
    struct pollfd wait = {pipeEnds[0], POLLIN, 0};
    bool reported = poll(&wait, 1, 60000) == 1;
    char byte = 0;
    reported = reported && read(pipeEnds[0], &byte, 1) == 1;
    usleep((useconds_t)(random() % 20000));
    kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    close(pipeEnds[0]);
    ASSERT_TRUE(reported) << "the child stopped with " << status;
    ASSERT_EQ(rows("PRAGMA integrity_check"), V{"ok"});
    ASSERT_EQ(rows("SELECT EX_NROWS FROM EXEC"), V{"~"}) << "the run did not end";
    DmonSession* session = createDmonSession();
    ASSERT_TRUE(session->openSqliteFile(VqbString(path_.c_str()))) << session->getLastError().c_str();
    DmonCursor* log = session->getView()->getRowLog(1, -1, -1, -1, false);
    ASSERT_NE(log, nullptr) << session->getLastError().c_str();
    int read = 0, expected = 0;
    while ((read = log->next()) == 1) {
      expected++;
      ASSERT_EQ(log->getColumnCount(), 4);
      ASSERT_EQ(log->getInt(1), expected) << "rows are numbered without a gap";
      ASSERT_EQ(log->getString(2).str(), std::to_string(expected));
      ASSERT_EQ(log->getString(3).str(), city(expected)) << "row " << expected;
    }
    EXPECT_EQ(read, 0);
    EXPECT_GE(expected, 200) << "rows were committed before the kill";
    log->release();
    session->close();
  }
}

}  // namespace
