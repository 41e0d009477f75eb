/*
** Object access lists: files, caches, the decision and the GetACL and
** SetACL back ends. Cached lists are found by the exact object name. List
** files are made with mode 0600 and ".acl" directories with mode 0700.
*/
#include "acl.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_set>
#include <vector>

#include "basecore.h"
#include "names.h"
#include "os_file.h"
#include "zns_backend.h"
#include "zns_path.h"

namespace {

// What one object kind works with. The cache member points at the list head inside the manager, so
// a store through it changes the manager's own list, and that list may be touched only under lock.
struct kind_info {
  obj_acl** cache;
  vqLock* lock;
  const char* dir;
  const char* suffix;
};

// Kinds other than 0 and 3 share the batch job cache, lock and directory. The manager is used
// without a test, so callers must rule out a null one first.
kind_info kind_of(security_mgr* mgr, int kind) {
  if (kind == 0) return {&mgr->data_svc_acls, mgr->asal, mgr->data_svc_dir, "datasvc"};
  if (kind == 3) return {&mgr->proc_svc_acls, mgr->wsal, mgr->proc_svc_dir, "procsvc"};
  return {&mgr->batch_job_acls, mgr->ajal, mgr->batch_jobs_dir, "wfjob"};
}

// Does not look at next, so a list must be unlinked, or its successor saved, before it is freed
// here. Null is accepted, which lets callers pass on the result of cache_unlink directly.
void acl_free_one(obj_acl* acl) {
  if (acl == nullptr) return;
  free(acl->name);
  free(acl->entries);
  free(acl);
}

// The caller must hold the lock of the cache. The pointer returned still belongs to the cache and
// may be freed by another thread once the lock is released.
obj_acl* cache_find(obj_acl* head, const char* name) {
  for (obj_acl* a = head; a != nullptr; a = a->next)
    if (strcmp(a->name, name) == 0) return a;
  return nullptr;
}

/* Unlinks the cached list of name; it is given back, or null. */
obj_acl* cache_unlink(obj_acl** head, const char* name) {
  // link points at the pointer that leads to the current node, be it the head or a next field, so
  // removing the first node needs no special case.
  for (obj_acl** link = head; *link != nullptr; link = &(*link)->next) {
    if (strcmp((*link)->name, name) == 0) {
      obj_acl* found = *link;
      *link = found->next;
      found->next = nullptr;
      return found;
    }
  }
  return nullptr;
}

void copy_id(char* out, const char* id) {
  // Writes at most 32 characters and the terminator, so out must have room for 33 bytes. Longer
  // ids are cut and null becomes the empty string.
  snprintf(out, 33, "%s", id != nullptr ? id : "");
}

/* A new list: the name, the owner and a copy of the default entries; null
** after logging when memory runs out. */
obj_acl* acl_init_default(security_mgr* mgr, const char* name, const char* owner) {
  // The zeroed memory matters: without default entries the list keeps null entries, a count of 0
  // and a null next.
  obj_acl* acl = static_cast<obj_acl*>(calloc(1, sizeof(obj_acl)));
  if (acl == nullptr) {
    log_message("failed to allocate memory");
    return nullptr;
  }
  acl->name = strdup(name);
  if (acl->name == nullptr) {
    log_message("failed to strdup file name into ACL");
    free(acl);
    return nullptr;
  }
  copy_id(acl->owner, owner);
  if (mgr->default_ace_count > 0) {
    acl->entries = static_cast<acl_entry*>(malloc(mgr->default_ace_count * sizeof(acl_entry)));
    if (acl->entries == nullptr) {
      log_message("failed to malloc ACEs for ACL");
      acl_free_one(acl);
      return nullptr;
    }
    memcpy(acl->entries, mgr->default_aces, mgr->default_ace_count * sizeof(acl_entry));
    acl->count = mgr->default_ace_count;
  }
  return acl;
}

/* Whether the user or one of the user's groups owns the list. */
bool acl_is_owner(security_mgr* mgr, auth_user* user, const obj_acl* acl) {
  // The user's own id is compared first, which spares the walk through the groups.
  if (strcmp(user->id, acl->owner) == 0) return true;
  as_group_cursor* groups = sec_user_groups(mgr, user);
  char id[33], name[257];
  int level = 0;
  bool owner = false;
  // Ownership through a group counts at whatever level the group stands. The loop ends at the
  // first match, and the cursor is freed in either case.
  while (!owner && groups != nullptr &&
         sec_user_groups_next(groups, id, sizeof id, name, sizeof name, &level) == 1)
    owner = strcmp(id, acl->owner) == 0;
  sec_user_groups_free(groups);
  return owner;
}

/* Makes the directories of a list file: the object's directories as usual
** and the ".acl" directory itself for the owner only. */
int make_acl_dirs(const char* path) {
  std::string dir = path;
  size_t slash = dir.rfind('/');
  if (slash == std::string::npos) return 0;
  dir.resize(slash);
  if (zns_is_dir(dir.c_str())) return 0;
  // For "/r/sales/.acl/x_wfjob.acl" dir is "/r/sales/.acl" and parent "/r/sales". They are made
  // separately because only the last one gets the restricted mode.
  std::string parent = dir.substr(0, dir.rfind('/'));
  if (!parent.empty() && zns_make_dirs(parent.c_str()) != 0) return ZNS_ERR_GENERAL;
  // EEXIST counts as success, since another thread or process may have made the directory after
  // the test above.
  if (vqos_mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST) return ZNS_ERR_GENERAL;
  return 0;
}

bool is_blank(const std::string& s) {
  for (char c : s)
    if (c != ' ' && c != '\t' && c != '\r' && c != '\f' && c != '\v') return false;
  return true;
}

}  // namespace

