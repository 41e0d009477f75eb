/*
** geoinfo: the geocoder's sample program. It creates a handle on a data
** directory with every family and prints the version lines: the library's
** version, the data set's version and revision, and what was loaded.
**   geoinfo DATA_DIR
** Exit status 0 when the handle was made, 1 otherwise.
*/
#include <stdio.h>

#include "geoeng.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: geoinfo DATA_DIR\n");
    return 1;
  }
  char text[ZR_GEO3_VERSION_TEXT_SIZE];
  int version = zr_geo3_version(text);
  printf("%s (version %d.%d)\n", text, (version >> 8) & 0xff, version & 0xff);
  int revision = 0;
  int db = zr_geo3_db_version(argv[1], &revision);
  if (db < 0) {
    fprintf(stderr, "geoinfo: no geocoder data set in %s\n", argv[1]);
    return 1;
  }
  printf("Data set version %d, revision %d: %s\n", db, revision, argv[1]);
  zr_geo3_handle* handle = nullptr;
  int rc = zr_geo3_create(argv[1], ZR_GEO3_LOAD_US | ZR_GEO3_LOAD_CANADA | ZR_GEO3_LOAD_PHONE, &handle);
  if (rc != ZR_GEO3_OK) {
    fprintf(stderr, "geoinfo: the data set could not be opened (result %d)\n", rc);
    return 1;
  }
  int loaded = zr_geo3_db_loaded(handle);
  printf("Families loaded: US postal %s, Canadian postal %s, phone %s; delivery points %s\n",
         loaded & ZR_GEO3_LOAD_US ? "yes" : "no", loaded & ZR_GEO3_LOAD_CANADA ? "yes" : "no",
         loaded & ZR_GEO3_LOAD_PHONE ? "yes" : "no", zr_geo3_has_dp(handle) ? "yes" : "no");
  zr_geo3_destroy(handle);
  return 0;
}
