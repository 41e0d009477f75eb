/*
** Applying an element scheme: the value is chopped into words and, from
** each word on, the longest run of words (of the first 64) that the scheme
** knows is replaced by its standards, the standards of every run combined
** with the combinations so far. Why the keys are made as they are, and
** what holds them to the plain way: vqi_scheme.h, "element schemes".
**
** Tested by scheme_test.cc and fuzz/fuzz_scheme.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_case.h"
#include "vqi_rc.h"
#include "vqi_scheme.h"
#include "vqi_util.h"

/* Writes combo followed by piece (after a space when combo is not empty
** and the result stays within size - 1 bytes) into dest; an empty piece
** adds nothing. dest may be combo. */
static void combo_append(char* dest, const char* combo, const char* piece, uint32_t piece_len,
                         uint32_t size) {
  char joined[VQ_SCHEME_TEXT_BUFFER];
  uint32_t limit = size ? size - 1 : 0;
  size_t n = strlen(combo);
  if (n > limit) n = vqi_utf8_cut(combo, limit);
  memcpy(joined, combo, n);
  joined[n] = 0;
  if (piece_len > 0) {
    if (n == 0) {
      uint32_t m = piece_len <= limit ? piece_len : (uint32_t)vqi_utf8_cut(piece, limit);
      memcpy(joined, piece, m);
      joined[m] = 0;
    } else if (n + 1 + piece_len <= limit) {
      joined[n] = ' ';
      memcpy(joined + n + 1, piece, piece_len);
      joined[n + 1 + piece_len] = 0;
    }
  }
  memcpy(dest, joined, strlen(joined) + 1);
}

