/*
** Paths of the server (see zns_path.h): joins, trailing separators, unique
** name suffixes and directory creation.
*/
#include "zns_path.h"

#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include <random>
#include <string>
#include <vector>

#include "log_message.h"
#include "os_file.h"
#include "zns_core.h"

/* The store directories every module reads, set once by the configuration. */
const char* zns_data_svc_dir = nullptr;
const char* zns_proc_svc_dir = nullptr;
const char* zns_batch_jobs_dir = nullptr;
const char* zns_repos_dir = nullptr;

extern "C" int zns_path_join(char* out, size_t size, const char* dir, const char* name) {
  if (out == nullptr || size == 0) return -1;
  std::string joined = dir != nullptr ? dir : "";
  for (const char* p = name != nullptr ? name : ""; *p; p++) joined += *p == '\\' ? '/' : *p;
  size_t n = joined.size() < size - 1 ? joined.size() : size - 1;
  memcpy(out, joined.data(), n);
  out[n] = '\0';
  return n == joined.size() ? 0 : -1;
}

namespace {

/* True when real lies in the directory real_dir (both resolved). */
bool inside(const std::string& real, const std::string& real_dir) {
  if (real_dir == "/") return true;
  return real.compare(0, real_dir.size(), real_dir) == 0 &&
         (real.size() == real_dir.size() || real[real_dir.size()] == '/');
}

std::string resolved(const std::string& path) {
  char* real = realpath(path.c_str(), nullptr);
  std::string out = real != nullptr ? real : "";
  free(real);
  return out;
}

/* Whether the directories of rest (a store path after its store's
** directory) lie in the store without resolving anything: true when each
** of them, from the top down to the first that is not there, is no link,
** and none is "." or "..": the real path of the deepest one that exists is
** then the store's real path followed by these names. false leaves the
** question to the resolving check. */
bool plain_chain_inside(const std::string& store_dir, const char* rest) {
  std::string path = store_dir;
  std::string name;
  std::vector<std::string> names;
  for (const char* p = rest;; p++) {
    if (*p == '/' || *p == '\0') {
      if (name == "." || name == "..") return false;
      if (!name.empty()) names.push_back(name);
      name.clear();
      if (*p == '\0') break;
    } else {
      name += *p;
    }
  }
  vqos_file_info st;
  /* every name but the last, which the caller checked */
  for (size_t i = 0; i + 1 < names.size(); i++) {
    path += '/';
    path += names[i];
    if (vqos_lstat(path.c_str(), &st) != 0) return true; /* the deepest that exists is above */
    if (st.is_link) return false;
  }
  return true;
}

}  // namespace

/* Every store path takes this road, once or more a request, so the common
** cases cost a few calls: in an absolute store that exists, a name whose
** directories are plain names and no links needs no resolving (see
** plain_chain_inside). Other names, and relative stores, resolve both the
** store and the deepest existing directory. */
extern "C" int zns_store_path(char* out, size_t size, const char* dir, const char* name) {
  if (zns_path_join(out, size, dir, name) != 0) return -1;
  std::string base = dir != nullptr && dir[0] != '\0' ? dir : ".";
  size_t dir_length = base == "." ? 0 : base.size();
  vqos_file_info st;
  /* a relative store resolves against the working directory, which may be
  ** gone: only realpath tells whether it still resolves */
  bool absolute = base[0] == '/';
  std::string store;
  if (absolute) {
    if (vqos_stat(base.c_str(), &st) != 0) return errno == ENOENT ? 0 : -2;
  } else {
    store = resolved(base);
    /* nothing, so no link, lies in a store that is not there yet */
    if (store.empty()) return vqos_stat(base.c_str(), &st) != 0 && errno == ENOENT ? 0 : -2;
  }
  std::string part = out;
  while (part.size() > 1 && part.back() == '/') part.pop_back();
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  if (part == base) return 0; /* the store itself */
  if (vqos_lstat(part.c_str(), &st) == 0 && st.is_link) return -2;
  /* the name starts a component of its own (the join glues the two) */
  const char* rest = out + dir_length;
  bool own_component = dir_length == 0 || out[dir_length - 1] == '/' || rest[0] == '/' || rest[0] == '\0';
  if (absolute && own_component && plain_chain_inside(base, rest)) return 0;
  /* the deepest directory above the last component that exists, resolved */
  for (;;) {
    size_t cut = part.rfind('/');
    if (cut == std::string::npos) {
      part = ".";
      break;
    }
    part.resize(cut == 0 ? 1 : cut);
    if (part == "/" || vqos_stat(part.c_str(), &st) == 0) break;
  }
  if (store.empty()) store = resolved(base);
  if (store.empty()) return -2;
  std::string real = resolved(part);
  return !real.empty() && inside(real, store) ? 0 : -2;
}

