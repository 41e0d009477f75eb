/*
** Stand-in for the outside repository resources library (repoassets), over
** the repository configuration (repocfg.h), the repository files
** (repoadmin.h) and the file cache (filecache.h):
**   - the repository configuration manager: the default repository's name
**     and a repository by name with its connection texts;
**   - the turning of a job reference (file:, repos:, http:, https:) into a
**     local file name;
**   - the lineage analysis service and the resource manager, which record
**     the calls they get and give them back as the analysis text;
**   - the process-wide file-access cache manager of a host;
**   - the resource manager of a repository file: dimensions, dashboards,
**     their members, thresholds and execution results in its own tables;
**   - the repository event manager, which appends its notifications to a
**     file.
*/
#ifndef PLATFORM_REPOASSETS_H
#define PLATFORM_REPOASSETS_H

#include "baseclass.h"

class RepositoryResourceManager;

/* ---- repository configuration -------------------------------------------- */

/* A repository of the configuration, with its texts. */
class RepositoryConfiguration {
 public:
  virtual const VqbString& getName() = 0;
  virtual const VqbString& getConnection() = 0;
  /* The schema, ".", the prefix; the prefix alone without a schema. */
  virtual const VqbString& getFullTablePrefix() = 0;
  virtual const VqbString& getSchema() = 0;
  virtual const VqbString& getPrefix() = 0;
  virtual void release() = 0;

 protected:
  ~RepositoryConfiguration() = default;
};

class RepositoryConfigurationManager {
 public:
  /* The name of the default repository (BASE/DEFAULT_REPOSITORY); false
  ** with the last error when none is configured. */
  virtual bool getDefaultRepositoryName(VqbString* name) = 0;
  /* The repository of that name in the repository directory
  ** (BASE/REPOS_SYS_PATH); null with the last error. */
  virtual RepositoryConfiguration* getRepository(const char* name) = 0;
  virtual const VqbString& getLastError() = 0;
  virtual void release() = 0;

 protected:
  ~RepositoryConfigurationManager() = default;
};

/* A new manager; the caller releases it. */
RepositoryConfigurationManager* getRepositoryConfigurationManager();

/* ---- job references -------------------------------------------------------- */

/* Turns a job reference into a local file name:
**   - "file:<path>": the path;
**   - "repos:<folder path>/<item name>": the item of type "WorkflowJob" of the
**     repository (null or empty: the default one), written with mode 0600
**     under BASE/TEMP as "wfjob_<item id>.xml" (written again when the
**     content changed);
**   - "http:" and "https:": the local copy of the file cache over
**     BASE/FILE_CACHE_MIRROR, fetched for the subject;
**   - any other text: false with an empty error (a plain file name).
** *relative (when given) is set when the resulting name is not an absolute
** path, on success and on failure. fileName may be the text itself. */
bool generateFilenameFromURIandRepository(VqbSubject* subject, const char* text,
                                          const char* repository, VqbString* fileName,
                                          bool* relative, VqbString* error);

/* ---- lineage ------------------------------------------------------------ */

/* The resource object of a job, and the context of an analysis. */
class LineageObject {
 public:
  virtual void release() = 0;

 protected:
  ~LineageObject() = default;
};

class LineageContext {
 public:
  virtual void release() = 0;

 protected:
  ~LineageContext() = default;
};

class LineageObjectFactory {
 public:
  /* The resource object of the two identifying parts of a path. */
  virtual LineageObject* createObject(const char* first, const char* second,
                                      const char* path) = 0;

 protected:
  ~LineageObjectFactory() = default;
};

/* The operations of the lineage types; each records the job's use of one
** outside object within the context. */
class LineageResourceManager {
 public:
  /* "FILE" and "SOURCE". */
  virtual bool addFile(const char* path, LineageObjectFactory* factory,
                       LineageContext* context) = 0;
  virtual bool addProfile(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                          const char* p3, const char* p2) = 0;
  virtual bool addRule(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                       const char* p3, const char* p2, const char* p4) = 0;
  virtual bool addTable(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                        const char* p2, const char* p3, const char* p4, const char* p5) = 0;
  virtual bool addData(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                       const char* p2) = 0;
  virtual bool addMonitor(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                          const char* p2, const char* p3, const char* p4) = 0;
  virtual bool addZmsJob(LineageObjectFactory* factory, LineageContext* context, const char* p1,
                         const char* p2, const char* p3, const char* p4, const char* p5) = 0;
  virtual bool addOrvaneFile(LineageObjectFactory* factory, LineageContext* context,
                             const char* p1, const char* p2, const char* p3, const char* p4,
                             const char* p5) = 0;
  /* The resource object of that type and location, or null when there is
  ** none. */
  virtual LineageObject* findResource(LineageObjectFactory* factory, const char* type,
                                      const char* location) = 0;
  /* Splits a path into its two identifying parts (its folder and its last
  ** name). */
  virtual bool splitPath(const char* path, VqbString* first, VqbString* second) = 0;
  virtual void release() = 0;

