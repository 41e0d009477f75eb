/*
** geoeng.h: the public interface of the geocoding engine libgeoeng34.so.
**
** A caller creates a handle on a directory of read-only, bit-packed data
** files, naming the data families it wants, and asks its lookups through
** that handle. Every export answers one of the result codes below, except
** zr_geo3_version, zr_geo3_db_version, zr_geo3_db_loaded and
** zr_geo3_has_dp, whose answers are documented with them. Results go into
** records that the caller provides; lists are released with
** zr_geo3_free_list. A handle is used by one thread at a time; different
** handles share nothing.
*/
#ifndef GEOCODER_GEOENG_H
#define GEOCODER_GEOENG_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(__GNUC__)
#define ZR_GEO3_EXPORT __attribute__((visibility("default")))
#else
#define ZR_GEO3_EXPORT
#endif

/* ---- result codes (the same meaning in every export) -------------------- */
#define ZR_GEO3_OK          0 /* success */
#define ZR_GEO3_NO_MEMORY   1 /* memory could not be obtained */
#define ZR_GEO3_NO_FILE     2 /* a data file could not be opened */
#define ZR_GEO3_BAD_DATA    3 /* a seek or read of a data file failed, a record points outside its file,
                                 or "g3cnt.idx" and "g3cms.dat" hold different numbers of records */
#define ZR_GEO3_NOT_FOUND   4 /* the key is malformed or not in the data, or the table is empty */
#define ZR_GEO3_BAD_VERSION 5 /* the data set's version is not supported, or a version-2 data set
                                 lacks the file asked for */
#define ZR_GEO3_NOT_LOADED  6 /* the lookup needs a family not requested at creation */

/* ---- create flags (may be combined) -------------------------------------- */
#define ZR_GEO3_LOAD_US      0x1   /* ZIP, ZIP+4 and delivery-point levels, PMSA, counties, ZIP area codes, overlays */
#define ZR_GEO3_LOAD_CANADA  0x2   /* Canadian postal codes, overlays */
#define ZR_GEO3_LOAD_PHONE   0x4   /* area codes and exchanges, Canadian index, counties, ZIP area codes, overlays */
#define ZR_GEO3_SKIP_MISSING 0x100 /* a family whose index file cannot be opened is dropped, not fatal */

/* Bytes that zr_geo3_version writes: its text and the NUL. */
#define ZR_GEO3_VERSION_TEXT_SIZE 39
/* zr_geo3_db_version refuses a directory of this many characters or more. */
#define ZR_GEO3_DB_DIR_MAX 260

/* The handle: made by zr_geo3_create, freed by zr_geo3_destroy. */
typedef struct zr_geo3_handle zr_geo3_handle;

/* ---- result records ------------------------------------------------------ */

/* A postal answer (zr_geo3_find, zr_geo3_find_dp). Coordinates are whole
** degrees truncated toward zero and millionths beyond them, both with the
** sign of the value (negative south and west). */
typedef struct zr_geo3_result {
  int16_t lat_deg;
  int32_t lat_frac;
  int16_t lon_deg;
  int32_t lon_frac;
  char country[2]; /* "US" or "CA", no terminator */
  int32_t fips;    /* county FIPS code */
  int32_t tract;   /* census tract */
  int16_t block;   /* census block */
  int32_t mcd;     /* minor civil division */
  int16_t msa;     /* the CMSA when the metro code is a PMSA inside one, else the metro code */
  int16_t pmsa;    /* the metro code when it is such a PMSA, else 0 */
  int32_t cbsa;    /* core-based statistical area */
  int32_t level;   /* 0 ZIP (or Canadian postal code), 1 ZIP+4 range, 2 delivery point */
  int32_t place;   /* place code, set by the delivery-point level only */
} zr_geo3_result;

/* The area codes that overlay one area code; places beyond count hold 0. */
typedef struct zr_geo3_overlays {
  int16_t overlay[10];
  int32_t count; /* 0 to 10 */
} zr_geo3_overlays;

/* A county (zr_geo3_fips_find). */
typedef struct zr_geo3_county {
  char name[32];  /* at most 25 characters, NUL-terminated */
  char state[2];  /* no terminator */
  char seat[32];  /* at most 28 characters, NUL-terminated */
  int16_t tz;     /* hours from UTC, negative west of it */
  char ctype;     /* ' ', 'A', 'B', 'C', 'D', 'M' or 'P' */
  int32_t pop;
  int32_t area;
  int16_t msa;
  int16_t pmsa;
} zr_geo3_county;

/* An area code (zr_geo3_area_find). */
typedef struct zr_geo3_area {
  char state[2];   /* no terminator */
  char country[2]; /* "US" or "CA" */
  int16_t msa;
  zr_geo3_overlays overlays;
} zr_geo3_area;

/* An exchange of an area code (zr_geo3_fone_find). */
typedef struct zr_geo3_phone {
  char state[2];
  char country[2];
  char city[32]; /* at most 28 characters, NUL-terminated */
  int32_t fips;
  int16_t msa;
  int16_t pmsa;
  uint8_t type; /* 0 to 3 */
  int16_t area_code;
  zr_geo3_overlays overlays;
} zr_geo3_phone;

/* One element of a block list. */
typedef struct zr_geo3_block {
  int32_t fips;
  int32_t tract;
  int16_t block;
} zr_geo3_block;

/* ---- life cycle and versions --------------------------------------------- */

