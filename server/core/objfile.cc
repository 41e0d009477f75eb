/*
** PostObject, GetObjFile and DeleteObject (objfile.h): the common checks of
** the three back ends, the file routines over the store directories, and
** the profile jobs of the default repository. Object names keep '\' between their
** directories; zns_store_path makes the local path and keeps it inside its
** store. Files are written with create-and-truncate and read in one read of
** their size, neither through a symbolic link.
*/
#include "objfile.h"

#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <string>

#include "acl.h"
#include "front_config.h"
#include "ipaccess.h"
#include "names.h"
#include "security.h"
#include "sysfileio.h"
#include "wsdl_cache.h"
#include "zns_backend.h"
#include "zns_path.h"

namespace {

// Deletes, reads and creates stored objects by one pattern: each handler clears the call, runs
// common_checks, gets a normalised name from granted_name once access is granted, and passes it to
// a file routine. That routine works on a store directory or, for OBJ_REPOS_OBJECT, on the default
// repository under its lock. The file routines do no access check of their own, so the handler's
// order has to stay. They return codes and may set a specific fault; the handler adds a general
// one only while cx->error is 0, then the status of a REST request. A posted job also gets an
// access list and, on request, a WSDL, and is deleted again if either step fails.
enum class op { remove, read, post };

/* Command ids of the access check. */
enum { CMD_POST = 2, CMD_DELETE = 3, CMD_GET_FILE = 12 };

/* A fault with the HTTP status of a REST request (0: the fault alone). */
int fault(call_ctx* cx, bool sender, const char* text, int rest_status,
          const char* detail = nullptr) {
  // The sender is blamed when the request itself is wrong, the receiver when the server could not
  // do its part.
  if (sender)
    call_sender_fault(cx, text, detail);
  else
    call_receiver_fault(cx, text, detail);
  // The status follows the fault and is set for REST requests only; a rest_status of 0 leaves a
  // REST caller with the fault alone.
  if (rest_status != 0 && cx->rest) call_status(cx, rest_status);
  return cx->error;
}

/* The log line of an object by kind, or null for a kind the operation
** does not serve. */
const char* kind_format(op o, int kind) {
  // The formats for a post take one more argument than the others, the text "replace " or ""
  // before the kind, as in "rid:7; replace batch job: x.djf". common_checks passes the arguments
  // by the same test on op, so both places must change together.
  if (o == op::post) {
    switch (kind) {
      case OBJ_DATA_SVC: return "rid:%u; %sdata service: %s";
      case OBJ_BATCH_JOB: return "rid:%u; %sbatch job: %s";
      case OBJ_PROC_SVC: return "rid:%u; %sproc service: %s";
      case OBJ_REPOS_OBJECT: return "rid:%u; %sprofile job: %s";
      case OBJ_REPOS: return "rid:%u; %sREPOS file: %s";
      case OBJ_DSN: return "rid:%u; %sDSN file: %s";
      case OBJ_DSN_SAVED_CONN: return "rid:%u; %sSaved Connection file: %s";
      case OBJ_MACROS: return "rid:%u; %smacros file: %s";
      case OBJ_LOG: return "rid:%u; %slog file: %s";
      default: return nullptr;
    }
  }
  switch (kind) {
    case OBJ_DATA_SVC: return "rid:%u; data service: %s";
    case OBJ_BATCH_JOB: return "rid:%u; batch job: %s";
    case OBJ_PROC_SVC: return "rid:%u; proc service: %s";
    case OBJ_REPOS_OBJECT: return "rid:%u; profile job: %s";
    case OBJ_REPOS: return "rid:%u; REPOS file: %s";
    case OBJ_DSN: return "rid:%u; DSN file: %s";
    case OBJ_DSN_SAVED_CONN: return "rid:%u; Saved Connections file: %s";
    case OBJ_MACROS: return "rid:%u; macros file: %s";
    case OBJ_LOG: return "rid:%u; log file: %s";
    // A WSDL can only be read by its own kind. For a delete or a post the null makes common_checks
    // refuse the kind as unsupported.
    case OBJ_DATA_SVC_WSDL: return o == op::read ? "rid:%u; data service WSDL: %s" : nullptr;
    case OBJ_PROC_SVC_WSDL: return o == op::read ? "rid:%u; proc service WSDL: %s" : nullptr;
    default: return nullptr;
  }
}

/* The kind under which the access of an object is checked. */
int access_kind(int kind) {
  // A WSDL has no access rules of its own here: whoever may get the service's file may get its
  // WSDL.
  if (kind == OBJ_DATA_SVC_WSDL) return OBJ_DATA_SVC;
  if (kind == OBJ_PROC_SVC_WSDL) return OBJ_PROC_SVC;
  return kind;
}

// These kinds get an access list when posted; deleting one also removes its access list, its WSDL
// and the directories left empty.
bool is_job_kind(int kind) {
  return kind == OBJ_DATA_SVC || kind == OBJ_BATCH_JOB || kind == OBJ_PROC_SVC;
}

/* The common checks of the three handlers: 0 when the request may go on, else
** the engine's error with the fault (or status) set. */
int common_checks(call_ctx* cx, op o, const job_object* object, int replace) {
  unsigned rid = cx->rid;
  zns_core* core = cx->core;
  // Reads are not subject to the address check. A null core refuses a post or delete here, while a
  // read with a null core goes on to the last test of this function.
  if (o != op::read) {
    if (core == nullptr || !ip_access_allowed(&core->ipacc, cx->client_addr, IPACC_POST_DELETE)) {
      log_message("rid:%u; IP access denied", rid);
      return fault(cx, true, "IP Access Denied", 403);
    }
  }
  if (object == nullptr) {
    log_message("rid:%u; NULL object struct", rid);
    return fault(cx, true, o == op::post ? "No Object in Request" : "No Object in SOAP Request", 0);
  }
  const char* name = object->objectName;
  if (name == nullptr || name[0] == '\0') {
    log_message("rid:%u; empty object name", rid);
    return fault(cx, true, "Empty Object Name in Request", 400);
  }
  // A name of exactly ZNS_PATH_SIZE characters is refused too, as the terminating zero would no
  // longer fit a path buffer.
  if (strlen(name) >= ZNS_PATH_SIZE) {
    log_message(o == op::remove ? "rid:%u; object name too long" : "rid:%u; job name too long", rid);
    return fault(cx, true, "Job Name Too Long", 413);
  }
  int kind = object->objectType;
  const char* format = kind_format(o, kind);
  // The format lookup doubles as the list of supported kinds, so a new kind needs its line in
  // kind_format before any handler accepts it.
  if (format == nullptr) {
    if (o == op::post)
      log_message("rid:%u; %sunsupported object type: %d", rid, replace == 1 ? "replace " : "", kind);
    else
      log_message("rid:%u; unsupported object type: %d", rid, kind);
    return fault(cx, true, "Unsupported Object Type in SOAP Request", 0);
  }
  if (o == op::post)
    log_message(format, rid, replace == 1 ? "replace " : "", name);
  else
    log_message(format, rid, name);
  // The name is tested as it was sent, before granted_name normalises it. "..\x.ddf" is refused
  // here, whereas normalize_path would turn it into ".x.ddf" and the ".." would no longer be seen.
  if (!is_valid_object_name(name)) {
    log_message("rid:%u; invalid object name: %s", rid, name);
    return fault(cx, true, "Invalid Object Name", 404);
  }
  // Only a read can get here with a null core. After a result of 0 the handlers may therefore use
  // cx->core and the object without testing them.
  if (core == nullptr) return fault(cx, false, "Internal Server Error", 500);
  return 0;
}

/* The last steps before a handler's work: the object's name normalised
** (a copy in the connection's memory) and the access check for command.
** The name, or null with *rc the engine's error. */
char* granted_name(call_ctx* cx, const job_object* object, int command, int* rc) {
  // normalize_path works in place, so it gets a copy and the request's own name stays as it was
  // sent.
  char* name = call_strdup(cx, object->objectName);
  if (name == nullptr) {
    *rc = fault(cx, false, "Out Of Memory", 500);
    return nullptr;
  }
  // Normalising comes before the access check so that the check and the file routines see one
  // spelling: "a//b.ddf" and "a/b.ddf" both become "a\b.ddf".
  normalize_path(name);
  if (!sec_check_access(cx->core->security, call_user(cx), command, access_kind(object->objectType),
                        name, nullptr, cx->rid)) {
    *rc = call_status(cx, 403);
    // The refusal carries no fault text from here; *rc holds what call_status returned, and the
    // handler returns it unchanged.
    return nullptr;
  }
  return name;
}

void finished(unsigned rid) { log_message("<<<<< rid:%u; finished processing request", rid); }

/* A text of the file library's codes for the log. */
const char* fio_text(int code) {
  switch (code) {
    case NP_FIO_NOTFOUND: return "the file does not exist";
    case NP_FIO_ACCESS: return "access denied";
    case NP_FIO_NOPATH: return "a directory of the path does not exist";
    case NP_FIO_NOMEM: return "out of memory";
    case NP_FIO_IO: return "input/output error";
    case NP_FIO_INUSE: return "the file is in use";
    case NP_FIO_READ: return "read failure";
    case NP_FIO_WRITE: return "write failure";
    case NP_FIO_EXISTS: return "the file exists already";
    case NP_FIO_BADNAME: return "bad file name";
    default: return "file error";
  }
}

/* The full path of an object of a file kind: 0, -1 when it does not fit,
** -2 (logged) when it leads out of its store through a symbolic link. */
int object_path(unsigned rid, const zns_core* core, int kind, const char* name,
                char (&path)[ZNS_PATH_SIZE]) {
  const char* dir = obj_store_dir(core, kind);
  // A kind without a store directory gives the same -1 as a path that does not fit, so callers
  // need only tell -2 from other failures.
  if (dir == nullptr) return -1;
  int rc = zns_store_path(path, sizeof path, dir, name);
  if (rc == -2) log_message("rid:%u; path leads out of its store: %s", rid, path);
  return rc;
}

/* The last component of a '\'-separated name. */
const char* last_component(const char* name) {
  // Only '\' separates here, so the name must be normalised already: "d1\d2\x.ddf" gives "x.ddf",
  // and a name without '\' is returned whole.
  const char* cut = strrchr(name, '\\');
  return cut != nullptr ? cut + 1 : name;
}

/* An object name in the repository's '/'-separated form. */
std::string repos_name(const char* name) {
  // The slashes are changed in a copy because the caller goes on using the '\' form, for example
  // for its log lines.
  std::string s(name);
  path_to_slashes(s.data());
  return s;
}

/* The repository lock of the server core around one repository call. */
template <typename Fn>
int under_repos_lock(zns_core* core, Fn fn) {
  // The lock is optional: without a core or a lock the call simply runs. The result is kept across
  // the unlock, so fn's own cleanup, such as releasing the handle, happens while the lock is still
  // held.
  if (core != nullptr && core->repos_lock != nullptr) apr_thread_mutex_lock(core->repos_lock);
  int rc = fn();
  if (core != nullptr && core->repos_lock != nullptr) apr_thread_mutex_unlock(core->repos_lock);
  return rc;
}

}  // namespace

