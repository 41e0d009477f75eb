/*
** The work-table library over SQLite, through the SQLite wrapper.
**
** Store layout. A store holds two catalogue tables, "vqwt_tables" (name,
** column count) and "vqwt_columns" (table name, position, column name, type
** code), and one data table per work table, "t_<name>", with the row order
** in "_r" and the cells in "c0", "c1", ...: column names live only in the
** catalogue, as bound values, so no name of a caller is ever part of an SQL
** text; table names are checked against the name rule before they are
** quoted into one. Every write runs in a BEGIN IMMEDIATE transaction, so
** that two processes writing one store queue on the busy time-out instead of
** failing on an upgraded read lock.
**
** Threads. The store object (one connection) is shared by the manager and
** every table and cursor made from it and is used under its own recursive
** lock; a table keeps the rows appended in memory until it has 1000 of them
** or is finished, and writes them in one transaction.
**
** Name locks are flock locks on files beside the store; they are never
** removed, since removing a lock file while another process waits on it
** would let a third process lock a new file of the same name. The first
** lock of a key leaves the marker "<key>.vqwt-locks" beside them, so that
** removing a store looks for lock files only when there are some.
**
** This file is the shared library libvqworktable.so (with private copies of
** the stateless SQLite wrapper and the base classes' UUIDs and URIs), so
** that a process holds one copy of the work-table code, which the workflow
** library, its runner programs and node plug-ins all call; the default
** directory from BASE/TEMP is looked up on the caller's side, in
** worktable_cfg.cc, under the caller's own options.
**
** Tested by worktable_test.cc.
*/
#include "worktable.h"

#include <errno.h>
#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <stdint.h>
#include <string.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "sqlitewrap.h"

/* One open store: the connection and the lock every user takes. */
struct VqwtStore {
  SqlwDatabase* db = nullptr;
  // Recursive because helpers nest: load_columns holds it while it calls table_exists, which takes
  // it again.
  std::recursive_mutex mutex;
  // Runs when the last shared pointer goes. Manager, tables and cursors each hold one, so a table
  // or cursor stays usable after its manager is released.
  ~VqwtStore() {
    if (db != nullptr) db->close(false);
  }
};

namespace {

typedef std::lock_guard<std::recursive_mutex> StoreLock;

const size_t kMaxName = 128;

// Explicit ASCII ranges keep the rule independent of the locale. Neither a quote nor a slash
// passes, which data_table and the file names built from keys and lock names rely on.
bool name_char(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.' ||
         c == '-';
}

/* A name for a failure text: at most 64 bytes of it. */
std::string shown(const char* name) {
  // null is shown as an empty text. The cut is by bytes, so a long name gives 64 bytes and three
  // dots, 67 in all.
  std::string text = name ? name : "";
  if (text.size() > 64) text = text.substr(0, 64) + "...";
  return text;
}

VqbString name_refusal(const char* what, const char* name) {
  VqbString text;
  text.format("%s \"%s\" is not allowed: it must be 1 to 128 letters, digits, '_', '.' or '-'", what,
              shown(name).c_str());
  return text;
}

/* Percent-encodes every byte but the unreserved ones (and ':' when keep_colon). */
std::string pct_encode(const std::string& text, bool keep_colon) {
  static const char hex[] = "0123456789ABCDEF";
  std::string out;
  // The bytes must be unsigned: with a signed char, one above 0x7F would shift to a negative index
  // into hex. A colon, byte 0x3A, gives %3A from its high and low halves.
  for (unsigned char c : text) {
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_' ||
        c == '.' || c == '~' || (keep_colon && c == ':')) {
      out.push_back((char)c);
    } else {
      out.push_back('%');
      out.push_back(hex[c >> 4]);
      out.push_back(hex[c & 15]);
    }
  }
  return out;
}

/* A whole number of 0 or more within 64 bits, digits only. */
bool read_count(const char* text, int64_t* out) {
  // An empty text is refused, and a sign or a blank fails the digit test below. *out is written
  // only on success.
  if (text == nullptr || *text == '\0') return false;
  int64_t value = 0;
  for (const char* p = text; *p; p++) {
    if (*p < '0' || *p > '9') return false;
    int d = *p - '0';
    // Tested before multiplying, so that value cannot overflow. With value 922337203685477580, the
    // digit 7 passes and gives exactly INT64_MAX, while for 8 the bound drops to
    // 922337203685477579 and the number is refused.
    if (value > (INT64_MAX - d) / 10) return false;
    value = value * 10 + d;
  }
  *out = value;
  return true;
}

/* The quoted SQL name of a work table's data table; name is checked. */
std::string data_table(const VqbString& name) { return "\"t_" + name.str() + "\""; }

/* Runs sql as one write transaction step; on failure rolls back. */
bool begin(VqwtStore* store, VqbString* error) {
  // When this fails no transaction is open, so callers return at once without a rollback.
  if (store->db->execute("BEGIN IMMEDIATE")) return true;
  *error = store->db->lastError();
  return false;
}

bool commit(VqwtStore* store, VqbString* error) {
  if (store->db->execute("COMMIT")) return true;
  *error = store->db->lastError();
  // A COMMIT that fails, for instance on a busy store, can leave the transaction open, and the
  // next BEGIN on this connection would then fail. The error text is copied first, as the rollback
  // is a further statement on the same connection.
  store->db->execute("ROLLBACK");
  return false;
}

// The result is ignored, so callers must have stored the error of the failed step before they come
// here.
void rollback(VqwtStore* store) { store->db->execute("ROLLBACK"); }

/* Whether table name is in the store's catalogue; false with error on a
** failure of the store (exists then stays false). */
bool table_exists(VqwtStore* store, const VqbString& name, bool* exists, VqbString* error) {
  StoreLock hold(store->mutex);
  *exists = false;
  SqlwStatement* st = store->db->prepare("SELECT columns FROM vqwt_tables WHERE name = ?");
  if (st == nullptr) return *error = store->db->lastError(), false;
  int64_t count = 0;
  // The wrapper counts parameters from 0, unlike SQLite's own bind calls, which count from 1. A
  // failed bind and a failed query both leave rows null and share the path below.
  SqlwCursor* rows = st->bindText(0, name.c_str()) ? st->queryAll(&count) : nullptr;
  if (rows == nullptr) {
    *error = st->lastError();
    st->release();
    return false;
  }
  *exists = count > 0;
  rows->release();
  st->release();
  return true;
}

/* The columns (name, type) of table name; false with error when the table
** does not exist or the store fails. */
bool load_columns(VqwtStore* store, const VqbString& name, std::vector<std::pair<VqbString, int>>* columns,
                  VqbString* error) {
  StoreLock hold(store->mutex);
  bool exists = false;
  // Existence is asked separately because a table of zero columns is allowed: an empty answer from
  // vqwt_columns alone would not tell it from a missing table.
  if (!table_exists(store, name, &exists, error)) return false;
  if (!exists) {
    error->format("work table %s does not exist", name.c_str());
    return false;
  }
  // The order by position makes index i of the list belong to cell column c<i>; open_view and
  // finish build their SQL columns on that.
  SqlwStatement* st = store->db->prepare("SELECT cname, ctype FROM vqwt_columns WHERE tname = ? ORDER BY position");
  if (st == nullptr) return *error = store->db->lastError(), false;
  SqlwCursor* rows = st->bindText(0, name.c_str()) ? st->queryAll(nullptr) : nullptr;
  if (rows == nullptr) {
    *error = st->lastError();
    st->release();
    return false;
  }
  // Cleared only once the query has worked, so a failure above leaves the caller's list as it was.
  columns->clear();
  while (rows->next() == SQLW_ROW) columns->emplace_back(VqbString(rows->text(0) ? rows->text(0) : ""), rows->int32(1));
  rows->release();
  st->release();
  return true;
}

