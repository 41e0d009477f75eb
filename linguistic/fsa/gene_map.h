/*
** The generalized character mapping: a word turned letter by letter into
** a string of the same length, the output of each letter chosen by its
** neighbours. It is learnt from aligned pairs (gene_map, one context tree
** per letter, generalized by majority vote) and compiled into one compact
** automaton over a value table (GENE_MAP_FSO) that the speller loads. The
** speller uses it as its phonetic mapping. Tested by gene_map_test.cc.
*/
#ifndef PM_GENE_MAP_H
#define PM_GENE_MAP_H

#include <stdint.h>

#include "at_l13.h"
#include "containers.h"
#include "fsobject.h"
#include "p_file.h"

#ifdef __cplusplus
extern "C" {
#endif

#define T_GENE_MAP 34948u
#define T_GENE_MAP_FSO 34949u
#define GENE_MAP_VERSION 106u
#define GENE_MAP_DECIDED 256u  /* a type above this is a decided output */

typedef struct gene_map {
  uint32_t state;  /* 0 learning, 1 generalized */
  uint32_t ref_count;
  uint32_t keep;
  uint8_t epsilon;
  AT_L13* letters[256];
} gene_map;

typedef struct GENE_MAP_FSO {
  uint32_t state;  /* 1 built */
  uint32_t ref_count;
  uint32_t keep;
  uint32_t epsilon;
  FSOBJECT* automaton;
  void* iterator;
  uint32_t values[256];
  uint32_t nb_values;
} GENE_MAP_FSO;

/* The neighbours of word[pos], alternately left and right, nearest first,
** each side closed by one '$'; empty when pos is not inside the word. */
void build_context_string(dstr* out, const char* word, uint32_t pos);

gene_map* init_gene_map(void);
void free_gene_map(gene_map* map);
void add_example_gene_map(gene_map* map, const char* from, const char* to, dstr* scratch);
void generalize_letter_automaton(AT_L13* a);
void generalize_gene_map(gene_map* map);
/* Learns a mapping from "word key" lines and generalizes it. */
gene_map* read_gene_map_text(vstream* vs, uint8_t epsilon);
uint32_t apply_gene_map(dstr* out, const char* word, gene_map* map, uint32_t keep_epsilon, dstr* scratch);
void apply_gene_map_stream(vstream* out, vstream* in, gene_map* map, uint32_t keep_epsilon);
void compare_gene_map(vstream* out, vstream* in, gene_map* map);
void write_gene_map(vstream* vs, gene_map* map);
gene_map* read_gene_map(vstream* vs);

GENE_MAP_FSO* init_gene_map_fso(void);
void free_gene_map_fso(GENE_MAP_FSO* map);
GENE_MAP_FSO* gene_map_to_fso(gene_map* map);
void write_gene_map_fso(vstream* vs, GENE_MAP_FSO* map);
GENE_MAP_FSO* read_gene_map_fso(vstream* vs);
uint32_t apply_gene_map_fso(dstr* out, const char* word, GENE_MAP_FSO* map, uint32_t keep_epsilon, dstr* scratch);
void apply_gene_map_fso_stream(vstream* out, vstream* in, GENE_MAP_FSO* map, uint32_t keep_epsilon);
/* The output byte of word[pos] under the compiled map ('#' for a letter it
** does not know); context is scratch. Epsilon outputs are returned too. */
uint8_t map_letter_gene_map_fso(GENE_MAP_FSO* map, const char* word, uint32_t pos, dstr* context);

#ifdef __cplusplus
}
#endif
#endif /* PM_GENE_MAP_H */
