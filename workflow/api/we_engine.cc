/*
** The workflow engine: construction from the configuration, init, the step
** engine and process pool, making, loading and converting jobs, state
** files, the embedded-job counts and job file names.
*/
#include "we_engine.h"

#include <ctype.h>
#include <string.h>

#include <new>
#include <vector>

#include "cfgfile.h"
#include "impl_we_job.h"
#include "job_converter.h"
#include "procpool.h"
#include "repoassets.h"
#include "serialization.h"
#include "stepengine.h"
#include "sysfileio.h"
#include "wf_state.h"
#include "wf_upper.h"
#include "wfcall.h"

namespace {

// The lookup answers 0 when it succeeds; callers ignore the buffer otherwise and keep their
// defaults.
bool config_value(const char* key, char* buffer, size_t size) {
  return vqb_cfg_get(vqbGetConfigOptions(), key, buffer, size) == 0;
}

/* A decimal integer of the whole text (blanks around it allowed). */
bool parse_int(const char* text, int* out) {
  VqbString value(text);
  value.trim();
  const char* p = value.c_str();
  // One sign may lead, but a digit must follow: "-5" and "+12" pass, while "-", "" and "12x" are
  // refused and leave out unchanged.
  if (*p == '+' || *p == '-') p++;
  if (*p == 0) return false;
  for (; *p; p++)
    if (!isdigit((unsigned char)*p)) return false;
  *out = value.asInt();
  return true;
}

}  // namespace

// The caller gets an engine with reference count 1 that still needs init(). Lack of memory and an
// exception both come back as null, so there is no engine to ask for an error text.
extern "C" __attribute__((visibility("default"))) WEEngine* createWorkflowEngine(unsigned flags) {
  try {
    wf_first_call();
    return new (std::nothrow) WEEngineImpl(flags);
  } catch (...) {
    return nullptr; /* no exception leaves an export */
  }
}

// Bit 0 of flags defers the step engine: 1 and 3 defer it, 0 and 2 let init() start it. A missing
// or other work type leaves 0.
WEEngineImpl::WEEngineImpl(unsigned flags) : deferStepEngine_((flags & 1u) != 0) {
  lock_ = vqLockCreate(0, 0);
  char value[256];
  if (config_value("FLOWRUN/WORKTYPE", value, sizeof value)) {
    VqbString type(value);
    if (type.equals(VqbString("tp"), false)) workType_ = 1;
    else if (type.equals(VqbString("op"), false)) workType_ = 2;
  }
  int limit = 100;
  // A value that is no number keeps the limit of 100. One below 1 is accepted and turns the
  // counting of embedded jobs off.
  if (config_value("FLOWRUN/MAX_EMBED_COUNT", value, sizeof value) && parse_int(value, &limit)) embedLimit_ = limit;
}

// Private, so an engine ends through release() and not by a host's delete. The handles may be null
// here, as the step engine and the pool are fetched late or not at all.
WEEngineImpl::~WEEngineImpl() {
  if (stepEngine_ != nullptr) stepEngine_->release();
  stepEngine_ = nullptr;
  if (pool_ != nullptr) pool_->release();
  pool_ = nullptr;
  if (lock_ != nullptr) vqLockDestroy(lock_);
  registrar_.clear();
}

void WEEngineImpl::addRef() {
  lock();
  refs_++;
  unlock();
}

// Gives up one reference. Spare jobs hold references too, so the count alone would not reach 0
// while some are kept: with two spares, a count of 2 after the decrement means that no host or
// running job is left.
void WEEngineImpl::release() {
  lock();
  // The new count is copied under the lock, because another thread may change refs_ as soon as it
  // is unlocked.
  int left = --refs_;
  unlock();
  if (left == 0) {
    delete this;
    return;
  }
  /* when only the jobs kept for reuse hold the engine, no one can load them
  ** again: they go, and the last takes the engine with it */
  std::vector<WEJobImpl*> gone;
  {
    std::lock_guard<std::mutex> hold(sparesGuard_);
    if ((size_t)left == spares_.size()) {
      for (const SpareJob& spare : spares_) gone.push_back(spare.job);
      spares_.clear();
    }
  }
  // Released from a local list and without sparesGuard_, since the mutex is a member of the engine
  // that the last job may take with it.
  for (WEJobImpl* job : gone) job->release(); /* this may be gone after the last */
}

