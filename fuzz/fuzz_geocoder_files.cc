// Fuzzes the geocoder's readers of its data files. A small valid data set
// is written once into a temporary directory; each input replaces one of
// its files (chosen by the first byte, from the set's files and the
// version-2 metadata name) with the rest of the input, then a handle is
// created with the families of the second byte and every ZIP+4, delivery-
// point, Canadian and area-code block its indexes name is fetched and
// every lookup and list is asked for the keys of the set. Any bytes give
// result codes; the sanitizers catch a read outside a buffer.
// The file is put back after each run.
#include <stdint.h>
#include <stdlib.h>

#include <string>
#include <vector>

#include "geo_handle.h"
#include "geo_writer.h"

namespace {

using namespace geo;
using namespace geo::testing;

struct fixture {
  std::string dir;
  geo_data_set set;
  std::vector<std::string> names;
};

fixture* setup() {
  auto* f = new fixture;
  char dir[512];
  if (np_dir_make_temp("/tmp", "fuzz_geo_", 8, dir, sizeof dir) != NP_FIO_OK) abort();
  f->dir = dir;
  f->set = geo_parse_description(
      "file g3met.dat\nkey=VERSION value=3\nkey=REVISION value=1\n"
      "file g3zip.idx\n@5 file_id=1 offset=0\n"
      "file g3zip01.dat\nzip=5 latitude=130000000 longitude=100000000\n"
      "file g3zfr.idx\nzip_lo=5 zip_hi=5 addon_hi=9999 file_id=1 offset=0 len=2\n"
      "file g3zfr01.dat\nzip=5 addon_hi=10\nzip=5 addon_lo=11 addon_hi=9999\n"
      "file g3dpr.idx\nzip_lo=5 zip_hi=5 addon_hi=9999 dp_hi=99 file_id=1 offset=0 len=1\n"
      "file g3dpr01.dat\nzip_lo=5 zip_hi=5 addon_hi=9999 dp_hi=99 st_lo=1 st_hi=99 co_offset=0 co_len=2\n"
      "file g3cor01.dat\nlatitude=1 longitude=2\nlatitude=3 longitude=4\n"
      "file g3pms.dat\npmsa=1 cmsa=2\n"
      "file g3can.idx\npc1=21840 offset=0 length=1\n"
      "file g3can.dat\npc2=11 area_code=613\n"
      "file g3fon.idx\narea_code=613 country=CA state=ON offset=0 length=1\n"
      "file g3fon.dat\nexchange=992 city=OTTAWA\n"
      "file g3cnt.idx\nfips=1001 offset=0\n"
      "file g3cnt.dat\nname=AUTAUGA state=AL tz_off=6 seat=PRATTVILLE\n"
      "file g3cms.dat\nmsa=5240\n"
      "file g3zac.dat\nzip=5 range=1 area_code=613\n"
      "file g3ovr.dat\narea_code=613 overlay0=343\n");
  geo_write_set(f->set, f->dir);
  for (const auto& [name, bytes] : f->set.files) f->names.push_back(name);
  f->names.push_back("hmd.dat"); /* a version-2 metadata file beside the version-3 one */
  return f;
}

void write_bytes(const std::string& path, const uint8_t* data, size_t size) {
  np_fio_file* file = nullptr;
  if (np_fio_open(path.c_str(), NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE, &file) != NP_FIO_OK)
    abort();
  if (size > 0) np_fio_write(file, data, size, nullptr);
  np_fio_close(file);
}

/* Fetches every block that the index entries name. */
void fetch_all(zr_geo3_handle* h) {
  char name[16];
  uint32_t offset = 0, length = 0;
  for (uint32_t i = 0; i < h->zfr.count; ++i) {
    snprintf(name, sizeof name, "g3zfr%02u.dat", h->zfr.items[i].file_id % 100u);
    if (geo_block_range(h->zfr.items[i].offset, h->zfr.items[i].len, 26, &offset, &length) == ZR_GEO3_OK)
      geo_fetch(h, name, offset, length);
  }
  for (uint32_t i = 0; i < h->dpr.count; ++i) {
    snprintf(name, sizeof name, "g3dpr%02u.dat", h->dpr.items[i].file_id % 100u);
    if (geo_block_range(h->dpr.items[i].offset, h->dpr.items[i].len, 44, &offset, &length) == ZR_GEO3_OK)
      geo_fetch(h, name, offset, length);
  }
  for (uint32_t i = 0; i < h->can.count; ++i)
    if (geo_block_range(h->can.items[i].offset, h->can.items[i].length, 10, &offset, &length) == ZR_GEO3_OK)
      geo_fetch(h, "g3can.dat", offset, length);
  for (uint32_t i = 0; i < h->fon.count; ++i)
    if (geo_block_range(h->fon.items[i].offset, h->fon.items[i].length, 29, &offset, &length) == ZR_GEO3_OK)
      geo_fetch(h, "g3fon.dat", offset, length);
}

/* Asks every lookup and list for the keys of the set. */
void look_up_all(zr_geo3_handle* h) {
  zr_geo3_result r;
  for (const char* code : {"00005", "00005-0005", "00005-0020", "K1A 0B1"}) zr_geo3_find(h, code, &r);
  zr_geo3_find_dp(h, "00005-0005", 5, nullptr, &r);
  zr_geo3_find_dp(h, "00005-0005", -1, "50 MAIN ST", &r);
  zr_geo3_find_dp(h, "00005-0005", -1, "50", &r);
  int16_t area = 0;
  zr_geo3_overlays overlays;
  zr_geo3_pc2area(h, "00005", &area, &overlays);
  zr_geo3_pc2area(h, "K1A 0B1", &area, &overlays);
  zr_geo3_county county;
  zr_geo3_fips_find(h, 1001, &county);
  zr_geo3_area a;
  zr_geo3_area_find(h, "613", &a);
  zr_geo3_phone phone;
  zr_geo3_fone_find(h, "613 992 1234", &phone);
  int* zips = nullptr;
  int n = 0;
  if (zr_geo3_list_zips(h, &zips, &n) == ZR_GEO3_OK) zr_geo3_free_list(zips);
  zr_geo3_block* blocks = nullptr;
  if (zr_geo3_list_blocks(h, "00005-00", &blocks, &n) == ZR_GEO3_OK) zr_geo3_free_list(blocks);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static fixture* f = setup();
  if (size < 2) return 0;
  const std::string& name = f->names[data[0] % f->names.size()];
  const int flags = (data[1] & 0x7) | (data[1] & 0x8 ? ZR_GEO3_SKIP_MISSING : 0);
  const std::string path = f->dir + "/" + name;
  write_bytes(path, data + 2, size - 2);
  zr_geo3_handle* h = nullptr;
  int rc = zr_geo3_create(f->dir.c_str(), flags, &h);
  if (rc < ZR_GEO3_OK || rc > ZR_GEO3_NOT_LOADED) abort();
  if ((rc == ZR_GEO3_OK) != (h != nullptr)) abort();
  if (h != nullptr) {
    fetch_all(h);
    look_up_all(h);
    zr_geo3_destroy(h);
  }
  int revision = 0;
  zr_geo3_db_version(f->dir.c_str(), &revision);
  auto original = f->set.files.find(name);
  if (original != f->set.files.end())
    write_bytes(path, original->second.data(), original->second.size());
  else
    np_fio_delete(path.c_str());
  return 0;
}
