/*
** The root of the plain-function interface: vqwfEngineCreate, the engine
** table, the pieces every table shares (the error chain, row access over
** cursors, code conventions) and MyFileAccessCacheManager, the adapter
** through which repoassets asks a host's file-access cache.
**
** Bounds. An engine handle keeps two listings (node types, state files),
** each one cursor and one row position; texts it hands out live in five
** buffers of the handle.
**
** The repository switch of loadJob and loadJobFromStateFile resolves a job
** path against the default repository of repoassets' configuration
** manager; with the switch on a content-repository URI (http, https) is
** refused. Tested by vqflowrun_test.cc.
*/
#include <string.h>

#include "exec_monitor.h"
#include "repoassets.h"
#include "vqflowrun_impl.h"

/* ---- shared pieces ------------------------------------------------------- */

void vqwf_sink_report(vqwf_error_sink* sink, const VqbString& text) {
  if (sink != nullptr && sink->table != nullptr && sink->table[0] != nullptr)
    sink->table[0](sink, text.c_str(), (int)text.length());
}

/* The engine handle keeps its engine where the others keep their parent,
** so a chain stops there: levels counts the parents that are handles. */
void vqwf_report(VqwfHandle* handle, int levels, const VqbString& text) {
  for (int i = 0; handle != nullptr; i++) {
    vqwf_sink_report(handle->sink, text);
    if (i == levels) break;
    handle = static_cast<VqwfHandle*>(handle->parent);
  }
}

void vqwf_report_fault(vqwf_handle* handle, bool memory, const char* what) {
  if (handle == nullptr) return;
  auto* h = reinterpret_cast<VqwfHandle*>(handle);
  const vqwf_entry* t = h->table;
  int levels;
  if (t == vqwf_engine_table) {
    levels = VQWF_CHAIN_ENGINE;
  } else if (t == vqwf_job_table) {
    levels = VQWF_CHAIN_JOB;
  } else if (t == vqwf_exec_table || t == vqwf_jobnode_table || t == vqwf_jobdefaultvalue_table ||
             t == vqwf_variabledefinition_table || t == vqwf_resource_table || t == vqwf_propertyset_table) {
    levels = VQWF_CHAIN_JOBCHILD;
  } else if (t == vqwf_execnode_table || t == vqwf_nodedefaultvalue_table || t == vqwf_mapping_table ||
             t == vqwf_property_table) {
    levels = VQWF_CHAIN_NODECHILD;
  } else {
    return; /* a cursor or event handle: no sink */
  }
  try {
    WECallCtx ctx;
    if (memory) {
      wf_message(&ctx, __FILE__, __LINE__, 444);
    } else {
      ctx.message = "The call failed inside the workflow library: ";
      ctx.message.append(what == nullptr ? "" : what);
    }
    vqwf_report(h, levels, ctx.message);
  } catch (...) {
    /* no memory left even for the report: the failure result tells it */
  }
}

VqbString vqwf_no_memory(const char* source, int line, const char* wrapper) {
  WECallCtx ctx;
  wf_message(&ctx, source, line, 29, wrapper);
  return ctx.message;
}

bool vqwf_seek_row(VqwfHandle* handle, int levels, VqwfRows& rows, int index) {
  /* A negative index names no row: without this it would read row 0. */
  if (rows.cursor == nullptr || index < 0) return false;
  VqbString error;
  rows.position++;
  if (rows.position > index) {
    if (!rows.cursor->reset()) goto failed;
    rows.position = 0;
  }
  while (rows.position < index) {
    if (rows.cursor->next() != 1) goto failed;
    rows.position++;
  }
  if (rows.cursor->next() != 1) goto failed;
  return true;
failed:
  rows.cursor->getLastError(error);
  vqwf_report(handle, levels, error);
  return false;
}

/* The execution side's writer of the table bean text, from the cursor's
** current row on. */
bool vqwf_table_text(WECallCtx* ctx, const char* name, WECursor* cursor, int maximum, VqbString& text) {
  return cursorToTableBeanXml(false, ctx, name != nullptr ? name : "", cursor, maximum, text);
}

int vqwf_type_code_of_text(const VqbString& text) { return vqwf_type_from_model(stringToVariableType(text)); }

int vqwf_type_to_model(int code) { return code == 1 ? 2 : code == 2 ? 1 : 0; }
int vqwf_type_from_model(int type) { return type == 2 ? 1 : type == 1 ? 2 : 0; }

VqwfJobHandle* vqwf_job_make(VqwfEngineHandle* engine, WEJob* job, bool converted) {
  auto* made = vqwf_make_child<VqwfJobHandle>(__FILE__, vqwf_job_table, engine, VQWF_CHAIN_ENGINE, job,
                                              "(Process Job Wrapper)");
  if (made == nullptr) {
    job->release();
    return nullptr;
  }
  made->converted = converted;
  made->exec.table = vqwf_exec_table;
  made->exec.parent = made;
  return made;
}

