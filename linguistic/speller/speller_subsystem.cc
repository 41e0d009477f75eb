/*
** The speller subsystem's start and stop. Every knowledge-base object of the
** engine starts the subsystem when it is made and stops it when it goes; the
** subsystem lives from the first start to the last stop.
*/
#include <mutex>

#include "speller_subsystem.h"
#include "vqpm_speller.h"

namespace {
std::mutex subsystem_mutex;  /* guards start_count */
unsigned start_count = 0;    /* starts not yet stopped */
}  // namespace

/* Counts one start. The subsystem has no shared state to build yet beyond
** the count, so a start cannot fail for want of memory. */
extern "C" int vqpm_speller_subsystem_init(void) {
  std::lock_guard<std::mutex> guard(subsystem_mutex);
  ++start_count;
  return 0;
}

/* Counts one stop; a stop without a start is ignored. */
extern "C" int vqpm_speller_subsystem_free(void) {
  std::lock_guard<std::mutex> guard(subsystem_mutex);
  if (start_count > 0) --start_count;
  return 0;
}

int speller_subsystem_running(void) {
  std::lock_guard<std::mutex> guard(subsystem_mutex);
  return start_count > 0;
}
