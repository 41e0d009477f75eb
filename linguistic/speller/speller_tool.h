/*
** _speller, the SPELLER's tool main: it builds a SPELLER from an init file,
** attaches the compound matcher, sets the germanic switch, prints a
** SPELLER, combines bundles and dictionary objects, assembles the
** multi-language speller, and runs the line protocol, the scoring and the
** query test. The speller build runs -make_speller and -add_compounds.
*/
#ifndef PM_SPELLER_TOOL_H
#define PM_SPELLER_TOOL_H

#include <stdint.h>

#include "lang_tokenizer.h"
#include "sp_bundle.h"

#ifdef __cplusplus
extern "C" {
#endif

#define T_MULTI_SPELLER 99383u
#define MULTI_SPELLER_VERSION 2u

/* The speller of several languages: a language identifier, per language a
** bundle, an optional second bundle and its language code, the reverse
** index (entry [code] = position of that language) and a word tokenizer.
** Every part held has one reference of the record. */
typedef struct multi_speller {
  uint32_t ref_count;
  uint32_t keep;
  uint32_t count;
  language_id* identifier;
  speller_bundle** bundles;
  speller_bundle** second;     /* entries may be NULL */
  uint32_t* codes;
  uint32_t index_size;
  uint32_t* index;
  tokenizer_o* tokenizer;
} multi_speller;

/* A record of n languages with every part empty. */
multi_speller* init_multi_speller(uint32_t n);
/* Takes one reference to each part given; fills the reverse index. */
void set_multi_speller_language(multi_speller* m, uint32_t i, uint32_t code, speller_bundle* b, speller_bundle* second);
/* Builds the reverse index from the codes. */
void index_multi_speller(multi_speller* m);
void write_multi_speller(vstream* vs, const multi_speller* m);
void rm_multi_speller(multi_speller* m);

/* The scoring of "-score": lines "misspelling TAB expected" from in. */
void score_speller(vstream* out, vstream* in, SPELLER* s);
/* The query test of "-queries" from in. */
void query_test_bundle(vstream* out, vstream* in, speller_bundle* b);

int _speller(int argc, char** argv);

#ifdef __cplusplus
}
#endif
#endif /* PM_SPELLER_TOOL_H */