/* The work-table URI of a text: a "vqwt:" text, or a bare table name. */
VqWorkTableURI* resolve(const char* text, VqbString* error) {
  if (text == nullptr) text = "";
  // The scheme is taken in either case. A bare name cannot be mistaken for a URI, as the name rule
  // allows no colon.
  if (strncasecmp(text, "vqwt:", 5) == 0) return vqwtParseURI(text, error);
  return getWorkTableURIFromComponents(text, 0, -1, error);
}

/* A new table name "WT_" and 32 hexadecimal digits. */
bool new_table_name(VqbString* name, VqbString* error) {
  VqbString uuid;
  if (!vqbGetUUID(&uuid)) {
    *error = "no random source for a new work table name";
    return false;
  }
  std::string text = "WT_";
  // Without its hyphens the UUID gives 32 digits, so the name has 35 characters and passes the
  // name rule.
  for (char c : uuid.str())
    if (c != '-') text.push_back(c);
  *name = text;
  return true;
}

/* Opens the store file at path and readies it: WAL, synchronous NORMAL and
** the two catalogue tables. An empty file is a new store: its catalogue is
** written without a sync and before the switch to WAL, so that a store that
** never holds a table costs no sync, neither now nor when its last
** connection checkpoints at close; the rollback journal still guards that
** write against a process that dies in it. null with error. */
std::shared_ptr<VqwtStore> open_store_file(const std::string& path, VqbString* error) {
  SqlwDatabase* db = openSqliteDatabase(path.c_str(), error);
  if (db == nullptr) return nullptr;
  auto store = std::make_shared<VqwtStore>();
  // The store owns the connection from here on, so each failing return below closes it through the
  // destructor.
  store->db = db;
  static const char k_catalogue[] =
      "CREATE TABLE IF NOT EXISTS vqwt_tables (name TEXT PRIMARY KEY, columns INTEGER);"
      "CREATE TABLE IF NOT EXISTS vqwt_columns (tname TEXT, position INTEGER, cname TEXT, "
      "ctype INTEGER, PRIMARY KEY (tname, position))";
  auto journal_mode = [&](const char* sql, bool* wal) {
    SqlwCursor* mode = db->queryAll(sql, nullptr);
    *wal = mode != nullptr && mode->next() == SQLW_ROW && mode->text(0) && strcasecmp(mode->text(0), "wal") == 0;
    if (mode != nullptr) mode->release();
    return mode != nullptr;
  };
  bool wal = false;
  bool ok = journal_mode("PRAGMA journal_mode", &wal);
  if (ok && !wal)
    ok = db->execute((std::string("PRAGMA synchronous=OFF;BEGIN;") + k_catalogue + ";COMMIT").c_str()) &&
         journal_mode("PRAGMA journal_mode=WAL", &wal);
  // Runs for old and new stores alike: synchronous belongs to the connection, not to the file, so
  // each opening must set it, and IF NOT EXISTS makes the catalogue text harmless where the tables
  // are there already.
  if (!ok || !wal || !db->execute((std::string("PRAGMA synchronous=NORMAL;") + k_catalogue).c_str())) {
    error->format("work table store %s cannot be used: %s", path.c_str(),
                  ok && !wal ? "it cannot be put in WAL mode" : db->lastError());
    return nullptr;
  }
  return store;
}

/* Opens the store of key in dir (an existing file); null with error. */
std::shared_ptr<VqwtStore> open_store(const std::string& dir, const char* key, VqbString* error) {
  return open_store_file(dir + "/" + key + ".vqwt", error);
}

/* The file whose presence tells that a name lock of key was taken in dir:
** without it the key has no lock files, and removing its store needs no
** look through the directory. */
std::string lock_marker(const std::string& dir, const char* key) { return dir + "/" + key + ".vqwt-locks"; }

/* Makes the store file path when it is not there, empty, exclusively and
** private (mode 0600, which SQLite's files inherit); *empty tells whether
** the file holds nothing yet (made now, or by another manager that has not
** used it). false with error. */
bool make_store_file(const std::string& path, bool* empty, VqbString* error) {
  // O_EXCL lets only one of several processes create the file; the others get EEXIST, which is no
  // failure here, and go on with the file they found.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  if (fd < 0 && errno != EEXIST) {
    error->format("cannot create database %s: %s", path.c_str(), strerror(errno));
    return false;
  }
  if (fd >= 0) ::close(fd);
  struct stat st;
  // Asked by path, since there is no descriptor when the file existed already. Size 0 is what lets
  // vqwtOpenManagerWith put off opening the store.
  if (stat(path.c_str(), &st) != 0) {
    error->format("cannot open database %s: %s", path.c_str(), strerror(errno));
    return false;
  }
  *empty = st.st_size == 0;
  return true;
}

/* Whether a new file can be made in dir (it exists and takes writes); a
** directory found so within the last second is taken as it was, so that
** managers made one after the other ask once. false with *err. */
bool directory_takes_files(const std::string& dir, int* err) {
  static std::mutex lock;
  // The map is allocated once and not freed, so it is still there for a manager opened while the
  // process exits.
  static std::map<std::string, std::chrono::steady_clock::time_point>* checked =
      new std::map<std::string, std::chrono::steady_clock::time_point>;
  auto now = std::chrono::steady_clock::now();
  {
    std::lock_guard<std::mutex> hold(lock);
    auto it = checked->find(dir);
    // Only successes are remembered; a directory that refused is asked again each time, so a
    // repaired one is accepted at once.
    if (it != checked->end() && now - it->second < std::chrono::seconds(1)) return true;
  }
  // Making a file needs both write and search permission on the directory. The call runs outside
  // the lock, so a slow file system does not hold up other threads; two of them may ask at once,
  // with the same outcome.
  if (access(dir.c_str(), W_OK | X_OK) != 0) {
    *err = errno;
    return false;
  }
  std::lock_guard<std::mutex> hold(lock);
  // The test comes before the insertion, so the map holds at most 65 entries; clearing it costs
  // only repeated access calls.
  if (checked->size() > 64) checked->clear(); /* a bound on the directories remembered */
  (*checked)[dir] = now;
  return true;
}

}  // namespace

bool vqwtValidName(const char* name) {
  if (name == nullptr) return false;
  size_t n = strlen(name);
  if (n == 0 || n > kMaxName) return false;
  for (size_t i = 0; i < n; i++)
    if (!name_char(name[i])) return false;
  return true;
}

// A key begins the names of the store's files, so a leading dot, which would hide them, is refused
// on top of the name rule.
bool vqwtValidKey(const char* key) { return vqwtValidName(key) && key[0] != '.'; }

/* ======================================================================
** URIs
*/

VqWorkTableURI* getWorkTableURIFromComponents(const char* path, int number, int flags, VqbString* error) {
  (void)number, (void)flags;
  if (!vqwtValidName(path)) {
    // error may be null here, unlike in most helpers above, which write through it unchecked.
    if (error != nullptr) *error = name_refusal("work table name", path);
    return nullptr;
  }
  VqWorkTableURI* uri = new VqWorkTableURI();
  uri->name_ = path;
  return uri;
}

bool VqWorkTableURI::addColumnMapping(const char* target, const char* source) {
  if (target == nullptr || *target == '\0' || source == nullptr || *source == '\0') {
    error_ = "a column mapping needs a target and a source column name";
    return false;
  }
  // createNamed holds tables to the same number of columns, so a copy of a mapped view fits into a
  // new table.
  if (map_.size() >= VQWT_MAX_MAPPINGS) {
    error_.format("a work table URI holds at most %d column mappings", VQWT_MAX_MAPPINGS);
    return false;
  }
  VqbString t(target);
  // Only targets must differ. One source may be mapped to several targets, and the cursor then
  // selects its cell column more than once.
  for (const auto& pair : map_)
    if (pair.first == t) {
      error_.format("column %s is mapped twice", shown(target).c_str());
      return false;
    }
  map_.emplace_back(t, VqbString(source));
  return true;
}

