/*
** Tests of the step host: the CSV reader of parent tables and its
** refusals, typed tables, the host's answers to a step (options,
** parameters with their types and defaults, parents and their ids, reads,
** the cancel switch, the parent limit) and the job description.
*/
#include <stdio.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "stepengine.h"
#include "tempdir_testing.h"

namespace {

// Parses a text the test expects to be good. EXPECT_TRUE records a refusal with its message but
// lets the test run on, so a test that then indexes fields or rows needs an ASSERT on the counts
// of its own.
StepTable read_csv(const std::string& text) {
  StepTable t;
  std::string error;
  EXPECT_TRUE(stepReadCsv(text.data(), text.size(), &t, &error)) << error;
  return t;
}

// The marker keeps a null cell apart from the empty text; without it the two would compare equal
// in the expected tables.
std::string cell_text(const StepTable& t, size_t row, size_t field) {
  VqbDatavar v;
  t.cell(row, field, &v);
  return v.isNull() ? "<null>" : stepValueText(v);
}

TEST(StepCsv, ReadsTypedCells) {
  StepTable t = read_csv(
      "id:integer,name:string(8),amount:real,when:date,ok:boolean\r\n"
      "1,\"a, b\",2.5,2024-02-29 12:00:00,true\r\n"
      "-7,\"\",,1999-12-31 23:59:59.500,no\n"
      "3,\"two\nline\",1e3,,\n");
  // An ASSERT, since the field() calls and the loops below index by fixed numbers and a wrong
  // count has to end the test here.
  ASSERT_EQ(t.fieldCount(), 5u);
  EXPECT_EQ(t.field(1).name, "name");
  EXPECT_EQ(t.field(1).type, STEP_TYPE_STRING);
  // The one length in string(8) fills both limits, bytes and characters.
  EXPECT_EQ(t.field(1).maxBytes, 8);
  EXPECT_EQ(t.field(1).maxChars, 8);
  EXPECT_EQ(t.field(3).type, STEP_TYPE_DATE);
  ASSERT_EQ(t.rowCount(), 3u);
  // The expected texts are those of the decoded values, not of the cells: 1e3 comes back as 1000,
  // "no" as false, and the date loses its .500 because only whole seconds are shown.
  std::vector<std::vector<std::string>> want = {
      {"1", "a, b", "2.5", "2024-02-29 12:00:00", "true"},
      {"-7", "", "<null>", "1999-12-31 23:59:59", "false"},
      {"3", "two\nline", "1000", "<null>", "<null>"},
  };
  for (size_t r = 0; r < 3; r++)
    for (size_t f = 0; f < 5; f++) EXPECT_EQ(cell_text(t, r, f), want[r][f]) << r << "," << f;
  VqbDatavar empty;
  t.cell(1, 1, &empty);
  EXPECT_FALSE(empty.isNull()) << "a quoted empty cell is the empty text";
  /* blank lines: passed over with several fields, null rows with one */
  EXPECT_EQ(read_csv("a:integer,b:integer\n1,2\n\n3,4\n\n").rowCount(), 2u);
  // Three lines follow the header, "1" and two blank ones, so there are three rows: the last line
  // feed ends the third line and starts no fourth.
  StepTable one = read_csv("a:integer\n1\n\n\n");
  ASSERT_EQ(one.rowCount(), 3u);
  EXPECT_EQ(cell_text(one, 2, 0), "<null>");
  // Cell (1, 2) is the empty amount cell. A null keeps the type of its field, so a reader of the
  // table can rely on type() without asking isNull() first.
  VqbDatavar none;
  t.cell(1, 2, &none);
  EXPECT_TRUE(none.isNull());
  EXPECT_EQ(none.type(), STEP_TYPE_REAL);
}

TEST(StepCsv, UntypedHeaderCellsAreTextFieldsAndAByteOrderMarkIsSkipped) {
  // The three escaped bytes are the UTF-8 byte order mark. The escape \xBF ends where it does
  // because "l" is no hex digit; a first name that began with a to f would be swallowed by it
  // unless the literal were split.
  StepTable t = read_csv("\xEF\xBB\xBFlast,first,age:integer\nsmith,ann,41\n");
  ASSERT_EQ(t.fieldCount(), 3u);
  EXPECT_EQ(t.field(0).name, "last") << "the mark is no part of the first name";
  EXPECT_EQ(t.field(0).type, STEP_TYPE_STRING);
  // Zero stands for a string field with no declared length, where string(8) gave 8.
  EXPECT_EQ(t.field(0).maxBytes, 0);
  EXPECT_EQ(t.field(1).type, STEP_TYPE_STRING);
  EXPECT_EQ(t.field(2).type, STEP_TYPE_INTEGER);
  EXPECT_EQ(cell_text(t, 0, 0), "smith");
  EXPECT_EQ(cell_text(t, 0, 2), "41");
  /* A name with a colon keeps its type at the end. */
  StepTable colon = read_csv("a:b:string\nx\n");
  EXPECT_EQ(colon.field(0).name, "a:b");
}

/* A file read in blocks of any size gives what the whole text gives:
** records that span blocks, quoted line ends, CRLF, doubled quotes, a
** record longer than the block, and the same refusal texts. */
TEST(StepCsv, AFileReadInBlocksOfAnySizeGivesWhatTheWholeTextGives) {
  namespace fs = std::filesystem;
  // The process id keeps two runs of the tests at the same time out of each other's files.
  fs::path dir = fs::temp_directory_path() / ("stepcsv_" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::string long_cell(300, 'x');
  // The first text is refused, but only at its last record: the long run of x stands in the real
  // column, after two good rows. The second has no final line feed, so the end of the file must
  // close its last row. The fourth and fifth are refused for a bad integer and an open quote.
  const std::string texts[] = {
      "id:integer,name:string,amount:real\r\n1,\"a, \"\"b\"\"\",2.5\r\n2,\"two\nline\",\r\n\n3,," + long_cell +
          "x\n",
      "a:integer\n1\n\n2",
      "\xEF\xBB\xBFk,v:integer\nx,1\ny,2\n",
      "k,v:integer\nx,1\ny,2\nz,oops\n",
      "k:string\n\"open\n",
  };
  for (const std::string& text : texts) {
    std::string whole_error;
    StepTable whole;
    // The whole text read in one call is the reference that each block size below is measured
    // against.
    bool whole_ok = stepReadCsv(text.data(), text.size(), &whole, &whole_error);
    fs::path file = dir / "p.csv";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before the reader opens it. Binary mode keeps the CRLF bytes as they are.
    std::ofstream(file, std::ios::binary) << text;
    // With a block of 1 every pair of bytes is split, so CRLF, doubled quotes and the byte order
    // mark all cross block edges; 4096 holds each of these texts whole.
    for (size_t block : {1, 2, 3, 5, 8, 64, 4096}) {
      SCOPED_TRACE("block " + std::to_string(block));
      StepCsvReader reader;
      std::string error;
      ASSERT_TRUE(reader.openFile(file.c_str(), &error, block)) << error;
      std::vector<StepTable::Field> fields;
      bool ok = reader.readHeader(&fields, &error);
      // Names are compared only if both readings went well, because a refused text leaves the
      // reference table without fields to index.
      for (size_t f = 0; ok && whole_ok && f < fields.size(); f++) EXPECT_EQ(fields[f].name, whole.field(f).name);
      std::vector<VqbDatavar> values(fields.size());
      // The reader stores each row through these pointers, one per field in header order. They
      // point into values, so that vector must not be resized while slots is in use.
      std::vector<VqbDatavar*> slots;
      for (VqbDatavar& v : values) slots.push_back(&v);
      size_t row = 0;
      // next() answers 1 for a row and 0 for the end; any other answer is a refusal with its text
      // in error.
      int rc = 1;
      while (ok && (rc = reader.next(slots.data(), &error)) == 1) {
        if (!whole_ok) continue; /* the text's table stays empty: compare the refusal */
        // Stops the test before a surplus row could index past the reference table. A missing row
        // is caught by the count after the loop.
        ASSERT_LT(row, whole.rowCount());
        for (size_t f = 0; f < fields.size(); f++) {
          EXPECT_EQ(values[f].isNull() ? "<null>" : stepValueText(values[f]), cell_text(whole, row, f));
          EXPECT_EQ(values[f].type(), whole.field(f).type);
        }
        row++;
      }
      // A reading counts as good only if the header was read and the rows came to a clean end,
      // which is what stepReadCsv reports in one answer.
      ok = ok && rc == 0;
      EXPECT_EQ(ok, whole_ok);
      if (whole_ok) EXPECT_EQ(row, whole.rowCount());
      else EXPECT_EQ(error, whole_error);
    }
  }
  fs::remove_all(dir);
}

/* What a reader gives for a text: each row's values as the writer writes
** them (a CSV line), each row's raw line (or "<not raw>"), the values of
** the fields asked for, and the refusal. */
struct Reading {
  std::vector<std::string> written, raw;
  std::string error;
};

// Reads a text to its end or its refusal and records what came. The decode flags hold one byte per
// field, and an empty list asks for all fields. With block 0 the text is read from memory;
// otherwise it is first written to file, which must then be given, and read back in blocks of that
// size.
Reading read_rows(const std::string& text, bool raw, const std::vector<unsigned char>& decode = {},
                  size_t block = 0, const std::string& file = "") {
  Reading r;
  StepCsvReader reader;
  if (block > 0) {
    std::ofstream(file, std::ios::binary) << text;
    EXPECT_TRUE(reader.openFile(file.c_str(), &r.error, block)) << r.error;
  } else {
    reader.openText(text.data(), text.size());
  }
  std::vector<StepTable::Field> fields;
  // A refused header returns early with the error filled in and no rows recorded.
  if (!reader.readHeader(&fields, &r.error)) return r;
  std::vector<VqbDatavar> values(fields.size());
  std::vector<VqbDatavar*> slots;
  for (VqbDatavar& v : values) slots.push_back(&v);
  // Bytes rather than vector<bool>, which packs its bits and has no data() to hand to the reader.
  std::vector<unsigned char> all(fields.size(), 1);
  const unsigned char* wanted = decode.empty() ? all.data() : decode.data();
  // One object serves all rows. A null text in it means the row was decoded instead of being given
  // raw, and a line that is given is copied into r.raw before the next call.
  StepRawLine line;
  int rc;
  while ((rc = reader.next(slots.data(), wanted, raw ? &line : nullptr, &r.error)) == 1) {
    std::string w;
    for (size_t f = 0; f < fields.size(); f++) {
      if (f) w += ',';
      /* A field not asked for of a raw line keeps a stale value. */
      if (raw && line.text && !wanted[f]) w += "<stale>";
      else stepCsvCell(values[f], &w);
    }
    r.written.push_back(w);
    r.raw.push_back(raw && line.text ? std::string(line.text, line.size) : "<not raw>");
    if (raw && line.text) {
      /* The bounds cut the line into its cells, commas between them. */
      EXPECT_EQ(line.cells, (int)fields.size());
      // Each cell has two bounds, its start and the position just past its end. In "x,12,7.5" the
      // first two cells end at 1 and 4, where the commas stand; the last has no comma after it, so
      // only its upper limit is checked.
      for (int c = 0; c < line.cells; c++) {
        EXPECT_LE(line.bounds[2 * c], line.bounds[2 * c + 1]);
        EXPECT_LE(line.bounds[2 * c + 1], line.size);
        if (c + 1 < line.cells) {
          EXPECT_EQ(line.text[line.bounds[2 * c + 1]], ',');
        }
      }
    }
  }
  EXPECT_TRUE(rc == 0 || !r.error.empty());
  return r;
}

/* A raw line is what the writer writes of the line's values, to the
** byte: the cases below read raw or not as the table says, and every one
** that reads raw gives its own bytes back. */
TEST(StepCsv, ARawLineIsExactlyWhatTheWriterWritesOfItsValues) {
  // The flag tells whether the line is to come raw, which it may only if writing its values back
  // gives the same bytes. "012" would be written 12 and "7.50" as 7.5, so both are decoded. "-0"
  // depends on the type: an integer has no negative zero, while a real keeps the sign.
  struct Case {
    const char* header;
    const char* line;
    bool raw;
  } cases[] = {
      {"a,b:integer,c:real", "x,12,7.5", true},
      {"a,b:integer,c:real", ",,", true},                       /* nulls */
      {"a,b:integer,c:real", "\"\",-3,-0.25", true},           /* the empty text */
      {"a,b:integer,c:real", "\"x,y\",0,0", true},              /* a comma needs its quotes */
      {"a,b:integer,c:real", "\"say \"\"hi\"\"\",1,2", true},    /* so does a quote */
      {"a", "\"two\nlines\"", true},
      {"a", "\"plain\"", false},                               /* quotes it needs not */
      {"a", "lone\rcr", false},                                 /* the writer quotes a CR */
      {"a:string(3)", "abc", true},
      {"b:integer", "+12", false},
      {"b:integer", "012", false},
      {"b:integer", "-0", false},
      {"b:integer", "\"12\"", false},
      {"b:integer", "-9223372036854775808", false},             /* beyond the quick reading: decoded */
      {"c:real", "7.50", false},
      {"c:real", "100000", false},                              /* written 1e+05 */
      {"c:real", "10000", true},
      {"c:real", "0.001", true},
      {"c:real", "0.0001", false},                              /* written 1e-04 */
      {"c:real", "-0", true},
      {"c:real", "1e5", false},
      {"c:real", "3.14159265358979", true},                     /* 15 digits */
      {"c:real", "3.141592653589793", false},                   /* 16 digits: decoded */
      {"c:real", "05.5", false},
      {"d:boolean", "true", true},
      {"d:boolean", "false", true},
      {"d:boolean", "1", false},
      {"d:boolean", "TRUE", false},
      {"e:date", "2021-03-01 10:20:30", true},
      {"e:date", "2021-03-01 10:20:30.500", false},             /* written without its milliseconds */
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + " / " + c.line);
    /* Alone, and among 64 bytes of like lines (read on masks of them). */
    for (int copies : {1, 40})
      for (const char* end : {"\n", "\r\n", ""}) {
        std::string text = std::string(c.header) + "\n";
        // Only the last copy takes the line end under test; the ones before it end in a plain line
        // feed. With the empty end the last row is closed by the end of the text.
        for (int k = 0; k < copies; k++) text += std::string(c.line) + (k + 1 < copies ? "\n" : end);
        Reading plain = read_rows(text, false), raw = read_rows(text, true);
        ASSERT_EQ(plain.error, "");
        ASSERT_EQ(raw.written, plain.written);
        ASSERT_EQ(raw.raw.size(), (size_t)copies);
        // Only the first row is held to the flag of the case. Later rows may come either way, but
        // those that come raw must have the writer's bytes.
        EXPECT_EQ(raw.raw[0] != "<not raw>", c.raw);
        for (size_t r = 0; r < raw.raw.size(); r++) {
          if (raw.raw[r] != "<not raw>") {
            EXPECT_EQ(raw.raw[r], plain.written[r]);
          }
        }
      }
  }
}

/* Reading raw keeps everything the reader does: the same values of the
** fields asked for, the same refusals at the same rows, at every block
** size; and over many generated cells a raw line is always the writer's
** bytes. */
TEST(StepCsv, ReadingRawGivesTheSameRowsAndRefusals) {
  namespace fs = std::filesystem;
  vqtest::TempDir dir("stepcsv_raw");
  std::string file = std::string(dir.c_str()) + "/p.csv";
  const std::string texts[] = {
      "id:integer,name:string,amount:real\r\n1,\"a, \"\"b\"\"\",2.5\r\n2,\"two\nline\",\r\n\n3,,7\n",
      "a:integer\n1\n\n2",
      "k,v:integer\nx,1\ny,2\nz,oops\n",
      "k,v:integer\nx,1\ny\n",
      "k:string(2)\nab\nabc\n",
      "k:string\n\"open\n",
      "k:date,b:boolean\n2020-01-02 03:04:05,yes\n2020-01-02,true\n",
  };
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    Reading plain = read_rows(text, false);
    // Block 0 makes read_rows take the text from memory; the other sizes go through the file,
    // which is written anew each time.
    for (size_t block : {0, 1, 2, 3, 7, 64}) {
      SCOPED_TRACE("block " + std::to_string(block));
      Reading raw = read_rows(text, true, {}, block, file);
      // Compared for refused texts too: written then holds the rows before the refusal, so equal
      // lists show that both readings stopped at the same row.
      EXPECT_EQ(raw.written, plain.written);
      EXPECT_EQ(raw.error, plain.error);
      for (size_t r = 0; r < raw.raw.size(); r++) {
        if (raw.raw[r] != "<not raw>") {
          EXPECT_EQ(raw.raw[r], raw.written[r]);
        }
      }
    }
  }
  /* Only the fields asked for are decoded from a raw line. */
  Reading some = read_rows("a:integer,b:integer\n1,2\n3,x\n", true, {0, 1});
  // Field a is not asked for, so only b is decoded. The "x" in the second row is in b and still
  // refuses that row, which leaves one row in the list.
  EXPECT_EQ(some.written, (std::vector<std::string>{"<stale>,2"}));
  EXPECT_NE(some.error.find("line 3, column 2"), std::string::npos) << some.error;
  /* Generated cells of every kind. */
  unsigned seed = 7;
  // A linear congruential generator on unsigned arithmetic, which wraps without undefined
  // behaviour. The fixed seed lets a failing line come up again on the next run. Each draw moves
  // the sequence on, so adding or removing one changes all the cells after it.
  auto next = [&seed]() { return seed = seed * 1103515245u + 12345u; };
  // Joined at random, up to five to a cell, these give signs, leading zeros, exponents and cells
  // that need quotes, as well as much that is no number at all.
  const char* pieces[] = {"0", "00", "-", "+", "1", "9", ".", "5", "e", "10", ",", "\"", " ", "\r", "x"};
  std::string text = "i:integer,r:real,s,b:boolean\n";
  int rawLines = 0;
  for (int row = 0; row < 3000; row++) {
    std::string cells[4];
    for (std::string& cell : cells) {
      int n = (int)(next() % 6);
      for (int k = 0; k < n; k++) cell += pieces[next() % (sizeof pieces / sizeof pieces[0])];
    }
    char real[64];
    // A signed number divided by a power of two from 1 to 2^19, printed with 1 to 17 significant
    // digits. This falls on both sides of the 15 digits that the cases above still read raw, and
    // the longest result fits well within 64 bytes.
    snprintf(real, sizeof real, "%.*g", (int)(next() % 17) + 1, (double)(int)next() / (1 << (next() % 20)));
    if (next() % 2) cells[1] = real;
    if (next() % 2) cells[0] = std::to_string((int)next());
    // The boolean is always well formed, so it never causes a refusal or keeps a line from being
    // read raw.
    cells[3] = next() % 2 ? "true" : "false";
    std::string line;
    for (int k = 0; k < 4; k++) {
      std::string& c = cells[k];
      // Cells with a comma, a quote or a line end must be quoted for the line to keep its four
      // cells. The random quotes on other cells give lines that differ from what the writer writes
      // and so must not come raw.
      bool quote = c.find_first_of(",\"\r\n") != std::string::npos || next() % 8 == 0;
      std::string q;
      // Doubles the quotes inside the cell: x" becomes "x""" once the outer quotes are added. A
      // cell that holds a quote is always quoted, so no doubled quote ends up in a bare cell.
      for (char ch : c) q += ch == '"' ? std::string("\"\"") : std::string(1, ch);
      line += (k ? "," : "") + (quote ? "\"" + q + "\"" : q);
    }
    /* Each line in a text of its own, sixteen times so that the first are
    ** read on masks of 64 bytes: a bad cell refuses only its own text. */
    std::string lines;
    for (int k = 0; k < 16; k++) lines += line + "\n";
    Reading plain = read_rows(text + lines, false), raw = read_rows(text + lines, true);
    ASSERT_EQ(raw.written, plain.written) << line;
    ASSERT_EQ(raw.error, plain.error) << line;
    if (!raw.raw.empty() && raw.raw[0] != "<not raw>") {
      // Stricter than the checks above: the sixteen lines are the same, so once the first comes
      // raw the others must too, as the "<not raw>" marker would not match the written row.
      for (size_t r = 0; r < raw.raw.size(); r++) ASSERT_EQ(raw.raw[r], raw.written[r]) << line;
      rawLines++;
    }
  }
  EXPECT_GT(rawLines, 100) << "too few generated lines read raw for the check to mean much";
}