// The directory belongs to the core and is not to be freed. Null is returned for OBJ_REPOS_OBJECT
// and the two WSDL kinds, which the file routines handle before they ask for a path.
const char* obj_store_dir(const zns_core* core, int kind) {
  if (core == nullptr) return nullptr;
  switch (kind) {
    case OBJ_DATA_SVC: return core->data_svc_dir;
    case OBJ_BATCH_JOB: return core->batch_jobs_dir;
    case OBJ_PROC_SVC: return core->proc_svc_dir;
    case OBJ_REPOS: return core->repos_dir;
    case OBJ_DSN: return core->dsn_dir;
    case OBJ_DSN_SAVED_CONN: return core->saved_conns_dir;
    case OBJ_MACROS: return core->macros_dir;
    case OBJ_LOG: return core->job_logs_dir;
    default: return nullptr;
  }
}

// Returns 0 or the engine's error; the codes of obj_delete_file stay inside and only choose the
// fault and the status.
int obj_delete_object(call_ctx* cx, job_object* object) {
  call_clear(cx);
  unsigned rid = cx->rid;
  int rc = common_checks(cx, op::remove, object, 0);
  if (rc != 0) return rc;
  int kind = object->objectType;
  char* name = granted_name(cx, object, CMD_DELETE, &rc);
  if (name == nullptr) return rc;
  rc = obj_delete_file(cx, kind, name);
  finished(rid);
  if (rc != 0) {
    // obj_delete_file may have set "Object Not Found" or "Job Name Too Long" already; the general
    // text must not replace it.
    if (!cx->error) call_receiver_fault(cx, "Failed To Delete Object", nullptr);
    if (cx->rest) call_status(cx, rc == OBJ_ERR_NOT_FOUND ? 404 : 500);
    return cx->error;
  }
  return 0;
}

