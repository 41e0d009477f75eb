/*
** Creating a speller. The build (speller_build.cc) writes the caller's
** lists and phases into the calling thread's in-memory files and runs the
** tools over them; the ranked speller it leaves in "speller.rs" is then
** loaded under a protected call into a new handle (speller_handle.cc).
** Whatever happens, the thread's instance is ended at the end, so nothing
** of the build, nor any other in-memory file of the thread, survives; what
** the handle holds is kept by marking the thread's blocks ownerless first.
**
** Creations are serialised by one mutex for the whole library: the tools
** replace the process-wide error-callback slot while they run, and the
** build uses further process-wide words (the compatibility date, the
** classifier builders' flags, the rule compilers). The slot is given back
** as it was found when a creation ends. Tested by speller_create_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <mutex>

#include "p_error.h"
#include "p_file.h"
#include "p_track.h"
#include "rspeller.h"
#include "speller_build.h"
#include "speller_handle.h"
#include "speller_subsystem.h"
#include "vqpm_speller.h"

namespace {

std::mutex creations;

/* What the protected load works on. */
struct load_work {
  vqpm_speller* handle;
  const vqpm_speller_params* params;
};

/* Loads "speller.rs" into the handle with its records: 0, or -302 when no
** ranked speller comes out. Run as a protected call. */
int load_protected(void* arg) {
  load_work* w = (load_work*)arg;
  rspeller* r = load_rspeller("speller.rs");
  if (r == nullptr) return P_CAUGHT;
  attach_rspeller(w->handle, r, w->params->charset, w->params->min_word_length, w->params->skip_digit_words);
  return 0;
}

/* The handle for a finished build: 0 and *out, or a negative code with
** nothing left behind. */
int load_speller(const vqpm_speller_params* params, vqpm_speller** out) {
  vqpm_speller* h = alloc_speller_handle(params->max_suggestions);
  if (h == nullptr) return -100;
  load_work w = {h, params};
  int rc = p_protected_call(load_protected, &w);
  if (rc == 0) rc = track_orphan_thread();
  if (rc != 0) {
    release_speller_handle(h);
    /* What a load ended by an error had made is the thread's only tracked
    ** memory now: every tool run of the build freed the thread's blocks. */
    track_free_thread();
    return rc;
  }
  fill_score_table(h, params->score_scale);
  *out = h;
  return 0;
}

}  // namespace

/* See vqpm_speller.h. */
extern "C" int vqpm_speller_create(vqpm_speller** out, const vqpm_speller_params* params) {
  if (out) *out = nullptr;
  if (!speller_subsystem_running()) return -300;
  std::lock_guard<std::mutex> one_at_a_time(creations);
  p_error_fn found = p_error_callback();
  int rc = out && params ? run_speller_build(params) : -202;
  vqpm_speller* made = nullptr;
  if (rc == 0) rc = load_speller(params, &made);
  p_set_error_callback(found);
  (void)p_end_thread();
  if (rc == 0) *out = made;
  return rc;
}
