/*
** The file-code registry: the constant table of the files that the
** knowledge-base releases ship under a short code. A definition or data
** type that its release registers is stored in "<iso>CODE.loc" (the
** locale's ISO name lower-cased, then the three-character code); any other
** one has a file name made from its locale, kind and name. Implemented in
** tmfcreg.cc; the rows are in tmfcreg_data.inc, written by tmfcreg_gen.py.
**
** Look-ups scan the rows in table order and compare every column byte for
** byte (names and releases case-sensitively); the first matching row wins,
** so a key that occurs twice is found in its first row. The table is
** constant: no lock is needed to read it.
*/
#ifndef VQI_FCREG_H
#define VQI_FCREG_H

#include <stdint.h>

#include "vqi_session.h"

#define VQ_FCREG_ROW_COUNT 17552
#define VQ_FCREG_DATATYPE_ROWS 2901
/* The type of a data-type row; definition rows carry their type 0..9. */
#define VQ_FCREG_TYPE_DATATYPE (-2)
/* A name that cannot be part of a file name: the name. */
#define VQ_MSG_FILE_NAME_PART 1836

/* Bytes of a file code and its terminator. */
#define VQ_FCREG_CODE_SIZE 4

typedef struct vq_file_code_row {
  uint32_t product;      /* knowledge-base product code: 1, 2 or 7 */
  int32_t locale_code;   /* numeric locale code */
  int32_t type;          /* definition type 0..9, or VQ_FCREG_TYPE_DATATYPE */
  const char* release;   /* "2007A" ... "2013A", "22" */
  const char* name;      /* the definition's or data type's name as shipped */
  char code[VQ_FCREG_CODE_SIZE]; /* three characters */
} vq_file_code_row;

/* The rows, in their fixed order. */
extern const vq_file_code_row vqi_file_code_rows[VQ_FCREG_ROW_COUNT];

/* The first definition row of (locale, type, release, name); the product
** is not compared. NULL when none matches or a text is missing. */
const vq_file_code_row* vqi_file_code_find_defn(int32_t locale_code, int32_t type,
                                                const char* release, const char* name);

/* The first data-type row of (product, release, locale, name). NULL when
** none matches or a text is missing. */
const vq_file_code_row* vqi_file_code_find_datatype(uint32_t product, const char* release,
                                                    int32_t locale_code, const char* name);

/* A name that becomes part of a file name ("<iso>.dat.<name>.loc" and the
** like) must not lead out of its directory: one with '/', '\' or ".."
** gives -802, recorded with message 1836 (the name). Else 0. */
int vqi_file_name_part_check(vq_session* h, const char* name);

#endif /* VQI_FCREG_H */
