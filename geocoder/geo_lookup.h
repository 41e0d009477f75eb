/*
** geo_lookup.h: the internal operations that the lookup exports share: the
** classifiers of postal-code and phone texts, the ZIP, ZIP+4 and
** delivery-point levels with the cascade between them, the Canadian
** lookup, the metro mapping and the overlay list (geo_postal.cc), and the
** pieces of the delivery-point level (geo_dp.cc): the delivery point of an
** address, the house-number match, the distance on the sphere and the
** placing of a point on a coordinate chain.
**
** Every level fills a scratch record of the call's own; an export copies
** it into the caller's record only on success, so a failed lookup writes
** nothing there.
**
** Bounds. A classifier reads a caller's text only up to its terminator and
** stops as soon as its key is complete (nine postal characters, ten phone
** digits); keys live in fixed arrays of the key's own size. Records are
** decoded only from blocks that the block cache holds whole.
**
** Tested by geo_postal_test.cc, geo_dp_test.cc and geo_phone_test.cc.
*/
#ifndef GEOCODER_GEO_LOOKUP_H
#define GEOCODER_GEO_LOOKUP_H

#include <stdint.h>

#include "geo_handle.h"

namespace geo {

/* ---- searches and blocks ---------------------------------------------------- */

/* Binary search of n entries: cmp(i) < 0 when entry i lies below the key,
** > 0 when above it, 0 when it matches. The index of a match, or -1. */
template <typename Cmp>
int64_t geo_bsearch(uint32_t n, Cmp cmp) {
  int64_t lo = 0, hi = int64_t(n) - 1;
  while (lo <= hi) {
    int64_t mid = lo + (hi - lo) / 2;
    int c = cmp(uint32_t(mid));
    if (c == 0) return mid;
    if (c < 0)
      lo = mid + 1;
    else
      hi = mid - 1;
  }
  return -1;
}

/* Fetches `count` records of type id from record `first` on of a lookup
** file (section file_id of a sectioned one): ZR_GEO3_OK with h->block
** holding them, or the fetch's code (ZR_GEO3_BAD_DATA also for a range
** beyond 32 bits). */
int geo_fetch_records(zr_geo3_handle* h, geo_file_kind file, uint32_t file_id, geo_record_id id, uint32_t first,
                      uint32_t count);
/* Decodes record i of the current block as type id. */
inline void geo_decode_at(const zr_geo3_handle* h, geo_record_id id, uint32_t i, geo_decoded* out, bool texts) {
  const geo_record_type& t = geo_record(id);
  geo_decode(t, h->block + size_t(i) * t.size, out, texts);
}
/* Decodes the first `count` numbers of record i of the current block: the
** keys a search compares. */
inline void geo_decode_keys_at(const zr_geo3_handle* h, geo_record_id id, uint32_t i, geo_decoded* out,
                               uint32_t count) {
  const geo_record_type& t = geo_record(id);
  geo_decode_head(t, h->block + size_t(i) * t.size, out, count);
}
/* Decodes the numbers from field `first` on of record i of the current
** block: the answer of a record whose keys a search has read already. */
inline void geo_decode_rest_at(const zr_geo3_handle* h, geo_record_id id, uint32_t i, geo_decoded* out,
                               uint32_t first) {
  const geo_record_type& t = geo_record(id);
  geo_decode_tail(t, h->block + size_t(i) * t.size, out, first);
}
/* ZIP+4 key of a ZIP code and an add-on (64 bits: stored fields may hold
** more than valid data does). */
inline uint64_t geo_zip4_key(uint64_t zip, uint64_t addon) { return zip * 10000 + addon; }

/* ---- keys ------------------------------------------------------------------- */

/* Classes of a postal key. */
enum geo_key_class : int { GEO_KEY_INVALID = 0, GEO_KEY_DIGITS = 1, GEO_KEY_ALNUM = 2 };

/* A classified postal-code text: its class, the normalised characters
** (digits, or upper-case letters and digits alternating from a letter)
** and their number. */
struct geo_postal_key {
  int cls;
  char chars[10]; /* at most 9 and the NUL */
  int count;
  uint32_t value; /* of the digits of class 1 (at most nine, so it fits); else 0 */
};

/* Classifies a postal-code text (null is class 0): leading white space and
** punctuation skipped, then up to nine digits, or up to nine letters and
** digits alternating from a letter, with white space and punctuation
** between them passed over; anything else gives class 0. */
geo_postal_key geo_classify_postal(const char* text);
/* The decimal value of a key's digits (at most nine, so it fits). */
inline uint32_t geo_key_value(const geo_postal_key& key) { return key.value; }

/* Classifies a phone text into its area code and exchange: leading ones
** (a country prefix) dropped, white space and punctuation passed over
** anywhere, six digits or the first six of ten used. ZR_GEO3_OK with
** *area and *exchange set, or ZR_GEO3_NOT_FOUND. */
int geo_classify_phone(const char* text, int* area, int* exchange);

/* ---- levels (geo_postal.cc) -------------------------------------------------- */

/* The ZIP centre of zip into *out (level 0). */
int geo_zip_level(zr_geo3_handle* h, uint32_t zip, zr_geo3_result* out);
/* The ZIP+4 range holding zip and add-on into *out (level 1). */
int geo_zip4_level(zr_geo3_handle* h, uint32_t zip, uint32_t addon, zr_geo3_result* out);
/* Delivery point dp (negative for none), else one derived from address
** (when not null), then the ZIP+4 range, then the ZIP centre: the first
** level that finds the key answers; only "not found" of a finer level
** goes on to the next. */
int geo_zip4_cascade(zr_geo3_handle* h, uint32_t zip, uint32_t addon, int dp, const char* address,
                     zr_geo3_result* out);
/* The Canadian lookup of a six-character class-2 key: the record's
** coordinates into *out (cleared first; may be null), its area code into
** *area_code (may be null) with its overlays (may be null). */
int geo_canada_lookup(zr_geo3_handle* h, const geo_postal_key& key, zr_geo3_result* out, int16_t* area_code,
                      zr_geo3_overlays* overlays);
/* msa and pmsa of a record's metro code m, through the PMSA table. */
void geo_metro_map(const zr_geo3_handle* h, uint32_t m, zr_geo3_result* out);
/* The overlays of area code a into *overlays (nothing when it is null). */
void geo_overlay_list(const zr_geo3_handle* h, uint32_t a, zr_geo3_overlays* overlays);
/* Sets a result's coordinates from stored latitude and longitude. */
void geo_set_stored_coordinates(zr_geo3_result* out, uint32_t latitude, uint32_t longitude);
/* Fills the US fields shared by the three levels. */
void geo_set_us_fields(const zr_geo3_handle* h, zr_geo3_result* out, uint32_t fips, uint32_t tract,
                       uint32_t block, uint32_t mcd, uint32_t msa, uint32_t cbsa, int level, uint32_t place);

/* ---- the delivery-point level (geo_dp.cc) ----------------------------------- */

/* The delivery-point level for zip, add-on and delivery point dp (0 to
** 99), the house number chosen by address when it is not null:
** ZR_GEO3_OK with *out filled (level 2), or ZR_GEO3_NOT_FOUND (a block
** that cannot be read or whose chain cannot be placed is passed over). */
int geo_dp_level(zr_geo3_handle* h, uint32_t zip, uint32_t addon, int dp, const char* address,
                 zr_geo3_result* out);
/* The delivery point of an address line: the last two digits of its house
** number, 99 when none can be found. */
int geo_derive_dp(const char* address);
/* Whether house number text h lies in the range lo to hi with parity code
** parity ('B', 'E' or 'O'). */
bool geo_house_match(const char* h, const char* lo, const char* hi, char parity);
/* A house number with a fraction in millionths ("123 1/2" is 123 and
** 500000); the fraction is 64 bits wide, as a numerator over a
** denominator of 1 can exceed one whole. */
struct geo_house_number {
  int32_t whole;
  int64_t fraction;
};
/* Reads a number with its fraction at *pos (a digit), moving *pos past what
** was read as the number. */
geo_house_number geo_read_house_number(const char** pos);
/* Great-circle distance in km of two points in degrees. */
double geo_distance(const geo_point& a, const geo_point& b);
/* The point t km from a towards b on their great circle. */
geo_point geo_intermediate(const geo_point& a, const geo_point& b, double t);
/* The point at fraction f (0 to 1) along the chain of n points from point
** `first` of section file_id: ZR_GEO3_OK with *out set, the fetch's code,
** ZR_GEO3_NO_MEMORY for the chain buffers, or ZR_GEO3_BAD_DATA for an
** empty chain. */
int geo_place_on_chain(zr_geo3_handle* h, uint32_t file_id, uint32_t first, uint32_t n, double f, geo_point* out);

}  // namespace geo

#endif /* GEOCODER_GEO_LOOKUP_H */