bool VqWorkTableURI::setRowLimit(int64_t first, int64_t count) {
  // A count of -1 means no limit. Rows are counted from 0 in stored order: first 2 and count 3
  // give the third, fourth and fifth row.
  if (first < 0 || count < -1) {
    error_ = "a row limit needs a first row of 0 or more and a count of 0 or more";
    return false;
  }
  first_ = first, count_ = count;
  return true;
}

bool VqWorkTableURI::addParameter(const char* name, const char* value) {
  std::string n = name ? name : "";
  // Must come before the value is used, since strchr and shown's neighbours below work on a real
  // text; a parameter with an empty value is not null and is judged further down.
  if (value == nullptr && (n == "map" || n == "first" || n == "count")) {
    error_.format("work table URI parameter %s has no value", n.c_str());
    return false;
  }
  if (n == "map") {
    // The text is split at the first raw colon and decoded only then, so a name may hold an
    // encoded one: a%3Ab:c gives target a:b and source c.
    const char* colon = strchr(value, ':');
    std::string target, source;
    if (colon == nullptr) {
      error_.format("column mapping %s is not <target>:<source>", shown(value).c_str());
      return false;
    }
    if (!vqbPercentDecode(value, (size_t)(colon - value), &target) ||
        !vqbPercentDecode(colon + 1, strlen(colon + 1), &source)) {
      error_.format("column mapping %s has a percent escape that is not hexadecimal", shown(value).c_str());
      return false;
    }
    // The names go on as C strings, which would end at a NUL and silently map a shorter name.
    if (target.find('\0') != std::string::npos || source.find('\0') != std::string::npos) {
      error_ = "a column name of a mapping holds a NUL byte";
      return false;
    }
    return addColumnMapping(target.c_str(), source.c_str());
  }
  if (n == "first" || n == "count") {
    int64_t number = 0;
    if (!read_count(value, &number)) {
      error_.format("work table URI parameter %s=%s is not a whole number of 0 or more", n.c_str(),
                    shown(value).c_str());
      return false;
    }
    // Each parameter replaces its own half and passes the other on, so first and count may come in
    // either order, and a repeated one overrides the earlier.
    return n == "first" ? setRowLimit(number, count_) : setRowLimit(first_, number);
  }
  error_.format("unknown work table URI parameter %s", shown(name).c_str());
  return false;
}

VqbString VqWorkTableURI::text() const {
  std::string text = "vqwt:" + name_.str();
  char sep = '?';
  for (const auto& pair : map_) {
    text += sep;
    // Encoded twice. The inner pass hides a colon within a name from the split in addParameter,
    // the outer one encodes the pair as a URI value and keeps the separating colon: target a:b and
    // source c become a%3Ab:c, then a%253Ab:c.
    text += "map=" + pct_encode(pct_encode(pair.first.str(), false) + ":" + pct_encode(pair.second.str(), false), true);
    sep = '&';
  }
  // Defaults are left out, so a plain table gives just its name after the scheme. A count of 0 is
  // written, because only -1 means that there is none.
  if (first_ != 0) text += sep + std::string("first=") + std::to_string(first_), sep = '&';
  if (count_ >= 0) text += sep + std::string("count=") + std::to_string(count_);
  return VqbString(text);
}

VqWorkTableURI* vqwtParseURI(const char* text, VqbString* error) {
  VqbString local;
  if (error == nullptr) error = &local;
  VqURI* uri = getURIFromURIString(text);
  if (uri == nullptr) {
    error->format("%s is not a URI", shown(text).c_str());
    return nullptr;
  }
  if (!uri->scheme().equals("vqwt", false)) {
    error->format("%s is not a work table URI", shown(text).c_str());
    uri->release();
    return nullptr;
  }
  const VqbString& path = uri->path();
  VqWorkTableURI* wt = nullptr;
  // The name is passed on as a C string; a length that differs from strlen shows a NUL byte
  // inside, after which the rest would be lost.
  if (strlen(path.c_str()) == path.length()) wt = getWorkTableURIFromComponents(path.c_str(), 0, -1, error);
  else *error = "a work table name holds a NUL byte";
  for (size_t i = 0; wt != nullptr && i < uri->parameterCount(); i++) {
    const VqbString& name = uri->parameterName(i);
    const VqbString& value = uri->parameterValue(i);
    bool nul = strlen(name.c_str()) != name.length() || strlen(value.c_str()) != value.length();
    // A parameter without a value is handed over as null, which addParameter tells from an empty
    // one. At the first failure wt is released and set to null, which also ends the loop.
    if (nul || !wt->addParameter(name.c_str(), value.isNull() ? nullptr : value.c_str())) {
      *error = nul ? VqbString("a work table URI parameter holds a NUL byte") : wt->lastError();
      wt->release();
      wt = nullptr;
    }
  }
  uri->release();
  return wt;
}

/* ======================================================================
** Cursor
*/

VqWorkTableCursor::~VqWorkTableCursor() {
  // The lock lives in the store, so there is nothing to hold without one. It is needed because
  // releasing a statement works on the shared connection.
  if (store_ == nullptr) return;
  StoreLock hold(store_->mutex);
  if (rows_ != nullptr) rows_->release();
  if (select_ != nullptr) select_->release();
}

// The cursor deletes itself, so no pointer to it may be used afterwards.
void VqWorkTableCursor::close() { delete this; }

void VqWorkTableCursor::rewind() {
  StoreLock hold(store_->mutex);
  if (rows_ != nullptr) rows_->release();
  if (select_ != nullptr) select_->release();
  // With rows_ null the next fetch prepares and runs the query anew from the view's first row, and
  // so also sees rows committed since.
  rows_ = nullptr;
  select_ = nullptr;
}

bool VqWorkTableCursor::describeColumn(int i, VqbString* name, int* type) {
  if (i < 0 || i >= columnCount()) {
    error_.format("column %d is not in work table %s", i, table_.c_str());
    return false;
  }
  if (name != nullptr) *name = columns_[(size_t)i].first;
  if (type != nullptr) *type = columns_[(size_t)i].second;
  return true;
}

bool VqWorkTableCursor::rowCount(int64_t* count) {
  StoreLock hold(store_->mutex);
  std::string sql = "SELECT count(*) FROM " + data_table(table_);
  SqlwCursor* rows = store_->db->queryAll(sql.c_str(), nullptr);
  if (rows == nullptr || rows->next() != SQLW_ROW) {
    error_ = rows ? rows->lastError() : store_->db->lastError();
    if (rows != nullptr) rows->release();
    return false;
  }
  // The window is worked out on the total: of 10 rows, first 8 and count 5 leave 2; first 2 and
  // count 5 leave 8, cut to 5. Rows still pending in a table object are not counted.
  int64_t total = rows->int64(0);
  rows->release();
  int64_t n = total > first_ ? total - first_ : 0;
  if (count_ >= 0 && count_ < n) n = count_;
  *count = n;
  return true;
}

