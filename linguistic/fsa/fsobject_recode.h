/*
** The labels of a byte automaton rewritten through a label map and an
** encoding into UTF-8: the character maps of the tokenizer tool.
*/
#ifndef PM_FSOBJECT_RECODE_H
#define PM_FSOBJECT_RECODE_H

#include <stdint.h>

#include "encoding.h"
#include "fsobject.h"
#include "sdic.h"

#ifdef __cplusplus
extern "C" {
#endif

/* A new automaton: every label byte replaced by the bytes its one-letter
** text maps to in label_map (when given and found), each of them one
** alternative path; with tables each such byte decoded from source and
** written as UTF-8. Determinized, minimized and pruned; fso is left as it
** was. */
FSOBJECT* recode_fso(FSOBJECT* fso, sdic* label_map, uint32_t source, const encoding_tables* tables);

#ifdef __cplusplus
}
#endif
#endif /* PM_FSOBJECT_RECODE_H */
