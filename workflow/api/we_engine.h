/*
** The workflow engine: the root of the job model. It owns the node plug-in
** registry, the step engine, the process pool handle and the counts of
** running embedded jobs; every job it makes holds a reference on it.
**
** Locks. The engine lock guards the reference count (the engine's and its
** jobs'), the process pool fetch and the embedded-job counts. The last
** error, the step engine handle and the catalogue text have a mutex of
** their own, because execution threads load embedded jobs while a host
** calls other operations; getLastError answers a copy.
** Tested by we_engine_test.cc.
*/
#ifndef WORKFLOW_API_WE_ENGINE_H
#define WORKFLOW_API_WE_ENGINE_H

#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "basecore.h"
#include "flowrun.h"
#include "job_documents.h"
#include "plugin_registrar.h"

class WEJobImpl;

/* Jobs an engine keeps for reuse at most (keepForReuse). */
#define WF_SPARE_JOBS 4

class WEEngineImpl final : public WEEngine {
 public:
  /* Reference count 1, not initialised; reads FLOWRUN/WORKTYPE and
  ** FLOWRUN/MAX_EMBED_COUNT. */
  explicit WEEngineImpl(unsigned flags);

  VqbString getLastError() override;
  void release() override;
  WEJob* createJob() override;
  WEJob* loadJob(const char* path, bool* converted) override;
  WEJob* convertJob(const char* text, bool* converted) override;
  bool init(VqbString& error) override;
  WECursor* getPluginCursor() override;
  StepEngine* getStepEngine() override;
  void setWorkType(int workType) override { workType_ = workType; }
  VQPool* getProcessPool() override;
  WEJob* loadJobFromStateFile(const char* stateFilePath) override;
  bool getStateFilesCursor(const char* jobId, const char* directory, WECursor** cursor) override;
  bool deleteStateFile(const char* jobId, const char* stateFilePath) override;
  VqbString writePluginCatalogue(bool rebuild, VqbString& error) override;

  /* ---- for the jobs and the execution side ---- */

  /* One more reference; the job's reference changes under lock(). */
  void addRef();
  void lock() { vqLockGet(lock_, VQ_LOCK_EXCLUSIVE, 1); }
  void unlock() { vqLockRelease(lock_); }
  /* Counts one more running embedded job of jobId; false with error once
  ** the limit is reached (a limit below 1 counts nothing). */
  bool acquireEmbeddedJob(const char* jobId, VqbString& error);
  void releaseEmbeddedJob(const char* jobId);
  /* A job reference as a local file name through the repository resources
  ** (a content-repository URI only in a batch or metadata-user process). */
  static bool resolveJobFileName(const char* uri, const char* repository, VqbString* fileName, bool* relative,
                                 VqbString* error);
  /* The whole file as text, or the null text with the last error set. */
  VqbString readFileText(const char* path);
  /* The job documents kept parsed for loadJob (job_documents.h). */
  JobDocuments& documents() { return documents_; }
  /* Keeps job (one this engine loaded from a kept document, given with the
  ** caller's reference) for the next loadJob of that document, made again
  ** as loaded (WEJobImpl::resetToLoaded); at most WF_SPARE_JOBS are kept,
  ** the oldest released first. Any other job is released. */
  void keepForReuse(WEJob* job);
  /* The jobs kept so (for tests). */
  size_t spareJobs();
  /* Releases the jobs kept for documents no longer kept (a file that
  ** changed, a document the bounds let go). */
  void dropStaleSpares();
  /* A new job of this engine made and initialised, or null with ctx's
  ** message. */
  WEJobImpl* newJob(WECallCtx* ctx);
  void setLastError(const VqbString& text);
  /* The engine's process pool, fetched once under the engine lock and kept
  ** by the engine (no reference is handed out); null when there is none. */
  VQPool* keptProcessPool();

  int getWorkType() const { return workType_; }
  int getEmbedLimit() const { return embedLimit_; }
  PluginRegistrar& registrar() { return registrar_; }

 private:
  ~WEEngineImpl();
  /* Creates and initialises the step engine (guard_ held); false with the
  ** last error set. */
  bool startStepEngine();

  /* A new job read from a kept document (its mutex held while it is
  ** built); null with the last error. */
  WEJob* jobOfDocument(WEKeptDocument* kept);
  /* convertJob of a file's text that parses it once: a workflow document
  ** that makes a job is kept for the next load of path (when stamp is
  ** given). */
  WEJob* convertAndKeep(const VqbString& text, bool* converted, const std::string& path, const WEFileStamp* stamp,
                        int64_t readAt);

  JobDocuments documents_;
  /* Jobs kept for reuse, each with the document it was built from. */
  struct SpareJob {
    std::shared_ptr<WEKeptDocument> from;
    WEJobImpl* job;
  };
  std::list<SpareJob> spares_;
  std::mutex sparesGuard_;
  VqbString lastError_;
  StepEngine* stepEngine_ = nullptr;
  vqLock* lock_ = nullptr;
  VqbString catalogue_;
  int workType_ = 0;
  int refs_ = 1;
  int embedLimit_ = 100;
  std::map<std::string, int> embedCounts_;
  VQPool* pool_ = nullptr;
  bool deferStepEngine_ = false;
  PluginRegistrar registrar_;
  std::mutex guard_; /* last error, step engine handle, catalogue text */
  std::mutex catalogueGuard_; /* one catalogue build at a time */
};

#endif /* WORKFLOW_API_WE_ENGINE_H */
