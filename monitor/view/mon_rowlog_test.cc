/* Tests of the row-log cursor: pieces joined across their borders, the
** escapes and null fields, rows of one rule and row id, the columns, later
** rows with fewer or more fields, incomplete rows dropped, and read errors; first through the view
** over a repository file, then over a cursor that serves made-up pieces. */
#include <string>
#include <vector>

#include "mon_admin_fixture_test.h"
#include "mon_rowlog_pieces_test.h"
#include "mon_view.h"

namespace {

using Row = std::vector<std::string>;
using Rows = std::vector<Row>;

/* The rows of a cursor, a null cell as "~"; the cursor is released. */
Rows readAll(DmonCursor* cursor, int* last = nullptr) {
  Rows out;
  int rc;
  while ((rc = cursor->next()) == 1) {
    Row row;
    for (int i = 0; i < cursor->getColumnCount(); i++)
      row.push_back(cursor->isNull(i) ? "~" : cursor->getString(i).str());
    out.push_back(row);
  }
  if (last != nullptr) *last = rc;
  cursor->release();
  return out;
}

/* The rows of a row-log cursor over made-up pieces; open's answer in *opened. */
Rows split(std::vector<RowLogPiece> pieces, int* opened = nullptr, int* last = nullptr) {
  MRowLogCursor* cursor = new MRowLogCursor(new RowLogPieces(std::move(pieces)));
  int rc = cursor->open();
  if (opened != nullptr) *opened = rc;
  return readAll(cursor, last);
}

class RowLog : public AdminFile {
 protected:
  void SetUp() override {
    AdminFile::SetUp();
    view_ = session_->getView();
    ASSERT_NE(view_, nullptr);
  }
  void piece(int rule, int row, int seq, const std::string& text, int execution = 1) {
    std::string quoted;
    for (char c : text) quoted += c == '\'' ? std::string("''") : std::string(1, c);
    sql("INSERT INTO ROWLOG(RU_ID, EX_ID, RL_ROWID, RL_SEQ, RL_DATA) VALUES(" + std::to_string(rule) + "," +
        std::to_string(execution) + "," + std::to_string(row) + "," + std::to_string(seq) + ",'" + quoted + "')");
  }
  DmonView* view_ = nullptr;
};

TEST_F(RowLog, AnExecutionWithoutPiecesGivesAnEndedCursorOfTwoColumns) {
  DmonCursor* cursor = view_->getRowLog(5, -1, -1, -1, true);
  ASSERT_NE(cursor, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(cursor->getColumnCount(), 2);
  EXPECT_EQ(cursor->getColumnName(0).str(), "RU_ID");
  EXPECT_EQ(cursor->getColumnName(1).str(), "RL_ROWID");
  EXPECT_FALSE(cursor->reset());
  EXPECT_FALSE(cursor->cacheRows());
  EXPECT_EQ(cursor->next(), 0);
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
}

TEST_F(RowLog, PiecesAreJoinedBeforeTheRowIsSplit) {
  /* "ab,c\,d,\*,f" cut inside two escapes */
  piece(3, 1, 2, "*,f");
  piece(3, 1, 0, "ab,c\\");
  piece(3, 1, 1, ",d,\\");
  piece(3, 2, 0, "a,\\*,b\\,c");
  piece(3, 3, 0, "x,,y\\\\");
  DmonCursor* cursor = view_->getRowLog(1, 3, -1, -1, false);
  ASSERT_NE(cursor, nullptr) << session_->getLastError().c_str();
  EXPECT_EQ(cursor->getColumnCount(), 6);
  std::vector<std::string> names;
  for (int i = 0; i < 6; i++) names.push_back(cursor->getColumnName(i).str());
  EXPECT_EQ(names, (Row{"RU_ID", "RL_ROWID", "DATA1", "DATA2", "DATA3", "DATA4"}));
  EXPECT_EQ(readAll(cursor), (Rows{{"3", "1", "ab", "c,d", "~", "f"},
                                   {"3", "2", "a", "~", "b,c", "~"},
                                   {"3", "3", "x", "~", "y\\", "~"}}));
}

TEST_F(RowLog, RowZeroOfEveryRuleArrivesAsARowOfItsOwn) {
  piece(1, 0, 0, "H1,H2");
  piece(1, 1, 0, "v,w");
  piece(1, 2, 0, "x,y");
  piece(2, 0, 0, "K1,K2");
  piece(2, 1, 0, "k,l");
  piece(2, 1, 0, "other", 9);
  EXPECT_EQ(readAll(view_->getRowLog(1, -1, -1, -1, true)),
            (Rows{{"1", "0", "H1", "H2"}, {"1", "1", "v", "w"}, {"1", "2", "x", "y"}, {"2", "0", "K1", "K2"},
                  {"2", "1", "k", "l"}}));
  EXPECT_EQ(readAll(view_->getRowLog(1, -1, 2, 2, true)),
            (Rows{{"1", "0", "H1", "H2"}, {"1", "2", "x", "y"}, {"2", "0", "K1", "K2"}}));
  EXPECT_EQ(readAll(view_->getRowLog(1, 2, -1, -1, false)), (Rows{{"2", "1", "k", "l"}}));
}

/* A row whose pieces are not all there is dropped: a gap in RL_SEQ, a
** missing first piece, and the last row of a rule of a run that has not
** ended when its last piece is full (the writer may have gone on). A run
** that ended keeps such a row; so does a row whose last piece is short. */
TEST_F(RowLog, IncompleteRowsAreDropped) {
  int width = session_->getRepository()->getMaxTextLength();
  ASSERT_GT(width, 2);
  std::string full(width, 'f'), almost(width - 1, 'a');
  sql("INSERT INTO EXEC(EX_ID, JB_ID, EX_NROWS) VALUES(1, 1, NULL), (2, 1, 7)");
  for (int execution : {1, 2}) {
    piece(3, 1, 0, "a,b", execution);
    piece(3, 2, 0, full, execution); /* the last row of rule 3: a full piece */
    piece(4, 1, 0, "c,", execution);
    piece(4, 1, 1, almost, execution); /* W - 1 characters: may have gone on */
    piece(5, 1, 0, full, execution);
    piece(5, 1, 1, "d", execution);   /* a short last piece: complete */
    piece(6, 1, 0, "e", execution);
    piece(6, 1, 2, "g", execution);   /* no piece 1 */
    piece(6, 2, 1, "h", execution);   /* no piece 0 */
    piece(6, 3, 0, "i,j", execution);
  }
  EXPECT_EQ(readAll(view_->getRowLog(1, -1, -1, -1, false)),
            (Rows{{"3", "1", "a", "b"}, {"5", "1", full + "d", "~"}, {"6", "3", "i", "j"}}));
  EXPECT_EQ(readAll(view_->getRowLog(2, -1, -1, -1, false)),
            (Rows{{"3", "1", "a", "b"}, {"3", "2", full, "~"}, {"4", "1", "c", almost}, {"5", "1", full + "d", "~"},
                  {"6", "3", "i", "j"}}));
  /* A bounded listing knows the rule's last row from the whole log. */
  EXPECT_EQ(readAll(view_->getRowLog(1, 3, 2, 2, false)), Rows{});
  /* Characters are counted as the writer counts them: an escape 2, a
  ** character of several bytes 1. */
  std::string wide;
  for (int i = 0; i < width - 2; i++) wide += "\xc3\xa9";
  piece(7, 1, 0, wide, 1);
  piece(8, 1, 0, std::string(width - 3, 'e') + "\\,", 1);
  EXPECT_EQ(readAll(view_->getRowLog(1, 7, -1, -1, false)), (Rows{{"7", "1", wide}}));
  EXPECT_EQ(readAll(view_->getRowLog(1, 8, -1, -1, false)), Rows{});
  /* Over made-up pieces: a first row dropped does not fix the columns, and
  ** no complete row gives an ended cursor. */
  EXPECT_EQ(split({{1, 1, "a,b,c", false, 1}, {1, 2, "d"}}), (Rows{{"1", "2", "d"}}));
  int opened = -1;
  EXPECT_EQ(split({{1, 1, "a", false, 0}, {1, 1, "b", false, 0}}, &opened), Rows{});
  EXPECT_EQ(opened, 0);
}

TEST_F(RowLog, TheFirstRowFixesTheFields) {
  Rows rows = split({{1, 1, "a,b,c"}, {1, 2, "d"}, {1, 3, "1,2,3,4,5"}, {1, 4, ""}});
  EXPECT_EQ(rows, (Rows{{"1", "1", "a", "b", "c"}, {"1", "2", "d", "~", "~"}, {"1", "3", "1", "2", "3"},
                        {"1", "4", "~", "~", "~"}}));
  /* a first row without text has one null field */
  EXPECT_EQ(split({{4, 0, ""}, {4, 1, "p,q"}}), (Rows{{"4", "0", "~"}, {"4", "1", "p"}}));
}

TEST_F(RowLog, OddTextNeitherCrashesNorFails) {
  struct Case {
    std::vector<RowLogPiece> pieces;
    Row fields;
  } cases[] = {
      {{{1, 1, "a\\x,b"}}, {"a?", "b"}},
      {{{1, 1, "a,b\\"}}, {"a", "b?"}},                    /* ends inside an escape */
      {{{1, 1, "a\\"}, {1, 1, ","}}, {"a,"}},             /* the escape spans the pieces */
      {{{1, 1, "\\\xc3\xa9z"}}, {"?z"}},                  /* an escaped character is taken whole */
      {{{1, 1, "\xff\xfe,\xc3"}}, {"\xff\xfe", "\xc3"}},  /* invalid UTF-8 is kept as it is */
      {{{1, 1, "\\*x"}}, {"x"}},
  };
  for (const Case& c : cases) {
    Rows rows = split(c.pieces);
    ASSERT_EQ(rows.size(), 1u) << c.pieces[0].text;
    EXPECT_EQ(Row(rows[0].begin() + 2, rows[0].end()), c.fields) << c.pieces[0].text;
  }
  std::string many;
  for (int i = 0; i < 10000; i++) many += (i ? "," : "") + std::to_string(i);
  Rows rows = split({{1, 1, many}, {1, 2, many.substr(0, many.size() / 2)}});
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].size(), 10002u);
  EXPECT_EQ(rows[0][10001], "9999");
  EXPECT_EQ(rows[1].back(), "~");
}

