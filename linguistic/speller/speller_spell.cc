/*
** Building a speller. Until the build pipeline carries the word lists into
** a ranked speller, a speller handle is made without one: it keeps nothing
** of its lists, so every word is answered the way the speller answers a
** word it has no suggestion for (speller_handle.cc).
*/
#include <stdlib.h>
#include <string.h>

#include "p_track.h"
#include "speller_handle.h"
#include "speller_subsystem.h"
#include "vqpm_speller.h"

/* Reads one list to its end: reset, then next until it answers a negative
** value, whatever that value is. */
static void list_drain(vqpm_speller_list* list) {
  if (!list) return;
  if (list->reset) list->reset(list);
  if (!list->next) return;
  const char* first = nullptr;
  const char* second = nullptr;
  while (list->next(list, &first, &second) >= 0) {
  }
}

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_create(vqpm_speller** out, const vqpm_speller_params* params) {
  if (out) *out = nullptr;
  if (!speller_subsystem_running()) return -300;
  if (!out || !params) return -202;
  for (int i = 0; i < VQPM_SPELLER_LIST_COUNT; i++) list_drain(params->lists[i]);
  if (params->phase_count == 0 || !params->phases) return -202;
  // a handle without a ranked speller: every word stays as typed
  vqpm_speller* s = alloc_speller_handle(params->max_suggestions);
  if (!s) return -100;
  track_orphan_thread();
  *out = s;
  return 0;
}
