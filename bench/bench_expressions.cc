// The expression engine against the evaluators a user would otherwise reach
// for, in the same run, over the same generated rows:
//  - the numeric PRICE * QTY + 0.5 * AMOUNT > 2000 over 1 000 000 rows (a
//    real and two integers, typed symbols), against muparser (the three
//    variables bound to doubles, Eval per row), the same condition written
//    in C++ over the rows, and SQLite's count(*) WHERE over the same rows in
//    an in-memory table;
//  - the text upper(CITY) = 'PARIS' and len(CODE) > 2 over 1 000 000 rows
//    with 5 % nulls in each column, against C++ that upper-cases the city
//    and counts the code's characters per row, and SQLite's count(*) WHERE;
//  - compiling 10 000 distinct expressions, against sqlite3_prepare_v2 of
//    SELECT <expression> FROM t for the same texts.
// Every evaluator must count the same rows. The summary rows take the
// median of five rounds of each side, run in turns.
#include <ctype.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <muParser.h>
#include <sqlite3.h>

#include "bench_util.h"
#include "exprengine.h"

namespace {

// Generates one set of rows and expression texts, holds them in a single Fixture and lets several
// evaluators work on them. The Fixture keeps the rows twice, as C++ structs and as SQLite tables,
// together with the compiled engine code and the muparser object. The counting functions return
// how many rows satisfy a condition, which lets summary compare the evaluators before it times
// them; the compile functions only build and release code. The functions reach the data through
// fixture(), so main calls that first to keep the building out of the timings.
constexpr int k_rows = 1000000;
constexpr int k_expressions = 10000;
// The engine and muparser both compile this text, while handNumeric and sqliteNumeric spell the
// condition out again. A change here has to be made there too, or summary stops on differing
// counts.
const char k_numeric[] = "PRICE * QTY + 0.5 * AMOUNT > 2000";
const char k_text[] = "upper(CITY) = 'PARIS' and len(CODE) > 2";

struct NumericRow {
  double price;
  int64_t qty, amount;
};

/* A null text has no bytes at all. */
struct TextRow {
  // Points into the Fixture's cities, with no copy and no ownership; the length goes with it, and
  // a null pointer stands for a null value.
  const char* city;
  size_t cityLength;
  const char* code;
  size_t codeLength;
};

void fail(const char* what) {
  fprintf(stderr, "bench_expressions: %s\n", what);
  exit(1);
}

// Must stay at one address and keep cities and codes unchanged once built: the text rows point
// into those strings, and muparser holds the addresses of price, qty and amount.
struct Fixture {
  std::vector<NumericRow> numeric;
  std::vector<TextRow> text;
  std::vector<std::string> cities = {"Paris", "PARIS", "paris", "Lyon", "Nice", "Marseille", "Lille", "Brest"};
  // Three of the eight cities upper-case to PARIS and four of these seven codes are longer than
  // two characters. With 5 % nulls in each column about 0.95 * 3/8 * 0.95 * 4/7 of the rows are
  // true, some 193 000 of the million.
  std::vector<std::string> codes = {"A", "AB", "ABC", "ABCD", "X9", "Q12", "ZZZZZ"};
  std::vector<std::string> expressions;
  exp_engine* engine = nullptr;
  exp_pcode *numericCode = nullptr, *textCode = nullptr;
  sqlite3* db = nullptr;
  /* muparser's variables and its parser over them. */
  double price = 0, qty = 0, amount = 0;
  mu::Parser muparser;

