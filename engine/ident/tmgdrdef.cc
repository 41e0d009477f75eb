/*
** The type operations of gender-analysis definitions (type 2, "Gender
** Analysis") as the definitions store calls them: recognising the element
** name, and the life cycle of the type part. The type's own settings are not
** read or written yet: its part holds nothing, so init, read, write, copy,
** free and compare leave the definition's common part as the store made it.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_defn.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmgdrdef";

/* The element name of the type and its edition variant, compared whole
** and case-sensitively. */
static const char ALGORITHM_NAME[] = "Vazevovizi";
static const char ALGORITHM_EDITION[] = "Velquor Vazevovizi";

/* 1 when name is an element name of the type (whole, case-sensitive). */
int vqi_gender_defn_algorithm_check(const char* name) {
  return name && (strcmp(name, ALGORITHM_NAME) == 0 || strcmp(name, ALGORITHM_EDITION) == 0);
}

/* The type part: none yet (init, read, write, copy, free and compare
** are placeholders until the type's settings are read and written). */
VQI_DEFN_PART_PLACEHOLDER(gender)
