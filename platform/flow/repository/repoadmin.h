/*
** Stand-in for the outside repository administration and resources
** libraries: one SQLite file "<name>.vqrepo" per repository in the
** repository directory, holding the storage kind ("Database" or "File"),
** the version, the UUID, the connection text, schema and table prefix,
** folders (id, parent, name; parent 0 is the top) and items (id, name, type
** such as "ProfileJob", folder id, content).
** Folder id 0 is the top folder, whose path is empty. Every call that fails
** writes a reason into err (err_size bytes).
*/
#ifndef PLATFORM_REPOADMIN_H
#define PLATFORM_REPOADMIN_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

typedef struct ra_admin ra_admin;
typedef struct ra_repos ra_repos;
typedef struct ra_data_access ra_data_access;
typedef struct ra_cursor ra_cursor;

/* ---- administration --------------------------------------------------- */
/* An administration object over the repositories of dir; 0 or -1. */
int ra_admin_create(const char* dir, ra_admin** out, char* err, size_t err_size);
void ra_admin_release(ra_admin* admin);
/* Opens the repository of that name; 0 with a handle (released by the
** caller with ra_repos_release), or -1. */
int ra_admin_open(ra_admin* admin, const char* name, ra_repos** out, char* err, size_t err_size);
/* Creates a new repository file; 0, or -1 when it exists or cannot be made. */
int ra_admin_create_repos(ra_admin* admin, const char* name, int is_database, int version,
                          const char* uuid, char* err, size_t err_size);
void ra_repos_release(ra_repos* repos);

/* ---- properties ------------------------------------------------------- */
/* The storage kind (1 database, 0 file), the version and the UUID; 0 or -1. */
int ra_repos_storage(ra_repos* repos, int* is_database, int* version, char* err, size_t err_size);
int ra_repos_uuid(ra_repos* repos, char* uuid, size_t size, char* err, size_t err_size);

/* The connection text, schema and table prefix of the repository: empty
** until they are set, and in repository files made before they existed.
** 0, or -1 (also when a text does not fit its buffer). */
int ra_repos_connection(ra_repos* repos, char* connection, size_t connection_size, char* schema,
                        size_t schema_size, char* prefix, size_t prefix_size, char* err,
                        size_t err_size);
/* Sets the three texts (null is the empty text); 0 or -1. A connection
** text that gives a password (dacConnectTextHasSecret) is refused: the
** password belongs in the data source's DSN file, not in a registration. */
int ra_repos_set_connection(ra_repos* repos, const char* connection, const char* schema,
                            const char* prefix, char* err, size_t err_size);

/* ---- folders and items ------------------------------------------------ */
/* Adds a folder under parent; 0 with its id, or -1. */
int ra_folder_add(ra_repos* repos, int parent, const char* name, int* id, char* err,
                  size_t err_size);
/* The '/'-separated path of a folder id: 0, 1 for an unknown id, -1. */
int ra_folder_path(ra_repos* repos, int id, char* path, size_t size, char* err, size_t err_size);
/* The id of a '/'-separated folder path ("" the top): 0, 1 unknown, -1. */
int ra_folder_find(ra_repos* repos, const char* path, int* id, char* err, size_t err_size);
/* 1 when the folder holds an item of that name and type, 0 when not, -1. */
int ra_folder_item_exists(ra_repos* repos, int folder, const char* name, const char* type,
                          char* err, size_t err_size);
/* The id and content size of an item: 0, 1 when there is none, -1. */
int ra_folder_item_info(ra_repos* repos, int folder, const char* name, const char* type, int* id,
                        size_t* size, char* err, size_t err_size);

/* The item of type "ProfileJob" at a '/'-separated object path ("folder/sub/
** job"; a job in the top folder has no '/'): 0 with its id, 1 when the
** folder or the job does not exist, -1 when the repository cannot be read;
** err says why for 1 and -1. The server's profile runs and the local job
** event action look profile jobs up here. */
int ra_profile_job_find(ra_repos* repos, const char* path, int* id, char* err, size_t err_size);
/* ---- data access: the profile-job cursor ------------------------------ */
int ra_repos_data_access(ra_repos* repos, ra_data_access** out, char* err, size_t err_size);
void ra_data_access_release(ra_data_access* access);
/* A cursor over the items of type "ProfileJob": column 0 the id, 1 the
** name, 2 the type, 8 the folder id. 0 or -1. */
int ra_profile_jobs(ra_data_access* access, ra_cursor** out, char* err, size_t err_size);
/* 1 with a row, 0 at the end, -1 on an error. */
int ra_cursor_next(ra_cursor* cursor, char* err, size_t err_size);
/* A column of the current row; the text lives until the next row. */
const char* ra_cursor_text(ra_cursor* cursor, int column);
int ra_cursor_int(ra_cursor* cursor, int column);
void ra_cursor_release(ra_cursor* cursor);

