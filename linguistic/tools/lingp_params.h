/*
** Linguistic parameters: the language of a tool run, the names of its
** dictionaries and rule files and its tokenizer type, taken from the
** environment and then from -set_* options; and the table that turns a
** language name into the library's language number.
*/
#ifndef PM_LINGP_PARAMS_H
#define PM_LINGP_PARAMS_H

#include <stdint.h>

#include "containers.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct lingp_params {
  uint32_t ref_count;
  uint32_t keep;  /* not 0: a release never lowers the count */
  uint32_t language_set;
  dstr* language;
  uint32_t mdic_set;
  dstr* mdic;
  uint32_t wdic_set;
  dstr* wdic;
  uint32_t stem_set;
  dstr* stem;
  uint32_t lex_syntax_set;
  dstr* lex_syntax;
  uint32_t tkize_type_set;
  dstr* tkize_type;
  uint32_t macro_dir_set;
  dstr* macro_dir;
  uint32_t otagger_set;
  dstr* otagger;
  uint32_t case_semantic_set;
  dstr* case_semantic;
  uint32_t wtagger_set;
  dstr* wtagger;
} lingp_params;

/* A new record from the environment and argv (which is not changed). */
lingp_params* init_lingp_params(uint32_t argc, char** argv);
void rm_lingp_params(lingp_params* p);

/* None leaves the field as it is; otherwise the flag is set and the text
** copied. */
void set_lingp_language(lingp_params* p, const char* value);
void set_lingp_mdic(lingp_params* p, const char* value);
void set_lingp_wdic(lingp_params* p, const char* value);
void set_lingp_stem(lingp_params* p, const char* value);
void set_lingp_lex_syntax(lingp_params* p, const char* value);
void set_lingp_tkize_type(lingp_params* p, const char* value);
void set_lingp_macro_dir(lingp_params* p, const char* value);
void set_lingp_otagger(lingp_params* p, const char* value);
void set_lingp_case_semantic(lingp_params* p, const char* value);
void set_lingp_wtagger(lingp_params* p, const char* value);

/* The LINGP_<language>_* variables, for the language as stored. */
void read_lingp_lang_env(lingp_params* p);
/* The language-independent variables. */
void read_lingp_env(lingp_params* p);

/* The language number of a name (any case), 0 when unknown. */
uint32_t language_id_from_name(const char* name);

#ifdef __cplusplus
}
#endif
#endif /* PM_LINGP_PARAMS_H */
