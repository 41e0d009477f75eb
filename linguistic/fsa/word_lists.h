/*
** Builders over line-oriented word lists: the character-name tables of the
** speller build, canonical differences of form and lemma, grouping by key,
** the automaton of information texts and the chunked minimal dictionary.
*/
#ifndef PM_WORD_LISTS_H
#define PM_WORD_LISTS_H

#include <stdint.h>

#include "at_l13.h"

#ifdef __cplusplus
extern "C" {
#endif

#define CHAR_NAME_COUNT 65u
#define DICNUM_SLOTS 1000u

typedef struct char_name_table {
  uint8_t code_of_name[256];
  uint32_t name_of_code[256];
} char_name_table;

char_name_table* read_char_name_table(vstream* vs);
void rm_char_name_table(char_name_table* t);
void map_char_tables(uint8_t* map, const char_name_table* from, const char_name_table* to);
int mk_can_diff_line(char* out, const char* line, char sep1, char sep2);
int mk_can_diff_list(vstream* out, vstream* in, char sep1, char sep2);
void mk_fact_list(vstream* out, vstream* in);
int build_code_atl13(AT_L13* a, vstream* in, char sep);
AT_L13* mk_dicnum_atl13(vstream* in, char sep, uint32_t mode);
void merge_chunks_atl13(AT_L13** slots, uint32_t* levels, uint32_t* count, lset2* pairs, plmr* work_pool,
                        plmr* list_pool);
void merge_all_chunks_atl13(AT_L13** slots, uint32_t* count, lset2* pairs, plmr* work_pool, plmr* list_pool);

#ifdef __cplusplus
}
#endif
#endif /* PM_WORD_LISTS_H */
