/*
** Service host: the command line, the dispatcher, the control handler,
** status reports, install and removal of the service's unit, and the
** server's start, run and stop in the service callbacks. Install writes a
** unit file that the init system runs as root, so the service name, the
** display name and the home directory are checked before any of them goes
** into it (see svchost.h). The server runs in the foreground: a failed
** start says why on standard error, and under systemd (a unit of
** Type=notify) the server tells it when it is ready and when it stops.
*/
#include "ntservice.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "eventlog.h"
#include "os_proc.h"
#include "svchost.h"
#include "version_info.h"
#include "zns_text.h"

namespace {

// Static callbacks get no object pointer, so ServiceMain and Handler reach the service through
// this one. The constructor sets it, so a service object must exist before the dispatcher runs or
// a control arrives, and a second object would take the place of the first.
CNTService* g_service = nullptr;        /* the one service object */
// One value per thread: a callback must leave its error on the thread that runs Initialize, or
// Initialize will not see it. InstallService and UninstallService use it too, for the number that
// ParseCommandLine prints.
thread_local unsigned long t_last_error = 0;

/* ERROR_INVALID_FUNCTION: the exit code of a failed start. */
constexpr unsigned long k_error_invalid_function = 1;

/* The usage text: the default service name, then the unit directory. */
const char* const k_usage =
    "Usage: vqintgsvr [-home <home dir>]\n"
    "Runs the server in the foreground until SIGTERM or SIGINT; it is ready when\n"
    "its log says \"ZNS initialization successful\". A start that fails says why on\n"
    "standard error and exits 1.\n"
    "Options:\n"
    " -home <home dir> (the installation home: etc/zmserver.cfg, etc/security and\n"
    "                   var under it; default: the folder above the program's)\n"
    " -i (install: write the systemd unit <svc name>.service in %2$s,\n"
    "     which runs this program with -name and -home as root; needs -home)\n"
    " -u (uninstall: remove that unit)\n"
    " -v (print version, and whether the unit is installed)\n"
    " -name <svc name> (override service name. Default name is %1$s)\n"
    " -desc <svc desc> (override service descriptive name, the unit's Description=)\n"
    " --help (print this text)\n"
    "Example: to install the service and name it xyz with its home at /srv/velquor:\n"
    "  vqintgsvr -i -name xyz -home /srv/velquor\n"
    "  systemctl daemon-reload && systemctl enable --now xyz\n";

/* Prints the usage text to out. */
void print_usage(FILE* out, const char* service_name) {
  char unit_dir[4096];
  // Without a known unit directory the help still prints, with the name of the variable in its
  // place.
  if (vq_svc_unit_dir(unit_dir, sizeof unit_dir) != 0) snprintf(unit_dir, sizeof unit_dir, "%s", "$VQ_UNIT_DIR");
  // The format picks its arguments by position and uses %2$s before %1$s, so the order here is
  // fixed by the numbers and not by where the texts appear.
  fprintf(out, k_usage, service_name, unit_dir);
}

/* The message table: type and text of each event id from 100. */
const struct {
  int type;
  // A row is found by its position, id - 100, so the rows must keep the order of the EVMSG_ ids:
  // EVMSG_SERVER_ERROR, 109, is row 9. %1 to %3 mark where the insertion texts go.
  const char* text;
} k_events[] = {
    {VQ_EVENT_INFORMATION, "The %1 service was installed."},
    {VQ_EVENT_INFORMATION, "The %1 service was removed."},
    {VQ_EVENT_ERROR, "The %1 service could not be removed."},
    {VQ_EVENT_ERROR, "The control handler could not be installed."},
    {VQ_EVENT_ERROR, "The initialization process failed."},
    {VQ_EVENT_INFORMATION, "The service was started."},
    {VQ_EVENT_ERROR, "The service received an unsupported request."},
    {VQ_EVENT_INFORMATION, "Server Details: %1"},
    {VQ_EVENT_INFORMATION, "The service was stopped."},
    {VQ_EVENT_ERROR, "%1"},
};


enum class Action { none, version, install, uninstall };

}  // namespace

// Initialize clears the value before OnInit and copies it into the exit code afterwards, so a call
// made outside OnInit does not reach the status record that way.
void CNTService::SetLastServiceError(unsigned long code) { t_last_error = code; }

