/*
** geo_postal.cc: postal-code lookups. A postal-code text is classified once
** (geo_classify_postal, shared by every export that takes one) and then
** answered from the finest level that holds it: a nine-digit code goes
** down the cascade delivery point -> ZIP+4 range -> ZIP centre, a five-
** digit code to the ZIP centre, six Canadian characters to the Canadian
** blocks. zr_geo3_pc2area maps the same keys to a telephone area code and
** its overlays. The phone classifier lives here too, beside its postal
** twin, so that both walk texts by the same class table.
**
** Bounds. Classifiers read a text only up to its terminator and no further
** than the key needs; the key has room for its nine characters. Every
** record decoded lies inside a block the cache fetched whole.
**
** Tested by geo_postal_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "geo_lookup.h"
#include "syschar.h"

namespace geo {

namespace {

inline bool is_class(unsigned char c, unsigned bits) { return (np_uchar_astype_table[c] & bits) != 0; }
constexpr unsigned k_skip = NP_UCHAR_AS_SPACE | NP_UCHAR_AS_PUNCT; /* passed over between key characters */

}  // namespace

/* ---- keys ------------------------------------------------------------------- */

geo_postal_key geo_classify_postal(const char* text) {
  const geo_postal_key invalid = {GEO_KEY_INVALID, {0}, 0, 0};
  geo_postal_key key = invalid;
  if (text == nullptr) return key;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  while (*s != '\0' && is_class(*s, k_skip)) ++s;
  const bool digits = is_class(*s, NP_UCHAR_AS_DIGIT);
  if (!digits && !is_class(*s, NP_UCHAR_AS_ALPHA)) return key;
  int n = 0;
  /* The count first: a complete key ends the walk before the byte after it. */
  if (digits) {
    /* Digits only, their value taken on the way; one class read a byte
    ** (the terminator's class is none of them). */
    uint32_t value = 0;
    for (; n < 9; ++s) {
      const unsigned char b = *s;
      const unsigned c = np_uchar_astype_table[b];
      if ((c & NP_UCHAR_AS_DIGIT) != 0) {
        key.chars[n++] = char(b);
        value = value * 10 + uint32_t(b - '0');
      } else if (b == '\0') {
        break;
      } else if ((c & k_skip) == 0) {
        return invalid;
      }
    }
    key.value = value;
  } else {
    for (; n < 9 && *s != '\0'; ++s) {
      if (is_class(*s, k_skip)) continue;
      /* A letter place (even) and a digit place (odd) in turn. */
      if (!is_class(*s, n % 2 == 1 ? NP_UCHAR_AS_DIGIT : NP_UCHAR_AS_ALPHA)) return invalid;
      key.chars[n++] = char(np_uchar_asupper_table[*s]);
    }
  }
  key.chars[n] = '\0';
  key.count = n;
  key.cls = digits ? GEO_KEY_DIGITS : GEO_KEY_ALNUM;
  return key;
}

int geo_classify_phone(const char* text, int* area, int* exchange) {
  if (text == nullptr) return ZR_GEO3_NOT_FOUND;
  const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
  int n = 0;
  uint32_t value = 0; /* the first six digits */
  for (; n < 10 && *s != '\0'; ++s) {
    if (is_class(*s, k_skip)) continue;
    if (!is_class(*s, NP_UCHAR_AS_DIGIT)) return ZR_GEO3_NOT_FOUND;
    if (n == 0 && *s == '1') continue; /* a country prefix */
    if (n < 6) value = value * 10 + uint32_t(*s - '0');
    ++n;
  }
  if (n != 6 && n != 10) return ZR_GEO3_NOT_FOUND;
  *area = int(value / 1000);
  *exchange = int(value % 1000);
  return ZR_GEO3_OK;
}

/* ---- blocks ----------------------------------------------------------------- */

int geo_fetch_records(zr_geo3_handle* h, geo_file_kind file, uint32_t file_id, geo_record_id id, uint32_t first,
                      uint32_t count) {
  uint32_t offset = 0, length = 0;
  int rc = geo_block_range(first, count, geo_record(id).size, &offset, &length);
  if (rc != ZR_GEO3_OK) return rc;
  return geo_fetch_file(h, file, file_id, offset, length);
}

/* ---- result fields ------------------------------------------------------------ */

void geo_set_stored_coordinates(zr_geo3_result* out, uint32_t latitude, uint32_t longitude) {
  geo_split_micro(geo_latitude_micro(latitude), &out->lat_deg, &out->lat_frac);
  geo_split_micro(geo_longitude_micro(longitude), &out->lon_deg, &out->lon_frac);
}

