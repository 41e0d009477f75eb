/*
** Object names, job file lookup, log file names, URL decoding, the default
** repository's handle and multi-line logging.
*/
#include "names.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <time.h>

#include <unicode/uchar.h>

#include <string>

#include "filecache.h"
#include "os_file.h"
#include "repocfg.h"
#include "syschar.h"
#include "zns_path.h"

namespace {

const char k_name_chars[] = " ,.'[]{}()+=_-^%$@!~/\\";
/* Names a log file may try before create_log_file gives up. */
const int k_log_name_tries = 1000;

/* Removes every occurrence of pattern (two bytes) until none is left; with
** collapse the pair becomes its second byte instead. */
void remove_pairs(char* s, const char* pattern, bool collapse) {
  bool changed = true;
  while (changed) {
    changed = false;
    char* out = s;
    for (const char* in = s; *in;) {
      if (in[0] == pattern[0] && in[1] == pattern[1]) {
        if (collapse) *out++ = in[1];
        in += 2;
        changed = true;
      } else {
        *out++ = *in++;
      }
    }
    *out = '\0';
  }
}

/* Length of the name character at p (a letter or digit of any script, or
** one of k_name_chars), or 0 when it is none. */
int name_char_length(const char* p) {
  uint32_t cp = 0;
  int n = np_uchar_toint(p, &cp);
  if (n <= 0) return 0;
  if (n == 1 && strchr(k_name_chars, *p) != nullptr) return 1;
  return u_isalnum((UChar32)cp) ? n : 0;
}

/* A directory component ".acl" or ".wsdl" in any case: the access-list and
** interface directories beside the objects are never named by a client. */
bool names_hidden_dir(const char* name) {
  const char* start = name;
  for (const char* p = name; *p; p++) {
    if (*p != '/' && *p != '\\') continue;
    size_t len = p - start;
    if ((len == 4 && strncasecmp(start, ".acl", 4) == 0) ||
        (len == 5 && strncasecmp(start, ".wsdl", 5) == 0))
      return true;
    start = p + 1;
  }
  return false;
}

int hex_value(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

/* The last component of a name, after its last '\' or '/'. */
const char* last_component(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; p++)
    if (*p == '\\' || *p == '/') last = p + 1;
  return last;
}

}  // namespace

extern "C" void normalize_path(char* name) {
  if (name == nullptr) return;
  for (char* p = name; *p; p++)
    if (*p == '/') *p = '\\';
  remove_pairs(name, ".\\", false);
  remove_pairs(name, "\\\\", true);
}

extern "C" int is_valid_object_name(const char* name) {
  if (name == nullptr || name[0] == '\0' || strstr(name, "..") != nullptr) return 0;
  for (const char* p = name; *p;) {
    int n = name_char_length(p);
    if (n == 0) return 0;
    p += n;
  }
  if (name[strlen(name) - 1] == '.') return 0;
  return names_hidden_dir(name) ? 0 : 1;
}

extern "C" void path_to_slashes(char* path) {
  if (path == nullptr) return;
  for (char* p = path; *p; p++)
    if (*p == '\\') *p = '/';
}

extern "C" void url_decode(char* dst, const char* src) {
  char* out = dst;
  const char* in = src;
  while (*in) {
    int hi, lo;
    if (in[0] == '%' && (hi = hex_value(in[1])) >= 0 && (lo = hex_value(in[2])) >= 0) {
      *out++ = (char)(hi * 16 + lo);
      in += 3;
    } else {
      *out++ = *in++;
    }
  }
  *out = '\0';
}