// On success *data and *size are set by obj_read_file; on failure the caller gets the engine's
// error and should not use them.
int obj_get_file(call_ctx* cx, job_object* object, obj_wsdl_text_fn wsdl_text, unsigned char** data,
                 int* size) {
  call_clear(cx);
  unsigned rid = cx->rid;
  int rc = common_checks(cx, op::read, object, 0);
  if (rc != 0) return rc;
  int kind = object->objectType;
  char* name = granted_name(cx, object, CMD_GET_FILE, &rc);
  if (name == nullptr) return rc;
  rc = obj_read_file(cx, kind, name, wsdl_text, data, size);
  finished(rid);
  if (rc == 0) return 0;
  // A WSDL callback may have set its own fault, which is kept. Otherwise the code picks the text,
  // and only a missing object counts as the sender's mistake.
  if (!cx->error) {
    switch (rc) {
      case ZNS_ERR_NO_MEMORY: call_receiver_fault(cx, "Out Of Memory", nullptr); break;
      case OBJ_ERR_NOT_FOUND: call_sender_fault(cx, "Object Not Found", nullptr); break;
      case OBJ_ERR_EMPTY_FILE: call_receiver_fault(cx, "Empty File", nullptr); break;
      default: call_receiver_fault(cx, "Failed To Get Object", nullptr); break;
    }
  }
  // An empty file answers 500 like the other failures; 404 is kept for an object that was not
  // found.
  if (cx->rest) call_status(cx, rc == OBJ_ERR_NOT_FOUND ? 404 : 500);
  return cx->error;
}