/* ---- the file-access cache adapter -------------------------------------- */

/* repoassets' view of a host cache manager; repoassets owns the adapter
** and gives it up through release. */
class MyFileAccessCacheManager final : public FileAccessCacheManager {
 public:
  explicit MyFileAccessCacheManager(vqwf_cache_manager* host) : host_(host) {}
  int getText(void*, const char* path, VqbString* text, VqbString* error) override {
    vqwf_cache_entry* entry = nullptr;
    int rc = lookup(path, error, &entry);
    if (rc == 0 && text != nullptr) *text = entry->table->getText(entry);
    return rc;
  }
  int getFlag(void*, const char* path, unsigned char* flag, VqbString* error) override {
    vqwf_cache_entry* entry = nullptr;
    int rc = lookup(path, error, &entry);
    if (rc == 0 && flag != nullptr) *flag = entry->table->getFlag(entry) != 0 ? 1 : 0;
    return rc;
  }
  int getDate(void*, const char* path, VqbDate* date, VqbString* error) override {
    vqwf_cache_entry* entry = nullptr;
    int rc = lookup(path, error, &entry);
    if (rc == 0 && date != nullptr) date->assign(entry->table->getDate(entry));
    return rc;
  }
  bool isAvailable() override { return true; }
  void release() override { delete this; }
  void flush() override {}

 private:
  /* 1 unknown path (message 29), 2 the entry's error, 0 the entry. */
  int lookup(const char* path, VqbString* error, vqwf_cache_entry** entry) {
    VqbString ignored;
    if (error == nullptr) error = &ignored;
    *entry = host_->table->lookup(host_, path);
    if (*entry == nullptr) {
      *error = vqwf_no_memory(__FILE__, __LINE__, "(Cache entry wrapper)");
      return 1;
    }
    const char* failure = (*entry)->table->getError(*entry);
    if (failure != nullptr) {
      *error = failure;
      return 2;
    }
    *error = "";
    return 0;
  }
  vqwf_cache_manager* host_;
};

/* ---- the engine table ---------------------------------------------------- */