  Fixture() {
    // The fixed seed gives the same rows in each run. The order of the draws below is part of
    // that: an added or moved call to rng changes the data from there on.
    std::mt19937 rng(42);
    numeric.resize(k_rows);
    text.resize(k_rows);
    sqlite3_open(":memory:", &db);
    // Table t stays empty. It only gives the compiled expressions the columns AMOUNT and CITY to
    // refer to. The BEGIN puts all inserts into one transaction, ended by the COMMIT below.
    sqlite3_exec(db, "CREATE TABLE num(PRICE REAL, QTY INTEGER, AMOUNT INTEGER); CREATE TABLE txt(CITY, CODE);"
                 " CREATE TABLE t(AMOUNT, CITY); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt *insertNumeric = nullptr, *insertText = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO num VALUES (?, ?, ?)", -1, &insertNumeric, nullptr);
    sqlite3_prepare_v2(db, "INSERT INTO txt VALUES (?, ?)", -1, &insertText, nullptr);
    for (int i = 0; i < k_rows; i++) {
      NumericRow& n = numeric[i];
      // Prices run from 0.00 to 99.99. With price 50.00, qty 40 and amount 100 the condition gives
      // 2000 + 50 > 2000, which is true.
      n.price = (double)(rng() % 10000) / 100.0;
      n.qty = (int64_t)(rng() % 50);
      n.amount = (int64_t)(rng() % 1000);
      sqlite3_bind_double(insertNumeric, 1, n.price);
      sqlite3_bind_int64(insertNumeric, 2, n.qty);
      sqlite3_bind_int64(insertNumeric, 3, n.amount);
      sqlite3_step(insertNumeric);
      // A statement that has been stepped takes new bindings only after a reset.
      sqlite3_reset(insertNumeric);
      TextRow& t = text[i];
      t = {nullptr, 0, nullptr, 0};
      // One value in 20 gives a null, the 5 % of the text rows; no city is drawn then.
      if (rng() % 20 != 0) {
        const std::string& city = cities[rng() % cities.size()];
        t.city = city.data(), t.cityLength = city.size();
        // SQLITE_STATIC makes SQLite use the bytes without copying them, which holds because the
        // strings in cities outlive the statement.
        sqlite3_bind_text(insertText, 1, city.data(), (int)city.size(), SQLITE_STATIC);
      } else {
        // The null must be bound explicitly, since a reset keeps the old bindings and the previous
        // row's city would be inserted again.
        sqlite3_bind_null(insertText, 1);
      }
      if (rng() % 20 != 0) {
        const std::string& code = codes[rng() % codes.size()];
        t.code = code.data(), t.codeLength = code.size();
        sqlite3_bind_text(insertText, 2, code.data(), (int)code.size(), SQLITE_STATIC);
      } else {
        sqlite3_bind_null(insertText, 2);
      }
      sqlite3_step(insertText);
      sqlite3_reset(insertText);
    }
    sqlite3_finalize(insertNumeric);
    sqlite3_finalize(insertText);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    /* The symbols in the order the resolvers number them. */
    engine = exp_init();
    // The resolvers rely on this order: PRICE 0, QTY 1, AMOUNT 2, CITY 3, CODE 4. The symbols come
    // before the two exp_make_pcode calls, whose texts name them.
    if (engine == nullptr || register_expression_addons(engine, "MONENG") != EXP_OK ||
        exp_add_symbol(engine, "PRICE", EXP_REAL, 0, 0, 0) != EXP_OK ||
        exp_add_symbol(engine, "QTY", EXP_INT, 0, 0, 0) != EXP_OK ||
        exp_add_symbol(engine, "AMOUNT", EXP_INT, 0, 0, 0) != EXP_OK ||
        exp_add_symbol(engine, "CITY", EXP_TEXT, 20, 0, 0) != EXP_OK ||
        exp_add_symbol(engine, "CODE", EXP_TEXT, 5, 0, 0) != EXP_OK ||
        exp_make_pcode(engine, k_numeric, 1, 0, 1, 0, &numericCode) != EXP_OK ||
        exp_make_pcode(engine, k_text, 1, 0, 1, 0, &textCode) != EXP_OK)
      fail("the engine could not be set up");
    // muparser reports errors by throwing; this turns them into the same message and exit as other
    // set-up failures.
    try {
      muparser.DefineVar("PRICE", &price);
      muparser.DefineVar("QTY", &qty);
      muparser.DefineVar("AMOUNT", &amount);
      muparser.SetExpr(k_numeric);
    } catch (const mu::Parser::exception_type& e) {
      fail(e.GetMsg().c_str());
    }
    /* Distinct texts in the syntax both languages share. */
    static const char* k_ops[] = {"=", "<>", "<", "<=", ">", ">="};
    for (int i = 0; i < k_expressions; i++) {
      // i stands in the text as a literal, so no two texts are equal. For i = 8 it is AMOUNT < 8
      // and (upper(CITY) = 'C8' or AMOUNT * 3 - 1 <> 18).
      std::string e = "AMOUNT " + std::string(k_ops[i % 6]) + " " + std::to_string(i) + " and (upper(CITY) = 'C" +
                      std::to_string(i) + "' or AMOUNT * " + std::to_string(i % 7 + 2) + " - " +
                      std::to_string(i / 7) + " " + k_ops[(i / 6) % 6] + " 1" + std::to_string(i % 10) + ")";
      // Every third text is wrapped, which adds a negation, another level of brackets and a text
      // comparison.
      if (i % 3 == 0) e = "not (" + e + ") or CITY >= 'N" + std::to_string(i) + "'";
      expressions.push_back(e);
    }
  }
};

Fixture& fixture() {
  // Built on the first call. The constructor must not use functions that call fixture(), as that
  // would enter the initialisation again.
  static Fixture f;
  return f;
}

int resolveNumeric(void* user, int symbol, exp_value* value) {
  // user is the row that engineCount hands to exp_eval. The pointer is untyped, so nothing but the
  // pairing in oursNumeric and oursText ensures that the row type fits the resolver.
  const NumericRow* row = static_cast<const NumericRow*>(user);
  switch (symbol) {
    case 0: exp_set_real(value, row->price, EXP_REAL); break;
    case 1: exp_set_int(value, row->qty); break;
    default: exp_set_int(value, row->amount); break;
  }
  return 0;
}

int resolveText(void* user, int symbol, exp_value* value) {
  const TextRow* row = static_cast<const TextRow*>(user);
  // k_text uses only symbols 3 and 4, so whatever is not CITY is CODE.
  const char* text = symbol == 3 ? row->city : row->code;
  if (text == nullptr) exp_set_null(value);
  else exp_set_text(value, text, symbol == 3 ? row->cityLength : row->codeLength);
  return 0;
}

/* The rows for which the engine's code gives true. */
template <class Row>
int64_t engineCount(const exp_pcode* code, const std::vector<Row>& rows, exp_resolver resolve) {
  Fixture& f = fixture();
  int64_t count = 0;
  for (const Row& row : rows) {
    exp_value out;
    if (exp_eval(f.engine, code, resolve, (void*)&row, &out) != EXP_OK) fail("an evaluation failed");
    // Only a boolean that is true counts. A result of any other type adds nothing, much as a WHERE
    // clause drops a row whose condition is null.
    count += out.type == EXP_BOOL && out.i;
  }
  return count;
}

int64_t oursNumeric() { return engineCount(fixture().numericCode, fixture().numeric, resolveNumeric); }
int64_t oursText() { return engineCount(fixture().textCode, fixture().text, resolveText); }

int64_t muparserNumeric() {
  Fixture& f = fixture();
  int64_t count = 0;
  for (const NumericRow& row : f.numeric) {
    // Eval reads the variables through the addresses given to DefineVar, so they must be set
    // before each call. The integers are small enough to convert to double exactly.
    f.price = row.price, f.qty = (double)row.qty, f.amount = (double)row.amount;
    count += f.muparser.Eval() != 0;
  }
  return count;
}

int64_t handNumeric() {
  int64_t count = 0;
  // The comparison is strict: price 40.00, qty 49 and amount 80 give 1960 + 40 = 2000, which does
  // not count.
  for (const NumericRow& row : fixture().numeric)
    count += row.price * (double)row.qty + 0.5 * (double)row.amount > 2000;
  return count;
}

/* upper(CITY) = 'PARIS' and len(CODE) > 2, a null making the row false. */
int64_t handText() {
  int64_t count = 0;
  for (const TextRow& row : fixture().text) {
    if (row.city == nullptr || row.code == nullptr) continue;
    std::string upper(row.city, row.cityLength);
    // The cast to unsigned char is needed because toupper is undefined for negative values other
    // than EOF.
    for (char& c : upper) c = (char)toupper((unsigned char)c);
    if (upper != "PARIS") continue;
    size_t characters = 0;
    // Counts the bytes that are not UTF-8 continuation bytes (10xxxxxx), so characters rather than
    // bytes. ABC gives 3 and passes, X9 gives 2 and does not.
    for (size_t i = 0; i < row.codeLength; i++) characters += ((unsigned char)row.code[i] & 0xC0) != 0x80;
    count += characters > 2;
  }
  return count;
}

int64_t sqliteCount(const char* sql) {
  sqlite3_stmt* query = nullptr;
  // Prepared anew on each call, so a timed round includes compiling the query once as well as
  // scanning the table.
  sqlite3_prepare_v2(fixture().db, sql, -1, &query, nullptr);
  // An aggregate without GROUP BY yields exactly one row, so one step is enough.
  sqlite3_step(query);
  int64_t count = sqlite3_column_int64(query, 0);
  sqlite3_finalize(query);
  return count;
}

int64_t sqliteNumeric() { return sqliteCount("SELECT count(*) FROM num WHERE PRICE * QTY + 0.5 * AMOUNT > 2000"); }
// SQLite's name for len is length, which also counts characters for text.
int64_t sqliteText() { return sqliteCount("SELECT count(*) FROM txt WHERE upper(CITY) = 'PARIS' AND length(CODE) > 2"); }

void compileOurs() {
  Fixture& f = fixture();
  for (const std::string& e : f.expressions) {
    exp_pcode* code = nullptr;
    if (exp_make_pcode(f.engine, e.c_str(), 1, 0, 0, e.size(), &code) != EXP_OK) fail(e.c_str());
    // Freed within the loop, so the time covers release as well as compiling, as sqlite3_finalize
    // does on the other side.
    exp_free_pcode(f.engine, code);
  }
}

void compileSqlite() {
  Fixture& f = fixture();
  for (const std::string& e : f.expressions) {
    // Joining the SELECT around the expression falls within SQLite's time.
    std::string sql = "SELECT " + e + " FROM t";
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(f.db, sql.c_str(), (int)sql.size(), &stmt, nullptr) != SQLITE_OK) fail(sqlite3_errmsg(f.db));
    sqlite3_finalize(stmt);
  }
}

