// The expression engine against SQLite in the same run:
//  - 1 000 000 evaluations of AMOUNT > 100 and upper(CITY) = 'PARIS' over
//    generated rows with 5 % nulls in each column, against SQLite counting
//    the same predicate in SELECT count(*) FROM t WHERE ... over the same
//    rows in an in-memory table; both counts must agree;
//  - compiling 10 000 distinct expressions, against sqlite3_prepare_v2 of
//    SELECT <expression> FROM t for the same texts.
// Prints the rates and ratios.
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_rates.h"
#include "exprengine.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_rows = 1000000;
constexpr int k_expressions = 10000;
const char k_predicate[] = "AMOUNT > 100 and upper(CITY) = 'PARIS'";

struct Row {
  exp_value amount, city;
};

struct Fixture {
  std::vector<Row> rows;
  std::vector<std::string> cities = {"Paris", "PARIS", "paris", "Lyon", "Nice", "Marseille", "Lille", "Brest"};
  std::vector<std::string> expressions;
  exp_engine* engine = nullptr;
  exp_pcode* predicate = nullptr;
  sqlite3* db = nullptr;
  Fixture() {
    std::mt19937 rng(42);
    rows.resize(k_rows);
    sqlite3_open(":memory:", &db);
    sqlite3_exec(db, "CREATE TABLE t(AMOUNT, CITY); BEGIN", nullptr, nullptr, nullptr);
    sqlite3_stmt* insert = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO t VALUES (?, ?)", -1, &insert, nullptr);
    for (Row& row : rows) {
      if (rng() % 20 == 0) {
        exp_set_null(&row.amount);
        sqlite3_bind_null(insert, 1);
      } else {
        int64_t amount = (int64_t)(rng() % 200);
        exp_set_int(&row.amount, amount);
        sqlite3_bind_int64(insert, 1, amount);
      }
      if (rng() % 20 == 0) {
        exp_set_null(&row.city);
        sqlite3_bind_null(insert, 2);
      } else {
        const std::string& city = cities[rng() % cities.size()];
        exp_set_text(&row.city, city.data(), city.size());
        sqlite3_bind_text(insert, 2, city.data(), (int)city.size(), SQLITE_STATIC);
      }
      sqlite3_step(insert);
      sqlite3_reset(insert);
    }
    sqlite3_finalize(insert);
    sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
    engine = exp_init();
    if (engine == nullptr || register_expression_addons(engine, "MONENG") != EXP_OK ||
        exp_add_symbol(engine, "AMOUNT", EXP_TEXT, 1, 0, 0) != EXP_OK ||
        exp_add_symbol(engine, "CITY", EXP_TEXT, 1, 0, 0) != EXP_OK ||
        exp_make_pcode(engine, k_predicate, 1, 0, 1, 0, &predicate) != EXP_OK) {
      fprintf(stderr, "the engine could not be set up\n");
      exit(1);
    }
    /* Distinct texts in the syntax both languages share. */
    static const char* k_ops[] = {"=", "<>", "<", "<=", ">", ">="};
    for (int i = 0; i < k_expressions; i++) {
      std::string e = "AMOUNT " + std::string(k_ops[i % 6]) + " " + std::to_string(i) + " and (upper(CITY) = 'C" +
                      std::to_string(i) + "' or AMOUNT * " + std::to_string(i % 7 + 2) + " - " +
                      std::to_string(i / 7) + " " + k_ops[(i / 6) % 6] + " 1" + std::to_string(i % 10) + ")";
      if (i % 3 == 0) e = "not (" + e + ") or CITY >= 'N" + std::to_string(i) + "'";
      expressions.push_back(e);
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

int resolveRow(void* user, int symbol, exp_value* value) {
  const Row* row = static_cast<const Row*>(user);
  *value = symbol == 0 ? row->amount : row->city;
  return 0;
}

int64_t ours() {
  Fixture& f = fixture();
  int64_t count = 0;
  for (const Row& row : f.rows) {
    exp_value out;
    if (exp_eval(f.engine, f.predicate, resolveRow, (void*)&row, &out) != EXP_OK) abort();
    count += out.type == EXP_BOOL && out.i;
  }
  return count;
}

int64_t theirs() {
  sqlite3_stmt* query = nullptr;
  std::string sql = "SELECT count(*) FROM t WHERE AMOUNT > 100 AND upper(CITY) = 'PARIS'";
  sqlite3_prepare_v2(fixture().db, sql.c_str(), -1, &query, nullptr);
  sqlite3_step(query);
  int64_t count = sqlite3_column_int64(query, 0);
  sqlite3_finalize(query);
  return count;
}

void BM_EvaluatePredicate(benchmark::State& state) {
  int64_t count = 0;
  for (auto _ : state) benchmark::DoNotOptimize(count = ours());
  if (count != theirs()) {
    fprintf(stderr, "the counts differ: %lld against SQLite's %lld\n", (long long)count, (long long)theirs());
    exit(1);
  }
  state.counters["rows_true"] = (double)count;
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_PeerSqliteWhere(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(theirs());
  state.SetItemsProcessed(state.iterations() * k_rows);
}

void BM_CompileExpressions(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (const std::string& e : f.expressions) {
      exp_pcode* code = nullptr;
      if (exp_make_pcode(f.engine, e.c_str(), 1, 0, 0, e.size(), &code) != EXP_OK) {
        fprintf(stderr, "%s does not compile\n", e.c_str());
        exit(1);
      }
      exp_free_pcode(f.engine, code);
    }
  }
  state.SetItemsProcessed(state.iterations() * k_expressions);
}

void BM_PeerSqlitePrepare(benchmark::State& state) {
  Fixture& f = fixture();
  for (auto _ : state) {
    for (const std::string& e : f.expressions) {
      std::string sql = "SELECT " + e + " FROM t";
      sqlite3_stmt* stmt = nullptr;
      if (sqlite3_prepare_v2(f.db, sql.c_str(), (int)sql.size(), &stmt, nullptr) != SQLITE_OK) {
        fprintf(stderr, "%s: %s\n", sql.c_str(), sqlite3_errmsg(f.db));
        exit(1);
      }
      sqlite3_finalize(stmt);
    }
  }
  state.SetItemsProcessed(state.iterations() * k_expressions);
}

BENCHMARK(BM_EvaluatePredicate)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSqliteWhere)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CompileExpressions)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerSqlitePrepare)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "evaluate the predicate", "M rows/s", 1e6, "BM_EvaluatePredicate", "BM_PeerSqliteWhere",
              "SQLite count(*) WHERE");
  print_ratio(reporter, "compile distinct expressions", "k/s", 1e3, "BM_CompileExpressions", "BM_PeerSqlitePrepare",
              "sqlite3_prepare_v2");
  return 0;
}
