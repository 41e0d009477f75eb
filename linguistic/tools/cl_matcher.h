/*
** The phrase matcher over tokens: a tokenizer in front of a classifier's
** phrase dictionary, the compound tokenizer that adds one token per
** matched phrase after the inner tokens, and the query phrase matcher that
** leaves quoted parts and "+"/"-" terms out. Tested by cl_matcher_test.cc.
*/
#ifndef PM_CL_MATCHER_H
#define PM_CL_MATCHER_H

#include <stdint.h>

#include "case_tab.h"
#include "classifier.h"
#include "tokenizer_o.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CL_MATCHER_TAG 3402938u
#define PHRASE_MATCHER_TAG 230938u
#define TKZ_COMPOUND 3402938u

typedef struct cl_matcher_o {
  uint32_t ref_count;
  uint32_t owner;
  classifier_o* classifier;
  tokenizer_o* tokenizer;
  uint32_t lower;
  case_semantic* case_sem;
} cl_matcher_o;

typedef struct phrase_matcher {
  uint32_t ref_count;
  uint32_t owner;
  cl_matcher_o* matcher;
  case_semantic* case_sem;
} phrase_matcher;

/* The compound tokenizer's class part of its token record. */
typedef struct compound_buffer {
  uint32_t match_count;
  uint32_t match_index;
  iarr* words;
  iarr* chars;
  uint32_t info_pos;
  dstr* info;
  uint32_t phase;    /* 2: inner tokens, 3: phrase tokens */
  void* inner_part;  /* the inner class's own part of the record */
} compound_buffer;

cl_matcher_o* init_cl_matcher(tokenizer_o* t, classifier_o* c, case_semantic* cs);
void rm_cl_matcher(cl_matcher_o* m, uint32_t owner);
void write_cl_matcher(vstream* vs, const cl_matcher_o* m);
cl_matcher_o* read_cl_matcher(vstream* vs);
cl_matcher_o* load_cl_matcher(const char* name);
uint32_t match_cl_matcher(iarr* words, iarr* chars, dstr* info, const char* text, uint32_t ignored,
                          cl_matcher_o* m);
void print_matches_cl(vstream* out, vstream* in, cl_matcher_o* m, uint32_t print_mode);

/* The compound tokenizer without implementation. */
tokenizer_o* init_compound_tokenizer_o(void);

/* A new matcher over t and c without case semantics, held by the new
** record, which holds cs itself. */
phrase_matcher* init_phrase_matcher(tokenizer_o* t, classifier_o* c, case_semantic* cs);
/* Only a record of owner 0 is released. */
void rm_phrase_matcher(phrase_matcher* p);
void write_phrase_matcher(vstream* vs, const phrase_matcher* p);
phrase_matcher* read_phrase_matcher(vstream* vs);
phrase_matcher* load_phrase_matcher(const char* name);
uint32_t match_phrase_matcher(iarr* words, iarr* chars, dstr* info, const char* query, phrase_matcher* p);

/* The next line of in without its line end; 0 at the end. */
int read_text_line(dstr* line, vstream* in);

int _cl_matcher(int argc, char** argv);

#ifdef __cplusplus
}
#endif
#endif /* PM_CL_MATCHER_H */