void geo_metro_map(const zr_geo3_handle* h, uint32_t m, zr_geo3_result* out) {
  int64_t i = geo_bsearch(h->pms.count, [&](uint32_t k) {
    uint32_t p = h->pms.items[k].pmsa;
    return p < m ? -1 : p > m ? 1 : 0;
  });
  if (i >= 0 && h->pms.items[i].cmsa != 0) {
    out->msa = int16_t(h->pms.items[i].cmsa);
    out->pmsa = int16_t(m);
  } else {
    out->msa = int16_t(m);
    out->pmsa = 0;
  }
}

void geo_set_us_fields(const zr_geo3_handle* h, zr_geo3_result* out, uint32_t fips, uint32_t tract,
                       uint32_t block, uint32_t mcd, uint32_t msa, uint32_t cbsa, int level, uint32_t place) {
  out->country[0] = 'U';
  out->country[1] = 'S';
  out->fips = int32_t(fips);
  out->tract = int32_t(tract);
  out->block = int16_t(block);
  out->mcd = int32_t(mcd);
  out->cbsa = int32_t(cbsa);
  geo_metro_map(h, msa, out);
  out->level = level;
  out->place = int32_t(place);
}

void geo_overlay_list(const zr_geo3_handle* h, uint32_t a, zr_geo3_overlays* overlays) {
  if (overlays == nullptr) return;
  memset(overlays, 0, sizeof *overlays);
  int64_t i = geo_bsearch(h->ovr.count, [&](uint32_t k) {
    uint32_t c = h->ovr.items[k].area_code;
    return c < a ? -1 : c > a ? 1 : 0;
  });
  if (i < 0) return;
  const geo_ovr_entry& e = h->ovr.items[i];
  int n = 0;
  while (n < 10 && e.overlay[n] != 0) {
    overlays->overlay[n] = int16_t(e.overlay[n]);
    ++n;
  }
  overlays->count = n;
}

/* ---- the ZIP+4 block search ------------------------------------------------------ */

