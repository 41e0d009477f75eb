// Tests of vqeng on the sample knowledge base: every job's cells are what
// its public call answers, for values given on the command line and for a
// column of a CSV file; the CSV reader's records, refusals, read errors
// and limit; a value the engine cannot take stops the run naming its row,
// with what was written said and no output file left; an output file has
// the permissions a plain write gives; memory stays flat in the input, and
// progress lines come on a terminal only.
#include <errno.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tamsel.h"
#include "vqeng_csv.h"

namespace {

namespace fs = std::filesystem;

using Row = std::vector<std::string>;

// The records of a CSV text, by vqeng's reader; the test fails on a refusal.
std::vector<Row> records(const std::string& text) {
  FILE* f = fmemopen(const_cast<char*>(text.data()), text.size(), "rb");
  std::vector<Row> out;
  if (!f) return out;
  EngCsvReader reader(f);
  Row cells;
  std::string why;
  size_t width = 0;
  int rc;
  while ((rc = reader.next(&cells, width, &why)) == 1) {
    out.push_back(cells);
    width = out[0].size();
  }
  fclose(f);
  EXPECT_EQ(rc, 0) << why;
  return out;
}

std::string slurp(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// One run of vqeng: its exit status, standard output and standard error,
// and the largest resident size of the process in KiB.
struct Ran {
  int status = -1;
  std::string out, err;
  long max_rss_kib = 0;
};

class Vqeng : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/vqeng_test_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // The engine finds its home on PATH, in the tool and in this test alike.
    std::string path = std::string(VQ_ENGINE_DIR) + ":" + (getenv("PATH") ? getenv("PATH") : "/usr/bin:/bin");
    setenv("PATH", path.c_str(), 1);
  }
  void TearDown() override { fs::remove_all(dir_); }

  fs::path file(const std::string& name, const std::string& text) {
    fs::path p = dir_ / name;
    std::ofstream(p, std::ios::binary) << text;
    return p;
  }

  // Runs vqeng with args (the knowledge base first is added); stderr on a
  // pseudo-terminal when asked.
  Ran run(std::vector<std::string> args, bool terminal = false) {
    args.insert(args.begin(), VQENG_PROGRAM);
    fs::path out = dir_ / "run.out", err = dir_ / "run.err";
    int master = -1;
    pid_t pid = terminal ? forkpty(&master, nullptr, nullptr, nullptr) : fork();
    if (pid == 0) {
      int o = open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      dup2(o, 1);
      if (!terminal) {
        int e = open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(e, 2);
      }
      std::vector<char*> argv;
      for (std::string& a : args) argv.push_back(&a[0]);
      argv.push_back(nullptr);
      execv(argv[0], argv.data());
      _exit(127);
    }
    Ran r;
    if (terminal) {
      char buffer[4096];
      ssize_t n;
      while ((n = read(master, buffer, sizeof buffer)) > 0) r.err.append(buffer, n);
      close(master);
    }
    struct rusage usage {};
    int status = 0;
    wait4(pid, &status, 0, &usage);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.max_rss_kib = usage.ru_maxrss;
    r.out = slurp(out);
    if (!terminal) r.err = slurp(err);
    return r;
  }

  fs::path dir_;
};

// The session the expected answers come from: UTF-8, strictly, as vqeng
// opens it, on English (United States) with the six other locales loaded
// for the locale guess.
class Direct {
 public:
  Direct() {
    EXPECT_EQ(vq_init(&h_, nullptr), 0);
    vq_session_encoding_set(h_, 13);
    vq_options_set(h_, vq_options_get(h_) | VQ_OPT_STRICT_ENCODING);
    EXPECT_EQ(vq_mrl_path_set(h_, VQ_SAMPLE_KB_DIR), 0);
    for (int32_t code : {29826, 35250, 39276, 109724, 54380, 28528, 29840})
      EXPECT_GE(vq_mrl_locale_load(h_, (uint32_t)code, 0xFFFFFFFFu), 0);
  }
  ~Direct() { vq_close(h_); }
  vq_session* h() { return h_; }

