/*
** geo_handle.cc: the geocoder handle: creation with its load sequence and
** the restart when a family is dropped, the metadata and version rules,
** whole-file table loads, the data path and the mapped data files. The
** library reads data files and never writes one.
**
** Why maps. A lookup on random keys touches a block of a large data file
** that no small cache of read blocks holds, so reading blocks cost a seek
** and a read per lookup; a file mapped whole at its first fetch is read by
** the kernel's page cache alone, and the lookup makes no system call. The
** maps stay until the handle is destroyed (they take address space, not
** memory); the lookups find theirs by file number, the name is built once.
**
** Bounds. Every read stays inside its own buffer: a table load reads into
** a fixed chunk and decodes only whole records; a block is handed out only
** when it lies inside its file's length as mapped, so an index entry that
** points past the end of its file is ZR_GEO3_BAD_DATA. A data file cut
** short while a handle has it mapped faults the reader: data sets are
** replaced whole, never rewritten in place.
**
** Tested by geo_handle_test.cc.
*/
#include "geo_handle.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <new>

namespace geo {

namespace {

/* Bytes read from a data file at a time while loading a table. */
constexpr size_t k_load_chunk = 64 * 1024;
/* The local path separator appended to the data directory. */
constexpr char k_separator = '/';

/* ---- decoding routines of the loaded tables -------------------------------- */

void decode_meta(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_META), r, &d, true);
  auto* m = static_cast<geo_meta_entry*>(e);
  memcpy(m->key, d.text[0], sizeof m->key);
  m->value = d.value[f_meta::value];
}
void decode_zip_index(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_ZIP_INDEX), r, &d, false);
  auto* z = static_cast<geo_zip_entry*>(e);
  z->file_id = uint8_t(d.value[f_zip_index::file_id]);
  z->offset = d.value[f_zip_index::offset];
}
void decode_zfr_index(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_ZFR_INDEX), r, &d, false);
  auto* z = static_cast<geo_zfr_entry*>(e);
  z->zip_lo = d.value[f_zfr_index::zip_lo];
  z->addon_lo = uint16_t(d.value[f_zfr_index::addon_lo]);
  z->zip_hi = d.value[f_zfr_index::zip_hi];
  z->addon_hi = uint16_t(d.value[f_zfr_index::addon_hi]);
  z->file_id = uint8_t(d.value[f_zfr_index::file_id]);
  z->offset = d.value[f_zfr_index::offset];
  z->len = uint16_t(d.value[f_zfr_index::len]);
}
void decode_dp_index(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_DP_INDEX), r, &d, false);
  auto* z = static_cast<geo_dp_entry*>(e);
  z->zip_lo = d.value[f_dp_index::zip_lo];
  z->addon_lo = uint16_t(d.value[f_dp_index::addon_lo]);
  z->dp_lo = uint8_t(d.value[f_dp_index::dp_lo]);
  z->zip_hi = d.value[f_dp_index::zip_hi];
  z->addon_hi = uint16_t(d.value[f_dp_index::addon_hi]);
  z->dp_hi = uint8_t(d.value[f_dp_index::dp_hi]);
  z->file_id = uint8_t(d.value[f_dp_index::file_id]);
  z->offset = d.value[f_dp_index::offset];
  z->len = uint16_t(d.value[f_dp_index::len]);
}
void decode_pmsa(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_PMSA), r, &d, false);
  auto* p = static_cast<geo_pms_entry*>(e);
  p->pmsa = uint16_t(d.value[f_pmsa::pmsa]);
  p->cmsa = uint16_t(d.value[f_pmsa::cmsa]);
}
void decode_can_index(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_CAN_INDEX), r, &d, false);
  auto* c = static_cast<geo_can_entry*>(e);
  c->pc1 = uint16_t(d.value[f_can_index::pc1]);
  c->offset = d.value[f_can_index::offset];
  c->length = uint16_t(d.value[f_can_index::length]);
}
void decode_fon_index(const uint8_t* r, void* e) {
  const geo_record_type& t = geo_record(GEO_REC_FON_INDEX);
  geo_decoded d;
  geo_decode(t, r, &d, false);
  auto* f = static_cast<geo_fon_entry*>(e);
  f->area_code = uint16_t(d.value[f_fon_index::area_code]);
  geo_dict_copy(t.fields[f_fon_index::country], d.value[f_fon_index::country], f->country);
  geo_dict_copy(t.fields[f_fon_index::state], d.value[f_fon_index::state], f->state);
  f->msa = uint16_t(d.value[f_fon_index::msa]);
  f->offset = d.value[f_fon_index::offset];
  f->length = uint16_t(d.value[f_fon_index::length]);
}
void decode_cnt_index(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_CNT_INDEX), r, &d, false);
  auto* c = static_cast<geo_cnt_entry*>(e);
  c->fips = d.value[f_cnt_index::fips];
  c->offset = uint16_t(d.value[f_cnt_index::offset]);
}
void decode_cms(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_CMS), r, &d, false);
  auto* c = static_cast<geo_cms_entry*>(e);
  c->msa = uint16_t(d.value[f_cms::msa]);
  c->pmsa = uint16_t(d.value[f_cms::pmsa]);
}
void decode_zac(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_ZAC), r, &d, false);
  auto* z = static_cast<geo_zac_entry*>(e);
  z->zip = d.value[f_zac::zip];
  z->range = uint16_t(d.value[f_zac::range]);
  z->area_code = uint16_t(d.value[f_zac::area_code]);
}
void decode_ovr(const uint8_t* r, void* e) {
  geo_decoded d;
  geo_decode(geo_record(GEO_REC_OVR), r, &d, false);
  auto* o = static_cast<geo_ovr_entry*>(e);
  o->area_code = uint16_t(d.value[f_ovr::area_code]);
  for (int i = 0; i < 10; ++i) o->overlay[i] = uint16_t(d.value[f_ovr::overlay0 + i]);
}