TEST_F(RowLog, OnlyAReadErrorGivesTwo) {
  int opened = 0, last = 0;
  /* an error among the pieces of the first row: the view gives no cursor */
  split({{1, 1, "a"}, {1, 1, "b", true}}, &opened, &last);
  EXPECT_EQ(opened, 2);
  /* an error while a later row is read: the rows before it stay */
  Rows rows = split({{1, 1, "a"}, {1, 2, "b"}, {1, 2, "c", true}, {1, 3, "d"}}, &opened, &last);
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(rows, (Rows{{"1", "1", "a"}}));
  EXPECT_EQ(last, 2);
  /* the values of a row: ids as numbers, fields through their text */
  MRowLogCursor* cursor = new MRowLogCursor(new RowLogPieces({{7, 3, "12,2.5,\\*"}}));
  ASSERT_EQ(cursor->open(), 1);
  ASSERT_EQ(cursor->next(), 1);
  EXPECT_EQ(cursor->getInt(0), 7);
  EXPECT_EQ(cursor->getDouble(1), 3.0);
  EXPECT_EQ(cursor->getInt(2), 12);
  EXPECT_EQ(cursor->getDouble(3), 2.5);
  EXPECT_TRUE(cursor->getValue(4).isNull());
  EXPECT_EQ(cursor->getValue(0).toInt(), 7);
  EXPECT_STREQ(cursor->getValue(2).text(), "12");
  EXPECT_EQ(cursor->getString(9).str(), "") << "beyond the fields";
  EXPECT_TRUE(cursor->isNull(9));
  EXPECT_EQ(cursor->getColumnName(9).str(), "");
  EXPECT_EQ(cursor->next(), 0);
  cursor->release();
}

}  // namespace
