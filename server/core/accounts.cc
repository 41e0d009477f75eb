/*
** Users, groups and command permissions (accounts.h): the permission
** positions, the users and groups files with their lists, and the back
** ends of SetPermissions, ListAccounts and DeleteAccount.
**
** The two files differ only in their names, messages and entry records, so
** one reader, one rewriter and one appender serve both through a table of
** texts (`file_kind`). Files are UTF-8 lines ending in LF; a CR before the
** LF is dropped on reading. A permission string always keeps its 16
** positions: a shorter text in the file leaves the rest 'x', and writers
** always write 16 characters, so a change to a position past a short text
** survives the next start. Security files are private: new files and
** rewrites have mode 0600.
*/
#include "accounts.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include <string>

#include "os_file.h"
#include "sec_hold.h"

namespace {

/* The texts of one of the two files. */
struct file_kind {
  // Texts with conversions are format strings, so their order and types must fit the arguments at
  // the call. Texts without any are logged through "%s".
  const char* word;           /* "users" / "groups": the file and its messages */
  const char* not_found;
  const char* open_error;
  const char* stat_error;
  const char* empty;
  const char* alloc_error;
  const char* invalid_line;
  const char* read_error;
  const char* none_loaded;
  // Not a message: the start of the temporary file's name, passed to make_temp_file by
  // rewrite_file.
  const char* temp_prefix;
  const char* temp_error;
  // Takes the request number, the entry's id and the temporary file's path. The id is an empty
  // string when closing the file failed, since no single entry is to blame then.
  const char* write_error;
  const char* rename_error;
  const char* rename_new_error;
  const char* rename_back_error;
  // The three append_ texts carry no request number, because append_file is not given one.
  const char* append_open_error;
  const char* append_seek_error;
  const char* append_write_error;
  const char* added;
  const char* setting;
  const char* set_failed;
  const char* list_one;
  const char* list_all;
  const char* returning;
  const char* deleting;
  const char* no_permissions;
  const char* delete_failed;
};

// The initializers are matched to the members by position. As all members have the same type, a
// swapped or misplaced text still compiles and shows up as a wrong message, or as a format that
// does not fit its arguments. A new member needs a text at the same place in both tables.
const file_kind k_users = {
    "users",
    "users file not found",
    "error %d opening users file: %s",
    "error %d from stat on users file",
    "users file is empty",
    "failed to allocate %u Bytes for users file",
    "invalid line %d in users file",
    "failed reading from users file",
    "no users loaded from users file",
    "users_tmp_",
    "rid:%u; failed to create temp users file",
    "rid:%u; failed to write a user [%s] to file %s",
    "rid:%u; error %d renaming users file %s ",
    "rid:%u; error %d renaming new users file %s ",
    "rid:%u; error %d renaming back the original users file %s",
    "failed to write users; error %d opening file",
    "failed to write users; error seeking to end of file",
    "error writing a user [%s] to file",
    "added user (ID: %s) to file",
    "rid:%u; setting permissions for user id '%s'",
    "rid:%u; failed to set user permissions",
    "rid:%u; list permissions for user id %s",
    "rid:%u; list permissions for all users",
    "rid:%u; returning %d users",
    "rid:%u; deleting permissions for user id '%s'",
    "rid:%u; user has no permissions set",
    "rid:%u; failed to delete user permissions",
};

const file_kind k_groups = {
    "groups",
    "groups file not found",
    "error %d opening groups file: %s",
    "error %d from stat on groups file",
    "groups file is empty",
    "failed to allocate %u Bytes for groups file",
    "invalid line %d in groups file",
    "failed reading from groups file",
    "no groups loaded from groups file",
    "groups_tmp_",
    "rid:%u; failed to create temp groups file",
    "rid:%u; failed to write a new group [%s] to file %s",
    "rid:%u; error %d renaming groups file %s ",
    "rid:%u; error %d renaming new groups file %s ",
    "rid:%u; error %d renaming back the original groups file %s",
    "failed to write group; error %d opening file",
    "failed to write groups; error seeking to end of file",
    "error writing a group [%s] to file",
    "added group (ID: %s) to file",
    "rid:%u; setting permissions for group id '%s'",
    "rid:%u; failed to set group permissions",
    "rid:%u; list permissions for group id %s",
    "rid:%u; list permissions for all groups",
    "rid:%u; returning %d groups",
    "rid:%u; deleting permissions for group id '%s'",
    "rid:%u; group has no permissions set",
    "rid:%u; failed to delete group permissions",
};

/* Where one kind's list, lock and path live in the manager. */
template <class E>
struct list_of;
// Lets the templates below reach the right list, lock, path and texts from the entry type alone,
// so a call such as rewrite_file<auth_user> cannot mix the users list with the groups file.
template <>
struct list_of<auth_user> {
  static const file_kind& kind() { return k_users; }
  static constexpr int type = ACCOUNT_USER;
  // Returns a reference to the manager's own pointer, so that callers can put in or take out the
  // first entry through it.
  static auth_user*& head(security_mgr* m) { return m->users; }
  static vqLock* lock(security_mgr* m) { return m->ul; }
  static const char* path(security_mgr* m) { return m->users_path; }
};
template <>
struct list_of<group_entry> {
  static const file_kind& kind() { return k_groups; }
  static constexpr int type = ACCOUNT_GROUP;
  static group_entry*& head(security_mgr* m) { return m->groups; }
  static vqLock* lock(security_mgr* m) { return m->gl; }
  static const char* path(security_mgr* m) { return m->groups_path; }
};


// Reads the next pointer before the entry is freed, as it is gone afterwards. An empty list is
// fine.
template <class E>
void free_list(E* list) {
  while (list != nullptr) {
    E* next = list->next;
    free(list);
    list = next;
  }
}

/* A new entry with the id (cut to 32 characters) and 16 'x'; null when
** memory runs out. */
template <class E>
E* new_entry(const char* id, size_t id_len) {
  // The zeroed memory supplies the null next pointer that append_file relies on to stop after one
  // entry, and the NUL after the copied id.
  E* e = static_cast<E*>(calloc(1, sizeof(E)));
  if (e == nullptr) return nullptr;
  if (id_len > SEC_ID_SIZE - 1) id_len = SEC_ID_SIZE - 1;
  memcpy(e->id, id, id_len);
  // 'x' in all positions means inherit, so positions that the caller does not fill grant and deny
  // nothing by themselves.
  memset(e->perms, 'x', SEC_PERM_COUNT);
  return e;
}

// Compares against a fixed set, which also works for the bytes of UTF-8 text, where isspace would
// need a cast from a negative char. The line feed is missing because lines are already split at
// it.
bool is_blank(char c) { return c == ' ' || c == '\t' || c == '\v' || c == '\f' || c == '\r'; }

/* Reads the lines of text into *list (file order). 0, -15 when no entry was
** read, -12 when memory runs out. */
template <class E>
int parse_lines(const char* text, size_t size, E** list) {
  const file_kind& k = list_of<E>::kind();
  *list = nullptr;
  // Points at the link that the next entry goes into: first the caller's list pointer, then the
  // next field of the last entry. This keeps file order without walking the list.
  E** tail = list;
  int number = 0;
  const char* end = text + size;
  for (const char* line = text; line < end;) {
    const char* eol = static_cast<const char*>(memchr(line, '\n', (size_t)(end - line)));
    // The last line may lack its line feed and then runs to the end of the text.
    if (eol == nullptr) eol = end;
    size_t len = (size_t)(eol - line);
    const char* start = line;
    line = eol + 1;
    // Counted before blank and comment lines are skipped, so that the number in the message is the
    // real line number in the file.
    number++;
    if (len > 0 && start[len - 1] == '\r') len--;
    // A '#' starts a comment in the first column only. With blanks before it, the line goes on to
    // the checks below and is reported as invalid.
    if (len == 0 || start[0] == '#') continue;
    size_t first = 0;
    while (first < len && is_blank(start[first])) first++;
    if (first == len) continue;
    // The first colon ends the id, so an id cannot contain one. For "bob:10" the length is 6,
    // id_len is 3 and perm_len is 6 - 3 - 1 = 2.
    const char* colon = static_cast<const char*>(memchr(start, ':', len));
    size_t id_len = colon != nullptr ? (size_t)(colon - start) : 0;
    size_t perm_len = colon != nullptr ? len - id_len - 1 : 0;
    /* An id holding a NUL byte could not be told apart from a shorter one. */
    if (first > 0 || colon == nullptr || id_len == 0 || id_len > SEC_ID_SIZE - 1 ||
        perm_len > SEC_PERM_COUNT || memchr(start, '\0', id_len) != nullptr) {
      // An invalid line is logged and skipped, and the other lines still load. It is not kept in
      // the list, so the next rewrite of the file, which writes from the list, drops it.
      log_message(k.invalid_line, number);
      continue;
    }
    E* e = new_entry<E>(start, id_len);
    if (e == nullptr) {
      log_message("memory allocation failed");
      // Entries read so far are released, so the caller gets a null list with the error and has
      // nothing to free.
      free_list(*list);
      *list = nullptr;
      return ZNS_ERR_SECURITY;
    }
    // Overwrites just the first perm_len of the 16 'x' set by new_entry: "10" gives
    // "10xxxxxxxxxxxxxx". An empty permission text is valid and leaves all positions at inherit.
    // Characters other than '0' and '1' are kept as they are and listed as inherit by
    // fill_account.
    memcpy(e->perms, colon + 1, perm_len);
    for (size_t i = 0; i < perm_len; i++)
      if (e->perms[i] == '\0') e->perms[i] = 'x'; /* inherit, and no terminator inside */
    *tail = e;
    tail = &e->next;
  }
  // Text with nothing but comments, blank lines and invalid lines gives the same result code as a
  // missing file.
  if (*list == nullptr) {
    log_message("%s", k.none_loaded);
    return ZNS_ERR_NO_SECURITY_FILE;
  }
  return ZNS_OK;
}

// Fills the caller's list and leaves the one in the manager alone. On success the caller owns the
// entries and releases them with sec_free_users or sec_free_groups.
template <class E>
int load_file(security_mgr* mgr, E** list) {
  const file_kind& k = list_of<E>::kind();
  *list = nullptr;
  const char* path = list_of<E>::path(mgr);
  int fd = vqos_open(path, VQOS_OPEN_READ);
  if (fd < 0) {
    // A missing file has its own result code, shared with an empty one, so that callers can tell
    // "nothing set up" from a file that exists but cannot be opened.
    if (errno == ENOENT) {
      log_message("%s", k.not_found);
      return ZNS_ERR_NO_SECURITY_FILE;
    }
    log_message(k.open_error, errno, strerror(errno));
    return ZNS_ERR_SECURITY;
  }
  vqos_file_info st;
  if (vqos_fstat(fd, &st) != 0) {
    log_message(k.stat_error, errno);
    vqos_close(fd);
    return ZNS_ERR_SECURITY;
  }
  if (st.size == 0) {
    log_message("%s", k.empty);
    vqos_close(fd);
    return ZNS_ERR_NO_SECURITY_FILE;
  }
  size_t size = (size_t)st.size;
  char* buffer = static_cast<char*>(malloc(2 * size));
  if (buffer == nullptr) {
    log_message(k.alloc_error, (unsigned)(2 * size));
    vqos_close(fd);
    return ZNS_ERR_NO_MEMORY;
  }
  size_t got = 0;
  while (got < size) {
    // A read may return fewer bytes than asked for, so the loop goes on from where the last one
    // ended. A read interrupted by a signal is repeated.
    long n = vqos_read(fd, buffer + got, size - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      log_message("%s", k.read_error);
      free(buffer);
      vqos_close(fd);
      return ZNS_ERR_SECURITY;
    }
    if (n == 0) break; /* the file shrank while it was read */
    got += (size_t)n;
  }
  vqos_close(fd);
  // Parses the bytes really read, which can be fewer than the size from stat. The entries hold
  // copies, so the buffer can be freed right after.
  int rc = parse_lines(buffer, got, list);
  free(buffer);
  return rc;
}

/* id ":" the 16 positions and a line feed. */
template <class E>
std::string entry_line(const E* e) {
  std::string line = e->id;
  line += ':';
  // Appends by count and not up to a NUL, which gives the full 16 positions. An entry "bob" with
  // the first position denied becomes "bob:0xxxxxxxxxxxxxxx" and a line feed.
  line.append(e->perms, SEC_PERM_COUNT);
  line += '\n';
  return line;
}

// Continues after a partial write: if 4 of 10 bytes went out, the next call starts at byte 4 with
// 6 left. A write of 0 bytes counts as a failure, as the loop might otherwise never end.
bool write_all(int fd, const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    long n = vqos_write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += (size_t)n;
  }
  return true;
}