VqbString WEEngineImpl::getLastError() {
  std::lock_guard<std::mutex> hold(guard_);
  return lastError_;
}

// Takes guard_, which is not recursive, so code that already holds guard_ must write lastError_
// directly, as startStepEngine() does.
void WEEngineImpl::setLastError(const VqbString& text) {
  std::lock_guard<std::mutex> hold(guard_);
  lastError_ = text;
}

// Runs with guard_ held. stepEngine_ is set after initialize() has succeeded, so other code does
// not see a half-made engine, and a failed one is released here.
bool WEEngineImpl::startStepEngine() {
  StepEngine* made = createStepEngine(0);
  if (made == nullptr) {
    WECallCtx ctx;
    wf_message(&ctx, __FILE__, __LINE__, 1103);
    lastError_ = ctx.message;
    return false;
  }
  if (!made->initialize()) {
    lastError_ = made->getLastError();
    made->release();
    return false;
  }
  stepEngine_ = made;
  return true;
}

// Plug-ins are registered first, and their failure ends the call. With a deferred step engine the
// answer is true before any start was tried; a start failure then shows up in getStepEngine(). A
// second call does not make a second step engine.
bool WEEngineImpl::init(VqbString& error) {
  if (!registrar_.registerPlugins(error)) return false;
  if (deferStepEngine_) return true;
  std::lock_guard<std::mutex> hold(guard_);
  if (stepEngine_ != nullptr || startStepEngine()) return true;
  error = lastError_;
  return false;
}

StepEngine* WEEngineImpl::getStepEngine() {
  std::lock_guard<std::mutex> hold(guard_);
  // The deferred start happens on first use. After a failure the handle stays null, so the next
  // call tries again; the caller gets null and the reason is in the last error.
  if (stepEngine_ == nullptr && deferStepEngine_) startStepEngine();
  return stepEngine_;
}

WECursor* WEEngineImpl::getPluginCursor() { return createRegistrarCursor(&registrar_); }

VQPool* WEEngineImpl::keptProcessPool() {
  lock();
  // A null answer is not remembered, so a later call asks again. The lock keeps two threads from
  // fetching the pool twice.
  if (pool_ == nullptr) pool_ = vqppGetProcessPool();
  VQPool* pool = pool_;
  unlock();
  return pool;
}

// Hosts get what handOut() gives them, while the execution side uses the engine's own handle
// through keptProcessPool().
VQPool* WEEngineImpl::getProcessPool() {
  VQPool* pool = keptProcessPool();
  return pool != nullptr ? pool->handOut() : nullptr;
}

WEJobImpl* WEEngineImpl::newJob(WECallCtx* ctx) { return WEJobImpl::makeInitialised(ctx, this); }

WEJob* WEEngineImpl::createJob() {
  WECallCtx ctx;
  WEJobImpl* job = newJob(&ctx);
  if (job == nullptr) setLastError(ctx.message);
  return job;
}

