/*
** The casing engine: one UTF-8 string cased under a case definition (or
** none) and a case type. The string is rewritten by the definition's first
** pre-processing regex library, chopped into words by its chopper, and each
** run of words the known-word scheme knows, else each word, is cased by the
** scheme, the known-pattern regex library or the case type; the words are
** joined again with their separators as chopped and the result rewritten by
** the post-processing regex library. Each step can be recorded in an info
** record.
**
** Texts rebuilt from the cased words are bounded by their buffers and cut
** at a character boundary: casing and regex libraries may lengthen words.
** A known-word standard is put back by characters, each word taking its
** own characters of the standard, so that standards whose characters take
** more bytes than the text they replace come out whole.
**
** Tested by casing_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include "syschar.h"
#include "vqi_casing.h"
#include "vqi_chop.h"
#include "vqi_error.h"
#include "vqi_regexlib.h"
#include "vqi_scheme.h"
#include "vqi_util.h"

[[maybe_unused]] static const char VQ_MODULE[] = "tmcaseng";

/* ======================================================================
** The work area
*/

vq_case_context* vqi_case_context_of(vq_session* h) {
  return h ? (vq_case_context*)h->case_context : NULL;
}

/* ======================================================================
** Texts
*/

/* Appends text to out (size bytes) at *p, cut at a character boundary. */
static void bounded_append(char* out, uint32_t size, uint32_t* p, const char* text) {
  size_t n = strlen(text);
  if (*p + n > size - 1) n = vqi_utf8_cut(text, size - 1 - *p);
  memcpy(out + *p, text, n);
  *p += (uint32_t)n;
  out[*p] = 0;
}

/* The words first..last (inclusive) with the separators that lie between
** them as chopped, suppressed pieces left out, into out (size bytes).
** offsets (may be none) receive each word's byte offset within out. */
static void words_text(const vq_chop_result* c, int32_t first, int32_t last, char* out,
                       uint32_t size, uint32_t* offsets) {
  uint32_t p = 0;
  out[0] = 0;
  int32_t seps = vqi_chop_pieces_count(&c->separators);
  int32_t s = 0;
  for (int32_t k = first; k <= last; k++) {
    const vq_chop_piece* w = vqi_chop_pieces_get(&c->words, k);
    if (k > first) {
      const vq_chop_piece* prev = vqi_chop_pieces_get(&c->words, k - 1);
      for (; s < seps; s++) {
        const vq_chop_piece* sep = vqi_chop_pieces_get(&c->separators, s);
        if (sep->start >= w->start) break;
        if (sep->start > prev->start) bounded_append(out, size, &p, sep->text);
      }
    }
    if (offsets) offsets[k - first] = p;
    bounded_append(out, size, &p, w->text);
  }
}

/* The whole string rebuilt from the words and separators in their chopped
** order (a leading and a trailing separator kept, suppressed pieces left
** out), into out (size bytes). */
static void string_rebuild(const vq_chop_result* c, char* out, uint32_t size) {
  uint32_t p = 0;
  out[0] = 0;
  int32_t nw = vqi_chop_pieces_count(&c->words), ns = vqi_chop_pieces_count(&c->separators);
  int32_t w = 0, s = 0;
  while (w < nw || s < ns) {
    const vq_chop_piece* word = w < nw ? vqi_chop_pieces_get(&c->words, w) : NULL;
    const vq_chop_piece* sep = s < ns ? vqi_chop_pieces_get(&c->separators, s) : NULL;
    if (word && (!sep || word->start <= sep->start)) {
      bounded_append(out, size, &p, word->text);
      w++;
    } else {
      bounded_append(out, size, &p, sep->text);
      s++;
    }
  }
}

/* Replaces the text of word k by text (at most size bytes of it). */
static void word_set(vq_chop_result* c, int32_t k, const char* text, uint32_t size) {
  vq_chop_piece* w = vqi_chop_pieces_get(&c->words, k);
  if (size > VQ_CASE_TEXT_BUFFER) size = VQ_CASE_TEXT_BUFFER;
  vqi_utf8_copy(w->text, text, size);
}

