/*
** Job manager: no jobs run yet, so start, reap and shutdown only keep the
** record's flag. file_backup_rename is complete: the start uses it for an
** existing "zmserver.log".
*/
#include "job_mgr.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "zns_calls.h"
#include "zns_path.h"

extern "C" int job_mgr_init(job_mgr* mgr, zns_core* core) {
  zns_note_call("job_mgr_init");
  mgr->core = core;
  mgr->initialized = 1;
  return 0;
}

extern "C" void job_reap(job_mgr* mgr) {
  (void)mgr;
  zns_note_call("job_reap");
}

extern "C" void job_mgr_shutdown(job_mgr* mgr) {
  zns_note_call("job_mgr_shutdown");
  mgr->initialized = 0;
}

/* The new name is the old one with a '.' and a unique suffix, made with an
** exclusive create and deleted again just before the rename. */
extern "C" int file_backup_rename(const char* dir, const char* name) {
  char path[ZNS_PATH_SIZE];
  zns_path_join(path, sizeof path, dir, name);
  struct stat st;
  if (stat(path, &st) != 0) {
    if (errno == ENOENT) return 0;
    log_message("error %d doing stat on file:  %s", errno, path);
    return -1;
  }
  log_message("renaming existing file:  %s", path);
  std::string fresh;
  int fd = -1;
  for (int attempt = 0; attempt < 100 && fd < 0; attempt++) {
    char suffix[7];
    zns_unique_suffix(suffix);
    fresh = std::string(path) + "." + suffix;
    fd = open(fresh.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0 && errno != EEXIST) break;
  }
  if (fd < 0) {
    int err = errno;
    log_message("error %d creating temp file", err);
    return -3;
  }
  close(fd);
  if (unlink(fresh.c_str()) != 0) {
    log_message("error %d deleting temp file %s", errno, fresh.c_str());
    return -1;
  }
  if (rename(path, fresh.c_str()) != 0) {
    log_message("error %d renaming file  %s  to  %s", errno, path, fresh.c_str());
    return -1;
  }
  log_message("new name is  %s", fresh.c_str());
  return 0;
}