extern "C" int zns_path_end_dir(char* path, size_t size) {
  size_t n = strlen(path);
  if (n == 0 || path[n - 1] == '/') return 0;
  if (n + 2 > size) return -1;
  path[n] = '/';
  path[n + 1] = '\0';
  return 0;
}

extern "C" void zns_path_cut_after_last(char* path) {
  char* slash = strrchr(path, '/');
  if (slash != nullptr)
    slash[1] = '\0';
  else
    path[0] = '\0';
}

extern "C" void zns_unique_suffix(char out[7]) {
  static const char k_chars[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  thread_local std::mt19937 gen{std::random_device{}()};
  std::uniform_int_distribution<int> pick(0, (int)sizeof k_chars - 2);
  for (int i = 0; i < 6; i++) out[i] = k_chars[pick(gen)];
  out[6] = '\0';
}

namespace {

/* Makes path and its missing parents; the last directory, when this makes
** it, gets mode last_mode, the parents 0755. 0 or errno. */
int make_dirs(const char* path, unsigned last_mode) {
  if (path == nullptr || path[0] == '\0') return ENOENT;
  std::string p = path;
  while (p.size() > 1 && p.back() == '/') p.pop_back();
  for (size_t i = 1; i <= p.size(); i++) {
    if (i < p.size() && p[i] != '/') continue;
    std::string part = p.substr(0, i);
    bool last = i == p.size();
    if (vqos_mkdir(part.c_str(), last ? last_mode : 0755) == 0) {
      /* the mode of a new directory is its own, whatever the umask */
      if (last && vqos_chmod(part.c_str(), last_mode) != 0) return errno;
    } else if (errno != EEXIST) {
      return errno;
    }
  }
  return zns_is_dir(path) ? 0 : ENOTDIR;
}

}  // namespace

extern "C" int zns_make_dirs(const char* path) { return make_dirs(path, 0755); }

extern "C" int zns_make_private_dirs(const char* path) { return make_dirs(path, 0700); }

extern "C" int zns_is_dir(const char* path) {
  vqos_file_info st;
  return path != nullptr && vqos_stat(path, &st) == 0 && st.is_dir;
}

extern "C" void path_strip_file(char* path) {
  if (path == nullptr) return;
  char* cut = nullptr;
  for (char* p = path; *p; p++)
    if (*p == '\\' || *p == '/') cut = p;
  if (cut)
    cut[1] = '\0';
  else
    path[0] = '\0';
}

extern "C" int create_parent_dirs(const char* path) {
  std::string dir(path ? path : "");
  for (char& c : dir)
    if (c == '\\') c = '/';
  size_t cut = dir.rfind('/');
  if (cut == std::string::npos) return 0;
  dir.resize(cut + 1);
  int rc = zns_make_dirs(dir.c_str());
  if (rc != 0) {
    log_message("failed to create dirs for %s; err: %d - %s", path, rc, strerror(rc));
    return -3;
  }
  return 0;
}

extern "C" int stat_object_file(uint32_t rid, const char* directory, const char* name, uint32_t* mtime) {
  char path[ZNS_PATH_SIZE];
  vqos_file_info st;
  if (zns_store_path(path, sizeof path, directory, name) != 0 || vqos_stat(path, &st) != 0) {
    log_message("rid:%u; failed to stat file: %s; err: %d", rid, path, errno);
    return -6;
  }
  if (mtime) *mtime = static_cast<uint32_t>(st.mtime);
  return 0;
}