/* Copies count characters of text from character from into out (size). */
static void chars_copy(char* out, uint32_t size, const char* text, uint32_t from,
                       uint32_t count) {
  const char* cursor = text;
  uint32_t cp = 0;
  for (uint32_t i = 0; i < from && *cursor; i++) vqi_utf8_get_codepoint(&cursor, &cp);
  const char* begin = cursor;
  for (uint32_t i = 0; i < count && *cursor; i++) vqi_utf8_get_codepoint(&cursor, &cp);
  size_t n = (size_t)(cursor - begin);
  if (n > size - 1) n = vqi_utf8_cut(begin, size - 1);
  memcpy(out, begin, n);
  out[n] = 0;
}

/* The number of characters of text[0..bytes). */
static uint32_t chars_in(const char* text, uint32_t bytes) {
  uint32_t n = 0;
  for (uint32_t i = 0; i < bytes && text[i]; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) n++;
  return n;
}

/* ======================================================================
** The info record
*/

vq_case_info* vqi_case_info_new(void) {
  return (vq_case_info*)calloc(1, sizeof(vq_case_info));
}

static void texts_free(char** texts, uint32_t count) {
  for (uint32_t i = 0; texts && i < count; i++) free(texts[i]);
  free(texts);
}

void vqi_case_info_delete(vq_case_info* info) {
  if (!info) return;
  texts_free(info->chop_words, info->chop_word_count);
  texts_free(info->word_input, info->word_count);
  texts_free(info->word_standard, info->word_count);
  texts_free(info->word_regexed, info->word_count);
  texts_free(info->word_final, info->word_count);
  free(info->word_scheme_matched);
  free(info->word_regex_matched);
  free(info);
}

static char* text_new(const char* text) {
  char* t = (char*)malloc(VQ_CASE_TEXT_BUFFER);
  if (t) vqi_utf8_copy(t, text ? text : "", VQ_CASE_TEXT_BUFFER);
  return t;
}

/* Grows one array of the record to cap elements. */
template <typename T>
static int grow(T** array, uint32_t cap) {
  T* grown = (T*)realloc(*array, cap * sizeof(T));
  if (!grown) return VQ_E_MEMORY;
  *array = grown;
  return 0;
}

int vqi_case_info_entry_add(vq_case_info* info, const char* input, uint32_t scheme_matched,
                            uint32_t regex_matched, const char* standard, const char* regexed,
                            const char* final_text) {
  if (!info) return 0;
  if (info->word_count == info->entry_capacity) {
    uint32_t cap = info->entry_capacity ? info->entry_capacity * 2 : 8;
    if (grow(&info->word_input, cap) < 0 || grow(&info->word_standard, cap) < 0 ||
        grow(&info->word_regexed, cap) < 0 || grow(&info->word_final, cap) < 0 ||
        grow(&info->word_scheme_matched, cap) < 0 || grow(&info->word_regex_matched, cap) < 0)
      return VQ_E_MEMORY;
    info->entry_capacity = cap;
  }
  char* texts[4] = {text_new(input), text_new(standard), text_new(regexed), text_new(final_text)};
  if (!texts[0] || !texts[1] || !texts[2] || !texts[3]) {
    for (char* t : texts) free(t);
    return VQ_E_MEMORY;
  }
  uint32_t i = info->word_count++;
  info->word_input[i] = texts[0];
  info->word_standard[i] = texts[1];
  info->word_regexed[i] = texts[2];
  info->word_final[i] = texts[3];
  info->word_scheme_matched[i] = scheme_matched;
  info->word_regex_matched[i] = regex_matched;
  return 0;
}

