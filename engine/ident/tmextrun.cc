/*
** The extraction run time: the back ends of the five vq_extract calls and
** the run they share (definition checks, import, configure, work area,
** preprocessing, chopping, known words, the pattern search of tmextsrch.cc,
** the default token and the output records).
**
** Known words are searched in the chop of the built-in chopper -2: from
** each start word, the longest phrase that a scheme of the definition holds
** wins, and every word of the definition's own chop that overlaps it is
** taken. At most the first 128 words of either chop take part in anything.
**
** A definition whose data type has more than the 32 token slots of the
** work area and of the callers' arrays is refused with -704 before
** anything is touched.
*/
#include <stdlib.h>
#include <string.h>

#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_extract.h"
#include "vqi_ident_doc.h"
#include "vqi_library.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_session.h"
#include "vqi_util.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmextrun";

/* The built-in chopper of known words. */
#define KNOWN_WORD_CHOPPER (-2)

/* ======================================================================
** Work area and tokens
*/

/* A.4: the work area for n_tok tokens and patterns patterns. 0 or -600. */
static int context_prepare(vq_extract_context* ctx, uint32_t n_tok, uint32_t patterns) {
  for (uint32_t i = 0; i < VQ_EXTRACT_MAX_TOKENS; i++) {
    ctx->tokens[i].key = i;
    ctx->tokens[i].text[0] = '\0';
  }
  ctx->token_count = n_tok;
  vqi_hash_clear(&ctx->mark_table);
  vqi_hash_clear(&ctx->coverage_table);
  ctx->sets.count = 0;
  ctx->sets.member_count = 0;
  ctx->assignment_count = 0;
  ctx->token_array_count = 0;
  vqi_arena_reset(&ctx->arena);
  if (patterns > ctx->match_count_capacity) {
    uint32_t* grown = (uint32_t*)realloc(ctx->match_counts, patterns * sizeof *grown);
    if (!grown) return VQ_E_MEMORY;
    ctx->match_counts = grown;
    ctx->match_count_capacity = patterns;
  }
  if (patterns) memset(ctx->match_counts, 0, patterns * sizeof *ctx->match_counts);
  memset(ctx->word_states, 0, sizeof ctx->word_states);
  memset(ctx->extracted, 0, sizeof ctx->extracted);
  memset(ctx->word_tokens, 0, sizeof ctx->word_tokens);
  ctx->run_word_count = 0;
  return 0;
}

/* See vqi_extract.h (D). */
void vqi_extract_token_append(vq_extract_context* ctx, const vq_extraction_defn_part* part,
                              uint32_t t, const char* text) {
  if (t >= ctx->token_count || t >= VQ_EXTRACT_MAX_TOKENS) return;
  char* target = ctx->tokens[t].text;
  size_t length = strlen(target);
  if (length > 0) {
    size_t room = VQ_EXTRACT_TOKEN_MAX - length;
    size_t n = strlen(part->separator);
    if (n > room) n = room;
    memcpy(target + length, part->separator, n);
    length += n;
  }
  size_t n = strlen(text);
  if (n > VQ_EXTRACT_TOKEN_MAX - length) n = VQ_EXTRACT_TOKEN_MAX - length;
  memcpy(target + length, text, n);
  length += n;
  /* A cut never leaves a broken character behind. */
  target[vqi_utf8_cut(target, length)] = '\0';
}

/* ======================================================================
** B: known words
*/

/* A chop result that holds nothing and may be freed: its lists cleared
** (the 1 KB text field is left for the chop to fill). */
static void chop_result_clear(vq_chop_result* result) {
  result->text[0] = '\0';
  memset(&result->words, 0, sizeof result->words);
  memset(&result->separators, 0, sizeof result->separators);
  memset(&result->suppressed, 0, sizeof result->suppressed);
}

/* The byte span [first, last] that word w covers: from its start to the
** character before the next word (its own last character for the last). */
static void word_span(const vq_chop_result* chop, int32_t w, uint32_t* first, uint32_t* last) {
  const vq_chop_piece* piece = vqi_chop_pieces_get(&chop->words, w);
  const vq_chop_piece* next = vqi_chop_pieces_get(&chop->words, w + 1);
  *first = piece->start;
  if (next && next->start > piece->start) *last = next->start - 1;
  else *last = piece->start + (piece->length ? piece->length - 1 : 0);
}

