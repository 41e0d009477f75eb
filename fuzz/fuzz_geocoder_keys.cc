// Fuzzes the geocoder's readers of caller texts: any bytes as a postal
// code, a phone text and an address line (the input split at its first two
// newlines), with a delivery point from the first byte, against the sample
// data set and the lookups' test set (both written once into temporary
// directories; the first byte's low bit picks one). Every lookup and list
// runs; only result codes and filled records come out: a code is 0 to 6, a
// failed call leaves its record as it was, a filled record's texts end
// inside their fields, and a list's items are sorted and distinct. The
// sanitizers catch a read past a text's end.
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "geo_lookup.h"
#include "geo_writer.h"

namespace {

using namespace geo;
using namespace geo::testing;

struct fixture {
  geo_temp_set* sets[2];
  zr_geo3_handle* handles[2];
};

fixture* setup() {
  auto* f = new fixture;
  const char* const descriptions[2] = {VQ_SAMPLE_GEODATA, VQ_LOOKUPS_GEODATA};
  for (int i = 0; i < 2; ++i) {
    f->sets[i] = new geo_temp_set(geo_read_description(descriptions[i]));
    if (zr_geo3_create(f->sets[i]->dir().c_str(), 0x7, &f->handles[i]) != ZR_GEO3_OK) abort();
  }
  return f;
}

void check_code(int rc) {
  if (rc < ZR_GEO3_OK || rc > ZR_GEO3_NOT_LOADED) abort();
}

/* Runs one call on a record full of a pattern: on failure the record must
** be untouched. */
template <typename T, typename Call>
int on_record(T* out, Call call) {
  memset(out, 0xAB, sizeof *out);
  int rc = call(out);
  check_code(rc);
  if (rc != ZR_GEO3_OK) {
    T pattern;
    memset(&pattern, 0xAB, sizeof pattern);
    if (memcmp(out, &pattern, sizeof pattern) != 0) abort();
  }
  return rc;
}

void check_text(const char* field, size_t size, size_t max) {
  const void* nul = memchr(field, '\0', size);
  if (nul == nullptr || size_t(static_cast<const char*>(nul) - field) > max) abort();
}

void check_result(const zr_geo3_result& r) {
  if (r.level < 0 || r.level > 2) abort();
  if (r.lat_frac <= -1000000 || r.lat_frac >= 1000000 || r.lon_frac <= -1000000 || r.lon_frac >= 1000000) abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fixture* f = setup();
  if (size < 1) return 0;
  zr_geo3_handle* h = f->handles[data[0] & 1];
  const int dp = int(data[0] >> 1) - 8; /* -8 to 119: none, delivery points and beyond */
  std::string rest(reinterpret_cast<const char*>(data + 1), size - 1);
  size_t a = rest.find('\n');
  size_t b = a == std::string::npos ? std::string::npos : rest.find('\n', a + 1);
  const std::string postal = rest.substr(0, a);
  const std::string phone = a == std::string::npos ? rest : rest.substr(a + 1, b == std::string::npos ? b : b - a - 1);
  const std::string address = b == std::string::npos ? postal : rest.substr(b + 1);

  zr_geo3_result r;
  if (on_record(&r, [&](zr_geo3_result* o) { return zr_geo3_find(h, postal.c_str(), o); }) == 0) check_result(r);
  if (on_record(&r, [&](zr_geo3_result* o) { return zr_geo3_find_dp(h, postal.c_str(), dp, address.c_str(), o); }) == 0)
    check_result(r);
  if (on_record(&r, [&](zr_geo3_result* o) { return zr_geo3_find_dp(h, postal.c_str(), dp, nullptr, o); }) == 0)
    check_result(r);

  zr_geo3_overlays overlays;
  int16_t area_code = 0;
  if (on_record(&overlays, [&](zr_geo3_overlays* o) { return zr_geo3_pc2area(h, postal.c_str(), &area_code, o); }) == 0)
    if (overlays.count < 0 || overlays.count > 10) abort();

  zr_geo3_phone p;
  if (on_record(&p, [&](zr_geo3_phone* o) { return zr_geo3_fone_find(h, phone.c_str(), o); }) == 0)
    check_text(p.city, sizeof p.city, 28);
  zr_geo3_area area;
  on_record(&area, [&](zr_geo3_area* o) { return zr_geo3_area_find(h, phone.c_str(), o); });
  zr_geo3_county county;
  int fips = 0;
  memcpy(&fips, rest.data(), rest.size() < sizeof fips ? rest.size() : sizeof fips);
  if (on_record(&county, [&](zr_geo3_county* o) { return zr_geo3_fips_find(h, fips, o); }) == 0) {
    check_text(county.name, sizeof county.name, 25);
    check_text(county.seat, sizeof county.seat, 28);
  }

  zr_geo3_block* blocks = nullptr;
  int n = -1;
  int rc = zr_geo3_list_blocks(h, postal.c_str(), &blocks, &n);
  check_code(rc);
  if (rc == ZR_GEO3_OK) {
    if (blocks == nullptr || n < 1 || n > 10000) abort();
    for (int i = 1; i < n; ++i) {
      const zr_geo3_block &x = blocks[i - 1], &y = blocks[i];
      if (!(x.fips < y.fips || (x.fips == y.fips && (x.tract < y.tract || (x.tract == y.tract && x.block < y.block)))))
        abort();
    }
    zr_geo3_free_list(blocks);
  } else if (blocks != nullptr || n != -1) {
    abort();
  }

  /* The pieces the lookups use, on the caller's texts directly. */
  geo_derive_dp(address.c_str());
  geo_house_match(address.c_str(), postal.c_str(), phone.c_str(), "BEO?"[data[0] & 3]);
  int area_part = 0, exchange = 0;
  if (geo_classify_phone(phone.c_str(), &area_part, &exchange) == ZR_GEO3_OK && (area_part > 999 || exchange > 999))
    abort();
  geo_postal_key key = geo_classify_postal(postal.c_str());
  if (key.count < 0 || key.count > 9 || strlen(key.chars) != size_t(key.count)) abort();
  return 0;
}