// Writes the manager's whole list to a temporary file and swaps that in by renaming, so a failed
// write leaves the current file untouched. It takes no lock itself: the caller must keep the list
// from changing meanwhile. Comments and blank lines of the old file are lost, since the list does
// not hold them.
template <class E>
int rewrite_file(security_mgr* mgr, unsigned rid) {
  const file_kind& k = list_of<E>::kind();
  const char* path = list_of<E>::path(mgr);
  char* temp = nullptr;
  // The temporary file goes into the security directory because rename cannot move a file to
  // another file system.
  if (make_temp_file(mgr->security_dir, k.temp_prefix, &temp) != 0) {
    log_message(k.temp_error, rid);
    return ZNS_ERR_SECURITY;
  }
  int rc = ZNS_ERR_SECURITY;
  // Opened without the create flag: make_temp_file has already made the file with mode 0600, and
  // the renamed file keeps that mode.
  int fd = vqos_open(temp, VQOS_OPEN_WRITE | VQOS_OPEN_TRUNC);
  if (fd < 0) {
    log_message("rid:%u; error %d opening file %s", rid, errno, temp);
  } else {
    bool written = true;
    for (const E* e = list_of<E>::head(mgr); e != nullptr && written; e = e->next)
      if (!write_all(fd, entry_line(e))) {
        log_message(k.write_error, rid, e->id, temp);
        written = false;
      }
    // The file is closed whether or not the writing worked. A close can report a write error that
    // came late, so a failure here also stops the swap.
    if (vqos_close(fd) != 0 && written) {
      log_message(k.write_error, rid, "", temp);
      written = false;
    }
    if (written) {
      // The 16 extra bytes hold the underscore, up to ten digits of the time and the final NUL, 12
      // in all.
      char saved[ZNS_PATH_SIZE + 16];
      snprintf(saved, sizeof saved, "%s_%u", path, (unsigned)time(nullptr));
      // The old file is moved aside first and kept until the new one has its name. If the second
      // rename fails, the old file is moved back and the result stays an error.
      if (rename(path, saved) != 0) {
        log_message(k.rename_error, rid, errno, path);
      } else if (rename(temp, path) != 0) {
        log_message(k.rename_new_error, rid, errno, path);
        if (rename(saved, path) != 0) log_message(k.rename_back_error, rid, errno, saved);
      } else {
        // The new file is already in place here, so a leftover old copy is logged but does not
        // make the call fail.
        if (vqos_unlink(saved) != 0) log_message("rid:%u; error %d deleting file %s", rid, errno, saved);
        rc = ZNS_OK;
      }
    }
  }
  // After a successful swap the temporary name no longer exists. On each failure the file is still
  // there and is removed, while the name's memory is freed in both cases.
  if (rc != ZNS_OK) vqos_unlink(temp);
  free(temp);
  return rc;
}

