/*
** geo_phone.cc: the lookups beside the postal codes: a county by its FIPS
** code, an area code, the exchange of a telephone number, and the two
** lists: every ZIP code present, and the census blocks that a ZIP code, a
** ZIP sector or a ZIP+4 code covers.
**
** Lists come from one allocator inside the library (malloc) and are
** released only by zr_geo3_free_list; they belong to the caller once
** returned, independent of the handle. A list is handed out only with
** result 0.
**
** Bounds. Texts are decoded into the record's own fields, which have room
** for the longest text and its NUL; a block list has room for one item per
** add-on of its range (at most 10,000).
**
** Tested by geo_phone_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <algorithm>

#include "geo_lookup.h"
#include "syschar.h"

namespace geo {

namespace {

bool block_less(const zr_geo3_block& a, const zr_geo3_block& b) {
  if (a.fips != b.fips) return a.fips < b.fips;
  if (a.tract != b.tract) return a.tract < b.tract;
  return a.block < b.block;
}
bool block_same(const zr_geo3_block& a, const zr_geo3_block& b) {
  return a.fips == b.fips && a.tract == b.tract && a.block == b.block;
}

/* The area-code index entry of area code a, or null. */
const geo_fon_entry* find_area(const zr_geo3_handle* h, int64_t a) {
  int64_t i = geo_bsearch(h->fon.count, [&](uint32_t k) {
    int64_t c = h->fon.items[k].area_code;
    return c < a ? -1 : c > a ? 1 : 0;
  });
  return i < 0 ? nullptr : &h->fon.items[i];
}

}  // namespace

}  // namespace geo

using namespace geo;

