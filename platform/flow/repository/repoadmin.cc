/*
** Repository administration stand-in over SQLite (see repoadmin.h). Every
** value reaches SQL through bound parameters only.
*/
#include "repoadmin.h"
#include "repoassets.h"

#include <ctype.h>
#include <dirent.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>
#include <sys/stat.h>

#include "baseclass.h"
#include "cfgfile.h"
#include "dataaccess.h"
#include "repoadmin_internal.h"
#include "sqlitewrap.h"

#include <algorithm>
#include <string>
#include <vector>

// Handle on a directory of repository files, where each repository is one SQLite file with the
// suffix .vqrepo. It holds the directory's name and no open file, so it can be released while
// repositories opened through it are still in use.
struct ra_admin {
  std::string dir;
};

// One open repository. On the heap it owns db, and ra_repos_release closes both; some functions
// also put one on the stack just to reach prepare() or ra_repos_max_text, and those close db
// themselves.
struct ra_repos {
  SqlwDatabase* db = nullptr;
};

// Borrows the repository it was made from: releasing the access leaves repos open, so repos must
// outlive it.
struct ra_data_access {
  ra_repos* repos;
};

// Owns a statement together with its result rows. Both stay alive between calls so that the caller
// can step through the rows at its own pace.
struct ra_cursor {
  SqlwStatement* stmt = nullptr;
  SqlwCursor* rows = nullptr; /* the rows of stmt */
};

namespace {

// Formats a message into the caller's buffer, cutting it to fit and always ending it with a NUL. A
// null buffer or a size of 0 means the caller wants no text, so callers here need not test for
// that themselves.
void set_err(char* err, size_t err_size, const char* format, ...) {
  if (err == nullptr || err_size == 0) return;
  va_list args;
  va_start(args, format);
  vsnprintf(err, err_size, format, args);
  va_end(args);
}

// The tables of a new repository file. Folder 0 is the root and has no row of its own: a top-level
// folder or item carries 0 as its parent or folder, and SQLite hands out ids from 1. The UNIQUE
// over folder, name and type on items is what the ON CONFLICT clause in ra_object_create refers
// to, so the two must change together.
const char k_schema[] =
    "CREATE TABLE repository(kind TEXT NOT NULL, version INTEGER NOT NULL, uuid TEXT NOT NULL,"
    " max_text INTEGER NOT NULL DEFAULT 4000);"
    "CREATE TABLE folders(id INTEGER PRIMARY KEY, parent INTEGER NOT NULL, name TEXT NOT NULL,"
    " UNIQUE(parent, name));"
    "CREATE TABLE items(id INTEGER PRIMARY KEY, name TEXT NOT NULL, type TEXT NOT NULL,"
    " folder INTEGER NOT NULL, content BLOB, UNIQUE(folder, name, type));";

/* A repository name is one file name: no separators, not "." or "..". */
bool name_ok(const char* name) {
  // The name is pasted into a path by repos_file, so this test is what keeps the result inside the
  // configured directory. Null and empty names fail as well.
  return name != nullptr && name[0] != '\0' && strchr(name, '/') == nullptr &&
         strchr(name, '\\') == nullptr && strcmp(name, ".") != 0 && strcmp(name, "..") != 0;
}

// Builds the file path of a repository: directory "/data" and name "sales" give
// "/data/sales.vqrepo", with or without a slash at the end of the directory. The name must have
// passed name_ok first.
std::string repos_file(const ra_admin* admin, const char* name) {
  std::string path = admin->dir;
  if (!path.empty() && path.back() != '/') path += '/';
  return path + name + ".vqrepo";
}

/* Prepares sql; null with the reason in err. */
SqlwStatement* prepare(ra_repos* repos, const char* sql, char* err, size_t err_size) {
  // Covers a null handle for the callers that pass theirs straight in, so they only need to test
  // the returned statement. A statement that is returned belongs to the caller, who must release
  // it.
  if (repos == nullptr || repos->db == nullptr) {
    set_err(err, err_size, "no repository");
    return nullptr;
  }
  SqlwStatement* stmt = repos->db->prepare(sql);
  if (stmt == nullptr) set_err(err, err_size, "repository query failed: %s", repos->db->lastError());
  return stmt;
}

/* Splits "a/b/c" into its folder path "a/b" and last part "c". */
void split_name(const char* name, std::string* folder, std::string* last) {
  // Cuts at the last slash. A name without one yields an empty folder path, which ra_folder_find
  // resolves to the root; "a/" yields folder "a" and an empty last part, which ra_object_create
  // refuses.
  const char* slash = strrchr(name, '/');
  if (slash == nullptr) {
    folder->clear();
    *last = name;
  } else {
    folder->assign(name, slash - name);
    *last = slash + 1;
  }
}

}  // namespace

// Lends the static schema text; the caller must not free it.
const char* ra_repos_schema_sql(void) { return k_schema; }

// Makes the handle only when dir names an existing directory, and creates no directory itself. On
// failure *out is null and err holds the reason.
extern "C" int ra_admin_create(const char* dir, ra_admin** out, char* err, size_t err_size) {
  *out = nullptr;
  struct stat st;
  if (dir == nullptr || dir[0] == '\0') {
    set_err(err, err_size, "no repository directory is configured");
    return -1;
  }
  // stat follows symbolic links, so a link to a directory is accepted too.
  if (stat(dir, &st) != 0 || !S_ISDIR(st.st_mode)) {
    set_err(err, err_size, "repository directory %s does not exist", dir);
    return -1;
  }
  *out = new ra_admin{dir};
  return 0;
}

extern "C" void ra_admin_release(ra_admin* admin) { delete admin; }

// Opens an existing repository and proves it is one before handing it out. On success the caller
// owns *out and ends it with ra_repos_release; on failure *out stays null and nothing is left
// open.
extern "C" int ra_admin_open(ra_admin* admin, const char* name, ra_repos** out, char* err,
                             size_t err_size) {
  *out = nullptr;
  if (admin == nullptr || !name_ok(name)) {
    set_err(err, err_size, "invalid repository name");
    return -1;
  }
  std::string path = repos_file(admin, name), reason;
  SqlwDatabase* db = openSqliteFile(path.c_str(), SQLW_OPEN_READWRITE, RA_BUSY_TIMEOUT_MS, &reason);
  if (db == nullptr) {
    set_err(err, err_size, "repository '%s' cannot be opened: %s", name, reason.c_str());
    return -1;
  }
  ra_repos* repos = new ra_repos;
  repos->db = db;
  char kind_err[256];
  int is_db = 0, version = 0;
  // A file may open and still not be a repository, so the properties row is read here. The two
  // values are dropped; only the success counts. The reason goes into a buffer of its own because
  // err receives it wrapped in a longer message.
  if (ra_repos_storage(repos, &is_db, &version, kind_err, sizeof kind_err) != 0) {
    set_err(err, err_size, "repository '%s' is not valid: %s", name, kind_err);
    ra_repos_release(repos);
    return -1;
  }
  *out = repos;
  return 0;
}