/* Loads one file into a typed table. */
template <typename T>
int load_into(zr_geo3_handle* h, geo_record_id id, geo_decode_fn decode, geo_table<T>* table) {
  void* items = nullptr;
  uint32_t count = 0;
  const geo_record_type& t = geo_record(id);
  int rc = geo_load_table(h, t.name, t.size, decode, sizeof(T), &items, &count);
  if (rc == ZR_GEO3_OK) {
    table->items = static_cast<T*>(items);
    table->count = count;
  }
  return rc;
}

/* One group of the load sequence. */
struct load_group {
  int runs_when; /* any of these loaded-family bits */
  int drops;     /* bits dropped when a file of the group is missing */
};
constexpr load_group k_groups[] = {
    {0x1, 0x1}, {0x2 | 0x4, 0x2 | 0x4}, {0x4, 0x4}, {0x1 | 0x4, 0x1 | 0x4}, {0x7, 0x7},
};

/* Loads the files of group g, in order. */
int load_group_files(zr_geo3_handle* h, int g) {
  int rc = ZR_GEO3_OK;
  switch (g) {
    case 0:
      if ((rc = load_into(h, GEO_REC_ZIP_INDEX, decode_zip_index, &h->zip)) != ZR_GEO3_OK) return rc;
      if ((rc = load_into(h, GEO_REC_ZFR_INDEX, decode_zfr_index, &h->zfr)) != ZR_GEO3_OK) return rc;
      if ((rc = load_into(h, GEO_REC_DP_INDEX, decode_dp_index, &h->dpr)) != ZR_GEO3_OK) return rc;
      return load_into(h, GEO_REC_PMSA, decode_pmsa, &h->pms);
    case 1:
      return load_into(h, GEO_REC_CAN_INDEX, decode_can_index, &h->can);
    case 2:
      return load_into(h, GEO_REC_FON_INDEX, decode_fon_index, &h->fon);
    case 3: {
      if ((rc = load_into(h, GEO_REC_CNT_INDEX, decode_cnt_index, &h->cnt)) != ZR_GEO3_OK) return rc;
      geo_table<geo_cms_entry> cms;
      if ((rc = load_into(h, GEO_REC_CMS, decode_cms, &cms)) != ZR_GEO3_OK) return rc;
      h->cms = cms.items;
      /* The metro table runs parallel to the county index. */
      if (cms.count != h->cnt.count) return ZR_GEO3_BAD_DATA;
      return load_into(h, GEO_REC_ZAC, decode_zac, &h->zac);
    }
    default:
      return load_into(h, GEO_REC_OVR, decode_ovr, &h->ovr);
  }
}

