// The baseline of bench_server_boot: a program that reads the same
// configuration file as the server (etc/zmserver.cfg under a home) and
// exits, so that the boot figures show what the start sequence adds.
#include <stdio.h>

#include <string>

#include "cfgfile.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    fprintf(stderr, "usage: %s <home directory>\n", argv[0]);
    return 2;
  }
  std::string path = std::string(argv[1]) + "/etc/zmserver.cfg";
  char err[512];
  vqb_cfg* cfg = vqb_cfg_create();
  int rc = vqb_cfg_read_file(cfg, path.c_str(), err, sizeof err);
  if (rc != 0) fprintf(stderr, "failed to read file %s; err: %s\n", path.c_str(), err);
  vqb_cfg_free(cfg);
  return rc == 0 ? 0 : 1;
}