// Does nothing when the manager has no lock for the kind. Calls of sec_acl_check with a non-null
// out must run between this and acl_unlock for the same kind, and so must any use of the list they
// return.
extern "C" void acl_lock(security_mgr* mgr, int kind) {
  vqLock* lock = kind_of(mgr, kind).lock;
  if (lock != nullptr) vqLockGet(lock, VQ_LOCK_EXCLUSIVE, 1);
}

extern "C" void acl_unlock(security_mgr* mgr, int kind) {
  vqLock* lock = kind_of(mgr, kind).lock;
  if (lock != nullptr) vqLockRelease(lock);
}

// Reads next before the node is freed and leaves the head null, so the cache can be filled again
// or freed twice. It takes no lock itself.
extern "C" void acl_cache_free(obj_acl** cache) {
  while (*cache != nullptr) {
    obj_acl* next = (*cache)->next;
    acl_free_one(*cache);
    *cache = next;
  }
}

// Puts a ".acl" directory beside the object and the kind's suffix on the file name, so objects of
// different kinds cannot share a list file there. The name "sales\report" of kind 1 gives
// "sales\.acl\report_wfjob.acl" below the batch job directory.
extern "C" int acl_file_path(security_mgr* mgr, const char* name, int kind, char* path) {
  kind_info k = kind_of(mgr, kind);
  const char* last = name;
  // The scan begins at the second character, and the test of name[0] keeps it from stepping over
  // the terminator of an empty name.
  for (const char* p = name + (name[0] ? 1 : 0); *p; p++)
    if (*p == '\\' || *p == '/') last = p + 1;
  std::string rel(name, last - name);
  rel += ".acl\\";
  rel += last;
  rel += "_";
  rel += k.suffix;
  rel += ".acl";
  return zns_path_join(path, ZNS_PATH_SIZE, k.dir, rel.c_str());
}

// On every failure acl is left without a name or entries, so the caller has only the struct itself
// to free. ZNS_ERR_NO_ENTRY stands for a missing or an empty file, which sec_acl_check answers
// with a default list; other errors make it refuse.
extern "C" int acl_read_file(security_mgr* mgr, const char* name, int kind, obj_acl* acl) {
  char path[ZNS_PATH_SIZE];
  acl_file_path(mgr, name, kind, path);
  acl->entries = nullptr;
  acl->count = 0;
  acl->name = nullptr;
  FILE* file = fopen(path, "rb");
  if (file == nullptr) {
    // ENOTDIR means that part of the path is no directory, so the file cannot exist and counts as
    // missing too.
    if (errno == ENOENT || errno == ENOTDIR) {
      log_message("ACL file not found: %s", path);
      return ZNS_ERR_NO_ENTRY;
    }
    log_message("error %d opening ACL file: %s", errno, path);
    return ZNS_ERR_SECURITY;
  }
  vqos_file_info st;
  // Asks the open file rather than the path, so the size belongs to the file that is about to be
  // read.
  if (vqos_fstat(fileno(file), &st) != 0) {
    log_message("error %d from stat on ACL file: %s", errno, path);
    fclose(file);
    return ZNS_ERR_SECURITY;
  }
  if (st.size == 0) {
    log_message("empty ACL file: %s", path);
    fclose(file);
    return ZNS_ERR_NO_ENTRY;
  }
  size_t size = (size_t)st.size;
  char* text = static_cast<char*>(malloc(size * 2));
  if (text == nullptr) {
    log_message("failed to alloc %u Bytes for ACL file %s", (unsigned)(size * 2), path);
    fclose(file);
    return ZNS_ERR_NO_MEMORY;
  }
  size_t got = fread(text, 1, size, file);
  // Must be read before fclose, after which the stream can no longer be asked.
  bool read_failed = ferror(file) != 0;
  fclose(file);
  int rc;
  if (read_failed) {
    log_message("failed reading line %d from ACL file %s", 1, path);
    rc = ZNS_ERR_SECURITY;
  } else {
    // The text has no terminator, and got may be less than size if the file shrank meanwhile, so
    // the parser goes by got alone.
    rc = acl_parse(mgr, name, path, text, got, acl);
  }
  free(text);
  return rc;
}