int obj_post_object(call_ctx* cx, obj_post_request* request) {
  call_clear(cx);
  unsigned rid = cx->rid;
  // A null request becomes a null object, which common_checks refuses, so request can be used
  // freely after that call.
  job_object* object = request != nullptr ? request->object : nullptr;
  // Only the value 1 means replace; a missing field counts as 0.
  int replace = request != nullptr && request->replace != nullptr ? *request->replace : 0;
  int rc = common_checks(cx, op::post, object, replace);
  if (rc != 0) return rc;
  int kind = object->objectType;
  // The size is a signed int that is later cast to size_t, so zero and negative values must end
  // here.
  if (request->data == nullptr || request->size <= 0) {
    log_message("rid:%u; no object file was attached", rid);
    return fault(cx, true, "No Object File in Request", 400);
  }
  const soap_config* cfg = cx->core->front_config;
  bool gen_wsdl = request->genWsdl != nullptr && *request->genWsdl == 1;
  // The WSDL option is checked against the kind and the configuration before anything is written,
  // so these refusals leave nothing to undo.
  if (gen_wsdl) {
    if (kind != OBJ_DATA_SVC && kind != OBJ_PROC_SVC) {
      log_message("rid:%u; invalid object type %d with WSDL generate option", rid, kind);
      return fault(cx, true, "WSDL Generation For Object Not Allowed", 0);
    }
    if (cfg == nullptr || cfg->wsdl_gen == 0) {
      log_message("rid:%u; WSDL generation not allowed", rid);
      return fault(cx, true, "WSDL Generation Not Allowed", 0);
    }
  }
  char* name = granted_name(cx, object, CMD_POST, &rc);
  if (name == nullptr) return rc;
  // obj_write_file takes the name from the request's object, so the normalised copy has to be put
  // there first. Otherwise the file could be written under another spelling than the one the
  // access check saw.
  object->objectName = name;
  rc = obj_write_file(cx, request);
  if (rc == ZNS_ERR_DENIED) {
    /* a name that leads out of the store through a link: refused as the
    ** access checks refuse */
    finished(rid);
    return call_status(cx, 403);
  }
  if (rc != 0) {
    if (!cx->error) call_receiver_fault(cx, "Failed To Create Object", nullptr);
    if (cx->rest) call_status(cx, rc == OBJ_ERR_EXISTS ? 409 : 500);
    finished(rid);
    return cx->error;
  }
  // The access list is made once the file exists, under the same normalised name. Kinds that are
  // not jobs skip it by the short circuit.
  if (is_job_kind(kind) && sec_acl_create(cx->core->security, call_user(cx), name, kind, replace == 1) != 0) {
    log_message("rid:%u; failed to create ACL; deleting job", rid);
    // A job must not stay in the store without its access list, so the post is undone as a whole.
    obj_delete_file(cx, kind, name);
    if (!cx->error) call_receiver_fault(cx, "Failed To Create ACL", nullptr);
    if (cx->rest) call_status(cx, 500);
    finished(rid);
    return cx->error;
  }
  // Only data and process services come this far with gen_wsdl set. Both are job kinds, so the
  // delete below also takes back the access list made just before.
  if (gen_wsdl && (rc = wsdl_generate(cx, kind, name)) != 0) {
    log_message("rid:%u; failed to generate WSDL; deleting job", rid);
    // The error of the WSDL generation is set aside while the job is deleted and then put back, so
    // the handler returns that error and not one from the cleanup.
    int keep = cx->error;
    cx->error = 0;
    obj_delete_file(cx, kind, name);
    cx->error = keep;
    if (!cx->error) call_receiver_fault(cx, "Failed To Generate WSDL", nullptr);
    if (cx->rest) call_status(cx, 500);
    finished(rid);
    return cx->error;
  }
  finished(rid);
  return 0;
}