/* The load sequence over the loaded families, restarting at the first
** group whenever a family is dropped under ZR_GEO3_SKIP_MISSING. */
int load_tables(zr_geo3_handle* h) {
  int g = 0;
  while (g < int(sizeof k_groups / sizeof k_groups[0])) {
    if ((h->loaded & k_groups[g].runs_when) == 0) {
      ++g;
      continue;
    }
    int rc = load_group_files(h, g);
    if (rc == ZR_GEO3_OK) {
      ++g;
      continue;
    }
    if (rc != ZR_GEO3_NO_FILE || (h->loaded & ZR_GEO3_SKIP_MISSING) == 0) return rc;
    h->loaded &= ~k_groups[g].drops;
    if ((h->loaded & 0xff) == 0) return ZR_GEO3_OK;
    g = 0;
  }
  return ZR_GEO3_OK;
}

/* Reads up to size bytes, as many as the file still holds: the count, or
** -1 on a read error. */
long read_full(np_fio_file* file, uint8_t* buffer, size_t size) {
  size_t done = 0;
  while (done < size) {
    size_t got = 0;
    if (np_fio_read(file, buffer + done, size - done, &got) != NP_FIO_OK) return -1;
    if (got == 0) break;
    done += got;
  }
  return long(done);
}

/* One empty block, for a file of no bytes. */
const uint8_t k_no_bytes[1] = {0};

/* The map of the named file, made at its first use: ZR_GEO3_OK with *out
** set, or the open's code, NO_MEMORY, BAD_DATA (it cannot be mapped). */
int map_named(zr_geo3_handle* h, const char* name, geo_map** out) {
  for (geo_map* m = h->maps; m != nullptr; m = m->next)
    if (strcmp(m->name, name) == 0) {
      *out = m;
      return ZR_GEO3_OK;
    }
  auto* m = static_cast<geo_map*>(calloc(1, sizeof(geo_map)));
  if (m == nullptr) return ZR_GEO3_NO_MEMORY;
  np_fio_file* file = nullptr;
  int rc = geo_open(h, name, &file);
  if (rc == ZR_GEO3_OK) {
    const void* bytes = nullptr;
    int mr = np_fio_map(file, &bytes, &m->size);
    np_fio_close(file); /* the map keeps the file */
    if (mr == NP_FIO_OK)
      m->bytes = static_cast<const uint8_t*>(bytes);
    else
      rc = mr == NP_FIO_NOMEM ? ZR_GEO3_NO_MEMORY : ZR_GEO3_BAD_DATA;
  }
  if (rc != ZR_GEO3_OK) {
    free(m);
    return rc;
  }
  snprintf(m->name, sizeof m->name, "%s", name);
  m->next = h->maps;
  h->maps = m;
  *out = m;
  return ZR_GEO3_OK;
}

/* Points h->block at a block of a mapped file: BAD_DATA when the block
** does not lie inside the file. */
int block_of(zr_geo3_handle* h, const geo_map* m, uint32_t offset, uint32_t length) {
  if (uint64_t(offset) + length > m->size) return ZR_GEO3_BAD_DATA;
  h->block = m->bytes != nullptr ? m->bytes + offset : k_no_bytes;
  return ZR_GEO3_OK;
}

}  // namespace

int geo_set_path(zr_geo3_handle* h, const char* dir) {
  size_t len = strlen(dir);
  h->path = static_cast<char*>(malloc(len + 18));
  if (h->path == nullptr) return ZR_GEO3_NO_MEMORY;
  memcpy(h->path, dir, len);
  if (len > 0 && dir[len - 1] != k_separator) h->path[len++] = k_separator;
  h->path[len] = '\0';
  h->path_end = len;
  return ZR_GEO3_OK;
}

int geo_open(zr_geo3_handle* h, const char* name, np_fio_file** out) {
  *out = nullptr;
  if (h->version == 2) {
    name = geo_v2_name(name);
    if (name == nullptr) return ZR_GEO3_BAD_VERSION;
  }
  size_t len = strlen(name);
  if (len > size_t(GEO_NAME_MAX)) return ZR_GEO3_NO_FILE;
  memcpy(h->path + h->path_end, name, len + 1);
  if (np_fio_open(h->path, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, out) != NP_FIO_OK) {
    *out = nullptr;
    return ZR_GEO3_NO_FILE;
  }
  return ZR_GEO3_OK;
}