/* Replaces the record's chopped words by the words of c. 0 or -600. */
static int chop_words_record(vq_case_info* info, const vq_chop_result* c) {
  texts_free(info->chop_words, info->chop_word_count);
  info->chop_words = NULL;
  info->chop_word_count = 0;
  int32_t n = vqi_chop_pieces_count(&c->words);
  if (n <= 0) return 0;
  info->chop_words = (char**)calloc((size_t)n, sizeof(char*));
  if (!info->chop_words) return VQ_E_MEMORY;
  for (int32_t k = 0; k < n; k++) {
    info->chop_words[k] = text_new(vqi_chop_pieces_get(&c->words, k)->text);
    if (!info->chop_words[k]) {
      texts_free(info->chop_words, (uint32_t)k);
      info->chop_words = NULL;
      return VQ_E_MEMORY;
    }
  }
  info->chop_word_count = (uint32_t)n;
  return 0;
}

/* ======================================================================
** Casing one word by type
*/

/* Proper by the first-character method: the first character upper-cased,
** the rest lower-cased, with the rules of lang. */
static void proper_first_char(char* word, const char* lang) {
  const char* cursor = word;
  uint32_t cp = 0;
  vqi_utf8_get_codepoint(&cursor, &cp);
  if (cp == 0) return;
  char first[8];
  size_t first_len = (size_t)(cursor - word);
  if (first_len > sizeof first - 1) return;
  memcpy(first, word, first_len);
  first[first_len] = 0;
  char result[VQ_CASE_TEXT_BUFFER - 1];
  (void)np_uchar_upper(lang, first, result, sizeof result);
  size_t l = strlen(result);
  (void)np_uchar_lower(lang, cursor, result + l, sizeof result - l);
  vqi_utf8_copy(word, result, VQ_CASE_TEXT_BUFFER);
}

/* Applies type to the word in buffer (1025 bytes); a value that is not a
** case type leaves it alone. */
static void type_apply(vq_session* h, const vq_case_defn_part* part, uint32_t type,
                       char* buffer) {
  switch (type) {
    case VQ_CASE_UPPER:
      vqi_upper(h, buffer, VQ_CASE_TEXT_BUFFER);
      break;
    case VQ_CASE_LOWER:
      vqi_lower(h, buffer, VQ_CASE_TEXT_BUFFER);
      break;
    case VQ_CASE_PROPER:
      if (part && part->unicode_casing)
        (void)vqi_proper(h, buffer, VQ_CASE_TEXT_BUFFER);
      else
        proper_first_char(buffer, vqi_case_locale_lang_get(h ? h->current_locale : -1));
      break;
    default:
      break;
  }
}

/* ======================================================================
** Word and phrase steps
*/

/* Takes an output set from the pool; its first slot serves as S. */
static int set_take(vq_case_context* area, vq_scheme_output_set** set) {
  return vqi_scheme_output_pool_take(&area->pool, set);
}

/* Applies the known-pattern regex library to text (1025 bytes) in place:
** 1 when a rule matched, 0 when none, or a failure. */
static int regex_apply(vq_session* h, const vq_case_defn_part* part, char* text) {
  vq_library_stub* lib = NULL;
  int rc = vqi_regexlib_get(h, part->known_pattern_regexlib, &lib);
  if (rc < 0) return rc;
  char result[VQ_CASE_WORK_BUFFER];
  result[0] = 0;
  int conv = 0;
  int matched = vqi_regexlib_apply_rc(h, lib, text, result, 0, NULL, &conv);
  if (conv < 0) return conv;
  if (matched > 0) vqi_utf8_copy(text, result, VQ_CASE_TEXT_BUFFER);
  return matched > 0 ? 1 : 0;
}

/* Applies the known-word scheme to text with options into slot (1025):
** 1 when it replaced anything, 0 when not, or a failure. */
static int scheme_apply(vq_session* h, vq_library_stub* scheme, uint32_t options,
                        const char* text, char* slot) {
  char* outputs[1] = {slot};
  uint32_t count = 0, found = 0;
  int rc = vqi_scheme_apply(h, scheme, text, 1, VQ_SCHEME_TEXT_BUFFER, 0, options, 0, outputs,
                            &count, &found);
  if (rc < 0) return rc;
  return found > 0 ? 1 : 0;
}