// The null text means failure and differs from an empty text; an empty file counts as a failure
// too, so a text that is not null has at least one byte.
VqbString WEEngineImpl::readFileText(const char* path) {
  VqbString text;
  text.setNull();
  WECallCtx ctx;
  const char* name = path == nullptr ? "" : path;
  np_fio_file* file = nullptr;
  int rc = np_fio_open(name, NP_FIO_MODE_READ | NP_FIO_MODE_SHARE, &file);
  np_fio_statbuf st;
  // Opening a directory for reading can succeed on some systems, so it is refused here as an
  // access error, and the handle is closed before the common error path.
  if (rc == 0 && np_fio_stat(name, &st) == 0 && st.is_dir) {
    np_fio_close(file);
    file = nullptr;
    rc = NP_FIO_ACCESS;
  }
  if (rc != 0) {
    wf_message(&ctx, __FILE__, __LINE__, 472, name, rc == NP_FIO_NOTFOUND ? "the file does not exist"
                                                    : rc == NP_FIO_ACCESS ? "access is denied"
                                                                          : "it cannot be opened");
    setLastError(ctx.message);
    return text;
  }
  uint64_t size = 0;
  if (np_fio_seek(file, 0, NP_FIO_SEEK_END, &size) != 0 || size == 0) {
    wf_message(&ctx, __FILE__, __LINE__, 473, name);
  } else if (np_fio_seek(file, 0, NP_FIO_SEEK_SET, nullptr) == 0) {
    std::string bytes;
    try {
      // The size comes from the file and may be more than memory allows; the exception becomes a
      // message so that the file is still closed below.
      bytes.resize((size_t)size);
    } catch (const std::bad_alloc&) {
      wf_message(&ctx, __FILE__, __LINE__, 29, "");
    }
    size_t got = 0;
    // A short read is a failure as well: if the file shrank after its size was taken, no partial
    // text is returned.
    if (!ctx.failed && (np_fio_read(file, &bytes[0], bytes.size(), &got) != 0 || got != bytes.size()))
      wf_message(&ctx, __FILE__, __LINE__, 472, name, "");
    if (!ctx.failed) text = bytes;
  } else {
    wf_message(&ctx, __FILE__, __LINE__, 472, name, "");
  }
  np_fio_close(file);
  if (ctx.failed) setLastError(ctx.message);
  return text;
}

// Tries the cheapest way first: a kept document whose stamp is trusted, then one with the same
// text after reading the file, then a full parse in convertAndKeep(). A kept document yields a
// spare job or a newly built one.
WEJob* WEEngineImpl::loadJob(const char* path, bool* converted) {
  /* the stamp first: a change while the file is read leaves a later one */
  std::string key = path == nullptr ? "" : path;
  WEFileStamp stamp;
  bool stamped = JobDocuments::stampOf(path, &stamp);
  std::shared_ptr<WEKeptDocument> kept = stamped ? documents_.trusted(key, stamp) : nullptr;
  WEJob* job = nullptr;
  if (kept == nullptr) {
    // Taken before the read, so that the time passed on is not later than the moment the content
    // was seen.
    int64_t readAt = JobDocuments::nowNs();
    VqbString text = readFileText(path);
    if (text.isNull()) return nullptr;
    // The text must begin with these five characters in either case; even a leading blank or byte
    // order mark leads to message 1596.
    if (strncasecmp(text.c_str(), "<?xml", 5) != 0) {
      WECallCtx ctx;
      wf_message(&ctx, __FILE__, __LINE__, 1596);
      setLastError(ctx.message);
      return nullptr;
    }
    if (stamped) kept = documents_.sameText(key, stamp, text.str(), readAt);
    if (kept == nullptr) job = convertAndKeep(text, converted, key, stamped ? &stamp : nullptr, readAt);
  }
  if (kept != nullptr) {
    if (converted != nullptr) *converted = false; /* only workflow documents are kept */
    {
      /* a job built from this document and made again as loaded */
      std::lock_guard<std::mutex> hold(sparesGuard_);
      // The match is on the same document object, not on equal text. The spare leaves the list
      // under the mutex, so two threads cannot get the same job, and its reference passes to the
      // caller. Its inputs are not set again because it was reset to its state as loaded.
      for (auto it = spares_.begin(); it != spares_.end(); ++it)
        if (it->from == kept) {
          WEJobImpl* spare = it->job;
          spares_.erase(it);
          return spare;
        }
    }
    job = jobOfDocument(kept.get());
    if (job != nullptr) static_cast<WEJobImpl*>(job)->loadedFrom = kept->serial;
  }
  if (job == nullptr) return nullptr;
  WECallCtx local;
  char directory[NP_FIO_PPARSE_SIZE], file[NP_FIO_PPARSE_SIZE];
  // If the path cannot be split, the job gets FILENAME alone.
  if (np_fio_pparse(path, directory, file) == 0) {
    job->setInput(&local, "JOBPATH", directory);
    job->setInput(&local, "JOBFILENAME", file);
  }
  job->setInput(&local, "FILENAME", path);
  /* as loaded, for a reuse of the job (keepForReuse) */
  auto* impl = static_cast<WEJobImpl*>(job);
  // Done after the inputs are set, so that the state kept includes them. If it cannot be kept,
  // loadedFrom becomes 0 and keepForReuse() will release the job instead of storing it.
  if (impl->loadedFrom != 0 && !impl->keepLoaded()) impl->loadedFrom = 0;
  return job;
}