extern "C" {

int zr_geo3_fips_find(zr_geo3_handle* handle, int fips, zr_geo3_county* county) {
  if (handle == nullptr || !(handle->want_us || handle->want_phone)) return ZR_GEO3_NOT_LOADED;
  if (county == nullptr) return ZR_GEO3_NOT_FOUND;
  const geo_table<geo_cnt_entry>& cnt = handle->cnt;
  /* The metro table runs parallel to the county index; a handle whose
  ** metro file was missing (its family dropped) has the index without it. */
  if (handle->cms == nullptr) return ZR_GEO3_NOT_FOUND;
  int64_t i = geo_bsearch(cnt.count, [&](uint32_t k) {
    int64_t f = cnt.items[k].fips;
    return f < fips ? -1 : f > fips ? 1 : 0;
  });
  if (i < 0) return ZR_GEO3_NOT_FOUND;
  int rc = geo_fetch_records(handle, GEO_FILE_CNT, 0, GEO_REC_CNT, cnt.items[i].offset, 1);
  if (rc != ZR_GEO3_OK) return rc;
  const geo_record_type& t = geo_record(GEO_REC_CNT);
  geo_decoded d;
  geo_decode_at(handle, GEO_REC_CNT, 0, &d, true);
  zr_geo3_county c;
  memset(&c, 0, sizeof c);
  memcpy(c.name, d.text[0], strlen(d.text[0]) + 1);
  memcpy(c.seat, d.text[1], strlen(d.text[1]) + 1);
  geo_dict_copy(t.fields[f_cnt::state], d.value[f_cnt::state], c.state);
  c.tz = int16_t(geo_tz_hours(d.value[f_cnt::tz_off]));
  c.ctype = geo_dict_char(t.fields[f_cnt::ctype], d.value[f_cnt::ctype]);
  c.pop = int32_t(d.value[f_cnt::pop]);
  c.area = int32_t(d.value[f_cnt::area]);
  c.msa = int16_t(handle->cms[i].msa);
  c.pmsa = int16_t(handle->cms[i].pmsa);
  *county = c;
  return ZR_GEO3_OK;
}

int zr_geo3_area_find(zr_geo3_handle* handle, const char* area_code, zr_geo3_area* area) {
  if (handle == nullptr || !handle->want_phone) return ZR_GEO3_NOT_LOADED;
  if (area_code == nullptr || area == nullptr) return ZR_GEO3_NOT_FOUND;
  const int16_t a = int16_t(np_uchar_as2int(area_code));
  const geo_fon_entry* e = find_area(handle, a);
  if (e == nullptr) return ZR_GEO3_NOT_FOUND;
  zr_geo3_area r;
  memset(&r, 0, sizeof r);
  memcpy(r.state, e->state, 2);
  memcpy(r.country, e->country, 2);
  r.msa = int16_t(e->msa);
  geo_overlay_list(handle, e->area_code, &r.overlays);
  *area = r;
  return ZR_GEO3_OK;
}

int zr_geo3_fone_find(zr_geo3_handle* handle, const char* phone, zr_geo3_phone* phone_result) {
  if (handle == nullptr || !handle->want_phone) return ZR_GEO3_NOT_LOADED;
  if (phone_result == nullptr) return ZR_GEO3_NOT_FOUND;
  int area = 0, exchange = 0;
  if (geo_classify_phone(phone, &area, &exchange) != ZR_GEO3_OK) return ZR_GEO3_NOT_FOUND;
  const geo_fon_entry* e = find_area(handle, area);
  if (e == nullptr) return ZR_GEO3_NOT_FOUND;
  int rc = geo_fetch_records(handle, GEO_FILE_FON, 0, GEO_REC_FON, e->offset, e->length);
  if (rc != ZR_GEO3_OK) return rc;
  uint8_t probe[2] = {0, 0};
  geo_write_key(probe, 0, uint32_t(exchange), 10);
  const uint32_t size = geo_record(GEO_REC_FON).size;
  int64_t r = geo_bsearch(e->length, [&](uint32_t k) {
    const uint8_t* rec = handle->block + size_t(k) * size;
    int c = int(rec[0]) - int(probe[0]);
    if (c == 0) c = int(rec[1] & 0xC0) - int(probe[1] & 0xC0);
    return c;
  });
  if (r < 0) return ZR_GEO3_NOT_FOUND;
  geo_decoded d;
  geo_decode_at(handle, GEO_REC_FON, uint32_t(r), &d, true);
  zr_geo3_phone p;
  memset(&p, 0, sizeof p);
  memcpy(p.state, e->state, 2);
  memcpy(p.country, e->country, 2);
  memcpy(p.city, d.text[0], strlen(d.text[0]) + 1);
  p.fips = int32_t(d.value[f_fon::fips]);
  p.msa = int16_t(d.value[f_fon::msa]);
  p.pmsa = int16_t(d.value[f_fon::pmsa]);
  p.type = uint8_t(d.value[f_fon::type]);
  p.area_code = int16_t(area);
  geo_overlay_list(handle, uint32_t(area), &p.overlays);
  *phone_result = p;
  return ZR_GEO3_OK;
}

int zr_geo3_list_zips(zr_geo3_handle* handle, int** list, int* count) {
  if (handle == nullptr || !handle->want_us) return ZR_GEO3_NOT_LOADED;
  if (list == nullptr || count == nullptr) return ZR_GEO3_NOT_FOUND;
  if (handle->zip.count == 0) return ZR_GEO3_NOT_FOUND;
  auto* zips = static_cast<int*>(malloc(size_t(handle->zip.count) * sizeof(int)));
  if (zips == nullptr) return ZR_GEO3_NO_MEMORY;
  int n = 0;
  for (uint32_t z = 0; z < handle->zip.count; ++z)
    if (handle->zip.items[z].file_id != 0) zips[n++] = int(z);
  *list = zips;
  *count = n;
  return ZR_GEO3_OK;
}

int zr_geo3_list_blocks(zr_geo3_handle* handle, const char* postal_code, zr_geo3_block** list, int* count) {
  if (handle == nullptr || !handle->want_us) return ZR_GEO3_NOT_LOADED;
  if (list == nullptr || count == nullptr) return ZR_GEO3_NOT_FOUND;
  const geo_postal_key key = geo_classify_postal(postal_code);
  if (key.cls != GEO_KEY_DIGITS) return ZR_GEO3_NOT_FOUND;
  const uint32_t v = geo_key_value(key);
  uint32_t zip = 0, first = 0, last = 0;
  if (key.count == 5) {
    zip = v;
    last = 9999;
  } else if (key.count == 7) {
    zip = v / 100;
    first = (v % 100) * 100;
    last = first + 99;
  } else if (key.count == 9) {
    zip = v / 10000;
    first = last = v % 10000;
  } else {
    return ZR_GEO3_NOT_FOUND;
  }
  auto* items = static_cast<zr_geo3_block*>(malloc(size_t(last - first + 1) * sizeof(zr_geo3_block)));
  if (items == nullptr) return ZR_GEO3_NO_MEMORY;
  int n = 0;
  for (uint32_t addon = first; addon <= last; ++addon) {
    zr_geo3_result r;
    int rc = geo_zip4_level(handle, zip, addon, &r);
    if (rc == ZR_GEO3_NOT_FOUND) rc = geo_zip_level(handle, zip, &r);
    if (rc == ZR_GEO3_NOT_FOUND) continue;
    if (rc != ZR_GEO3_OK) {
      free(items);
      return rc;
    }
    items[n++] = {r.fips, r.tract, r.block};
  }
  if (n == 0) {
    free(items);
    return ZR_GEO3_NOT_FOUND;
  }
  std::sort(items, items + n, block_less);
  n = int(std::unique(items, items + n, block_same) - items);
  *list = items;
  *count = n;
  return ZR_GEO3_OK;
}

void zr_geo3_free_list(void* list) { free(list); }

}  // extern "C"