// Gives 1 for a row, 0 at the end and 2 on a failure. row must have room for one entry per
// selected column. The query is made on the first call, so a cursor that is never read costs none.
int VqWorkTableCursor::fetch(VqbDatavar* row) {
  StoreLock hold(store_->mutex);
  if (rows_ == nullptr) {
    std::string sql = "SELECT _r";
    // Cells are selected by number, as column names exist only in the catalogue; sources 1 and 0
    // give SELECT _r, c1, c0.
    for (int s : sources_) sql += ", c" + std::to_string(s);
    sql += " FROM " + data_table(table_) + " ORDER BY _r LIMIT ? OFFSET ?";
    select_ = store_->db->prepare(sql.c_str());
    // Parameter 0 is the LIMIT and 1 the OFFSET, as they stand in the text. SQLite reads a
    // negative LIMIT as no limit, so a count_ of -1 needs no SQL of its own.
    if (select_ == nullptr || !select_->bindInt64(0, count_) || !select_->bindInt64(1, first_)) {
      error_ = select_ ? select_->lastError() : store_->db->lastError();
      if (select_ != nullptr) select_->release();
      // Back to null, so that the next fetch prepares again and the destructor does not release
      // the statement twice.
      select_ = nullptr;
      return 2;
    }
    rows_ = select_->query();
  }
  int rc = rows_->next();
  if (rc == SQLW_FAIL) {
    error_ = rows_->lastError();
    return 2;
  }
  if (rc == SQLW_END) return 0;
  for (size_t i = 0; i < sources_.size(); i++) {
    // The +1 skips _r, which is result column 0. A NULL cell is handed out as an empty text.
    const char* text = rows_->text((int)i + 1);
    row[i].assign(text ? text : "");
  }
  return 1;
}

/* ======================================================================
** Table
*/

VqWorkTable::~VqWorkTable() {
  if (reader_ != nullptr) reader_->close();
  if (view_ != nullptr) view_->release();
}

void VqWorkTable::release() {
  // Rows still in memory are written here, but the outcome cannot be reported: a caller that needs
  // it calls finish first. Code that wants to discard them empties pending_ beforehand.
  if (!pending_.empty()) finish();
  delete this;
}

bool VqWorkTable::setColumn(int i, const char* name, int type) {
  // A view's column numbers need not be the table's, and the UPDATE below goes by position, so it
  // could hit another column.
  if (view_ != nullptr) {
    error_.format("work table %s is open through a URI view and cannot be changed", name_.c_str());
    return false;
  }
  if (i < 0 || i >= columnCount()) {
    error_.format("column %d is not in work table %s", i, name_.c_str());
    return false;
  }
  StoreLock hold(store_->mutex);
  SqlwStatement* st = store_->db->prepare("UPDATE vqwt_columns SET cname = ?, ctype = ? WHERE tname = ? AND position = ?");
  bool ok = st != nullptr && st->bindText(0, name ? name : "") && st->bindInt32(1, type) &&
            st->bindText(2, name_.c_str()) && st->bindInt32(3, i) && st->execute();
  if (!ok) error_ = st ? st->lastError() : store_->db->lastError();
  if (st != nullptr) st->release();
  // Memory follows only after the store has taken the change, so that columns_ and the catalogue
  // agree after a failure.
  if (ok) columns_[(size_t)i] = {VqbString(name ? name : ""), type};
  return ok;
}

bool VqWorkTable::getColumn(int i, VqbString* name, int* type, int* length, int* flags) {
  if (i < 0 || i >= columnCount()) {
    error_.format("column %d is not in work table %s", i, name_.c_str());
    return false;
  }
  if (name != nullptr) *name = columns_[(size_t)i].first;
  if (type != nullptr) *type = columns_[(size_t)i].second;
  // The store records neither a length nor flags for a column, so both are given as 0.
  if (length != nullptr) *length = 0;
  if (flags != nullptr) *flags = 0;
  return true;
}

bool VqWorkTable::appendTexts(std::vector<std::string>&& row) {
  if (view_ != nullptr) {
    error_.format("work table %s is open through a URI view and cannot be written", name_.c_str());
    return false;
  }
  // The row needs one text per column, since finish reads it by column number without looking at
  // its size.
  pending_.push_back(std::move(row));
  // When this write fails, the rows stay pending, this one included, and the next append tries the
  // whole batch again.
  if (pending_.size() >= VQWT_ROWS_PER_TRANSACTION) return finish();
  return true;
}

bool VqWorkTable::appendRow(const VqbDatavar* values) {
  // values must hold an entry for each column. One whose text is null is stored as an empty text,
  // so the difference between the two is not kept.
  std::vector<std::string> row(columns_.size());
  for (size_t i = 0; i < row.size(); i++)
    if (values[i].text() != nullptr) row[i] = values[i].text();
  return appendTexts(std::move(row));
}

// The same for an array of pointers, where an entry may itself be null and is then stored as an
// empty text.
bool VqWorkTable::appendRow(VqbDatavar* const* values) {
  std::vector<std::string> row(columns_.size());
  for (size_t i = 0; i < row.size(); i++)
    if (values[i] != nullptr && values[i]->text() != nullptr) row[i] = values[i]->text();
  return appendTexts(std::move(row));
}

bool VqWorkTable::finish() {
  // Makes repeated calls cheap and harmless: without pending rows no transaction is opened.
  if (pending_.empty()) return true;
  StoreLock hold(store_->mutex);
  std::string sql = "INSERT INTO " + data_table(name_);
  if (columns_.empty()) {
    // SQLite has no INSERT with an empty column list; this form adds a row that consists of its _r
    // alone.
    sql += " DEFAULT VALUES";
  } else {
    std::string names, marks;
    for (size_t i = 0; i < columns_.size(); i++) {
      names += (i ? ", c" : "c") + std::to_string(i);
      marks += i ? ", ?" : "?";
    }
    // For two columns the text ends in (c0, c1) VALUES (?, ?). _r is left out, so SQLite assigns
    // it, one above the highest in use, and reading by _r returns the rows in the order of
    // appending.
    sql += " (" + names + ") VALUES (" + marks + ")";
  }
  if (!begin(store_.get(), &error_)) return false;
  SqlwStatement* st = store_->db->prepare(sql.c_str());
  bool ok = st != nullptr;
  if (!ok) error_ = store_->db->lastError();
  // One prepared statement serves the whole batch, with every column bound anew for each row. The
  // first failure stops both loops through ok.
  for (size_t r = 0; ok && r < pending_.size(); r++) {
    for (size_t i = 0; ok && i < columns_.size(); i++) ok = st->bindText((int)i, pending_[r][i].c_str());
    ok = ok && st->execute();
    if (!ok) error_ = st->lastError();
  }
  if (st != nullptr) st->release();
  if (!ok) {
    // The batch goes in whole or not at all. pending_ is kept, here and after a failed commit, so
    // a later finish can repeat it without doubling rows.
    rollback(store_.get());
    return false;
  }
  if (!commit(store_.get(), &error_)) return false;
  pending_.clear();
  return true;
}

bool VqWorkTable::readRow(VqbDatavar* values, bool* end) {
  *end = false;
  // Made at the first read and kept, so that later calls go on where the last one stopped. Rows
  // still pending are not in the store yet and are not read.
  if (reader_ == nullptr) {
    reader_ = new VqWorkTableCursor();
    reader_->store_ = store_;
    reader_->table_ = name_;
    reader_->columns_ = columns_;
    reader_->sources_ = sources_;
    // Without a view the cursor's own defaults for first_ and count_ stand.
    if (view_ != nullptr) {
      reader_->first_ = view_->first();
      reader_->count_ = view_->count();
    }
  }
  int rc = reader_->fetch(values);
  if (rc == 2) {
    error_ = reader_->lastError();
    return false;
  }
  *end = rc == 0;
  return true;
}

VqbString VqWorkTable::uri() const {
  if (view_ != nullptr) return view_->text();
  return VqbString("vqwt:" + name_.str());
}

/* ======================================================================
** Manager
*/