template <int64_t (*Work)()>
void BM_Rows(benchmark::State& state) {
  int64_t count = 0;
  // DoNotOptimize keeps the counting from being removed as unused; the last count is shown beside
  // the time as rows_true.
  for (auto _ : state) benchmark::DoNotOptimize(count = Work());
  state.counters["rows_true"] = (double)count;
  state.SetItemsProcessed(state.iterations() * k_rows);
}

template <void (*Work)()>
void BM_Compile(benchmark::State& state) {
  for (auto _ : state) Work();
  state.SetItemsProcessed(state.iterations() * k_expressions);
}

BENCHMARK_TEMPLATE(BM_Rows, oursNumeric)->Name("BM_NumericEngine")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, muparserNumeric)->Name("BM_NumericMuparser")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, handNumeric)->Name("BM_NumericHandWritten")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, sqliteNumeric)->Name("BM_NumericSqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, oursText)->Name("BM_TextEngine")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, handText)->Name("BM_TextHandWritten")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Rows, sqliteText)->Name("BM_TextSqlite")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Compile, compileOurs)->Name("BM_CompileEngine")->Unit(benchmark::kMillisecond);
BENCHMARK_TEMPLATE(BM_Compile, compileSqlite)->Name("BM_CompileSqlite")->Unit(benchmark::kMillisecond);

template <int64_t (*Ours)(), int64_t (*Peer)()>
void rowsRow(const char* operation, const char* peer, double goal) {
  // Work is given as rows per call, so both rates come out in rows per second.
  vqbench::Comparison c = vqbench::compare_rates([] { benchmark::DoNotOptimize(Ours()); },
                                                 [] { benchmark::DoNotOptimize(Peer()); }, k_rows);
  vqbench::report(operation, c, peer, goal);
}

void summary() {
  /* Every evaluator counts the same rows. */
  int64_t numeric[] = {oursNumeric(), muparserNumeric(), handNumeric(), sqliteNumeric()};
  int64_t text[] = {oursText(), handText(), sqliteText()};
  printf("rows true: numeric %lld (muparser %lld, C++ %lld, SQLite %lld), text %lld (C++ %lld, SQLite %lld)\n",
         (long long)numeric[0], (long long)numeric[1], (long long)numeric[2], (long long)numeric[3],
         (long long)text[0], (long long)text[1], (long long)text[2]);
  if (numeric[0] != numeric[1] || numeric[0] != numeric[2] || numeric[0] != numeric[3] || text[0] != text[1] ||
      text[0] != text[2])
    fail("the evaluators count different rows");
  rowsRow<oursNumeric, muparserNumeric>("expr PRICE*QTY+0.5*AMOUNT>2000 (rows)", "muparser 2.3.3", 0.5);
  rowsRow<oursNumeric, handNumeric>("expr PRICE*QTY+0.5*AMOUNT>2000 (rows)", "hand-written C++", 0);
  rowsRow<oursNumeric, sqliteNumeric>("expr PRICE*QTY+0.5*AMOUNT>2000 (rows)", "SQLite count(*) WHERE", 0);
  rowsRow<oursText, handText>("expr upper(CITY)='PARIS' and len(CODE)>2", "hand-written C++", 0.4);
  rowsRow<oursText, sqliteText>("expr upper(CITY)='PARIS' and len(CODE)>2", "SQLite count(*) WHERE", 0);
  vqbench::Comparison compile = vqbench::compare_rates(compileOurs, compileSqlite, k_expressions);
  vqbench::report("compile distinct expressions", compile, "sqlite3_prepare_v2", 0);
}

}  // namespace

int main(int argc, char** argv) {
  // Builds the rows, tables and compiled code now; otherwise the first benchmark to call fixture()
  // would have that work in its time.
  fixture();
  return vqbench::run_with_summary(argc, argv, summary, "bench_expressions");
}
