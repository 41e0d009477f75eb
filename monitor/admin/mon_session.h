/*
** DmonSessionImpl: the one entry object of the library. It owns the
** repository it opened and the facade, executor and view made over it,
** and keeps the last error that the facade, the objects and the view
** report into. The repository is opened through one opener, which test
** code may replace to see the flags of each open. Tested by
** mon_session_test.cc.
*/
#ifndef MONITOR_ADMIN_MON_SESSION_H
#define MONITOR_ADMIN_MON_SESSION_H

#include "mon_repos.h"
#include "vqmon.h"

/* The catalogue component of the session's messages. */
#define MON_EXEC_COMPONENT "Monitor Exec"

class DmonAdminImpl;
class DmonExecImpl;
class DmonViewImpl;

/* What opens a repository: MonitorRepository::open, or a test's recorder. */
typedef MonitorRepository* (*MonRepositoryOpener)(int flags, const VqbString& location,
                                                  const VqbString& text, VqbString& error);

class DmonSessionImpl final : public DmonSession {
 public:
  DmonSessionImpl() = default;

  bool connect(const VqbString& configuration, const VqbString& name) override;
  bool connectDataSource(const VqbString& dataSource, const VqbString& qualifier) override;
  bool createSqliteFile(const VqbString& path, const VqbString& configuration) override;
  bool openSqliteFile(const VqbString& path) override;
  DmonAdmin* getAdmin() override;
  DmonExec* getExec() override;
  DmonView* getView() override;
  void close() override;
  VqbString getLastError() override { return lastError_; }

  void setLastError(const VqbString& text) { lastError_ = text; }
  void setSkipVersionCheck(bool skip) { skipVersionCheck_ = skip; }
  /* The open repository, or none while unconnected. */
  MonitorRepository* getRepository() const { return repository_; }
  /* Called by DmonAdminImpl::destroy. */
  void forgetAdmin() { admin_ = nullptr; }
  /* Called by the view's destroy (mon_upper.h). */
  void forgetView() { view_ = nullptr; }
  /* Called by the executor's close. */
  void forgetExec() { exec_ = nullptr; }
  /* Names a part of the library that this build does not hold yet as the
  ** last error ("kind" is what the caller asked for). */
  void setNotBuilt(const char* kind);

  /* The opener of every session of the process (tests replace it). */
  static MonRepositoryOpener opener;

 private:
  ~DmonSessionImpl() override = default;
  /* The three direct connects: 503 when connected, else open with flags
  ** (plus 8 with the skip flag). */
  bool openRepository(int flags, const VqbString& location, const VqbString& text);
  /* Stores a catalogue message of "Monitor Exec" as the last error. */
  void setExecMessage(int number);

  VqbString lastError_ = "";
  bool skipVersionCheck_ = false;
  DmonAdminImpl* admin_ = nullptr;
  DmonExecImpl* exec_ = nullptr;
  DmonViewImpl* view_ = nullptr;
  MonitorRepository* repository_ = nullptr;
};

#endif /* MONITOR_ADMIN_MON_SESSION_H */