int vqi_case_word_apply(vq_session* h, const vq_defn* defn, vq_case_context* area,
                        uint32_t type, const char* word, char* output, vq_case_info* info) {
  vqi_utf8_copy(output, word, VQ_CASE_TEXT_BUFFER);
  if (!word[0]) return 0;
  const vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  if (!part) {
    type_apply(h, NULL, type, output);
    if (info) {
      (void)vqi_case_info_entry_add(info, word, 0, 0, "", "", output);
      if (type != VQ_CASE_NONE) info->default_casing_used = 1;
    }
    return 0;
  }
  vq_scheme_output_set* set = NULL;
  int rc = set_take(area, &set);
  if (rc < 0) return rc;
  char standard[VQ_CASE_TEXT_BUFFER], regexed[VQ_CASE_TEXT_BUFFER];
  vqi_utf8_copy(standard, word, sizeof standard);
  uint32_t scheme_flag = 0, regex_flag = 0;
  if (part->known_word_scheme != VQ_DEFN_NONE) {
    vq_library_stub* scheme = NULL;
    uint32_t options = 0;
    rc = vqi_scheme_get(h, part->known_word_scheme, &scheme, &options);
    if (rc >= 0) rc = scheme_apply(h, scheme, options, output, set->slots[0]);
    if (rc < 0) {
      vqi_scheme_output_pool_give(&area->pool);
      return rc;
    }
    if (rc == 1) {
      chars_copy(output, VQ_CASE_TEXT_BUFFER, set->slots[0], 0, np_uchar_length(word));
      scheme_flag = 1;
      if (info) info->known_word_scheme_matched = 1;
      vqi_utf8_copy(standard, output, sizeof standard);
    }
  }
  vqi_utf8_copy(regexed, standard, sizeof regexed);
  if (part->known_pattern_regexlib != VQ_DEFN_NONE &&
      !(part->skip_regexlib_on_scheme_xform && scheme_flag)) {
    rc = regex_apply(h, part, output);
    if (rc < 0) {
      vqi_scheme_output_pool_give(&area->pool);
      return rc;
    }
    if (rc == 1) {
      regex_flag = 1;
      if (info) info->known_pattern_regex_matched = 1;
      vqi_utf8_copy(regexed, output, sizeof regexed);
    }
  }
  if (!scheme_flag && !regex_flag) type_apply(h, part, type, output);
  if (info) {
    (void)vqi_case_info_entry_add(info, word, scheme_flag, regex_flag, standard, regexed, output);
    if (!scheme_flag && !regex_flag && type != VQ_CASE_NONE) info->default_casing_used = 1;
  }
  vqi_scheme_output_pool_give(&area->pool);
  return 0;
}

