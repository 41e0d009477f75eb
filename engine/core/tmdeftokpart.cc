/*
** The per-token parts of the token-based definition types, as placeholders
** until each type module is built: extraction tokens (compare and refs
** check, which are final: extraction tokens have no part). A
** placeholder keeps no part (the token's part stays none), reads and
** writes nothing, finds no difference and no reference (the placeholder
** macros of vqi_defn_token.h). A type module that brings its token part
** deletes its line here and defines the same functions itself.
*/
#include "vqi_defn_token.h"

/* Final: extraction tokens have no part. */
VQI_DEFN_TOKEN_ZMEI_PLACEHOLDER(extraction)
