/*
** Stand-in for the outside work-table library (worktable): the tabular values
** of a workflow run, kept by a work-table manager and named by work-table
** URIs (scheme "vqwt").
**
** A manager keeps its tables in one SQLite store "<first directory>/<key>.vqwt"
** (mode 0600, WAL), so every process that makes a manager with the same key
** and directories sees the same tables. The manager makes the file at once
** (with VQWT_MAKE_LATER, at its first table) and opens it with SQLite at its
** first table: a run whose manager never holds a table pays for an empty
** file only, or for none. Every table is a table of text
** columns; the type code of a column is kept beside it (the workflow writes
** 4, text). Rows appended go to the store in transactions of at most 1000
** rows; finish writes the rest. Readers see what was finished.
**
** Names. A key is 1 to 128 letters, digits, '-', '_' or '.', not starting
** with '.'. A table name and a lock name are 1 to 128 letters, digits, '_',
** '.' or '-'. Anything else is refused with a text before it reaches SQL or
** a path: they come from job documents and node inputs.
**
** URIs: "vqwt:<table name>" with the optional query parameters
** "map=<target>:<source>" (repeated: the column mapping; a table or cursor
** opened through it has one column per pair, in pair order, named by the
** target and holding the source column's values), "first=<n>" and
** "count=<n>" (the row limit: rows first to first + count - 1, counted
** from 0; count 0 gives the columns and no rows). Within a map value each
** name is percent-encoded on its own, and the value is percent-encoded again
** as every query value is.
**
** Every failure leaves a text in the object's last error and, where the call
** takes one, in the caller's error text. A manager and its tables may be
** used from several threads; a table or a cursor by one thread at a time.
** The library is libvqworktable.so: one copy of its code in a process,
** shared by the workflow library, the programs that run workflows and the
** node plug-ins, which reach the managers and tables of their exec nodes
** through it.
** Tested by worktable_test.cc.
*/
#ifndef PLATFORM_WORKTABLE_H
#define PLATFORM_WORKTABLE_H

#include <stdint.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "baseclass.h"

/* The type code of a text column. */
#define VQWT_TYPE_TEXT 4
/* Rows written in one transaction at most. */
#define VQWT_ROWS_PER_TRANSACTION 1000
/* Column mapping pairs of one URI at most (SQLite's default column limit). */
#define VQWT_MAX_MAPPINGS 2000

class SqlwDatabase;
class VqWorkTableManager;
struct VqwtStore;

/* A work-table URI: a table name, its column mapping and its row limit. */
class VqWorkTableURI {
 public:
  const VqbString& tableName() const { return name_; }
  /* Adds the pair (target, source); refuses an empty name, a name with a
  ** NUL, a target mapped already and more than VQWT_MAX_MAPPINGS pairs. */
  bool addColumnMapping(const char* target, const char* source);
  /* Rows first to first + count - 1; count -1 for every row from first. */
  bool setRowLimit(int64_t first, int64_t count);
  /* One query parameter as a URI object gives it (value decoded once):
  ** "map" (both names percent-encoded within the value), "first" or
  ** "count" (decimal digits). Any other name is refused. */
  bool addParameter(const char* name, const char* value);
  size_t mappingCount() const { return map_.size(); }
  const VqbString& mappingTarget(size_t i) const { return map_.at(i).first; }
  const VqbString& mappingSource(size_t i) const { return map_.at(i).second; }
  int64_t first() const { return first_; }
  /* -1 when there is no count. */
  int64_t count() const { return count_; }
  /* "vqwt:<name>[?map=..&first=..&count=..]". */
  VqbString text() const;
  const VqbString& lastError() const { return error_; }
  void release() { delete this; }

 private:
  friend VqWorkTableURI* getWorkTableURIFromComponents(const char* path, int number, int flags, VqbString* error);
  VqbString name_;
  std::vector<std::pair<VqbString, VqbString>> map_;
  int64_t first_ = 0;
  int64_t count_ = -1;
  VqbString error_;
};

