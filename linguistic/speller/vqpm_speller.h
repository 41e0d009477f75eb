/*
** Public interface of the linguistic library (libtmpmlib13.so): the speller
** functions the engine imports, with the records that cross the boundary.
** The records keep the field order and widths below (natural alignment of
** each field): the engine fills them and the library reads them, or the
** other way round for the output record.
**
** Results: 0, or -100 memory, -101 mutex, -201 no instance for the calling
** thread, -202 bad argument, -300 the subsystem is not started, -301 an
** in-memory file could not be opened, -302 a build tool failed or the
** built speller could not be loaded.
*/
#ifndef VQPM_SPELLER_H
#define VQPM_SPELLER_H

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(VQPM_BUILDING_LIBRARY)
#define VQPM_API __attribute__((visibility("default")))
#else
#define VQPM_API
#endif

/* Longest text of a result and of a word spelled, without terminator. */
#define VQPM_SPELLER_TEXT_MAX 1024
/* Most results an output record holds. */
#define VQPM_SPELLER_OUTPUT_MAX 4096
/* Word lists of a creation record. */
#define VQPM_SPELLER_LIST_COUNT 7

/* The speller: opaque, made by vqpm_speller_create. */
typedef struct vqpm_speller vqpm_speller;

/* One word list, an object of the caller. The library calls only these two
** members: next points first and second at the two terminated UTF-8 texts
** of the next entry (second is ignored for lists of plain words) and
** answers a negative value at the end of the list; reset rewinds it. The
** caller's object may go on with fields of its own. */
typedef struct vqpm_speller_list vqpm_speller_list;
struct vqpm_speller_list {
  int (*next)(vqpm_speller_list* list, const char** first, const char** second);
  void (*reset)(vqpm_speller_list* list);
};

/* One search phase. */
typedef struct vqpm_speller_phase {
  uint32_t mandatory;
  double insert_cost;
  double delete_cost;
  double identity_cost;
  double identity_spell_cost;
  double identity_phon_cost;
  double whitespace_cost;
  double whitespace_compound_cost;
  double transpose_cost;
  double replace_cost;
  double first_letter_to_upper_weight;
  double upper_to_lower_cost;
  uint32_t do_insertion;
  uint32_t do_deletion;
  uint32_t do_identity;
  uint32_t do_whitespaceinsertion;
  uint32_t do_whitespaceinsertion_compound;
  uint32_t do_transposition;
  uint32_t do_replacement;
  uint32_t do_phonetics;
  double threshold;
  uint32_t maxstates;
  uint32_t phase_scale;
} vqpm_speller_phase;

/* The creation record: filled by the caller, only read by the library. */
typedef struct vqpm_speller_params {
  uint32_t charset;            /* 0 ISO-8859-1, 1 -2, 2 -5, 3 -7, 4 -9, 5 -11 */
  vqpm_speller_list* lists[VQPM_SPELLER_LIST_COUNT];
  uint32_t max_suggestions;    /* most suggestions per token */
  uint32_t work_entries;       /* not used by the speller */
  uint32_t min_word_length;    /* words not longer get no suggestion search */
  uint32_t skip_digit_words;   /* non-zero: words with a digit are not searched */
  double score_scale;
  uint32_t extra_switch;       /* not read (the engine sets 1) */
  uint32_t phase_count;        /* 0 makes creation fail with -202 */
  const vqpm_speller_phase* phases;
} vqpm_speller_params;

/* One result: a text of at most 1024 bytes and its terminator, the first
** and last token index, the speller's score and a second double that the
** caller may use (the speller leaves it 0). */
typedef struct vqpm_speller_result {
  char text[VQPM_SPELLER_TEXT_MAX + 1];
  uint32_t first_token;
  uint32_t last_token;
  double score;
  double reserved;
} vqpm_speller_result;

/* The output record: owned by the caller, its array managed only by the
** three output functions. */
typedef struct vqpm_speller_output {
  vqpm_speller_result* results;
  uint32_t count;
  uint32_t capacity;
} vqpm_speller_output;

/* Starts the speller subsystem; starts are counted, so several owners may
** each start it. 0, -101 when the mutex cannot be made, -100 out of memory. */
VQPM_API int vqpm_speller_subsystem_init(void);
/* Counts one start less and shuts the subsystem down at the last. 0, or -101. */
VQPM_API int vqpm_speller_subsystem_free(void);

/* Builds a speller from the record's lists (each read to its end during
** the call), limits and phases. *out is null first. 0, -300 when the
** subsystem is not started, -202 for a null record or one without phases,
** or another negative code. */
VQPM_API int vqpm_speller_create(vqpm_speller** out, const vqpm_speller_params* params);
/* Frees a speller; null is accepted. 0. */
VQPM_API int vqpm_speller_destroy(vqpm_speller* speller);

/* Results none, count 0, capacity 0. 0. */
VQPM_API int vqpm_speller_output_init(vqpm_speller_output* output);
/* Room for n results (n capped at 4096; the capacity only grows), count 0
** and every allocated result zeroed. A capped n of 0 gives -202 and leaves
** the record; -100 when the array cannot grow (the old one stays). */
VQPM_API int vqpm_speller_output_prepare(vqpm_speller_output* output, uint32_t n);
/* Frees the array (null accepted): results none, count and capacity 0. */
VQPM_API int vqpm_speller_output_free(vqpm_speller_output* output);

/* Spells one terminated word (its first 1024 bytes, in the speller's
** character set) into a prepared output: the suggestions scoring at least
** min_score, best first, at most max_results (capped at the output's
** capacity) and max_per_token per token (1 to the speller's most), each
** with its text, token span and score; *no_suggestions is 0 when the
** speller proposed any. *no_suggestions becomes 1 and the count 0 first.
** Returns 0; -202 for a null word or output (or a null speller with an
** unprepared output); -101 when the speller's lock cannot be taken; -302,
** the output empty, when the spelling failed inside the library. A null
** speller gives the word itself with score 100.0. */
VQPM_API int vqpm_speller_spell(vqpm_speller* speller, const char* word, double min_score,
                                double kept_score, uint32_t max_per_token, uint32_t max_results,
                                uint32_t normalise, double char_weight,
                                vqpm_speller_output* output, int* no_suggestions);

/* Compares two doubles rounded to n decimals: for n > 0 the integer
** floor(b * 10^n + 0.5) - floor(a * 10^n + 0.5), for n <= 0 the integer
** floor(b + 0.5) - floor(a + 0.5). */
VQPM_API int vqpm_dblcmp_todp(double a, double b, int n);

#ifdef __cplusplus
}
#endif
#endif /* VQPM_SPELLER_H */