// Creates the file, its tables and its single properties row, and leaves it closed; callers open
// it again with ra_admin_open. max_text is not inserted, so a new repository starts with the
// column default of 4000.
extern "C" int ra_admin_create_repos(ra_admin* admin, const char* name, int is_database,
                                     int version, const char* uuid, char* err, size_t err_size) {
  if (admin == nullptr || !name_ok(name)) {
    set_err(err, err_size, "invalid repository name");
    return -1;
  }
  std::string path = repos_file(admin, name);
  struct stat st;
  // An existing file is refused before anything is opened. The remove() at the end relies on this:
  // past this point the file counts as this call's own and may be deleted on failure.
  if (stat(path.c_str(), &st) == 0) {
    set_err(err, err_size, "repository '%s' exists already", name);
    return -1;
  }
  std::string reason;
  SqlwDatabase* db = openSqliteFile(path.c_str(), SQLW_OPEN_CREATE, 0, &reason);
  if (db == nullptr) {
    set_err(err, err_size, "repository '%s' cannot be created: %s", name, reason.c_str());
    return -1;
  }
  // A stack wrapper that lets prepare() work on db. It must not go to ra_repos_release, which
  // would delete it.
  ra_repos repos;
  repos.db = db;
  // Stays -1 until the insert has succeeded, so a failed schema, prepare or insert all lead to the
  // same cleanup below.
  int rc = -1;
  if (!db->execute(k_schema)) {
    set_err(err, err_size, "repository '%s' cannot be created: %s", name, db->lastError());
  } else if (SqlwStatement* stmt = prepare(&repos, "INSERT INTO repository(kind, version, uuid) VALUES(?,?,?)", err,
                                           err_size)) {
    stmt->bindText(0, is_database ? "Database" : "File");
    stmt->bindInt32(1, version);
    stmt->bindText(2, uuid != nullptr ? uuid : "");
    if (stmt->execute())
      rc = 0;
    else
      set_err(err, err_size, "repository '%s' cannot be created: %s", name, stmt->lastError());
    stmt->release();
  }
  // The database is closed before the file is removed, so no open connection is left on a deleted
  // file.
  db->close();
  if (rc != 0) remove(path.c_str());
  return rc;
}

// Closes the database and frees the handle; null is allowed. Statements, cursors and data accesses
// made from the repository have to be released before this.
extern "C" void ra_repos_release(ra_repos* repos) {
  if (repos == nullptr) return;
  if (repos->db != nullptr) repos->db->close();
  delete repos;
}

// Reads the kind and version from the properties row. Returns 0, or -1 with *is_database and
// *version untouched. A SQLite file without the repository table already fails in the prepare,
// which is how ra_admin_open recognises foreign files.
extern "C" int ra_repos_storage(ra_repos* repos, int* is_database, int* version, char* err,
                                size_t err_size) {
  SqlwStatement* stmt = prepare(repos, "SELECT kind, version FROM repository", err, err_size);
  if (stmt == nullptr) return -1;
  SqlwCursor* rows = stmt->query();
  int rc = -1;
  if (rows->next() == SQLW_ROW) {
    const char* kind = rows->text(0);
    *is_database = kind != nullptr && strcmp(kind, "Database") == 0;
    *version = rows->int32(1);
    rc = 0;
  } else {
    set_err(err, err_size, "repository has no properties");
  }
  rows->release();
  stmt->release();
  return rc;
}

// Copies the stored UUID, or "" for a NULL, into the caller's buffer. The buffer needs room for
// the whole text and its NUL, since a longer text is cut to size.
extern "C" int ra_repos_uuid(ra_repos* repos, char* uuid, size_t size, char* err,
                             size_t err_size) {
  SqlwStatement* stmt = prepare(repos, "SELECT uuid FROM repository", err, err_size);
  if (stmt == nullptr) return -1;
  SqlwCursor* rows = stmt->query();
  int rc = -1;
  if (rows->next() == SQLW_ROW) {
    const char* text = rows->text(0);
    snprintf(uuid, size, "%s", text != nullptr ? text : "");
    rc = 0;
  } else {
    set_err(err, err_size, "repository has no UUID");
  }
  rows->release();
  stmt->release();
  return rc;
}

/* The three connection texts live in a table of their own, made when they
** are first set, so that repository files made before it stay readable. */
extern "C" int ra_repos_connection(ra_repos* repos, char* connection, size_t connection_size,
                                   char* schema, size_t schema_size, char* prefix,
                                   size_t prefix_size, char* err, size_t err_size) {
  struct {
    char* buffer;
    size_t size;
  } out[3] = {{connection, connection_size}, {schema, schema_size}, {prefix, prefix_size}};
  // Cleared first, so that every early return, including the one for a repository without the
  // table, leaves empty strings in the buffers.
  for (auto& o : out)
    if (o.buffer != nullptr && o.size > 0) o.buffer[0] = '\0';
  // Asks SQLite's own catalogue whether the table exists. Selecting from a missing table would
  // fail in the prepare and look like a real error, while its absence only means that no
  // connection was ever set.
  SqlwStatement* stmt = prepare(
      repos, "SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = 'connection'", err,
      err_size);
  if (stmt == nullptr) return -1;
  SqlwCursor* rows = stmt->query();
  bool present = rows->next() == SQLW_ROW && rows->int32(0) > 0;
  rows->release();
  stmt->release();
  // Success with three empty texts. A table that exists but has no row ends the same way further
  // down.
  if (!present) return 0;
  stmt = prepare(repos, "SELECT connection, schema, prefix FROM connection", err, err_size);
  if (stmt == nullptr) return -1;
  rows = stmt->query();
  int rc = 0;
  int step = rows->next();
  if (step == SQLW_ROW) {
    for (int i = 0; i < 3 && rc == 0; i++) {
      const char* text = rows->text(i);
      if (text == nullptr) text = "";
      // The terminator needs a byte of its own, so a text as long as the buffer is already too
      // long: 512 bytes hold at most 511 characters. It is refused and not cut, because a
      // shortened connection text or prefix would name something else.
      if (out[i].buffer == nullptr || strlen(text) >= out[i].size) {
        set_err(err, err_size, "repository connection text is too long");
        rc = -1;
      } else {
        memcpy(out[i].buffer, text, strlen(text) + 1);
      }
    }
  } else if (step != SQLW_END) {
    set_err(err, err_size, "repository query failed: %s", rows->lastError());
    rc = -1;
  }
  rows->release();
  stmt->release();
  // A failure on the second or third text would leave the earlier ones filled in. Clearing all of
  // them keeps the result whole or empty.
  if (rc != 0)
    for (auto& o : out)
      if (o.buffer != nullptr && o.size > 0) o.buffer[0] = '\0';
  return rc;
}