 private:
  vq_session* h_ = nullptr;
};

// The cells the public call of a job answers for a value.
Row expected(vq_session* h, const std::string& job, const std::string& defn, const char* value) {
  char out[VQ_SHORT_TEXT_SIZE] = "";
  const char* d = defn.c_str();
  if (job == "standardize") {
    EXPECT_GE(vq_standardize(h, d, value, out), 0);
  }
  if (job == "match") {
    EXPECT_GE(vq_match(h, d, 70, value, out), 0);
  }
  if (job == "case") {
    EXPECT_GE(vq_case(h, d, value, out, 1024), 0);
  }
  if (job == "identify") {
    EXPECT_GE(vq_identify(h, d, value, out), 0);
  }
  if (job == "gender") {
    EXPECT_GE(vq_gender_determine(h, d, value, out), 0);
  }
  if (job == "pattern") {
    EXPECT_GE(vq_pattern_analyze(h, d, value, out), 0);
  }
  if (job == "parse" || job == "extract") {
    vq_parse_result_token tokens[VQ_PARSE_RESULT_TOKENS];
    uint32_t n = 0;
    EXPECT_GE(job == "parse" ? vq_parse(h, d, value, tokens, &n) : vq_extract(h, d, value, tokens, &n), 0);
    Row cells;
    for (uint32_t i = 0; i < n; i++) cells.push_back(tokens[i].text);
    return cells;
  }
  if (job == "language") {
    Row cells;
    uint32_t best = 0;
    std::string best_name;
    for (const char* lang : {"English", "French", "Dutch"}) {
      uint32_t score = 0;
      EXPECT_GE(vq_language_guess_score(h, lang, value, &score), 0);
      cells.push_back(std::to_string(score));
      if (best_name.empty() || score > best) best = score, best_name = lang;
    }
    cells.push_back(best_name);
    return cells;
  }
  if (job == "locale") {
    int32_t locales[] = {29826, 35250, 39276, 29840};
    int32_t guessed = -1;
    EXPECT_GE(vq_guess_locale(h, d, value, locales, nullptr, 4, &guessed), 0);
    char iso[VQ_ISO_NAME_TEXT_SIZE] = "";
    vq_locale_iso_name_get_by_code(h, guessed, iso);
    return {iso};
  }
  return {out};
}

struct JobCase {
  const char* job;
  const char* defn;
  std::vector<std::string> options;
  std::vector<const char*> values;
};

const JobCase kJobs[] = {
    {"standardize", "Name", {}, {"mr john q smith jr", "Dr. Bill  Jones Jr", "MARY LEE", "Zoë Łukasz"}},
    {"standardize", "Address", {}, {"100 north main street", "1 OAK AVE", ""}},
    {"standardize", "Phone", {}, {"1 919 555 0142", "9195550142"}},
    {"match", "Name", {"-s", "70"}, {"Robert J. Smith", "Bob Smyth", "Katherine O'Neil"}},
    {"match", "Address", {"-s", "70"}, {"100 Main Street", "100 Main St", "42 North Oak Avenue Apt 7"}},
    {"parse", "Name", {}, {"Mr. John Q. Public, Jr.", "Smith, John", "Maria de la Cruz"}},
    {"parse", "Address", {}, {"4500 N Washington Ave Apt 12", "PO Box 42"}},
    {"case", "Proper (Name)", {}, {"ROBERT MCBRIDE III", "sean o'hara jr", "mary van der berg"}},
    {"case", "Upper (Address)", {}, {"42 elm st. apt 3b"}},
    {"language", "English,French,Dutch", {}, {"the children are watching the lazy dog", "nous avons mangé des gâteaux",
                                             "de kleine hond slaapt rustig"}},
    {"locale", "Address", {"-L", "ENGBR,FRFRA,DEDEU,ENUSA"},
     {"10 Downing Street London SW1A 2AA +44 20 7925 0918", "55 rue du Faubourg Saint Honore 75008 Paris",
      "Unter den Linden 77 Berliner Strasse 10117 Berlin", "1600 Pennsylvania Avenue Washington DC 20500"}},
    {"identify", "Individual or Organization", {}, {"John Smith", "Acme Corp", "united nations", "Northwind"}},
    {"extract", "Contact", {}, {"Dr John Smith Texas", "mary johnson NY ext 5", "call Robert Miller"}},
    {"gender", "Name", {}, {"John Smith", "Mary Anna Johnson", "Jordan Lee", "Zed Quinn"}},
    {"pattern", "Character Pattern", {}, {"Ab-12", "(919) 555-0100", "SW1A 1AA", "--"}},
};