/* Creates a handle on the data files of data_dir (null is the empty text:
** the current directory) for the families of flags. *out is set to null
** first and to the new handle on success. Returns a result code; no partly
** made handle ever reaches the caller. */
ZR_GEO3_EXPORT int zr_geo3_create(const char* data_dir, int flags, zr_geo3_handle** out);
/* Closes and frees everything the handle owns; null is ignored. */
ZR_GEO3_EXPORT void zr_geo3_destroy(zr_geo3_handle* handle);
/* Returns 0x304 (major 3, minor 4). When text is not null it receives the
** version text and its NUL: ZR_GEO3_VERSION_TEXT_SIZE bytes, which the
** caller provides. */
ZR_GEO3_EXPORT int zr_geo3_version(char* text);
/* The "VERSION" value of the data set in data_dir, or -1 (also for a
** directory of ZR_GEO3_DB_DIR_MAX characters or more). On success
** *revision (when not null) gets the "REVISION" value, 0 when absent.
** data_dir must not be null. */
ZR_GEO3_EXPORT int zr_geo3_db_version(const char* data_dir, int* revision);
/* The low 8 bits of the loaded families; 0 for a null handle. */
ZR_GEO3_EXPORT int zr_geo3_db_loaded(zr_geo3_handle* handle);
/* 1 when the handle is not null and the delivery-point level was asked
** for (ZR_GEO3_LOAD_US), else 0. */
ZR_GEO3_EXPORT int zr_geo3_has_dp(zr_geo3_handle* handle);

/* ---- lookups --------------------------------------------------------------
** Each lookup checks first that its data family was requested at creation
** (ZR_GEO3_NOT_LOADED otherwise, and for a null handle), and answers
** ZR_GEO3_NOT_FOUND for a null result record or list pointer. The caller's
** record is written only on success. Postal-code texts: five digits, a
** ZIP+4 code (nine digits, with a hyphen or a space or not), or a Canadian
** code (A9A 9A9 in any letter case, with a space or a hyphen or not); white
** space and punctuation between the characters are passed over. A text is
** read up to its terminator and never past its ninth digit or letter, so a
** text with separators is read past its ninth byte ("12345-6789" is ten):
** every text is NUL-terminated. A postal code's family is told by its
** first digit or letter: a code of digits needs the US family, one that
** starts with a letter the Canadian one (zr_geo3_pc2area: either with the
** phone family). */

/* A postal code's coordinates and census codes: a ZIP+4 code from its
** range (level 1) or, when its add-on lies in none, from its ZIP centre
** (level 0); a ZIP code from its centre; a Canadian code from its record
** (only the coordinates and "CA" set, every other field 0). */
ZR_GEO3_EXPORT int zr_geo3_find(zr_geo3_handle* handle, const char* postal_code, zr_geo3_result* result);
/* The telephone area code of a postal code (a ZIP+4 code by its first five
** digits) into *area_code and its overlays into *overlays; either may be
** null, and overlays are filled only with an area code. */
ZR_GEO3_EXPORT int zr_geo3_pc2area(zr_geo3_handle* handle, const char* postal_code, int16_t* area_code,
                                   zr_geo3_overlays* overlays);
/* As zr_geo3_find, and for a ZIP+4 code first the delivery point
** delivery_point (0 to 99; negative for none, then derived from address
** when that is not null) on its street segment, placed along the segment
** (level 2) and choosing the side by the house number of address. Needs
** ZR_GEO3_LOAD_US. */
ZR_GEO3_EXPORT int zr_geo3_find_dp(zr_geo3_handle* handle, const char* postal_code, int delivery_point,
                                   const char* address, zr_geo3_result* result);
/* The county of a FIPS code. Needs ZR_GEO3_LOAD_US or ZR_GEO3_LOAD_PHONE. */
ZR_GEO3_EXPORT int zr_geo3_fips_find(zr_geo3_handle* handle, int fips, zr_geo3_county* county);
/* An area code given as its digits. Needs ZR_GEO3_LOAD_PHONE. */
ZR_GEO3_EXPORT int zr_geo3_area_find(zr_geo3_handle* handle, const char* area_code, zr_geo3_area* area);
/* The exchange of a telephone number: its area code and exchange (six
** digits, or the first six of ten; leading ones, white space and
** punctuation passed over). Needs ZR_GEO3_LOAD_PHONE. */
ZR_GEO3_EXPORT int zr_geo3_fone_find(zr_geo3_handle* handle, const char* phone, zr_geo3_phone* phone_result);

/* ---- lists -------------------------------------------------------------------
** A list is allocated by the library and belongs to the caller once
** returned (also after the handle is destroyed); it must be released with
** zr_geo3_free_list and with no other free. It is handed out only with
** result 0; on any other result *list and *count are unchanged. */

/* Every ZIP code of the data set, ascending, in *list and their number in
** *count (the list is returned, and must be released, also when the
** number is 0). Needs ZR_GEO3_LOAD_US. */
ZR_GEO3_EXPORT int zr_geo3_list_zips(zr_geo3_handle* handle, int** list, int* count);
/* The distinct census blocks, ascending by fips, tract and block, that a
** ZIP code (add-ons 0 to 9999), a ZIP sector (seven digits: a hundred
** add-ons) or a ZIP+4 code covers; an add-on in no range counts as the ZIP
** centre's block. Needs ZR_GEO3_LOAD_US. */
ZR_GEO3_EXPORT int zr_geo3_list_blocks(zr_geo3_handle* handle, const char* postal_code, zr_geo3_block** list,
                                       int* count);
/* Releases a list of zr_geo3_list_zips or zr_geo3_list_blocks; null is
** ignored. */
ZR_GEO3_EXPORT void zr_geo3_free_list(void* list);

#ifdef __cplusplus
}
#endif
#endif /* GEOCODER_GEOENG_H */