int geo_load_table(zr_geo3_handle* h, const char* name, uint32_t size, geo_decode_fn decode,
                   size_t entry_size, void** items, uint32_t* count) {
  auto* node = static_cast<geo_owned*>(malloc(sizeof(geo_owned)));
  if (node == nullptr) return ZR_GEO3_NO_MEMORY;
  *node = {h->owned, nullptr, 0};
  h->owned = node;

  np_fio_file* file = nullptr;
  int rc = geo_open(h, name, &file);
  if (rc != ZR_GEO3_OK) return rc;

  uint8_t* chunk = static_cast<uint8_t*>(malloc(k_load_chunk));
  if (chunk == nullptr) {
    np_fio_close(file);
    return ZR_GEO3_NO_MEMORY;
  }
  const size_t per_chunk = k_load_chunk / size;
  uint32_t capacity = 0;
  uint32_t n = 0;
  rc = ZR_GEO3_OK;
  for (;;) {
    long got = read_full(file, chunk, per_chunk * size);
    if (got < 0) {
      rc = ZR_GEO3_BAD_DATA;
      break;
    }
    size_t records = size_t(got) / size; /* a trailing partial record is ignored */
    for (size_t i = 0; i < records; ++i) {
      if (n == capacity) {
        if (capacity > (UINT32_MAX - 1) / 2) {
          rc = ZR_GEO3_NO_MEMORY;
          break;
        }
        uint32_t grown = 2 * capacity + 1;
        void* more = realloc(node->array, size_t(grown) * entry_size);
        if (more == nullptr) {
          rc = ZR_GEO3_NO_MEMORY;
          break;
        }
        node->array = more;
        node->bytes = size_t(grown) * entry_size;
        capacity = grown;
      }
      decode(chunk + i * size, static_cast<uint8_t*>(node->array) + size_t(n) * entry_size);
      ++n;
    }
    if (rc != ZR_GEO3_OK || size_t(got) < per_chunk * size) break;
  }
  free(chunk);
  np_fio_close(file);
  if (rc != ZR_GEO3_OK) return rc;
  *items = node->array;
  *count = n;
  return ZR_GEO3_OK;
}

int geo_block_range(uint32_t first, uint32_t len, uint32_t size, uint32_t* offset, uint32_t* length) {
  uint64_t start = uint64_t(first) * size;
  uint64_t bytes = uint64_t(len) * size;
  if (start + bytes > UINT32_MAX) return ZR_GEO3_BAD_DATA;
  *offset = uint32_t(start);
  *length = uint32_t(bytes);
  return ZR_GEO3_OK;
}

int geo_fetch(zr_geo3_handle* h, const char* name, uint32_t offset, uint32_t length) {
  geo_map* m = nullptr;
  int rc = map_named(h, name, &m);
  return rc != ZR_GEO3_OK ? rc : block_of(h, m, offset, length);
}

void geo_file_name(char out[GEO_NAME_MAX + 1], geo_file_kind kind, uint32_t section) {
  static const char* const k_names[] = {"g3zip", "g3zfr", "g3dpr", "g3cor", "g3can.dat", "g3fon.dat", "g3cnt.dat"};
  if (kind < GEO_FILE_CAN)
    snprintf(out, GEO_NAME_MAX + 1, "%s%02u.dat", k_names[kind], unsigned(section % GEO_SECTIONS));
  else
    snprintf(out, GEO_NAME_MAX + 1, "%s", k_names[kind]);
}

int geo_fetch_file(zr_geo3_handle* h, geo_file_kind kind, uint32_t section, uint32_t offset, uint32_t length) {
  geo_map*& m = h->by_file[geo_file_key(kind, section)];
  if (m == nullptr) {
    char name[GEO_NAME_MAX + 1];
    geo_file_name(name, kind, section);
    int rc = map_named(h, name, &m);
    if (rc != ZR_GEO3_OK) return rc;
  }
  return block_of(h, m, offset, length);
}