namespace {

/* The range of ZIP+4 record k of the current block, as keys. */
inline void zfr_range(const zr_geo3_handle* h, uint32_t k, uint64_t* lo, uint64_t* hi) {
  geo_decoded d;
  geo_decode_keys_at(h, GEO_REC_ZFR, k, &d, f_zfr::addon_hi + 1);
  const uint64_t base = geo_zip4_key(d.value[f_zfr::zip], 0);
  *lo = base + d.value[f_zfr::addon_lo];
  *hi = base + d.value[f_zfr::addon_hi];
}

/* Looks at the current block (n records) once: whether its ranges are in
** order, and their start keys while the budget lasts. */
void zfr_learn(zr_geo3_handle* h, geo_zfr_block* b, uint32_t n) {
  const uint32_t runs = (n + GEO_START_RUN - 1) / GEO_START_RUN;
  const size_t bytes = (size_t(n) + runs) * sizeof(uint32_t);
  uint32_t* starts = nullptr;
  uint32_t* firsts = nullptr;
  if (n > 0 && h->zfr_start_bytes + bytes <= GEO_START_KEYS_MAX) {
    /* Each run of start keys on a cache line of its own. */
    const size_t line = GEO_START_RUN * sizeof(uint32_t);
    starts = static_cast<uint32_t*>(aligned_alloc(line, (size_t(n) * sizeof(uint32_t) + line - 1) / line * line));
    firsts = static_cast<uint32_t*>(malloc(size_t(runs) * sizeof(uint32_t)));
  }
  bool keep = starts != nullptr && firsts != nullptr;
  uint64_t lo = 0, hi = 0, last_hi = 0;
  b->state = 1;
  for (uint32_t k = 0; k < n && b->state == 1; ++k) {
    zfr_range(h, k, &lo, &hi);
    if (lo > hi || (k > 0 && lo <= last_hi)) b->state = 2;
    if (lo > UINT32_MAX) keep = false; /* a key no start array holds */
    if (keep) starts[k] = uint32_t(lo);
    last_hi = hi;
  }
  if (b->state != 1 || !keep) {
    free(starts);
    free(firsts);
    return;
  }
  for (uint32_t j = 0; j < runs; ++j) firsts[j] = starts[j * GEO_START_RUN];
  b->starts = starts;
  b->firsts = firsts;
  h->zfr_start_bytes += bytes;
}

/* The number of keys of keys[0..n) at or below key (keys ascending), by
** halves without a branch on the keys. */
inline uint32_t count_at_or_below(const uint32_t* keys, uint32_t n, uint64_t key) {
  if (n == 0) return 0;
  const uint32_t* base = keys;
  while (n > 1) {
    const uint32_t half = n / 2;
    base = uint64_t(base[half]) <= key ? base + half : base;
    n -= half;
  }
  return uint32_t(base - keys) + (uint64_t(*base) <= key ? 1u : 0u);
}

/* Notes the ZIP+4 index's start keys when its ranges are in order (each
** ends before the next starts): then the entry that holds a key is the
** last that starts at or before it, as the search by halves finds it. */
void zfr_index_learn(zr_geo3_handle* h) {
  const uint32_t n = h->zfr.count;
  auto* starts = static_cast<uint32_t*>(malloc(size_t(n ? n : 1) * sizeof(uint32_t)));
  if (starts == nullptr) return;
  uint64_t last_hi = 0;
  for (uint32_t k = 0; k < n; ++k) {
    const geo_zfr_entry& e = h->zfr.items[k];
    const uint64_t lo = geo_zip4_key(e.zip_lo, e.addon_lo), hi = geo_zip4_key(e.zip_hi, e.addon_hi);
    if (lo > hi || (k > 0 && lo <= last_hi) || lo > UINT32_MAX) {
      free(starts);
      return;
    }
    starts[k] = uint32_t(lo);
    last_hi = hi;
  }
  h->zfr_index_starts = starts;
}

/* The ZIP+4 index entry that holds key, or -1. */
int64_t zfr_index_find(const zr_geo3_handle* h, uint64_t key) {
  if (h->zfr_index_starts != nullptr) {
    const int64_t k = int64_t(count_at_or_below(h->zfr_index_starts, h->zfr.count, key)) - 1;
    if (k < 0) return -1;
    const geo_zfr_entry& e = h->zfr.items[k];
    return key <= geo_zip4_key(e.zip_hi, e.addon_hi) ? k : -1;
  }
  return geo_bsearch(h->zfr.count, [&](uint32_t k) {
    const geo_zfr_entry& e = h->zfr.items[k];
    if (key > geo_zip4_key(e.zip_hi, e.addon_hi)) return -1;
    if (key < geo_zip4_key(e.zip_lo, e.addon_lo)) return 1;
    return 0;
  });
}

/* The record of the current block's n ranges that holds key, or -1. Over
** ranges in order at most one record holds a key, the last that starts at
** or before it, which the start keys find without reading the block; any
** other block is searched by halves, record by record. */
int64_t zfr_find(const zr_geo3_handle* h, const geo_zfr_block* b, uint32_t n, uint64_t key) {
  if (b != nullptr && b->starts != nullptr) {
    /* The run of the last first key at or below key, then the last start
    ** at or below it in that run. */
    const uint32_t runs = (n + GEO_START_RUN - 1) / GEO_START_RUN;
    const uint32_t run = count_at_or_below(b->firsts, runs, key);
    if (run == 0) return -1;
    const uint32_t first = (run - 1) * GEO_START_RUN;
    const uint32_t in_run = n - first < GEO_START_RUN ? n - first : GEO_START_RUN;
    /* The run's records are asked for while its start keys are read, so
    ** that the record found is on its way already: one wait, not two. */
#if defined(__GNUC__)
    const uint32_t size = geo_record(GEO_REC_ZFR).size;
    const uint8_t* records = h->block + size_t(first) * size;
    for (uint32_t at = 0; at < in_run * size; at += 64) __builtin_prefetch(records + at);
    __builtin_prefetch(records + in_run * size - 1);
#endif
    /* The run's keys at or below key, counted one by one: a run is short,
    ** and the count has no branch on the keys. */
    uint32_t below = 0;
    for (uint32_t j = 0; j < in_run; ++j) below += uint64_t(b->starts[first + j]) <= key ? 1u : 0u;
    const int64_t k = int64_t(first) + int64_t(below) - 1;
    uint64_t lo = 0, hi = 0;
    zfr_range(h, uint32_t(k), &lo, &hi);
    return key <= hi ? k : -1;
  }
  geo_decoded d;
  return geo_bsearch(n, [&](uint32_t k) {
    geo_decode_keys_at(h, GEO_REC_ZFR, k, &d, f_zfr::addon_hi + 1);
    uint64_t base = geo_zip4_key(d.value[f_zfr::zip], 0);
    if (key > base + d.value[f_zfr::addon_hi]) return -1;
    if (key < base + d.value[f_zfr::addon_lo]) return 1;
    return 0;
  });
}

}  // namespace