/* A work-table URI for the table named path, without mapping or limit.
** number and flags are kept by the caller's contract and have no effect
** here. null, with error, for a path that is no table name. */
VqWorkTableURI* getWorkTableURIFromComponents(const char* path, int number, int flags, VqbString* error = nullptr);
/* Reads a "vqwt:" text into a work-table URI; null with error for another
** scheme, a bad table name or a refused parameter. */
VqWorkTableURI* vqwtParseURI(const char* text, VqbString* error = nullptr);

/* True for a table or lock name that the rules of this library allow. */
bool vqwtValidName(const char* name);
/* True for a manager key that the rules of this library allow. */
bool vqwtValidKey(const char* key);

/* A cursor over the rows of a table (or of a URI's view of one). */
class VqWorkTableCursor {
 public:
  int columnCount() const { return (int)columns_.size(); }
  /* The name and type code of column i; false with the error text for an
  ** index out of range. */
  bool describeColumn(int i, VqbString* name, int* type);
  /* The rows of the view (within the row limit); false with the error text
  ** when they cannot be counted. */
  bool rowCount(int64_t* count);
  /* Fills row (columnCount() values) with the next row: 1 a row, 0 the end,
  ** 2 a failure (the error text tells it). */
  int fetch(VqbDatavar* row);
  /* Puts the cursor before its first row again. */
  void rewind();
  const VqbString& lastError() const { return error_; }
  void close();

 private:
  friend class VqWorkTableManager;
  friend class VqWorkTable;
  VqWorkTableCursor() = default;
  ~VqWorkTableCursor();

  std::shared_ptr<VqwtStore> store_;
  VqbString table_;                                  /* the table's name */
  std::vector<std::pair<VqbString, int>> columns_;  /* the view's names and types */
  std::vector<int> sources_;                         /* the table column of each */
  int64_t first_ = 0, count_ = -1;
  class SqlwCursor* rows_ = nullptr;
  class SqlwStatement* select_ = nullptr;
  VqbString error_;
};

/* A work table: made by a manager for writing, or opened for reading. */
class VqWorkTable {
 public:
  /* Sets the name and type code of column i. */
  bool setColumn(int i, const char* name, int type);
  int columnCount() const { return (int)columns_.size(); }
  /* The name, type code, length (0: no limit) and flags (0) of column i. */
  bool getColumn(int i, VqbString* name, int* type, int* length, int* flags);
  /* Appends a row of columnCount() values (a null value is stored as the
  ** empty text). Not for a table opened through a mapping or row limit. */
  bool appendRow(const VqbDatavar* values);
  bool appendRow(VqbDatavar* const* values);
  /* Reads the next row into values (columnCount() of them); at the end
  ** *end is set and the values are left alone. */
  bool readRow(VqbDatavar* values, bool* end);
  /* The URI text (with the mapping and limit it was opened through). */
  VqbString uri() const;
  const VqbString& name() const { return name_; }
  const VqbString& lastError() const { return error_; }
  /* Writes the rows not written yet. */
  bool finish();
  /* Writes what is left and frees the table object (the table stays). */
  void release();

 private:
  friend class VqWorkTableManager;
  VqWorkTable() = default;
  ~VqWorkTable();
  bool appendTexts(std::vector<std::string>&& row);

  std::shared_ptr<VqwtStore> store_;
  VqbString name_;
  std::vector<std::pair<VqbString, int>> columns_;
  std::vector<int> sources_;             /* the table column of each column */
  VqWorkTableURI* view_ = nullptr;       /* the URI it was opened through, or null */
  std::vector<std::vector<std::string>> pending_; /* rows not written yet */
  VqWorkTableCursor* reader_ = nullptr;  /* made by the first readRow */
  VqbString error_;
};

