/*
** Services the schemes take from other modules, each behind one small
** function of the scheme kind (vqi_scheme.h), so that a module that is not
** in the engine yet replaces its body alone:
**
**   chopping           through the scheme's chopper library, or the
**                      built-in whitespace chopper for none
**   match codes        the match-code run (vqi_match_codes_get_by_index)
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "syschar.h"
#include "vqi_chop.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_library.h"
#include "vqi_rc.h"
#include "vqi_scheme.h"
#include "vqi_upper.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmschstub";

/* Chops text with chopper index (a registered chopper library, or a
** built-in for none) into its words: their byte offsets and lengths in
** text. 0 or the chop's failure (-601 for a text over 1024 bytes). */
int vqi_scheme_chop(vq_session* h, int32_t chopper, const char* text, vq_scheme_words* words) {
  words->count = 0;
  if (!text) return 0;
  vq_chop_result* result = (vq_chop_result*)malloc(sizeof *result);
  if (!result) return VQ_E_MEMORY;
  /* The chop initialises the result itself; it is freed on every path. */
  int rc = vqi_chopper_chop(h, (vq_chop_context*)h->chop_context, chopper, text, result);
  int32_t n = vqi_chop_pieces_count(&result->words);
  for (int32_t i = 0; rc >= 0 && i < n && words->count < VQ_SCHEME_TEXT_MAX; i++) {
    const vq_chop_piece* piece = vqi_chop_pieces_get(&result->words, i);
    words->start[words->count] = piece->start;
    words->length[words->count] = piece->length;
    words->count++;
  }
  vqi_chop_result_free(result);
  free(result);
  return rc < 0 ? rc : 0;
}

/* Registers the chopper library name and gives its index. 0 or the
** registration's failure. */
int vqi_scheme_chopper_register(vq_session* h, const char* name, int32_t* index) {
  *index = VQ_SCHEME_NO_CHOPPER;
  uint32_t at = VQ_LIB_NO_INDEX;
  int rc = vqi_chopper_instantiate(h, name, NULL, &at);
  if (rc < 0) return rc;
  *index = (int32_t)at;
  return 0;
}

/* One reference less on chopper index; nothing for none. */
int vqi_scheme_chopper_drop(vq_session* h, int32_t index) {
  if (index < 0) return 0;
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, VQ_LIB_CHOPPER, (uint32_t)index, &stub) < 0) return 0;
  return vqi_chopper_unref(h, stub);
}

/* The registered name of chopper index, or none. */
const char* vqi_scheme_chopper_name(vq_session* h, int32_t index) {
  if (index < 0) return NULL;
  vq_library_stub* stub = NULL;
  if (vqi_library_get(h, VQ_LIB_CHOPPER, (uint32_t)index, &stub) < 0) return NULL;
  return stub->name;
}

/* The locale code of chopper index (loading it); -1 for none or when it
** cannot be loaded. */
int32_t vqi_scheme_chopper_locale(vq_session* h, int32_t index) {
  if (index < 0) return -1;
  vq_chopper* chopper = NULL;
  if (vqi_chopper_get(h, index, &chopper) < 0 || !chopper) return -1;
  return chopper->locale.code;
}

/* ---- match codes -----------------------------------------------------------
** The code of text at one sensitivity under match definition mdef of the
** current locale, from the match-code run: text and code in internal
** UTF-8. No match definition (-1) gives -802. */
int vqi_scheme_match_code_get(vq_session* h, int32_t mdef, uint32_t sensitivity,
                              const char* text, char* out) {
  vqi_string_export_clear(h, out);
  if (mdef < 0) return VQI_ERROR(h, VQ_E_ARG, vqi_error_msg_id_get(h, VQ_E_ARG));
  char* outputs[1] = {out};
  return vqi_match_codes_get_by_index(h, (uint32_t)mdef, &sensitivity, 1, text ? text : "", 0,
                                      outputs, NULL);
}

/* ---- casing ------------------------------------------------------------------ */

