// The geocoder's handle creation on a large synthetic data set (40,000 ZIP
// codes, 1,000,000 ZIP+4 ranges, 200,000 delivery-point segments with
// their coordinate chains: the set `geo_mkdata --large` writes, written
// once by the test writer into a temporary directory), with every family
// (flags 0x7), against its peer: reading the same index and table files
// whole into memory with plain read calls. Both are given in bytes of those
// files per second, and the heap memory each holds afterwards.
//
// Then the lookups on the same set, keys drawn at random: zr_geo3_find for
// ZIP, ZIP+4 and delivery-point keys (zr_geo3_find_dp, placed along the
// chain) and zr_geo3_fone_find, against two peers. The first is a
// std::unordered_map of the same keys: every ZIP code of the set, and every
// ZIP+4 key drawn, to its answer (made by the engine before the timed part),
// looked up by the number of the same key text, with the answer copied out
// as the engine copies it; it is what a lookup costs at best. The second is
// the same records loaded into SQLite 3 tables (a file beside the data set,
// with a page cache that holds all of it and its lock kept) with indexes on
// their keys and looked up per key with prepared statements: an equality for
// ZIP codes and exchanges, a range query (lo <= key AND key <= hi ORDER BY lo
// DESC LIMIT 1) for ZIP+4 and delivery-point ranges, whose chain points the
// peer reads by number and interpolates with the same routines; its answers
// are checked against the engine's. The ZIP+4 keys are also run in key
// order. Rates are lookups per second; the ZIP and ZIP+4 rows against the
// hash map and SQLite go to make bench's summary table.
#include <fcntl.h>
#include <malloc.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <unordered_map>
#include <vector>

#include <sqlite3.h>

#include <algorithm>
#include <random>

#include "bench_rates.h"
#include "bench_report.h"
#include "geo_lookup.h"
#include "geo_writer.h"
#include "sysfileio.h"