// The record starts as stopped with exit code 0, which is what the program returns when an action
// runs and the dispatcher never does. Names are cut to their fields: 63 bytes for the service
// name, 255 for the display name.
CNTService::CNTService(const char* service_name, const char* display_name)
    : m_major_version(1),
      m_minor_version(0),
      m_status_handle(nullptr),
      m_status{0x10, VQ_SVC_STOPPED, 1, 0, 0, 0, 0},
      m_running(0),
      m_event_source(0) {
  zns_copy_cut(m_service_name, sizeof m_service_name, service_name);
  zns_copy_cut(m_display_name, sizeof m_display_name, display_name);
  // An empty home means that none was given: install refuses it, while a normal start hands it on
  // to server_init.
  m_home_dir[0] = '\0';
  g_service = this;
}

CNTService::~CNTService() {
  TraceMsg("CNTService::~CNTService()");
  m_event_source = 0;
  // Cleared only if it still points here, so the end of an older object does not cut off a newer
  // one.
  if (g_service == this) g_service = nullptr;
}

// Works in two passes: the loop only remembers the last action and the last value of each option,
// then the values are applied and the action runs. Thus "-v -name x" and "-name x -v" do the same.
// A failed install or removal is told in the printed text and leaves the exit code at 0; an
// unknown option sets it to 1.
int CNTService::ParseCommandLine(int argc, char** argv) {
  if (argc <= 1) return 0;
  Action action = Action::none;
  const char* name = nullptr;
  const char* desc = nullptr;
  const char* home = nullptr;
  for (int i = 1; i < argc; i++) {
    const char* arg = argv[i];
    if (strcasecmp(arg, "-v") == 0) {
      action = Action::version;
    } else if (strcasecmp(arg, "-i") == 0) {
      action = Action::install;
    } else if (strcasecmp(arg, "-u") == 0) {
      action = Action::uninstall;
    } else if (strcasecmp(arg, "-name") == 0 || strcasecmp(arg, "-desc") == 0 ||
               strcasecmp(arg, "-home") == 0) {
      if (i + 1 >= argc) continue; /* an option without its value changes nothing */
      // The next argument is taken as the value whatever it looks like: "-name -v" names the
      // service "-v" and selects no action.
      const char* value = argv[++i];
      if (strcasecmp(arg, "-name") == 0)
        name = value;
      else if (strcasecmp(arg, "-desc") == 0)
        desc = value;
      else
        home = value;
    } else if (strcmp(arg, "--help") == 0 || strcmp(arg, "-h") == 0 || strcmp(arg, "-?") == 0) {
      // A -name seen earlier is not applied yet, so the usage text still shows the built-in
      // default name.
      print_usage(stdout, m_service_name);
      return 1;
    } else {
      /* A mistyped option never starts a server. */
      fprintf(stderr, "Unhandled command line option: %s\n", arg);
      print_usage(stderr, m_service_name);
      m_status.exit_code = k_error_invalid_function;
      return 1;
    }
  }
  // Must come before the switch, because the actions look up, install and remove the unit by
  // m_service_name. A name of 70 bytes is cut to 63 here, and the cut name is the one used
  // throughout.
  if (name != nullptr) zns_copy_cut(m_service_name, sizeof m_service_name, name);
  if (desc != nullptr) zns_copy_cut(m_display_name, sizeof m_display_name, desc);
  if (home != nullptr) zns_copy_cut(m_home_dir, sizeof m_home_dir, home);

  switch (action) {
    case Action::none:
      return 0;
    case Action::version:
      printf("%s (%s) Version %d.%d\n", m_display_name, m_service_name, m_major_version,
             m_minor_version);
      printf("The service is %s installed\n", IsServiceInstalled() ? "currently" : "not");
      printf("%s, part of %s; %d.%d is the version of its service host\n", ZNS_FULL_VERSION,
             ZNS_PRODUCT_VERSION, m_major_version, m_minor_version);
      break;
    case Action::install:
      // This test comes before the one for the home, so -i on an installed service says so even
      // when -home is absent.
      if (IsServiceInstalled()) {
        printf("%s is already installed\n", m_service_name);
      } else if (m_home_dir[0] == '\0') {
        printf("No home directory specified for install. Specify -home <home directory>\n");
      } else if (InstallService()) {
        printf("%s installed\n", m_service_name);
      } else {
        printf("%s failed to install. Error %lu\n", m_service_name, t_last_error);
      }
      break;
    case Action::uninstall:
      if (!IsServiceInstalled()) {
        printf("%s is not installed\n", m_service_name);
      } else if (UninstallService()) {
        printf("%s uninstalled.\n", m_service_name);
      } else {
        printf("Could not uninstall %s. Error %lu\n", m_service_name, t_last_error);
      }
      break;
  }
  return 1;
}

int CNTService::IsServiceInstalled() { return vq_svc_installed(m_service_name) ? 1 : 0; }