/* The phrase of words start..end of chop, one space between, leaving out
** a word that would make it reach 1025 bytes. */
static size_t phrase_make(const vq_chop_result* chop, uint32_t start, uint32_t end, char* phrase) {
  const vq_chop_piece* first = vqi_chop_pieces_get(&chop->words, (int32_t)start);
  size_t length = vqi_strlcpy(phrase, first->text, VQ_EXTRACT_TOKEN_MAX + 1);
  if (length > VQ_EXTRACT_TOKEN_MAX) length = VQ_EXTRACT_TOKEN_MAX;
  for (uint32_t k = start + 1; k <= end; k++) {
    const vq_chop_piece* piece = vqi_chop_pieces_get(&chop->words, (int32_t)k);
    size_t n = strlen(piece->text);
    if (length + 1 + n > VQ_EXTRACT_TOKEN_MAX) continue;
    phrase[length++] = ' ';
    memcpy(phrase + length, piece->text, n);
    length += n;
    phrase[length] = '\0';
  }
  return length;
}

/* The loaded schemes of the definition's entries, taken once per call. */
typedef struct loaded_scheme {
  vq_library_stub* stub;  /* none for an entry without scheme */
  uint32_t options;
  uint32_t max_spaces;    /* the most spaces of an entry, or NO_BOUND */
} loaded_scheme;

/* A scheme whose entries were not counted. */
#define NO_BOUND 0xFFFFFFFFu

/*
** A lookup matches a phrase's cased copy to an entry byte for byte, and
** casing neither makes nor removes a space: a phrase with more spaces than
** every entry of a scheme holds is not in it. Casing can grow a text at most
** threefold, so the bound holds while three times the phrase fits the
** lookup's buffer (no cut); longer phrases are looked up. Counting costs a
** pass over the entries, taken when the line's phrases are many enough.
*/
static int phrase_prunable(size_t length) { return 3 * length <= VQ_SCHEME_TEXT_MAX; }

static uint32_t spaces_in(const char* text) {
  uint32_t n = 0;
  for (const char* p = text; p && *p; p++) n += *p == ' ';
  return n;
}

static uint32_t scheme_max_spaces(const vq_library_stub* stub) {
  const vq_scheme* sc = vqi_scheme_data(stub);
  if (!sc) return NO_BOUND;
  uint32_t most = 0;
  for (uint32_t i = 0; i < sc->count; i++) {
    uint32_t n = spaces_in(sc->entries[i].data);
    if (n > most) most = n;
  }
  return most;
}

/* The schemes over one phrase: *found and the last finding entry. spaces
** is the phrase's count of spaces when the caller knows it, else NO_BOUND. */
static int schemes_try(vq_session* h, vq_extract_context* ctx,
                       const vq_extraction_defn_part* part, const loaded_scheme* schemes,
                       const char* phrase, size_t length, uint32_t spaces, int* found,
                       uint32_t* finder) {
  *found = 0;
  if (!phrase_prunable(length)) spaces = 0;
  else if (spaces == NO_BOUND) spaces = spaces_in(phrase);
  /* The phrase's key depends on the case option only: made once for each. */
  char keys[2][VQ_SCHEME_TEXT_BUFFER];
  int made[2] = {0, 0};
  for (uint32_t i = 0; i < part->scheme_count; i++) {
    const vq_extraction_scheme_ref* s = &part->schemes[i];
    if (!schemes[i].stub) continue;
    if (spaces > schemes[i].max_spaces) continue;  /* not in it: see phrase_prunable */
    int nocase = (schemes[i].options & VQ_SCHEME_OPT_NOCASE) != 0;
    if (!made[nocase]) {
      vqi_scheme_key_make(h, schemes[i].options, phrase, keys[nocase]);
      made[nocase] = 1;
    }
    int rc = vqi_scheme_lookup_key(schemes[i].stub, schemes[i].options, keys[nocase], NULL);
    if (rc < 0) return rc;
    if (rc == 0) continue;
    /* Found: the first finding entry with a token takes the phrase and
    ** ends the search; one without lets the later schemes try. */
    *found = 1;
    *finder = i;
    if (s->tok_index != VQ_EXTRACT_NONE) {
      vqi_extract_token_append(ctx, part, s->tok_index, phrase);
      break;
    }
  }
  return 0;
}