// Works on a normalised name whose access has been checked. It serves both the delete request and
// the undoing of a failed post.
int obj_delete_file(call_ctx* cx, int kind, const char* name) {
  zns_core* core = cx->core;
  unsigned rid = cx->rid;
  if (kind == OBJ_REPOS_OBJECT)
    return under_repos_lock(core, [&] { return repos_object_delete(rid, name); });
  char path[ZNS_PATH_SIZE];
  int where = object_path(rid, core, kind, name, path);
  // To the client a name that leads out of the store looks like a missing file; only the log tells
  // them apart.
  if (where == -2) {
    call_sender_fault(cx, "Object Not Found", nullptr);
    return OBJ_ERR_NOT_FOUND;
  }
  if (where != 0) {
    call_sender_fault(cx, "Job Name Too Long", nullptr);
    return ZNS_ERR_GENERAL;
  }
  int rc = np_fio_delete(path);
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; failed to delete file: %s; err: %d", rid, path, rc);
    // Only a missing file gets its fault here, as it alone leads to 404. Other failures leave the
    // text to the caller.
    if (rc == NP_FIO_NOTFOUND) {
      call_sender_fault(cx, "Object Not Found", nullptr);
      return OBJ_ERR_NOT_FOUND;
    }
    return ZNS_ERR_GENERAL;
  }
  log_message("rid:%u; deleted file: %s", rid, path);
  // This cleanup starts only after the file is gone, and its outcome does not change the result.
  // The directories come last because any entry still in one of them keeps it.
  if (is_job_kind(kind)) {
    sec_acl_delete(core->security, name, kind);
    wsdl_remove(core, kind, name, nullptr, rid);
    obj_remove_empty_dirs(obj_store_dir(core, kind), path);
  }
  return 0;
}