// Returns 1 on success; on failure it returns 0 and leaves the reason in t_last_error for the
// caller to print. The event is written only after the unit has been installed.
int CNTService::InstallService() {
  char program[4096];
  if (vq_svc_program_path(program, sizeof program) != 0) {
    // Falls back to ENOENT so that a failure is not printed as error 0.
    t_last_error = errno != 0 ? (unsigned long)errno : ENOENT;
    return 0;
  }
  /* Each value is escaped for its double quotes; a text with a control
  ** character or a line end is refused. */
  char quoted[3][8192];
  const char* values[3] = {program, m_service_name, m_home_dir};
  for (int i = 0; i < 3; i++) {
    // The display name is not among these values: it goes to vq_svc_install as it is, and a line
    // end in it is refused there, with error 22 like the ones here.
    int rc = vq_svc_quote_arg(values[i], quoted[i], sizeof quoted[i]);
    if (rc != 0) {
      t_last_error = (unsigned long)rc;
      return 0;
    }
  }
  // The unit starts the program with the same name and home but without -i, so ParseCommandLine
  // returns 0 and the service runs. The quotes keep a home such as /srv/vq home together as one
  // argument.
  std::string command = std::string("\"") + quoted[0] + "\" -name \"" + quoted[1] + "\" -home \"" +
                        quoted[2] + "\"";
  std::string message_file = std::string("EventMessageFile=") + program;
  // These end up as lines starting with "#" in the unit; its real Description= comes from the
  // display name.
  const char* comments[] = {"Description=Handles the execution of Velquor jobs and services",
                            message_file.c_str(), "TypesSupported=7"};
  // The last argument is the number of entries in comments and must change with that array.
  int rc = vq_svc_install(m_service_name, m_display_name, command.c_str(), comments, 3);
  if (rc != 0) {
    t_last_error = (unsigned long)rc;
    return 0;
  }
  ReportServiceEvent(VQ_EVENT_INFORMATION, EVMSG_INSTALLED, m_service_name);
  return 1;
}

// Both outcomes write an event, whereas a failed install leaves only its error code.
int CNTService::UninstallService() {
  int rc = vq_svc_uninstall(m_service_name);
  if (rc == 0) {
    ReportServiceEvent(VQ_EVENT_INFORMATION, EVMSG_REMOVED, m_service_name);
    return 1;
  }
  t_last_error = (unsigned long)rc;
  ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_NOTREMOVED, m_service_name);
  return 0;
}

// Builds the text from the table row and the inserts: id 100 with "VelquorZMS" gives "The
// VelquorZMS service was installed." Counting stops at the first null, so an s2 after a null s1 is
// ignored.
void CNTService::ReportServiceEvent(int type, unsigned id, const char* s1, const char* s2,
                                    const char* s3) {
  m_event_source = 1;
  const char* inserts[3] = {s1, s2, s3};
  int count = 0;
  while (count < 3 && inserts[count] != nullptr) count++;
  std::string text;
  // An id outside the table has no row, so its first insert becomes the whole text.
  const char* format = (id >= 100 && id <= 109) ? k_events[id - 100].text : "%1";
  for (const char* p = format; *p; p++) {
    if (p[0] == '%' && p[1] >= '1' && p[1] <= '3') {
      int k = p[1] - '1';
      // A mark without an insert disappears from the text. Inserts are appended and not scanned
      // again, so a "%2" inside one stays as it is.
      if (k < count) text += inserts[k];
      p++;
    } else {
      text += *p;
    }
  }
  vq_eventlog_report(m_service_name, type, id, text.c_str());
}

void CNTService::TraceMsg(const char* format, ...) {
  char line[1024];
  int n = snprintf(line, sizeof line, "[%s](%lu): ", m_service_name, (unsigned long)gettid());
  // snprintf returns the length it wanted, which can exceed the buffer. Capped at 1023, n leaves
  // one byte for the call below, enough for its ending zero; without the cap the remaining size
  // would wrap around.
  if (n < 0 || (size_t)n >= sizeof line) n = (int)sizeof line - 1;
  va_list args;
  va_start(args, format);
  vsnprintf(line + n, sizeof line - (size_t)n, format, args);
  va_end(args);
  vq_svc_trace(m_service_name, line);
}

int CNTService::StartDispatcher() {
  TraceMsg("Calling StartServiceCtrlDispatcher()");
  int rc = vq_svc_dispatch(m_service_name, CNTService::ServiceMain);
  TraceMsg("Returned from StartServiceCtrlDispatcher()");
  // A dispatcher failure overrides whatever exit code the callbacks left; on success theirs stays.
  if (rc != 0) m_status.exit_code = k_error_invalid_function;
  return rc;
}