// Takes over the caller's reference in every case, so the job must not be used afterwards. A null
// job, one with loadedFrom 0, one whose document is gone and one that cannot be reset are not
// stored.
void WEEngineImpl::keepForReuse(WEJob* job) {
  auto* impl = static_cast<WEJobImpl*>(job);
  std::shared_ptr<WEKeptDocument> from =
      impl != nullptr && impl->loadedFrom != 0 ? documents_.bySerial(impl->loadedFrom) : nullptr;
  if (from == nullptr || !impl->resetToLoaded()) {
    if (job != nullptr) job->release();
    return;
  }
  // Stale spares go first so that they do not take up places and push out a usable one.
  dropStaleSpares();
  WEJobImpl* oldest = nullptr;
  {
    std::lock_guard<std::mutex> hold(sparesGuard_);
    spares_.push_front(SpareJob{std::move(from), impl});
    // New spares enter at the front, so the back is the oldest: with four kept, a fifth makes the
    // size 5 and the back one is taken out.
    if (spares_.size() > WF_SPARE_JOBS) {
      oldest = spares_.back().job;
      spares_.pop_back();
    }
  }
  if (oldest != nullptr) oldest->release();
}

void WEEngineImpl::dropStaleSpares() {
  std::vector<WEJobImpl*> gone;
  {
    std::lock_guard<std::mutex> hold(sparesGuard_);
    for (auto it = spares_.begin(); it != spares_.end();)
      if (documents_.bySerial(it->from->serial) == nullptr) {
        gone.push_back(it->job);
        it = spares_.erase(it);
      } else {
        ++it;
      }
  }
  // The jobs are released after the mutex is free: each holds an engine reference, and the
  // engine's release() locks sparesGuard_ itself.
  for (WEJobImpl* job : gone) job->release();
}

size_t WEEngineImpl::spareJobs() {
  std::lock_guard<std::mutex> hold(sparesGuard_);
  return spares_.size();
}

// The caller must keep the document alive during the call, since the mutex locked here is part of
// it. Threads that load the same document build their jobs one after another; different documents
// do not wait for each other.
WEJob* WEEngineImpl::jobOfDocument(WEKeptDocument* kept) {
  WECallCtx ctx;
  WEJobImpl* job = newJob(&ctx);
  std::lock_guard<std::mutex> hold(kept->building);
  if (job != nullptr && !jobFromDocument(&ctx, job, kept->document, 2)) {
    job->release();
    job = nullptr;
  }
  if (job == nullptr) setLastError(ctx.message);
  return job;
}

WEJob* WEEngineImpl::convertAndKeep(const VqbString& text, bool* converted, const std::string& path,
                                    const WEFileStamp* stamp, int64_t readAt) {
  auto kept = std::make_shared<WEKeptDocument>();
  // Parsed into the object that may be kept, so a workflow document needs no second parse.
  if (!kept->document.loadXML(text.c_str())) {
    /* as convertJob answers a text it cannot read */
    if (converted != nullptr) *converted = false;
    setLastError(kept->document.getErrorMessage());
    return nullptr;
  }
  JobConverter converter(this);
  VqbString version;
  // A designer job is converted from its text and the parsed document is dropped, so each load of
  // such a file converts it again.
  if (converter.isDesignerJob(kept->document, version) == 1) return convertJob(text.c_str(), converted);
  if (converted != nullptr) *converted = false;
  WEJob* job = jobOfDocument(kept.get());
  // Kept once it has made a job, so a document that fails to build is not stored. Without a stamp
  // a later change could not be noticed, and the job keeps no link to a document.
  if (job != nullptr && stamp != nullptr) {
    // Set before keep(), which takes over the document; a later load compares the file's text with
    // it when the stamp alone does not settle the matter.
    kept->text = text.str();
    static_cast<WEJobImpl*>(job)->loadedFrom = documents_.keep(path, *stamp, readAt, std::move(kept));
    dropStaleSpares(); /* those of the document this one replaces */
  }
  return job;
}