extern "C" int job_file_lookup(zns_core* core, auth_user* user, uint32_t rid, int command,
                               int kind, char* name, uint32_t* file_time, char* path) {
  if (strncasecmp(name, "http://", 7) != 0 && strncasecmp(name, "https://", 8) != 0) {
    if (file_time == nullptr) {
      normalize_path(name);
      if (!is_valid_object_name(name)) {
        log_message("rid:%u; invalid file name: %s", rid, name);
        return -19;
      }
    } else {
      /* the time of a file outside the object directory is not handed out */
      if (!is_valid_object_name(name)) {
        log_message("rid:%u; invalid file name: %s", rid, name);
        return -19;
      }
    }
    const char* dir = kind == 1 ? core->batch_jobs_dir : core->proc_svc_dir;
    vqos_file_info st;
    /* The store's check of the object operations: a link out of the store
    ** names no job of it. */
    int where = zns_store_path(path, ZNS_PATH_SIZE, dir, name);
    if (where == -2) {
      log_message("rid:%u; path leads out of its store: %s", rid, path);
      return -6;
    }
    if (where != 0 || vqos_stat(path, &st) != 0) {
      log_message("rid:%u; failed to stat file: %s; err: %d", rid, path, where != 0 ? ENAMETOOLONG : errno);
      return -6;
    }
    if (file_time != nullptr) {
      *file_time = (uint32_t)st.mtime;
      return 0;
    }
    if (!sec_check_access(core->security, user, command, kind, name, nullptr, rid)) return -18;
    return 0;
  }

  /* A location of the content repository: the command permission is
  ** checked before anything is fetched. */
  if (!sec_check_access(core->security, user, command, kind, nullptr, nullptr, rid)) return -18;
  fc_cache* cache = fc_acquire(core->file_cache_mirror);
  if (cache == nullptr) {
    log_message("rid:%u; failed to acquire file cache", rid);
    return -2;
  }
  const void* subject =
      user != nullptr && user != SEC_NO_SECURITY ? user->subject : nullptr;
  char err[1024] = "";
  int kind_rc = fc_fetch(cache, name, subject, path, ZNS_PATH_SIZE, err, sizeof err);
  fc_release(cache);
  if (kind_rc != FC_OK) {
    log_message("rid:%u; cache failure %d for: %s; err: %s", rid, kind_rc, name, err);
    path[0] = '\0';
    return kind_rc == FC_NOT_FOUND ? -6 : -2;
  }
  for (char* p = const_cast<char*>(last_component(name)); *p;) {
    int n = name_char_length(p);
    if (n == 0 || *p == '/' || *p == '\\') {
      *p++ = '_';
    } else {
      p += n;
    }
  }
  return 0;
}

extern "C" char* create_log_fname(const char* dir, uint32_t when, uint32_t rid, const char* kind,
                                  const char* job_name) {
  time_t t = (time_t)when;
  struct tm tm;
  if (localtime_r(&t, &tm) == nullptr) {
    log_message("failed to get localtime(%u) in create_log_fname", when);
    memset(&tm, 0, sizeof tm);
  }
  struct timespec now;
  clock_gettime(CLOCK_REALTIME, &now);
  int ms = (int)(now.tv_nsec / 1000000);
  const char* last = last_component(job_name != nullptr ? job_name : "");
  int n = snprintf(nullptr, 0, "%s%02d.%02d.%02d.%03d_%d_%s_%s.log", dir, tm.tm_hour, tm.tm_min,
                   tm.tm_sec, ms, (int)rid, kind, last);
  char* out = static_cast<char*>(malloc((size_t)n + 1));
  if (out == nullptr) return nullptr;
  snprintf(out, (size_t)n + 1, "%s%02d.%02d.%02d.%03d_%d_%s_%s.log", dir, tm.tm_hour, tm.tm_min,
           tm.tm_sec, ms, (int)rid, kind, last);
  return out;
}

extern "C" int create_log_file(char** path, uint32_t rid) {
  std::string base = *path;
  std::string stem = base.size() > 4 ? base.substr(0, base.size() - 4) : base;
  std::string name = base;
  for (int n = 2;; n++) {
    int fd = vqos_open(name.c_str(), VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_EXCL, 0600);
    if (fd >= 0) {
      vqos_close(fd);
      break;
    }
    if (errno != EEXIST || n > k_log_name_tries) {
      log_message("rid:%u; error %d creating job log file: %s", rid, errno, name.c_str());
      return 0;
    }
    name = stem + "_" + std::to_string(n) + ".log";
  }
  if (name == base) return 0;
  char* copy = strdup(name.c_str());
  if (copy == nullptr) return -2;
  free(*path);
  *path = copy;
  return 0;
}

extern "C" ra_repos* get_default_repos_handle(uint32_t rid) {
  char name[ZNS_PATH_SIZE], err[1024];
  if (repo_default_name(name, sizeof name, err, sizeof err) != 0) {
    log_message("rid:%u; failed to get the default repository: %s", rid, err);
    return nullptr;
  }
  ra_admin* admin = nullptr;
  if (ra_admin_create(zns_repos_dir != nullptr ? zns_repos_dir : "", &admin, err, sizeof err) !=
      0) {
    log_message("rid:%u; failed to get repos '%s' admin: %s", rid, name, err);
    return nullptr;
  }
  ra_repos* repos = nullptr;
  if (ra_admin_open(admin, name, &repos, err, sizeof err) != 0) {
    log_message("rid:%u; failed to get repos '%s' handle: %s", rid, name, err);
    repos = nullptr;
  }
  ra_admin_release(admin);
  return repos;
}

extern "C" void log_text_list(const char* const* texts) {
  if (texts == nullptr) return;
  for (; *texts != nullptr; texts++) log_message("%s", *texts);
}