// Replaces the one stored connection row inside a transaction, so a reader sees the old texts or
// the new ones and a failure keeps the old ones. Null texts are stored as "", because the columns
// are NOT NULL.
extern "C" int ra_repos_set_connection(ra_repos* repos, const char* connection, const char* schema,
                                       const char* prefix, char* err, size_t err_size) {
  if (repos == nullptr || repos->db == nullptr) {
    set_err(err, err_size, "no repository");
    return -1;
  }
  /* A registration is a file others may read: it names a data source and
  ** keeps no password, which stays in the data source's DSN file. */
  if (connection != nullptr && dacConnectTextHasSecret(connection)) {
    set_err(err, err_size,
            "the connection text %s gives a password, which a repository's registration does not keep: "
            "write it into the data source's DSN file (mode 0600) and register the data source's name",
            dacMaskConnectText(connection).c_str());
    return -1;
  }
  // IMMEDIATE takes SQLite's write lock at the start, so a competing writer shows up here and not
  // halfway through. Deleting the old row first keeps the table at one row, which
  // ra_repos_connection counts on when it reads only the first.
  if (!repos->db->execute("BEGIN IMMEDIATE;"
                          "CREATE TABLE IF NOT EXISTS connection(connection TEXT NOT NULL,"
                          " schema TEXT NOT NULL, prefix TEXT NOT NULL);"
                          "DELETE FROM connection;")) {
    // The message is taken before the ROLLBACK runs, as another statement may replace the
    // database's last error.
    set_err(err, err_size, "repository connection cannot be set: %s", repos->db->lastError());
    repos->db->execute("ROLLBACK");
    return -1;
  }
  int rc = -1;
  if (SqlwStatement* stmt = prepare(repos, "INSERT INTO connection VALUES(?,?,?)", err, err_size)) {
    const char* texts[3] = {connection, schema, prefix};
    for (int i = 0; i < 3; i++) stmt->bindText(i, texts[i] != nullptr ? texts[i] : "");
    if (stmt->execute())
      rc = 0;
    else
      set_err(err, err_size, "repository connection cannot be set: %s", stmt->lastError());
    stmt->release();
  }
  if (rc == 0 && !repos->db->execute("COMMIT")) {
    set_err(err, err_size, "repository connection cannot be set: %s", repos->db->lastError());
    rc = -1;
  }
  // Reached after a failed prepare, insert or commit. Without it the transaction would stay open
  // on this connection, and the next BEGIN would fail.
  if (rc != 0) repos->db->execute("ROLLBACK");
  return rc;
}