namespace {

/* The columns and their source columns that uri's view gives of its table. */
bool open_view(VqwtStore* store, const VqWorkTableURI& uri, std::vector<std::pair<VqbString, int>>* columns,
               std::vector<int>* sources, VqbString* error) {
  std::vector<std::pair<VqbString, int>> all;
  if (!load_columns(store, uri.tableName(), &all, error)) return false;
  columns->clear(), sources->clear();
  // Without mappings the view is the table itself: three columns give the sources 0, 1, 2.
  if (uri.mappingCount() == 0) {
    *columns = all;
    for (size_t i = 0; i < all.size(); i++) sources->push_back((int)i);
    return true;
  }
  // The order of the mappings becomes the column order of the view. In a table with columns A and
  // B, mapping target X to source B gives the single column X with source 1, read from c1.
  for (size_t m = 0; m < uri.mappingCount(); m++) {
    size_t j = 0;
    while (j < all.size() && all[j].first != uri.mappingSource(m)) j++;
    if (j == all.size()) {
      error->format("column %s is not in table %s", shown(uri.mappingSource(m).c_str()).c_str(),
                    uri.tableName().c_str());
      return false;
    }
    // The name comes from the mapping's target, the type from the source column.
    columns->emplace_back(uri.mappingTarget(m), all[j].second);
    sources->push_back((int)j);
  }
  return true;
}

}  // namespace

VqWorkTableManager* vqwtOpenManager(const char* key, const char* directories, VqbString* error) {
  return vqwtOpenManagerWith(key, directories, 0, error);
}

VqWorkTableManager* vqwtOpenManagerWith(const char* key, const char* directories, int flags, VqbString* error) {
  VqbString local;
  if (error == nullptr) error = &local;
  if (!vqwtValidKey(key)) {
    error->format("work table manager key \"%s\" is not allowed: it must be 1 to 128 letters, digits, '-', '_' "
                  "or '.', not starting with '.'",
                  shown(key).c_str());
    return nullptr;
  }
  std::string dirs = directories ? directories : "";
  if (dirs.empty()) {
    *error = "no directory for the work tables";
    return nullptr;
  }
  // The list is separated by colons and only its first directory is used: /a:/b gives /a. Without
  // a colon find returns npos and substr takes the whole text.
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty()) {
    *error = "the first directory of the work tables is empty";
    return nullptr;
  }
  /* A store that holds tables already is opened now, so that a file that is
  ** no store fails here; a new one when its first table is made or read. */
  std::string path = first + "/" + key + ".vqwt";
  // Three cases follow: a file with content is opened now; an empty one leaves store_ null for
  // store() to open; a missing one, allowed only with VQWT_MAKE_LATER, sets later as well, so that
  // store() makes the file first.
  bool empty = false, later = false;
  if ((flags & VQWT_MAKE_LATER) != 0) {
    struct stat st;
    // With VQWT_NEW_KEY the caller states that the key is new, so the stat is saved and errno is
    // set as if it had found nothing.
    int found = (flags & VQWT_NEW_KEY) != 0 ? (errno = ENOENT, -1) : stat(path.c_str(), &st);
    if (found == 0) {
      empty = st.st_size == 0;
    } else if (errno != ENOENT) {
      error->format("cannot open database %s: %s", path.c_str(), strerror(errno));
      return nullptr;
    } else if (!directory_takes_files(first, &errno)) {
      /* the file that would be made cannot be */
      error->format("cannot create database %s: %s", path.c_str(), strerror(errno));
      return nullptr;
    } else {
      empty = later = true;
    }
  } else if (!make_store_file(path, &empty, error)) {
    return nullptr;
  }
  std::shared_ptr<VqwtStore> store = empty ? nullptr : open_store_file(path, error);
  // An empty file leaves store null without an error, so null alone does not mean failure.
  if (!empty && store == nullptr) return nullptr;
  VqWorkTableManager* manager = new VqWorkTableManager();
  manager->store_ = store;
  manager->makeLater_ = later;
  manager->path_ = path;
  manager->key_ = key;
  manager->dirs_ = dirs;
  manager->dir_ = first;
  return manager;
}

bool vqwtRemoveStore(const char* key, const char* directories, VqbString* error) {
  VqbString local;
  if (error == nullptr) error = &local;
  if (!vqwtValidKey(key)) {
    error->format("work table manager key \"%s\" is not allowed", shown(key).c_str());
    return false;
  }
  std::string dirs = directories ? directories : "";
  std::string first = dirs.substr(0, dirs.find(':'));
  if (first.empty()) {
    *error = "no directory for the work tables";
    return false;
  }
  std::vector<std::string> files;
  // The last two are the log and shared-memory files that SQLite keeps beside a database in WAL
  // mode.
  for (const char* suffix : {".vqwt", ".vqwt-wal", ".vqwt-shm"}) files.push_back(first + "/" + key + suffix);
  /* the name locks "<key>.<name>.lock", for a key without '.' only: a key
  ** with one could be the beginning of another key's lock files; the
  ** directory (BASE/TEMP, shared by every run) is read only when a lock of
  ** the key was ever taken, which its marker tells */
  std::string prefix = std::string(key) + ".";
  std::string marker = lock_marker(first, key);
  bool locked = access(marker.c_str(), F_OK) == 0;
  /* a store that was never made (VQWT_MAKE_LATER) has no journal either */
  if (!locked && access(files[0].c_str(), F_OK) != 0 && errno == ENOENT) return true;
  if (locked) files.push_back(marker);
  DIR* listing = locked && strchr(key, '.') == nullptr ? opendir(first.c_str()) : nullptr;
  if (listing != nullptr) {
    while (struct dirent* entry = readdir(listing)) {
      std::string name = entry->d_name;
      // For the key run, run.step.lock is taken: it has the prefix, the ending and at least one
      // character between them. Names that go on with vqwt- after the prefix are left alone.
      if (name.size() > prefix.size() + 5 && name.compare(0, prefix.size(), prefix) == 0 &&
          name.compare(name.size() - 5, 5, ".lock") == 0 && name.compare(prefix.size(), 5, "vqwt-") != 0)
        files.push_back(first + "/" + name);
    }
    closedir(listing);
  }
  bool ok = true;
  // Every file is tried even after a failure, and the first failure is the one reported. A file
  // already gone is fine, as SQLite may have removed its own.
  for (const std::string& file : files)
    if (::unlink(file.c_str()) != 0 && errno != ENOENT && ok) {
      error->format("work table store file %s cannot be removed: %s", file.c_str(), strerror(errno));
      ok = false;
    }
  return ok;
}

VqWorkTableManager::~VqWorkTableManager() {
  // Closing the descriptor gives up the flock, so names still locked become free with the manager.
  for (auto& lock : locks_) ::close(lock.second);
}

void VqWorkTableManager::release() { delete this; }

// Gives a copy made under the lock, since another thread may set a new text through fail
// meanwhile.
VqbString VqWorkTableManager::lastError() const {
  std::lock_guard<std::mutex> hold(mutex_);
  return error_;
}

// Keeps the text for lastError and hands it to the caller if wanted. It returns false so that bool
// methods can return it directly; those that give a pointer add a null after a comma.
bool VqWorkTableManager::fail(VqbString* error, const VqbString& text) {
  std::lock_guard<std::mutex> hold(mutex_);
  error_ = text;
  if (error != nullptr) *error = text;
  return false;
}

std::shared_ptr<VqwtStore> VqWorkTableManager::store(VqbString* error) {
  // Held through the opening, so that threads arriving together get one store and one connection.
  std::lock_guard<std::mutex> hold(storeMutex_);
  if (store_ == nullptr && makeLater_) {
    bool empty = false;
    if (!make_store_file(path_, &empty, error)) return nullptr;
    // Cleared once the file exists, even if the opening below fails; a later call then only tries
    // to open it, as store_ is still null.
    makeLater_ = false;
  }
  if (store_ == nullptr) store_ = open_store_file(path_, error);
  return store_;
}

// Only builds the object: the caller must already know that the table exists with these columns.
// Column i reads cell i until openTable replaces sources_.
VqWorkTable* VqWorkTableManager::tableObject(const std::shared_ptr<VqwtStore>& store, const VqbString& name,
                                             const std::vector<std::pair<VqbString, int>>& columns) {
  VqWorkTable* table = new VqWorkTable();
  table->store_ = store;
  table->name_ = name;
  table->columns_ = columns;
  for (size_t i = 0; i < columns.size(); i++) table->sources_.push_back((int)i);
  return table;
}