 protected:
  ~LineageResourceManager() = default;
};

class LineageAnalysisService {
 public:
  /* A new context, or null. */
  virtual LineageContext* createContext() = 0;
  /* The service's object factory (owned by the service). */
  virtual LineageObjectFactory* getObjectFactory() = 0;
  virtual bool analyze(LineageObject* object, LineageContext* context) = 0;
  /* The analysis as text: the calls recorded, one line
  ** "<operation>(<arguments joined by ','>)" each, in call order, joined by
  ** line feeds. */
  virtual bool writeAnalysis(VqbString* text) = 0;
  virtual const VqbString& getLastError() = 0;
  virtual void release() = 0;

 protected:
  ~LineageAnalysisService() = default;
};

/* A new service, or null. The service and the resource manager obtained
** after it on the same thread record into one list of calls. */
LineageAnalysisService* getLineageAnalysisService();
/* A new resource manager, or null. */
LineageResourceManager* getLineageResourceManager();

/* The resource manager of the repository file at path (its dimensions,
** dashboards, thresholds and execution results); the repository object of
** repoadmin owns it. */
RepositoryResourceManager* createRepositoryResourceManager(const VqbString& path);
/* The resource manager of the monitoring tables of a data source, over the
** repository object's connection (borrowed: it outlives the manager), every
** table named with the schema and the prefix of the repository's
** qualifier. Its writes run inside a transaction the connection has open. */
class DacConnection;
RepositoryResourceManager* createDataSourceResourceManager(DacConnection* connection, const VqbString& schema,
                                                           const VqbString& prefix);

/* For tests: makes the service and/or the resource manager absent (the
** getters answer null) until called again with false. */
void repoassetsTestSetLineageAbsent(bool service, bool manager);

/* ---- repository events ---------------------------------------------------- */

/* Told of changes to the objects of repositories. Change kinds: 0 created,
** 1 deleted, 2 changed. Callers do not check the answers. */
class RepositoryEventManager {
 public:
  virtual bool objectChanged(const VqbString& repository, int change, const char* kind, int id,
                             const VqbString& name) = 0;
  virtual bool objectRenamed(const VqbString& repository, const char* kind, int id,
                             const VqbString& name, const VqbString& oldName,
                             const VqbString& newName) = 0;

 protected:
  ~RepositoryEventManager() = default;
};

/* The process's event manager, or none. It exists while BASE/REPOS_EVENT_LOG
** names a file: each notification is appended to that file (mode 0600) as
** one line of tab-separated fields, "objectChanged", repository, change,
** kind, id, name, or "objectRenamed", repository, kind, id, name, old name,
** new name; a tab or line end inside a field is written as one blank. */
RepositoryEventManager* getRepositoryEventManager();

/* For tests: the manager getRepositoryEventManager gives instead (none:
** back to the configured one). The caller keeps it. */
void repoassetsTestSetEventManager(RepositoryEventManager* manager);

/* ---- file-access cache ------------------------------------------------------- */

/* Answers of the lookups: 0 the value, 1 an unknown path, 2 the entry's own
** error. */
class FileAccessCache {
 public:
  virtual ~FileAccessCache() = default;
  virtual int getText(void* unused, const char* path, VqbString* text, VqbString* error) = 0;
  virtual int getFlag(void* unused, const char* path, unsigned char* flag, VqbString* error) = 0;
  virtual int getDate(void* unused, const char* path, VqbDate* date, VqbString* error) = 0;
  /* true while the cache can be asked. */
  virtual bool isAvailable() = 0;
};

class FileAccessCacheManager : public FileAccessCache {
 public:
  /* Gives the manager up (repoassets calls it when it is replaced). */
  virtual void release() = 0;
  /* Asks the manager to drop what it keeps; may do nothing. */
  virtual void flush() = 0;
};

/* Sets the manager of the process (null: none); the previous one is given
** up through its release. 0. */
int setFileCacheManager(FileAccessCacheManager* manager);

/* For tests: the three lookups of the process's manager for path, their
** answers in codes; false when no manager is set. */
bool repoassetsTestFileCacheLookups(const char* path, int codes[3], VqbString* text,
                                    unsigned char* flag, VqbDate* date, VqbString errors[3]);

#endif /* PLATFORM_REPOASSETS_H */