// The first usable line names the owner and the later ones are "id:1" or "id:0". Malformed lines
// are logged and skipped, but a repeated id fails the whole list, because it would be unclear
// which entry counts.
extern "C" int acl_parse(security_mgr* mgr, const char* name, const char* path, const char* text,
                         size_t got, obj_acl* acl) {
  acl->entries = nullptr;
  acl->count = 0;
  acl->name = nullptr;
  int rc = 0, line_no = 0;
  bool have_owner = false;
  std::vector<acl_entry> entries;
  std::unordered_set<std::string> ids;
  size_t pos = 0;
  while (rc == 0 && pos < got) {
    size_t end = pos;
    while (end < got && text[end] != '\n') end++;
    std::string line(text + pos, end - pos);
    pos = end + 1;
    // Counted before any line is skipped, so logged numbers match the lines of the file.
    line_no++;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty() || line[0] == '#' || is_blank(line)) continue;
    // Lines of white space alone were skipped above, so this one has content behind its
    // indentation.
    if (line[0] == ' ' || line[0] == '\t') {
      log_message("invalid line %d in ACL file: %s", line_no, path);
      continue;
    }
    if (!have_owner) {
      // Set even when the line turns out to be unusable, so the next line is never tried as the
      // owner. With "u1:1" then "u2:0" the owner becomes the administrator group and u2 is the
      // only entry.
      have_owner = true;
      // The owner field holds 32 characters and the terminator. Replacing a longer id keeps
      // copy_id from cutting it to a different one.
      if (line.size() >= 33) {
        log_message("invalid (long) owner line %d in ACL file %s; owner will be set to admin group %s",
                    line_no, path, mgr->grp_admin);
        copy_id(acl->owner, mgr->admin_group_id);
      } else if (line.find(':') != std::string::npos) {
        log_message("invalid owner line %d in ACL file %s; owner will be set to admin group %s",
                    line_no, path, mgr->grp_admin);
        copy_id(acl->owner, mgr->admin_group_id);
      } else {
        copy_id(acl->owner, line.c_str());
      }
      continue;
    }
    size_t colon = line.find(':');
    if (colon == std::string::npos || colon == 0) {
      log_message("invalid ACE entry %s on line %d in ACL file %s", line.c_str(), line_no, path);
      continue;
    }
    // An id of up to 32 characters fits the entry with its terminator. The second test rejects a
    // line that ends at the colon: "u1:" has colon 2 and size 3, so there is no permission
    // character.
    if (colon > 32 || colon + 1 >= line.size()) {
      log_message("invalid line %d in ACL file %s", line_no, path);
      continue;
    }
    // Only the first character after the colon counts; "u1:10" is read as allow.
    char bit = line[colon + 1];
    if (bit != '1' && bit != '0') {
      log_message("invalid permission bit on line %d in ACL file %s", line_no, path);
      continue;
    }
    acl_entry entry{};
    memcpy(entry.id, line.data(), colon);
    entry.id[colon] = '\0';
    entry.allow = bit == '1';
    if (!ids.insert(entry.id).second) {
      log_message("invalid ACL; multiple ACEs for id %s", entry.id);
      rc = ZNS_ERR_SECURITY;
    } else {
      entries.push_back(entry);
    }
  }
  // Nothing has been allocated for acl yet, so the entries gathered so far vanish with the vector.
  if (rc != 0) return rc;
  if (!have_owner) {
    log_message("no owner was found in ACL file %s; owner will be set to admin group %s", path,
                mgr->grp_admin);
    copy_id(acl->owner, mgr->admin_group_id);
  }
  if (!entries.empty()) {
    // Copied into malloc memory because acl_free_one and sec_set_acl release entries with free.
    acl->entries = static_cast<acl_entry*>(malloc(entries.size() * sizeof(acl_entry)));
    if (acl->entries == nullptr) {
      log_message("failed to allocate memory for new ACE");
      return ZNS_ERR_NO_MEMORY;
    }
    memcpy(acl->entries, entries.data(), entries.size() * sizeof(acl_entry));
    acl->count = (int)entries.size();
  }
  acl->name = strdup(name);
  if (acl->name == nullptr) {
    log_message("failed to allocate memory for ACL file name");
    // The entries are taken back here because callers free only the struct after an error.
    free(acl->entries);
    acl->entries = nullptr;
    acl->count = 0;
    return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

// Writes the owner line and one line per entry, the form acl_parse reads. It does not touch the
// cache; callers hold the kind's lock, so two threads never write the same list at once.
extern "C" int acl_write_file(security_mgr* mgr, int kind, const obj_acl* acl) {
  char path[ZNS_PATH_SIZE];
  if (acl_file_path(mgr, acl->name, kind, path) != 0 || make_acl_dirs(path) != 0) {
    log_message("failed to create ACL file: %s, err: %d", path, errno);
    return ZNS_ERR_GENERAL;
  }
  int fd = vqos_open(path, VQOS_OPEN_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_TRUNC, 0600);
  FILE* file = fd >= 0 ? fdopen(fd, "wb") : nullptr;
  if (file == nullptr) {
    log_message("failed to create ACL file: %s, err: %d", path, errno);
    // A successful fdopen makes the stream the owner of fd. If it failed, the descriptor is still
    // open and must be closed separately.
    if (fd >= 0) vqos_close(fd);
    return ZNS_ERR_GENERAL;
  }
  // The mode given to vqos_open applies only when the file is created; this sets it on a file that
  // already existed.
  vqos_fchmod(fd, 0600);
  bool ok = fprintf(file, "%s\n", acl->owner) >= 0;
  if (!ok) log_message("failed to write owner %s to ACL %s", acl->owner, path);
  for (int i = 0; ok && i < acl->count; i++) {
    ok = fprintf(file, "%s:%d\n", acl->entries[i].id, acl->entries[i].allow ? 1 : 0) >= 0;
    if (!ok) log_message("failed to write an ACE %s to file %s", acl->entries[i].id, path);
  }
  // Buffered output may reach the disk only here, so a full disk can first show as a failed
  // fclose. The test of ok avoids a second message after an earlier failure.
  if (fclose(file) != 0 && ok) {
    log_message("failed to write an ACE %s to file %s", acl->owner, path);
    ok = false;
  }
  if (!ok) {
    // A partly written file must not stay, because acl_parse would take the shortened list for a
    // complete one.
    vqos_unlink(path);
    return ZNS_ERR_GENERAL;
  }
  log_message("created ACL file %s", path);
  return 0;
}

// An entry for the user's own id decides at once; otherwise the groups are weighed by level, with
// the Users and PUBLIC groups treated as fallbacks. No matching entry means no access.
extern "C" int sec_acl_eval(security_mgr* mgr, auth_user* user, const obj_acl* acl) {
  for (int i = 0; i < acl->count; i++)
    if (strcmp(acl->entries[i].id, user->id) == 0) return acl->entries[i].allow ? 1 : 0;
  bool users_denied = false, users_allowed = false, public_allowed = false, group_allowed = false;
  as_group_cursor* groups = sec_user_groups(mgr, user);
  char id[33], name[257];
  int level = 0, highest = 0;
  while (groups != nullptr &&
         sec_user_groups_next(groups, id, sizeof id, name, sizeof name, &level) == 1) {
    // Relies on the cursor giving groups in order of rising level. A nearer allow beats a farther
    // denial, while within one level a denial wins: allow at level 1 and deny at level 2 gives 1,
    // but allow and deny both at level 1 give 0.
    if (level > highest) {
      if (group_allowed) break;
      highest = level;
    }
    const acl_entry* entry = nullptr;
    for (int i = 0; i < acl->count && entry == nullptr; i++)
      if (strcmp(acl->entries[i].id, id) == 0) entry = &acl->entries[i];
    if (entry == nullptr) continue;
    bool is_users = strcmp(id, mgr->users_group_id) == 0;
    bool is_public = strcmp(id, mgr->public_group_id) == 0;
    if (entry->allow == 0) {
      // A denial for Users does not end the walk and only cancels an allow for PUBLIC. A denial
      // for PUBLIC has no more effect than a missing entry.
      if (is_users) {
        users_denied = true;
      } else if (!is_public) {
        sec_user_groups_free(groups);
        return 0;
      }
    } else if (entry->allow == 1) {
      if (is_users)
        users_allowed = true;
      else if (is_public)
        public_allowed = true;
      else
        group_allowed = true;
    } else {
      log_message("ERR: perm val %d in ACL: %s", entry->allow, acl->name);
    }
  }
  sec_user_groups_free(groups);
  // With Users denied and PUBLIC allowed the answer is 0; with Users denied and another group
  // allowed it is 1; with no flag set it is 0.
  return group_allowed || users_allowed || (public_allowed && !users_denied) ? 1 : 0;
}

// Has two modes. With out null it takes the lock itself and answers whether the user has access.
// With out given, the caller must already hold the lock, and 1 only means that no rights were
// examined; the cached list comes back in *out and still belongs to the cache.
extern "C" int sec_acl_check(security_mgr* mgr, auth_user* user, int kind, const char* name,
                             int write, obj_acl** out) {
  if (out != nullptr) *out = nullptr;
  if (mgr == nullptr || user == SEC_NO_SECURITY) return 1;
  if (user == nullptr || name == nullptr) return 0;
  kind_info k = kind_of(mgr, kind);
  if (out == nullptr) acl_lock(mgr, kind);
  int answer = 0;
  obj_acl* acl = cache_find(*k.cache, name);
  if (acl == nullptr) {
    obj_acl* loaded = static_cast<obj_acl*>(calloc(1, sizeof(obj_acl)));
    int rc = loaded != nullptr ? acl_read_file(mgr, name, kind, loaded) : ZNS_ERR_NO_MEMORY;
    if (loaded == nullptr) {
      log_message("failed to allocate ACL struct");
    } else if (rc == ZNS_ERR_NO_ENTRY) {
      // Only the struct is freed, as acl_read_file left no name or entries in it.
      free(loaded);
      std::string object = std::string(k.dir) + name;
      char path[ZNS_PATH_SIZE];
      vqos_file_info st;
      if (object.size() >= ZNS_PATH_SIZE) {
        /* deny */
      } else if (zns_path_join(path, sizeof path, k.dir, name), vqos_stat(path, &st) != 0) {
        log_message("failed to stat file: %s; err: %d", path, errno);
        // Without an object there is no list to decide by, so nothing is cached and *out stays
        // null. This is why sec_get_acl and sec_set_acl test the pointer as well as the answer.
        answer = 1;
      } else if ((acl = acl_init_default(mgr, name, mgr->admin_group_id)) != nullptr) {
        // The default list goes into the cache whatever the outcome of the write, so this check
        // and later ones can use it.
        acl_write_file(mgr, kind, acl);
        acl->next = *k.cache;
        *k.cache = acl;
      }
    } else if (rc != 0) {
      // acl stays null, so access is refused. Nothing is cached, and the next check tries the file
      // again.
      log_message("failed to load ACL file");
      free(loaded);
    } else {
      acl = loaded;
      acl->next = *k.cache;
      *k.cache = acl;
    }
  }
  if (acl != nullptr) {
    if (out != nullptr) {
      *out = acl;
      answer = 1;
    } else if (acl_is_owner(mgr, user, acl)) {
      answer = 1;
    } else if (write) {
      answer = 0;
    } else {
      answer = sec_acl_eval(mgr, user, acl);
    }
  }
  if (out == nullptr) acl_unlock(mgr, kind);
  return answer;
}

extern "C" int sec_acl_create(security_mgr* mgr, auth_user* user, const char* name, int kind,
                              int keep) {
  if (mgr == nullptr || mgr->authorization == 0 || user == SEC_NO_SECURITY) return 0;
  const char* owner = user != nullptr ? user->id : "";
  // A missing user or an empty id is a public caller, whose objects belong to the PUBLIC group.
  if (owner[0] == '\0') {
    log_message("setting owner to PUBLIC group");
    owner = mgr->public_group_id;
  }
  // Built before the lock is taken, so a failed allocation leaves the cache and the file as they
  // were.
  obj_acl* acl = acl_init_default(mgr, name, owner);
  if (acl == nullptr) return ZNS_ERR_NO_MEMORY;
  kind_info k = kind_of(mgr, kind);
  int rc = 0;
  acl_lock(mgr, kind);
  // With keep set, a list already in the cache stays and the new one is dropped; otherwise the new
  // one replaces it in both cache and file.
  if (keep && cache_find(*k.cache, name) != nullptr) {
    acl_free_one(acl);
  } else {
    obj_acl* old = cache_unlink(k.cache, name);
    if (old != nullptr) {
      acl_free_one(old);
      log_message("deleted ACL struct");
    }
    acl->next = *k.cache;
    *k.cache = acl;
    if (acl_write_file(mgr, kind, acl) != 0) {
      // A list that could not be saved is taken out again, so the cache does not keep rights that
      // are missing on disk.
      cache_unlink(k.cache, name);
      acl_free_one(acl);
      rc = ZNS_ERR_GENERAL;
    }
  }
  acl_unlock(mgr, kind);
  return rc;
}

extern "C" void sec_acl_delete(security_mgr* mgr, const char* name, int kind) {
  if (mgr == nullptr || mgr->authorization == 0) return;
  kind_info k = kind_of(mgr, kind);
  char path[ZNS_PATH_SIZE];
  acl_lock(mgr, kind);
  // The cached list goes first, so later checks cannot decide by it even if removing the file
  // fails.
  acl_free_one(cache_unlink(k.cache, name));
  acl_file_path(mgr, name, kind, path);
  bool go_on = true;
  if (vqos_unlink(path) == 0) {
    // The ENOENT case falls through both branches with go_on still true: a file already gone does
    // not stop the directory from being tidied up.
    log_message("deleted ACL file: %s", path);
  } else if (errno != ENOENT) {
    log_message("failed to delete ACL file %s; err: %s", path, strerror(errno));
    go_on = false;
  }
  if (go_on) {
    zns_path_cut_after_last(path);
    vqos_dir* dir = vqos_dir_open(path);
    if (dir == nullptr) {
      log_message("can't open ACL dir: %s; err: %d", path, errno);
      log_message("directory will not be deleted");
    } else {
      std::string name;
      // One entry is enough to know that other objects still keep lists here. A negative result is
      // a read error, which also sets empty and is told apart by read_err below.
      int next = vqos_dir_next(dir, &name);
      bool empty = next != 1;
      // Saved before vqos_dir_close, which may change errno.
      int read_err = next < 0 ? errno : 0;
      vqos_dir_close(dir);
      if (empty && read_err != 0) {
        log_message("dir_next() on %s failed with: %d", path, read_err);
        log_message("directory will not be deleted");
      } else if (empty) {
        if (vqos_rmdir(path) == 0)
          log_message("deleted empty ACL dir: %s", path);
        else
          log_message("failed to delete ACL dir: %s;  err: %d", path, errno);
      }
    }
  }
  acl_unlock(mgr, kind);
}

namespace {

/* The common checks of GetACL and SetACL after validation: security on, a
** valid name (normalised into name), an existing object file and the
** command's access. 0 or the code. */
int acl_request_prepare(security_mgr* mgr, auth_user* user, uint32_t rid, int command, int kind,
                        char* name) {
  if (mgr == nullptr || mgr->authorization == 0) return ZNS_ERR_NOT_AVAILABLE;
  // Done before anything else uses the name, because cached lists are found by exact comparison
  // and two spellings of one object would otherwise get separate lists.
  normalize_path(name);
  if (!is_valid_object_name(name)) {
    log_message("rid:%u; invalid file name: %s", rid, name);
    return ZNS_ERR_BAD_NAME;
  }
  const char* dir = kind_of(mgr, kind).dir;
  char path[ZNS_PATH_SIZE];
  if (strlen(dir) + strlen(name) >= ZNS_PATH_SIZE ||
      zns_path_join(path, sizeof path, dir, name) != 0)
    return ZNS_ERR_GENERAL;
  vqos_file_info st;
  // Comes before the access check, so a missing object is reported as not found and not as denied.
  if (vqos_stat(path, &st) != 0) {
    log_message("rid:%u; failed to stat file: %s; err: %d", rid, path, errno);
    return ZNS_ERR_NOT_FOUND;
  }
  if (!sec_check_access(mgr, user, command, kind, name, nullptr, rid)) return ZNS_ERR_DENIED;
  return 0;
}

bool bad_kind(int kind) { return kind != 0 && kind != 1 && kind != 3; }

// The chain stops at the first fault, and each test relies on the ones before it to make its
// pointers usable. The length limit also ensures that sec_get_acl copies the name into its buffer
// uncut.
int get_acl_check(const get_acl_request* request) {
  const char* why = nullptr;
  if (request == nullptr)
    why = "NULL request struct";
  else if (request->object == nullptr)
    why = "NULL object";
  else if (request->object->name == nullptr)
    why = "NULL object name";
  else if (strlen(request->object->name) >= ZNS_PATH_SIZE)
    why = "job name too long";
  if (why != nullptr) {
    log_message("%s", why);
    return ZNS_ERR_BAD_REQUEST;
  }
  if (bad_kind(request->object->kind)) {
    log_message("invalid object type %d", request->object->kind);
    return ZNS_ERR_BAD_REQUEST;
  }
  return 0;
}

int set_acl_check(const set_acl_request* request) {
  const char* why = nullptr;
  const acl_data* acl = request != nullptr ? request->acl : nullptr;
  if (request == nullptr)
    why = "NULL request struct";
  else if (acl == nullptr)
    why = "NULL acl";
  else if (acl->object == nullptr)
    why = "NULL object";
  else if (acl->object->name == nullptr)
    why = "NULL object name";
  else if (strlen(acl->object->name) >= ZNS_PATH_SIZE)
    why = "job name too long";
  if (why != nullptr) {
    log_message("%s", why);
    return ZNS_ERR_BAD_REQUEST;
  }
  if (acl->object->kind > 3 || acl->object->kind == 2 || acl->object->kind < 0) {
    log_message("invalid object type %d", acl->object->kind);
    return ZNS_ERR_BAD_REQUEST;
  }
  // Only null is refused; an empty owner id is valid and later becomes the PUBLIC group.
  if (acl->owner_id == nullptr) {
    log_message("NULL owner id");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (acl->ace_count < 0) {
    log_message("invalid ACEs count: %d", acl->ace_count);
    return ZNS_ERR_BAD_REQUEST;
  }
  // Count and pointer must agree in both directions, so that the loop below and the one in
  // sec_set_acl can index the array by the count alone.
  if (acl->ace_count == 0 && acl->aces != nullptr) {
    log_message("0 ACEs count and non-NULL ACEs array");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (acl->ace_count != 0 && acl->aces == nullptr) {
    log_message("NULL ACEs and non-0 count");
    return ZNS_ERR_BAD_REQUEST;
  }
  for (int k = 0; k < acl->ace_count; k++) {
    const acl_ace* ace = acl->aces[k];
    if (ace == nullptr) {
      log_message("NULL ACE %d", k + 1);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (ace->id == nullptr) {
      log_message("NULL name in ACE %d", k + 1);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (ace->access > 1) {
      log_message("invalid perm bit %d in ACE %d", ace->access, k + 1);
      return ZNS_ERR_BAD_REQUEST;
    }
  }
  return 0;
}

}  // namespace

extern "C" int sec_get_acl(security_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                           const get_acl_request* request, get_acl_result* result) {
  // Cleared before the first check, so that after an early return the caller finds null pointers
  // and a count of 0.
  memset(result, 0, sizeof *result);
  int rc = get_acl_check(request);
  if (rc != 0) return rc;
  log_message("rid:%u; get ACL for: %s", rid, request->object->name);
  int kind = request->object->kind;
  char name[ZNS_PATH_SIZE];
  snprintf(name, sizeof name, "%s", request->object->name);
  if ((rc = acl_request_prepare(mgr, user, rid, 20, kind, name)) != 0) return rc;

  // Held until everything is copied, because acl points into the cache and another thread could
  // replace its entries or free it.
  acl_lock(mgr, kind);
  obj_acl* acl = nullptr;
  if (!sec_acl_check(mgr, user, kind, name, 0, &acl) || acl == nullptr) {
    acl_unlock(mgr, kind);
    log_message("rid:%u; failed to get ACL", rid);
    return ZNS_ERR_GENERAL;
  }
  result->object.kind = kind;
  result->object.name = ra->duplicate(ra, acl->name);
  result->owner_id = ra->duplicate(ra, acl->owner);
  bool ok = result->object.name != nullptr && result->owner_id != nullptr;
  if (ok && acl->count > 0) {
    result->aces = static_cast<acl_ace*>(ra->allocate(ra, acl->count * sizeof(acl_ace)));
    ok = result->aces != nullptr;
    for (int i = 0; ok && i < acl->count; i++) {
      result->aces[i].id = ra->duplicate(ra, acl->entries[i].id);
      result->aces[i].access = acl->entries[i].allow ? ACL_ACCESS_ALLOW : ACL_ACCESS_DENY;
      ok = result->aces[i].id != nullptr;
      // Raised even when copying this id failed, so the clean-up below covers all entries begun
      // and reads none that were never filled in.
      result->ace_count = i + 1;
    }
  }
  acl_unlock(mgr, kind);
  if (!ok) {
    for (int i = 0; i < result->ace_count; i++) ra->release(ra, result->aces[i].id);
    ra->release(ra, result->aces);
    ra->release(ra, result->object.name);
    ra->release(ra, result->owner_id);
    memset(result, 0, sizeof *result);
    return ZNS_ERR_NO_MEMORY;
  }
  return 0;
}

// The new list is checked and built in full before the lock is taken, then written to the file and
// only after that moved into the cache.
extern "C" int sec_set_acl(security_mgr* mgr, const result_alloc* ra, auth_user* user, uint32_t rid,
                           const set_acl_request* request, char** result) {
  *result = nullptr;
  int rc = set_acl_check(request);
  if (rc != 0) return rc;
  const acl_data* data = request->acl;
  log_message("rid:%u; set ACL for: %s", rid, data->object->name);
  int kind = data->object->kind;
  char name[ZNS_PATH_SIZE];
  snprintf(name, sizeof name, "%s", data->object->name);
  if ((rc = acl_request_prepare(mgr, user, rid, 21, kind, name)) != 0) return rc;

  /* the new list */
  obj_acl fresh{};
  // fresh merely borrows the local name buffer and the vector's storage, so it must never go into
  // the cache or to acl_free_one.
  fresh.name = name;
  if (data->owner_id[0] == '\0') {
    log_message("ACL had public user as owner, setting owner to PUBLIC group");
    copy_id(fresh.owner, mgr->public_group_id);
  } else {
    copy_id(fresh.owner, data->owner_id);
  }
  std::vector<acl_entry> entries((size_t)data->ace_count);
  std::unordered_set<std::string> ids;
  for (int i = 0; i < data->ace_count; i++) {
    copy_id(entries[i].id, data->aces[i]->id);
    entries[i].allow = data->aces[i]->access == ACL_ACCESS_ALLOW ? 1 : 0;
    // Compares the ids after copy_id has cut them, so two ids that share their first 32 characters
    // count as the same; they would also collide when the file is read back.
    if (!ids.insert(entries[i].id).second) {
      log_message("rid:%u; invalid ACL; multiple ACEs for id %s", rid, entries[i].id);
      return ZNS_ERR_BAD_REQUEST;
    }
  }
  fresh.entries = entries.data();
  fresh.count = data->ace_count;

  acl_lock(mgr, kind);
  obj_acl* cached = nullptr;
  // As out is given, the write argument plays no part. The user's right to change the list was
  // settled in acl_request_prepare.
  if (!sec_acl_check(mgr, user, kind, name, 1, &cached) || cached == nullptr) {
    acl_unlock(mgr, kind);
    log_message("rid:%u; failed to get ACL", rid);
    return ZNS_ERR_GENERAL;
  }
  // Allocated before the file is written, so nothing can fail between a successful write and the
  // update of the cache.
  acl_entry* copy = nullptr;
  if (fresh.count > 0) {
    copy = static_cast<acl_entry*>(malloc(fresh.count * sizeof(acl_entry)));
    if (copy == nullptr) {
      acl_unlock(mgr, kind);
      return ZNS_ERR_NO_MEMORY;
    }
    memcpy(copy, fresh.entries, fresh.count * sizeof(acl_entry));
  }
  rc = acl_write_file(mgr, kind, &fresh);
  // The cache changes only once the file is written; after a failure it keeps the old owner and
  // entries. On success the cached list takes over copy, so that is freed only in the other
  // branch.
  if (rc == 0) {
    memcpy(cached->owner, fresh.owner, sizeof cached->owner);
    free(cached->entries);
    cached->entries = copy;
    cached->count = fresh.count;
  } else {
    free(copy);
  }
  acl_unlock(mgr, kind);
  if (rc != 0) {
    log_message("rid:%u; failed to write out ACL file", rid);
    return rc;
  }
  *result = ra->duplicate(ra, "success");
  // By now the file and the cache hold the new list, so running out of memory here concerns only
  // the result text and undoes nothing.
  return *result != nullptr ? 0 : ZNS_ERR_NO_MEMORY;
}