// Climbs from the file's directory towards the store and removes each directory it finds empty.
// With the store "/s/jobs/" and the path "/s/jobs/a/b/x.djf" it tries "/s/jobs/a/b/", then
// "/s/jobs/a/", and stops at "/s/jobs/", whose length equals the store's. This relies on the store
// ending in '/'.
void obj_remove_empty_dirs(const char* store, const char* path) {
  if (store == nullptr || path == nullptr) return;
  std::string dir(path);
  size_t store_len = strlen(store);
  for (;;) {
    size_t cut = dir.rfind('/');
    if (cut == std::string::npos) return;
    dir.resize(cut + 1);
    /* the store itself, or anything above it, stays */
    if (dir.size() <= store_len || strncasecmp(dir.c_str(), store, store_len) != 0) return;
    np_dir* listing = nullptr;
    int rc = np_dir_open(dir.c_str(), &listing);
    if (rc != NP_FIO_OK) {
      log_message("can't open directory: %s; err: %d", dir.c_str(), rc);
      return;
    }
    char entry[ZNS_PATH_SIZE];
    // One entry is enough to decide. An entry reported as NP_FIO_BADNAME still exists, so the
    // directory is not empty; NP_FIO_NOTFOUND on the first call means there is none.
    rc = np_dir_next(listing, entry, sizeof entry, nullptr);
    np_dir_close(listing);
    if (rc == NP_FIO_OK || rc == NP_FIO_BADNAME) return; /* not empty */
    if (rc != NP_FIO_NOTFOUND) {
      log_message("dir_next() on %s failed with: %d", dir.c_str(), rc);
      return;
    }
    // Without the final '/' the next rfind finds the parent's separator; left in place, it would
    // cut to the same directory again.
    dir.pop_back();
    rc = np_dir_remove(dir.c_str());
    if (rc != NP_FIO_OK) {
      log_message("failed to delete dir: %s;  err: %d", dir.c_str(), rc);
      return;
    }
    log_message("deleted empty subdir: %s", dir.c_str());
  }
}

int obj_read_file(call_ctx* cx, int kind, const char* name, obj_wsdl_text_fn wsdl_text,
                  unsigned char** out, int* out_size) {
  unsigned rid = cx->rid;
  zns_core* core = cx->core;
  // The text of a WSDL comes from the callback, which is given the service's kind and not the
  // WSDL's. Its size leaves out the terminating zero, and a null text counts as size 0.
  if (kind == OBJ_DATA_SVC_WSDL || kind == OBJ_PROC_SVC_WSDL) {
    if (wsdl_text == nullptr) return ZNS_ERR_GENERAL;
    char* text = nullptr;
    int rc = wsdl_text(cx, access_kind(kind), name, &text);
    if (rc != 0) return rc;
    *out = reinterpret_cast<unsigned char*>(text);
    *out_size = text != nullptr ? static_cast<int>(strlen(text)) : 0;
    return 0;
  }
  if (kind == OBJ_REPOS_OBJECT)
    return under_repos_lock(core, [&] { return repos_object_read(cx, name, out, out_size); });
  char path[ZNS_PATH_SIZE];
  int where = object_path(rid, core, kind, name, path);
  // No fault is set here; obj_get_file turns the code into "Object Not Found" and, for REST, 404.
  if (where == -2) return OBJ_ERR_NOT_FOUND;
  if (where != 0) {
    log_message("rid:%u; job name too long %s", rid, name);
    return ZNS_ERR_GENERAL;
  }
  np_fio_statbuf st{};
  int rc = np_fio_stat(path, &st);
  // Any failure of stat, a denied access included, is reported as not found; the log line keeps
  // the real reason.
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; failed to stat file: %s; err: %d - %s", rid, path, rc, fio_text(rc));
    return OBJ_ERR_NOT_FOUND;
  }
  // Directories are let through whatever their size, so that they fail below as denied and not as
  // empty files.
  if (!st.is_dir && st.size == 0) {
    log_message("rid:%u; empty file: %s", rid, path);
    return OBJ_ERR_EMPTY_FILE;
  }
  // The size is handed out as an int, so a file of INT_MAX bytes or more is refused before it is
  // opened.
  if (st.size >= static_cast<uint64_t>(INT_MAX)) {
    log_message("rid:%u; soap_malloc for %dBs failed", rid, static_cast<int>(st.size));
    return ZNS_ERR_NO_MEMORY;
  }
  np_fio_file* file = nullptr;
  // A directory is never opened: setting the code sends it through the same log line and return as
  // a failed open, with file still null.
  if (st.is_dir) {
    rc = NP_FIO_ACCESS; /* a directory is not an object file */
  } else {
    rc = np_fio_open(path, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE | NP_FIO_MODE_NOFOLLOW, &file);
  }
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; failed to open file %s; err: %d - %s", rid, path, rc, fio_text(rc));
    return ZNS_ERR_GENERAL;
  }
  size_t size = static_cast<size_t>(st.size);
  unsigned char* data = static_cast<unsigned char*>(call_malloc(cx, size));
  if (data == nullptr) {
    np_fio_close(file);
    log_message("rid:%u; soap_malloc for %dBs failed", rid, static_cast<int>(size));
    return ZNS_ERR_NO_MEMORY;
  }
  size_t got = 0;
  rc = np_fio_read(file, data, size, &got);
  np_fio_close(file);
  // The size comes from the earlier stat, so a file that has shrunk since then gives fewer bytes
  // and fails here. The output parameters are set only after this test.
  if (rc != NP_FIO_OK || got != size) {
    log_message("rid:%u; failed to read file %s; read %d out of %dBs", rid, path,
                static_cast<int>(got), static_cast<int>(size));
    return ZNS_ERR_GENERAL;
  }
  *out = data;
  *out_size = static_cast<int>(size);
  log_message("rid:%u; sent file of size %d bytes", rid, static_cast<int>(size));
  return 0;
}

