/*
** geo_handle.h: the geocoder handle's internals, shared by the life-cycle
** exports (geo_handle.cc) and the lookups: the in-memory tables loaded at
** creation, the data path, the block cache and the chain buffers, and the
** three internal operations open, load table and fetch.
**
** Bounds. The block cache has GEO_CACHE_SLOTS slots, each with one open
** data file and one block buffer that grows to the largest block asked of
** it and never shrinks. A file name is at most GEO_NAME_MAX characters.
*/
#ifndef GEOCODER_GEO_HANDLE_H
#define GEOCODER_GEO_HANDLE_H

#include <stddef.h>
#include <stdint.h>

#include "geo_coding.h"
#include "geoeng.h"
#include "sysfileio.h"

namespace geo {

constexpr int GEO_CACHE_SLOTS = 4;
constexpr int GEO_NAME_MAX = 16;       /* characters of a data file name */
constexpr int GEO_SLOT_NAME_MAX = 15;  /* characters of a slot's file name */
/* Longest data directory that create accepts: a longer one could not be
** opened and gives ZR_GEO3_NO_FILE, never a cut path. */
constexpr size_t GEO_DIR_MAX = 4096 - 18;

/* ---- in-memory tables ----------------------------------------------------- */
struct geo_zip_entry { uint8_t file_id; uint32_t offset; };
struct geo_zfr_entry {
  uint32_t zip_lo; uint16_t addon_lo; uint32_t zip_hi; uint16_t addon_hi;
  uint8_t file_id; uint32_t offset; uint16_t len;
};
struct geo_dp_entry {
  uint32_t zip_lo; uint16_t addon_lo; uint8_t dp_lo; uint32_t zip_hi; uint16_t addon_hi; uint8_t dp_hi;
  uint8_t file_id; uint32_t offset; uint16_t len;
};
struct geo_can_entry { uint32_t offset; uint16_t length; uint16_t pc1; };
struct geo_zac_entry { uint16_t range; uint16_t area_code; uint32_t zip; };
struct geo_ovr_entry { uint16_t overlay[10]; uint16_t area_code; };
struct geo_fon_entry {
  char country[2]; char state[2]; uint16_t msa; uint32_t offset; uint16_t length; uint16_t area_code;
};
struct geo_cnt_entry { uint16_t offset; uint32_t fips; };
struct geo_cms_entry { uint16_t msa; uint16_t pmsa; };
struct geo_pms_entry { uint16_t pmsa; uint16_t cmsa; };
struct geo_meta_entry { char key[17]; uint32_t value; };

/* A table: an array owned by the handle's owned-array list, and its count. */
template <typename T>
struct geo_table {
  T* items = nullptr;
  uint32_t count = 0;
};

/* One array that a whole-file load allocated; the list owns it. */
struct geo_owned {
  geo_owned* next;
  void* array;
  size_t bytes;
};

/* One block-cache slot. Invariant: while file is open, offset + length is
** the position at which its next read starts. */
struct geo_slot {
  char name[GEO_SLOT_NAME_MAX + 1]; /* empty while the slot has no file */
  np_fio_file* file;
  uint32_t offset;
  uint32_t length;
  uint8_t* buffer;
  uint32_t capacity;
};

/* A point of a coordinate chain, in degrees. */
struct geo_point { double lat; double lon; };

}  // namespace geo

/* The handle. */
struct zr_geo3_handle {
  int32_t version;
  int32_t revision;
  geo::geo_owned* owned;
  geo::geo_table<geo::geo_zip_entry> zip;
  geo::geo_table<geo::geo_zfr_entry> zfr;
  geo::geo_table<geo::geo_dp_entry> dpr;
  geo::geo_table<geo::geo_can_entry> can;
  geo::geo_table<geo::geo_zac_entry> zac;
  geo::geo_table<geo::geo_ovr_entry> ovr;
  geo::geo_table<geo::geo_fon_entry> fon;
  geo::geo_table<geo::geo_cnt_entry> cnt; /* count serves cms too */
  geo::geo_cms_entry* cms;
  geo::geo_table<geo::geo_pms_entry> pms;
  char* path;      /* directory, separator, room for a name and its NUL */
  size_t path_end; /* where file names are written */
  geo::geo_slot slots[geo::GEO_CACHE_SLOTS];
  int32_t next_slot;    /* round-robin counter */
  const uint8_t* block; /* the bytes of the last fetch */
  geo::geo_point* chain;
  double* chain_len;
  uint32_t chain_capacity;
  int32_t letter[256];
  bool want_us, want_dp, want_canada, want_phone; /* requested families */
  int32_t loaded; /* create flags less the dropped families */
};

namespace geo {

/* Opens the named data file of the handle's directory for reading, under
** its version-2 name when the data set is version 2: ZR_GEO3_OK with *out
** set, ZR_GEO3_BAD_VERSION for a file without a version-2 name,
** ZR_GEO3_NO_FILE when it cannot be opened. */
int geo_open(zr_geo3_handle* h, const char* name, np_fio_file** out);

/* Decodes one record into one table entry. */
typedef void (*geo_decode_fn)(const uint8_t* record, void* entry);

/* Reads the whole named file into a new array owned by the handle:
** records of `size` bytes, each decoded by `decode` into an entry of
** entry_size bytes. A trailing partial record is ignored. ZR_GEO3_OK with
** *items and *count set; otherwise the code (NO_MEMORY, NO_FILE,
** BAD_VERSION, BAD_DATA) and the table left as it was. */
int geo_load_table(zr_geo3_handle* h, const char* name, uint32_t size, geo_decode_fn decode,
                   size_t entry_size, void** items, uint32_t* count);

/* Makes h->block hold `length` bytes of the named data file from byte
** `offset` on, through the block cache. ZR_GEO3_OK, or NO_MEMORY, NO_FILE,
** BAD_VERSION, BAD_DATA (a seek failed, or the file holds fewer bytes: a
** block that lies outside its file). The bytes stay valid until the next
** fetch through the handle. */
int geo_fetch(zr_geo3_handle* h, const char* name, uint32_t offset, uint32_t length);

/* The byte range of a block of `len` records of `size` bytes from record
** `first` on: ZR_GEO3_OK with *offset and *length set, ZR_GEO3_BAD_DATA
** when it does not fit 32 bits. Lookups pass it straight to geo_fetch. */
int geo_block_range(uint32_t first, uint32_t len, uint32_t size, uint32_t* offset, uint32_t* length);

/* Reads the metadata into h->version and h->revision (the path must be
** set): ZR_GEO3_OK or the load's code. */
int geo_read_metadata(zr_geo3_handle* h);

/* Sets the data path from the directory text ('/' appended unless the text
** is empty or ends with one). ZR_GEO3_OK or ZR_GEO3_NO_MEMORY. */
int geo_set_path(zr_geo3_handle* h, const char* dir);

/* Frees everything a handle owns and the handle. */
void geo_free_handle(zr_geo3_handle* h);

}  // namespace geo

#endif /* GEOCODER_GEO_HANDLE_H */
