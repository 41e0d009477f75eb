/*
** geo_mkdata: writes a synthetic geocoder data directory.
**   geo_mkdata DESCRIPTION DIR      from a description (geo_writer.h)
**   geo_mkdata --large DIR          the large generated set
**   geo_mkdata --sample DIR         the sample set of make run
** DIR is made when it does not exist. Exit status 0 on success, 1 with a
** message on standard error otherwise.
*/
#include <stdio.h>
#include <string.h>

#include "geo_writer.h"
#include "sysfileio.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: geo_mkdata DESCRIPTION|--large|--sample DIR\n");
    return 1;
  }
  try {
    using namespace geo::testing;
    geo_data_set set = strcmp(argv[1], "--large") == 0    ? geo_generate_large()
                       : strcmp(argv[1], "--sample") == 0 ? geo_generate_sample()
                                                          : geo_read_description(argv[1]);
    int rc = np_dir_make(argv[2]);
    if (rc != NP_FIO_OK && rc != NP_FIO_EXISTS) {
      fprintf(stderr, "geo_mkdata: cannot make the directory %s\n", argv[2]);
      return 1;
    }
    geo_write_set(set, argv[2]);
  } catch (const std::exception& e) {
    fprintf(stderr, "geo_mkdata: %s\n", e.what());
    return 1;
  }
  return 0;
}