/* Takes every entry's scheme (with its effective options) into schemes. */
/* Takes every entry's scheme (with its effective options) into schemes;
** each is counted for phrase_prunable when the phrases of a line of words
** words outnumber its entries by a 64th. */
static int schemes_take(vq_session* h, const vq_extraction_defn_part* part, uint32_t words,
                        loaded_scheme* schemes) {
  uint64_t phrases = (uint64_t)words * (words + 1) / 2;
  for (uint32_t i = 0; i < part->scheme_count; i++) {
    schemes[i].stub = NULL;
    schemes[i].options = 0;
    schemes[i].max_spaces = NO_BOUND;
    if (part->schemes[i].scheme_index == VQ_EXTRACT_NONE) continue;
    int rc = vqi_scheme_get(h, part->schemes[i].scheme_index, &schemes[i].stub, &schemes[i].options);
    if (rc < 0) return rc;
    const vq_scheme* sc = vqi_scheme_data(schemes[i].stub);
    if (sc && phrases * 64 >= sc->count) schemes[i].max_spaces = scheme_max_spaces(schemes[i].stub);
  }
  return 0;
}

/* The byte spans of the words of chopped (below m), made at the first
** known word of a line and read by every later one. */
typedef struct word_spans {
  int made;
  uint32_t first[VQ_EXTRACT_MAX_WORDS], last[VQ_EXTRACT_MAX_WORDS];
} word_spans;

/* Marks every word of chopped (below m) that overlaps the bytes of words
** start..end of the built-in chop. */
static void known_mark(vq_extract_context* ctx, const vq_chop_result* chopped, uint32_t m,
                       word_spans* spans, const vq_chop_result* builtin, uint32_t start,
                       uint32_t end) {
  uint32_t from = 0, to = 0, ignored = 0;
  word_span(builtin, (int32_t)start, &from, &ignored);
  word_span(builtin, (int32_t)end, &ignored, &to);
  if (!spans->made) {
    for (uint32_t w = 0; w < m; w++)
      word_span(chopped, (int32_t)w, &spans->first[w], &spans->last[w]);
    spans->made = 1;
  }
  for (uint32_t w = 0; w < m; w++) {
    uint32_t a = spans->first[w], b = spans->last[w];
    if (b < from || a > to) continue;
    ctx->word_states[w] |= 2u;
    ctx->extracted[w] = 1;
  }
}