VqWorkTable* VqWorkTableManager::createNamed(const std::shared_ptr<VqwtStore>& store, const VqbString& name,
                                             const std::vector<std::pair<VqbString, int>>& columns,
                                             VqbString* error) {
  if (columns.size() > VQWT_MAX_MAPPINGS) {
    error->format("a work table has at most %d columns", VQWT_MAX_MAPPINGS);
    return nullptr;
  }
  // Held from BEGIN to COMMIT. All threads share the one connection, so without it another
  // thread's statement would land inside this transaction and be undone with it.
  StoreLock hold(store->mutex);
  if (!begin(store.get(), error)) return nullptr;
  std::string sql = "CREATE TABLE " + data_table(name) + " (_r INTEGER PRIMARY KEY";
  for (size_t i = 0; i < columns.size(); i++) sql += ", c" + std::to_string(i) + " TEXT";
  sql += ")";
  // The data table, its row in vqwt_tables and its rows in vqwt_columns come in one transaction,
  // so the catalogue and the data tables cannot disagree after a failure. A name already taken
  // fails at this CREATE.
  bool ok = store->db->execute(sql.c_str());
  if (!ok) *error = store->db->lastError();
  SqlwStatement* st = ok ? store->db->prepare("INSERT INTO vqwt_tables VALUES (?, ?)") : nullptr;
  ok = st != nullptr && st->bindText(0, name.c_str()) && st->bindInt64(1, (int64_t)columns.size()) && st->execute();
  if (st != nullptr && !ok) *error = st->lastError();
  if (st != nullptr) st->release();
  st = ok ? store->db->prepare("INSERT INTO vqwt_columns VALUES (?, ?, ?, ?)") : nullptr;
  // st is also null when an earlier step failed; testing ok first keeps that step's error text.
  if (ok && st == nullptr) ok = false, *error = store->db->lastError();
  for (size_t i = 0; ok && i < columns.size(); i++) {
    ok = st->bindText(0, name.c_str()) && st->bindInt32(1, (int32_t)i) && st->bindText(2, columns[i].first.c_str()) &&
         st->bindInt32(3, columns[i].second) && st->execute();
    if (!ok) *error = st->lastError();
  }
  if (st != nullptr) st->release();
  if (!ok) {
    rollback(store.get());
    return nullptr;
  }
  if (!commit(store.get(), error)) return nullptr;
  return tableObject(store, name, columns);
}

VqWorkTable* VqWorkTableManager::createTable(int columns, VqbString* error) {
  VqbString err, name;
  if (columns < 0) return fail(error, "a work table needs 0 or more columns"), nullptr;
  // The name comes before the store, so that a failure here does not yet create a store file.
  if (!new_table_name(&name, &err)) return fail(error, err), nullptr;
  // Columns start as texts with empty names; setColumn gives them their own.
  std::vector<std::pair<VqbString, int>> cols((size_t)columns, {VqbString(""), VQWT_TYPE_TEXT});
  std::shared_ptr<VqwtStore> own = store(&err);
  if (own == nullptr) return fail(error, err), nullptr;
  VqWorkTable* table = createNamed(own, name, cols, &err);
  if (table == nullptr) fail(error, err);
  return table;
}

// The store is a parameter because the copy methods also read from one that belongs to another
// manager or key. The cursor shares ownership and thus keeps it open.
VqWorkTableCursor* VqWorkTableManager::cursorOn(const std::shared_ptr<VqwtStore>& store, const char* text,
                                                VqbString* error) {
  VqWorkTableURI* uri = resolve(text, error);
  if (uri == nullptr) return nullptr;
  VqWorkTableCursor* cursor = new VqWorkTableCursor();
  cursor->store_ = store;
  cursor->table_ = uri->tableName();
  cursor->first_ = uri->first();
  cursor->count_ = uri->count();
  bool ok = open_view(store.get(), *uri, &cursor->columns_, &cursor->sources_, error);
  uri->release();
  if (!ok) {
    cursor->close();
    return nullptr;
  }
  return cursor;
}

VqWorkTableCursor* VqWorkTableManager::openCursor(const char* text, int number, VqbString* error) {
  (void)number;
  VqbString err;
  // Reading counts as use too: for a manager opened with VQWT_MAKE_LATER this makes the store
  // file, even if the table then turns out not to exist.
  std::shared_ptr<VqwtStore> own = store(&err);
  VqWorkTableCursor* cursor = own != nullptr ? cursorOn(own, text, &err) : nullptr;
  if (cursor == nullptr) fail(error, err);
  return cursor;
}

VqWorkTable* VqWorkTableManager::openTable(const char* text, int number, VqbString* error) {
  (void)number;
  VqbString err;
  VqWorkTableURI* uri = resolve(text, &err);
  if (uri == nullptr) return fail(error, err), nullptr;
  std::vector<std::pair<VqbString, int>> columns;
  std::vector<int> sources;
  std::shared_ptr<VqwtStore> own = store(&err);
  if (own == nullptr || !open_view(own.get(), *uri, &columns, &sources, &err)) {
    uri->release();
    return fail(error, err), nullptr;
  }
  VqWorkTable* table = tableObject(own, uri->tableName(), columns);
  table->sources_ = sources;
  // Only a URI that renames, selects or limits makes the table a view, which setColumn and
  // appendTexts refuse to change. The URI then belongs to the table, whose destructor releases it.
  if (uri->mappingCount() > 0 || uri->first() != 0 || uri->count() >= 0)
    table->view_ = uri;
  else
    uri->release();
  return table;
}

VqWorkTable* VqWorkTableManager::copyView(const std::shared_ptr<VqwtStore>& from, const char* text,
                                          const char* name, VqbString* error) {
  VqbString err, newName;
  std::shared_ptr<VqwtStore> own = store(&err);
  if (own == nullptr) return fail(error, err), nullptr;
  VqWorkTableCursor* cursor = cursorOn(from, text, &err);
  if (cursor == nullptr) return fail(error, err), nullptr;
  // Starts as true so that a null name takes the branch for a new name. A given name is kept if it
  // is free in this store; otherwise the copy gets a fresh WT_ name.
  bool exists = true;
  if (name != nullptr && !table_exists(own.get(), VqbString(name), &exists, &err)) {
    cursor->close();
    return fail(error, err), nullptr;
  }
  if (!exists)
    newName = name;
  else if (!new_table_name(&newName, &err)) {
    cursor->close();
    return fail(error, err), nullptr;
  }
  VqWorkTable* table = createNamed(own, newName, cursor->columns_, &err);
  if (table == nullptr) {
    cursor->close();
    return fail(error, err), nullptr;
  }
  std::vector<VqbDatavar> row(cursor->columns_.size());
  int rc = 0;
  // fetch holds the source's lock and appendRow the destination's, one after the other and not
  // both at once, so two managers copying from each other cannot deadlock.
  bool ok = true;
  while (ok && (rc = cursor->fetch(row.data())) == 1) ok = table->appendRow(row.data());
  if (ok && rc == 2) err = cursor->lastError(), ok = false;
  else if (!ok) err = table->lastError();
  if (ok && !table->finish()) err = table->lastError(), ok = false;
  cursor->close();
  if (!ok) {
    // Emptied so that release does not try the failed rows again.
    table->pending_.clear();
    table->release();
    VqbString ignored;
    // Batches of 1000 rows may be committed already, beyond the reach of a rollback, so the new
    // table is dropped as a whole. A failure of the drop is ignored in favour of the first error,
    // which fail stores last.
    dropByName(newName.c_str(), &ignored);
    return fail(error, err), nullptr;
  }
  return table;
}