namespace {

// The files a handle with flags 0x7 reads whole.
const char* const k_loaded[] = {"g3met.dat", "g3zip.idx", "g3zfr.idx", "g3dpr.idx", "g3pms.dat", "g3can.idx",
                                "g3fon.idx", "g3cnt.idx", "g3cms.dat", "g3zac.dat", "g3ovr.dat"};

std::string g_dir;
size_t g_bytes;  // total size of the loaded files
geo::testing::geo_data_set g_set;

void write_set() {
  char dir[512];
  if (np_dir_make_temp("/tmp", "bench_geo_", 8, dir, sizeof dir) != NP_FIO_OK) abort();
  g_dir = dir;
  g_set = geo::testing::geo_generate_large();
  geo::testing::geo_write_set(g_set, g_dir);
  for (const char* name : k_loaded) {
    struct stat st;
    if (stat((g_dir + "/" + name).c_str(), &st) != 0) abort();
    g_bytes += size_t(st.st_size);
  }
}

// Heap bytes in use (small blocks and mapped ones): what a kept handle or
// a kept copy holds in memory, independent of freed pages the heap keeps.
double resident_bytes() {
  struct mallinfo2 m = mallinfo2();
  return double(m.uordblks) + double(m.hblkhd);
}

// The files read whole into memory with plain read calls.
std::vector<std::vector<char>> plain_read() {
  std::vector<std::vector<char>> files;
  for (const char* name : k_loaded) {
      int fd = open((g_dir + "/" + name).c_str(), O_RDONLY);
      struct stat st;
      if (fd < 0 || fstat(fd, &st) != 0) abort();
      files.emplace_back(size_t(st.st_size));
      size_t done = 0;
      while (done < files.back().size()) {
        ssize_t got = read(fd, files.back().data() + done, files.back().size() - done);
        if (got <= 0) abort();
        done += size_t(got);
      }
      close(fd);
    }
  return files;
}

void BM_CreateHandle(benchmark::State& state) {
  for (auto _ : state) {
    zr_geo3_handle* h = nullptr;
    if (zr_geo3_create(g_dir.c_str(), 0x7, &h) != ZR_GEO3_OK) abort();
    zr_geo3_destroy(h);
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

void BM_PlainRead(benchmark::State& state) {
  for (auto _ : state) {
    std::vector<std::vector<char>> files = plain_read();
    benchmark::DoNotOptimize(files.data());
  }
  state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(g_bytes));
}

BENCHMARK(BM_CreateHandle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->Unit(benchmark::kMillisecond);

// ---- lookups -------------------------------------------------------------

constexpr size_t k_keys = 100000;

struct zip4_key {
  uint32_t zip, addon;
  int dp;
  std::string text;
};
struct phone_key {
  int area, exchange;
  std::string text;
};

std::vector<zip4_key> g_zips, g_zip4s, g_zip4s_sorted, g_dps;
std::vector<phone_key> g_phones;
zr_geo3_handle* g_handle;
sqlite3* g_db;
sqlite3_stmt *g_q_zip, *g_q_zip4, *g_q_dp, *g_q_points, *g_q_phone;

// Every record of a file of the set, decoded.
std::vector<geo::geo_decoded> records(const char* file, geo::geo_record_id id) {
  const auto& bytes = g_set.files.at(file);
  const geo::geo_record_type& t = geo::geo_record(id);
  std::vector<geo::geo_decoded> out(bytes.size() / t.size);
  for (size_t i = 0; i < out.size(); ++i) geo::geo_decode(t, bytes.data() + i * t.size, &out[i], true);
  return out;
}

void exec(const char* sql) {
  char* error = nullptr;
  if (sqlite3_exec(g_db, sql, nullptr, nullptr, &error) != SQLITE_OK) {
    fprintf(stderr, "%s: %s\n", sql, error);
    abort();
  }
}

sqlite3_stmt* prepare(const char* sql) {
  sqlite3_stmt* st = nullptr;
  if (sqlite3_prepare_v2(g_db, sql, -1, &st, nullptr) != SQLITE_OK) abort();
  return st;
}

// Inserts every row that fill binds, in one transaction.
template <typename Fill>
void insert(const char* sql, size_t rows, Fill fill) {
  sqlite3_stmt* st = prepare(sql);
  for (size_t i = 0; i < rows; ++i) {
    fill(st, i);
    if (sqlite3_step(st) != SQLITE_DONE) abort();
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
}

void load_sqlite() {
  using namespace geo;
  if (sqlite3_open((g_dir + "/peer.db").c_str(), &g_db) != SQLITE_OK) abort();
  // A page cache that holds the whole database (about 120 MiB), as the
  // engine holds its indexes in memory, and the file lock kept, so that a
  // lookup neither locks the file again nor checks the cache against it.
  exec("PRAGMA cache_size = -262144");
  exec("PRAGMA locking_mode = EXCLUSIVE");
  exec("BEGIN");
  exec("CREATE TABLE zip(zip INTEGER PRIMARY KEY, lat, lon, fips, tract, block, mcd, msa, cbsa)");
  exec("CREATE TABLE zip4(lo INTEGER, hi INTEGER, lat, lon, fips, tract, block, mcd, msa, cbsa)");
  exec("CREATE TABLE dp(lo INTEGER, hi INTEGER, dp_lo, dp_hi, co_offset, co_len, fips, tract, block, mcd, msa, "
       "cbsa, place)");
  exec("CREATE TABLE point(id INTEGER PRIMARY KEY, lat, lon)");
  exec("CREATE TABLE area(area INTEGER PRIMARY KEY, state, country, msa)");
  exec("CREATE TABLE exchange(area INTEGER, exchange INTEGER, city, fips, msa, pmsa, type, "
       "PRIMARY KEY(area, exchange)) WITHOUT ROWID");
  auto zips = records("g3zip01.dat", GEO_REC_ZIP);
  insert("INSERT INTO zip VALUES(?,?,?,?,?,?,?,?,?)", zips.size(), [&](sqlite3_stmt* st, size_t i) {
    for (int f = 0; f < 9; ++f) sqlite3_bind_int64(st, f + 1, zips[i].value[f]);
  });
  auto zfr = records("g3zfr01.dat", GEO_REC_ZFR);
  insert("INSERT INTO zip4 VALUES(?,?,?,?,?,?,?,?,?,?)", zfr.size(), [&](sqlite3_stmt* st, size_t i) {
    const uint32_t* v = zfr[i].value;
    sqlite3_bind_int64(st, 1, int64_t(v[f_zfr::zip]) * 10000 + v[f_zfr::addon_lo]);
    sqlite3_bind_int64(st, 2, int64_t(v[f_zfr::zip]) * 10000 + v[f_zfr::addon_hi]);
    for (int f = f_zfr::latitude; f <= f_zfr::cbsa; ++f) sqlite3_bind_int64(st, f, v[f]);
  });
  auto dps = records("g3dpr01.dat", GEO_REC_DP);
  insert("INSERT INTO dp VALUES(?,?,?,?,?,?,?,?,?,?,?,?,?)", dps.size(), [&](sqlite3_stmt* st, size_t i) {
    const uint32_t* v = dps[i].value;
    sqlite3_bind_int64(st, 1, int64_t(v[f_dp::zip_lo]) * 10000 + v[f_dp::addon_lo]);
    sqlite3_bind_int64(st, 2, int64_t(v[f_dp::zip_hi]) * 10000 + v[f_dp::addon_hi]);
    const int fields[] = {f_dp::dp_lo, f_dp::dp_hi, f_dp::co_offset, f_dp::co_len, f_dp::fips, f_dp::tract,
                          f_dp::block, f_dp::mcd, f_dp::msa, f_dp::cbsa, f_dp::place};
    for (int k = 0; k < 11; ++k) sqlite3_bind_int64(st, k + 3, v[fields[k]]);
  });
  auto points = records("g3cor01.dat", GEO_REC_POINT);
  insert("INSERT INTO point VALUES(?,?,?)", points.size(), [&](sqlite3_stmt* st, size_t i) {
    sqlite3_bind_int64(st, 1, int64_t(i));
    sqlite3_bind_int64(st, 2, points[i].value[f_point::latitude]);
    sqlite3_bind_int64(st, 3, points[i].value[f_point::longitude]);
  });
  const geo_record_type& fon_index = geo_record(GEO_REC_FON_INDEX);
  auto areas = records("g3fon.idx", GEO_REC_FON_INDEX);
  auto exchanges = records("g3fon.dat", GEO_REC_FON);
  insert("INSERT INTO area VALUES(?,?,?,?)", areas.size(), [&](sqlite3_stmt* st, size_t i) {
    char state[2], country[2];
    geo_dict_copy(fon_index.fields[f_fon_index::state], areas[i].value[f_fon_index::state], state);
    geo_dict_copy(fon_index.fields[f_fon_index::country], areas[i].value[f_fon_index::country], country);
    sqlite3_bind_int64(st, 1, areas[i].value[f_fon_index::area_code]);
    sqlite3_bind_text(st, 2, state, 2, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, country, 2, SQLITE_TRANSIENT);
    sqlite3_bind_int64(st, 4, areas[i].value[f_fon_index::msa]);
  });
  insert("INSERT INTO exchange VALUES(?,?,?,?,?,?,?)", exchanges.size(), [&](sqlite3_stmt* st, size_t i) {
    size_t area = 0;  // the area code whose block holds record i
    while (area + 1 < areas.size() && areas[area + 1].value[f_fon_index::offset] <= i) ++area;
    sqlite3_bind_int64(st, 1, areas[area].value[f_fon_index::area_code]);
    sqlite3_bind_int64(st, 2, exchanges[i].value[f_fon::exchange]);
    sqlite3_bind_text(st, 3, exchanges[i].text[0], -1, SQLITE_TRANSIENT);
    for (int f = f_fon::fips; f <= f_fon::type; ++f) sqlite3_bind_int64(st, f + 2, exchanges[i].value[f]);
  });
  exec("CREATE INDEX zip4_lo ON zip4(lo)");
  exec("CREATE INDEX dp_lo ON dp(lo)");
  exec("COMMIT");
  g_q_zip = prepare("SELECT lat, lon, fips, tract, block, mcd, msa, cbsa FROM zip WHERE zip = ?");
  g_q_zip4 = prepare("SELECT lat, lon, fips, tract, block, mcd, msa, cbsa FROM zip4 WHERE lo <= ?1 AND ?1 <= hi "
                     "ORDER BY lo DESC LIMIT 1");
  g_q_dp = prepare("SELECT dp_lo, dp_hi, co_offset, co_len, fips, tract, block, mcd, msa, cbsa, place FROM dp "
                   "WHERE lo <= ?1 AND ?1 <= hi AND dp_lo <= ?2 AND ?2 <= dp_hi ORDER BY lo DESC LIMIT 1");
  g_q_points = prepare("SELECT lat, lon FROM point WHERE id >= ? AND id < ? ORDER BY id");
  g_q_phone = prepare("SELECT e.city, e.fips, e.msa, e.pmsa, e.type, a.state, a.country FROM exchange e "
                      "JOIN area a ON a.area = e.area WHERE e.area = ? AND e.exchange = ?");
}

// Keys drawn at random from what the generator wrote (geo_writer.cc): ZIP
// codes 501 + 2i, 25 ZIP+4 ranges of 400 add-ons each per ZIP code, one
// delivery-point segment per range for the first 200,000 ranges, area codes
// 201 to 500 with exchanges 200 + 30x.
void make_keys() {
  const geo::testing::geo_large_options o;
  std::mt19937 rng(20261228);
  auto pick = [&](uint32_t n) { return uint32_t(rng() % n); };
  const uint32_t per_zip = (o.zip4_ranges + o.zips - 1) / o.zips, width = 10000 / per_zip;
  char text[64];
  for (size_t i = 0; i < k_keys; ++i) {
    uint32_t zip = 501 + 2 * pick(o.zips);
    snprintf(text, sizeof text, "%05u", zip);
    g_zips.push_back({zip, 0, -1, text});
    uint32_t r = pick(o.zip4_ranges);
    zip = 501 + 2 * (r / per_zip);
    uint32_t addon = (r % per_zip) * width + pick(width);
    snprintf(text, sizeof text, "%05u-%04u", zip, addon);
    g_zip4s.push_back({zip, addon, -1, text});
    r = pick(o.dp_records);
    zip = 501 + 2 * (r / per_zip);
    addon = (r % per_zip) * width + pick(width);
    snprintf(text, sizeof text, "%05u-%04u", zip, addon);
    g_dps.push_back({zip, addon, int(pick(100)), text});
    int area = 201 + int(pick(300)), exchange = 200 + 30 * int(pick(20));
    snprintf(text, sizeof text, "(%03d) %03d-%04u", area, exchange, pick(10000));
    g_phones.push_back({area, exchange, text});
  }
  g_zip4s_sorted = g_zip4s;
  std::sort(g_zip4s_sorted.begin(), g_zip4s_sorted.end(),
            [](const zip4_key& a, const zip4_key& b) { return a.zip != b.zip ? a.zip < b.zip : a.addon < b.addon; });
}

// Reads the row's integer columns into a result as the engine fills it.
void fill_from_row(sqlite3_stmt* st, int first, zr_geo3_result* r) {
  r->fips = int32_t(sqlite3_column_int64(st, first));
  r->tract = int32_t(sqlite3_column_int64(st, first + 1));
  r->block = int16_t(sqlite3_column_int64(st, first + 2));
  r->mcd = int32_t(sqlite3_column_int64(st, first + 3));
  r->msa = int16_t(sqlite3_column_int64(st, first + 4));
  r->cbsa = int32_t(sqlite3_column_int64(st, first + 5));
}

bool sqlite_point(sqlite3_stmt* q, int64_t key, zr_geo3_result* r) {
  sqlite3_bind_int64(q, 1, key);
  bool found = sqlite3_step(q) == SQLITE_ROW;
  if (found) {
    geo::geo_set_stored_coordinates(r, uint32_t(sqlite3_column_int64(q, 0)), uint32_t(sqlite3_column_int64(q, 1)));
    fill_from_row(q, 2, r);
  }
  sqlite3_reset(q);
  return found;
}

bool sqlite_dp(const zip4_key& k, zr_geo3_result* r) {
  sqlite3_bind_int64(g_q_dp, 1, int64_t(k.zip) * 10000 + k.addon);
  sqlite3_bind_int64(g_q_dp, 2, k.dp);
  if (sqlite3_step(g_q_dp) != SQLITE_ROW) {
    sqlite3_reset(g_q_dp);
    return false;
  }
  const int64_t lo = sqlite3_column_int64(g_q_dp, 0), hi = sqlite3_column_int64(g_q_dp, 1);
  const int64_t first = sqlite3_column_int64(g_q_dp, 2), n = sqlite3_column_int64(g_q_dp, 3);
  fill_from_row(g_q_dp, 4, r);
  r->place = int32_t(sqlite3_column_int64(g_q_dp, 10));
  sqlite3_reset(g_q_dp);
  static std::vector<geo::geo_point> chain;
  chain.clear();
  sqlite3_bind_int64(g_q_points, 1, first);
  sqlite3_bind_int64(g_q_points, 2, first + n);
  while (sqlite3_step(g_q_points) == SQLITE_ROW)
    chain.push_back({double(geo::geo_latitude_micro(uint32_t(sqlite3_column_int64(g_q_points, 0)))) / 1e6,
                     double(geo::geo_longitude_micro(uint32_t(sqlite3_column_int64(g_q_points, 1)))) / 1e6});
  sqlite3_reset(g_q_points);
  if (chain.empty()) return false;
  // The same placing as the engine's: the segment lengths, then the point.
  const double f = hi == lo ? 0.0 : double(k.dp - lo) / double(hi - lo);
  geo::geo_point p = chain.front();
  if (f >= 1) {
    p = chain.back();
  } else if (f > 0 && chain.size() > 1) {
    std::vector<double> d(chain.size());
    double total = 0;
    for (size_t i = 1; i < chain.size(); ++i) total += d[i] = geo::geo_distance(chain[i - 1], chain[i]);
    double t = total * f;
    size_t i = 1;
    while (t >= d[i] && i < chain.size() - 1) t -= d[i++];
    p = geo::geo_intermediate(chain[i - 1], chain[i], t);
  }
  geo::geo_split_micro(geo::geo_micro_of_degrees(p.lat), &r->lat_deg, &r->lat_frac);
  geo::geo_split_micro(geo::geo_micro_of_degrees(p.lon), &r->lon_deg, &r->lon_frac);
  r->level = 2;
  return true;
}

bool sqlite_phone(const phone_key& k, zr_geo3_phone* p) {
  sqlite3_bind_int(g_q_phone, 1, k.area);
  sqlite3_bind_int(g_q_phone, 2, k.exchange);
  bool found = sqlite3_step(g_q_phone) == SQLITE_ROW;
  if (found) {
    const unsigned char* city = sqlite3_column_text(g_q_phone, 0);
    snprintf(p->city, sizeof p->city, "%s", city != nullptr ? reinterpret_cast<const char*>(city) : "");
    p->fips = int32_t(sqlite3_column_int64(g_q_phone, 1));
    p->msa = int16_t(sqlite3_column_int64(g_q_phone, 2));
    p->pmsa = int16_t(sqlite3_column_int64(g_q_phone, 3));
    p->type = uint8_t(sqlite3_column_int64(g_q_phone, 4));
    memcpy(p->state, sqlite3_column_text(g_q_phone, 5), 2);
    memcpy(p->country, sqlite3_column_text(g_q_phone, 6), 2);
    p->area_code = int16_t(k.area);
  }
  sqlite3_reset(g_q_phone);
  return found;
}

// ---- the hash-map peer ------------------------------------------------------

std::unordered_map<uint32_t, zr_geo3_result> g_zip_map;
std::unordered_map<uint64_t, zr_geo3_result> g_zip4_map;

// The number of a key text: its digits, anything else passed over.
inline uint64_t key_number(const char* s) {
  uint64_t v = 0;
  for (; *s != '\0'; ++s)
    if (*s >= '0' && *s <= '9') v = v * 10 + uint64_t(*s - '0');
  return v;
}

// The answer of a key number from a map into *r.
template <typename Map>
inline bool map_answer(const Map& map, typename Map::key_type key, zr_geo3_result* r) {
  auto it = map.find(key);
  if (it == map.end()) return false;
  *r = it->second;
  benchmark::DoNotOptimize(*r);
  return true;
}

// The answers of the same keys, from the engine.
void fill_maps() {
  const geo::testing::geo_large_options o;
  char text[16];
  zr_geo3_result r;
  for (uint32_t i = 0; i < o.zips; ++i) {
    snprintf(text, sizeof text, "%05u", 501 + 2 * i);
    if (zr_geo3_find(g_handle, text, &r) != ZR_GEO3_OK) abort();
    g_zip_map[501 + 2 * i] = r;
  }
  for (const zip4_key& k : g_zip4s) {
    if (zr_geo3_find(g_handle, k.text.c_str(), &r) != ZR_GEO3_OK || r.level != 1) abort();
    g_zip4_map[uint64_t(k.zip) * 10000 + k.addon] = r;
  }
}

// The SQLite peer gives the engine's answers (coordinates and census codes;
// the metro code is the record's own, unmapped) for the first keys.
void check_sqlite() {
  auto same = [](const zr_geo3_result& a, const zr_geo3_result& b) {
    return a.lat_deg == b.lat_deg && a.lat_frac == b.lat_frac && a.lon_deg == b.lon_deg &&
           a.lon_frac == b.lon_frac && a.fips == b.fips && a.tract == b.tract && a.block == b.block &&
           a.mcd == b.mcd && a.cbsa == b.cbsa;
  };
  for (size_t i = 0; i < 2000; ++i) {
    zr_geo3_result ours, theirs;
    if (zr_geo3_find(g_handle, g_zips[i].text.c_str(), &ours) != 0 || !sqlite_point(g_q_zip, g_zips[i].zip, &theirs) ||
        !same(ours, theirs) || zr_geo3_find(g_handle, g_zip4s[i].text.c_str(), &ours) != 0 ||
        !sqlite_point(g_q_zip4, int64_t(g_zip4s[i].zip) * 10000 + g_zip4s[i].addon, &theirs) || !same(ours, theirs)) {
      fprintf(stderr, "the SQLite peer and the engine disagree on %s or %s\n", g_zips[i].text.c_str(),
              g_zip4s[i].text.c_str());
      abort();
    }
  }
}

// ---- runs ----------------------------------------------------------------------

// Runs one lookup per iteration over the keys; every key must be found.
template <typename Key, typename Look>
void run_keys(benchmark::State& state, const std::vector<Key>& keys, Look look) {
  size_t i = 0;
  for (auto _ : state) {
    if (!look(keys[i])) abort();
    if (++i == keys.size()) i = 0;
  }
  state.SetItemsProcessed(int64_t(state.iterations()));
}

void BM_FindZip(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zips, [&](const zip4_key& k) { return zr_geo3_find(g_handle, k.text.c_str(), &r) == 0; });
}
void BM_SqliteZip(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zips, [&](const zip4_key& k) { return sqlite_point(g_q_zip, k.zip, &r); });
}
void BM_MapZip(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zips,
           [&](const zip4_key& k) { return map_answer(g_zip_map, uint32_t(key_number(k.text.c_str())), &r); });
}
void BM_FindZip4(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zip4s, [&](const zip4_key& k) {
    return zr_geo3_find(g_handle, k.text.c_str(), &r) == 0 && r.level == 1;
  });
}
void BM_SqliteZip4(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zip4s,
           [&](const zip4_key& k) { return sqlite_point(g_q_zip4, int64_t(k.zip) * 10000 + k.addon, &r); });
}
void BM_MapZip4(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zip4s, [&](const zip4_key& k) { return map_answer(g_zip4_map, key_number(k.text.c_str()), &r); });
}
void BM_FindZip4Sorted(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zip4s_sorted, [&](const zip4_key& k) {
    return zr_geo3_find(g_handle, k.text.c_str(), &r) == 0 && r.level == 1;
  });
}
void BM_SqliteZip4Sorted(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_zip4s_sorted,
           [&](const zip4_key& k) { return sqlite_point(g_q_zip4, int64_t(k.zip) * 10000 + k.addon, &r); });
}
void BM_FindDp(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_dps, [&](const zip4_key& k) {
    return zr_geo3_find_dp(g_handle, k.text.c_str(), k.dp, nullptr, &r) == 0 && r.level == 2;
  });
}
void BM_SqliteDp(benchmark::State& state) {
  zr_geo3_result r;
  run_keys(state, g_dps, [&](const zip4_key& k) { return sqlite_dp(k, &r); });
}
void BM_FoneFind(benchmark::State& state) {
  zr_geo3_phone p;
  run_keys(state, g_phones, [&](const phone_key& k) { return zr_geo3_fone_find(g_handle, k.text.c_str(), &p) == 0; });
}
void BM_SqlitePhone(benchmark::State& state) {
  zr_geo3_phone p;
  run_keys(state, g_phones, [&](const phone_key& k) { return sqlite_phone(k, &p); });
}