/* ---- objects by '/'-separated name ("folder/sub/job") and type ---------- */
/* The content (malloc'd, released by the caller with free); 0 or -1. */
int ra_object_read(ra_repos* repos, const char* name, const char* type, char** content,
                   size_t* size, char* err, size_t err_size);
/* Creates an object in an existing folder, or replaces the content of the
** object of that name and type (which keeps its id); 0 or -1. */
int ra_object_create(ra_repos* repos, const char* name, const char* type, const void* content,
                     size_t size, char* err, size_t err_size);
/* 0, or -1 (also when there is no such object). */
int ra_object_delete(ra_repos* repos, const char* name, const char* type, char* err,
                     size_t err_size);

/* ---- monitoring repository files -------------------------------------- */
/* The version of a monitoring repository that this stand-in makes. */
#define RA_MONITOR_VERSION 8
/* The longest column text of a repository whose record does not say it. */
#define RA_DEFAULT_MAX_TEXT 4000

/* The longest column text of an open repository: the record's, or 4000. */
int ra_repos_max_text(ra_repos* repos);
/* The longest column text of the repository file at path, read without
** judging the file: 4000 when it cannot be opened or has no such record. */
int ra_file_max_text(const char* path);

/* Called with a progress text per table while a file is created. */
typedef void (*ra_progress_fn)(void* ctx, const char* text);
/* Creates a monitoring repository file at path: made with O_EXCL and mode
** 0600 (an existing file is refused and left as it was), then, in one
** transaction, repoadmin's own tables with the record of kind "File",
** version 8, the UUID and the longest column text, every table of the
** monitoring schema, the INFO row ("VQREPOSITORY", 8, the UUID) and the
** EVENT rows of the built-in event types (repoadmin_monitor.cc). 0, or -1
** with the reason in err and no file left behind. */
int ra_create_monitor_file(const char* path, int max_text, const char* uuid,
                           ra_progress_fn progress, void* ctx, char* err, size_t err_size);
/* The same as the repository "<name>.vqrepo" of the administration's
** directory, with a new UUID. */
int ra_admin_create_monitor(ra_admin* admin, const char* name, int max_text, char* err,
                            size_t err_size);
/* Sets the longest column text of a repository's record; 0 or -1. */
int ra_repos_set_max_text(ra_repos* repos, int max_text, char* err, size_t err_size);
/* Creates every table of the monitoring schema and of the resource manager
** with their first rows in the data source (dataaccess.h), named with the
** qualifier (checked and cased as raSplitQualifier does), in one
** transaction of the connection. 0, or -1 with the reason (tables that
** exist already are refused and nothing is written). */
int ra_create_monitor_data_source(const char* data_source, const char* qualifier, const char* uuid,
                                  char* err, size_t err_size);
/* Creates the monitoring tables in the data source and registers them as
** the "Database" repository "<name>.vqrepo" of the administration's
** directory: the data source is its connection text, the qualifier's schema
** and prefix its schema and prefix, max_text its longest column text. The
** registration is removed again when the tables cannot be made. */
int ra_admin_create_monitor_data_source(ra_admin* admin, const char* name, const char* data_source,
                                        const char* qualifier, int max_text, char* err, size_t err_size);
/* The longest column text registered for a data source and qualifier: that
** of the first "Database" record of BASE/REPOS_SYS_PATH whose connection
** text is the data source and whose schema and prefix make the qualifier
** (without regard to case); 4000 when none does. */
int ra_data_source_max_text(const char* data_source, const char* qualifier);

#ifdef __cplusplus
}

#include <string>

#include "baseclass.h"

class DacConnection;

/* Splits a table qualifier (an optional schema name and ".", then an
** optional table-name prefix) and checks it: upper-cased unless the
** data-source kind is 17, each part empty or a name of letters, digits,
** '_', '$' and '#' that begins with a letter or '_' and holds no identifier
** quote, and a "." only after a schema name. false with *error naming the
** qualifier. */
bool raSplitQualifier(const VqbString& qualifier, int kind, const VqbString& quote, VqbString* stored,
                      VqbString* schema, VqbString* prefix, VqbString* error);
/* A statement whose double-quoted names are all table names, with each
** "T" written "schema"."prefixT" ("prefixT" without a schema). */
std::string raQualifyQuotedNames(const char* sql, const char* schema, const char* prefix);

class SqlwDatabase;

