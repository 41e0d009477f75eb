/*
** The server program vqintgsvr: one command-line action (install, remove,
** version) or the service run in the foreground until SIGTERM or SIGINT.
** The exit code is the service status record's: 0 after an action or a
** clean run, 1 after a failed start or a refused option.
*/
#include "ntservice.h"

int main(int argc, char** argv) {
  int exit_code;
  {
    VQIntegrationService service; /* holds the whole server record */
    if (service.ParseCommandLine(argc, argv) == 0) service.StartDispatcher();
    exit_code = (int)service.Status().exit_code;
  }
  return exit_code;
}