VqWorkTable* VqWorkTableManager::createTableFromURI(int flags, const char* key, const char* source,
                                                    VqbString* error) {
  (void)flags;
  VqbString err;
  // The own key, like none at all, uses the connection that is open, so no second one is opened on
  // the same file.
  if (key == nullptr || *key == '\0' || key_ == VqbString(key)) {
    std::shared_ptr<VqwtStore> own = store(&err);
    return own != nullptr ? copyView(own, source, nullptr, error) : (fail(error, err), nullptr);
  }
  // The key becomes part of a file path in open_store, so it must pass the key rule first.
  if (!vqwtValidKey(key)) {
    err.format("work table manager key \"%s\" is not allowed", shown(key).c_str());
    return fail(error, err), nullptr;
  }
  // A connection for this copy alone; it closes when other goes out of scope, as copyView closes
  // its cursor before it returns.
  std::shared_ptr<VqwtStore> other = open_store(dir_.str(), key, &err);
  if (other == nullptr) return fail(error, err), nullptr;
  return copyView(other, source, nullptr, error);
}

VqWorkTable* VqWorkTableManager::copyTable(VqWorkTableManager* from, const char* name, VqbString* error) {
  if (from == nullptr) return fail(error, "no work table manager to copy from"), nullptr;
  // Only a bare name passes, as the rule has no colon, so the source is a whole table and not a
  // view. The same text can then serve as the name of the copy.
  if (!vqwtValidName(name)) return fail(error, name_refusal("work table name", name)), nullptr;
  VqbString err;
  std::shared_ptr<VqwtStore> source = from->store(&err);
  if (source == nullptr) return fail(error, err), nullptr;
  return copyView(source, name, name, error);
}

bool VqWorkTableManager::appendTable(const char* destination, const char* source, VqbString* error) {
  VqbString err;
  VqWorkTableURI* dest = resolve(destination, &err);
  if (dest == nullptr) return fail(error, err);
  // Only the name of the destination counts; mappings and row limits in its URI have no effect.
  VqbString destName = dest->tableName();
  dest->release();
  std::vector<std::pair<VqbString, int>> columns;
  std::shared_ptr<VqwtStore> own = store(&err);
  if (own == nullptr || !load_columns(own.get(), destName, &columns, &err)) return fail(error, err);
  VqWorkTableCursor* cursor = cursorOn(own, source, &err);
  if (cursor == nullptr) return fail(error, err);
  /* The destination column of each source column. */
  std::vector<size_t> into;
  // Columns are matched by name and not by place: with destination A, B, C and source C, A, into
  // becomes 2, 0. A source column without a partner fails before any row is written.
  for (const auto& column : cursor->columns_) {
    size_t k = 0;
    while (k < columns.size() && columns[k].first != column.first) k++;
    if (k == columns.size()) {
      err.format("column %s is not in table %s", shown(column.first.c_str()).c_str(), destName.c_str());
      cursor->close();
      return fail(error, err);
    }
    into.push_back(k);
  }
  VqWorkTable* table = tableObject(own, destName, columns);
  std::vector<VqbDatavar> row(cursor->columns_.size());
  int rc = 0;
  bool ok = true;
  while (ok && (rc = cursor->fetch(row.data())) == 1) {
    std::vector<std::string> texts(columns.size());
    // Destination columns that the source lacks stay empty: with into 2, 0, the row x, y is stored
    // as y, an empty text and x.
    for (size_t j = 0; j < into.size(); j++) texts[into[j]] = row[j].text() ? row[j].text() : "";
    ok = table->appendTexts(std::move(texts));
  }
  if (ok && rc == 2) err = cursor->lastError(), ok = false;
  else if (!ok) err = table->lastError();
  if (ok && !table->finish()) err = table->lastError(), ok = false;
  cursor->close();
  // Already empty after a success; after a failure this keeps release from writing the rest.
  // Batches committed before the failure stay in the destination.
  table->pending_.clear();
  table->release();
  return ok ? true : fail(error, err);
}

VqWorkTable* VqWorkTableManager::openOtherURI(const char* text, int flags, VqbString* error) {
  VqURI* uri = getURIFromURIString(text);
  // A text that is no URI may still be a bare table name, which openTable judges.
  if (uri == nullptr) return openTable(text, flags, error);
  bool workTable = uri->scheme().equals("vqwt", false);
  VqbString err;
  if (!workTable) err.format("URI scheme %s is not a work table scheme", shown(uri->scheme().c_str()).c_str());
  uri->release();
  if (!workTable) return fail(error, err), nullptr;
  return openTable(text, flags, error);
}

bool VqWorkTableManager::dropByName(const char* name, VqbString* error) {
  if (!vqwtValidName(name)) return fail(error, name_refusal("work table name", name));
  VqbString err;
  VqbString table(name);
  std::shared_ptr<VqwtStore> own = store(&err);
  if (own == nullptr) return fail(error, err);
  // Held to the end of the method, so that no other thread's statement joins the transaction.
  StoreLock hold(own->mutex);
  if (!begin(own.get(), &err)) return fail(error, err);
  int64_t changed = 0;
  std::string sql = "DROP TABLE IF EXISTS " + data_table(table);
  bool ok = own->db->execute(sql.c_str());
  if (!ok) err = own->db->lastError();
  // The order matters: each execute overwrites changed, and the row in vqwt_tables decides whether
  // the table existed. A table of zero columns deletes nothing from vqwt_columns, so that count
  // would wrongly call it missing.
  for (const char* text : {"DELETE FROM vqwt_columns WHERE tname = ?", "DELETE FROM vqwt_tables WHERE name = ?"}) {
    SqlwStatement* st = ok ? own->db->prepare(text) : nullptr;
    if (ok && st == nullptr) ok = false, err = own->db->lastError();
    if (st != nullptr) {
      ok = st->bindText(0, name) && st->execute(&changed);
      if (!ok) err = st->lastError();
      st->release();
    }
  }
  // IF EXISTS lets the DROP succeed for an unknown name, so the missing table shows only here, and
  // the transaction is rolled back.
  if (ok && changed == 0) ok = false, err.format("work table %s does not exist", name);
  if (!ok) {
    rollback(own.get());
    return fail(error, err);
  }
  if (!commit(own.get(), &err)) return fail(error, err);
  return true;
}

bool VqWorkTableManager::removeTable(const char* uri, VqbString* error) {
  VqbString err;
  VqWorkTableURI* parsed = resolve(uri, &err);
  if (parsed == nullptr) return fail(error, err);
  // Only the table name is used, so the URI of a view removes the whole table with the rows and
  // columns outside the view.
  VqbString name = parsed->tableName();
  parsed->release();
  return dropByName(name.c_str(), error);
}

bool VqWorkTableManager::eraseTable(const char* name, VqbString* error) { return dropByName(name, error); }

bool VqWorkTableManager::dropTable(const char* name, VqbString* error) { return dropByName(name, error); }

bool VqWorkTableManager::lockName(const char* name, VqbString* error) {
  if (!vqwtValidName(name)) return fail(error, name_refusal("lock name", name));
  VqbString err;
  /* the marker goes first, so that every lock file of the key has one */
  std::string marker = lock_marker(dir_.str(), key_.c_str());
  // Without O_EXCL an existing marker is simply opened again. Its presence is all that counts, so
  // nothing is written to it.
  int made = ::open(marker.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600);
  if (made < 0) {
    err.format("cannot make the lock marker %s: %s", marker.c_str(), strerror(errno));
    return fail(error, err);
  }
  ::close(made);
  std::string path = dir_.str() + "/" + key_.str() + "." + name + ".lock";
  // O_CLOEXEC matters for the lock: a program started from here would otherwise inherit the
  // descriptor and keep the name locked after unlockName.
  int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (fd < 0) {
    err.format("cannot open the lock file %s: %s", path.c_str(), strerror(errno));
    return fail(error, err);
  }
  int rc = 0;
  // Waits without limit and starts again when a signal interrupts it. A flock belongs to the
  // opened file, so a name this manager already holds must be unlocked first, or the call waits
  // for itself.
  while ((rc = flock(fd, LOCK_EX)) != 0 && errno == EINTR) {
  }
  if (rc != 0) {
    err.format("cannot lock %s: %s", path.c_str(), strerror(errno));
    ::close(fd);
    return fail(error, err);
  }
  // Taken only once the lock is won; held during the wait, it would block lastError, fail and
  // unlockName in other threads.
  std::lock_guard<std::mutex> hold(mutex_);
  locks_[name] = fd;
  // Not reset by unlockName, because the lock file and the marker remain.
  lockedEver_ = true;
  return true;
}