/* B. */
static int known_words(vq_session* h, const vq_extraction_defn_part* part, vq_extract_context* ctx,
                       const char* text, const vq_chop_result* chopped, vq_extract_info* info) {
  if (part->scheme_count == 0 && !info) return 0;
  vq_chop_result builtin;
  chop_result_clear(&builtin);
  int rc = vqi_chopper_chop(h, NULL, KNOWN_WORD_CHOPPER, text, &builtin);
  if (rc < 0) {
    vqi_chop_result_free(&builtin);
    return rc;
  }
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&builtin.words);
  if (n > VQ_EXTRACT_MAX_WORDS) n = VQ_EXTRACT_MAX_WORDS;
  uint32_t m = (uint32_t)vqi_chop_pieces_count(&chopped->words);
  if (m > VQ_EXTRACT_MAX_WORDS) m = VQ_EXTRACT_MAX_WORDS;
  if (info && n) {
    info->known_words = (vq_extract_known_word*)calloc(n, sizeof *info->known_words);
    if (!info->known_words) rc = VQ_E_MEMORY;
  }
  char* phrase = rc == 0 ? (char*)malloc(VQ_EXTRACT_TOKEN_MAX + 1) : NULL;
  loaded_scheme* schemes =
      rc == 0 ? (loaded_scheme*)malloc((part->scheme_count + 1) * sizeof *schemes) : NULL;
  if (rc == 0 && (!phrase || !schemes)) rc = VQ_E_MEMORY;
  if (rc == 0) rc = schemes_take(h, part, n, schemes);
  /* The most spaces of any scheme's entries, NO_BOUND when one was not
  ** counted; and each word's length and spaces, from which a phrase's
  ** are known before it is made. */
  uint32_t bound = 0;
  for (uint32_t i = 0; rc == 0 && i < part->scheme_count; i++)
    if (schemes[i].stub && schemes[i].max_spaces > bound) bound = schemes[i].max_spaces;
  /* Running sums of the words' lengths and spaces: the phrase start..e
  ** holds sum_length[e + 1] - sum_length[start] bytes and as many spaces
  ** more than its words' as it has words after the first. */
  size_t sum_length[VQ_EXTRACT_MAX_WORDS + 1];
  uint32_t sum_spaces[VQ_EXTRACT_MAX_WORDS + 1];
  sum_length[0] = 0;
  sum_spaces[0] = 0;
  for (uint32_t w = 0; rc == 0 && bound != NO_BOUND && w < n; w++) {
    const char* text = vqi_chop_pieces_get(&builtin.words, (int32_t)w)->text;
    sum_length[w + 1] = sum_length[w] + strlen(text);
    sum_spaces[w + 1] = sum_spaces[w] + spaces_in(text);
  }
  word_spans spans;
  spans.made = 0;
  uint32_t start = 0;
  while (rc == 0 && start < n) {
    int found = 0;
    uint32_t finder = VQ_EXTRACT_NONE, end = start;
    for (uint32_t e = n; e-- > start;) {
      end = e;
      /* A phrase no scheme can hold is not made (the last, one word, always
      ** is: the info reports it). Every word fits: nothing is left out.
      ** Both sums grow with e, so the phrases skipped form one stretch
      ** e' in [first, e] ending where the spaces stop exceeding the bound. */
      if (e > start && bound != NO_BOUND) {
        size_t length = sum_length[e + 1] - sum_length[start] + (e - start);
        uint32_t spaces = sum_spaces[e + 1] - sum_spaces[start] + (e - start);
        if (length <= VQ_EXTRACT_TOKEN_MAX && phrase_prunable(length) && spaces > bound) {
          uint32_t first = start + 1;
          while (sum_spaces[first + 1] - sum_spaces[start] + (first - start) <= bound) first++;
          e = first;
          end = e;
          continue;
        }
      }
      size_t made = phrase_make(&builtin, start, end, phrase);
      /* A phrase made whole has the spaces the sums give. */
      uint32_t spaces = NO_BOUND;
      if (bound != NO_BOUND &&
          made == sum_length[e + 1] - sum_length[start] + (e - start))
        spaces = sum_spaces[e + 1] - sum_spaces[start] + (e - start);
      rc = schemes_try(h, ctx, part, schemes, phrase, made, spaces, &found, &finder);
      if (rc < 0 || found) break;
    }
    if (rc < 0) break;
    if (found) known_mark(ctx, chopped, m, &spans, &builtin, start, end);
    if (info) {
      vq_extract_known_word* k = &info->known_words[info->known_word_count++];
      k->used = found ? 1 : 0;
      k->scheme_index = found ? part->schemes[finder].scheme_index : VQ_EXTRACT_NONE;
      vqi_strlcpy(k->scheme_name, vqi_ident_doc_library_name(h, VQ_LIB_SCHEME, k->scheme_index),
                  sizeof k->scheme_name);
      k->scheme_position = found ? finder : VQ_EXTRACT_NONE;
      k->token = found ? part->schemes[finder].tok_index : VQ_EXTRACT_NONE;
      vqi_strlcpy(k->phrase, phrase, sizeof k->phrase);
      k->first_word = start;
      k->last_word = found ? end : start;
      if (found) info->known_word_used_count++;
    }
    start = found ? end + 1 : start + 1;
  }
  free(phrase);
  free(schemes);
  vqi_chop_result_free(&builtin);
  return rc;
}

/* ======================================================================
** A: the run
*/

