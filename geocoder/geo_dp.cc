/*
** geo_dp.cc: the delivery-point level, the finest of a US lookup. A ZIP+4
** key with a delivery point (given, or derived from an address line) is
** matched to one side of one street segment, and the answer is placed
** along that segment's coordinate chain in proportion to where the
** delivery point lies in the segment's range, on a sphere of radius
** 6372.795 km. The level answers only "found" or "not found": a block or
** chain that cannot be read is passed over, and the cascade of
** geo_postal.cc goes on to the coarser levels.
**
** Bounds. An address is read from its end back to its start once, and
** walked forward once by the house-number match; number runs are held at
** their caps (INT32_MAX, 999999), never overflowed. A chain's points go
** into the handle's chain buffers, grown to the chain's length first; a
** chain of no points is passed over.
**
** Tested by geo_dp_test.cc.
*/
#include <math.h>
#include <stdlib.h>
#include <string.h>

#include "geo_lookup.h"
#include "syschar.h"

namespace geo {

namespace {

constexpr double k_earth_km = 6372.795;
constexpr double k_to_rad = 0.017453292519943295;
constexpr double k_to_deg = 180.0 / 3.14159265358979323846;

inline bool is_space(unsigned char c) { return (np_uchar_astype_table[c] & NP_UCHAR_AS_SPACE) != 0; }
inline bool is_digit(unsigned char c) { return (np_uchar_astype_table[c] & NP_UCHAR_AS_DIGIT) != 0; }
inline bool is_alpha(unsigned char c) { return (np_uchar_astype_table[c] & NP_UCHAR_AS_ALPHA) != 0; }
inline const char* skip_space(const char* s) {
  while (is_space(uint8_t(*s))) ++s;
  return s;
}

/* Reads a run of digits at *s, held at cap; moves *s past it. */
int64_t read_run(const char** s, int64_t cap) {
  int64_t v = 0;
  while (is_digit(uint8_t(**s))) {
    v = v * 10 + (**s - '0');
    if (v > cap) v = cap;
    ++*s;
  }
  return v;
}

/* Grows the chain buffers to at least n points. */
bool grow_chain(zr_geo3_handle* h, uint32_t n) {
  if (h->chain_capacity >= n) return true;
  auto* points = static_cast<geo_point*>(realloc(h->chain, size_t(n) * sizeof(geo_point)));
  if (points == nullptr) return false;
  h->chain = points;
  auto* lengths = static_cast<double*>(realloc(h->chain_len, size_t(n) * sizeof(double)));
  if (lengths == nullptr) return false;
  h->chain_len = lengths;
  h->chain_capacity = n;
  return true;
}

/* Whether a record's ZIP+4 range holds key. */
bool dp_holds(const geo_decoded& d, uint64_t key) {
  return geo_zip4_key(d.value[f_dp::zip_lo], d.value[f_dp::addon_lo]) <= key &&
         key <= geo_zip4_key(d.value[f_dp::zip_hi], d.value[f_dp::addon_hi]);
}
bool entry_holds(const geo_dp_entry& e, uint64_t key) {
  return geo_zip4_key(e.zip_lo, e.addon_lo) <= key && key <= geo_zip4_key(e.zip_hi, e.addon_hi);
}

/* Searches the block of one index entry: ZR_GEO3_OK with *out filled, or
** anything else for "passed over". */
int search_block(zr_geo3_handle* h, const geo_dp_entry& e, uint64_t key, int dp, const char* address,
                 zr_geo3_result* out) {
  if (geo_fetch_records(h, GEO_FILE_DPR, e.file_id, GEO_REC_DP, e.offset, e.len) != ZR_GEO3_OK)
    return ZR_GEO3_NOT_FOUND;
  geo_decoded d;
  int64_t r = geo_bsearch(e.len, [&](uint32_t k) {
    geo_decode_keys_at(h, GEO_REC_DP, k, &d, f_dp::addon_hi + 1);
    if (key > geo_zip4_key(d.value[f_dp::zip_hi], d.value[f_dp::addon_hi])) return -1;
    if (key < geo_zip4_key(d.value[f_dp::zip_lo], d.value[f_dp::addon_lo])) return 1;
    return 0;
  });
  if (r < 0) return ZR_GEO3_NOT_FOUND;
  uint32_t i = uint32_t(r);
  while (i > 0) {
    geo_decode_keys_at(h, GEO_REC_DP, i - 1, &d, f_dp::addon_hi + 1);
    if (!dp_holds(d, key)) break;
    --i;
  }
  const geo_field& parity = geo_record(GEO_REC_DP).fields[f_dp::odd_even];
  geo_decoded chosen;
  int candidates = 0;
  for (; i < e.len; ++i) {
    geo_decode_at(h, GEO_REC_DP, i, &d, address != nullptr);
    if (!dp_holds(d, key)) break;
    if (int64_t(d.value[f_dp::dp_lo]) > dp || dp > int64_t(d.value[f_dp::dp_hi])) continue;
    if (address != nullptr) {
      if (geo_house_match(address, d.text[0], d.text[1], geo_dict_char(parity, d.value[f_dp::odd_even]))) {
        chosen = d;
        candidates = 1;
        break;
      }
      continue;
    }
    if (++candidates > 1) return ZR_GEO3_NOT_FOUND; /* the delivery point is ambiguous */
    chosen = d;
  }
  if (candidates != 1) return ZR_GEO3_NOT_FOUND;
  const uint32_t lo = chosen.value[f_dp::dp_lo], hi = chosen.value[f_dp::dp_hi];
  const double f = hi == lo ? 0.0 : double(dp - int64_t(lo)) / (double(hi) - double(lo));
  geo_point p;
  if (geo_place_on_chain(h, e.file_id, chosen.value[f_dp::co_offset], chosen.value[f_dp::co_len], f, &p) !=
      ZR_GEO3_OK)
    return ZR_GEO3_NOT_FOUND;
  memset(out, 0, sizeof *out);
  geo_split_micro(geo_micro_of_degrees(p.lat), &out->lat_deg, &out->lat_frac);
  geo_split_micro(geo_micro_of_degrees(p.lon), &out->lon_deg, &out->lon_frac);
  geo_set_us_fields(h, out, chosen.value[f_dp::fips], chosen.value[f_dp::tract], chosen.value[f_dp::block],
                    chosen.value[f_dp::mcd], chosen.value[f_dp::msa], chosen.value[f_dp::cbsa], 2,
                    chosen.value[f_dp::place]);
  return ZR_GEO3_OK;
}

}  // namespace

int geo_dp_level(zr_geo3_handle* h, uint32_t zip, uint32_t addon, int dp, const char* address,
                 zr_geo3_result* out) {
  const uint64_t key = geo_zip4_key(zip, addon);
  int64_t found = geo_bsearch(h->dpr.count, [&](uint32_t k) {
    const geo_dp_entry& e = h->dpr.items[k];
    if (key > geo_zip4_key(e.zip_hi, e.addon_hi)) return -1;
    if (key < geo_zip4_key(e.zip_lo, e.addon_lo)) return 1;
    return 0;
  });
  if (found < 0) return ZR_GEO3_NOT_FOUND;
  uint32_t i = uint32_t(found);
  while (i > 0 && entry_holds(h->dpr.items[i - 1], key)) --i;
  /* Entries ascend by their range's start: none after one that starts
  ** beyond the key can hold it. */
  for (; i < h->dpr.count && geo_zip4_key(h->dpr.items[i].zip_lo, h->dpr.items[i].addon_lo) <= key; ++i) {
    if (!entry_holds(h->dpr.items[i], key)) continue;
    if (search_block(h, h->dpr.items[i], key, dp, address, out) == ZR_GEO3_OK) return ZR_GEO3_OK;
  }
  return ZR_GEO3_NOT_FOUND;
}

int geo_derive_dp(const char* address) {
  const size_t len = strlen(address);
  size_t end = len; /* one past the run's last digit */
  while (end > 0 && (is_space(uint8_t(address[end - 1])) || is_alpha(uint8_t(address[end - 1])))) --end;
  size_t start = end;
  while (start > 0 && is_digit(uint8_t(address[start - 1]))) --start;
  if (start == end) return 99;
  if (start > 0 && address[start - 1] == '/') {
    /* A fraction: one digit over one digit, the house number before it. */
    size_t num_end = start - 1, num_start = num_end;
    while (num_start > 0 && is_digit(uint8_t(address[num_start - 1]))) --num_start;
    if (end - start != 1 || num_end - num_start != 1) return 99;
    end = num_start;
    while (end > 0 && is_space(uint8_t(address[end - 1]))) --end;
    start = end;
    while (start > 0 && is_digit(uint8_t(address[start - 1]))) --start;
    if (start == end) return 99;
  }
  if (end - start == 1) return address[start] - '0';
  return (address[end - 2] - '0') * 10 + (address[end - 1] - '0');
}

geo_house_number geo_read_house_number(const char** pos) {
  const char* s = *pos;
  int64_t w = read_run(&s, INT32_MAX);
  *pos = s; /* after the whole number, unless a fraction follows */
  const char* t = skip_space(s);
  int64_t whole = w, n = 0;
  if (*t == '/') {
    n = w;
    whole = 0;
  } else {
    if (!is_digit(uint8_t(*t))) return {int32_t(w), 0};
    n = read_run(&t, 999999);
    t = skip_space(t);
    if (*t != '/') return {int32_t(w), 0};
  }
  t = skip_space(t + 1); /* past the '/' */
  if (!is_digit(uint8_t(*t))) {
    if (whole == 0 && n != 0) return {int32_t(n), 0};
    return {int32_t(whole), 0};
  }
  int64_t denominator = read_run(&t, 999999);
  *pos = t;
  return {int32_t(whole), denominator == 0 ? 0 : n * 1000000 / denominator};
}

bool geo_house_match(const char* h, const char* lo, const char* hi, char parity) {
  lo = skip_space(lo);
  hi = skip_space(hi);
  int numbers = 0, others = 0;
  bool varied = false;
  while (*h != '\0') {
    if (*lo == '\0' || *hi == '\0') {
      h = skip_space(h);
      break;
    }
    if (is_space(uint8_t(*h))) {
      ++h;
      continue;
    }
    geo_house_number a, l, u;
    if (is_digit(uint8_t(*h))) {
      if (!is_digit(uint8_t(*lo)) || !is_digit(uint8_t(*hi))) return false;
      a = geo_read_house_number(&h);
      l = geo_read_house_number(&lo);
      u = geo_read_house_number(&hi);
      ++numbers;
    } else {
      if (is_digit(uint8_t(*lo)) || is_digit(uint8_t(*hi))) return false;
      a = {np_uchar_asupper_table[uint8_t(*h++)], 0};
      l = {np_uchar_asupper_table[uint8_t(*lo++)], 0};
      u = {np_uchar_asupper_table[uint8_t(*hi++)], 0};
      ++others;
    }
    if (l.whole == u.whole && l.fraction == u.fraction) {
      if (a.whole != l.whole || a.fraction != l.fraction) return false;
      continue;
    }
    if (varied) return false; /* a second varying token */
    varied = true;
    if (a.whole < l.whole || (a.whole == l.whole && a.fraction < l.fraction)) return false;
    if (a.whole > u.whole || (a.whole == u.whole && a.fraction > u.fraction)) return false;
    if (parity == 'E' ? a.whole % 2 != 0 : parity == 'O' ? a.whole % 2 == 0 : parity != 'B') return false;
  }
  if (*skip_space(lo) != '\0' || *skip_space(hi) != '\0') return false;
  if (numbers == 1 && others == 0 && is_alpha(uint8_t(*h))) ++h; /* a unit letter, as in 12A */
  return *h == '\0';
}

double geo_distance(const geo_point& a, const geo_point& b) {
  const double p1 = a.lat * k_to_rad, p2 = b.lat * k_to_rad, dl = (b.lon - a.lon) * k_to_rad;
  const double x = cos(p2) * sin(dl), y = cos(p1) * sin(p2) - sin(p1) * cos(p2) * cos(dl);
  const double num = sqrt(x * x + y * y);
  const double den = sin(p1) * sin(p2) + cos(p1) * cos(p2) * cos(dl);
  return atan(num / den) * k_earth_km;
}

geo_point geo_intermediate(const geo_point& a, const geo_point& b, double t) {
  if (t <= 0) return a;
  const double dist = geo_distance(a, b);
  if (t >= dist) return b;
  const double delta = dist / k_earth_km, ang = t / k_earth_km;
  const double ca = sin(delta - ang) / sin(delta), cb = sin(ang) / sin(delta);
  const double p1 = a.lat * k_to_rad, l1 = a.lon * k_to_rad, p2 = b.lat * k_to_rad, l2 = b.lon * k_to_rad;
  const double x = ca * cos(p1) * cos(l1) + cb * cos(p2) * cos(l2);
  const double y = ca * cos(p1) * sin(l1) + cb * cos(p2) * sin(l2);
  const double z = ca * sin(p1) + cb * sin(p2);
  return {atan2(z, sqrt(x * x + y * y)) * k_to_deg, atan2(y, x) * k_to_deg};
}

int geo_place_on_chain(zr_geo3_handle* h, uint32_t file_id, uint32_t first, uint32_t n, double f, geo_point* out) {
  if (n == 0) return ZR_GEO3_BAD_DATA;
  if (!grow_chain(h, n)) return ZR_GEO3_NO_MEMORY;
  /* The whole chain is one block of the mapped file. */
  int rc = geo_fetch_records(h, GEO_FILE_COR, file_id, GEO_REC_POINT, first, n);
  if (rc != ZR_GEO3_OK) return rc;
  for (uint32_t i = 0; i < n; ++i) {
    geo_decoded d;
    geo_decode_at(h, GEO_REC_POINT, i, &d, false);
    h->chain[i] = {double(geo_latitude_micro(d.value[f_point::latitude])) / 1000000.0,
                   double(geo_longitude_micro(d.value[f_point::longitude])) / 1000000.0};
  }
  if (f <= 0 || n == 1) {
    *out = h->chain[0];
    return ZR_GEO3_OK;
  }
  if (f >= 1) {
    *out = h->chain[n - 1];
    return ZR_GEO3_OK;
  }
  double total = 0;
  for (uint32_t i = 1; i < n; ++i) total += h->chain_len[i] = geo_distance(h->chain[i - 1], h->chain[i]);
  double t = total * f;
  uint32_t i = 1;
  while (t >= h->chain_len[i] && i < n - 1) {
    t -= h->chain_len[i];
    ++i;
  }
  *out = geo_intermediate(h->chain[i - 1], h->chain[i], t);
  return ZR_GEO3_OK;
}

}  // namespace geo

using namespace geo;

extern "C" int zr_geo3_find_dp(zr_geo3_handle* handle, const char* postal_code, int delivery_point,
                               const char* address, zr_geo3_result* result) {
  if (handle == nullptr || !handle->want_dp) return ZR_GEO3_NOT_LOADED;
  if (result == nullptr) return ZR_GEO3_NOT_FOUND;
  const geo_postal_key key = geo_classify_postal(postal_code);
  if (key.cls != GEO_KEY_DIGITS || key.count != 9) return zr_geo3_find(handle, postal_code, result);
  const uint32_t v = geo_key_value(key);
  zr_geo3_result r;
  int rc = geo_zip4_cascade(handle, v / 10000, v % 10000, delivery_point, address, &r);
  if (rc == ZR_GEO3_OK) *result = r;
  return rc;
}