/* The manager of the work tables of one key over a list of directories. */
class VqWorkTableManager {
 public:
  /* A new table of n columns named "WT_" and 32 hexadecimal digits; its
  ** columns have empty names and type code 4 until they are set. */
  VqWorkTable* createTable(int columns, VqbString* error = nullptr);
  /* Opens a table by work-table URI or by name; number is passed on. */
  VqWorkTable* openTable(const char* text, int number, VqbString* error = nullptr);
  /* A cursor over a table by work-table URI or by name. */
  VqWorkTableCursor* openCursor(const char* text, int number, VqbString* error = nullptr);
  /* A new table holding a copy of the source URI's view (mapping and row
  ** limit applied). key names the manager of the same directories whose
  ** store holds the source: this manager's key (or empty) for its own. */
  VqWorkTable* createTableFromURI(int flags, const char* key, const char* source, VqbString* error = nullptr);
  /* A copy of the table name of another manager; it keeps its name when
  ** the name is free here, else it gets a new one. */
  VqWorkTable* copyTable(VqWorkTableManager* from, const char* name, VqbString* error = nullptr);
  /* Appends the rows of source to destination (a table name or URI),
  ** matching columns by name: a source column that destination lacks is an
  ** error, a destination column that source lacks gets the empty text. */
  bool appendTable(const char* destination, const char* source, VqbString* error = nullptr);
  /* Opens a text that is not a work-table URI: a bare name by name; a
  ** "vqwt:" text as such; any other scheme is refused. */
  VqWorkTable* openOtherURI(const char* text, int flags, VqbString* error = nullptr);
  /* Removes the table a URI names; erases or drops a table by name. */
  bool removeTable(const char* uri, VqbString* error = nullptr);
  bool eraseTable(const char* name, VqbString* error = nullptr);
  bool dropTable(const char* name, VqbString* error = nullptr);
  /* Takes the name lock (flock on "<directory>/<key>.<name>.lock", with
  ** the marker "<directory>/<key>.vqwt-locks" made first), waiting while
  ** another holder, in this or another process, has it. */
  bool lockName(const char* name, VqbString* error = nullptr);
  /* Gives the name lock back; false when this manager does not hold it. */
  bool unlockName(const char* name);
  /* Whether vqwtRemoveStore has anything to remove of this manager's key:
  ** its store was made (by it, or by another manager of the key: then the
  ** file is there), or it took a name lock. */
  bool leavesFiles();
  const VqbString& key() const { return key_; }
  /* The directories as given (':' between them), or BASE/TEMP. */
  const VqbString& directories() const { return dirs_; }
  /* The text of the last failure. */
  VqbString lastError() const;
  /* Gives the name locks back and frees the manager; tables and cursors
  ** made by it keep the store open until they are released. */
  void release();

 private:
  friend VqWorkTableManager* vqwtOpenManagerWith(const char* key, const char* directories, int flags,
                                                 VqbString* error);
  VqWorkTableManager() = default;
  ~VqWorkTableManager();
  /* Records text as the last error (and in error when given). */
  bool fail(VqbString* error, const VqbString& text);
  /* A table object over an existing table name of store, for writing. */
  static VqWorkTable* tableObject(const std::shared_ptr<VqwtStore>& store, const VqbString& name,
                                  const std::vector<std::pair<VqbString, int>>& columns);
  /* Makes table name with columns in store; null with error. */
  static VqWorkTable* createNamed(const std::shared_ptr<VqwtStore>& store, const VqbString& name,
                                  const std::vector<std::pair<VqbString, int>>& columns, VqbString* error);
  /* A cursor over the view that text (URI or name) gives of a table of store. */
  static VqWorkTableCursor* cursorOn(const std::shared_ptr<VqwtStore>& store, const char* text, VqbString* error);
  /* A copy in this store of the view text gives of a table of from, named
  ** name when given and free, else new. */
  VqWorkTable* copyView(const std::shared_ptr<VqwtStore>& from, const char* text, const char* name, VqbString* error);
  /* Removes table name from this store. */
  bool dropByName(const char* name, VqbString* error);
  /* The store, opened at the first call that makes, reads or drops a table
  ** when the manager found it empty; null with error. */
  std::shared_ptr<VqwtStore> store(VqbString* error);

  std::shared_ptr<VqwtStore> store_;  /* null until store() opens it */
  std::string path_;                  /* the store file */
  bool makeLater_ = false;            /* the file is made by store() (VQWT_MAKE_LATER) */
  bool lockedEver_ = false;           /* a name lock was taken (its marker is there) */
  std::mutex storeMutex_;             /* guards store_ */
  VqbString key_, dirs_, dir_;
  mutable std::mutex mutex_;  /* guards error_ and locks_ */
  VqbString error_;
  std::map<std::string, int> locks_;  /* name -> the descriptor holding its lock */
};