/* Brings the indexes of an existing monitoring repository to those a new
** one is made with (repoadmin_monitor.cc): adds each index its tables lack
** and drops the ones a newer index replaced, in one transaction of the
** database or connection, which must have none open. The repository file
** of db, or the tables of the connection named with schema and prefix (as
** raSplitQualifier splits a qualifier). A data source whose database keeps
** its index names where this does not know to look (neither SQLite nor
** PostgreSQL) is left as it is. 1 when indexes were added or dropped, 0
** when none was missing, -1 with the reason in err when the change could
** not be made (a read-only file or database, a lock held elsewhere, no
** right to make an index): the repository is then as it was. */
int raUpgradeMonitorFile(SqlwDatabase* db, char* err, size_t err_size);
int raUpgradeMonitorDataSource(DacConnection* connection, const VqbString& schema, const VqbString& prefix,
                               char* err, size_t err_size);

/* ---- the administration and repository objects of the monitoring
** library, over the calls above ---------------------------------------- */

/* Told of the creation of a repository: start answers whether to go on
** (called before anything is written), progress gets a text per table. */
class RepositoryStatusCallback {
 public:
  virtual bool start() = 0;
  virtual void progress(const char* text) = 0;

 protected:
  ~RepositoryStatusCallback() = default;
};

/* A cursor of the resource manager: next answers 1 with a row, 0 at the
** end, 2 on an error; columns are numbered from 0. */
class RepositoryCursor {
 public:
  virtual int next() = 0;
  virtual int getColumnCount() = 0;
  virtual VqbString getColumnName(int index) = 0;
  virtual VqbDatavar getValue(int index) = 0;
  virtual void release() = 0;

 protected:
  virtual ~RepositoryCursor() = default;
};

/* The resource manager of an opened repository (dimensions, dashboards,
** thresholds, execution results). Every list answers a cursor owned by the
** caller, or none; every failure leaves its reason in getLastError. A name
** filter that is empty matches every name, any other one names equal to it
** without regard to case; rows come in ascending id. The number after each
** operation is its number in the manager's table of operations. */
/* The level slots of a threshold of the resource manager. */
#define RA_THRESHOLD_LEVELS 7

class RepositoryResourceManager {
 public:
  virtual void release() = 0;
  virtual VqbString getLastError() = 0;
  /* 26: the kinds of object and their counts (KIND, COUNT). */
  virtual RepositoryCursor* listKinds() = 0;
  /* 27: the results of an execution, of one id or every id (-1). */
  virtual RepositoryCursor* listExecutionResults(int execution, int id) = 0;
  /* 28, 31, 33: dashboards, dimensions, thresholds (id or -1, name filter). */
  virtual RepositoryCursor* listDashboards(int id, const VqbString& filter) = 0;
  virtual RepositoryCursor* listDimensions(int id, const VqbString& filter) = 0;
  virtual RepositoryCursor* listThresholds(int id, const VqbString& filter) = 0;
  /* 29: every execution result. */
  virtual RepositoryCursor* listAllExecutionResults() = 0;
  /* 30: one row per trigger count of the dashboard's executions after
  ** start and at or before end (real forms of dates). */
  virtual RepositoryCursor* listRuleResults(int dashboard, double start, double end) = 0;
  /* 32: the members of a dashboard (first argument -1). */
  virtual RepositoryCursor* listMembers(int dimension, int dashboard) = 0;
  /* 42: writes an execution result, replacing one of the same key. */
  virtual bool writeExecutionResult(int execution, int id, const VqbString& key, const VqbString& value,
                                    int flag) = 0;
  /* 43: removes it. */
  virtual bool removeExecutionResult(int execution, int id, const VqbString& key) = 0;
  /* 44: true when the built-in threshold and dashboard exist. */
  virtual bool hasBuiltInRows() = 0;
  /* 11: true when the manager's tables can be read. */
  virtual bool checkTables() = 0;