TEST(StepCsv, RefusalsNameTheLineAndColumn) {
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"", "line 1, column 1: the header is missing"},
      {"a:integer,\n", "line 1, column 2: a header cell is not a name, or NAME:TYPE"},
      {"a:float\n", "line 1, column 1: a header cell is not a name, or NAME:TYPE"},
      {"a:integer(3)\n", "line 1, column 1:"},
      {":integer\n", "line 1, column 1:"},
      {"a:integer,b:integer\n1,2\n3\n", "line 3, column 2: the row has 1 cells where the header has 2"},
      {"a:integer\n1,2\n", "line 2, column 2: the row has 2 cells"},
      {"a:integer\n1\nx\n", "line 3, column 1: \"x\" is not a value of type integer"},
      {"a:real\n1.5.5\n", "line 2, column 1: \"1.5.5\" is not a value of type real"},
      {"a:date\n2023-02-29 00:00:00\n", "line 2, column 1:"},
      {"a:boolean\nmaybe\n", "line 2, column 1:"},
      {"a:string(2)\nabc\n", "line 2, column 1: \"abc\" is not a value of type string of at most 2 bytes"},
      {"a:string\n\"open\n", "line 2, column 1: a quoted cell is not closed"},
      {"a:string\n\"x\"y\n", "line 2, column 1: text follows a closing quote"},
      {"a:string\n\"x\"\"y\"\rmore text\n", "line 2, column 1: text follows a closing quote"},
      {"a:string\nx\"y\n", "line 2, column 1: a quote inside a cell"},
      {"a:string,b:integer\n\"multi\nline\",z\n", "line 3, column 2:"},
  };
  for (const Case& c : cases) {
    StepTable t;
    std::string error;
    EXPECT_FALSE(stepReadCsv(c.text, strlen(c.text), &t, &error)) << c.text;
    // rfind from position 0 can match only at the start, so this tests a prefix. Entries that end
    // at the colon pin the place and leave the wording open.
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
    // A refusal leaves nothing behind, not even the fields or the good rows before the bad one.
    EXPECT_EQ(t.fieldCount(), 0u);
  }
  StepTable t;
  std::string error;
  // The array length is needed here: strlen would stop at the NUL inside the name. The 1 taken off
  // is the terminator of the literal.
  const char nul_name[] = "a\0b:integer\n1\n";
  EXPECT_FALSE(stepReadCsv(nul_name, sizeof nul_name - 1, &t, &error)) << "a NUL in a field name";
  EXPECT_EQ(error.rfind("line 1, column 1:", 0), 0u) << error;
  EXPECT_FALSE(stepReadCsvFile("/nonexistent/p.csv", &t, &error));
  EXPECT_NE(error.find("/nonexistent/p.csv"), std::string::npos);
}