// Every job gives, for each value, the cells its call answers: on the
// command line (a column "value") and over a CSV column (the input's
// columns kept before the results), with the same result columns.
TEST_F(Vqeng, EveryJobAnswersAsItsCall) {
  Direct direct;
  for (const JobCase& c : kJobs) {
    SCOPED_TRACE(std::string(c.job) + " " + c.defn);
    std::vector<std::string> args = c.options;
    args.insert(args.end(), {VQ_SAMPLE_KB_DIR, c.job, c.defn});
    std::vector<std::string> with_values = args;
    for (const char* v : c.values) with_values.push_back(v);
    Ran values = run(with_values);
    ASSERT_EQ(values.status, 0) << values.err;
    std::vector<Row> got = records(values.out);
    ASSERT_EQ(got.size(), c.values.size() + 1) << values.out;
    EXPECT_EQ(got[0][0], "value");

    std::string csv = "id,name,city\n";
    for (size_t i = 0; i < c.values.size(); i++) csv += std::to_string(i + 1) + "," + engCsvCell(c.values[i]) + ",Oslo\n";
    std::vector<std::string> with_csv = {"-c", "name"};
    with_csv.insert(with_csv.end(), args.begin(), args.end());
    with_csv.push_back(file("in.csv", csv).string());
    Ran column = run(with_csv);
    ASSERT_EQ(column.status, 0) << column.err;
    std::vector<Row> rows = records(column.out);
    ASSERT_EQ(rows.size(), c.values.size() + 1) << column.out;
    EXPECT_EQ(Row(rows[0].begin(), rows[0].begin() + 3), (Row{"id", "name", "city"}));
    EXPECT_EQ(Row(rows[0].begin() + 3, rows[0].end()), Row(got[0].begin() + 1, got[0].end()));

    for (size_t i = 0; i < c.values.size(); i++) {
      Row want = expected(direct.h(), c.job, c.defn, c.values[i]);
      SCOPED_TRACE(c.values[i]);
      EXPECT_EQ(got[i + 1][0], c.values[i]);
      EXPECT_EQ(Row(got[i + 1].begin() + 1, got[i + 1].end()), want);
      EXPECT_EQ(Row(rows[i + 1].begin(), rows[i + 1].begin() + 3),
                (Row{std::to_string(i + 1), c.values[i], "Oslo"}));
      EXPECT_EQ(Row(rows[i + 1].begin() + 3, rows[i + 1].end()), want);
    }
  }
}