void CNTService::ServiceMain(int argc, char** argv) {
  (void)argc;
  (void)argv;
  CNTService* svc = g_service;
  svc->TraceMsg("Entering CNTService::ServiceMain()");
  svc->m_status.state = VQ_SVC_START_PENDING;
  // Registered before Initialize, since each SetStatus call there passes this handle on.
  svc->m_status_handle = vq_svc_register_handler(svc->m_service_name, CNTService::Handler);
  if (svc->m_status_handle == nullptr) {
    svc->ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_CTRLHANDLERNOTINSTALLED);
    return;
  }
  if (svc->Initialize()) {
    svc->m_running = 1;
    // Cleared before Run and not after it, so that an exit code set inside Run, as for listeners
    // that fail to start, survives to the end of the program.
    svc->m_status.exit_code = 0;
    svc->m_status.check_point = 0;
    svc->m_status.wait_hint = 0;
    svc->Run();
  }
  svc->SetStatus(VQ_SVC_STOPPED);
  svc->TraceMsg("Leaving CNTService::ServiceMain()");
}

// Keeps the record and the reported state in step; Handler later reports m_status.state again, so
// a state sent past this method would be overwritten with the old one.
void CNTService::SetStatus(unsigned long state) {
  TraceMsg("CNTService::SetStatus(%lu, %lu)", (unsigned long)(uintptr_t)m_status_handle, state);
  m_status.state = state;
  vq_svc_set_status(m_status_handle, state);
}

int CNTService::Initialize() {
  TraceMsg("Entering CNTService::Initialize()");
  SetStatus(VQ_SVC_START_PENDING);
  // Clears what an earlier call left on this thread, since the value is copied into the exit code
  // even when OnInit succeeds.
  t_last_error = 0;
  int ok = OnInit();
  m_status.exit_code = t_last_error;
  m_status.check_point = 0;
  m_status.wait_hint = 0;
  if (!ok) {
    ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_FAILEDINIT);
    SetStatus(VQ_SVC_STOPPED);
    return 0;
  }
  ReportServiceEvent(VQ_EVENT_INFORMATION, EVMSG_STARTED);
  SetStatus(VQ_SVC_RUNNING);
  TraceMsg("Leaving CNTService::Initialize()");
  return 1;
}

void CNTService::Handler(unsigned long control) {
  CNTService* svc = g_service;
  svc->TraceMsg("CNTService::Handler(%lu)", control);
  switch (control) {
    case VQ_SVC_CONTROL_STOP:
      // Reported before OnStop so that the pending stop is visible while the callback works.
      svc->SetStatus(VQ_SVC_STOP_PENDING);
      svc->OnStop();
      // Ends the loop of the base class's Run. VQIntegrationService::Run does not read this flag,
      // so its OnStop has to bring about the end itself.
      svc->m_running = 0;
      svc->ReportServiceEvent(VQ_EVENT_INFORMATION, EVMSG_STOPPED);
      break;
    case VQ_SVC_CONTROL_PAUSE:
      svc->OnPause();
      break;
    case VQ_SVC_CONTROL_CONTINUE:
      svc->OnContinue();
      break;
    case VQ_SVC_CONTROL_INTERROGATE:
      svc->OnInterrogate();
      break;
    case VQ_SVC_CONTROL_SHUTDOWN:
      svc->OnShutdown();
      break;
    default:
      // Codes from 128 up belong to the derived class, and a 0 from OnUserControl counts as
      // unsupported. Code 127 is refused without asking it.
      if (control < 128 || !svc->OnUserControl(control))
        svc->ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_BADREQUEST);
      break;
  }
  svc->TraceMsg("Updating status (%lu, %lu)", (unsigned long)(uintptr_t)svc->m_status_handle,
                svc->m_status.state);
  vq_svc_set_status(svc->m_status_handle, svc->m_status.state);
}

void CNTService::Run() {
  TraceMsg("Entering CNTService::Run()");
  // The flag is read once per nap, so a stop takes effect when the current nap returns.
  while (m_running) {
    TraceMsg("Sleeping...");
    vqos_nap_us(5 * 1000 * 1000);
  }
  TraceMsg("Leaving CNTService::Run()");
}