TEST(StepTable, ConvertsOnAppendAndRefusesWhatDoesNotConvert) {
  StepTable t;
  t.addField("n", STEP_TYPE_INTEGER);
  t.addField("s", STEP_TYPE_STRING, 10, 10);
  VqbDatavar row[2];
  // Both values have the wrong type for their field, text for an integer and a real for a string,
  // and both convert.
  row[0].assign("42");
  row[1].setReal(1.5);
  ASSERT_TRUE(t.appendRow(row));
  EXPECT_EQ(cell_text(t, 0, 0), "42");
  EXPECT_EQ(cell_text(t, 0, 1), "1.5");
  row[0].assign("x");
  // Starts at a number that is no field's index, so the 0 below can only have been set by
  // appendRow.
  size_t bad = 9;
  EXPECT_FALSE(t.appendRow(row, &bad));
  EXPECT_EQ(bad, 0u);
  // The refused row adds nothing, although its second value would convert.
  EXPECT_EQ(t.rowCount(), 1u);
  t.addField("late", STEP_TYPE_REAL);
  EXPECT_EQ(cell_text(t, 0, 2), "<null>") << "a field added later is null in earlier rows";
}

/* A step that records what the host answers it. */
class ProbeStep final : public StepPluginStep {
 public:
  // Keeps the host for the later calls and declares four parameters. Their order gives the indexes
  // the tests use: LIST 0, FLAG 1, SIZE 2, TEXT 3. The step also checks the host here: a refused
  // good declaration, or an accepted bad one, returns false and fails host.declare().
  bool declare(PlugStep* host, int* maxParents, int* maxChildren) override {
    host_ = host;
    *maxParents = parents;
    *maxChildren = 3;
    PlugParamSet* p = host->getParamDeclarer();
    PlugParamColumns* c = p->declareList("LIST", 2);
    if (!c || !c->declareColumn(0, "NAME", STEP_TYPE_STRING) || !c->declareColumn(1, "COUNT", STEP_TYPE_INTEGER))
      return false;
    // The list was declared with two columns, so index 2 is out of range and has to be refused.
    if (c->declareColumn(2, "BEYOND", STEP_TYPE_STRING)) return false;
    if (!p->declareScalar("FLAG", STEP_TYPE_BOOLEAN) || !p->declareScalar("SIZE", STEP_TYPE_INTEGER) ||
        !p->declareScalar("TEXT", STEP_TYPE_STRING))
      return false;
    if (p->declareScalar("flag", STEP_TYPE_STRING)) return false; /* names compare without case */
    VqbDatavar yes;
    yes.setBool(true);
    p->setDefault("FLAG", yes);
    VqbDatavar ten;
    ten.setInt(10);
    // Index 2 is SIZE, the third parameter declared.
    p->setDefaultAt(2, ten);
    return true;
  }
  // The step deletes itself, so it must be made with new and not touched after its release. The
  // flag is static because a member could no longer be read by then.
  void release() override {
    released = true;
    delete this;
  }
  // Describes the single output field and answers the value of built. The tests show that 7 lets
  // the run go on and 0 fails it.
  int buildOutputs(int) override {
    StepOutputItems* out = host_->createOutputItems(1);
    out->items[0].name = "n";
    out->items[0].type = STEP_TYPE_INTEGER;
    return built;
  }
  bool prepareRun() override { return true; }
  // Reads from the parent with the id 1, not the first parent, so a test that wants rows needs
  // such a parent. An answer other than 0 is passed on as it is: 1 at the end, 2 for a failed
  // read. On a row, its first field becomes the output.
  int nextRow(unsigned) override {
    int rc = host_->readRow(1);
    if (rc != 0) return rc;
    StepOutputItems* in = host_->getInputItems(1, true);
    host_->getOutputItems()->items[0].value = in->items[0].value;
    return 0;
  }
  void finishRun() override { host_->logMessage("done", 0); }
  bool getStatus(int*, VqbString*) override { return false; }
  bool estimateRowCount(unsigned long long*) override { return false; }
  int reservedValue() override { return 0; }
  void reservedHook() override {}

