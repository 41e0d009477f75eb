/*
** The per-token parts of the token-based definition types, as placeholders
** until each type module is built: gender analysis tokens (all seven
** operations), parse tokens (reset, copy, read, write, compare, refs
** check) and extraction tokens (compare and refs check, which are final:
** extraction tokens have no part). A
** placeholder keeps no part (the token's part stays none), reads and
** writes nothing, finds no difference and no reference (the placeholder
** macros of vqi_defn_token.h). A type module that brings its token part
** deletes its line here and defines the same functions itself.
*/
#include "vqi_defn_token.h"

VQI_DEFN_TOKEN_PART_PLACEHOLDER(gender)

/* Final: extraction tokens have no part. */
VQI_DEFN_TOKEN_ZMEI_PLACEHOLDER(extraction)