// Takes the name from request->object, where obj_post_object has put the normalised form, and
// relies on data and a positive size having been checked there.
int obj_write_file(call_ctx* cx, obj_post_request* request) {
  zns_core* core = cx->core;
  unsigned rid = cx->rid;
  const char* name = request->object->objectName;
  int kind = request->object->objectType;
  if (kind == OBJ_REPOS_OBJECT)
    return under_repos_lock(
        core, [&] { return repos_object_create(rid, name, request->data, request->size); });
  char path[ZNS_PATH_SIZE];
  int where = object_path(rid, core, kind, name, path);
  /* an entry of the store that is a link out of it is not written through */
  if (where == -2) return ZNS_ERR_DENIED;
  if (where != 0) {
    log_message("rid:%u; job name too long %s", rid, name);
    return ZNS_ERR_GENERAL;
  }
  /* A file named .acl or .wsdl would take the place of the directory that
  ** holds the access lists or job WSDLs of its neighbours; refused before
  ** the existence test, which such a directory would pass. */
  const char* last = last_component(name);
  // is_valid_object_name refuses such a name as a directory but accepts it as the last component,
  // as in "a\.acl", so it has to be caught here. The comparison ignores case, so ".Acl" is refused
  // too.
  if (strcasecmp(last, ".acl") == 0 || strcasecmp(last, ".wsdl") == 0) {
    log_message("rid:%u; file name is not allowed: %s", rid, name);
    return ZNS_ERR_GENERAL;
  }
  np_fio_statbuf st{};
  if (np_fio_stat(path, &st) == NP_FIO_OK) {
    log_message("rid:%u; file already exists: %s  (%lu bytes)", rid, path,
                static_cast<unsigned long>(st.size));
    // Without replace set to 1 an existing file stays untouched, and OBJ_ERR_EXISTS becomes status
    // 409 in the handler.
    if (request->replace == nullptr || *request->replace != 1) {
      call_sender_fault(cx, "File Already Exists", "1");
      return OBJ_ERR_EXISTS;
    }
  }
  // The search starts at the second character, so a leading '\' alone asks for no directory:
  // "\x.ddf" goes straight into the store, while "a\x.ddf" needs "a" to be made.
  if (strchr(name + 1, '\\') != nullptr) {
    std::string dir(path);
    // Keeps the path up to and including its last '/', so the file's own name is not made into a
    // directory.
    dir.resize(dir.rfind('/') + 1);
    int err = zns_make_dirs(dir.c_str());
    if (err != 0) {
      log_message("rid:%u; failed to create dir: %s", rid, dir.c_str());
      log_message("rid:%u; error: %d; %s", rid, err, strerror(err));
      return ZNS_ERR_GENERAL;
    }
  }
  np_fio_file* file = nullptr;
  // An existing file is emptied and written in place, which is why the replace test must come
  // before the open.
  const uint32_t mode =
      NP_FIO_MODE_WRITE | NP_FIO_MODE_CREATE | NP_FIO_MODE_TRUNCATE | NP_FIO_MODE_NOFOLLOW;
  int rc = np_fio_open(path, mode, &file);
  if (rc != NP_FIO_OK) {
    log_message("rid:%u; failed to create file: %s; %d", rid, path, rc);
    return ZNS_ERR_GENERAL;
  }
  size_t size = static_cast<size_t>(request->size);
  size_t written = 0;
  rc = np_fio_write(file, request->data, size, &written);
  // The file is closed whether or not the write worked, and the close must succeed too, since a
  // write error can show up only then.
  int closed = np_fio_close(file);
  if (rc == NP_FIO_OK && closed == NP_FIO_OK && written == size) {
    log_message("rid:%u; created file: %s  (%d bytes)", rid, path, static_cast<int>(size));
    return 0;
  }
  log_message("rid:%u; failed to write to file: %s; %d  (%d bytes)", rid, path, rc != 0 ? rc : closed,
              static_cast<int>(written));
  // A file written in part is removed so that later requests do not find a cut object under this
  // name.
  np_fio_delete(path);
  return ZNS_ERR_GENERAL;
}