  // Set in declare() and used without a check by the methods that run later, so declare() has to
  // come first.
  PlugStep* host_ = nullptr;
  int parents = 2;
  int built = 7; /* what buildOutputs answers, without a text */
  static bool released;
};
bool ProbeStep::released = false;

std::string shown(const VqbDatavar& v) {
  return v.isNull() ? "<null>" : stepValueText(v);
}

TEST(StepHost, ParametersTakeTheirDeclaredTypesAndDefaults) {
  StepHost host;
  // Parameters are given before the step has declared their types. The text "25" becomes an
  // integer only once SIZE is known to be one, and "size" finds it because names compare without
  // case.
  host.setParameter("size", VqbDatavar::owning("25"));
  host.setParameter("TEXT", VqbDatavar::owning("not a number"));
  VqbDatavar count;
  count.assign("7");
  host.setParameterList("LIST", {{VqbDatavar::owning("a"), count}, {VqbDatavar::owning("b"), VqbDatavar()}});
  ProbeStep* step = new ProbeStep();
  ASSERT_TRUE(host.declare(step));
  StepParamValues* v = host.getParamValues();
  ASSERT_NE(v, nullptr);
  VqbDatavar size = v->getValue("SIZE", true);
  EXPECT_EQ(size.type(), STEP_TYPE_INTEGER);
  EXPECT_EQ(shown(size), "25");
  EXPECT_EQ(shown(v->getValueAt(1, true)), "true") << "FLAG is unset and takes its default";
  // The second argument asks for the default; without it an unset parameter reads as null.
  EXPECT_TRUE(v->getValue("FLAG", false).isNull());
  EXPECT_EQ(shown(v->getValue(VqbString("text"), true)), "not a number");
  EXPECT_TRUE(v->getValue("NOPE", true).isNull());
  StepParamList* list = v->getListAt(0);
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list, v->getList("list")) << "one list object per list";
  EXPECT_EQ(list->getRowCount(), 2);
  // The column comes first, then the row: (1, 0) is the COUNT of the first row and (1, 1) the null
  // given in the second. Column 2 and row 5 do not exist and read as null instead of failing.
  EXPECT_EQ(list->getValue(1, 0, true).type(), STEP_TYPE_INTEGER);
  EXPECT_TRUE(list->getValue(1, 1, true).isNull());
  EXPECT_TRUE(list->getValue(2, 0, true).isNull());
  EXPECT_TRUE(list->getValue(0, 5, true).isNull());
  ASSERT_EQ(host.declared().size(), 4u);
  EXPECT_EQ(shown(host.declared()[2].defaultValue), "10") << "set by index";
  host.withholdParameterValues(true);
  EXPECT_EQ(host.getParamValues(), nullptr);
  // Reset first, since a test run earlier in the same process may have left the static flag set.
  ProbeStep::released = false;
  host.releaseStep();
  EXPECT_TRUE(ProbeStep::released);
}

