/*
** The speller build: how a creation record becomes the files of a ranked
** speller in the calling thread's in-memory files. The seven word lists
** are written in their fixed order with their line formats, each phase
** becomes a cost file "pass_<i>", and ten build steps run the dictionary,
** classifier, tokenizer, matcher and speller tools over them, with small
** text transformations in between that read their input in pieces of at
** most 127 bytes (a piece also ends after a line feed; the bytes after the
** last line feed are dropped). Every step removes its own intermediate
** files whatever its outcome; what survives is the list kept in
** speller_build_kept. No disk is touched. Tested by speller_build_test.cc.
*/
#ifndef PM_SPELLER_BUILD_H
#define PM_SPELLER_BUILD_H

#include <stdint.h>

#include "p_file.h"
#include "vqpm_speller.h"

#ifdef __cplusplus
extern "C" {
#endif

/* ---- the two tables ---------------------------------------------------- */

/* One row of the list table, in the order of vqpm_speller_params.lists. */
typedef struct speller_list_row {
  const char* name;       /* the in-memory file */
  int kind;               /* 0 plain, 1 and 3 with a second field, 2 frequency */
  int compound;           /* 1: only entries of two tokens or more */
  const char* separator;  /* between the fields ("" for kind 0) */
} speller_list_row;

extern const speller_list_row speller_list_table[VQPM_SPELLER_LIST_COUNT];

/* Character sets of a creation record. */
#define SPELLER_CHARSET_COUNT 6

/* One row of the character-set table. */
typedef struct speller_charset_row {
  int conversion;        /* the syschar code of the set (1 to 6) */
  const char* alphabet;  /* the case table written as "alpha", in the set */
  uint32_t length;       /* its bytes, every line end included */
} speller_charset_row;

/* The row of charset, or NULL for a number outside 0 to 5. */
const speller_charset_row* speller_charset(uint32_t charset);
/* The lower-case byte of each byte through the set's case pairs (bytes
** without a pair stay); charset must be valid. */
void speller_charset_lower_map(uint32_t charset, uint8_t map[256]);

/* ---- writing the inputs ------------------------------------------------ */

/* Bytes of a piece without its terminator, and the buffer that holds one. */
#define SPELLER_PIECE 127
#define SPELLER_PIECE_BUFFER (SPELLER_PIECE + 1)

/* Writes list into the file name in the line format of kind (see the
** list table); compound keeps entries of two tokens or more with their
** blanks as '/'. A null list, or one without next, writes an empty file.
** 0, -301 the file cannot be opened, -100 memory. */
int write_speller_list(uint32_t charset, vqpm_speller_list* list, const char* name, int kind,
                       int compound, const char* separator);
/* The first pass over a frequency list: *scales (allocated with malloc,
** owned by the caller, indexes 0 to *largest) turns each frequency of an
** entry of n tokens into 0 to 10000 by f / scales[n]. 0 or -100. */
int freq_scales_by_length(vqpm_speller_list* list, int compound, double** scales, uint32_t* largest);
/* Writes phase as the cost file "pass_<i>". 0 or -301. */
int write_phase_file(const vqpm_speller_phase* phase, uint32_t i);

/* The next piece of vs into buf (SPELLER_PIECE_BUFFER bytes, terminated):
** up to and with a line feed, or 127 bytes. Its length, or -1 at the end of
** the file, also when bytes without a line feed were left there (they are
** dropped). */
int speller_piece(vstream* vs, char* buf);
/* "speller.ini" for max_suggestions and phase_count cost files. 0 or -301. */
int write_speller_ini(uint32_t max_suggestions, uint32_t phase_count);

/* ---- the ten steps, in their order -------------------------------------- */

int build_checking_dic(void);
int build_mapspell(void);
int build_correction_dic(uint32_t charset);
int build_speller_s(uint32_t charset, uint32_t max_suggestions, uint32_t phase_count);
int build_compound_matcher(void);
int build_speller_context(void);
int build_simple_freq_cl(void);
int build_compound_freq_cl(void);
int build_variations_cl(void);
int build_speller_rs(void);

/* The hand-written parts of the steps, each from its input file into its
** output file (0, -301 a file cannot be opened, -100 memory):
** "mapspell" into "mapspell.func", the first mapping of each key; */
int build_functional_mapping(void);
/* "isin.out" into "s1", each distinct word once in byte order; */
int build_word_collection(void);
/* "s1" into "lmx06.lowercase", lower-cased through the set's case pairs; */
int build_lowercase_words(uint32_t charset);
/* "s1" and "s2" into "foo1", word and key, never with an empty side; */
int build_word_pairs(void);
/* "compounds.lst" into "ff", the classifier entries of the compounds; */
int build_compound_entries(void);
/* "compound_freq.lst" into "foo1", a line per part of each compound; */
int build_compound_freq_lines(void);
/* sorted "foo2" into "foo3", the alternatives of a key on one line. */
int build_compound_freq_groups(void);

/* Steps 2 to 4 of a creation: the seven lists, the cost files and the ten
** steps in order; the first negative result ends it and is returned. The
** files stay in the calling thread's instance for the caller to load and
** free. params must not be null. */
int run_speller_build(const vqpm_speller_params* params);

/* The files that survive the build besides the lists and cost files,
** NULL-terminated. */
extern const char* const speller_build_kept[];

#ifdef __cplusplus
}
#endif
#endif /* PM_SPELLER_BUILD_H */
