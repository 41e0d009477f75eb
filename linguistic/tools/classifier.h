/*
** The classifier family: the lexicon (Huffman-coded, sampled keys in an
** open-addressing table, with an exact exception automaton for the keys the
** table answers wrongly), the phrase dictionary over it, the information
** coders and the classifier that carries them. Tested by lexicon_test.cc
** and classifier_test.cc.
*/
#ifndef PM_CLASSIFIER_H
#define PM_CLASSIFIER_H

#include <stdint.h>

#include "at_l13.h"
#include "containers.h"
#include "fsobject.h"
#include "huff.h"
#include "lset.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define LEXICON_TYPE 20984393u
#define HASH_MATCH_TYPE 398373u
#define CLASSIFIER_TYPE 20398493u
#define PCT_TAB_TYPE 309482093u
#define STR_TAB_TYPE 8887343u
#define PATH_DIC_TYPE 309384u

typedef struct info_coder info_coder;

typedef struct lexicon {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t entry_count;
  uint32_t slot_count;
  uint32_t filter_bits;
  uint32_t* filter;
  bitarr* slots;
  uint32_t slot_width;
  uint32_t mode;
  uint32_t reserved;
  huff* key_code;
  bitarr* data;
  uint32_t value_width;
  uint32_t check_width;
  uint32_t sampled;
  uint32_t exception_count;
  AT_L13* exceptions;
  info_coder* coder;  /* not owned */
} lexicon;

struct info_coder {
  uint32_t ref_count;
  void* table;
  uint32_t (*encode)(bitarr* bits, uint32_t pos, const char* text, void* table);
  uint32_t (*decode)(iarr* out, const bitarr* bits, uint32_t pos, void* table);
  uint32_t (*match)(const bitarr* bits, uint32_t pos, const char* text, void* table, iarr* work);
};

typedef struct pct_tab {
  uint32_t ref_count;
  uint32_t owner;
  uint32_t huff_flag;
  huff* code;
  uint32_t end_code;
  uint32_t class_width;
  dstr* work;
} pct_tab;

typedef struct str_tab {
  uint32_t ref_count;
  huff* code;
} str_tab;

typedef struct hash_match {
  uint32_t ref_count;
  uint32_t owner;
  lexicon* lex;
  uint32_t first_bits, first_bytes;
  uint32_t* first;
  uint32_t next_bits, next_bytes;
  uint32_t* next;
  uint32_t pair_bits, pair_bytes;
  uint32_t* pair;
  uint32_t max_words;
} hash_match;

typedef struct classifier_o {
  uint32_t ref_count;
  uint32_t owner;
  hash_match* hm;
  lexicon* lex;
  path_val_map* path_dic;
  FSOBJECT* fso;
  pct_tab* pct;
  str_tab* str;
  info_coder* coder;
} classifier_o;

typedef struct match_vals {
  uint32_t ref_count;
  uint32_t owner;
  iarr* values;
} match_vals;

/* Process-wide words of the builders: the library's progress flag (on at
** load), the log request flag, the logging flag, the log file counter and
** the lexicon a running build_lexicon made. */
extern uint32_t classifier_build_progress;
extern uint8_t classifier_log_request;
extern uint8_t classifier_logging;
extern uint32_t classifier_log_counter;
extern lexicon* classifier_current_lexicon;

/* ---- lexicon.cc ---- */
lexicon* build_lexicon(const char* name, info_coder* coder);
uint32_t isin_lexicon(const bitarr** data, const char* key, const lexicon* lex);
uint32_t lookup_lexicon(const char* key, uint32_t* out, const lexicon* lex);
void write_lexicon(vstream* vs, const lexicon* lex);
lexicon* read_lexicon(vstream* vs);
void rm_lexicon(lexicon* lex, uint32_t owner);
/* The bit width of v (1 for 0). */
uint32_t bit_width_u32(uint32_t v);
/* Splits an entry line into its key ("\c" read as a comma) and its
** information; 1 when the line had a comma. */
int parse_entry_line(const char* line, dstr* key, const char** info);

/* ---- hash_match.cc ---- */
hash_match* init_hash_match(void);
hash_match* build_hash_match(const char* name, info_coder* coder);
uint32_t match_phrases_hm(iarr* word_pairs, iarr* char_pairs, iarr* values, char* sequence, uint32_t ignored,
                          const hash_match* hm, uint32_t mode, uint32_t single_words);
void write_hash_match(vstream* vs, const hash_match* hm);
hash_match* read_hash_match(vstream* vs);
void rm_hash_match(hash_match* hm, uint32_t owner);

/* ---- classifier.cc ---- */
classifier_o* init_classifier(void);
classifier_o* init_classifier_rec(void);
void write_classifier(vstream* vs, const classifier_o* c);
classifier_o* read_classifier(vstream* vs);
classifier_o* load_classifier(const char* name);
void free_classifier(classifier_o* c, uint32_t owner);
classifier_o* build_num_classifier(const char* name);
classifier_o* build_pct_classifier(const char* name);
classifier_o* build_str_classifier(const char* name, uint32_t hash_match_flag);
/* A classifier of text information built in memory from an entry file (the
** speller's configured names without ".cl"); NULL when it cannot be built. */
classifier_o* classifier_from_entry_file(const char* name);
uint32_t decode_info_cl(dstr* out, const bitarr* bits, uint32_t pos, const str_tab* tab);
uint32_t match_info_cl(iarr* word_pairs, iarr* char_pairs, dstr* info, char* sequence, uint32_t ignored,
                       const classifier_o* c, uint32_t mode, uint32_t single_words, match_vals* vals);
match_vals* init_match_vals(void);
void rm_match_vals(match_vals* m);
info_coder* init_pct_coder(void);
uint32_t encode_pct_info(bitarr* bits, uint32_t pos, const char* text, void* tab);
uint32_t decode_pct_info(iarr* out, const bitarr* bits, uint32_t pos, void* tab);
uint32_t match_pct_info(const bitarr* bits, uint32_t pos, const char* text, void* tab, iarr* work);
pct_tab* build_pct_tab(const char* name);
void write_pct_tab(vstream* vs, const pct_tab* t);
pct_tab* read_pct_tab(vstream* vs);
void rm_pct_tab(pct_tab* t);
void rm_pct_coder(info_coder* c);
info_coder* init_str_coder(void);
uint32_t encode_str_info(bitarr* bits, uint32_t pos, const char* text, void* tab);
uint32_t match_str_info(const bitarr* bits, uint32_t pos, const char* text, void* tab, iarr* work);
str_tab* build_str_tab(const char* name);
void write_str_tab(vstream* vs, const str_tab* t);
str_tab* read_str_tab(vstream* vs);
void rm_str_tab(str_tab* t);
void classifier_log_cb(uint32_t kind, const char* text);

/* ---- classifier_tool.cc ---- */
int _classifier(int argc, char** argv);
classifier_o* load_classifier_file(const char* name);
classifier_o* build_url_classifier(const char* name);
uint32_t match_url_cl(dstr* prefix, dstr* info, const char* address, const classifier_o* c, match_vals* vals);
void norm_url_line(dstr* out, const char* line);

#ifdef __cplusplus
}
#endif
#endif /* PM_CLASSIFIER_H */
