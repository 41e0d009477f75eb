/*
** The type operations of identification-analysis definitions (type 3,
** "Identification Analysis") as the definitions store calls them:
** recognising the element name, and the life cycle of the type part. The
** type's own settings are not read or written yet: its part holds nothing,
** so init, read, write, copy, free and compare leave the definition's common
** part as the store made it.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmidndef";

/* Element names of the type: every name that begins with these bytes. */
#define ALGORITHM_PREFIX "Dovoviraduv"
#define ALGORITHM_PREFIX_LENGTH 11

/* 1 for every name whose first 11 bytes are "Dovoviraduv". */
int vqi_identification_defn_algorithm_check(const char* name) {
  return name && strncmp(name, ALGORITHM_PREFIX, ALGORITHM_PREFIX_LENGTH) == 0;
}

/* The type part: none yet (init, read, write, copy, free and compare
** are placeholders until the type's settings are read and written). */
VQI_DEFN_PART_PLACEHOLDER(identification)