// Adds lines for a chain of entries and follows their next pointers to the end. A caller with one
// entry to add must pass it with a null next, or the entries after it are written too. The
// manager's list is not touched.
template <class E>
int append_file(security_mgr* mgr, const E* entries) {
  const file_kind& k = list_of<E>::kind();
  // Read access is needed to look at the last byte below. The mode 0600 counts just when the file
  // is created here.
  int fd = vqos_open(list_of<E>::path(mgr), VQOS_OPEN_READ_WRITE | VQOS_OPEN_CREATE | VQOS_OPEN_APPEND, 0600);
  if (fd < 0) {
    log_message(k.append_open_error, errno);
    return ZNS_ERR_GENERAL;
  }
  // The seek is there to learn the file's length, which also shows whether there is a last byte to
  // look at.
  int64_t end = vqos_seek(fd, 0, SEEK_END);
  if (end < 0) {
    log_message("%s", k.append_seek_error);
    vqos_close(fd);
    return ZNS_ERR_GENERAL;
  }
  /* A file whose last line has no line feed gets one first, so that the
  ** new entry does not run into that line. */
  char last = '\n';
  // For a file of 20 bytes this reads the byte at offset 19. If the read fails, the file is taken
  // to end in a line feed and no extra one is written.
  if (end > 0 && vqos_pread(fd, &last, 1, end - 1) != 1) last = '\n';
  int rc = ZNS_OK;
  if (last != '\n' && !write_all(fd, "\n")) rc = ZNS_ERR_GENERAL;
  for (const E* e = entries; e != nullptr && rc == ZNS_OK; e = e->next) {
    if (!write_all(fd, entry_line(e))) {
      log_message(k.append_write_error, e->id);
      rc = ZNS_ERR_GENERAL;
    } else {
      log_message(k.added, e->id);
    }
  }
  if (vqos_close(fd) != 0) rc = ZNS_ERR_GENERAL;
  return rc;
}