  /* ---- writes. A new id is the largest id of its table plus one, drawn in
  ** the write's transaction, and given only after the row was written. Dates
  ** are real forms; a new row's dates and users are both the ones given.
  ** Thresholds keep at most RA_THRESHOLD_LEVELS levels, each with a name, a
  ** low and a high bound (reals) and a level value. ---- */
  /* 12: a dashboard. */
  virtual bool createDashboard(const VqbString& name, const VqbString& description, int intervals,
                               int hours, int threshold, double date, const VqbString& user,
                               const VqbString& uuid, int folder, int* id) = 0;
  /* 13: a dimension. */
  virtual bool createDimension(const VqbString& name, const VqbString& description,
                               const VqbString& user, const VqbString& uuid, int folder, int* id) = 0;
  /* 14: a dimension as a member of a dashboard; both must exist, and a
  ** dimension is a member of a dashboard once. */
  virtual bool createMember(int dashboard, int dimension, int threshold, double weight) = 0;
  /* 15: a threshold with count levels in four parallel arrays. */
  virtual bool createThreshold(const VqbString& name, const VqbString& description,
                               const VqbString& user, const VqbString& uuid, int folder, int count,
                               const VqbString* names, const double* lows, const double* highs,
                               const int* values, int* id) = 0;
  /* 45, 47, 51: the stored object of the id; false when there is none. */
  virtual bool updateDashboard(int id, const VqbString& name, const VqbString& description,
                               int intervals, int hours, int threshold, double date,
                               const VqbString& user, int folder) = 0;
  virtual bool updateDimension(int id, const VqbString& name, const VqbString& description,
                               const VqbString& user, int folder) = 0;
  virtual bool updateThreshold(int id, const VqbString& name, const VqbString& description,
                               const VqbString& user, int folder, int count, const VqbString* names,
                               const double* lows, const double* highs, const int* values) = 0;
  /* 46, 48, 52: deletes with the member rows that use the object. With
  ** refuseInUse 1 a dimension or threshold that a task or a dashboard still
  ** uses is kept; reserved is not read. Id 1 of every kind is built in and
  ** is never deleted; an id that names nothing is deleted at once. */
  virtual bool deleteDashboard(int id, int refuseInUse, int reserved) = 0;
  virtual bool deleteDimension(int id, int refuseInUse, int reserved) = 0;
  virtual bool deleteThreshold(int id, int refuseInUse, int reserved) = 0;
  /* 50: a member of a dashboard. */
  virtual bool deleteMember(int dashboard, int dimension) = 0;

 protected:
  virtual ~RepositoryResourceManager() = default;
};

/* An opened file repository: its path, resource manager and longest column
** text. The path is kept as given; the file is not judged. */
class RepositoryObject {
 public:
  virtual const VqbString& getPath() = 0;
  /* The repository's resource manager, owned by the repository object. */
  virtual RepositoryResourceManager* getResourceManager() = 0;
  virtual int getMaxTextLength() = 0;
  /* The data-access connection of a data-source repository (owned by the
  ** repository object), none for a file. */
  virtual DacConnection* getConnection() { return nullptr; }
  virtual void release() = 0;

 protected:
  virtual ~RepositoryObject() = default;
};

/* The administration object: opens (mode 1) or creates (mode 0) file
** repositories. */
class RepositoryAdmin {
 public:
  /* The repository object of the file at path (unused: none), or none with
  ** the last error. */
  virtual RepositoryObject* openFileRepository(const VqbString& path, void* unused) = 0;
  /* The repository object of the monitoring tables in a data source, named
  ** with the qualifier (raSplitQualifier): its connection, a resource
  ** manager on the same tables and the registered longest column text
  ** (ra_data_source_max_text); the two further arguments are unused. None
  ** with the last error. */
  virtual RepositoryObject* openDataSourceRepository(const VqbString& dataSource, const VqbString& qualifier,
                                                     void* unused1, void* unused2) = 0;
  /* The callback told of the next creation (none: no callback). */
  virtual void setStatusCallback(RepositoryStatusCallback* callback) = 0;
  /* Creates the monitoring repository file at path with the configuration
  ** the administration object was made with; false with the last error. */
  virtual bool createFileRepository(const VqbString& path) = 0;
  /* Resolves a registered repository by name (an administration object of
  ** createRepositoryRegistry only): a "File" repository gives its own path
  ** as the location, an empty qualifier and isFile true; a "Database" one
  ** its connection text and its table qualifier (schema "." prefix, or the
  ** prefix alone). false with the last error naming the directory and the
  ** name. */
  virtual bool resolveRepository(const VqbString& name, VqbString& location, VqbString& qualifier,
                                 bool& isFile) = 0;
  virtual const VqbString& getLastError() = 0;
  virtual void release() = 0;

 protected:
  virtual ~RepositoryAdmin() = default;
};

/* An administration object: mode 1 opens, mode 0 creates with the
** repository configuration, a text of "AREA/NAME = value" lines (cfgfile.h)
** of which REPOSITORY/MAX_TEXT (the longest column text, default 4000) is
** read; empty or none is the default configuration. None for another mode
** or a configuration that does not read, with the reason for
** getRepositoryAdminError. */
RepositoryAdmin* createRepositoryAdmin(int mode, const char* configuration);
/* An administration object that resolves the repositories registered in a
** directory ("<directory>/<name>.vqrepo"); an empty or null directory is
** BASE/REPOS_SYS_PATH. None when the directory does not exist, with the
** reason for getRepositoryAdminError. */
RepositoryAdmin* createRepositoryRegistry(const char* directory);
/* Why the calling thread's last createRepositoryAdmin or
** createRepositoryRegistry failed. */
VqbString getRepositoryAdminError();
#endif
#endif /* PLATFORM_REPOADMIN_H */
