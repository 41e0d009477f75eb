/*
** The service host of the server program: the reusable service class
** `CNTService` (command line, control handler, status, install and removal,
** event log, trace) and `VQIntegrationService`, which owns the
** `server_core` and ties the service's start, run and stop to it.
*/
#ifndef SERVER_CORE_NTSERVICE_H
#define SERVER_CORE_NTSERVICE_H

#include <stdarg.h>

#include "server_core.h"

/* The status record that the service reports. */
struct ServiceStatus {
  unsigned long type;
  unsigned long state;
  unsigned long controls_accepted;
  unsigned long exit_code;          /* the program's exit code */
  unsigned long specific_exit_code;
  unsigned long check_point;
  unsigned long wait_hint;
};

/* Event ids of the program's message table. */
enum {
  EVMSG_INSTALLED = 100,
  EVMSG_REMOVED = 101,
  EVMSG_NOTREMOVED = 102,
  EVMSG_CTRLHANDLERNOTINSTALLED = 103,
  EVMSG_FAILEDINIT = 104,
  EVMSG_STARTED = 105,
  EVMSG_BADREQUEST = 106,
  EVMSG_DEBUG = 107,
  EVMSG_STOPPED = 108,
  EVMSG_SERVER_ERROR = 109
};

class CNTService {
 public:
  CNTService(const char* service_name, const char* display_name);
  virtual ~CNTService();

  /* 1 when an action (install, uninstall, version, or a refused option)
  ** was performed and the program must end; 0 to run the service. */
  int ParseCommandLine(int argc, char** argv);
  /* Runs the dispatcher; returns when the service has stopped. */
  int StartDispatcher();
  int IsServiceInstalled();
  int InstallService();
  int UninstallService();
  void SetStatus(unsigned long state);
  int Initialize();
  /* Writes one event; the insertion texts are the non-null ones from the
  ** left. */
  void ReportServiceEvent(int type, unsigned id, const char* s1 = nullptr,
                          const char* s2 = nullptr, const char* s3 = nullptr);
  void TraceMsg(const char* format, ...) __attribute__((format(printf, 2, 3)));

  virtual void Run();
  virtual int OnInit();
  virtual void OnStop();
  virtual void OnInterrogate();
  virtual void OnPause();
  virtual void OnContinue();
  virtual void OnShutdown();
  virtual int OnUserControl(unsigned long code);

  static void ServiceMain(int argc, char** argv);
  static void Handler(unsigned long control);

  const char* ServiceName() const { return m_service_name; }
  const char* DisplayName() const { return m_display_name; }
  const char* HomeDir() const { return m_home_dir; }
  const ServiceStatus& Status() const { return m_status; }
  int Running() const { return m_running; }

  /* The error a callback leaves for the status record (the service thread's
  ** last error). */
  static void SetLastServiceError(unsigned long code);

 protected:
  char m_service_name[64];
  char m_display_name[256];
  char m_home_dir[260];
  int m_major_version;
  int m_minor_version;
  void* m_status_handle;
  ServiceStatus m_status;
  int m_running;
  int m_event_source;  /* non-zero once the event source is registered */
};

class VQIntegrationService : public CNTService {
 public:
  VQIntegrationService();
  ~VQIntegrationService() override;
  void Run() override;
  int OnInit() override;
  void OnStop() override;

  server_core& Server() { return m_server; }

 private:
  /* Writes why the start failed to standard error and to systemd. */
  void ReportFailedStart(const char* reason);

  server_core m_server;
};

/* The directory of the running program, ending with '/'; kept in a
** process-wide buffer. */
extern "C" const char* server_home_dir(void);

#endif /* SERVER_CORE_NTSERVICE_H */