WEJob* WEEngineImpl::convertJob(const char* text, bool* converted) {
  JobConverter converter(this);
  VqbString version;
  bool unreadable = false;
  int designer = converter.isDesignerJob(text, version, unreadable);
  // Set before the conversion runs, so it tells what kind of text was given: it is true even when
  // converting a designer job then fails and null is returned.
  if (converted != nullptr) *converted = designer == 1;
  VqbString error;
  if (designer == 1) {
    WEJobImpl* job = nullptr;
    // Version "1.0" goes to the paged conversion and any other version to the data conversion.
    bool done = version.equals(VqbString("1.0")) ? converter.convertPagedJob(text, &job)
                                                 : converter.convertDataJob(text, &job);
    if (done) return job;
    converter.getLastError(error);
    setLastError(error);
    return nullptr;
  }
  if (unreadable) {
    converter.getLastError(error);
    setLastError(error);
    return nullptr;
  }
  WECallCtx ctx;
  WEJobImpl* job = newJob(&ctx);
  if (job != nullptr && !jobFromXml(&ctx, job, text, 2)) {
    job->release();
    job = nullptr;
  }
  if (job == nullptr) setLastError(ctx.message);
  return job;
}

// Reads the saved job document and repository, builds the job as convertJob() does, then ties its
// execution to the same state file. If the last step fails, the job is released, so the caller
// gets a complete job or null.
WEJob* WEEngineImpl::loadJobFromStateFile(const char* stateFilePath) {
  WECallCtx ctx;
  VqbString saved, repository, error;
  {
    WorkFlowState* state = new (std::nothrow) WorkFlowState();
    if (state == nullptr) {
      wf_message(&ctx, __FILE__, __LINE__, 444);
      setLastError(ctx.message);
      return nullptr;
    }
    int rc = state->open(stateFilePath == nullptr ? "" : stateFilePath, nullptr, &error);
    if (rc == 0) {
      rc = state->readValue("[ROOT]", WFS_JOB_KEY, &saved);
      // Here -1 means that the value is absent, which gets a text of its own; other results take
      // the state's error. Error and repository are copied before the state is deleted.
      error = rc == -1 ? VqbString("it holds no job document") : state->getLastError();
      repository = state->getRepository();
    } else if (error.isEmpty()) {
      error = state->getLastError();
    }
    delete state;
    if (rc != 0 || saved.isNull()) {
      /* a refusal always says why */
      if (error.isEmpty()) error = saved.isNull() && rc == 0 ? "it holds no job document" : "its database cannot be read";
      wf_message(&ctx, __FILE__, __LINE__, 1597, error.c_str());
      setLastError(ctx.message);
      return nullptr;
    }
  }
  WEJob* job = convertJob(saved.c_str(), nullptr);
  if (job == nullptr) return nullptr;
  // The repository is set before the execution object is asked for.
  job->setInput(&ctx, "REPOSITORY", repository.c_str());
  WEExec* exec = job->getExec(&ctx);
  if (exec == nullptr || !exec->initWorkTableManager(&ctx, stateFilePath, 1)) {
    setLastError(ctx.message);
    job->release();
    return nullptr;
  }
  return job;
}

bool WEEngineImpl::getStateFilesCursor(const char* jobId, const char* directory, WECursor** cursor) {
  WECallCtx ctx;
  if (wfStateFilesCursor(&ctx, directory, jobId, cursor)) return true;
  setLastError(ctx.message);
  return false;
}

bool WEEngineImpl::deleteStateFile(const char* jobId, const char* stateFilePath) {
  WECallCtx ctx;
  if (wfDeleteStateFile(&ctx, jobId, stateFilePath)) return true;
  setLastError(ctx.message);
  return false;
}