/* The phrase step on words i..j (i < j) of c, in place. */
static int phrase_apply(vq_session* h, const vq_case_defn_part* part, vq_case_context* area,
                        uint32_t type, vq_chop_result* c, int32_t i, int32_t j,
                        vq_case_info* info) {
  vq_scheme_output_set* set = NULL;
  int rc = set_take(area, &set);
  if (rc < 0) return rc;
  char phrase[VQ_CASE_WORK_BUFFER];
  char input[VQ_CASE_TEXT_BUFFER] = "", standard[VQ_CASE_TEXT_BUFFER] = "",
       regexed[VQ_CASE_TEXT_BUFFER] = "";
  int changed = 0;
  uint32_t scheme_flag = 0, regex_flag = 0;
  uint32_t words = (uint32_t)(j - i + 1);
  uint32_t* offsets = (uint32_t*)malloc(words * sizeof(uint32_t));
  if (!offsets) {
    vqi_scheme_output_pool_give(&area->pool);
    return VQ_E_MEMORY;
  }
  if (part->known_word_scheme != VQ_DEFN_NONE) {
    words_text(c, i, j, phrase, VQ_CASE_TEXT_BUFFER, offsets);
    if (info) vqi_utf8_copy(input, phrase, sizeof input);
    vq_library_stub* scheme = NULL;
    uint32_t options = 0;
    rc = vqi_scheme_get(h, part->known_word_scheme, &scheme, &options);
    /* The whole run is looked up as one element. */
    if (rc >= 0) rc = scheme_apply(h, scheme, options & ~VQ_SCHEME_OPT_ELEMENT, phrase,
                                   set->slots[0]);
    if (rc < 0) {
      free(offsets);
      vqi_scheme_output_pool_give(&area->pool);
      return rc;
    }
    if (rc == 1) {
      /* Word k takes as many characters of the standard as it has, from
      ** its own character offset within the looked-up text. */
      for (int32_t k = i; k <= j; k++) {
        const vq_chop_piece* w = vqi_chop_pieces_get(&c->words, k);
        char piece[VQ_CASE_TEXT_BUFFER];
        chars_copy(piece, sizeof piece, set->slots[0], chars_in(phrase, offsets[k - i]),
                   np_uchar_length(w->text));
        word_set(c, k, piece, VQ_CASE_TEXT_BUFFER);
      }
      changed = 1;
      scheme_flag = 1;
      if (info) {
        info->known_word_scheme_matched = 1;
        words_text(c, i, j, standard, sizeof standard, NULL);
      }
    }
  }
  free(offsets);
  if (part->known_pattern_regexlib != VQ_DEFN_NONE &&
      !(part->skip_regexlib_on_scheme_xform && changed)) {
    for (int32_t k = i; k <= j; k++) {
      char text[VQ_CASE_TEXT_BUFFER];
      vqi_utf8_copy(text, vqi_chop_pieces_get(&c->words, k)->text, sizeof text);
      rc = regex_apply(h, part, text);
      if (rc < 0) {
        vqi_scheme_output_pool_give(&area->pool);
        return rc;
      }
      if (rc == 1) {
        word_set(c, k, text, VQ_CASE_TEXT_BUFFER);
        changed = 1;
        regex_flag = 1;
      }
    }
    if (info && regex_flag) {
      info->known_pattern_regex_matched = 1;
      words_text(c, i, j, regexed, sizeof regexed, NULL);
    }
  }
  if (changed) {
    if (info) {
      char final_text[VQ_CASE_TEXT_BUFFER];
      words_text(c, i, j, final_text, sizeof final_text, NULL);
      (void)vqi_case_info_entry_add(info, input, scheme_flag, regex_flag, standard, regexed,
                                    final_text);
    }
  } else {
    for (int32_t k = i; k <= j; k++) {
      vq_chop_piece* w = vqi_chop_pieces_get(&c->words, k);
      char before[VQ_CASE_TEXT_BUFFER];
      vqi_utf8_copy(before, w->text, sizeof before);
      char cased[VQ_CASE_TEXT_BUFFER];
      vqi_utf8_copy(cased, w->text, sizeof cased);
      type_apply(h, part, type, cased);
      word_set(c, k, cased, VQ_CASE_TEXT_BUFFER);
      if (info) {
        (void)vqi_case_info_entry_add(info, before, 0, 0, "", "", cased);
        info->default_casing_used = 1;
      }
    }
  }
  vqi_scheme_output_pool_give(&area->pool);
  return 0;
}

/* ======================================================================
** The run
*/

/* The first j (i < j < n, longest first) whose run of words i..j the
** scheme knows, or -1. */
static int32_t run_find(vq_session* h, vq_library_stub* scheme, uint32_t options,
                        const vq_chop_result* c, int32_t i, int32_t n) {
  char text[VQ_CASE_WORK_BUFFER];
  for (int32_t j = n - 1; j > i; j--) {
    words_text(c, i, j, text, VQ_CASE_TEXT_BUFFER, NULL);
    if (vqi_scheme_lookup(h, scheme, options, text, NULL) == 1) return j;
  }
  return -1;
}