/* C: the words nothing took, run by run, to the default token. */
static void default_token(vq_extract_context* ctx, const vq_extraction_defn_part* part,
                          const vq_chop_result* chopped, char* text) {
  if (part->default_token == VQ_EXTRACT_NONE) return;
  uint32_t n = (uint32_t)vqi_chop_pieces_count(&chopped->words);
  if (n > VQ_EXTRACT_MAX_WORDS) n = VQ_EXTRACT_MAX_WORDS;
  for (uint32_t w = 0; w < n;) {
    if (ctx->extracted[w]) {
      w++;
      continue;
    }
    uint32_t end = w;
    while (end < n && !ctx->extracted[end]) end++;
    (void)vqi_chop_result_substring_get(text, chopped, (int32_t)w, (int32_t)end);
    vqi_extract_token_append(ctx, part, part->default_token, text);
    w = end;
  }
}

/* A.8 to A.11 over the imported text: known words, the pattern search and
** the default token. */
static int tokens_fill(vq_session* h, vq_defn* defn, const vq_extraction_defn_part* part,
                       vq_extract_context* ctx, char* text, vq_chop_result* chopped,
                       vq_extract_info* info) {
  int rc = known_words(h, part, ctx, text, chopped, info);
  if (rc < 0) return rc;
  if (info) {
    if ((rc = vqi_chop_result_copy(h, chopped, &info->remaining_words)) < 0) return rc;
    info->remaining_made = 1;
    if (!part->multi_token_enabled) {
      uint32_t n = (uint32_t)vqi_chop_pieces_count(&info->remaining_words.words);
      if (n > VQ_EXTRACT_MAX_WORDS) n = VQ_EXTRACT_MAX_WORDS;
      for (uint32_t w = n; w-- > 0;)
        if (ctx->word_states[w] != 0)
          (void)vqi_chop_result_word_remove(h, &info->remaining_words, (int32_t)w);
    }
  }
  if (part->parser_enabled) {
    if ((rc = vqi_extract_patterns_run(h, defn, ctx, chopped, info)) < 0) return rc;
    if (defn->remove_empty_words &&
        (rc = vqi_morph_words_normalize(h, part->morph_analyzer, chopped, VQ_MORPH_DROP_EMPTY)) < 0)
      return rc;
  }
  char* scratch = (char*)malloc(VQ_CHOP_TEXT_BUFFER);
  if (!scratch) return VQ_E_MEMORY;
  default_token(ctx, part, chopped, scratch);
  free(scratch);
  return 0;
}

/* See vqi_extract.h. */
int vqi_extract_run(vq_session* h, vq_defn* defn, vq_extract_context* ctx, const char* input,
                    uint32_t flags, vq_parsed_token* tokens, uint32_t* num_tokens,
                    vq_extract_info* info) {
  *num_tokens = 0;
  vq_extraction_defn_part* part = vqi_extraction_defn_part_of(defn);
  if (!part || !ctx) return VQ_E_STATE;
  int rc = vqi_defn_runtime_check(h, defn);
  if (rc < 0) return rc;
  uint32_t n_tok = defn->tokens.count;
  if (n_tok > VQ_EXTRACT_MAX_TOKENS)
    return VQI_ERROR(h, VQ_E_INVALID_DEFN, VQ_MSG_EXTRACT_TOO_MANY_TOKENS, VQ_EXTRACT_TYPE_NAME,
                     defn->name, (int)n_tok);
  char* text = (char*)malloc(VQ_IMPORT_SHORT_BUFFER);
  if (!text) return VQ_E_MEMORY;
  int imported = vqi_string_import_short(h, input, text, flags & VQ_STR_CONVERT);
  if (imported < 0) {
    free(text);
    return imported;
  }
  if (!part->configured && (rc = vqi_extraction_defn_configure(h, defn)) < 0) {
    free(text);
    return rc;
  }
  vq_chop_result chopped;
  chop_result_clear(&chopped);
  int chopped_made = 0;
  rc = context_prepare(ctx, n_tok, part->pattern_count);
  if (rc == 0 && info) vqi_extract_info_reset(info);
  if (rc == 0 && info)
    rc = vqi_ident_preprocess(h, defn->preprocessing_regexlib_count, defn->preprocessing_regexlibs,
                              text, &info->preproc_results, &info->preproc_count,
                              &info->preproc_any_matched);
  else if (rc == 0)
    rc = vqi_ident_preprocess(h, defn->preprocessing_regexlib_count, defn->preprocessing_regexlibs,
                              text, NULL, NULL, NULL);
  if (rc == 0) {
    rc = vqi_chopper_chop(h, NULL, (int32_t)defn->chopper_index, text, &chopped);
    chopped_made = 1;
  }
  if (rc >= 0 && info) {
    rc = vqi_chop_result_copy(h, &chopped, &info->chopped_input);
    if (rc >= 0) info->chopped_made = 1;
  }
  if (rc >= 0) rc = tokens_fill(h, defn, part, ctx, text, &chopped, info);
  int exported = 0;
  for (uint32_t i = 0; rc >= 0 && i < n_tok; i++) {
    tokens[i].key = ctx->tokens[i].key;
    int out = flags & VQ_STR_CONVERT
                  ? vqi_string_export_short(h, ctx->tokens[i].text, tokens[i].text, VQ_STR_CONVERT)
                  : (int)(vqi_strlcpy(tokens[i].text, ctx->tokens[i].text,
                                      VQ_EXTRACT_TOKEN_MAX + 1), 0);
    if (out < 0) {
      rc = out;
      break;
    }
    if (out > 0) exported = out;
    (*num_tokens)++;
  }
  if (chopped_made) vqi_chop_result_free(&chopped);
  free(text);
  if (rc < 0) {
    (void)context_prepare(ctx, 0, 0);
    return rc;
  }
  if (imported > 0) return imported;
  return exported > 0 ? exported : 0;
}

