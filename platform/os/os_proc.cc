/*
** The process calls of os_proc.h over the system calls of the same names.
** Tested by os_test.cc.
*/
#include "os_proc.h"

#include <signal.h>
#include <time.h>
#include <unistd.h>

long vqos_pid() { return static_cast<long>(getpid()); }

unsigned vqos_euid() { return static_cast<unsigned>(geteuid()); }

int vqos_hostname(char* buffer, size_t size) { return gethostname(buffer, size); }

bool vqos_isatty(int fd) { return isatty(fd) != 0; }

int vqos_nap_us(uint64_t us) {
  /* one nanosleep, as usleep and sleep make it: a signal ends it early */
  struct timespec ts = {static_cast<time_t>(us / 1000000), static_cast<long>(us % 1000000) * 1000L};
  return nanosleep(&ts, nullptr);
}

void vqos_ignore_broken_pipe() { signal(SIGPIPE, SIG_IGN); }