/* ---- levels ------------------------------------------------------------------- */

int geo_zip_level(zr_geo3_handle* h, uint32_t zip, zr_geo3_result* out) {
  if (zip >= h->zip.count || h->zip.items[zip].file_id == 0) return ZR_GEO3_NOT_FOUND;
  int rc = geo_fetch_records(h, GEO_FILE_ZIP, h->zip.items[zip].file_id, GEO_REC_ZIP, h->zip.items[zip].offset, 1);
  if (rc != ZR_GEO3_OK) return rc;
  geo_decoded d; /* its zip is not compared: the index entry decides */
  geo_decode_rest_at(h, GEO_REC_ZIP, 0, &d, f_zip::latitude);
  memset(out, 0, sizeof *out);
  geo_set_stored_coordinates(out, d.value[f_zip::latitude], d.value[f_zip::longitude]);
  geo_set_us_fields(h, out, d.value[f_zip::fips], d.value[f_zip::tract], d.value[f_zip::block],
                    d.value[f_zip::mcd], d.value[f_zip::msa], d.value[f_zip::cbsa], 0, 0);
  return ZR_GEO3_OK;
}

int geo_zip4_level(zr_geo3_handle* h, uint32_t zip, uint32_t addon, zr_geo3_result* out) {
  const uint64_t key = geo_zip4_key(zip, addon);
  /* The index and each block are looked at once; without room to note
  ** what was learnt, every search goes by halves. */
  if (h->zfr_blocks == nullptr) {
    h->zfr_blocks = static_cast<geo_zfr_block*>(calloc(h->zfr.count, sizeof(geo_zfr_block)));
    if (h->zfr_blocks != nullptr) zfr_index_learn(h);
  }
  const int64_t i = zfr_index_find(h, key);
  if (i < 0) return ZR_GEO3_NOT_FOUND;
  const geo_zfr_entry& e = h->zfr.items[i];
  int rc = geo_fetch_records(h, GEO_FILE_ZFR, e.file_id, GEO_REC_ZFR, e.offset, e.len);
  if (rc != ZR_GEO3_OK) return rc;
  geo_zfr_block* b = h->zfr_blocks != nullptr ? &h->zfr_blocks[i] : nullptr;
  if (b != nullptr && b->state == 0) zfr_learn(h, b, e.len);
  const int64_t r = zfr_find(h, b, e.len, key);
  if (r < 0) return ZR_GEO3_NOT_FOUND;
  geo_decoded d; /* the range is known: the answer's fields only */
  geo_decode_rest_at(h, GEO_REC_ZFR, uint32_t(r), &d, f_zfr::latitude);
  memset(out, 0, sizeof *out);
  geo_set_stored_coordinates(out, d.value[f_zfr::latitude], d.value[f_zfr::longitude]);
  geo_set_us_fields(h, out, d.value[f_zfr::fips], d.value[f_zfr::tract], d.value[f_zfr::block],
                    d.value[f_zfr::mcd], d.value[f_zfr::msa], d.value[f_zfr::cbsa], 1, 0);
  return ZR_GEO3_OK;
}

int geo_zip4_cascade(zr_geo3_handle* h, uint32_t zip, uint32_t addon, int dp, const char* address,
                     zr_geo3_result* out) {
  if (address != nullptr && dp < 0) dp = geo_derive_dp(address);
  if (dp >= 0) {
    int rc = geo_dp_level(h, zip, addon, dp, address, out);
    if (rc != ZR_GEO3_NOT_FOUND) return rc;
  }
  int rc = geo_zip4_level(h, zip, addon, out);
  if (rc != ZR_GEO3_NOT_FOUND) return rc;
  return geo_zip_level(h, zip, out);
}