/* ======================================================================
** Back ends
*/

/* The definition of the current locale at index, run with an info or none. */
static int extract_index(vq_session* h, uint32_t index, const char* data,
                         vq_parse_result_token* tokens, uint32_t* num_tokens,
                         vq_extract_info* info) {
  *num_tokens = 0;
  vq_defn* defn = NULL;
  int rc = vqi_defn_get(h, VQ_DEFN_EXTRACTION, index, &defn);
  if (rc != 0) return rc;
  static_assert(sizeof(vq_parse_result_token) == sizeof(vq_parsed_token),
                "the public token record is the internal one");
  return vqi_extract_run(h, defn, (vq_extract_context*)h->extract_context, data, VQ_STR_CONVERT,
                         reinterpret_cast<vq_parsed_token*>(tokens), num_tokens, info);
}

/* The by-name calls (any: also the definitions that are not surfaced). */
static int extract_name(vq_session* h, const char* name, uint32_t any, const char* data,
                        vq_parse_result_token* tokens, uint32_t* num_tokens,
                        vq_extract_info* info) {
  *num_tokens = 0;
  uint32_t index = VQ_EXTRACT_NONE;
  uint32_t flags = VQ_DEFN_FIND_CONVERT | (any ? VQ_DEFN_FIND_ANY : 0);
  int rc = vqi_defn_index_get_by_name(h, VQ_DEFN_EXTRACTION, name, flags, &index);
  if (rc < 0) return rc;
  return extract_index(h, index, data, tokens, num_tokens, info);
}

int vqx_extract(vq_session* h, const char* defn_name, const char* data,
                vq_parse_result_token* tokens, uint32_t* num_tokens) {
  return extract_name(h, defn_name, 0, data, tokens, num_tokens, NULL);
}

int vqx_extract_by_index(vq_session* h, uint32_t index, const char* data,
                         vq_parse_result_token* tokens, uint32_t* num_tokens) {
  return extract_index(h, index, data, tokens, num_tokens, NULL);
}

int vqx_extract_by_index_with_info(vq_session* h, uint32_t index, const char* data,
                                   vq_parse_result_token* tokens, uint32_t* num_tokens,
                                   vq_extract_info* info) {
  return extract_index(h, index, data, tokens, num_tokens, info);
}

int vqx_extract_with_info(vq_session* h, const char* defn_name, const char* data,
                          vq_parse_result_token* tokens, uint32_t* num_tokens,
                          vq_extract_info* info) {
  return extract_name(h, defn_name, 0, data, tokens, num_tokens, info);
}

int vqx_extract_with_info_nonsurfaced(vq_session* h, const char* extract_defn, const char* data,
                                      vq_parse_result_token* tokens, uint32_t* num_tokens,
                                      vq_extract_info* info) {
  return extract_name(h, extract_defn, 1, data, tokens, num_tokens, info);
}
