// What the administration facade and the save protocol add over the
// repository file, against raw SQLite3 on the same file in the same run:
//  - creating and saving 10 000 fields through the facade (createField,
//    setName, setDescription, save: a transaction, the name's lookup, the
//    insert and the commit), against one raw INSERT into MFLD per field,
//    each its own transaction;
//  - saving 10 000 stored fields again with a changed description, without
//    overwrite (transaction, re-read of the stored description, update,
//    commit), against one raw UPDATE per field in a transaction of its own;
//  - listFieldsOfFieldSet(-1) over the 10 000 fields read to the end through
//    the cursor, against the same statement stepped with sqlite3_step.
// The file lies in /dev/shm when there is one, so that the flush of every
// commit does not hide what the layers cost. Prints the rates and ratios.
#include <sys/stat.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include "bench_monitor.h"
#include "bench_rates.h"
#include "mon_admin.h"
#include "mon_session.h"

using vqbench::print_ratio;
using vqbench::RateReporter;

namespace {

constexpr int k_fields = 10000;

struct Fixture {
  std::string dir, path;
  DmonSession* session = nullptr;
  DmonAdmin* admin = nullptr;
  vqbench::SqlitePeer peer;
  sqlite3* db = nullptr; /* the peer's connection */
  Fixture() {
    dir = vqbench::monitor_bench_dir("monadmin");
    path = dir + "/bench.vqrepo";
    session = createDmonSession();
    if (!session->createSqliteFile(VqbString(path.c_str()), VqbString(""))) {
      fprintf(stderr, "create: %s\n", session->getLastError().c_str());
      exit(1);
    }
    admin = session->getAdmin();
    peer.open(path);
    db = peer.db;
  }
  ~Fixture() {
    peer.close();
    session->close();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);
  }
  void run(const char* sql) { peer.run(sql); }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

std::string fieldName(int i) { return "FIELD_" + std::to_string(i); }

/* Fills MFLD with the k_fields fields through raw SQL. */
void seedFields() {
  fixture().run("DELETE FROM MFLD; BEGIN");
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(fixture().db, "INSERT INTO \"MFLD\" (FI_NAME, FI_DESC) VALUES (?, 'seeded')", -1, &insert, nullptr);
  for (int i = 0; i < k_fields; i++) {
    std::string name = fieldName(i);
    sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
    sqlite3_step(insert);
    sqlite3_reset(insert);
  }
  sqlite3_finalize(insert);
  fixture().run("COMMIT");
}

void BM_FacadeCreateFields(benchmark::State& state) {
  DmonAdmin* admin = fixture().admin;
  VqbString description("a field of the benchmark");
  for (auto _ : state) {
    for (int i = 0; i < k_fields; i++) {
      DmonField* field = admin->createField();
      field->setName(VqbString(fieldName(i)));
      field->setDescription(description);
      if (field->save(false) != 0) state.SkipWithError(field->getLastError().c_str());
      field->release();
    }
    state.PauseTiming();
    fixture().run("DELETE FROM MFLD");
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_fields);
}

void BM_PeerInsertFields(benchmark::State& state) {
  sqlite3_stmt* insert = nullptr;
  sqlite3_prepare_v2(fixture().db, "INSERT INTO \"MFLD\" (FI_NAME, FI_DESC) VALUES (?, ?)", -1, &insert, nullptr);
  for (auto _ : state) {
    for (int i = 0; i < k_fields; i++) {
      std::string name = fieldName(i);
      sqlite3_bind_text(insert, 1, name.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(insert, 2, "a field of the benchmark", -1, SQLITE_STATIC);
      if (sqlite3_step(insert) != SQLITE_DONE) state.SkipWithError("insert");
      sqlite3_reset(insert);
    }
    state.PauseTiming();
    fixture().run("DELETE FROM MFLD");
    state.ResumeTiming();
  }
  sqlite3_finalize(insert);
  state.SetItemsProcessed(state.iterations() * k_fields);
}

void BM_FacadeResaveFields(benchmark::State& state) {
  DmonAdmin* admin = fixture().admin;
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedFields();
    std::vector<DmonField*> fields;
    for (int i = 0; i < k_fields; i++) fields.push_back(admin->getField(VqbString(fieldName(i))));
    VqbString description;
    description.format("changed %d", ++round);
    for (DmonField* field : fields) field->setDescription(description);
    state.ResumeTiming();
    for (DmonField* field : fields)
      if (field->save(false) != 0) state.SkipWithError("save");
    state.PauseTiming();
    for (DmonField* field : fields) field->release();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * k_fields);
}

void BM_PeerUpdateFields(benchmark::State& state) {
  sqlite3* db = fixture().db;
  sqlite3_stmt* update = nullptr;
  sqlite3_prepare_v2(db, "UPDATE \"MFLD\" SET FI_DESC = ? WHERE FI_NAME = ?", -1, &update, nullptr);
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    seedFields();
    std::string description = "changed " + std::to_string(++round);
    state.ResumeTiming();
    for (int i = 0; i < k_fields; i++) {
      std::string name = fieldName(i);
      fixture().run("BEGIN");
      sqlite3_bind_text(update, 1, description.c_str(), -1, SQLITE_TRANSIENT);
      sqlite3_bind_text(update, 2, name.c_str(), -1, SQLITE_TRANSIENT);
      if (sqlite3_step(update) != SQLITE_DONE) state.SkipWithError("update");
      sqlite3_reset(update);
      fixture().run("COMMIT");
    }
  }
  sqlite3_finalize(update);
  state.SetItemsProcessed(state.iterations() * k_fields);
}

void BM_FacadeListFields(benchmark::State& state) {
  seedFields();
  DmonAdmin* admin = fixture().admin;
  for (auto _ : state) {
    DmonCursor* cursor = admin->listFieldsOfFieldSet(-1);
    size_t bytes = 0;
    while (cursor->next() == 1) bytes += cursor->getString(0).length() + cursor->getString(1).length();
    cursor->release();
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * k_fields);
}

void BM_PeerListFields(benchmark::State& state) {
  seedFields();
  sqlite3_stmt* query = nullptr;
  sqlite3_prepare_v2(fixture().db, "SELECT A.FI_NAME, A.FI_DESC FROM \"MFLD\" A ORDER BY A.FI_NAME", -1, &query, nullptr);
  for (auto _ : state) {
    size_t bytes = 0;
    while (sqlite3_step(query) == SQLITE_ROW)
      bytes += std::string((const char*)sqlite3_column_text(query, 0)).size() +
               std::string((const char*)sqlite3_column_text(query, 1)).size();
    sqlite3_reset(query);
    benchmark::DoNotOptimize(bytes);
  }
  sqlite3_finalize(query);
  state.SetItemsProcessed(state.iterations() * k_fields);
}

BENCHMARK(BM_FacadeCreateFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerInsertFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FacadeResaveFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PeerUpdateFields)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_FacadeListFields)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerListFields)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  fixture();
  RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  print_ratio(reporter, "create and save fields", "k fields/s", 1e3, "BM_FacadeCreateFields/iterations:3",
              "BM_PeerInsertFields/iterations:3", "INSERT, a transaction each");
  print_ratio(reporter, "save changed fields, no overwrite", "k fields/s", 1e3, "BM_FacadeResaveFields/iterations:3",
              "BM_PeerUpdateFields/iterations:3", "UPDATE, a transaction each");
  print_ratio(reporter, "listFieldsOfFieldSet(-1)", "k rows/s", 1e3, "BM_FacadeListFields", "BM_PeerListFields",
              "sqlite3_step");
  return 0;
}