namespace {

VqwfEngineHandle* E(vqwf_handle* h) { return reinterpret_cast<VqwfEngineHandle*>(h); }

/* Reports the engine's last error to the engine handle's sink. */
void reportEngine(VqwfEngineHandle* h) { vqwf_report(h, VQWF_CHAIN_ENGINE, h->engine()->getLastError()); }

/* The engine handle has no object: it is never empty, only null. */
bool live(vqwf_handle* h) { return h != nullptr && E(h)->engine() != nullptr; }

vqwf_handle* createJob(vqwf_handle* h) {
  if (!live(h)) return nullptr;
  WEJob* job = E(h)->engine()->createJob();
  if (job == nullptr) return reportEngine(E(h)), nullptr;
  return reinterpret_cast<vqwf_handle*>(vqwf_job_make(E(h), job, false));
}

/* Passed through unchanged: no context, no report. */
void* getProcessPool(vqwf_handle* h) { return live(h) ? E(h)->engine()->getProcessPool() : nullptr; }

/* The exception among count entries: no cursor or no count answers 0
** without a report. */
int getPluginCount(vqwf_handle* h) {
  if (!live(h)) return 0;
  VqwfRows& rows = E(h)->plugins;
  rows.drop();
  rows.cursor = E(h)->engine()->getPluginCursor();
  int count = 0;
  if (rows.cursor == nullptr || !rows.cursor->getRowCount(count)) return 0;
  return count;
}

int cellFlag(WECursor* cursor, int column) {
  VqbString text;
  cursor->getValue(text, column);
  bool on = false;
  return VqbDatavar::owning(text.c_str()).asBool(&on) && on ? 1 : 0;
}

int getPluginAt(vqwf_handle* h, int index, const char** type, const char** description, int* hasExec,
                int* hasDiscovery, int* dynamic) {
  if (!live(h) || !type || !description || !hasExec || !hasDiscovery || !dynamic) return 1;
  VqwfEngineHandle* e = E(h);
  if (!vqwf_seek_row(e, VQWF_CHAIN_ENGINE, e->plugins, index)) return 1;
  VqbString text;
  e->plugins.cursor->getValue(text, 0);
  *type = vqwf_keep(e->pluginType, text);
  e->plugins.cursor->getValue(text, 1);
  *description = vqwf_keep(e->pluginDescription, text);
  *hasExec = cellFlag(e->plugins.cursor, 2);
  *hasDiscovery = cellFlag(e->plugins.cursor, 3);
  *dynamic = cellFlag(e->plugins.cursor, 4);
  return 0;
}

int getPluginCatalogue(vqwf_handle* h, const char** text, int* length) {
  if (!live(h) || !text || !length) return 1;
  VqbString error;
  VqbString catalogue = E(h)->engine()->writePluginCatalogue(false, error);
  if (!error.isEmpty()) return vqwf_report(E(h), VQWF_CHAIN_ENGINE, error), 1;
  *text = vqwf_keep(E(h)->catalogue, catalogue);
  *length = (int)E(h)->catalogue.length();
  return 0;
}

VqbString formatted(const char* format, const char* a = "", const char* b = "") {
  VqbString text;
  text.format(format, a, b);
  return text;
}

vqwf_handle* loadJob(vqwf_handle* h, const char* path, int repository) {
  if (!live(h) || path == nullptr) return nullptr;
  VqwfEngineHandle* e = E(h);
  VqbString jobPath(path), repositoryName;
  if (repository != 0) {
    RepositoryConfigurationManager* manager = getRepositoryConfigurationManager();
    if (manager == nullptr || !manager->getDefaultRepositoryName(&repositoryName)) {
      vqwf_report(e, VQWF_CHAIN_ENGINE,
                  formatted("Failed to acquire default repository (%s).",
                            manager != nullptr ? manager->getLastError().c_str() : ""));
      repositoryName.setNull();
    } else {
      VqbString scheme;
      if (VqURI* uri = getURIFromURIString(path)) {
        scheme = uri->scheme();
        uri->release();
      }
      if (vqbAsciiFoldCompare(scheme.c_str(), "http") == 0 || vqbAsciiFoldCompare(scheme.c_str(), "https") == 0) {
        vqwf_report(e, VQWF_CHAIN_ENGINE, VqbString("Execution of content repository job is not permitted."));
        manager->release();
        return nullptr;
      }
      VqbSubject* subject = vqbSubjectAccess();
      VqbString resolved, error;
      bool ok = generateFilenameFromURIandRepository(subject, jobPath.c_str(), repositoryName.c_str(), &resolved,
                                                     nullptr, &error);
      if (subject != nullptr) vqbSubjectRelease(subject);
      if (ok) {
        jobPath = resolved;
      } else if (!error.isEmpty()) {
        vqwf_report(e, VQWF_CHAIN_ENGINE, formatted("Failed to resolve job path '%s' (%s).", path, error.c_str()));
        manager->release();
        return nullptr;
      }
    }
    if (manager != nullptr) manager->release();
  }
  bool converted = false;
  WEJob* job = e->engine()->loadJob(jobPath.c_str(), &converted);
  if (job == nullptr) return reportEngine(e), nullptr;
  if (!repositoryName.isNull()) {
    WECallCtx ctx;
    if (!job->setInput(&ctx, "REPOSITORY", repositoryName.c_str())) {
      vqwf_report(e, VQWF_CHAIN_ENGINE, formatted("Failed to set default repository (%s).", ctx.message.c_str()));
      job->release();
      return nullptr;
    }
  }
  return reinterpret_cast<vqwf_handle*>(vqwf_job_make(e, job, converted));
}

vqwf_handle* loadJobFromStateFile(vqwf_handle* h, const char* path, int repository) {
  if (!live(h) || path == nullptr) return nullptr;
  VqwfEngineHandle* e = E(h);
  VqbString repositoryName;
  if (repository != 0) {
    RepositoryConfigurationManager* manager = getRepositoryConfigurationManager();
    bool ok = manager != nullptr && manager->getDefaultRepositoryName(&repositoryName);
    if (!ok)
      vqwf_report(e, VQWF_CHAIN_ENGINE,
                  formatted("Failed to acquire default repository (%s).",
                            manager != nullptr ? manager->getLastError().c_str() : ""));
    if (manager != nullptr) manager->release();
    if (!ok) return nullptr;
  }
  WEJob* job = e->engine()->loadJobFromStateFile(path);
  if (job == nullptr) return reportEngine(e), nullptr;
  if (!repositoryName.isNull()) {
    WECallCtx ctx;
    if (!job->setInput(&ctx, "REPOSITORY", repositoryName.c_str())) {
      vqwf_report(e, VQWF_CHAIN_ENGINE, ctx.message);
      job->release();
      return nullptr;
    }
  }
  return reinterpret_cast<vqwf_handle*>(vqwf_job_make(e, job, false));
}

/* Exactly length bytes of the text go to the converter. */
vqwf_handle* convertJob(vqwf_handle* h, const char* text, int length) {
  if (!live(h) || text == nullptr || length < 0) return nullptr;
  std::string copy(text, (size_t)length);
  WEJob* job = E(h)->engine()->convertJob(copy.c_str(), nullptr);
  if (job == nullptr) return reportEngine(E(h)), nullptr;
  return reinterpret_cast<vqwf_handle*>(vqwf_job_make(E(h), job, false));
}

void release(vqwf_handle* h) {
  if (h == nullptr) return;
  VqwfEngineHandle* e = E(h);
  e->stateFiles.drop();
  e->plugins.drop();
  if (e->engine() != nullptr) e->engine()->release();
  delete e;
}

/* Does not use the handle: the manager is a setting of the process. */
int setCacheManager(vqwf_handle*, vqwf_cache_manager* host) {
  if (host == nullptr) return ::setFileCacheManager(nullptr);
  auto* adapter = new (std::nothrow) MyFileAccessCacheManager(host);
  if (adapter == nullptr) return 1;
  return ::setFileCacheManager(adapter);
}

int setWorkType(vqwf_handle* h, int type) {
  if (live(h)) E(h)->engine()->setWorkType(vqwf_code(type, 2));
  return 0;
}

int getStateFileCount(vqwf_handle* h, const char* jobId, const char* directory) {
  if (!live(h)) return -1;
  VqwfEngineHandle* e = E(h);
  e->stateFiles.drop();
  if (!e->engine()->getStateFilesCursor(jobId, directory, &e->stateFiles.cursor) || e->stateFiles.cursor == nullptr)
    return e->stateFiles.cursor = nullptr, reportEngine(e), -1;
  int count = 0;
  if (!e->stateFiles.cursor->getRowCount(count)) {
    VqbString error;
    e->stateFiles.cursor->getLastError(error);
    vqwf_report(e, VQWF_CHAIN_ENGINE, error);
    return -1;
  }
  return count;
}

int deleteStateFile(vqwf_handle* h, const char* jobId, const char* path) {
  if (!live(h)) return 1;
  if (!E(h)->engine()->deleteStateFile(jobId, path)) return reportEngine(E(h)), 1;
  return 0;
}

int getStateFileAt(vqwf_handle* h, int index, const char** stateFile, const char** timeStamp) {
  if (!live(h) || !stateFile || !timeStamp) return 1;
  VqwfEngineHandle* e = E(h);
  if (!vqwf_seek_row(e, VQWF_CHAIN_ENGINE, e->stateFiles, index)) return 1;
  VqbString text;
  e->stateFiles.cursor->getValue(text, 0);
  *stateFile = vqwf_keep(e->stateFile, text);
  e->stateFiles.cursor->getValue(text, 1);
  *timeStamp = vqwf_keep(e->timeStamp, text);
  return 0;
}

}  // namespace