TEST(StepHost, OptionsParentsReadsAndTheCancelSwitch) {
  StepHost host;
  ASSERT_TRUE(host.setOption("BASE/TEMP", "/tmp/x"));
  EXPECT_FALSE(host.setOption("BAD KEY", "v"));
  // Ids differ from positions here: the parent at position 0 has the id 5 and the one at position
  // 1 has the id 1. Only the first is given an estimate, so the second must answer that it has
  // none.
  host.addParent(read_csv("a:integer\n1\n"), 5, 10);
  host.addParent(read_csv("b:integer\n7\n8\n"), 1);
  // The parent has only two rows, so a failure set after five is never reached and the reads end
  // normally.
  host.failParentAfter(1, 5);
  host.setRunMode(1);
  host.setThreadCount(4);
  host.setMaxChildIndex(2);
  ProbeStep* step = new ProbeStep();
  ASSERT_TRUE(host.declare(step));
  StepContext* ctx = host.getContext();
  // Option keys compare without case. The second argument is the answer for a key that is not set,
  // and a null one gives a null value back.
  EXPECT_EQ(ctx->getOption("base/temp", "").str(), "/tmp/x");
  EXPECT_EQ(ctx->getOption("BASE/SORTTEMP", "dflt").str(), "dflt");
  EXPECT_TRUE(ctx->getOption("BASE/SORTTEMP", nullptr).isNull());
  ctx->logInfo("info");
  ctx->log(1, "one");
  StepParents* parents = host.getParents();
  ASSERT_EQ(parents->getCount(), 2);
  int id = -1;
  StepParent* p0 = parents->getParent(0, &id, 0);
  ASSERT_NE(p0, nullptr);
  EXPECT_EQ(id, 5);
  unsigned long long estimate = 0;
  EXPECT_TRUE(p0->estimateRowCount(&estimate));
  EXPECT_EQ(estimate, 10u);
  EXPECT_FALSE(parents->getParent(1, nullptr, 0)->estimateRowCount(&estimate));
  EXPECT_EQ(parents->getParent(2, &id, 0), nullptr);
  // Takes a parent's id and answers the field's index within that parent, or -1 if the field or
  // the parent is unknown.
  EXPECT_EQ(host.requestInputField(VqbString("b"), 1), 0);
  EXPECT_EQ(host.requestInputField(VqbString("B"), 1), -1) << "field names compare exactly";
  EXPECT_EQ(host.requestInputField(VqbString("b"), 0), -1) << "0 is no parent's id here";
  EXPECT_EQ(host.getInputItems(3, true), nullptr);
  EXPECT_EQ(host.getRunMode(), 1);
  EXPECT_EQ(host.getThreadCount(), 4);
  EXPECT_EQ(host.getMaxChildIndex(), 2);
  // The calls must follow the order declare, buildOutputs, prepareRun, nextRow, finishRun and
  // release, since each step method uses what an earlier one set up. Here the test makes them one
  // by one, where run() would drive them itself.
  ASSERT_EQ(host.buildOutputs(2), 7);
  ASSERT_TRUE(host.prepareRun());
  // Parent 1 holds 7 and 8, so two calls deliver a row and the third answers 1 for the end. The
  // host keeps each delivered output row in rows().
  EXPECT_EQ(host.nextRow(), 0);
  EXPECT_EQ(host.nextRow(), 0);
  EXPECT_EQ(host.nextRow(), 1);
  EXPECT_EQ(host.rows().size(), 2u);
  EXPECT_EQ(shown(host.rows()[1][0]), "8");
  EXPECT_EQ(parents->getErrorText().str(), "");
  EXPECT_FALSE(parents->getErrorText().isNull());
  EXPECT_EQ(host.readRow(9), 2);
  EXPECT_EQ(parents->getErrorText().str(), "No parent has the id 9.");
  host.finishRun();
  // The two lines logged through the context and the "done" from finishRun, in the order of the
  // calls. The first shows that logInfo records level 1.
  ASSERT_EQ(host.logLines().size(), 3u);
  EXPECT_EQ(host.logLines()[0].level, 1);
  EXPECT_EQ(host.logLines()[2].text, "done");
  /* the cancel switch */
  StepHost fresh;
  // Two calls may go on and the later ones are refused for good. The counter includes the refused
  // calls, hence 4.
  fresh.cancelAfter(2);
  EXPECT_TRUE(fresh.shouldContinue());
  EXPECT_TRUE(fresh.shouldContinue());
  EXPECT_FALSE(fresh.shouldContinue());
  EXPECT_FALSE(fresh.shouldContinue());
  EXPECT_EQ(fresh.shouldContinueCalls(), 4);
  // A test that declares a step by hand releases it by hand; the tests that go through run() make
  // no such call.
  host.releaseStep();
}