int geo_read_metadata(zr_geo3_handle* h) {
  h->version = 3;
  h->revision = 0;
  geo_table<geo_meta_entry> meta;
  int rc = load_into(h, GEO_REC_META, decode_meta, &meta);
  if (rc == ZR_GEO3_NO_FILE) {
    h->version = 2;
    rc = load_into(h, GEO_REC_META, decode_meta, &meta);
  }
  if (rc != ZR_GEO3_OK) return rc;
  for (uint32_t i = 0; i < meta.count; ++i) {
    if (strcmp(meta.items[i].key, "VERSION") == 0) h->version = int32_t(meta.items[i].value);
    if (strcmp(meta.items[i].key, "REVISION") == 0) h->revision = int32_t(meta.items[i].value);
  }
  return ZR_GEO3_OK;
}

void geo_free_handle(zr_geo3_handle* h) {
  if (h == nullptr) return;
  for (geo_owned* node = h->owned; node != nullptr;) {
    geo_owned* next = node->next;
    free(node->array);
    free(node);
    node = next;
  }
  for (geo_map* m = h->maps; m != nullptr;) {
    geo_map* next = m->next;
    np_fio_unmap(m->bytes, m->size);
    free(m);
    m = next;
  }
  if (h->zfr_blocks != nullptr)
    for (uint32_t i = 0; i < h->zfr.count; ++i) {
      free(h->zfr_blocks[i].starts);
      free(h->zfr_blocks[i].firsts);
    }
  free(h->zfr_blocks);
  free(h->zfr_index_starts);
  free(h->path);
  free(h->chain);
  free(h->chain_len);
  delete h;
}

}  // namespace geo

using namespace geo;

extern "C" {

int zr_geo3_create(const char* data_dir, int flags, zr_geo3_handle** out) {
  if (out == nullptr) return ZR_GEO3_NO_MEMORY;
  *out = nullptr;
  auto* h = new (std::nothrow) zr_geo3_handle();
  if (h == nullptr) return ZR_GEO3_NO_MEMORY;
  if (data_dir == nullptr) data_dir = "";
  if (strlen(data_dir) > GEO_DIR_MAX) {
    geo_free_handle(h);
    return ZR_GEO3_NO_FILE;
  }
  int rc = geo_set_path(h, data_dir);
  if (rc == ZR_GEO3_OK) {
    h->want_us = h->want_dp = (flags & ZR_GEO3_LOAD_US) != 0;
    h->want_canada = (flags & ZR_GEO3_LOAD_CANADA) != 0;
    h->want_phone = (flags & ZR_GEO3_LOAD_PHONE) != 0;
    h->loaded = flags;
    rc = geo_read_metadata(h);
  }
  if (rc == ZR_GEO3_OK) rc = load_tables(h);
  if (rc == ZR_GEO3_OK && !((h->version == 3 && h->revision >= 1) || (h->version == 2 && h->revision >= 2)))
    rc = ZR_GEO3_BAD_VERSION;
  if (rc != ZR_GEO3_OK) {
    geo_free_handle(h);
    return rc;
  }
  geo_fill_letters(h->letter);
  *out = h;
  return ZR_GEO3_OK;
}

void zr_geo3_destroy(zr_geo3_handle* handle) { geo_free_handle(handle); }

int zr_geo3_version(char* text) {
  static const char k_text[ZR_GEO3_VERSION_TEXT_SIZE] = "Razored Azedev version 3.4 (build 143)";
  static_assert(sizeof k_text == 39, "the version text and its NUL");
  if (text != nullptr) memcpy(text, k_text, sizeof k_text);
  return 0x304;
}

int zr_geo3_db_version(const char* data_dir, int* revision) {
  if (data_dir == nullptr || strlen(data_dir) >= size_t(ZR_GEO3_DB_DIR_MAX)) return -1;
  auto* h = new (std::nothrow) zr_geo3_handle();
  if (h == nullptr) return -1;
  int version = -1;
  if (geo_set_path(h, data_dir) == ZR_GEO3_OK && geo_read_metadata(h) == ZR_GEO3_OK) {
    version = h->version;
    if (revision != nullptr) *revision = h->revision;
  }
  geo_free_handle(h);
  return version;
}

int zr_geo3_db_loaded(zr_geo3_handle* handle) { return handle == nullptr ? 0 : handle->loaded & 0xff; }

int zr_geo3_has_dp(zr_geo3_handle* handle) { return handle != nullptr && handle->want_dp ? 1 : 0; }

}  // extern "C"