// Adds a folder below parent, where 0 is the root. A slash in the name is refused because paths
// are split at slashes and such a folder could never be found again. A second folder of the same
// name under one parent fails on the UNIQUE constraint. id may be null.
extern "C" int ra_folder_add(ra_repos* repos, int parent, const char* name, int* id, char* err,
                             size_t err_size) {
  if (name == nullptr || name[0] == '\0' || strchr(name, '/') != nullptr) {
    set_err(err, err_size, "invalid folder name");
    return -1;
  }
  SqlwStatement* stmt = prepare(repos, "INSERT INTO folders(parent, name) VALUES(?,?)", err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindInt32(0, parent);
  stmt->bindText(1, name);
  int rc = stmt->execute() ? 0 : -1;
  if (rc != 0)
    set_err(err, err_size, "failed to add folder '%s': %s", name, stmt->lastError());
  else if (id != nullptr)
    *id = (int)repos->db->lastInsertRowId();
  stmt->release();
  return rc;
}

// Builds the path of a folder by climbing from it to the root, one query for each level. Returns 0
// with the path, 1 when the folder or one of its ancestors has no row (err is then left unset),
// and -1 on an error. Id 0, the root, gives an empty path.
extern "C" int ra_folder_path(ra_repos* repos, int id, char* path, size_t size, char* err,
                              size_t err_size) {
  std::vector<std::string> parts;
  SqlwStatement* stmt = prepare(repos, "SELECT parent, name FROM folders WHERE id = ?", err, err_size);
  if (stmt == nullptr) return -1;
  int rc = 0;
  // One prepared statement serves all levels: bind the current id, read its parent, go on from
  // there. With folder 7 named "b" under 3 and folder 3 named "a" under 0, cur runs 7, 3, 0.
  for (int cur = id, depth = 0; cur != 0; depth++) {
    // The schema does not stop folders from being each other's ancestors, which would make the
    // climb endless. This bound also refuses a real chain of more than 1001 folders.
    if (depth > 1000) {
      set_err(err, err_size, "folder %d lies in a cycle", id);
      rc = -1;
      break;
    }
    stmt->bindInt32(0, cur);
    SqlwCursor* rows = stmt->query();
    int step = rows->next();
    if (step == SQLW_ROW) {
      cur = rows->int32(0);
      const char* name = rows->text(1);
      // Names turn up from the innermost outwards, so each is put in front to give the order from
      // the root down.
      parts.insert(parts.begin(), name != nullptr ? name : "");
    } else if (step == SQLW_END) {
      rc = 1;
    } else {
      set_err(err, err_size, "folder query failed: %s", rows->lastError());
      rc = -1;
    }
    // The rows are released before the statement is bound again for the next level, also when the
    // climb ends here.
    rows->release();
    if (rc != 0) break;
  }
  stmt->release();
  if (rc != 0) return rc;
  std::string joined;
  for (const auto& p : parts) joined += (joined.empty() ? "" : "/") + p;
  // The extra byte is for the NUL: "a/b" needs a buffer of 4.
  if (joined.size() + 1 > size) {
    set_err(err, err_size, "folder path too long");
    return -1;
  }
  memcpy(path, joined.c_str(), joined.size() + 1);
  return 0;
}

// Resolves a path such as "a/b" from the root down. Returns 0 with the id, 1 when a part does not
// exist and -1 on an error. A null or empty path is the root, id 0. *id is also the working
// variable of the search, so it holds the last folder reached when the result is not 0.
extern "C" int ra_folder_find(ra_repos* repos, const char* path, int* id, char* err,
                              size_t err_size) {
  *id = 0;
  SqlwStatement* stmt = prepare(repos, "SELECT id FROM folders WHERE parent = ? AND name = ?", err, err_size);
  if (stmt == nullptr) return -1;
  int rc = 0;
  std::string rest = path != nullptr ? path : "";
  // Each round takes one part off the front and looks it up under the folder found so far. For
  // "a/b", the part "a" is sought under parent 0; if that gives id 3, "b" is sought under parent
  // 3. One slash at the end of the path makes no difference, because nothing is left after it.
  while (!rest.empty() && rc == 0) {
    size_t slash = rest.find('/');
    std::string part = rest.substr(0, slash);
    rest = slash == std::string::npos ? "" : rest.substr(slash + 1);
    stmt->bindInt32(0, *id);
    stmt->bindText(1, part.c_str());
    SqlwCursor* rows = stmt->query();
    int step = rows->next();
    if (step == SQLW_ROW) {
      *id = rows->int32(0);
    } else if (step == SQLW_END) {
      set_err(err, err_size, "no folder '%s'", part.c_str());
      rc = 1;
    } else {
      set_err(err, err_size, "folder query failed: %s", rows->lastError());
      rc = -1;
    }
    rows->release();
  }
  stmt->release();
  return rc;
}

// Looks up one item by folder, name and type. Returns 0 when found, 1 when there is none and -1 on
// an error, so callers can tell absence from failure. id and size may be null when they are not
// wanted; the size is the content's length in bytes.
extern "C" int ra_folder_item_info(ra_repos* repos, int folder, const char* name,
                                   const char* type, int* id, size_t* size, char* err,
                                   size_t err_size) {
  SqlwStatement* stmt = prepare(
      repos, "SELECT id, length(content) FROM items WHERE folder = ? AND name = ? AND type = ?",
      err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindInt32(0, folder);
  stmt->bindText(1, name != nullptr ? name : "");
  stmt->bindText(2, type != nullptr ? type : "");
  SqlwCursor* rows = stmt->query();
  int step = rows->next(), rc;
  if (step == SQLW_ROW) {
    if (id != nullptr) *id = rows->int32(0);
    if (size != nullptr) *size = (size_t)rows->int64(1);
    rc = 0;
  } else if (step == SQLW_END) {
    set_err(err, err_size, "no item '%s' of type '%s'", name, type);
    rc = 1;
  } else {
    set_err(err, err_size, "item query failed: %s", rows->lastError());
    rc = -1;
  }
  rows->release();
  stmt->release();
  return rc;
}

// Turns the result of ra_folder_item_info into a yes or no: 0 becomes 1, 1 becomes 0, and an error
// stays -1. The answer 0 still leaves a "no item" text in err.
extern "C" int ra_folder_item_exists(ra_repos* repos, int folder, const char* name,
                                     const char* type, char* err, size_t err_size) {
  int rc = ra_folder_item_info(repos, folder, name, type, nullptr, nullptr, err, err_size);
  return rc == 0 ? 1 : rc == 1 ? 0 : -1;
}

// Finds a profile job by its full path: "a/b/job" is item "job" in folder "a/b", and "job" alone
// is sought in the root. Returns 0, 1 or -1 like the two lookups it joins.
extern "C" int ra_profile_job_find(ra_repos* repos, const char* path, int* id, char* err, size_t err_size) {
  std::string whole = path != nullptr ? path : "";
  size_t slash = whole.rfind('/');
  std::string folder_path = slash == std::string::npos ? "" : whole.substr(0, slash);
  std::string item = slash == std::string::npos ? whole : whole.substr(slash + 1);
  int folder = 0;
  int rc = ra_folder_find(repos, folder_path.c_str(), &folder, err, err_size);
  if (rc == 0) rc = ra_folder_item_info(repos, folder, item.c_str(), "ProfileJob", id, nullptr, err, err_size);
  // Either a missing folder or a missing item gives 1. Both get the same message with the whole
  // path, in place of the text that names only the part that failed.
  if (rc == 1) set_err(err, err_size, "the repository has no profile job %s", whole.c_str());
  return rc;
}

// Wraps the repository for ra_profile_jobs. It only stores the pointer, so the repository must not
// be released before the access is.
extern "C" int ra_repos_data_access(ra_repos* repos, ra_data_access** out, char* err,
                                    size_t err_size) {
  *out = nullptr;
  if (repos == nullptr || repos->db == nullptr) {
    set_err(err, err_size, "no repository");
    return -1;
  }
  *out = new ra_data_access{repos};
  return 0;
}

extern "C" void ra_data_access_release(ra_data_access* access) { delete access; }

// Starts a listing of all profile jobs in id order. The caller owns the cursor and calls
// ra_cursor_next before reading the first row. The cursor does not use access again, but the
// repository has to stay open until the cursor is released.
extern "C" int ra_profile_jobs(ra_data_access* access, ra_cursor** out, char* err,
                               size_t err_size) {
  *out = nullptr;
  if (access == nullptr) {
    set_err(err, err_size, "no data access");
    return -1;
  }
  // The NULL columns hold the places of values this store does not have, so that folder is column
  // 8. Callers read by column number, so the order and count of the columns must not change.
  SqlwStatement* stmt = prepare(access->repos,
                                "SELECT id, name, type, NULL, NULL, NULL, NULL, NULL, folder"
                                " FROM items WHERE type = 'ProfileJob' ORDER BY id",
                                err, err_size);
  if (stmt == nullptr) return -1;
  *out = new ra_cursor;
  (*out)->stmt = stmt;
  (*out)->rows = stmt->query();
  return 0;
}

// Moves to the next row: 1 for a row, 0 at the end, -1 on an error. The column readers below may
// be used only after a 1.
extern "C" int ra_cursor_next(ra_cursor* cursor, char* err, size_t err_size) {
  if (cursor == nullptr || cursor->rows == nullptr) {
    set_err(err, err_size, "no cursor");
    return -1;
  }
  int step = cursor->rows->next();
  if (step == SQLW_ROW) return 1;
  if (step == SQLW_END) return 0;
  set_err(err, err_size, "cursor failed: %s", cursor->rows->lastError());
  return -1;
}

// Never returns null: a NULL column, such as 3 to 7 of the profile job listing, reads as "".
// Unlike ra_cursor_next it does not test the cursor, which must be valid.
extern "C" const char* ra_cursor_text(ra_cursor* cursor, int column) {
  const char* text = cursor->rows->text(column);
  return text != nullptr ? text : "";
}

extern "C" int ra_cursor_int(ra_cursor* cursor, int column) { return cursor->rows->int32(column); }

// Releases the rows before the statement that produced them. Null and partly filled cursors are
// allowed.
extern "C" void ra_cursor_release(ra_cursor* cursor) {
  if (cursor == nullptr) return;
  if (cursor->rows != nullptr) cursor->rows->release();
  if (cursor->stmt != nullptr) cursor->stmt->release();
  delete cursor;
}

// Reads an object's content into a new malloc block, which the caller releases with free().
// Returns 0 or -1; a missing folder or object counts as a failure here. *content is null and *size
// is 0 unless it succeeds.
extern "C" int ra_object_read(ra_repos* repos, const char* name, const char* type, char** content,
                              size_t* size, char* err, size_t err_size) {
  *content = nullptr;
  *size = 0;
  std::string folder_path, last;
  split_name(name != nullptr ? name : "", &folder_path, &last);
  int folder = 0;
  if (ra_folder_find(repos, folder_path.c_str(), &folder, err, err_size) != 0) return -1;
  SqlwStatement* stmt = prepare(
      repos, "SELECT content FROM items WHERE folder = ? AND name = ? AND type = ?", err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindInt32(0, folder);
  stmt->bindText(1, last.c_str());
  stmt->bindText(2, type != nullptr ? type : "");
  SqlwCursor* rows = stmt->query();
  int rc = -1;
  if (rows->next() == SQLW_ROW) {
    int64_t bytes = 0;
    const void* data = rows->blob(0, &bytes);
    size_t n = (size_t)bytes;
    // One byte more than the content, for a NUL that lets text be used as a C string. *size does
    // not count it. It also means an empty object asks for 1 byte, so a null from malloc can only
    // mean that memory ran out.
    char* copy = static_cast<char*>(malloc(n + 1));
    if (copy == nullptr) {
      set_err(err, err_size, "out of memory");
    } else {
      // For an empty blob the data pointer may be null, which memcpy must not be given even for 0
      // bytes.
      if (n > 0) memcpy(copy, data, n);
      copy[n] = '\0';
      *content = copy;
      *size = n;
      rc = 0;
    }
  } else {
    set_err(err, err_size, "object '%s' of type '%s' not found", name, type);
  }
  rows->release();
  stmt->release();
  return rc;
}

// Stores an object under a path such as "a/b/name", whose folders must exist already. An object
// with the same folder, name and type keeps its row and id and gets the new content, so the call
// both creates and overwrites.
extern "C" int ra_object_create(ra_repos* repos, const char* name, const char* type,
                                const void* content, size_t size, char* err, size_t err_size) {
  std::string folder_path, last;
  split_name(name != nullptr ? name : "", &folder_path, &last);
  if (last.empty() || type == nullptr || type[0] == '\0') {
    set_err(err, err_size, "invalid object name or type");
    return -1;
  }
  int folder = 0;
  if (ra_folder_find(repos, folder_path.c_str(), &folder, err, err_size) != 0) return -1;
  SqlwStatement* stmt = prepare(
      repos,
      "INSERT INTO items(name, type, folder, content) VALUES(?,?,?,?)"
      " ON CONFLICT(folder, name, type) DO UPDATE SET content = excluded.content",
      err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindText(0, last.c_str());
  stmt->bindText(1, type);
  stmt->bindInt32(2, folder);
  // Null content is bound with length 0, whatever size says, so that nothing is read through the
  // null pointer.
  stmt->bindBlob(3, content, content != nullptr ? (int64_t)size : 0);
  int rc = stmt->execute() ? 0 : -1;
  if (rc != 0) set_err(err, err_size, "failed to create object '%s': %s", name, stmt->lastError());
  stmt->release();
  return rc;
}

// Deletes one object by path and type. A DELETE that matches no row is a success to SQLite, so the
// count of changed rows is what turns a missing object into an error.
extern "C" int ra_object_delete(ra_repos* repos, const char* name, const char* type, char* err,
                                size_t err_size) {
  std::string folder_path, last;
  split_name(name != nullptr ? name : "", &folder_path, &last);
  int folder = 0;
  if (ra_folder_find(repos, folder_path.c_str(), &folder, err, err_size) != 0) return -1;
  SqlwStatement* stmt = prepare(
      repos, "DELETE FROM items WHERE folder = ? AND name = ? AND type = ?", err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindInt32(0, folder);
  stmt->bindText(1, last.c_str());
  stmt->bindText(2, type != nullptr ? type : "");
  int rc = -1;
  int64_t changed = 0;
  if (!stmt->execute(&changed))
    set_err(err, err_size, "failed to delete object '%s': %s", name, stmt->lastError());
  else if (changed == 0)
    set_err(err, err_size, "object '%s' of type '%s' not found", name, type);
  else
    rc = 0;
  stmt->release();
  return rc;
}

/* ======================================================================
** Monitoring repository files and the administration objects
*/

extern "C" int ra_repos_max_text(ra_repos* repos) {
  // This lookup reports no errors: whenever the value cannot be read, the default stands in, so
  // callers always get a usable positive length.
  if (repos == nullptr || repos->db == nullptr) return RA_DEFAULT_MAX_TEXT;
  /* Files made before the column existed fail the prepare. */
  SqlwStatement* stmt = repos->db->prepare("SELECT max_text FROM repository");
  if (stmt == nullptr) return RA_DEFAULT_MAX_TEXT;
  SqlwCursor* rows = stmt->query();
  int value = RA_DEFAULT_MAX_TEXT;
  // SQLite columns accept values of other types than declared, so the stored type is checked as
  // well as the range. Text, 0 or a negative number leaves the default in place.
  if (rows->next() == SQLW_ROW && rows->columnType(0) == SQLW_INTEGER && rows->int32(0) > 0)
    value = rows->int32(0);
  rows->release();
  stmt->release();
  return value;
}

// Sets the limit that ra_repos_max_text reads. The UPDATE needs no WHERE because the repository
// table has a single row. A file without the column fails in the prepare and is reported, whereas
// reading such a file falls back to the default.
extern "C" int ra_repos_set_max_text(ra_repos* repos, int max_text, char* err, size_t err_size) {
  if (max_text < 1) {
    set_err(err, err_size, "the longest column text must be at least 1, not %d", max_text);
    return -1;
  }
  SqlwStatement* stmt = prepare(repos, "UPDATE repository SET max_text = ?", err, err_size);
  if (stmt == nullptr) return -1;
  stmt->bindInt32(0, max_text);
  int rc = stmt->execute() ? 0 : -1;
  if (rc != 0) set_err(err, err_size, "the longest column text cannot be set: %s", stmt->lastError());
  stmt->release();
  return rc;
}

// Finds the text limit of a repository kept in a data source by searching the registration files
// in the configured directory for one with the same connection text and qualifier. No directory,
// no match or a null data_source gives the default.
extern "C" int ra_data_source_max_text(const char* data_source, const char* qualifier) {
  char dir[4096] = "";
  if (data_source == nullptr ||
      vqb_cfg_get(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH", dir, sizeof dir) != 0 || dir[0] == '\0')
    return RA_DEFAULT_MAX_TEXT;
  DIR* d = opendir(dir);
  if (d == nullptr) return RA_DEFAULT_MAX_TEXT;
  std::vector<std::string> names;
  while (struct dirent* e = readdir(d)) {
    std::string file = e->d_name;
    // The suffix has 7 characters, and the name must be longer so that something is left in front
    // of it: "sales.vqrepo" gives "sales", while a file called just ".vqrepo" is passed over.
    if (file.size() > 7 && file.compare(file.size() - 7, 7, ".vqrepo") == 0) names.push_back(file.substr(0, file.size() - 7));
  }
  closedir(d);
  // readdir returns entries in no fixed order. Sorting makes the first match the same on every run
  // when two registrations name the same data source and qualifier.
  std::sort(names.begin(), names.end());
  ra_admin admin{dir};
  int value = RA_DEFAULT_MAX_TEXT;
  for (const std::string& name : names) {
    ra_repos* repos = nullptr;
    char err[256], connection[4096], schema[512], prefix[512];
    int is_database = 0, version = 0;
    // A file that does not open as a repository is skipped, so one damaged registration does not
    // hide the others.
    if (ra_admin_open(&admin, name.c_str(), &repos, err, sizeof err) != 0) continue;
    bool match = ra_repos_storage(repos, &is_database, &version, err, sizeof err) == 0 && is_database &&
                 ra_repos_connection(repos, connection, sizeof connection, schema, sizeof schema, prefix,
                                     sizeof prefix, err, sizeof err) == 0;
    if (match) {
      // Joins the parts the way raSplitQualifier takes them apart: schema "HR" and prefix "VQ_"
      // give "HR.VQ_", and without a schema just "VQ_".
      std::string full = schema[0] != '\0' ? std::string(schema) + "." + prefix : std::string(prefix);
      // The connection text must match exactly. The qualifier is compared without regard to case,
      // because the registration keeps it as it was given while the data source's kind may turn it
      // into upper case.
      match = strcmp(connection, data_source) == 0 && strcasecmp(full.c_str(), qualifier != nullptr ? qualifier : "") == 0;
    }
    if (match) value = ra_repos_max_text(repos);
    ra_repos_release(repos);
    if (match) break;
  }
  return value;
}

// Registers a repository that lives in a data source and then makes its tables there. Arguments
// are checked before any file exists, the registration is written next, and the data source comes
// last. If a later step fails, the registration file is removed again, so none is left behind for
// tables that were not made.
extern "C" int ra_admin_create_monitor_data_source(ra_admin* admin, const char* name, const char* data_source,
                                                   const char* qualifier, int max_text, char* err,
                                                   size_t err_size) {
  if (admin == nullptr || !name_ok(name)) {
    set_err(err, err_size, "invalid repository name");
    return -1;
  }
  if (max_text < 1) {
    set_err(err, err_size, "the longest column text must be at least 1, not %d", max_text);
    return -1;
  }
  VqbString uuid, stored, schema, prefix, error;
  if (!vqbGetUUID(&uuid)) {
    set_err(err, err_size, "no UUID can be made for the repository");
    return -1;
  }
  /* The qualifier as given is checked here; its case is settled by the
  ** data source's kind when the tables are made. */
  if (!raSplitQualifier(VqbString(qualifier != nullptr ? qualifier : ""), 17, VqbString(""), &stored, &schema,
                        &prefix, &error)) {
    set_err(err, err_size, "%s", error.c_str());
    return -1;
  }
  // Returns without the removal below: this call either cleaned up after itself or refused a name
  // that is taken, and in that case the file is somebody else's repository.
  if (ra_admin_create_repos(admin, name, 1, RA_MONITOR_VERSION, uuid.c_str(), err, err_size) != 0) return -1;
  ra_repos* repos = nullptr;
  int rc = ra_admin_open(admin, name, &repos, err, err_size);
  if (rc == 0) rc = ra_repos_set_connection(repos, data_source, schema.c_str(), prefix.c_str(), err, err_size);
  if (rc == 0) rc = ra_repos_set_max_text(repos, max_text, err, err_size);
  // Closed before the data source is touched and before the file may be removed. repos is null
  // when the open failed.
  if (repos != nullptr) ra_repos_release(repos);
  // Gets the same UUID that the registration file holds, which ties the two together.
  if (rc == 0) rc = ra_create_monitor_data_source(data_source, qualifier, uuid.c_str(), err, err_size);
  if (rc != 0) remove(repos_file(admin, name).c_str());
  return rc;
}

// Reads the text limit straight from a repository file by its path, with no ra_admin involved. It
// opens the file read-only, and a missing file, a directory or a file that does not open gives the
// default.
extern "C" int ra_file_max_text(const char* path) {
  struct stat st;
  if (path == nullptr || stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return RA_DEFAULT_MAX_TEXT;
  ra_repos repos;
  repos.db = openSqliteFile(path, SQLW_OPEN_READONLY, RA_BUSY_TIMEOUT_MS, nullptr);
  if (repos.db == nullptr) return RA_DEFAULT_MAX_TEXT;
  int value = ra_repos_max_text(&repos);
  repos.db->close();
  repos.db = nullptr;
  return value;
}

// Creates a monitoring repository as a file in the admin's directory. It checks the name and makes
// the UUID; ra_create_monitor_file does the rest, here without a progress callback.
extern "C" int ra_admin_create_monitor(ra_admin* admin, const char* name, int max_text, char* err,
                                       size_t err_size) {
  if (admin == nullptr || !name_ok(name)) {
    set_err(err, err_size, "invalid repository name");
    return -1;
  }
  VqbString uuid;
  if (!vqbGetUUID(&uuid)) {
    set_err(err, err_size, "no UUID can be made for the repository");
    return -1;
  }
  return ra_create_monitor_file(repos_file(admin, name).c_str(), max_text, uuid.c_str(), nullptr,
                                nullptr, err, err_size);
}

// Splits "schema.prefix" and checks both parts, since they end up inside SQL as names, where no
// parameter can be bound. For a kind other than 17, "hr.vq_" gives stored "HR.VQ_", schema "HR"
// and prefix "VQ_"; kind 17 keeps the case as given. The results are written only on success,
// error only on failure.
bool raSplitQualifier(const VqbString& qualifier, int kind, const VqbString& quote, VqbString* stored,
                      VqbString* schema, VqbString* prefix, VqbString* error) {
  std::string text = qualifier.str();
  if (kind != 17)
    for (char& c : text) c = (char)toupper((unsigned char)c);
  // The first dot divides. Without one the whole text is the prefix, and in "a.b.c" the prefix
  // would be "b.c", which the character check then refuses because of its dot.
  size_t dot = text.find('.');
  std::string s = dot == std::string::npos ? "" : text.substr(0, dot);
  std::string p = dot == std::string::npos ? text : text.substr(dot + 1);
  // Accepts an empty part or a plain name. This local check has nothing to do with the file name
  // test of the same name above.
  auto name_ok = [&](const std::string& part) {
    if (part.empty()) return true;
    // The cast matters: the ctype functions are undefined for negative values, which a char above
    // 127 can be.
    if (!(isalpha((unsigned char)part[0]) || part[0] == '_')) return false;
    for (char c : part)
      if (!(isalnum((unsigned char)c) || c == '_' || c == '$' || c == '#')) return false;
    // A name that contained the data source's own quote text would end the quoting early. An empty
    // quote skips the test, since every string contains the empty string.
    return quote.isEmpty() || part.find(quote.str()) == std::string::npos;
  };
  // "hr." is accepted, with an empty prefix, but ".vq_" is not, because a dot must follow a schema
  // name.
  if (!name_ok(s) || !name_ok(p) || (dot != std::string::npos && s.empty())) {
    error->format("The table qualifier \"%s\" is refused: its schema and its prefix must each be empty or a name "
                  "of letters, digits, '_', '$' and '#' that begins with a letter or '_', and a \".\" must "
                  "follow a schema name.",
                  qualifier.c_str());
    return false;
  }
  *stored = VqbString(text);
  *schema = VqbString(s);
  *prefix = VqbString(p);
  return true;
}

// Rewrites each double-quoted name in sql: with schema "HR" and prefix "VQ_", "JOB" becomes
// "HR"."VQ_JOB". It does not parse SQL, so the statements passed in must use double quotes for
// table names alone. A null or empty schema adds no qualifier, and a null prefix adds nothing.
std::string raQualifyQuotedNames(const char* sql, const char* schema, const char* prefix) {
  std::string out;
  bool qualified = schema != nullptr && *schema != '\0';
  for (const char* p = sql; *p != '\0'; p++) {
    if (*p != '"') {
      out += *p;
      continue;
    }
    const char* end = strchr(p + 1, '"');
    // With no closing quote, the rest is copied unchanged and the loop ends.
    if (end == nullptr) {
      out += p;
      break;
    }
    if (qualified) out += std::string("\"") + schema + "\".";
    out += std::string("\"") + (prefix != nullptr ? prefix : "") + std::string(p + 1, end) + "\"";
    // Leaves p on the closing quote, which the loop's own step then passes; otherwise it would be
    // taken for the start of another name.
    p = end;
  }
  return out;
}

namespace {

// Kept per thread, so one thread's failure does not overwrite another's. createRepositoryRegistry
// reports through it too, and both functions clear it on entry.
thread_local VqbString t_admin_error; /* why the thread's last createRepositoryAdmin failed */

// A repository in a file. It owns its resource manager, and the private destructor makes release()
// the only way to end it, so pointers from getResourceManager must not be used after that.
class FileRepositoryObject final : public RepositoryObject {
 public:
  FileRepositoryObject(const VqbString& path, int max_text) : path_(path), max_text_(max_text) {}
  const VqbString& getPath() override { return path_; }
  RepositoryResourceManager* getResourceManager() override { return manager_; }
  int getMaxTextLength() override { return max_text_; }
  void release() override { delete this; }

 private:
  ~FileRepositoryObject() override { manager_->release(); }
  VqbString path_;
  int max_text_;
  // Built from path_, so path_ has to stay declared above it: members are initialised in the order
  // of their declaration, not in that of the constructor's list.
  RepositoryResourceManager* manager_ = createRepositoryResourceManager(path_);
};

// A repository in a data source. It takes over both the connection and the manager it is given and
// releases them when it ends.
class DataSourceRepositoryObject final : public RepositoryObject {
 public:
  DataSourceRepositoryObject(const VqbString& name, DacConnection* connection, RepositoryResourceManager* manager,
                             int max_text)
      : name_(name), connection_(connection), manager_(manager), max_text_(max_text) {}
  const VqbString& getPath() override { return name_; }
  RepositoryResourceManager* getResourceManager() override { return manager_; }
  int getMaxTextLength() override { return max_text_; }
  DacConnection* getConnection() override { return connection_; }
  void release() override { delete this; }

 private:
  ~DataSourceRepositoryObject() override {
    // The manager was created on top of the connection, so it goes first.
    manager_->release();
    if (connection_ != nullptr) connection_->release();
  }
  VqbString name_;
  DacConnection* connection_;
  RepositoryResourceManager* manager_;
  int max_text_;
};

// Opens, creates and resolves repositories. Failures return null or false and leave their text in
// error_, which getLastError lends out. A success does not clear it, so the text means something
// only right after a failure. Mode 0 may create files; mode 1 only opens.
class FileRepositoryAdmin final : public RepositoryAdmin {
 public:
  FileRepositoryAdmin(int mode, int max_text) : mode_(mode), max_text_(max_text) {}
  RepositoryObject* openFileRepository(const VqbString& path, void*) override {
    if (path.isEmpty()) {
      error_ = "No repository file is named.";
      return nullptr;
    }
    // The limit is read once here and kept, so a later change in the file does not reach an object
    // that is already open.
    return new FileRepositoryObject(path, ra_file_max_text(path.c_str()));
  }
  RepositoryObject* openDataSourceRepository(const VqbString& dataSource, const VqbString& qualifier, void*,
                                             void*) override {
    std::string why;
    // The connection comes first because checking the qualifier needs the data source's kind and
    // its quote character.
    DacConnection* connection = dacConnect(dataSource.c_str(), &why);
    if (connection == nullptr) {
      error_ = why.c_str();
      return nullptr;
    }
    VqbString stored, schema, prefix;
    if (!raSplitQualifier(qualifier, connection->getDataSourceKind(), connection->getIdentifierQuote(), &stored,
                          &schema, &prefix, &error_)) {
      // Nothing owns the connection yet, so this path has to release it. Further down it passes to
      // the repository object.
      connection->release();
      return nullptr;
    }
    RepositoryResourceManager* manager = createDataSourceResourceManager(connection, schema, prefix);
    return new DataSourceRepositoryObject(dataSource, connection, manager,
                                          ra_data_source_max_text(dataSource.c_str(), qualifier.c_str()));
  }
  // Borrows the callback, so it must stay valid for as long as createFileRepository may run. Null
  // turns the reports off.
  void setStatusCallback(RepositoryStatusCallback* callback) override { callback_ = callback; }
  bool createFileRepository(const VqbString& path) override {
    if (mode_ != 0) {
      error_ = "This repository administration object opens repositories and creates none.";
      return false;
    }
    // start() is asked before any file is made, so a refusal leaves nothing to clean up.
    if (callback_ != nullptr && !callback_->start()) {
      error_.format("The creation of the repository %s was cancelled.", path.c_str());
      return false;
    }
    VqbString uuid;
    if (!vqbGetUUID(&uuid)) {
      error_ = "No UUID can be made for the repository.";
      return false;
    }
    char err[1024] = "";
    // Adapts the callback object to the plain function and context pointer that
    // ra_create_monitor_file takes. ctx is the callback_ passed along with it, so the cast gives
    // back the type it came from.
    auto progress = [](void* ctx, const char* text) {
      static_cast<RepositoryStatusCallback*>(ctx)->progress(text);
    };
    // The plus sign turns the lambda into a function pointer, which the conditional can then
    // combine with nullptr.
    if (ra_create_monitor_file(path.c_str(), max_text_, uuid.c_str(), callback_ ? +progress : nullptr,
                               callback_, err, sizeof err) != 0) {
      error_ = err;
      return false;
    }
    return true;
  }
  // Finds out where a registered name leads. A data source gives its connection text as location
  // and "schema.prefix" as qualifier; a file gives its path, an empty qualifier and isFile true.
  // On failure both strings are null and isFile is false. The directory is read anew on each call.
  bool resolveRepository(const VqbString& name, VqbString& location, VqbString& qualifier,
                         bool& isFile) override {
    location.setNull();
    qualifier.setNull();
    isFile = false;
    if (directory_.isNull()) {
      error_ = "This repository administration object has no directory of registered repositories.";
      return false;
    }
    char err[1024] = "";
    /* A name holding a NUL would be cut at it and resolve another one. */
    bool named = !name.isEmpty() && strlen(name.c_str()) == name.length();
    ra_admin* admin = nullptr;
    ra_repos* repos = nullptr;
    int is_database = 0, version = 0;
    // Each step runs only if the one before it succeeded, and the one that fails leaves its reason
    // in err for the message at the end.
    if (!named) {
      snprintf(err, sizeof err, "invalid repository name");
    } else if (ra_admin_create(directory_.c_str(), &admin, err, sizeof err) == 0 &&
               ra_admin_open(admin, name.c_str(), &repos, err, sizeof err) == 0 &&
               ra_repos_storage(repos, &is_database, &version, err, sizeof err) == 0) {
      bool ok = true;
      if (is_database) {
        char connection[4096], schema[512], prefix[512];
        ok = ra_repos_connection(repos, connection, sizeof connection, schema, sizeof schema, prefix,
                                 sizeof prefix, err, sizeof err) == 0;
        if (ok) {
          location = connection;
          qualifier = schema;
          // The dot is added only after a schema, since raSplitQualifier refuses a qualifier that
          // begins with one.
          if (schema[0] != '\0') qualifier.append(".");
          qualifier.append(prefix);
        }
      } else {
        location = repos_file(admin, name.c_str()).c_str();
        qualifier = "";
        isFile = true;
      }
      ra_repos_release(repos);
      ra_admin_release(admin);
      if (ok) return true;
      // Already released above; null keeps the next line from releasing it a second time. That
      // line is there for the case where the directory was accepted but the repository did not
      // open.
      admin = nullptr;
    }
    if (admin != nullptr) ra_admin_release(admin);
    location.setNull();
    qualifier.setNull();
    isFile = false;
    error_.format("The repository \"%s\" cannot be resolved in the directory %s: %s", name.c_str(),
                  directory_.c_str(), err);
    return false;
  }
  const VqbString& getLastError() override { return error_; }
  void release() override { delete this; }
  VqbString directory_; /* the registrations of createRepositoryRegistry, else null */

 private:
  ~FileRepositoryAdmin() override = default;
  int mode_;
  int max_text_;
  RepositoryStatusCallback* callback_ = nullptr;
  VqbString error_ = "";
};

}  // namespace

// Makes an admin for mode 0 or 1. An empty or null configuration means the default text limit;
// otherwise REPOSITORY/MAX_TEXT is read from it. Returns null on failure, with the reason in
// getRepositoryAdminError. The caller ends the object with release().
RepositoryAdmin* createRepositoryAdmin(int mode, const char* configuration) {
  t_admin_error = "";
  if (mode != 0 && mode != 1) {
    t_admin_error.format("The repository administration has no mode %d.", mode);
    return nullptr;
  }
  int max_text = RA_DEFAULT_MAX_TEXT;
  if (configuration != nullptr && *configuration != '\0') {
    vqb_cfg* cfg = vqb_cfg_create();
    char err[512] = "";
    bool ok = vqb_cfg_parse(cfg, configuration, strlen(configuration), err, sizeof err) == 0;
    if (ok) vqb_cfg_get_int(cfg, "REPOSITORY/MAX_TEXT", &max_text);
    // Freed before the checks, so that neither error return has to do it. The parse message is in
    // err, a buffer of its own, and is still readable.
    vqb_cfg_free(cfg);
    if (!ok) {
      t_admin_error.format("The repository configuration does not read: %s", err);
      return nullptr;
    }
    if (max_text < 1) {
      t_admin_error.format("The longest column text of a repository must be at least 1, not %d.", max_text);
      return nullptr;
    }
  }
  return new FileRepositoryAdmin(mode, max_text);
}

// Makes an admin that can resolve registered names. A null or empty directory falls back to
// BASE/REPOS_SYS_PATH from the configuration.
RepositoryAdmin* createRepositoryRegistry(const char* directory) {
  t_admin_error = "";
  std::string dir = directory != nullptr ? directory : "";
  if (dir.empty()) {
    char configured[4096] = "";
    if (vqb_cfg_get(vqbGetConfigOptions(), "BASE/REPOS_SYS_PATH", configured, sizeof configured) == 0)
      dir = configured;
  }
  ra_admin* admin = nullptr;
  char err[1024] = "";
  // Made only to test the directory, and released at once. With no directory given or configured,
  // dir is empty and the call fails with that reason.
  if (ra_admin_create(dir.c_str(), &admin, err, sizeof err) != 0) {
    t_admin_error.format("The repository registrations cannot be read: %s", err);
    return nullptr;
  }
  ra_admin_release(admin);
  // Mode 1, so a registry creates no repositories. Setting directory_ is what turns
  // resolveRepository on; in an admin from createRepositoryAdmin it stays null and resolving is
  // refused.
  FileRepositoryAdmin* registry = new FileRepositoryAdmin(1, RA_DEFAULT_MAX_TEXT);
  registry->directory_ = dir.c_str();
  return registry;
}

// Returns a copy of the calling thread's text, so it must be asked on the thread where the
// creation failed. It is empty after a success.
VqbString getRepositoryAdminError() { return t_admin_error; }