// The caller holds the repository lock, as obj_delete_file does through under_repos_lock.
int repos_object_delete(unsigned rid, const char* name) {
  ra_repos* repos = get_default_repos_handle(rid);
  if (repos == nullptr) return ZNS_ERR_GENERAL;
  char err[1024] = "";
  std::string object = repos_name(name);
  int rc = ra_object_delete(repos, object.c_str(), OBJ_REPOS_TYPE, err, sizeof err);
  // The handle is given back before the result is looked at, so success and failure both release
  // it once. The error text is in the local buffer and can still be logged.
  ra_repos_release(repos);
  if (rc != 0) {
    log_message("rid:%u; failed to delete repos object: %s", rid, err);
    return ZNS_ERR_GENERAL;
  }
  return 0;
}

int repos_object_read(call_ctx* cx, const char* name, unsigned char** out, int* out_size) {
  unsigned rid = cx->rid;
  ra_repos* repos = get_default_repos_handle(rid);
  if (repos == nullptr) return ZNS_ERR_GENERAL;
  char err[1024] = "";
  char* content = nullptr;
  size_t size = 0;
  std::string object = repos_name(name);
  int rc = ra_object_read(repos, object.c_str(), OBJ_REPOS_TYPE, &content, &size, err, sizeof err);
  ra_repos_release(repos);
  if (rc != 0) {
    log_message("rid:%u; failed to get repos object: %s", rid, err);
    return ZNS_ERR_GENERAL;
  }
  // The content may be allocated even when its size is 0, so it is freed here as well; free does
  // nothing with null.
  if (content == nullptr || size == 0) {
    free(content);
    log_message("rid:%u; empty repos object file", rid);
    return OBJ_ERR_EMPTY_FILE;
  }
  // The library's buffer is copied into the call's memory so that it can be freed here. One byte
  // more holds a final zero that the reported size leaves out: 10 bytes of content take 11 and are
  // returned as 10.
  unsigned char* data = static_cast<unsigned char*>(call_malloc(cx, size + 1));
  if (data == nullptr) {
    free(content);
    log_message("rid:%u; soap_malloc for %dBs failed", rid, static_cast<int>(size + 1));
    return ZNS_ERR_NO_MEMORY;
  }
  memcpy(data, content, size);
  data[size] = 0;
  free(content);
  *out = data;
  *out_size = static_cast<int>(size);
  log_message("rid:%u; sent file of size %d bytes", rid, static_cast<int>(size));
  return 0;
}

// content_size must not be negative, since the cast to size_t would make it huge; obj_post_object
// lets only positive sizes through.
int repos_object_create(unsigned rid, const char* name, const unsigned char* content, int content_size) {
  ra_repos* repos = get_default_repos_handle(rid);
  if (repos == nullptr) return ZNS_ERR_GENERAL;
  char err[1024] = "";
  std::string object = repos_name(name);
  int rc = ra_object_create(repos, object.c_str(), OBJ_REPOS_TYPE, content,
                            static_cast<size_t>(content_size), err, sizeof err);
  ra_repos_release(repos);
  if (rc != 0) {
    log_message("rid:%u; failed to create repos object: %s", rid, err);
    return ZNS_ERR_GENERAL;
  }
  return 0;
}