// Counts are held for each job id, so one id at its limit does not stop another. A null id shares
// the empty key, and a refusal leaves the count as it was.
bool WEEngineImpl::acquireEmbeddedJob(const char* jobId, VqbString& error) {
  if (embedLimit_ < 1) return true;
  std::string key = jobId == nullptr ? "" : jobId;
  lock();
  bool accepted = true;
  auto found = embedCounts_.find(key);
  if (found == embedCounts_.end()) {
    embedCounts_[key] = 1;
  } else if (found->second + 1 >= embedLimit_) {
    error.format("Failure to create embedded job. Max job count %d reached.", embedLimit_);
    accepted = false;
  } else {
    found->second++;
  }
  unlock();
  return accepted;
}

void WEEngineImpl::releaseEmbeddedJob(const char* jobId) {
  // The same test as in acquireEmbeddedJob(). The limit is fixed at construction, so both calls
  // agree on whether anything is counted.
  if (embedLimit_ < 1) return;
  lock();
  auto found = embedCounts_.find(jobId == nullptr ? "" : jobId);
  // An id that was not counted is ignored and gets no entry.
  if (found != embedCounts_.end()) found->second--;
  unlock();
}

bool WEEngineImpl::resolveJobFileName(const char* uri, const char* repository, VqbString* fileName, bool* relative,
                                      VqbString* error) {
  char value[16];
  // With neither value configured, an http or https reference is refused before any lookup. Other
  // schemes, and texts that do not parse as a URI, go on to the resolution below.
  if (!config_value("VQINTL_ZNS_BATCH", value, sizeof value) && !config_value("METAUSER", value, sizeof value)) {
    if (VqURI* parsed = getURIFromURIString(uri)) {
      bool web = parsed->scheme().equals(VqbString("http"), false) || parsed->scheme().equals(VqbString("https"), false);
      parsed->release();
      if (web) {
        if (error) *error = "Execution of content repository job is not permitted.";
        return false;
      }
    }
  }
  VqbSubject* subject = vqbSubjectAccess();
  bool resolved = generateFilenameFromURIandRepository(subject, uri, repository, fileName, relative, error);
  // The subject may be null; it is passed on as it is, and released after the resolution has used
  // it.
  if (subject != nullptr) vqbSubjectRelease(subject);
  return resolved;
}

/* ---- what the job model and the execution ask of their engine (wf_upper.h) ------------- */

WEEngine* wfEngineInterface(WEEngineImpl* engine) { return engine; }

// The cast is unchecked, so the pointer must come from createWorkflowEngine(); WEEngineImpl is
// final, so no derived class comes into play.
WEEngineImpl* wfEngineImpl(WEEngine* engine) { return static_cast<WEEngineImpl*>(engine); }

void wfEngineAddRef(WEEngineImpl* engine) { engine->addRef(); }

void wfEngineLock(WEEngineImpl* engine) { engine->lock(); }

void wfEngineUnlock(WEEngineImpl* engine) { engine->unlock(); }

PluginRegistrar& wfEngineRegistrar(WEEngineImpl* engine) { return engine->registrar(); }

// Gives the engine's own handle without handOut(), so the caller must not release it and may use
// it while the engine lives.
VQPool* wfEngineProcessPool(WEEngineImpl* engine) { return engine->keptProcessPool(); }

int wfEngineWorkType(WEEngineImpl* engine) { return engine->getWorkType(); }

bool wfEngineAcquireEmbeddedJob(WEEngine* engine, const char* jobId, VqbString& error) {
  return static_cast<WEEngineImpl*>(engine)->acquireEmbeddedJob(jobId, error);
}

void wfEngineReleaseEmbeddedJob(WEEngine* engine, const char* jobId) {
  static_cast<WEEngineImpl*>(engine)->releaseEmbeddedJob(jobId);
}

bool wfEngineResolveJobFileName(const char* uri, const char* repository, VqbString* fileName, bool* relative,
                                VqbString* error) {
  return WEEngineImpl::resolveJobFileName(uri, repository, fileName, relative, error);
}