// Tests for a null manager first. The functions below call it before they touch the manager's lock
// or list.
bool security_off(const security_mgr* mgr) { return mgr == nullptr || mgr->authorization == 0; }

// The file's character for an access value; fill_account turns it back when listing.
char access_char(int access) { return access == ACCESS_ALLOW ? '1' : access == ACCESS_DENY ? '0' : 'x'; }

// Compares ids byte by byte, so case matters. With duplicate ids, which the reader accepts, the
// first in the list is the one that counts.
template <class E>
E* find_entry(E* list, const char* id) {
  for (; list != nullptr; list = list->next)
    if (strcmp(list->id, id) == 0) return list;
  return nullptr;
}

/* Sets the positions of one account's entry, making the entry when it has
** none. */
template <class E>
int set_perms(security_mgr* mgr, unsigned rid, const char* full_id, int count,
              sec_cmd_perm* const* perms) {
  const file_kind& k = list_of<E>::kind();
  log_message(k.setting, rid, full_id);
  /* Entries keep at most 32 characters of an id; a longer one is looked up
  ** by what its entry keeps, so that a second change finds the first. */
  char id[SEC_ID_SIZE];
  snprintf(id, sizeof id, "%s", full_id);
  if (security_off(mgr)) return ZNS_ERR_NOT_AVAILABLE;
  // Held until the function returns, file work included, so that other holders of this lock see
  // neither a half-made change nor a list that differs from the file being written.
  sec_hold hold(list_of<E>::lock(mgr), VQ_LOCK_EXCLUSIVE);
  E*& head = list_of<E>::head(mgr);
  if (E* e = find_entry(head, id)) {
    char saved[SEC_PERM_SIZE];
    // The entry is changed before the file is written, because rewrite_file writes from the list.
    // The old positions are kept to undo the change if that fails.
    memcpy(saved, e->perms, sizeof saved);
    // Positions not named in the request keep their value. If one is named twice, the later one
    // wins. The index is not checked here: set_permissions_check has done that.
    for (int i = 0; i < count; i++) e->perms[perms[i]->position] = access_char(perms[i]->access);
    int rc = rewrite_file<E>(mgr, rid);
    if (rc != ZNS_OK) {
      memcpy(e->perms, saved, sizeof saved);
      log_message(k.set_failed, rid);
    }
    return rc;
  }
  E* e = new_entry<E>(id, strlen(id));
  if (e == nullptr) {
    log_message("rid:%u; memory allocation failed", rid);
    return ZNS_ERR_NO_MEMORY;
  }
  for (int i = 0; i < count; i++) e->perms[perms[i]->position] = access_char(perms[i]->access);
  // A new entry goes to the file first and into the list only after that worked, so a failure
  // needs no more than freeing it. Its next is still null, so one line is written.
  int rc = append_file(mgr, e);
  if (rc != ZNS_OK) {
    free(e);
    log_message(k.set_failed, rid);
    return rc;
  }
  // Put in front of the list but at the end of the file, so the order changes at the next load.
  // This is harmless for lookups, as the id was not in the list before.
  e->next = head;
  head = e;
  return ZNS_OK;
}