bool VqWorkTableManager::leavesFiles() {
  {
    std::lock_guard<std::mutex> hold(mutex_);
    // Asked first because lock files can exist although the store was never made.
    if (lockedEver_) return true;
  }
  std::lock_guard<std::mutex> hold(storeMutex_);
  // With makeLater_ false the file was found or made earlier, even if it is still empty and
  // unopened.
  if (store_ != nullptr || !makeLater_) return true;
  /* not made here: another manager of the key may have made it */
  return access(path_.c_str(), F_OK) == 0;
}

bool VqWorkTableManager::unlockName(const char* name) {
  std::lock_guard<std::mutex> hold(mutex_);
  auto it = locks_.find(name ? name : "");
  // Also the answer for a null name, which is looked up as an empty text that lockName would not
  // have accepted.
  if (it == locks_.end()) return false;
  ::close(it->second);
  // Erased together with the close, so that the destructor does not close a number the system may
  // have given to another file.
  locks_.erase(it);
  return true;
}

/* ======================================================================
** The text cursor of plain-function hosts
*/

struct VqwtTextCursorView {
  // The functions here get a View, whose owner leads back to its cursor. Texts are returned as
  // pointers into the view's text, so one is valid only until the next call that sets it.
  typedef VqwtTextCursor::View View;
  static VqwtTextCursor* self(View* v) { return v->owner; }
  // Fills the positions of the table that have no function behind them; the 1 is also what
  // columnName and value return when they are called with a null.
  static int notOffered(View*) { return 1; }
  static int columnName(View* v, int index, const char** text) {
    if (v == nullptr || text == nullptr) return 1;
    VqwtTextCursor* c = self(v);
    v->text = "";
    if (c->rows_ != nullptr && !c->rows_->describeColumn(index, &v->text, nullptr)) {
      // A column that cannot be described still gives 0 with an empty text; the reason is kept for
      // lastError.
      c->error_ = c->rows_->lastError();
      v->text = "";
    }
    *text = v->text.c_str();
    return 0;
  }
  static const char* lastError(View* v) {
    if (v == nullptr) return "";
    // Copied into the view, so the pointer does not depend on error_, which later calls change.
    v->text = self(v)->error_;
    return v->text.c_str();
  }
  static int columnCount(View* v) {
    return v != nullptr && self(v)->rows_ != nullptr ? self(v)->rows_->columnCount() : 0;
  }
  static int rowCount(View* v) {
    VqwtTextCursor* c = v != nullptr ? self(v) : nullptr;
    int64_t count = 0;
    if (c == nullptr || c->rows_ == nullptr) return -1;
    if (!c->rows_->rowCount(&count)) {
      c->error_ = c->rows_->lastError();
      return -1;
    }
    // A count beyond 32 bits cannot be given as an int: 2147483648 rows yield -1, the same as a
    // failure or no open table.
    return count > INT32_MAX ? -1 : (int)count;
  }
  static int value(View* v, int column, const char** text) {
    if (v == nullptr || text == nullptr) return 1;
    VqwtTextCursor* c = self(v);
    v->text = "";
    // Empty before the first next, after the end and for a column out of range; the return value
    // is 0 in these cases too.
    if (c->onRow_ && column >= 0 && (size_t)column < c->row_.size()) v->text = c->row_[(size_t)column].asString();
    *text = v->text.c_str();
    return 0;
  }
  static int next(View* v) {
    if (v == nullptr) return -1;
    int step = self(v)->next();
    // Translates the cursor's codes for the host: 1, a row, becomes 0; 0, the end, becomes 1; 2, a
    // failure, becomes -1.
    return step == 1 ? 0 : step == 0 ? 1 : -1;
  }
  static void release(View* v) {
    // The view is a member of the cursor that is deleted here, so v itself is invalid afterwards.
    if (v != nullptr) self(v)->release();
  }
  static int reset(View* v) { return v != nullptr && self(v)->reset() ? 0 : 1; }
};

namespace {
typedef void (*TextCursorEntry)(void);
#define TC_ENTRY(fn) reinterpret_cast<TextCursorEntry>(&VqwtTextCursorView::fn)
// Callers find a function by its position, so entries must keep their places: columnName is at 4,
// next at 10, release at 11 and reset at 13. Each must be cast back to its real type before the
// call.
const TextCursorEntry k_text_cursor_table[14] = {
    TC_ENTRY(notOffered),  TC_ENTRY(notOffered), TC_ENTRY(notOffered), TC_ENTRY(notOffered), TC_ENTRY(columnName),
    TC_ENTRY(lastError),   TC_ENTRY(columnCount), TC_ENTRY(rowCount),  TC_ENTRY(value),      TC_ENTRY(notOffered),
    TC_ENTRY(next),        TC_ENTRY(release),    TC_ENTRY(notOffered), TC_ENTRY(reset),
};
#undef TC_ENTRY
}  // namespace

VqwtTextCursor* vqwtCreateStringVQWFCursor(VqWorkTableManager* manager) {
  VqwtTextCursor* made = new (std::nothrow) VqwtTextCursor();
  if (made == nullptr) return nullptr;
  // Held as a plain pointer and not owned, so the manager must live as long as open is called. A
  // null one is accepted here and reported by open.
  made->manager_ = manager;
  made->view_.table = k_text_cursor_table;
  // The view points back into its own cursor, so the object must stay at this address.
  made->view_.owner = made;
  return made;
}

VqwtTextCursor::~VqwtTextCursor() {
  if (rows_ != nullptr) rows_->close();
}

bool VqwtTextCursor::open(const char* text, VqbString* error) {
  if (manager_ == nullptr) {
    error_ = "There is no work-table manager to open the table with.";
  } else {
    VqbString failure;
    VqWorkTableCursor* rows = manager_->openCursor(text == nullptr ? "" : text, 0, &failure);
    if (rows != nullptr) {
      // The old cursor is closed only after the new one has opened, so a failed open leaves the
      // earlier table readable at its place.
      if (rows_ != nullptr) rows_->close();
      rows_ = rows;
      // One entry per column, since fetch writes into this array without checking its size.
      row_.assign((size_t)rows->columnCount(), VqbDatavar());
      onRow_ = false;
      return true;
    }
    error_ = failure;
  }
  if (error != nullptr) *error = error_;
  return false;
}

void* VqwtTextCursor::getVQWFCursor() { return &view_; }

void VqwtTextCursor::release() { delete this; }

int VqwtTextCursor::next() {
  // Cleared before the step, so that after the end or a failure value gives empty texts and not
  // the cells of the last row.
  onRow_ = false;
  if (rows_ == nullptr) {
    error_ = "The text cursor holds no work table.";
    return 2;
  }
  int step = rows_->fetch(row_.data());
  if (step == 2) error_ = rows_->lastError();
  onRow_ = step == 1;
  return step;
}

bool VqwtTextCursor::reset() {
  onRow_ = false;
  if (rows_ == nullptr) return false;
  // Keeps the table open and only drops its query; the following next starts again at the first
  // row of the view.
  rows_->rewind();
  return true;
}
