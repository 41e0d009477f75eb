/*
** The monitoring session and the library's exports. A session is
** unconnected until one connect succeeds, refuses a second connect, makes
** its service objects on first request and takes them down, then the
** repository, when it is closed. The string exports are the base class
** library's encryption and decryption, with the failure reason of an
** encryption written to the logger "VQ.Monitor" (never a clear text).
*/
#include "mon_session.h"

#include "logcore.h"
#include "mon_admin.h"
#include "mon_upper.h"

MonRepositoryOpener DmonSessionImpl::opener = MonitorRepository::open;

void DmonSessionImpl::setExecMessage(int number) {
  lastError_ = vqb_get_message(MON_EXEC_COMPONENT, number, __FILE__, __LINE__);
}

void DmonSessionImpl::setNotBuilt(const char* kind) {
  lastError_.format("%s is not available in this build of the monitoring library.", kind);
}

bool DmonSessionImpl::openRepository(int flags, const VqbString& location, const VqbString& text) {
  /* A host of the shared library gives its options through VQ_CONFIG_FILE,
  ** which the base library reads at the first ask for them: ask before the
  ** repository's layers read theirs (the data sources, the bulk size). */
  (void)vqbGetConfigOptions("");
  if (repository_ != nullptr) {
    setExecMessage(503);
    return false;
  }
  if (skipVersionCheck_) flags |= MON_OPEN_SKIP_VERSION;
  VqbString error = "";
  repository_ = opener(flags, location, text, error);
  if (repository_ == nullptr) {
    lastError_ = error;
    return false;
  }
  return true;
}

bool DmonSessionImpl::connectDataSource(const VqbString& dataSource, const VqbString& qualifier) {
  return openRepository(MON_OPEN_DATA_SOURCE, dataSource, qualifier);
}

bool DmonSessionImpl::openSqliteFile(const VqbString& path) {
  return openRepository(MON_OPEN_FILE, path, VqbString(""));
}

bool DmonSessionImpl::createSqliteFile(const VqbString& path, const VqbString& configuration) {
  return openRepository(MON_OPEN_CREATE_FILE, path, configuration);
}

bool DmonSessionImpl::connect(const VqbString& configuration, const VqbString& name) {
  if (repository_ != nullptr) {
    setExecMessage(503);
    return false;
  }
  (void)vqbGetConfigOptions(""); /* as openRepository does, before the registry reads them */
  RepositoryAdmin* registry = createRepositoryRegistry(configuration.c_str());
  if (registry == nullptr) {
    lastError_ = getRepositoryAdminError();
    return false;
  }
  VqbString location, qualifier;
  bool isFile = false;
  if (!registry->resolveRepository(name, location, qualifier, isFile)) {
    lastError_ = registry->getLastError();
    registry->release();
    return false;
  }
  registry->release();
  return isFile ? openSqliteFile(location) : connectDataSource(location, qualifier);
}

DmonAdmin* DmonSessionImpl::getAdmin() {
  if (admin_ != nullptr) return admin_;
  if (repository_ == nullptr) {
    setExecMessage(504);
    return nullptr;
  }
  admin_ = new DmonAdminImpl();
  admin_->init(this);
  return admin_;
}

DmonExec* DmonSessionImpl::getExec() {
  if (exec_ != nullptr) return monExecInterface(exec_);
  if (repository_ == nullptr) {
    setExecMessage(504);
    return nullptr;
  }
  exec_ = monExecCreate(this);
  return monExecInterface(exec_);
}

DmonView* DmonSessionImpl::getView() {
  if (view_ != nullptr) return monViewInterface(view_);
  if (repository_ == nullptr) {
    setExecMessage(504);
    return nullptr;
  }
  view_ = monViewCreate(this);
  return monViewInterface(view_);
}

void DmonSessionImpl::close() {
  if (admin_ != nullptr) admin_->destroy();
  if (view_ != nullptr) monViewDestroy(view_);
  if (exec_ != nullptr) monExecClose(exec_);
  if (repository_ != nullptr) repository_->close();
  repository_ = nullptr;
  delete this;
}

/* ---- exports ---- */

extern "C" __attribute__((visibility("default"))) DmonSession* createDmonSession() {
  return new DmonSessionImpl();
}

extern "C" __attribute__((visibility("default"))) DmonImport* createDmonImport() { return monImportCreate(); }

extern "C" __attribute__((visibility("default"))) DmonExport* createDmonExport(int flags) {
  return monExportCreate(flags);
}

extern "C" __attribute__((visibility("default"))) VqbString vqmon_encryptString(const VqbString& text) {
  VqbString reason;
  VqbString out = vqbEncryptString(text, &reason);
  if (out.isNull())
    vq_log_write(vq_log_get_logger("VQ.Monitor"), 3, __FILE__, __LINE__, "%s", reason.c_str());
  return out;
}

extern "C" __attribute__((visibility("default"))) VqbString vqmon_decryptString(const VqbString& text) {
  return vqbDecryptString(text);
}