TEST(StepHost, TheParentLimitAndAReadFailure) {
  {
    StepHost host;
    for (int p = 0; p < 3; p++) host.addParent(read_csv("a:integer\n1\n"));
    ProbeStep* step = new ProbeStep();
    EXPECT_EQ(host.run(step), 1) << "the step takes 2 parents";
    ASSERT_EQ(host.hostErrors().size(), 1u);
    EXPECT_EQ(host.hostErrors()[0], "The step takes at most 2 parents; 3 are given.");
  }
  {
    StepHost host;
    host.addParent(read_csv("a:integer\n1\n"));
    host.addParent(read_csv("b:integer\n1\n2\n"));
    // Parent 1 delivers one row and then fails, although its table has a second. The row already
    // delivered stays in rows(), and the message counts rows from 1, so it names row 2.
    host.failParentAfter(1, 1);
    EXPECT_EQ(host.run(new ProbeStep()), 1);
    EXPECT_EQ(host.rows().size(), 1u);
    ASSERT_EQ(host.hostErrors().size(), 1u);
    EXPECT_EQ(host.hostErrors()[0], "Parent 1 could not deliver row 2.");
  }
}

/* Raw rows come only with a CSV output, and only for CSV parents; a run
** of lines ends at a line the short way does not read (read alone next),
** at a line that is not canonical (then the current row, read as readRow
** reads it), at the end, and before a read that is to fail, which then
** fails as readRow's would; every row counts as read. */
TEST(StepHost, RunsOfLinesReadAsRowsAreRead) {
  StepHost host;
  std::unique_ptr<StepCsvSource> source(new StepCsvSource());
  std::string error;
  ASSERT_TRUE(source->openText("n:integer,t\n1,a\n2,\"b,c\"\n+3,d\n4,e\n5,f\n6,g\n", &error)) << error;
  host.addParent(std::move(source));
  host.addParent(read_csv("n:integer\n1\n"));
  EXPECT_EQ(host.getRawRows(), nullptr) << "no CSV output: no raw rows";
  std::string out;
  StepCsvWriter writer(&out);
  host.setCsvOutput(&writer);
  StepRawRows* raw = host.getRawRows();
  ASSERT_NE(raw, nullptr);
  EXPECT_FALSE(raw->readRaw(1, nullptr, 1)) << "a table parent has no lines";
  EXPECT_FALSE(raw->readRaw(0, nullptr, 3)) << "the field count is the parent's";
  ASSERT_TRUE(raw->readRaw(0, nullptr, 2));
  // Five rows may be read from parent 0, the held one among them; the read of the sixth is to
  // fail.
  host.failParentAfter(0, 5);
  std::string scratch;
  const char* text = nullptr;
  size_t size = 0;
  int stop = -1;
  struct Want {
    uint64_t limit, rows;
    int stop;
    std::string text;
  } wants[] = {
      {10, 1, StepRawRows::kLinesLimit, "1,a\n"},          /* a quote ends a run */
      {10, 1, StepRawRows::kLinesLimit, "2,\"b,c\"\n"},   /* and is read alone */
      {10, 0, StepRawRows::kLinesHeld, ""},                 /* "+3" is not canonical */
      {1, 1, StepRawRows::kLinesLimit, "4,e\n"},
      {10, 1, StepRawRows::kLinesLimit, "5,f\n"},            /* the sixth row is to fail */
      {10, 0, StepRawRows::kLinesFailed, ""},
  };
  // The entries build on each other, as each call goes on where the last one stopped, so they
  // cannot be reordered or run alone. The fourth stops after "4,e" because its limit is 1, the
  // fifth after "5,f" in spite of a limit of 10.
  for (const Want& w : wants) {
    SCOPED_TRACE(w.text);
    uint64_t rows = raw->readLines(0, w.limit, &scratch, &text, &size, &stop);
    EXPECT_EQ(rows, w.rows);
    EXPECT_EQ(stop, w.stop);
    EXPECT_EQ(std::string(text ? text : "", size), w.text);
    if (stop == StepRawRows::kLinesHeld) {
      /* The held row is read and decoded whole, as readRow reads it. */
      EXPECT_EQ(raw->line(0), nullptr);
      EXPECT_EQ(stepValueText(host.getInputItems(0, true)->items[0].value), "3");
    }
  }
  // Four rows came in runs, and the held "+3" row makes five. The failed sixth read is not
  // counted.
  EXPECT_EQ(host.rowsRead(), 5u);
  ASSERT_EQ(host.hostErrors().size(), 1u);
  EXPECT_EQ(host.hostErrors()[0], "Parent 0 could not deliver row 6.");
  // The writer and its string were declared after the host and are destroyed before it, so the
  // host must let go of the writer while it still exists.
  host.setCsvOutput(nullptr);
}