BENCHMARK(BM_FindZip);
BENCHMARK(BM_MapZip);
BENCHMARK(BM_SqliteZip);
BENCHMARK(BM_FindZip4);
BENCHMARK(BM_MapZip4);
BENCHMARK(BM_SqliteZip4);
BENCHMARK(BM_FindZip4Sorted);
BENCHMARK(BM_SqliteZip4Sorted);
BENCHMARK(BM_FindDp);
BENCHMARK(BM_SqliteDp);
BENCHMARK(BM_FoneFind);
BENCHMARK(BM_SqlitePhone);

}  // namespace

int main(int argc, char** argv) {
  write_set();
  // Memory that one kept handle and one kept copy of the files add,
  // measured before the timed runs so that no freed heap is reused.
  double r0 = resident_bytes();
  zr_geo3_handle* kept = nullptr;
  if (zr_geo3_create(g_dir.c_str(), 0x7, &kept) != ZR_GEO3_OK) abort();
  double r1 = resident_bytes();
  std::vector<std::vector<char>> copy = plain_read();
  double r2 = resident_bytes();
  g_handle = kept;
  load_sqlite();
  make_keys();
  fill_maps();
  check_sqlite();
  benchmark::Initialize(&argc, argv);
  vqbench::RateReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  printf("\nHandle creation with flags 0x7 against plain reads of the same %.1f MiB of files:\n",
         double(g_bytes) / (1024.0 * 1024.0));
  vqbench::print_ratio(reporter, "zr_geo3_create, every family", "MiB/s", 1024.0 * 1024.0, "BM_CreateHandle",
                       "BM_PlainRead", "plain read into memory");
  printf("%-34s %12.2f MiB     %-32s %12.2f MiB     ratio %.2f\n", "heap memory of a handle",
         (r1 - r0) / 1048576.0, "the files read into memory", (r2 - r1) / 1048576.0,
         r2 > r1 ? (r1 - r0) / (r2 - r1) : 0.0);
  printf("\nLookups with keys drawn at random, against SQLite 3 with prepared statements on indexed tables:\n");
  const struct {
    const char* what;
    const char* ours;
    const char* peer;
  } rows[] = {
      {"zr_geo3_find, ZIP", "BM_FindZip", "BM_SqliteZip"},
      {"zr_geo3_find, ZIP+4", "BM_FindZip4", "BM_SqliteZip4"},
      {"zr_geo3_find, ZIP+4 in key order", "BM_FindZip4Sorted", "BM_SqliteZip4Sorted"},
      {"zr_geo3_find_dp, delivery point", "BM_FindDp", "BM_SqliteDp"},
      {"zr_geo3_fone_find", "BM_FoneFind", "BM_SqlitePhone"},
  };
  for (const auto& row : rows)
    vqbench::print_ratio(reporter, row.what, "k/s", 1000.0, row.ours, row.peer, "SQLite 3");
  printf("\nThe same lookups against a std::unordered_map of the same keys and their answers:\n");
  vqbench::print_ratio(reporter, "zr_geo3_find, ZIP", "k/s", 1000.0, "BM_FindZip", "BM_MapZip", "std::unordered_map");
  vqbench::print_ratio(reporter, "zr_geo3_find, ZIP+4", "k/s", 1000.0, "BM_FindZip4", "BM_MapZip4",
                       "std::unordered_map");
  // The summary's rows: every key once per round, the engine and its peer
  // in turns, so that the machine's load falls on both alike.
  printf("\nIn turns, every key once a round, the median of 7 rounds:\n");
  zr_geo3_result r;
  auto all = [&](const std::vector<zip4_key>& keys, auto look) {
    return [&keys, look]() {
      for (const zip4_key& k : keys)
        if (!look(k)) abort();
    };
  };
  auto find = [&](const zip4_key& k) { return zr_geo3_find(g_handle, k.text.c_str(), &r) == 0; };
  auto map_zip = [&](const zip4_key& k) { return map_answer(g_zip_map, uint32_t(key_number(k.text.c_str())), &r); };
  auto map_zip4 = [&](const zip4_key& k) { return map_answer(g_zip4_map, key_number(k.text.c_str()), &r); };
  auto sql_zip = [&](const zip4_key& k) { return sqlite_point(g_q_zip, k.zip, &r); };
  auto sql_zip4 = [&](const zip4_key& k) { return sqlite_point(g_q_zip4, int64_t(k.zip) * 10000 + k.addon, &r); };
  auto turns = [&](const char* what, const std::vector<zip4_key>& keys, auto peer, const char* peer_name, int rounds,
                   double goal) {
    vqbench::report(what, vqbench::compare_rates(all(keys, find), all(keys, peer), keys.size(), rounds), peer_name,
                    goal);
  };
  turns("geocoder: ZIP lookups, large set", g_zips, map_zip, "std::unordered_map", 7, 0.5);
  turns("geocoder: ZIP+4 lookups, large set", g_zip4s, map_zip4, "std::unordered_map", 7, 0.3);
  turns("geocoder: ZIP lookups, large set", g_zips, sql_zip, "SQLite 3, prepared", 3, 0);
  turns("geocoder: ZIP+4 lookups, large set", g_zip4s, sql_zip4, "SQLite 3, prepared", 3, 0);
  vqbench::print_ratio(reporter, "ZIP+4 key order / random order", "k/s", 1000.0, "BM_FindZip4Sorted", "BM_FindZip4",
                       "random order");
  printf("start keys the handle learnt of the ZIP+4 blocks: %.2f MiB, of its index %.1f KiB; the hash maps hold %zu and "
         "%zu answers\n",
         double(g_handle->zfr_start_bytes) / 1048576.0,
         g_handle->zfr_index_starts != nullptr ? double(g_handle->zfr.count) * 4 / 1024.0 : 0.0, g_zip_map.size(),
         g_zip4_map.size());
  for (sqlite3_stmt* st : {g_q_zip, g_q_zip4, g_q_dp, g_q_points, g_q_phone}) sqlite3_finalize(st);
  sqlite3_close(g_db);
  zr_geo3_destroy(kept);
  std::string cmd = "rm -rf '" + g_dir + "'";
  if (system(cmd.c_str()) != 0) return 1;
  return 0;
}
