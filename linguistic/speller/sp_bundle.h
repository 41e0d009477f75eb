/*
** The speller bundle and the dictionary object. A speller file holds a
** bare SPELLER, a bare dictionary object (a word list with a transducer of
** insertions beside it, for quick word checks and simple fallback
** corrections) or a bundle carrying both; the ranked speller adds its
** excluded words and predefined corrections to the bundle. Bundles and
** dictionary objects are reference counted and read only once loaded;
** every caller brings its own speller_session. Also the word acceptance of
** a SPELLER and of a bundle (sp_accept.cc).
*/
#ifndef PM_SP_BUNDLE_H
#define PM_SP_BUNDLE_H

#include <stdint.h>

#include "at_dir_13.h"
#include "classifier.h"
#include "sdic.h"
#include "speller.h"

#ifdef __cplusplus
extern "C" {
#endif

#define T_SPELLER_BUNDLE 2093893u
#define T_DIC_OBJECT 9837832u
#define DIC_OBJECT_SECOND 543u     /* marks the second transducer */
#define DIC_OBJECT_SPLIT 487973u   /* marks the split list */

typedef struct speller_dic_object {
  uint32_t ref_count;
  uint32_t keep;
  AT_DIR_13* words;
  FSOBJECT* insertions;
  FSOBJECT* second;          /* read, kept and written; used by nothing */
  AT_DIR_13* split_enable;   /* present: the two-word split is on */
} speller_dic_object;

typedef struct speller_bundle {
  uint32_t ref_count;
  uint32_t keep;
  SPELLER* speller;
  speller_dic_object* dic;
  sdic* excluded;            /* words accepted as they stand (number 1) */
  classifier_o* predefined;  /* word -> predefined corrections */
  classifier_o* spare;       /* filled by nothing; released when present */
} speller_bundle;

speller_bundle* init_speller_bundle(void);
/* NULL for a name containing ".ss" (no message), a file that cannot be
** opened or one of another type (after the ERROR). */
speller_bundle* load_speller_bundle(const char* file_name);
speller_bundle* read_speller_bundle(vstream* vs);
void write_speller_bundle(vstream* vs, speller_bundle* b);
void free_speller_bundle(speller_bundle* b);

speller_dic_object* load_dic_object(const char* file_name);
speller_dic_object* read_dic_object(vstream* vs);
void write_dic_object(vstream* vs, speller_dic_object* d);
void free_dic_object(speller_dic_object* d);

/* The SPELLER form without the lent answer and search records: callers
** bring a speller_session. */
SPELLER* read_speller_shared(vstream* vs);

uint32_t is_dic_word(const char* word, const AT_DIR_13* list);
/* The state reached from state 0 along n bytes of word, or FSO_NONE. */
uint32_t dic_walk(const char* word, uint32_t n, const AT_DIR_13* list);
/* 1 when the state ends a word of the list. */
uint32_t dic_word_end(uint32_t state, const AT_DIR_13* list);

uint32_t suggest_with_bundle(dstr* out_text, uint32_t* out_offsets, float* out_costs, char separator,
                             const char* word, speller_bundle* b, speller_session* session);
uint32_t suggest_with_dic_object(dstr* out_text, uint32_t* out_offsets, const char* word, speller_dic_object* d);
uint32_t split_two_words(dstr* out_text, const char* word, uint32_t length, const AT_DIR_13* list);

/* sp_accept.cc */
uint32_t accept_word_sp(char* word, SPELLER* s);
uint32_t accept_word_with_bundle(char* word, speller_bundle* b, speller_session* session);
uint32_t check_in_checking_automaton(const char* word, SPELLER* s, search_work* work);
uint32_t check_case_variants(const char* word, SPELLER* s, uint32_t first_only, search_work* work);

#ifdef __cplusplus
}
#endif
#endif /* PM_SP_BUNDLE_H */
