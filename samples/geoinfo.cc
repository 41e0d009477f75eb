/*
** geoinfo: the geocoder's sample program. It creates a handle on a data
** directory with every family and looks up the keys it is given, one line
** of answer per key; without keys it prints the version lines: the
** library's version, the data set's version and revision, and what was
** loaded. docs/geocoder.md is its guide.
**   geoinfo DATA_DIR [KEY...]
** Keys:
**   60601, 60601-1234, K1A 0B1  a postal code: its coordinates, census codes
**                               and telephone area code
**   60601-1234/7                a ZIP+4 code and a delivery point (0 to 99)
**   60601-1234@151 MAIN ST      a ZIP+4 code and an address line
**   tel:312-211-4567            the exchange of a telephone number
**   area:312                    an area code
**   fips:1001                   a county
**   blocks:60601-12             the census blocks of a ZIP code, a ZIP
**                               sector or a ZIP+4 code
** Exit status 0 when every key was found, 2 when one was not, 1 for wrong
** arguments (with the usage line) or a data set that cannot be opened.
*/
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>

#include "geoeng.h"

namespace {

const char k_usage[] =
    "usage: geoinfo DATA_DIR [KEY...]\n"
    "  KEY: a postal code (60601, 60601-1234, K1A 0B1), ZIP+4/DELIVERY_POINT, ZIP+4@ADDRESS,\n"
    "       tel:NUMBER, area:CODE, fips:CODE or blocks:POSTAL_CODE\n";

/* Signed degrees of whole degrees and millionths of the same sign. */
std::string degrees(int deg, int frac) {
  char text[32];
  snprintf(text, sizeof text, "%s%d.%06d", deg < 0 || frac < 0 ? "-" : "", abs(deg), abs(frac));
  return text;
}

const char* level_name(int level, const char* country) {
  if (country[0] == 'C') return "Canadian postal code";
  return level == 2 ? "delivery point" : level == 1 ? "ZIP+4 range" : "ZIP code";
}

std::string overlays_of(const zr_geo3_overlays& o) {
  std::string text;
  for (int i = 0; i < o.count; ++i) text += (i == 0 ? ", overlays " : " ") + std::to_string(o.overlay[i]);
  return text;
}

/* The answer of a postal code (with a delivery point or an address). */
int postal(zr_geo3_handle* h, const std::string& key, const std::string& code, int dp, const char* address) {
  zr_geo3_result r;
  int rc = dp >= 0 || address != nullptr ? zr_geo3_find_dp(h, code.c_str(), dp, address, &r)
                                         : zr_geo3_find(h, code.c_str(), &r);
  if (rc != ZR_GEO3_OK) return rc;
  printf("%s: level %d (%s), %s %s", key.c_str(), r.level, level_name(r.level, r.country),
         degrees(r.lat_deg, r.lat_frac).c_str(), degrees(r.lon_deg, r.lon_frac).c_str());
  if (r.country[0] == 'U')
    printf(", county %d tract %d block %d MCD %d, MSA %d PMSA %d CBSA %d", r.fips, r.tract, r.block, r.mcd, r.msa,
           r.pmsa, r.cbsa);
  if (r.level == 2) printf(", place %d", r.place);
  int16_t area = 0;
  zr_geo3_overlays o;
  if (zr_geo3_pc2area(h, code.c_str(), &area, &o) == ZR_GEO3_OK) printf(", area code %d%s", area, overlays_of(o).c_str());
  printf("\n");
  return ZR_GEO3_OK;
}

int phone(zr_geo3_handle* h, const std::string& key, const char* number) {
  zr_geo3_phone p;
  int rc = zr_geo3_fone_find(h, number, &p);
  if (rc != ZR_GEO3_OK) return rc;
  printf("%s: area code %d (%.2s, %.2s), %s, county %d, MSA %d PMSA %d, exchange type %d%s\n", key.c_str(),
         p.area_code, p.country, p.state, p.city, p.fips, p.msa, p.pmsa, p.type, overlays_of(p.overlays).c_str());
  return ZR_GEO3_OK;
}

int area_code(zr_geo3_handle* h, const std::string& key, const char* code) {
  zr_geo3_area a;
  int rc = zr_geo3_area_find(h, code, &a);
  if (rc != ZR_GEO3_OK) return rc;
  printf("%s: %.2s, %.2s, MSA %d%s\n", key.c_str(), a.country, a.state, a.msa, overlays_of(a.overlays).c_str());
  return ZR_GEO3_OK;
}

int county(zr_geo3_handle* h, const std::string& key, int fips) {
  zr_geo3_county c;
  int rc = zr_geo3_fips_find(h, fips, &c);
  if (rc != ZR_GEO3_OK) return rc;
  printf("%s: %s, %.2s, seat %s, UTC%+d, population %d, area %d, MSA %d PMSA %d\n", key.c_str(), c.name, c.state,
         c.seat, c.tz, c.pop, c.area, c.msa, c.pmsa);
  return ZR_GEO3_OK;
}

int blocks(zr_geo3_handle* h, const std::string& key, const char* code) {
  zr_geo3_block* list = nullptr;
  int count = 0;
  int rc = zr_geo3_list_blocks(h, code, &list, &count);
  if (rc != ZR_GEO3_OK) return rc;
  printf("%s: %d block%s:", key.c_str(), count, count == 1 ? "" : "s");
  for (int i = 0; i < count; ++i) printf(" %d/%d/%d", list[i].fips, list[i].tract, list[i].block);
  printf("\n");
  zr_geo3_free_list(list);
  return ZR_GEO3_OK;
}

/* A whole decimal number of at most 9 digits, or -1. */
int number_of(const char* text) {
  if (*text == '\0' || strlen(text) > 9 || strspn(text, "0123456789") != strlen(text)) return -1;
  return atoi(text);
}

/* A key taken apart: its form and its parts. */
struct key_parts {
  enum { POSTAL, PHONE, AREA, FIPS, BLOCKS } form;
  std::string code; /* the postal code, number or area code */
  int dp = -1;      /* a delivery point, or -1 */
  bool address = false;
  std::string line; /* the address line */
};

/* Takes a key apart: false for a key that is none of the usage line's forms. */
bool parse_key(const std::string& key, key_parts* k) {
  struct { const char* prefix; int form; } prefixed[] = {
      {"tel:", key_parts::PHONE}, {"area:", key_parts::AREA}, {"fips:", key_parts::FIPS}, {"blocks:", key_parts::BLOCKS}};
  for (const auto& p : prefixed) {
    if (key.compare(0, strlen(p.prefix), p.prefix) != 0) continue;
    k->form = decltype(k->form)(p.form);
    k->code = key.substr(strlen(p.prefix));
    return (p.form != key_parts::AREA && p.form != key_parts::FIPS) || number_of(k->code.c_str()) >= 0;
  }
  if (key.empty() || key[0] == '-' || key.find(':') != std::string::npos) return false;
  k->form = key_parts::POSTAL;
  size_t at = key.find('@'), slash = key.find('/');
  if (at != std::string::npos) {
    k->address = true;
    k->line = key.substr(at + 1);
    k->code = key.substr(0, at);
  } else if (slash != std::string::npos) {
    k->dp = number_of(key.c_str() + slash + 1);
    k->code = key.substr(0, slash);
    if (k->dp < 0 || k->dp > 99) return false;
  } else {
    k->code = key;
  }
  return true;
}

/* Looks one key up: the lookup's result code. */
int look_up(zr_geo3_handle* h, const std::string& key, const key_parts& k) {
  switch (k.form) {
    case key_parts::PHONE: return phone(h, key, k.code.c_str());
    case key_parts::AREA: return area_code(h, key, k.code.c_str());
    case key_parts::FIPS: return county(h, key, number_of(k.code.c_str()));
    case key_parts::BLOCKS: return blocks(h, key, k.code.c_str());
    default: return postal(h, key, k.code, k.dp, k.address ? k.line.c_str() : nullptr);
  }
}

/* The version lines of the library and the data set. */
int versions(const char* dir, zr_geo3_handle* h) {
  char text[ZR_GEO3_VERSION_TEXT_SIZE];
  int version = zr_geo3_version(text);
  printf("%s (version %d.%d)\n", text, (version >> 8) & 0xff, version & 0xff);
  int revision = 0;
  int db = zr_geo3_db_version(dir, &revision);
  printf("Data set version %d, revision %d: %s\n", db, revision, dir);
  int loaded = zr_geo3_db_loaded(h);
  printf("Families loaded: US postal %s, Canadian postal %s, phone %s; delivery points %s\n",
         loaded & ZR_GEO3_LOAD_US ? "yes" : "no", loaded & ZR_GEO3_LOAD_CANADA ? "yes" : "no",
         loaded & ZR_GEO3_LOAD_PHONE ? "yes" : "no", zr_geo3_has_dp(h) ? "yes" : "no");
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (strcmp(argv[1], "-h") == 0 || strcmp(argv[1], "--help") == 0)) {
    fputs(k_usage, stdout);
    return 0;
  }
  if (argc < 2 || argv[1][0] == '-') {
    fputs(k_usage, stderr);
    return 1;
  }
  key_parts parts[64];
  if (argc - 2 > 64) {
    fprintf(stderr, "geoinfo: at most 64 keys at a time\n");
    fputs(k_usage, stderr);
    return 1;
  }
  for (int i = 2; i < argc; ++i)
    if (!parse_key(argv[i], &parts[i - 2])) {
      fprintf(stderr, "geoinfo: not a key: %s\n", argv[i]);
      fputs(k_usage, stderr);
      return 1;
    }
  zr_geo3_handle* handle = nullptr;
  int rc = zr_geo3_create(argv[1], ZR_GEO3_LOAD_US | ZR_GEO3_LOAD_CANADA | ZR_GEO3_LOAD_PHONE, &handle);
  if (rc != ZR_GEO3_OK) {
    fprintf(stderr, "geoinfo: no geocoder data set could be opened in %s (result %d)\n", argv[1], rc);
    return 1;
  }
  int status = argc == 2 ? versions(argv[1], handle) : 0;
  for (int i = 2; i < argc; ++i) {
    rc = look_up(handle, argv[i], parts[i - 2]);
    if (rc != ZR_GEO3_OK) {
      printf("%s: not found (result %d)\n", argv[i], rc);
      status = 2;
    }
  }
  zr_geo3_destroy(handle);
  return status;
}