// An override returns 0 to refuse the start; Initialize then reports the failure and ServiceMain
// skips Run.
int CNTService::OnInit() {
  TraceMsg("CNTService::OnInit()");
  return 1;
}
void CNTService::OnStop() { TraceMsg("CNTService::OnStop()"); }
void CNTService::OnInterrogate() { TraceMsg("CNTService::OnInterrogate()"); }
void CNTService::OnPause() { TraceMsg("CNTService::OnPause()"); }
void CNTService::OnContinue() { TraceMsg("CNTService::OnContinue()"); }
void CNTService::OnShutdown() { TraceMsg("CNTService::OnShutdown()"); }
int CNTService::OnUserControl(unsigned long code) {
  // Prints eight hex digits and an H: code 200 appears as 000000C8H.
  TraceMsg("CNTService::OnUserControl(%8.8lXH)", code);
  return 0;
}

/* ======================================================================
** The server's service
*/

VQIntegrationService::VQIntegrationService()
    : CNTService("VelquorZMS", "Velquor Zenmark Server") {
  // Zeroes the record byte by byte, so server_core must stay a type that allows this; a member
  // with a constructor, such as a std::string, would be destroyed by it.
  memset(&m_server, 0, sizeof m_server);
}

VQIntegrationService::~VQIntegrationService() = default;

/* Says on standard error, and to systemd, why the server did not start:
** the reason, and where its log is. */
void VQIntegrationService::ReportFailedStart(const char* reason) {
  fprintf(stderr, "vqintgsvr: the server did not start: %s\n", reason[0] != '\0' ? reason : "(no reason logged)");
  char log[4096];
  // The line is left out when the path of the log cannot be told.
  if (server_log_path(&m_server, log, sizeof log) == 0) fprintf(stderr, "vqintgsvr: its log is %s\n", log);
  fflush(stderr);
  std::string status = std::string("STATUS=the server did not start: ") + reason;
  // A notify message holds one assignment per line, so a line break in the reason would end
  // STATUS= and start another assignment.
  for (char& c : status)
    if (c == '\n') c = ' ';
  vq_svc_notify(status.c_str());
}

int VQIntegrationService::OnInit() {
  char err[2048] = "";
  int rc = server_init(&m_server, server_home_dir(), m_home_dir, err, sizeof err);
  if (rc == 0) return CNTService::OnInit();
  std::string text = "Initialization failed with " + std::to_string(rc) + " (" + err + ")";
  if (text.size() > 2047) text.resize(2047);
  ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_SERVER_ERROR, text.c_str());
  ReportFailedStart(err);
  // Initialize copies this into the exit code, so the program ends with 1.
  SetLastServiceError(k_error_invalid_function);
  return 0;
}

/* A failed listener start also ends what the start made, and the program
** reports it through its exit code. Once the listeners run the server
** answers, and systemd hears that it is ready. */
void VQIntegrationService::Run() {
  TraceMsg("Entering Run()");
  if (zns_start_gsoap_server(&m_server) != 0) {
    ReportServiceEvent(VQ_EVENT_ERROR, EVMSG_SERVER_ERROR, "zns_start_gsoap_server failed");
    // The reason is fetched before server_shutdown runs, so the report describes the start and not
    // the clean-up.
    ReportFailedStart(server_start_failure());
    server_shutdown(&m_server);
    m_status.exit_code = k_error_invalid_function;
    return;
  }
  vq_svc_notify("READY=1\nSTATUS=ZNS initialization successful");
  server_monitor_loop(&m_server);
  // Runs on the service thread once the monitor loop has returned; OnStop itself leaves the
  // shutdown to this point.
  server_shutdown(&m_server);
  TraceMsg("Leaving Run()");
}

void VQIntegrationService::OnStop() {
  vq_svc_notify("STOPPING=1");
  server_all_stop();
  CNTService::OnStop();
}

extern "C" const char* server_home_dir(void) {
  // Filled on the first successful call and returned unchanged afterwards. If both ways fail it
  // stays empty, the caller gets "", and the next call tries again.
  static char dir[4096];
  if (dir[0] != '\0') return dir;
  char path[4096];
  if (vq_svc_program_path(path, sizeof path) == 0) {
    char* slash = strrchr(path, '/');
    // Cuts after the slash, not at it: /opt/vq/bin/vqintgsvr becomes /opt/vq/bin/.
    if (slash != nullptr) slash[1] = '\0';
    snprintf(dir, sizeof dir, "%s", path);
  } else {
    std::error_code ec;
    std::string cwd = std::filesystem::current_path(ec).string();
    // Leaves two bytes free, for the slash that may be added and the ending zero: at most 4094 of
    // 4096.
    if (!ec && cwd.size() <= sizeof dir - 2) {
      snprintf(dir, sizeof dir, "%s", cwd.c_str());
      size_t n = strlen(dir);
      // A root directory already ends with a slash and stays "/".
      if (n == 0 || dir[n - 1] != '/') strcat(dir, "/");
    }
  }
  return dir;
}
