/*
** Object listing of the store directories and of the default repository's
** profile jobs.
*/
#include "objlist.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

#include "names.h"
#include "sysfileio.h"

namespace {

void free_dir_files(const result_alloc* ra, dir_file* list) {
  while (list != nullptr) {
    dir_file* next = list->next;
    ra->release(ra, list->path);
    ra->release(ra, list);
    list = next;
  }
}

struct dir_kind {
  int kind;
  const char* log_line;
  int command;   /* of the per-name access test; 0 for none */
};

const dir_kind k_dir_kinds[] = {
    {0, "rid:%u; list Data Services", -2},
    {1, "rid:%u; list Batch Jobs", 4},
    {3, "rid:%u; list Proc Services", -3},
    {5, "rid:%u; list REPOS Files", 0},
    {6, "rid:%u; list DSN Files", 0},
    {7, "rid:%u; list Saved Connections Files", 0},
    {8, "rid:%u; list Macros Files", 0},
    {9, "rid:%u; list Log Files", 0},
};

const char* kind_dir(const zns_core* core, int kind) {
  switch (kind) {
    case 0: return core->data_svc_dir;
    case 1: return core->batch_jobs_dir;
    case 3: return core->proc_svc_dir;
    case 5: return core->repos_dir;
    case 6: return core->dsn_dir;
    case 7: return core->saved_conns_dir;
    case 8: return core->macros_dir;
    case 9: return core->job_logs_dir;
    default: return nullptr;
  }
}

/* Moves names into the result through the allocator; 0 or -2. */
int fill_result(const result_alloc* ra, const std::vector<std::string>& names, obj_list_result* result) {
  result->count = 0;
  result->names = nullptr;
  if (names.empty()) return 0;
  char** array = static_cast<char**>(ra->allocate(ra, names.size() * sizeof(char*)));
  if (array == nullptr) return -2;
  for (size_t i = 0; i < names.size(); i++) {
    array[i] = ra->duplicate(ra, names[i].c_str());
    if (array[i] == nullptr) {
      for (size_t j = 0; j < i; j++) ra->release(ra, array[j]);
      ra->release(ra, array);
      return -2;
    }
  }
  result->names = array;
  result->count = (int)names.size();
  return 0;
}

int list_directory_kind(zns_core* core, const result_alloc* ra, auth_user* user, uint32_t rid,
                        const dir_kind& k, int check, obj_list_result* result) {
  log_message(k.log_line, rid);
  const char* dir = kind_dir(core, k.kind);
  int count = 0;
  dir_file* files = nullptr;
  int rc = list_dir_files(ra, dir, &count, &files, rid);
  std::vector<std::string> names;
  int skipped = 0;
  size_t prefix = strlen(dir);
  for (dir_file* f = files; rc == 0 && f != nullptr; f = f->next) {
    std::string name = f->path + (strncmp(f->path, dir, prefix) == 0 ? prefix : 0);
    std::replace(name.begin(), name.end(), '/', '\\');
    if (!is_valid_object_name(name.c_str())) {
      log_message("rid:%u; skipping file with invalid name: %s", rid, name.c_str());
      skipped++;
      continue;
    }
    if (check == 1 && k.command != 0 &&
        !sec_check_access(core->security, user, k.command, k.kind, name.c_str(), nullptr, rid)) {
      skipped++;
      continue;
    }
    names.push_back(name);
  }
  free_dir_files(ra, files);
  if (rc == 0) rc = fill_result(ra, names, result);
  if (rc != 0) {
    log_message("rid:%u; failed to respond with a list of objects", rid);
    return rc;
  }
  log_message("rid:%u; response contains %d filename%s (skipped %d)", rid, result->count,
              result->count == 1 ? "" : "s", skipped);
  return 0;
}

int list_profile_jobs(zns_core* core, const result_alloc* ra, uint32_t rid, obj_list_result* result) {
  log_message("rid:%u; list Profile Jobs", rid);
  if (core->repos_lock != nullptr) apr_thread_mutex_lock(core->repos_lock);
  int rc = 0;
  char err[1024] = "";
  ra_repos* repos = get_default_repos_handle(rid);
  ra_data_access* access = nullptr;
  ra_cursor* cursor = nullptr;
  std::vector<std::string> names;
  if (repos == nullptr) {
    rc = -9;
  } else if (ra_repos_data_access(repos, &access, err, sizeof err) != 0) {
    log_message("rid:%u; failed to get Profile data access: %s", rid, err);
    rc = -9;
  } else if (ra_profile_jobs(access, &cursor, err, sizeof err) != 0) {
    log_message("rid:%u; failed to get Profile jobs cursor: %s", rid, err);
    rc = -1;
  } else {
    int row;
    while ((row = ra_cursor_next(cursor, err, sizeof err)) == 1) {
      std::string job = ra_cursor_text(cursor, 1);
      int folder = ra_cursor_int(cursor, 8);
      char path[ZNS_PATH_SIZE];
      int found = ra_folder_path(repos, folder, path, sizeof path, err, sizeof err);
      if (found == 1) {
        log_message("rid:%u; unknown folder ID %d for profile job %s", rid, folder, job.c_str());
        continue;
      }
      if (found != 0) {
        row = -1;
        break;
      }
      std::string name = path[0] != '\0' ? std::string(path) + "/" + job : job;
      if (!is_valid_object_name(name.c_str())) {
        log_message("rid:%u; skipping file with invalid name: %s", rid, name.c_str());
        continue;
      }
      names.push_back(name);
    }
    if (row != 0) {
      log_message("rid:%u; error getting next of repo cursor", rid);
      rc = -1;
    } else if (fill_result(ra, names, result) != 0) {
      log_message("rid:%u; response names malloc err", rid);
      rc = -1;
    }
    if (rc != 0) log_message("rid:%u; failed to respond with a list of jobs", rid);
  }
  ra_cursor_release(cursor);
  ra_data_access_release(access);
  ra_repos_release(repos);
  if (core->repos_lock != nullptr) apr_thread_mutex_unlock(core->repos_lock);
  if (rc == 0)
    log_message("rid:%u; response contains %d filename%s", rid, result->count,
                result->count < 2 ? "" : "s");
  return rc;
}

}  // namespace