template <class E>
int delete_perms(security_mgr* mgr, unsigned rid, const char* id) {
  const file_kind& k = list_of<E>::kind();
  log_message(k.deleting, rid, id);
  if (security_off(mgr)) return ZNS_ERR_NOT_AVAILABLE;
  sec_hold hold(list_of<E>::lock(mgr), VQ_LOCK_EXCLUSIVE);
  E*& head = list_of<E>::head(mgr);
  // Walks the links and not the entries, so that removing the first entry needs no special case.
  E** link = &head;
  while (*link != nullptr && strcmp((*link)->id, id) != 0) link = &(*link)->next;
  E* e = *link;
  if (e == nullptr) {
    log_message(k.no_permissions, rid);
    return ZNS_ERR_NO_ENTRY;
  }
  *link = e->next;
  // The entry is out of the list but not yet freed while the file is written without it, so it can
  // be put back if the writing fails.
  e->next = nullptr;
  int rc = rewrite_file<E>(mgr, rid);
  if (rc != ZNS_OK) {
    // Put back in front and not at its old place. Lookups still find the same entry, because it
    // was already the first one with its id.
    e->next = head;
    head = e;
    log_message(k.delete_failed, rid);
    return rc;
  }
  free(e);
  return ZNS_OK;
}

/* Fills one account record of a ListAccounts result; false when memory
** runs out (what was made is released). */
template <class E>
bool fill_account(const result_alloc* ra, const E* e, int type, sec_account_perms* out) {
  // The strings and arrays come from the result allocator, not from malloc, and must be released
  // through it.
  out->id = ra->duplicate(ra, e->id);
  out->type = type;
  out->count = SEC_PERM_COUNT;
  out->perms = static_cast<sec_cmd_perm*>(ra->allocate(ra, SEC_PERM_COUNT * sizeof(sec_cmd_perm)));
  bool ok = out->id != nullptr && out->perms != nullptr;
  for (int i = 0; ok && i < SEC_PERM_COUNT; i++) {
    sec_cmd_perm* p = &out->perms[i];
    p->description = ra->duplicate(ra, perm_bit_description(i));
    p->position = i;
    // The reverse of access_char; a character other than '0' or '1' reads as inherit.
    p->access = e->perms[i] == '0' ? ACCESS_DENY : e->perms[i] == '1' ? ACCESS_ALLOW : ACCESS_INHERIT;
    if (p->description == nullptr) {
      // Releases the descriptions made before the failed one: a failure at position 5 releases 0
      // to 4. The array and the id follow below.
      for (int j = 0; j < i; j++) ra->release(ra, out->perms[j].description);
      ok = false;
    }
  }
  if (!ok) {
    if (out->perms != nullptr) ra->release(ra, out->perms);
    if (out->id != nullptr) ra->release(ra, out->id);
    out->perms = nullptr;
    out->id = nullptr;
  }
  return ok;
}

// Relies on count covering just the accounts that are completely filled, so it also works on a
// half-built result.
void release_accounts(const result_alloc* ra, sec_list_accounts_resp* resp) {
  for (int i = 0; i < resp->count; i++) {
    sec_account_perms* a = &resp->accounts[i];
    for (int j = 0; j < a->count; j++) ra->release(ra, a->perms[j].description);
    ra->release(ra, a->perms);
    ra->release(ra, a->id);
  }
  if (resp->accounts != nullptr) ra->release(ra, resp->accounts);
  ra->release(ra, resp);
}

