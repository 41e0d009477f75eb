/*
** geo_handle.h: the geocoder handle's internals, shared by the life-cycle
** exports (geo_handle.cc) and the lookups: the in-memory tables loaded at
** creation, the data path, the mapped data files and the chain buffers,
** and the three internal operations open, load table and fetch.
**
** Bounds. Every data file that a lookup reads is mapped whole at its first
** fetch and kept until the handle is destroyed, so a lookup makes no system
** call once its files are mapped; a block is a range of the map, checked
** against the file's length. A file name is at most GEO_NAME_MAX
** characters; section numbers are below GEO_SECTIONS.
*/
#ifndef GEOCODER_GEO_HANDLE_H
#define GEOCODER_GEO_HANDLE_H

#include <stddef.h>
#include <stdint.h>

#include "geo_coding.h"
#include "geoeng.h"
#include "sysfileio.h"

namespace geo {

constexpr int GEO_NAME_MAX = 16;       /* characters of a data file name */
constexpr uint32_t GEO_SECTIONS = 128; /* section numbers: 7 bits */
/* Longest data directory that create accepts: a longer one could not be
** opened and gives ZR_GEO3_NO_FILE, never a cut path. */
constexpr size_t GEO_DIR_MAX = 4096 - 18;

/* ---- in-memory tables ----------------------------------------------------- */
/* Four bytes an entry, twice as many to a cache line as a byte and a word
** would give: the fields' widths in the file are 7 and 17 bits. */
struct geo_zip_entry {
  uint32_t file_id : 7;
  uint32_t offset : 25;
};
static_assert(sizeof(geo_zip_entry) == 4, "a ZIP index entry packs into one word");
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

/* A data file mapped whole (bytes is null for an empty file), kept until
** the handle is destroyed. */
struct geo_map {
  geo_map* next;
  char name[GEO_NAME_MAX + 1];
  const uint8_t* bytes;
  uint64_t size;
};

/* The data files that lookups read blocks of: the four sectioned files,
** one per section number, and the three single files. */
enum geo_file_kind : uint8_t {
  GEO_FILE_ZIP, /* "g3zip%02d.dat" */
  GEO_FILE_ZFR, /* "g3zfr%02d.dat" */
  GEO_FILE_DPR, /* "g3dpr%02d.dat" */
  GEO_FILE_COR, /* "g3cor%02d.dat" */
  GEO_FILE_CAN, /* "g3can.dat" */
  GEO_FILE_FON, /* "g3fon.dat" */
  GEO_FILE_CNT  /* "g3cnt.dat" */
};
/* Numbers of those files: a section of a sectioned file, or a single file. */
constexpr uint32_t GEO_FILE_KEYS = 4 * GEO_SECTIONS + 3;
inline uint32_t geo_file_key(geo_file_kind kind, uint32_t section) {
  return kind < GEO_FILE_CAN ? uint32_t(kind) * GEO_SECTIONS + section % GEO_SECTIONS
                             : 4 * GEO_SECTIONS + uint32_t(kind - GEO_FILE_CAN);
}

/* What a ZIP+4 lookup learnt of one ZIP+4 index entry's block, once: whether
** its ranges are in order (each ends before the next starts), and then the
** start key of every range, so that a search reads only the record it
** finds; with every GEO_START_RUN-th start key apart, small enough for the
** processor's cache to keep those of every block, so that a search touches
** one run of start keys and one record. Start keys are held up to
** GEO_START_KEYS_MAX bytes in all. */
struct geo_zfr_block {
  uint8_t state;    /* 0 not yet looked at, 1 in order, 2 not */
  uint32_t* starts; /* every range's; null when not in order or beyond the budget */
  uint32_t* firsts; /* starts[0], starts[GEO_START_RUN], ... */
};
constexpr uint32_t GEO_START_RUN = 16;
constexpr size_t GEO_START_KEYS_MAX = size_t(64) << 20;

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
  geo::geo_zfr_block* zfr_blocks; /* per ZIP+4 index entry, made at the first ZIP+4 lookup */
  /* The ZIP+4 index's start keys, one per entry, made with zfr_blocks when
  ** its ranges are in order (null otherwise: the index is then searched by
  ** halves, entry by entry). */
  uint32_t* zfr_index_starts;
  size_t zfr_start_bytes;          /* bytes of the start keys held */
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
  geo::geo_map* maps;                          /* every file mapped, by name */
  geo::geo_map* by_file[geo::GEO_FILE_KEYS];   /* the lookups' files by number */
  const uint8_t* block;                        /* the bytes of the last fetch */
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

/* Makes h->block point at `length` bytes of the named data file from byte
** `offset` on, mapping the file at its first fetch. ZR_GEO3_OK, or
** NO_MEMORY, NO_FILE, BAD_VERSION, BAD_DATA (the file cannot be mapped, or
** holds fewer bytes: a block that lies outside its file). The bytes stay
** valid until the handle is destroyed. */
int geo_fetch(zr_geo3_handle* h, const char* name, uint32_t offset, uint32_t length);
/* The same for the lookups' files by number, without building the name
** once the file is mapped. */
int geo_fetch_file(zr_geo3_handle* h, geo_file_kind kind, uint32_t section, uint32_t offset, uint32_t length);
/* The name of a lookup file ("g3zip" section 7 is "g3zip07.dat") into out. */
void geo_file_name(char out[GEO_NAME_MAX + 1], geo_file_kind kind, uint32_t section);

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