// The reader's records and refusals, each refusal naming its line.
TEST(VqengCsv, ReadsRecordsAndRefusesBrokenOnes) {
  struct {
    const char* what;
    std::string text;
    std::vector<Row> rows;  // the header first
    std::string error;      // empty when the text reads
  } cases[] = {
      {"a byte-order mark, CRLF and no last line end", "\xEF\xBB\xBFid,name\r\n1,Ann\r\n2,Bob",
       {{"id", "name"}, {"1", "Ann"}, {"2", "Bob"}}, ""},
      {"quoted commas, quotes and line ends", "a,b\n\"x,y\",\"say \"\"hi\"\"\"\n\"two\nlines\",\"\"\n",
       {{"a", "b"}, {"x,y", "say \"hi\""}, {"two\nlines", ""}}, ""},
      {"blank lines pass in a table of two columns", "a,b\n\n1,2\n\r\n3,4\n\n", {{"a", "b"}, {"1", "2"}, {"3", "4"}}, ""},
      {"a blank line is an empty value in a table of one", "name\nAnn\n\nBob\n", {{"name"}, {"Ann"}, {""}, {"Bob"}}, ""},
      {"a lone CR stays in its cell", "a\nx\ry\n", {{"a"}, {"x\ry"}}, ""},
      {"an empty text", "", {}, ""},
      {"a quote left open", "a,b\n1,\"two\n3,4\n", {}, "line 2: a quote is not closed"},
      {"text after a closing quote", "a\n\"x\"y\n", {}, "line 2: text after the closing quote of a cell"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FILE* f = fmemopen(const_cast<char*>(c.text.data()), c.text.size() ? c.text.size() : 1, "rb");
    ASSERT_NE(f, nullptr);
    if (c.text.empty()) {
      fclose(f);
      f = fopen("/dev/null", "rb");
    }
    EngCsvReader reader(f);
    std::vector<Row> rows;
    Row cells;
    std::string why;
    int rc;
    while ((rc = reader.next(&cells, rows.empty() ? 0 : rows[0].size(), &why)) == 1) rows.push_back(cells);
    fclose(f);
    if (c.error.empty()) {
      EXPECT_EQ(rc, 0) << why;
      EXPECT_EQ(rows, c.rows);
    } else {
      EXPECT_EQ(rc, -1);
      EXPECT_EQ(why, c.error);
    }
  }
}

// A record longer than the limit is refused naming it and the line the
// record began on; one of the limit's size reads.
TEST(VqengCsv, RefusesARecordPastItsLimit) {
  std::string text = "name\n" + std::string(16, 'a') + "\n\"" + std::string(17, 'b') + "\"\n";
  FILE* f = fmemopen(&text[0], text.size(), "rb");
  EngCsvReader reader(f, 16);
  Row cells;
  std::string why;
  EXPECT_EQ(reader.next(&cells, 0, &why), 1);
  EXPECT_EQ(reader.next(&cells, 1, &why), 1);
  EXPECT_EQ(cells, Row{std::string(16, 'a')});
  EXPECT_EQ(reader.next(&cells, 1, &why), -1);
  EXPECT_EQ(why, "line 3: a row longer than 16 bytes (the limit of a row)");
  fclose(f);
}

// An input that fails to read after some bytes: each read hands over the
// next of its pieces, and the read after the last one fails.
struct FailingInput {
  std::vector<std::string> pieces;
  size_t next = 0;
  static ssize_t read(void* cookie, char* buffer, size_t size) {
    FailingInput* in = static_cast<FailingInput*>(cookie);
    if (in->next == in->pieces.size()) {
      errno = EIO;
      return -1;
    }
    const std::string& piece = in->pieces[in->next++];
    size_t n = std::min(size, piece.size());
    memcpy(buffer, piece.data(), n);
    return (ssize_t)n;
  }
};

// A read error ends the records with a refusal wherever it comes, a line
// end, a closing quote or a cell; the records before it read as they are.
TEST(VqengCsv, AReadErrorIsARefusalWhereverItComes) {
  struct {
    const char* what;
    std::vector<std::string> pieces;
    const char* error;
  } cases[] = {
      {"after a CR", {"name\nAnn\r"}, "line 2: the input could not be read"},
      {"after a closing quote", {"name\n\"Ann\""}, "line 2: the input could not be read"},
      {"inside a quoted cell", {"name\n\"An"}, "line 2: the input could not be read"},
      {"inside a cell", {"name\nAn"}, "line 2: the input could not be read"},
      {"after a whole record", {"name\nAnn\n"}, "line 3: the input could not be read"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    FailingInput input{c.pieces};
    cookie_io_functions_t io = {&FailingInput::read, nullptr, nullptr, nullptr};
    FILE* f = fopencookie(&input, "r", io);
    ASSERT_NE(f, nullptr);
    EngCsvReader reader(f);
    Row cells;
    std::string why;
    int rc = reader.next(&cells, 0, &why);
    ASSERT_EQ(rc, 1) << why;
    EXPECT_EQ(cells, Row{"name"});
    while ((rc = reader.next(&cells, 1, &why)) == 1) {
    }
    fclose(f);
    EXPECT_EQ(rc, -1);
    EXPECT_EQ(why, c.error);
  }
}

// A value the engine cannot take stops the run: the last line on standard
// error names the row and its line, the engine's code and text, and how
// many rows were written; the rows before it are on standard output, and
// an output file is not left (nor its temporary copy).
TEST_F(Vqeng, AValueItCannotTakeStopsTheRunNamingItsRow) {
  std::string kb = VQ_SAMPLE_KB_DIR;
  fs::path in = file("names.csv", "id,name\n1,Ann Lee\n2,Bob Roy\n3,Jos\xE9 Garcia\n4,Cid Moe\n");
  Ran r = run({"-c", "name", kb, "standardize", "Name", in.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(records(r.out).size(), 3u) << r.out;
  EXPECT_NE(r.err.find("vqeng: row 3 of " + in.string() + " (line 4): the engine could not take the value "
                       "\"Jos\\xE9 Garcia\": -10000 The text is not valid in the session encoding; 2 rows written, "
                       "the rest not\n"),
            std::string::npos)
      << r.err;

  fs::path out = dir_ / "out.csv";
  r = run({"-c", "name", "-o", out.string(), kb, "standardize", "Name", in.string()});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.err.find("; " + out.string() + " not written\n"), std::string::npos) << r.err;
  for (const auto& e : fs::directory_iterator(dir_)) EXPECT_EQ(e.path().string().find("out.csv"), std::string::npos);

  struct {
    const char* what;
    std::string csv;
    std::string said;
  } cases[] = {
      {"a value the engine would cut", "name\nAnn\n" + std::string(1100, 'x') + "\n",
       "row 2 of IN (line 3): the engine could not take the value \"" + std::string(60, 'x') +
           "\"...: 123 A text longer than 1024 bytes was cut to its first 1024 bytes; 1 row written, the rest not"},
      {"a NUL byte", std::string("name\nA\0B\n", 9),
       "row 1 of IN (line 2): the value holds a NUL byte, which the engine cannot take; 0 rows written, the rest not"},
      {"a row of another width", "id,name\n1,Ann\n2\n", "row 2 of IN (line 3) has 1 cells, the header 2; 1 row written"},
      {"a quote left open", "name\nAnn\n\"Bob\n", "IN: line 3: a quote is not closed; 1 row written"},
      {"no such column", "id,title\n1,x\n", "IN has no column \"name\""},
      {"no header", "", "IN: the file is empty: no header"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::path p = file("case.csv", c.csv);
    r = run({"-c", "name", kb, "standardize", "Name", p.string()});
    EXPECT_EQ(r.status, 1);
    std::string said = c.said;
    said.replace(said.find("IN"), 2, p.string());
    EXPECT_NE(r.err.find("vqeng: " + said), std::string::npos) << r.err;
  }
}

// An output file gets the permissions a plain create gives under the
// user's umask, or keeps those of the file it replaces; its temporary
// copy's own 0600 does not stay.
TEST_F(Vqeng, AnOutputFileKeepsTheModeAPlainWriteGives) {
  std::string kb = VQ_SAMPLE_KB_DIR;
  fs::path in = file("names.csv", "name\nAnn Lee\n");
  mode_t mask = umask(022);
  fs::path fresh = dir_ / "fresh.csv", kept = file("kept.csv", "old\n");
  ASSERT_EQ(chmod(kept.c_str(), 0640), 0);
  for (const fs::path& out : {fresh, kept}) {
    Ran r = run({"-c", "name", "-o", out.string(), kb, "standardize", "Name", in.string()});
    ASSERT_EQ(r.status, 0) << r.err;
  }
  umask(mask);
  struct stat st {};
  ASSERT_EQ(stat(fresh.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0644u);
  ASSERT_EQ(stat(kept.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(slurp(kept), "name,standardized\nAnn Lee,ANN LEE\n");
}

// A job, a definition or a locale that is not there is refused before any
// row, naming what there is.
TEST_F(Vqeng, RefusesWhatTheKnowledgeBaseLacks) {
  std::string kb = VQ_SAMPLE_KB_DIR;
  struct {
    std::vector<std::string> args;
    std::string said;
  } cases[] = {
      {{kb, "standardize", "Nmae", "x"},
       "ENUSA has no standardization definition \"Nmae\"; its standardization definitions: Name, Address, Phone, "
       "Organization"},
      {{kb, "spell", "Name", "x"}, "there is no job \"spell\"; the jobs: parse, standardize, match, case, language"},
      {{"-l", "XXXX", kb, "parse", "Name", "x"},
       "looking the locale XXXX up failed: -802 The locale ISO name \"XXXX\" is not in the locale table."},
      {{"/nonexistent", "parse", "Name", "x"}, "opening the knowledge base /nonexistent failed: -302"},
  };
  for (const auto& c : cases) {
    Ran r = run(c.args);
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find(c.said), std::string::npos) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// Memory stays flat in the input: a column of ten times the rows (a wide
// filler column beside it, 26 MB in all) takes no more memory than a tenth
// of it, give or take 8 MiB. The long run's progress lines go to its
// terminal, about once a second; on a pipe there are none.
TEST_F(Vqeng, StreamsWithFlatMemoryAndProgressOnATerminal) {
  setenv("ASAN_OPTIONS", "quarantine_size_mb=0:detect_leaks=0", 1);  // freed memory not held back
  auto table = [&](const char* name, int rows) {
    std::ofstream f(dir_ / name);
    f << "id,name,filler\n";
    const std::string filler(240, 'f');
    for (int i = 0; i < rows; i++) f << i << ",Mary Ann Lee " << i % 97 << "," << filler << "\n";
    return (dir_ / name).string();
  };
  std::string kb = VQ_SAMPLE_KB_DIR, small = table("small.csv", 10000), large = table("large.csv", 100000);
  fs::path out = dir_ / "out.csv";
  Ran a = run({"-c", "name", "-o", out.string(), kb, "pattern", "Character Pattern", small});
  Ran b = run({"-c", "name", "-o", out.string(), kb, "pattern", "Character Pattern", large});
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(b.status, 0) << b.err;
  EXPECT_EQ(b.err, "");
  EXPECT_GT(fs::file_size(out), 25000000u);
  EXPECT_LT(b.max_rss_kib, a.max_rss_kib + 8 * 1024) << a.max_rss_kib << " KiB, then " << b.max_rss_kib;

  auto start = std::chrono::steady_clock::now();
  Ran t = run({"-c", "name", "-o", out.string(), kb, "pattern", "Character Pattern", large}, true);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  ASSERT_EQ(t.status, 0) << t.err;
  // Each line is a progress line, its count above the one before.
  size_t lines = 0;
  unsigned long long last = 0;
  std::istringstream said(t.err);
  for (std::string line; std::getline(said, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();  // the terminal's line end
    std::smatch m;
    ASSERT_TRUE(std::regex_match(line, m, std::regex("vqeng: ([0-9]+) rows done"))) << line;
    unsigned long long done = std::stoull(m[1]);
    EXPECT_GT(done, last) << t.err;
    EXPECT_LE(done, 100000u);
    last = done;
    lines++;
  }
  if (seconds >= 2) {
    EXPECT_GE(lines, 1u) << t.err;
  }
  EXPECT_LE(lines, (size_t)seconds + 1) << t.err;
  unsetenv("ASAN_OPTIONS");
}

}  // namespace