extern "C" int list_dir_files(const result_alloc* ra, const char* dir, int* count, dir_file** list,
                              uint32_t rid) {
  if (strstr(dir, ".acl") != nullptr || strstr(dir, ".wsdl") != nullptr) return 0;
  np_dir* d = nullptr;
  int rc = np_dir_open(dir, &d);
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; failed to open dir: %s; err: %d", rid, dir, rc);
    return rc == NP_FIO_NOTFOUND || rc == NP_FIO_NOPATH ? -16 : rc == NP_FIO_ACCESS ? -18 : -1;
  }
  struct entry {
    std::string name;
    int is_dir;
  };
  std::vector<entry> entries;
  char name[ZNS_PATH_SIZE];
  int is_dir = 0;
  while ((rc = np_dir_next(d, name, sizeof name, &is_dir)) != NP_FIO_NOTFOUND) {
    if (rc == NP_FIO_BADNAME) continue;
    if (rc != NP_FIO_OK) {
      log_message("rid:%u; dir_next() on %s failed with: %d", rid, dir, rc);
      np_dir_close(d);
      return -1;
    }
    entries.push_back({name, is_dir});
  }
  np_dir_close(d);
  std::sort(entries.begin(), entries.end(),
            [](const entry& a, const entry& b) { return a.name < b.name; });
  std::string base = dir;
  if (!base.empty() && base.back() != '/') base += '/';
  for (const entry& e : entries) {
    std::string path = base + e.name;
    if (e.is_dir) {
      rc = list_dir_files(ra, (path + "/").c_str(), count, list, rid);
      if (rc != 0) return rc;
      continue;
    }
    dir_file* node = static_cast<dir_file*>(ra->allocate(ra, sizeof(dir_file)));
    char* copy = node != nullptr ? ra->duplicate(ra, path.c_str()) : nullptr;
    if (copy == nullptr) {
      if (node != nullptr) ra->release(ra, node);
      log_message("rid:%u; malloc err", rid);
      return -2;
    }
    node->path = copy;
    node->next = *list;
    *list = node;
    ++*count;
  }
  return 0;
}

extern "C" int obj_list(zns_core* core, const result_alloc* ra, auth_user* user, uint32_t rid,
                        const obj_list_request* request, obj_list_result* result) {
  result->count = 0;
  result->names = nullptr;
  if (request->kind == 4) return list_profile_jobs(core, ra, rid, result);
  int check = request->check_access != nullptr ? *request->check_access : 0;
  for (const dir_kind& k : k_dir_kinds)
    if (k.kind == request->kind) return list_directory_kind(core, ra, user, rid, k, check, result);
  log_message("rid:%u; unsupported object type: %d", rid, request->kind);
  return -20;
}

extern "C" int obj_list_check(zns_core* core, const result_alloc* ra, auth_user* user, uint32_t rid,
                              const obj_list_request* request, obj_list_result* result) {
  result->count = 0;
  result->names = nullptr;
  int kind = request->kind;
  if (kind < 0 || kind > 9 || kind == 2) {
    log_message("rid:%u; unsupported object type: %d", rid, kind);
    return -20;
  }
  if (request->check_access != nullptr) {
    if (kind != 0 && kind != 1 && kind != 3) {
      log_message("rid:%u; checkAccess for unsupported type: %d", rid, kind);
      return -20;
    }
    if (*request->check_access != 0 && *request->check_access != 1) {
      log_message("rid:%u; invalid checkAccess flag: %d", rid, *request->check_access);
      return -20;
    }
  }
  if (!sec_check_access(core->security, user, 1, kind, nullptr, nullptr, rid)) {
    log_message("rid:%u; object type: %d", rid, kind);
    return -18;
  }
  return obj_list(core, ra, user, rid, request, result);
}