TEST(StepHost, ParametersTheStepDoesNotDeclareAreRefusedByName) {
  // Each case sets either scalar or list. An unknown name is quoted in the message as it was
  // given, while a known one appears in its declared spelling: "flag" is reported as "FLAG".
  struct Case {
    const char* what;
    const char* scalar; /* set as one value, or null */
    const char* list;   /* set as a list of rows, or null */
    const char* error;
  } cases[] = {
      {"a misspelt scalar", "SIZES", nullptr, "The step has no parameter \"SIZES\"."},
      {"a misspelt list", nullptr, "LISTS", "The step has no parameter \"LISTS\"."},
      {"a list for a scalar", nullptr, "flag", "The parameter \"FLAG\" takes one value, not a list of rows."},
      {"one value for a list", "LIST", nullptr, "The parameter \"LIST\" is a list: its value is an array of rows."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    StepHost host;
    host.addParent(read_csv("a:integer\n1\n"));
    host.setParameter("SIZE", VqbDatavar::owning("3")); /* a declared one passes */
    if (c.scalar) host.setParameter(c.scalar, VqbDatavar::owning("1"));
    if (c.list) host.setParameterList(c.list, {{VqbDatavar::owning("x")}});
    EXPECT_EQ(host.run(new ProbeStep()), 1);
    ASSERT_EQ(host.hostErrors().size(), 1u);
    EXPECT_EQ(host.hostErrors()[0], c.error);
    EXPECT_TRUE(host.rows().empty());
  }
}

TEST(StepHost, AFailedRunAlwaysLeavesAText) {
  StepHost host;
  host.addParent(read_csv("a:integer\n1\n"));
  ProbeStep* step = new ProbeStep();
  step->built = 0; /* fails without reporting anything */
  EXPECT_EQ(host.run(step), 1);
  // errors() holds what the step reported and hostErrors() what the host adds. The step said
  // nothing, so the host has to name the call that failed and its answer.
  EXPECT_TRUE(host.errors().empty());
  ASSERT_EQ(host.hostErrors().size(), 1u);
  EXPECT_EQ(host.hostErrors()[0], "The step failed without a text of its own: buildOutputs answered 0.");
}

TEST(StepHost, JobDescriptions) {
  namespace fs = std::filesystem;
  vqtest::TempDir tmp("stephost");
  fs::path dir = tmp.path();
  std::ofstream(dir / "p.csv") << "v:integer\n4\n5\n";
  const char* good =
      "{\"step\": \"PROBE\", \"flags\": 6, \"runMode\": 1, \"threads\": 3, \"maxChildIndex\": 1,"
      " \"parameters\": {\"SIZE\": 12, \"FLAG\": false, \"TEXT\": null,"
      "   \"LIST\": [[\"a\", 1], [\"b\", null]]},"
      " \"options\": {\"BASE/TEMP\": \"/tmp\"},"
      " \"parents\": [{\"csv\": \"p.csv\", \"id\": 4, \"estimate\": 2}, {\"csv\": \"p.csv\"}]}";
  {
    StepHost host;
    StepJobDescription job;
    std::string error;
    // The directory is passed as the base for the parents' files: the description says only
    // "p.csv", which was written there.
    ASSERT_TRUE(stepLoadJobDescription(good, strlen(good), dir.c_str(), &host, &job, &error)) << error;
    EXPECT_EQ(job.step, "PROBE");
    EXPECT_EQ(job.flags, 6);
    EXPECT_EQ(host.getRunMode(), 1);
    EXPECT_EQ(host.getThreadCount(), 3);
    EXPECT_EQ(host.getMaxChildIndex(), 1);
    EXPECT_EQ(host.getContext()->getOption("BASE/TEMP", "").str(), "/tmp");
    ASSERT_EQ(host.getParents()->getCount(), 2);
    int id = 0;
    host.getParents()->getParent(0, &id, 0);
    EXPECT_EQ(id, 4);
    // The second parent names no id and gets 1, its position.
    host.getParents()->getParent(1, &id, 0);
    EXPECT_EQ(id, 1);
    ASSERT_TRUE(host.declare(new ProbeStep()));
    EXPECT_EQ(shown(host.getParamValues()->getValue("SIZE", true)), "12");
    // The false from the description must win over the default of true that the step declares.
    EXPECT_EQ(shown(host.getParamValues()->getValue("FLAG", true)), "false");
    EXPECT_EQ(host.getParamValues()->getList("LIST")->getRowCount(), 2);
    host.releaseStep();
  }
  // Values are not converted to fit: "flags" given as the text "2" is refused. A repeated key
  // makes the whole description count as no JSON, so the second "step" does not silently replace
  // the first.
  struct Case {
    const char* text;
    const char* error;
  } cases[] = {
      {"[1]", "the job description is not a JSON object"},
      {"{", "the job description is not JSON"},
      {"{\"step\": 3}", "the job description names no step"},
      {"{\"step\": \"X\", \"flags\": \"2\"}", "\"flags\" is not an integer"},
      {"{\"step\": \"X\", \"parameters\": {\"A\": {\"b\": 1}}}", "the parameter \"A\" is an object"},
      {"{\"step\": \"X\", \"parameters\": {\"A\": [1]}}", "a row of the list \"A\" is not an array"},
      {"{\"step\": \"X\", \"options\": {\"NOKEY\\n\": \"v\"}}", "the option"},
      {"{\"step\": \"X\", \"parents\": [{\"id\": 1}]}", "a parent has no \"csv\" file"},
      {"{\"step\": \"X\", \"parents\": [{\"csv\": \"p.csv\", \"id\": -1}]}", "a parent's \"id\""},
      {"{\"step\": \"X\", \"parents\": [{\"csv\": \"missing.csv\"}]}", ""},
      {"{\"step\": \"X\", \"step\": \"Y\"}", "the job description is not JSON"},
  };
  for (const Case& c : cases) {
    StepHost host;
    StepJobDescription job;
    std::string error;
    EXPECT_FALSE(stepLoadJobDescription(c.text, strlen(c.text), dir.c_str(), &host, &job, &error)) << c.text;
    EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " gave: " << error;
  }
}

}  // namespace
