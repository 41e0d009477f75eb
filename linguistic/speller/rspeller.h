/*
** The ranked speller: the SPELLER's bundle with the classifiers of
** frequencies, spelling variations, predefined corrections and blacklisted
** suggestions, and a few switches. It is assembled from the one-line
** configuration "rspeller.config", saved into "speller.rs" and loaded from
** it again.
*/
#ifndef PM_RSPELLER_H
#define PM_RSPELLER_H

#include <stdint.h>

#include "classifier.h"
#include "sp_bundle.h"

#ifdef __cplusplus
extern "C" {
#endif

#define T_RSPELLER 9872383u
#define RSPELLER_SETTING 3u
#define RSPELLER_BLACKLIST_MARK 1u
#define RSPELLER_NEW_LAYOUT_DATE 20030729u

typedef struct rspeller {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t retained;
  speller_bundle* speller;
  classifier_o* variations;
  classifier_o* user_variations;       /* never filled */
  classifier_o* simple_freq;
  classifier_o* user_simple_freq;
  classifier_o* compound_freq;
  classifier_o* user_compound_freq;
  classifier_o* spare;                 /* never filled; released when present */
  classifier_o* compound_predefined;
  uint32_t has_blacklist;
  classifier_o* blacklist;
  uint32_t restrict_whitespace;
} rspeller;

rspeller* init_rspeller(void);
void rm_rspeller(rspeller* r);
rspeller* read_rspeller_config_file(const char* path);
rspeller* read_rspeller_config(const char* line, const char* directory);
/* Refuses an object without its SPELLER or one of its three classifiers
** (ERROR "The ranked speller is missing its %s.") and then writes nothing. */
void write_rspeller(vstream* vs, rspeller* r);
rspeller* read_rspeller(vstream* vs);
rspeller* load_rspeller(const char* name);

#ifdef __cplusplus
}
#endif
#endif /* PM_RSPELLER_H */