int geo_canada_lookup(zr_geo3_handle* h, const geo_postal_key& key, zr_geo3_result* out, int16_t* area_code,
                      zr_geo3_overlays* overlays) {
  uint32_t k1 = 0, k2 = 0;
  if (key.cls != GEO_KEY_ALNUM || key.count != 6 || geo_postal_values(h->letter, key.chars, &k1, &k2) != 0)
    return ZR_GEO3_NOT_FOUND; /* an invalid value never matches */
  int64_t i = geo_bsearch(h->can.count, [&](uint32_t k) {
    uint32_t p = h->can.items[k].pc1;
    return p < k1 ? -1 : p > k1 ? 1 : 0;
  });
  if (i < 0) return ZR_GEO3_NOT_FOUND;
  const geo_can_entry& e = h->can.items[i];
  int rc = geo_fetch_records(h, GEO_FILE_CAN, 0, GEO_REC_CAN, e.offset, e.length);
  if (rc != ZR_GEO3_OK) return rc;
  uint8_t probe = 0;
  geo_write_key(&probe, 0, k2, 8);
  const uint32_t size = geo_record(GEO_REC_CAN).size;
  int64_t r = geo_bsearch(e.length, [&](uint32_t k) {
    uint8_t first = h->block[size_t(k) * size];
    return first < probe ? -1 : first > probe ? 1 : 0;
  });
  if (r < 0) return ZR_GEO3_NOT_FOUND;
  geo_decoded d;
  geo_decode_at(h, GEO_REC_CAN, uint32_t(r), &d, false);
  if (out != nullptr) {
    memset(out, 0, sizeof *out);
    geo_set_stored_coordinates(out, d.value[f_can::latitude], d.value[f_can::longitude]);
    out->country[0] = 'C';
    out->country[1] = 'A';
  }
  if (area_code != nullptr) {
    *area_code = int16_t(d.value[f_can::area_code]);
    geo_overlay_list(h, d.value[f_can::area_code], overlays);
  }
  return ZR_GEO3_OK;
}

}  // namespace geo

using namespace geo;

extern "C" {

int zr_geo3_find(zr_geo3_handle* handle, const char* postal_code, zr_geo3_result* result) {
  if (handle == nullptr || !(handle->want_us || handle->want_canada)) return ZR_GEO3_NOT_LOADED;
  if (result == nullptr) return ZR_GEO3_NOT_FOUND;
  const geo_postal_key key = geo_classify_postal(postal_code);
  zr_geo3_result r;
  /* A key of a family the handle was not made for needs that family. */
  if ((key.cls == GEO_KEY_DIGITS && !handle->want_us) || (key.cls == GEO_KEY_ALNUM && !handle->want_canada))
    return ZR_GEO3_NOT_LOADED;
  int rc = ZR_GEO3_NOT_FOUND;
  if (key.cls == GEO_KEY_DIGITS) {
    const uint32_t v = geo_key_value(key);
    if (key.count == 9)
      rc = geo_zip4_cascade(handle, v / 10000, v % 10000, -1, nullptr, &r);
    else if (key.count == 5)
      rc = geo_zip_level(handle, v, &r);
  } else if (key.cls == GEO_KEY_ALNUM && key.count == 6) {
    rc = geo_canada_lookup(handle, key, &r, nullptr, nullptr);
  }
  if (rc == ZR_GEO3_OK) *result = r;
  return rc;
}

int zr_geo3_pc2area(zr_geo3_handle* handle, const char* postal_code, int16_t* area_code,
                    zr_geo3_overlays* overlays) {
  if (handle == nullptr || !(handle->want_us || handle->want_canada || handle->want_phone))
    return ZR_GEO3_NOT_LOADED;
  const geo_postal_key key = geo_classify_postal(postal_code);
  const bool zip_data = handle->want_us || handle->want_phone, canada_data = handle->want_canada || handle->want_phone;
  if ((key.cls == GEO_KEY_DIGITS && !zip_data) || (key.cls == GEO_KEY_ALNUM && !canada_data))
    return ZR_GEO3_NOT_LOADED;
  if (key.cls == GEO_KEY_DIGITS) {
    if (key.count != 9 && key.count != 5) return ZR_GEO3_NOT_FOUND;
    const uint32_t zip = geo_key_value(key) / (key.count == 9 ? 10000 : 1);
    const geo_table<geo_zac_entry>& zac = handle->zac;
    int64_t i = geo_bsearch(zac.count, [&](uint32_t k) {
      if (zip < zac.items[k].zip) return 1;
      if (zip > uint64_t(zac.items[k].zip) + zac.items[k].range) return -1;
      return 0;
    });
    if (i < 0) return ZR_GEO3_NOT_FOUND;
    if (area_code != nullptr) {
      *area_code = int16_t(zac.items[i].area_code);
      geo_overlay_list(handle, zac.items[i].area_code, overlays);
    }
    return ZR_GEO3_OK;
  }
  if (key.cls == GEO_KEY_ALNUM && key.count == 6)
    return geo_canada_lookup(handle, key, nullptr, area_code, overlays);
  return ZR_GEO3_NOT_FOUND;
}

}  // extern "C"