template <class E>
int list_perms(security_mgr* mgr, const result_alloc* ra, unsigned rid, const char* id,
               sec_list_accounts_resp** result) {
  const file_kind& k = list_of<E>::kind();
  const int type = list_of<E>::type;
  // A null id asks for all accounts of this kind.
  if (id != nullptr)
    log_message(k.list_one, rid, id);
  else
    log_message(k.list_all, rid);
  if (security_off(mgr)) return ZNS_ERR_NOT_AVAILABLE;
  // A shared lock is enough, as the list is only read. It must last until the copying is done,
  // since a delete frees entries.
  sec_hold hold(list_of<E>::lock(mgr), VQ_LOCK_SHARED);
  const E* head = list_of<E>::head(mgr);
  int count = 0;
  if (id != nullptr) {
    head = find_entry(const_cast<E*>(head), id);
    if (head == nullptr) {
      // An unknown id is an error, while an empty list without an id gives a valid result with a
      // count of 0 and no array.
      log_message("rid:%u; no permissions found", rid);
      return ZNS_ERR_NO_ENTRY;
    }
    count = 1;
  } else {
    if (head == nullptr) log_message("rid:%u; no permissions found", rid);
    for (const E* e = head; e != nullptr; e = e->next) count++;
  }
  auto* resp = static_cast<sec_list_accounts_resp*>(ra->allocate(ra, sizeof(sec_list_accounts_resp)));
  if (resp == nullptr) return ZNS_ERR_NO_MEMORY;
  resp->count = 0;
  resp->accounts = nullptr;
  if (count > 0) {
    resp->accounts =
        static_cast<sec_account_perms*>(ra->allocate(ra, (size_t)count * sizeof(sec_account_perms)));
    if (resp->accounts == nullptr) {
      release_accounts(ra, resp);
      return ZNS_ERR_NO_MEMORY;
    }
    const E* e = head;
    for (int i = 0; i < count; i++, e = e->next) {
      if (!fill_account(ra, e, type, &resp->accounts[i])) {
        release_accounts(ra, resp);
        return ZNS_ERR_NO_MEMORY;
      }
      // Raised after each filled account, so if the third one fails, count is 2 and
      // release_accounts frees those two. The failed one has already released its own parts.
      resp->count = i + 1;
    }
  }
  log_message(k.returning, rid, resp->count);
  *result = resp;
  return ZNS_OK;
}

/* The checks shared by SetPermissions and DeleteAccount; 0 or -20. */
int account_check(const void* req, const sec_account* account) {
  // Each test depends on the ones before it, so their order matters: the id's first character is
  // read only once the account and the id are known not to be null.
  const char* why = nullptr;
  if (req == nullptr) why = "NULL request struct";
  else if (account == nullptr) why = "NULL account";
  else if (account->id == nullptr) why = "NULL account id";
  else if (account->id[0] == '\0') why = "account id is an empty string";
  else if (account->type < ACCOUNT_USER || account->type > ACCOUNT_GROUP) why = "invalid account type";
  if (why == nullptr) return ZNS_OK;
  log_message("%s", why);
  return ZNS_ERR_BAD_REQUEST;
}

// Checks the whole request before anything is changed, so one bad position cannot leave an entry
// partly updated. set_perms uses the positions as array indexes and depends on the range check
// here.
int set_permissions_check(const sec_set_perms_req* req) {
  int rc = account_check(req, req != nullptr ? req->account : nullptr);
  if (rc != ZNS_OK) return rc;
  if (req->count <= 0 || req->count > SEC_PERM_COUNT) {
    log_message("invalid number of permissions");
    return ZNS_ERR_BAD_REQUEST;
  }
  // Counts from 1 for the messages; the array itself starts at 0.
  for (int k = 1; k <= req->count; k++) {
    const sec_cmd_perm* p = req->perms != nullptr ? req->perms[k - 1] : nullptr;
    if (p == nullptr) {
      log_message("NULL permission bit %d pointer", k);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (p->position < 0 || p->position >= SEC_PERM_COUNT) {
      log_message("invalid permission bit %d type", k);
      return ZNS_ERR_BAD_REQUEST;
    }
    if (p->access < ACCESS_ALLOW || p->access > ACCESS_INHERIT) {
      log_message("invalid permission bit %d value", k);
      return ZNS_ERR_BAD_REQUEST;
    }
  }
  return ZNS_OK;
}

/* The result text "success" through the allocator; 0 or -2. */
int success_text(const result_alloc* ra, char** result) {
  // A copy is made so that the caller can release the result through the same allocator as other
  // results.
  char* text = ra->duplicate(ra, "success");
  if (text == nullptr) return ZNS_ERR_NO_MEMORY;
  *result = text;
  return ZNS_OK;
}

}  // namespace