const vqwf_entry vqwf_engine_table[VQWF_ENGINE_ENTRIES] = {
    VQWF_ENTRY(createJob),         VQWF_ENTRY(getProcessPool),     VQWF_ENTRY(getPluginCount),
    VQWF_ENTRY(getPluginAt),       VQWF_ENTRY(getPluginCatalogue), VQWF_ENTRY(loadJob),
    VQWF_ENTRY(convertJob),        VQWF_ENTRY(release),            VQWF_ENTRY(setCacheManager),
    VQWF_ENTRY(setWorkType),       VQWF_ENTRY(getStateFileCount),  VQWF_ENTRY(deleteStateFile),
    VQWF_ENTRY(getStateFileAt),    VQWF_ENTRY(loadJobFromStateFile),
};

namespace {

vqwf_handle* engine_create(unsigned flags, vqwf_error_sink* sink) {
  wf_first_call();
  auto* handle = new (std::nothrow) VqwfEngineHandle();
  if (handle == nullptr) {
    vqwf_sink_report(sink, vqwf_no_memory(__FILE__, __LINE__, "(Engine Wrapper)"));
    return nullptr;
  }
  handle->table = vqwf_engine_table;
  handle->sink = sink;
  WEEngine* engine = createWorkflowEngine((flags >> 31) & 1u);
  if (engine == nullptr) {
    delete handle;
    vqwf_sink_report(sink, vqwf_no_memory(__FILE__, __LINE__, "(Engine)"));
    return nullptr;
  }
  VqbString error;
  if (!engine->init(error)) {
    vqwf_sink_report(sink, error);
    engine->release();
    delete handle;
    return nullptr;
  }
  handle->parent = engine;
  return reinterpret_cast<vqwf_handle*>(handle);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) vqwf_handle* vqwfEngineCreate(unsigned flags,
                                                                                 vqwf_error_sink* sink) {
  try {
    return engine_create(flags, sink);
  } catch (...) {
    /* an engine that could not be made whole: nothing of it is handed out */
    try {
      WECallCtx ctx;
      wf_message(&ctx, __FILE__, __LINE__, 444);
      vqwf_sink_report(sink, ctx.message);
    } catch (...) {
    }
    return nullptr;
  }
}