int vqi_case_apply(vq_session* h, const vq_defn* defn, vq_case_context* area, uint32_t type,
                   const char* input, uint32_t max_len, char* output, vq_case_info* info) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!area) return VQ_E_STATE;
  vq_defn* d = (vq_defn*)defn;
  const vq_case_defn_part* part = vqi_case_defn_part_of(defn);
  if (part && !part->configured) {
    int rc = vqi_case_defn_configure(h, d);
    if (rc < 0) return rc;
  }
  output[0] = 0;
  char work[VQ_CASE_WORK_BUFFER];
  uint32_t pre_matched = 0;
  if (d && d->preprocessing_regexlib_count > 0) {
    vq_library_stub* lib = NULL;
    int rc = vqi_regexlib_get(h, d->preprocessing_regexlibs[0], &lib);
    if (rc < 0) return rc;
    char in[VQ_CASE_TEXT_BUFFER];
    vqi_utf8_copy(in, input, sizeof in);
    work[0] = 0;
    int conv = 0;
    pre_matched = vqi_regexlib_apply_rc(h, lib, in, work, 0, NULL, &conv) > 0;
    if (conv < 0) return conv;
  } else {
    vqi_utf8_copy(work, input, max_len < sizeof work ? max_len : (uint32_t)sizeof work);
  }
  if (info) {
    info->preprocessed_matched = pre_matched;
    vqi_utf8_copy(info->preprocessed_string, work, sizeof info->preprocessed_string);
  }
  /* The chopper takes at most 1024 bytes. */
  work[vqi_utf8_cut(work, strnlen(work, VQ_CHOP_TEXT_MAX))] = 0;
  vq_chop_result c;
  memset(&c, 0, sizeof c);
  int32_t chopper = d ? (int32_t)d->chopper_index : -1;
  int rc = vqi_chopper_chop(h, NULL, chopper, work, &c);
  if (rc < 0) {
    vqi_chop_result_free(&c);
    return rc;
  }
  if (info && (rc = chop_words_record(info, &c)) < 0) {
    vqi_chop_result_free(&c);
    return rc;
  }
  int32_t n = vqi_chop_pieces_count(&c.words);
  vq_library_stub* scheme = NULL;
  uint32_t options = 0;
  for (int32_t i = 0; i < n; i++) {
    if (part && part->known_word_scheme != VQ_DEFN_NONE) {
      rc = vqi_scheme_get(h, part->known_word_scheme, &scheme, &options);
      if (rc < 0) break;
      int32_t j = run_find(h, scheme, options, &c, i, n);
      if (j > i) {
        rc = phrase_apply(h, part, area, type, &c, i, j, info);
        if (rc < 0) break;
        i = j;
        continue;
      }
    }
    char cased[VQ_CASE_WORK_BUFFER];
    rc = vqi_case_word_apply(h, defn, area, type, vqi_chop_pieces_get(&c.words, i)->text, cased,
                             info);
    if (rc < 0) break;
    word_set(&c, i, cased, max_len);
  }
  if (rc < 0) {
    vqi_chop_result_free(&c);
    return rc;
  }
  string_rebuild(&c, work, VQ_CASE_WORK_BUFFER);
  vqi_chop_result_free(&c);
  vqi_utf8_copy(output, work, max_len);
  if (info) vqi_utf8_copy(info->concat_string, work, sizeof info->concat_string);
  if (!d || d->postprocessing_regexlib == VQ_DEFN_NONE) return 0;
  vq_library_stub* lib = NULL;
  rc = vqi_regexlib_get(h, d->postprocessing_regexlib, &lib);
  if (rc < 0) return rc;
  int conv = 0;
  work[0] = 0;
  int matched = vqi_regexlib_apply_rc(h, lib, output, work, 0, NULL, &conv);
  if (conv < 0) return conv;
  if (matched > 0) {
    if (info) info->postprocessed_matched = 1;
    vqi_utf8_copy(output, work, VQ_CASE_STRING_BUFFER);
  }
  return 0;
}