/*
** The element-scheme path: the text is chopped; from each word on, the
** longest run of words (of the first 64) that the scheme knows is
** replaced by its standards, combining with the combinations so far; a
** word in no known run is carried over. With no run found slot 0 holds
** the text itself; else every combination is cut and trimmed, its words
** joined by single spaces. *found the runs replaced, *count the
** combinations.
*/
int vqi_scheme_words_apply(vq_session* h, vq_library_stub* stub, vq_scheme_output_pool* pool,
                           const char* text, uint32_t options, uint32_t wanted,
                           uint32_t output_size, vq_scheme_output_set* slots, uint32_t* found,
                           uint32_t* count) {
  *found = 0;
  *count = 0;
  const vq_scheme* s = vqi_scheme_data(stub);
  if (!s) return VQ_E_STATE;
  if (wanted == 0) wanted = 1;
  if (wanted > VQ_SCHEME_OUTPUT_SLOTS) wanted = VQ_SCHEME_OUTPUT_SLOTS;
  vq_scheme_output_set* run_set = NULL;
  int rc = vqi_scheme_output_pool_take(pool, &run_set);
  if (rc < 0) return rc;
  vq_scheme_words* words = (vq_scheme_words*)malloc(sizeof *words);
  if (!words) {
    vqi_scheme_output_pool_give(pool);
    return VQ_E_MEMORY;
  }
  uint32_t combos = 1;
  slots->slots[0][0] = 0;
  rc = vqi_scheme_chop(h, s->chopper, text, words);
  uint32_t use = words->count < VQ_SCHEME_MAX_WORDS ? words->count : VQ_SCHEME_MAX_WORDS;
  char run[VQ_SCHEME_TEXT_BUFFER];
  uint32_t ends[VQ_SCHEME_MAX_WORDS];
  /* Case-insensitive lookups: every word upper-cased once, the key of a
  ** run joined from them (a run's key is the upper-cased run). */
  int plain_keys = (options & VQ_SCHEME_OPT_NOCASE) && !(options & VQ_SCHEME_OPT_MATCH_CODE);
  char (*upper)[VQ_SCHEME_TEXT_BUFFER] = NULL;
  if (plain_keys && rc >= 0) {
    upper = (char(*)[VQ_SCHEME_TEXT_BUFFER])malloc((size_t)(use ? use : 1) * VQ_SCHEME_TEXT_BUFFER);
    if (!upper) rc = VQ_E_MEMORY;
    for (uint32_t k = 0; upper && k < use; k++) {
      memcpy(upper[k], text + words->start[k], words->length[k]);
      upper[k][words->length[k]] = 0;
      vqi_upper(h, upper[k], VQ_SCHEME_TEXT_BUFFER);
    }
  }
  char key[VQ_SCHEME_TEXT_BUFFER];
  uint32_t key_ends[VQ_SCHEME_MAX_WORDS];
  uint32_t i = 0;
  while (rc >= 0 && i < use) {
    /* The run of words i .. use-1 joined by single spaces; ends[j] is the
    ** end of word j in it. A run never outgrows the text it comes from. */
    uint32_t p = 0;
    for (uint32_t k = i; k < use; k++) {
      uint32_t len = words->length[k];
      uint32_t need = (k > i ? 1 : 0) + len;
      if (p + need <= VQ_SCHEME_TEXT_MAX) {
        if (k > i) run[p++] = ' ';
        memcpy(run + p, text + words->start[k], len);
        p += len;
      }
      ends[k] = p;
    }
    if (upper) {
      uint32_t q = 0;
      for (uint32_t k = i; k < use; k++) {
        uint32_t len = (uint32_t)strlen(upper[k]);
        if (q + (k > i ? 1 : 0) + len <= VQ_SCHEME_TEXT_MAX) {
          if (k > i) key[q++] = ' ';
          memcpy(key + q, upper[k], len);
          q += len;
        }
        key_ends[k] = q;
      }
    }
    uint32_t matched_to = UINT32_MAX;
    for (uint32_t j = use; j-- > i;) {
      char saved = run[ends[j]];
      run[ends[j]] = 0;
      uint32_t f = 0, n = 0;
      if (upper) {
        char saved_key = key[key_ends[j]];
        key[key_ends[j]] = 0;
        rc = vqi_scheme_key_standardize(h, stub, key, run, options, wanted, output_size, run_set,
                                        &f, &n);
        key[key_ends[j]] = saved_key;
      } else {
        rc = vqi_scheme_value_standardize(h, stub, run, options, 1, wanted, output_size, run_set,
                                          &f, &n);
      }
      run[ends[j]] = saved;
      if (rc < 0) break;
      if (f) {
        matched_to = j;
        (*found)++;
        uint32_t total = combos * (n ? n : 1);
        if (total > wanted) total = wanted;
        for (uint32_t k = n; k-- > 0;) {
          for (uint32_t m = combos; m-- > 0;) {
            uint32_t dest = k * combos + m;
            if (dest >= total) continue;
            if ((rc = vqi_scheme_output_slot_ensure(slots, dest)) < 0) break;
            const char* std = run_set->slots[k];
            combo_append(slots->slots[dest], slots->slots[m], std, (uint32_t)strlen(std),
                         output_size);
          }
          if (rc < 0) break;
        }
        if (n) combos = total;
        break;
      }
    }
    if (rc < 0) break;
    if (matched_to != UINT32_MAX) {
      i = matched_to + 1;
    } else {
      for (uint32_t m = 0; m < combos; m++)
        combo_append(slots->slots[m], slots->slots[m], text + words->start[i], words->length[i],
                     output_size);
      i++;
    }
  }
  /* Words after the 64th go into every output as they are. */
  for (uint32_t k = use; rc >= 0 && k < words->count; k++)
    for (uint32_t m = 0; m < combos; m++)
      combo_append(slots->slots[m], slots->slots[m], text + words->start[k], words->length[k],
                   output_size);
  free(words);
  free(upper);
  if (rc >= 0) {
    if (*found == 0) {
      vqi_scheme_slot_copy(slots->slots[0], text, output_size);
      combos = 1;
    } else {
      for (uint32_t m = 0; m < combos; m++) {
        vqi_scheme_slot_cut(slots->slots[m], output_size);
        vqi_utf8_trim(slots->slots[m]);
      }
    }
    *count = combos;
  }
  vqi_scheme_output_pool_give(pool);
  return rc < 0 ? rc : 0;
}