// Returns the position in the 16-character permission string that governs a command, or -1 when
// none does. Positions come in four groups of four: execute 0 to 3, post 4 to 7, delete 8 to 11,
// list 12 to 15.
extern "C" int sec_perm_bit(int command, int kind) {
  switch (command) {
    // These run commands fix the object kind by themselves, so the kind argument is ignored for
    // them.
    case CMD_RUN_DATA_SVC_WSDL:
    case CMD_DATA_SVC_VARIABLES:
    case CMD_RUN_DATA_SVC:
    case CMD_DATA_SVC_PARAMS:
    case CMD_PRELOAD_SVC:
    case CMD_UNLOAD_SVC:
      return 0;
    case CMD_RUN_PROC_SVC_WSDL:
    case CMD_RUN_PROC_SVC:
      return 1;
    case CMD_RUN_BATCH_JOB:
      return 2;
    case CMD_RUN_PROFILE_JOB:
      return 3;
    default:
      break;
  }
  /* The four object kinds that carry permissions, in position order. */
  int index = kind == OBJ_TOLVSERVICE ? 0 : kind == OBJ_PROCSERVICE ? 1 : kind == OBJ_TOLVERN ? 2
            : kind == OBJ_REPOSOBJECT ? 3 : -1;
  if (index < 0) return -1;
  switch (command) {
    // Fetching an object's file needs the execute position of its kind, as there is no separate
    // one for reading.
    case CMD_GET_OBJECT_FILE:
      return index;
    case CMD_GENERATE_WSDL:
      // OBJ_REPOSOBJECT has index 3 and gets no position for this command.
      return index < 3 ? index : -1;
    case CMD_POST_OBJECT:
      // For OBJ_PROCSERVICE this gives 4 + 1 = 5, "Post Real-Time Process Service".
      return 4 + index;
    case CMD_DELETE_OBJECT:
      return 8 + index;
    case CMD_LIST_OBJECTS:
    case CMD_LOADED_OBJECTS:
    // Reading and setting an ACL share the list position: for OBJ_TOLVERN it is 12 + 2 = 14, "List
    // Batch Jobs".
    case CMD_GET_ACL:
    case CMD_SET_ACL:
      return 12 + index;
    default:
      return -1;
  }
}

// The order of the texts must match the positions that sec_perm_bit returns. The strings are
// static and must not be freed; a position out of range gives null.
extern "C" const char* perm_bit_description(int position) {
  static const char* const k_descriptions[SEC_PERM_COUNT] = {
      "Execute Real-Time Data Service",   "Execute Real-Time Process Service",
      "Execute Batch Job",                "Execute Profile Job",
      "Post Real-Time Data Service",      "Post Real-Time Process Service",
      "Post Batch Job",                   "Post Profile Job",
      "Delete Real-Time Data Service",    "Delete Real-Time Process Service",
      "Delete Batch Job",                 "Delete Profile Job",
      "List Real-Time Data Services",     "List Real-Time Process Services",
      "List Batch Jobs",                  "List Profile Jobs"};
  return position >= 0 && position < SEC_PERM_COUNT ? k_descriptions[position] : nullptr;
}

// The entry type, and with it the set of messages, follows from the type of the list argument.
extern "C" int sec_parse_users(const char* text, size_t size, auth_user** list) {
  return parse_lines(text, size, list);
}
extern "C" int sec_parse_groups(const char* text, size_t size, group_entry** list) {
  return parse_lines(text, size, list);
}
extern "C" int sec_load_users(security_mgr* mgr, auth_user** list) { return load_file(mgr, list); }
extern "C" int sec_load_groups(security_mgr* mgr, group_entry** list) { return load_file(mgr, list); }
extern "C" void sec_free_users(auth_user* list) { free_list(list); }
extern "C" void sec_free_groups(group_entry* list) { free_list(list); }
// Takes no lock; the caller must hold the users lock, as set_perms and delete_perms do for their
// list.
extern "C" int sec_write_users(security_mgr* mgr, unsigned rid) { return rewrite_file<auth_user>(mgr, rid); }
extern "C" int sec_write_groups(security_mgr* mgr, unsigned rid) {
  return rewrite_file<group_entry>(mgr, rid);
}
// Writes to the file only. Adding the entries to the manager's list is up to the caller.
extern "C" int sec_append_users(security_mgr* mgr, const auth_user* entries) {
  return append_file(mgr, entries);
}
extern "C" int sec_append_groups(security_mgr* mgr, const group_entry* entries) {
  return append_file(mgr, entries);
}

// Creates an empty file with a unique name and returns that name. The caller owns both: it frees
// the string and renames or deletes the file.
extern "C" int make_temp_file(const char* dir, const char* name, char** path) {
  *path = nullptr;
  // Drops everything up to the last backslash of the name, so a Windows-style path leaves its
  // final part.
  const char* base = strrchr(name, '\\');
  base = base != nullptr ? base + 1 : name;
  // The directory is joined as it stands, so it must end in a separator for the file to land
  // inside it. mkstemp replaces the six X characters in this string, which is why it is copied
  // afterwards.
  std::string pattern = std::string(dir) + base + "XXXXXX";
  int fd = mkstemp(&pattern[0]); /* mode 0600 */
  if (fd < 0) {
    log_message("fio_tmpfile err: %d", errno);
    return ZNS_ERR_TEMP_FILE;
  }
  vqos_close(fd);
  *path = strdup(pattern.c_str());
  if (*path == nullptr) {
    log_message("failed to strdup %s", pattern.c_str());
    // Without the returned name the caller could not find the file, so it is deleted here.
    vqos_unlink(pattern.c_str());
    return ZNS_ERR_NO_MEMORY;
  }
  return ZNS_OK;
}

