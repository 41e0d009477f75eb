/*
** The size rule of the conversion tool: a transducer whose state count plus
** transition count reaches 2^24 does not fit the three-byte compact form
** and is written in the larger one.
*/
#ifndef PM_TRST_RULES_H
#define PM_TRST_RULES_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#define TR_LT113_LIMIT 16777216u

/* 1 when a TR_L143 of these counts goes to TR_LT114 rather than TR_LT113. */
uint32_t trst_needs_lt114(uint32_t nb_states, uint32_t nb_transitions);

#ifdef __cplusplus
}
#endif
#endif /* PM_TRST_RULES_H */
