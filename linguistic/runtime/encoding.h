/*
** Character encodings: names to encoding numbers, the tables a
** character-map file holds, and conversion of texts through 16-bit codes.
** UTF-8 and ISO-8859-1 convert without tables; every other encoding needs
** the tables of a character map (none is built in).
*/
#ifndef PM_ENCODING_H
#define PM_ENCODING_H

#include <stdint.h>

#include "containers.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define ENC_ASCII 1u
#define ENC_LATIN1 3u
#define ENC_CP1252 4u
#define ENC_BIG5 58u
#define ENC_GB 59u
#define ENC_JIS 67u
#define ENC_EUC_JP 75u
#define ENC_SJIS 76u
#define ENC_KSC 79u
#define ENC_UTF8 85u

#define CHMAP_MAGIC 29347938u
#define CHMAP_PAIR_MAGIC 2398378u
#define CHMAP_TABLE_MAGIC 77723743u
#define CHMAP_SINGLE_MAGIC 82793431u
#define CHMAP_CODE_PAGES 39u

/* 256 rows of 256 u16, by the high and the low byte of a key; NULL rows
** are all zero. */
typedef struct two_level {
  uint16_t* rows[256];
} two_level;

typedef struct table_pair {
  two_level* main;
  two_level* alternative;  /* NULL when there is none */
} table_pair;

typedef struct double_byte_table {
  uint16_t* to_code;   /* 65536 */
  uint32_t* to_bytes;  /* 65536 */
  uint32_t size;
} double_byte_table;

typedef struct single_byte_table {
  uint32_t ref_count;
  uint32_t owner;
  uint16_t to_code[256];
  uint32_t first_code;
  uint32_t last_code;
  uint32_t byte_count;
  uint8_t* bytes;
} single_byte_table;

/* Pairs, in their order: EUC-JP, JIS, Shift-JIS decoding; EUC-JP, JIS,
** Shift-JIS encoding; EUC-JP to Shift-JIS, EUC-JP to JIS, Shift-JIS to
** EUC-JP, Shift-JIS to JIS; two that no conversion uses. */
enum {
  PAIR_DEC_EUC, PAIR_DEC_JIS, PAIR_DEC_SJIS, PAIR_ENC_EUC, PAIR_ENC_JIS, PAIR_ENC_SJIS,
  PAIR_EUC_SJIS, PAIR_EUC_JIS, PAIR_SJIS_EUC, PAIR_SJIS_JIS, PAIR_SPARE1, PAIR_SPARE2, PAIR_COUNT
};

typedef struct encoding_tables {
  uint32_t ref_count;
  uint32_t owner;
  table_pair pairs[PAIR_COUNT];
  double_byte_table* double_byte[3];  /* 58/66; 59-62/65; 79 */
  uint32_t iso_count;
  single_byte_table** iso;            /* by ISO-8859 part number */
  single_byte_table* code_pages[CHMAP_CODE_PAGES + 2];  /* the 39, then cp878 and koi8 */
} encoding_tables;

uint32_t get_encoding_code(const char* name);
/* NULL after an ERROR. */
encoding_tables* read_chmap(const char* name);
encoding_tables* read_encoding_tables_fs(vstream* vs);
void rm_encoding_tables(encoding_tables* t);
double_byte_table* init_double_byte_table(void);
/* The codes of length bytes (up to the terminator for 0), ended by 0. */
int decode_encoding(ustr* out, const char* text, uint32_t length, uint32_t encoding, const encoding_tables* t);
/* The bytes of length codes (up to 0 or 0xFFFF for 0). */
int encode_encoding(dstr* out, const uint16_t* codes, uint32_t length, uint32_t encoding, const encoding_tables* t);
int convert_encoding(dstr* out, const char* text, uint32_t target, uint32_t source, const encoding_tables* t);
void utf8_to_latin1(dstr* out, const char* text);
void latin1_to_utf8(dstr* out, const char* text);

#ifdef __cplusplus
}
#endif
#endif /* PM_ENCODING_H */