extern "C" int sec_set_permissions(security_mgr* mgr, const result_alloc* ra, auth_user* user,
                                   unsigned rid, const sec_set_perms_req* req, char** result) {
  // A malformed request is turned down before access is checked, so it gets the same answer
  // whatever rights the user has.
  int rc = set_permissions_check(req);
  if (rc != ZNS_OK) return rc;
  if (!sec_check_access(mgr, user, CMD_SET_PERMISSIONS, SEC_KIND_NONE, nullptr, nullptr, rid))
    return ZNS_ERR_DENIED;
  const char* id = req->account->id;
  /* An entry for an id the authentication server does not know (an account
  ** name given in its place, say) would never apply. */
  int kind = mgr != nullptr && mgr->authorization ? sec_account_kind(mgr, user, id) : SEC_ACCOUNT_UNCHECKED;
  if (kind == SEC_ACCOUNT_LOOKUP_FAILED) return ZNS_ERR_GENERAL;
  if (kind == SEC_ACCOUNT_UNKNOWN) {
    log_message("rid:%u; no account has the id '%s'", rid, id);
    return ZNS_ERR_BAD_REQUEST;
  }
  // The type in the request must agree with what the lookup found, or a user's id could end up in
  // the groups file.
  if (kind != SEC_ACCOUNT_UNCHECKED && kind != (req->account->type == ACCOUNT_GROUP ? SEC_ACCOUNT_GROUP : SEC_ACCOUNT_USER)) {
    log_message("rid:%u; account id '%s' is not a %s", rid, id, req->account->type == ACCOUNT_GROUP ? "group" : "user");
    return ZNS_ERR_BAD_REQUEST;
  }
  // For a group, the positions go into the groups file here and then into the users file below,
  // under the same id.
  if (req->account->type == ACCOUNT_GROUP) {
    rc = set_perms<group_entry>(mgr, rid, id, req->count, req->perms);
    if (rc != ZNS_OK) return rc;
  }
  rc = set_perms<auth_user>(mgr, rid, id, req->count, req->perms);
  if (rc != ZNS_OK) return rc;
  return success_text(ra, result);
}

extern "C" int sec_list_accounts(security_mgr* mgr, const result_alloc* ra, auth_user* user,
                                 unsigned rid, const sec_list_accounts_req* req,
                                 sec_list_accounts_resp** result) {
  if (req == nullptr) {
    log_message("NULL request struct");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (req->type < ACCOUNT_USER || req->type > ACCOUNT_GROUP) {
    log_message("invalid account type %d", req->type);
    return ZNS_ERR_BAD_REQUEST;
  }
  if (req->id != nullptr && req->id[0] == '\0') {
    log_message("invalid account ID (empty string)");
    return ZNS_ERR_BAD_REQUEST;
  }
  if (!sec_check_access(mgr, user, CMD_LIST_ACCOUNTS, SEC_KIND_NONE, nullptr, nullptr, rid))
    return ZNS_ERR_DENIED;
  // The type picks one list; a result never mixes users and groups.
  if (req->type == ACCOUNT_GROUP) return list_perms<group_entry>(mgr, ra, rid, req->id, result);
  return list_perms<auth_user>(mgr, ra, rid, req->id, result);
}

extern "C" int sec_delete_account(security_mgr* mgr, const result_alloc* ra, auth_user* user,
                                  unsigned rid, const sec_delete_account_req* req, char** result) {
  int rc = account_check(req, req != nullptr ? req->account : nullptr);
  if (rc != ZNS_OK) return rc;
  if (!sec_check_access(mgr, user, CMD_DELETE_ACCOUNT, SEC_KIND_NONE, nullptr, nullptr, rid))
    return ZNS_ERR_DENIED;
  const char* id = req->account->id;
  if (req->account->type == ACCOUNT_GROUP) {
    rc = delete_perms<group_entry>(mgr, rid, id);
    if (rc != ZNS_OK) return rc;
    rc = delete_perms<auth_user>(mgr, rid, id);
    // SetPermissions also writes a users entry for a group, so that one is removed as well. A
    // group from a file may have none, so its absence is not an error here, while a missing group
    // entry above is.
    if (rc != ZNS_OK && rc != ZNS_ERR_NO_ENTRY) return rc;
  } else {
    rc = delete_perms<auth_user>(mgr, rid, id);
    if (rc != ZNS_OK) return rc;
  }
  return success_text(ra, result);
}