/* A manager over directories (':' between them; empty or null takes
** BASE/TEMP of the caller's configuration options) keyed by key; null with
** the error text. Defined in worktable_cfg.cc, on the caller's side of the
** shared library. */
VqWorkTableManager* vqwtCreateManager(const char* key, const char* directories, VqbString* error);
/* The same over directories that must be given (the library itself reads
** no configuration). */
VqWorkTableManager* vqwtOpenManager(const char* key, const char* directories, VqbString* error);
/* Flag of the two calls below: the store file is made when the manager
** first makes, reads or drops a table, not with the manager, so that a
** manager that never holds a table leaves no file to remove. The first
** directory is checked now all the same (it must exist and take a new
** file, else the error text of the file that cannot be made; a directory
** found so within the last second is taken as it was); a store that is
** there already is opened now, as without the flag. */
#define VQWT_MAKE_LATER 0x1
/* Flag with VQWT_MAKE_LATER: the key was just made by the caller (a new
** UUID), so no store of it can be there and none is looked for. */
#define VQWT_NEW_KEY 0x2
/* vqwtCreateManager and vqwtOpenManager with flags (0 or VQWT_MAKE_LATER). */
VqWorkTableManager* vqwtCreateManagerWith(const char* key, const char* directories, int flags, VqbString* error);
VqWorkTableManager* vqwtOpenManagerWith(const char* key, const char* directories, int flags, VqbString* error);
/* Removes the store of key in the first of directories (':' between them)
** with its journal files and (for a key without '.') its name lock files
** and their marker (a store never made, without lock files, is looked at
** and left at once):
** for the one who made the key,
** when no manager of it is in use any more (one still open keeps its
** connection to the removed file). false with the error text for a key
** the rules refuse, no directory, or a file that cannot be removed; a store
** that is not there is no failure. */
bool vqwtRemoveStore(const char* key, const char* directories, VqbString* error);

/* A text cursor over one work table, for hosts of the workflow's
** plain-function interface: getVQWFCursor gives a record whose first word
** points to a 14-slot table in the cursor layout of that interface (4
** getColumnName(view, index, &text) -> 0 or 1, 5 getLastError(view) ->
** text, 6 getColumnCount, 7 getRowCount -> count or -1, 8 getValue(view,
** column, &text) -> 0 or 1 on the current row, 10 next -> 0 on a row, 1 at
** the end, -1 on an error, 11 release, 13 reset -> 0 or 1). It only reads:
** slots 0 to 3, 9 and 12 answer 1. The texts of slots 4, 5 and 8 share one
** buffer. The manager is used by open only; the table keeps its store. */
class VqwtTextCursor {
 public:
  /* Opens the work table text (a name or URI) through the manager; false
  ** with the manager's error text (also when there is no manager). */
  bool open(const char* text, VqbString* error);
  void* getVQWFCursor();
  void release();

 private:
  friend VqwtTextCursor* vqwtCreateStringVQWFCursor(VqWorkTableManager* manager);
  friend struct VqwtTextCursorView;
  VqwtTextCursor() = default;
  ~VqwtTextCursor();
  /* The next row: 1, 0 at the end, 2 on an error. */
  int next();
  bool reset();
  VqWorkTableManager* manager_ = nullptr;
  VqWorkTableCursor* rows_ = nullptr;
  std::vector<VqbDatavar> row_; /* the current row */
  bool onRow_ = false;
  VqbString error_{""};
  struct View {
    const void* table;
    VqwtTextCursor* owner;
    VqbString text;
  } view_{nullptr, nullptr, VqbString("")};
};
/* A new text cursor that opens its table through manager (may be null), or
** null when it cannot be allocated. */
VqwtTextCursor* vqwtCreateStringVQWFCursor(VqWorkTableManager* manager);

#endif /* PLATFORM_WORKTABLE_H */
