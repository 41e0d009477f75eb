/*
** The chop engine: cuts one UTF-8 text of at most 1024 bytes into words,
** separators and suppressed pieces with a chopper. A chop runs up to two
** passes over the text, each writing one piece code per byte: the
** character-table pass (by class and operation of every character) and
** the rule pass (regular-expression and vocabulary rules guarded by
** prerequisite programs over a flag set). The rule codes are merged into
** the table codes by priority and the result is built from the merged
** codes with pieces from the work area's pool. A chop info, when given,
** tells for every word what made it start where it does.
**
** Bounds. Every buffer is fixed (1025 bytes, a stack of 32 values); only
** pieces are allocated, from the work area's pool. A rule whose match is
** empty applies its marks and flags and stays at its position only while
** it changes the flag set, and at most 256 times at one position; then the
** cursor moves on one byte, so a chop always ends. Regular expressions run
** under the match limits of vqi_regex.h.
**
** Regex rules are found by a search forward from the cursor; a rule whose
** pattern opens with a lookbehind is found through its gate instead, the
** fast way of tmchopgate.cc (vqi_chop_gate.h says why it exists), and
** vqi_chop_regex_next below is the plain way that fuzz/fuzz_chop_gate.cc
** holds the gate to.
**
** Also here: the handle's chop work area and the back ends of the chop and
** chop-info exports.
**
** Tested by chop_test.cc, chop_search_test.cc and fuzz/fuzz_chop.cc.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>

#include "vqi_case.h"
#include "vqi_chop.h"
#include "vqi_chop_gate.h"
#include "vqi_encoding.h"
#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_vocab.h"
#include "vqx.h"

static const char VQ_MODULE[] = "tmchop";

/* Bytes of a vocabulary rule's first look at the upper-cased rest; the
** rest is cased whole only when a word may run past it. */
#define UPPER_WINDOW 128

/* ---- the work area ------------------------------------------------------------ */

int vqi_chop_context_create(void** area) {
  *area = NULL;
  vq_chop_context* c = (vq_chop_context*)calloc(1, sizeof *c);
  if (!c) return VQ_E_MEMORY;
  c->pieces = vqi_pool_create((uint32_t)sizeof(vq_chop_piece));
  if (!c->pieces) {
    free(c);
    return VQ_E_MEMORY;
  }
  *area = c;
  return 0;
}

int vqi_chop_context_free(void* area) {
  vq_chop_context* c = (vq_chop_context*)area;
  if (!c) return 0;
  vqi_pool_destroy(c->pieces);
  free(c);
  return 0;
}

/* ---- UTF-8 ---------------------------------------------------------------------- */

/* Decodes the character at text[pos] (the text is terminated at n):
** *cp and its length; a sequence that is not valid UTF-8 reads as '?' and
** is one byte long. */
static inline uint32_t decode(const unsigned char* text, uint32_t pos, uint32_t n, uint32_t* cp) {
  unsigned char c = text[pos];
  if (c < 0x80) {
    *cp = c;
    return 1;
  }
  uint32_t need, value, min;
  if (c >= 0xC2 && c <= 0xDF) {
    need = 1, value = c & 0x1F, min = 0x80;
  } else if (c >= 0xE0 && c <= 0xEF) {
    need = 2, value = c & 0x0F, min = 0x800;
  } else if (c >= 0xF0 && c <= 0xF4) {
    need = 3, value = c & 0x07, min = 0x10000;
  } else {
    *cp = '?';
    return 1;
  }
  if (pos + need >= n) {
    *cp = '?';
    return 1;
  }
  for (uint32_t k = 1; k <= need; k++) {
    unsigned char d = text[pos + k];
    if ((d & 0xC0) != 0x80) {
      *cp = '?';
      return 1;
    }
    value = (value << 6) | (d & 0x3F);
  }
  if (value < min || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
    *cp = '?';
    return 1;
  }
  *cp = value;
  return need + 1;
}

/* ---- passes ------------------------------------------------------------------------- */

/* 1 when text[0..n) holds only ASCII bytes. */
static int ascii_only(const unsigned char* text, uint32_t n) {
  unsigned char any = 0;
  for (uint32_t i = 0; i < n; i++) any |= text[i];
  return any < 0x80;
}

/* Copies text[0..n] (n bytes and the terminator) into destination when
** the n bytes are all ASCII: 1; else 0, with destination written in part.
** Sixteen bytes at a time, the last group ending at the terminator. */
static int ascii_copy(char* destination, const unsigned char* text, uint32_t n) {
#if defined(__SSE2__)
  if (n >= 16) {
    __m128i any = _mm_setzero_si128();
    for (uint32_t p = 0; p + 16 <= n; p += 16) {
      const __m128i v = _mm_loadu_si128((const __m128i*)(text + p));
      any = _mm_or_si128(any, v);
      _mm_storeu_si128((__m128i*)(destination + p), v);
    }
    const __m128i last = _mm_loadu_si128((const __m128i*)(text + n - 16));
    any = _mm_or_si128(any, last);
    _mm_storeu_si128((__m128i*)(destination + n - 16), last);
    destination[n] = 0;
    return _mm_movemask_epi8(any) == 0;
  }
#endif
  if (!ascii_only(text, n)) return 0;
  memcpy(destination, text, n + 1);
  return 1;
}

/* Every position 4, then 0 at 0 and at n. -601 beyond 1024 bytes. */
static int codes_preset(int8_t* codes, uint32_t n) {
  if (n > VQ_CHOP_TEXT_MAX) return VQ_E_DEPTH;
  memset(codes, VQ_CHOP_CODE_CONTINUE, n);
  codes[0] = VQ_CHOP_CODE_WORD;
  codes[n] = VQ_CHOP_CODE_WORD;
  return 0;
}

/* Class and operation of cp in a finished table (the lookup without its
** checks, which the pass has made once), as vqi_chop_ascii_code packs them:
** an ASCII byte from the table's own codes, others by a search of the
** further entries or their default. */
static inline uint32_t table_code(const vq_chopper_table* t, uint32_t cp) {
  if (cp < VQ_CHOP_ASCII_ENTRIES) return t->ascii_codes[cp];
  uint32_t lo = VQ_CHOP_ASCII_ENTRIES, hi = t->char_count;
  while (lo < hi) {
    uint32_t mid = lo + (hi - lo) / 2;
    uint32_t v = t->chars[mid].value;
    if (v == cp)
      return vqi_chop_ascii_code(t->chars[mid].classification, t->chars[mid].operation);
    if (v > cp)
      lo = mid + 1;
    else
      hi = mid;
  }
  uint32_t cls = 0, op = 0;
  vqi_chopper_char_default(cp, &cls, &op);
  return vqi_chop_ascii_code(cls, op);
}

/* One step of the table pass from state over a character of the code
** (vqi_chop_ascii_code) without sources, as table_pass takes it: the next
** state and, above it, the code written there. */
static inline uint32_t table_step(const vq_chop_matrix* m, uint32_t state, uint32_t code) {
  const uint32_t mode = state >> 3, previous = state & 7;
  const uint32_t cls = VQ_CHOP_ASCII_CLASS(code), op = VQ_CHOP_ASCII_OPER(code);
  uint32_t emit = VQ_CHOP_CODE_CONTINUE, next_mode = mode, next_previous = previous;
  switch (op) {
    case VQ_CHOP_OPER_TRIM:
      if (mode != VQ_CHOP_STEP_MODE_SEPARATOR) {
        emit = VQ_CHOP_CODE_SEPARATOR;
        next_mode = VQ_CHOP_STEP_MODE_SEPARATOR;
      }
      break;
    case VQ_CHOP_OPER_SUPPRESS:
      if (mode == VQ_CHOP_STEP_MODE_WORD) next_previous = cls;
      if (mode != VQ_CHOP_STEP_MODE_SUPPRESSED) {
        emit = VQ_CHOP_CODE_SUPPRESSED;
        next_mode = VQ_CHOP_STEP_MODE_SUPPRESSED;
      }
      break;
    default:
      if (mode != VQ_CHOP_STEP_MODE_WORD || (*m)[previous][cls]) emit = VQ_CHOP_CODE_WORD;
      next_mode = VQ_CHOP_STEP_MODE_WORD;
      next_previous = cls;
      break;
  }
  return (next_mode << 3 | next_previous) | emit << 5;
}

void vqi_chopper_table_steps_make(vq_chopper_table* t) {
  const vq_chop_matrix* m = t->separation ? t->separation : &vqi_chop_matrix_off;
  for (uint32_t state = 0; state < VQ_CHOP_STEP_STATES; state++)
    for (uint32_t c = 0; c < VQ_CHOP_ASCII_ENTRIES; c++)
      t->steps[state][c] = (uint8_t)table_step(m, state, t->ascii_codes[c]);
  memcpy(t->steps_key, t->ascii_codes, VQ_CHOP_ASCII_ENTRIES);
  memcpy(t->steps_key + VQ_CHOP_ASCII_ENTRIES, m, sizeof *m);
  t->steps_ready = 1;
  /* The pairs: a byte of each code stands for every byte of that code. */
  uint32_t classes = 0;
  uint8_t sample[16];
  t->pairs_ready = 0;
  t->follow_ready = 0;
  for (uint32_t c = 1; c < VQ_CHOP_ASCII_ENTRIES; c++) {
    uint32_t k = 0;
    while (k < classes && t->ascii_codes[sample[k]] != t->ascii_codes[c]) k++;
    if (k == classes) {
      if (classes == 16) return;
      sample[classes++] = (uint8_t)c;
    }
    t->pair_class[c] = (uint8_t)k;
  }
  t->pair_class[0] = 0;
  memset(t->pair_next, 0, sizeof t->pair_next);
  memset(t->pair_codes, 0, sizeof t->pair_codes);
  for (uint32_t state = 0; state < VQ_CHOP_STEP_STATES; state++)
    for (uint32_t i = 0; i < classes; i++) {
      const uint32_t first = t->steps[state][sample[i]];
      for (uint32_t j = 0; j < classes; j++) {
        const uint32_t second = t->steps[first & 0x1F][sample[j]];
        t->pair_next[state][i << 4 | j] = (uint8_t)(second & 0x1F);
        t->pair_codes[state][i << 4 | j] = (uint16_t)((first >> 5) | (second >> 5) << 8);
      }
    }
  t->pairs_ready = 1;
  /* The code at a byte by the byte before, when no state the pass may be in
  ** before that byte changes it. */
  memset(t->follow_codes, 0, sizeof t->follow_codes);
  for (uint32_t j = 0; j < classes; j++)
    t->follow_codes[VQ_CHOP_FOLLOW_START << 4 | j] =
        (uint8_t)(t->steps[VQ_CHOP_STEP_START][sample[j]] >> 5);
  for (uint32_t i = 0; i < classes; i++)
    for (uint32_t j = 0; j < classes; j++) {
      const uint32_t code = t->steps[t->steps[0][sample[i]] & 0x1F][sample[j]] >> 5;
      for (uint32_t state = 1; state < VQ_CHOP_STEP_STATES; state++)
        if (t->steps[t->steps[state][sample[i]] & 0x1F][sample[j]] >> 5 != code) return;
      t->follow_codes[i << 4 | j] = (uint8_t)code;
    }
  t->follow_ready = 1;
}

/* 1 when the table's steps were made from its present ASCII codes and
** matrix. */
static inline int table_steps_current(const vq_chopper_table* t, const vq_chop_matrix* m) {
  if (!t->steps_ready) return 0;
#if defined(__SSE2__)
  /* Both sizes are whole groups of 16: every group compared, one test. */
  static_assert(VQ_CHOP_ASCII_ENTRIES % 16 == 0 && sizeof *m % 16 == 0, "groups of 16");
  __m128i differ = _mm_setzero_si128();
  for (uint32_t k = 0; k < VQ_CHOP_ASCII_ENTRIES; k += 16)
    differ = _mm_or_si128(differ, _mm_xor_si128(_mm_loadu_si128((const __m128i*)(t->steps_key + k)),
                                                _mm_loadu_si128((const __m128i*)(t->ascii_codes + k))));
  const uint8_t* matrix = &(*m)[0][0];
  for (uint32_t k = 0; k < sizeof *m; k += 16)
    differ = _mm_or_si128(
        differ, _mm_xor_si128(
                    _mm_loadu_si128((const __m128i*)(t->steps_key + VQ_CHOP_ASCII_ENTRIES + k)),
                    _mm_loadu_si128((const __m128i*)(matrix + k))));
  return _mm_movemask_epi8(_mm_cmpeq_epi8(differ, _mm_setzero_si128())) == 0xFFFF;
#else
  return memcmp(t->steps_key, t->ascii_codes, VQ_CHOP_ASCII_ENTRIES) == 0 &&
         memcmp(t->steps_key + VQ_CHOP_ASCII_ENTRIES, m, sizeof *m) == 0;
#endif
}

/* The steps over text[pos..end) from state (the text is n bytes long and no
** character crosses end). */
static void table_steps_run(const vq_chopper_table* t, const vq_chop_matrix* m,
                            const unsigned char* text, uint32_t n, uint32_t pos, uint32_t end,
                            uint32_t state, int8_t* codes) {
  const int pairs = t->pairs_ready != 0;
  while (pos < end) {
    const uint32_t c = text[pos];
    if (c - 1 < 0x7F) {
      const uint32_t d = pos + 1 < end ? text[pos + 1] : 0;
      if (pairs && d - 1 < 0x7F) {
        const uint32_t pair = (uint32_t)t->pair_class[c] << 4 | t->pair_class[d];
        const uint32_t two = t->pair_codes[state][pair];
        codes[pos] = (int8_t)(two & 0xFF);
        codes[pos + 1] = (int8_t)(two >> 8);
        state = t->pair_next[state][pair];
        pos += 2;
        continue;
      }
      const uint32_t step = t->steps[state][c];
      codes[pos++] = (int8_t)(step >> 5);
      state = step & 0x1F;
      continue;
    }
    if (c == 0) break;
    uint32_t cp = c;
    const uint32_t len = decode(text, pos, n, &cp);
    const uint32_t step = table_step(m, state, table_code(t, cp));
    codes[pos] = (int8_t)(step >> 5);
    state = step & 0x1F;
    pos += len;
  }
}

/* The table pass without sources by the table's steps: two ASCII bytes at
** a time by the pairs, else one step per ASCII byte, a character beyond
** ASCII by its own step; the same codes as table_pass. The codes are
** preset to CONTINUE. A longer text is taken as two runs side by side,
** split after a TRIM byte from its middle on: after one the pass is in a
** separator, where the class of the character before never bears on what
** follows, so the second run starts there as in any separator. */
static void table_pass_steps(const vq_chopper_table* t, const vq_chop_matrix* m,
                             const unsigned char* text, uint32_t n, int8_t* codes) {
  enum {
    SPLIT_LEAST = 32,
    SEPARATOR_STATE = VQ_CHOP_STEP_MODE_SEPARATOR * 8 + VQ_CHOP_CLASS_NULL
  };
  uint32_t split = n;
  if (t->pairs_ready && n >= SPLIT_LEAST)
    for (uint32_t k = n / 2; k + 8 < n; k++)
      if (text[k] - 1u < 0x7Fu &&
          VQ_CHOP_ASCII_OPER(t->ascii_codes[text[k]]) == VQ_CHOP_OPER_TRIM) {
        split = k + 1;
        break;
      }
  if (split == n) {
    table_steps_run(t, m, text, n, 0, n, VQ_CHOP_STEP_START, codes);
    return;
  }
  /* Both runs a pair of ASCII bytes at a time while they can. */
  uint32_t a = 0, b = split, sa = VQ_CHOP_STEP_START, sb = SEPARATOR_STATE;
  while (a + 2 <= split && b + 2 <= n) {
    const uint32_t a0 = text[a], a1 = text[a + 1], b0 = text[b], b1 = text[b + 1];
    if (a0 - 1 >= 0x7F || a1 - 1 >= 0x7F || b0 - 1 >= 0x7F || b1 - 1 >= 0x7F) break;
    const uint32_t pa = (uint32_t)t->pair_class[a0] << 4 | t->pair_class[a1];
    const uint32_t pb = (uint32_t)t->pair_class[b0] << 4 | t->pair_class[b1];
    const uint32_t ta = t->pair_codes[sa][pa], tb = t->pair_codes[sb][pb];
    sa = t->pair_next[sa][pa];
    sb = t->pair_next[sb][pb];
    codes[a] = (int8_t)(ta & 0xFF);
    codes[a + 1] = (int8_t)(ta >> 8);
    codes[b] = (int8_t)(tb & 0xFF);
    codes[b + 1] = (int8_t)(tb >> 8);
    a += 2;
    b += 2;
  }
  table_steps_run(t, m, text, n, a, split, sa, codes);
  table_steps_run(t, m, text, n, b, n, sb, codes);
}

/* The table pass without sources over an ASCII text by the codes that
** follow a byte: each position's code from its byte and the byte before,
** with no state carried from one position to the next, so that every
** position is written (the same codes as table_pass_steps).
** With gates (a byte's gate bits, as the rule pass's marks read them) it
** also writes bits[p] = gates[text[p]] while it reads the bytes. */
static inline __attribute__((always_inline)) void table_pass_follow(
    const vq_chopper_table* t, const unsigned char* text, uint32_t n, int8_t* codes,
    const uint8_t* gates, uint8_t* bits) {
  const uint8_t* index = t->pair_class;
  const uint8_t* follow = t->follow_codes;
  uint32_t before = VQ_CHOP_FOLLOW_START;
  uint32_t p = 0;
  for (; p + 8 <= n; p += 8) {
    uint64_t eight = 0;
    for (uint32_t k = 0; k < 8; k++) {
      const uint32_t c = text[p + k];
      const uint32_t here = index[c];
      eight |= (uint64_t)follow[before << 4 | here] << (8 * k);
      before = here;
      if (gates) bits[p + k] = gates[c];
    }
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    memcpy(codes + p, &eight, sizeof eight);
#else
    for (uint32_t k = 0; k < 8; k++) codes[p + k] = (int8_t)(eight >> (8 * k));
#endif
  }
  for (; p < n; p++) {
    const uint32_t c = text[p];
    const uint32_t here = index[c];
    codes[p] = (int8_t)follow[before << 4 | here];
    before = here;
    if (gates) bits[p] = gates[c];
  }
}

/* The character-table pass over text[0..n) (text_ascii 1 when its bytes
** are all ASCII) into codes, preset as codes_preset does (its failure
** first) where the pass does not write every position. gates, when given,
** is a table of gate bits by byte: a pass that reads the bytes anyway
** writes theirs into bits and sets *bits_made. */
static int table_pass(const vq_chopper* chopper, const unsigned char* text, uint32_t n,
                      int text_ascii, int8_t* codes, vq_chop_info* info, const uint8_t* gates,
                      uint8_t* bits, int* bits_made) {
  *bits_made = 0;
  if (n > VQ_CHOP_TEXT_MAX) return VQ_E_DEPTH;
  const vq_chopper_table* t = &chopper->table;
  if (t->table_editing) return VQ_E_EDIT_HANDLE;
  if (t->char_count < VQ_CHOP_ASCII_ENTRIES || !t->chars) return VQ_E_STATE;
  const vq_chop_matrix* m = t->separation ? t->separation : &vqi_chop_matrix_off;
  if (!info && table_steps_current(t, m)) {
    if (text_ascii && t->follow_ready) {
      codes[0] = codes[n] = VQ_CHOP_CODE_WORD;
      if (gates) {
        table_pass_follow(t, text, n, codes, gates, bits);
        *bits_made = 1;
      } else {
        table_pass_follow(t, text, n, codes, NULL, NULL);
      }
    } else {
      codes_preset(codes, n);
      table_pass_steps(t, m, text, n, codes);
    }
    return 0;
  }
  codes_preset(codes, n);
  uint32_t mode = VQ_CHOP_CODE_CONTINUE, previous = VQ_CHOP_CLASS_NULL;
  uint32_t last_sep = 0, seen_sep = 0;
  uint32_t pos = 0;
  while (pos < n && pos <= VQ_CHOP_TEXT_MAX) {
    if (mode == VQ_CHOP_CODE_WORD) {
      /* An ASCII letter or digit to use that the matrix does not split
      ** from the one before goes on the word: it writes nothing. */
      const uint32_t c = text[pos];
      const uint32_t code = t->ascii_codes[c & 0x7F];
      if (c - 1 < 0x7F && code <= VQ_CHOP_CLASS_NUMBER && !(*m)[previous][code]) {
        previous = code;
        pos++;
        continue;
      }
    }
    uint32_t cp = text[pos], len = 1;
    if (cp >= 0x80) len = decode(text, pos, n, &cp);
    if (cp == 0) break;
    const uint32_t code = table_code(t, cp);
    const uint32_t cls = VQ_CHOP_ASCII_CLASS(code), op = VQ_CHOP_ASCII_OPER(code);
    if (cls == VQ_CHOP_CLASS_LEAD_SEP || cls == VQ_CHOP_CLASS_FULL_SEP) {
      last_sep = cp;
      seen_sep = 1;
    }
    switch (op) {
      case VQ_CHOP_OPER_TRIM:
        if (mode != VQ_CHOP_CODE_SEPARATOR) {
          codes[pos] = VQ_CHOP_CODE_SEPARATOR;
          mode = VQ_CHOP_CODE_SEPARATOR;
        }
        break;
      case VQ_CHOP_OPER_SUPPRESS:
        if (mode == VQ_CHOP_CODE_WORD) {
          codes[pos] = VQ_CHOP_CODE_SUPPRESSED;
          mode = VQ_CHOP_CODE_SUPPRESSED;
          previous = cls;
        } else if (mode != VQ_CHOP_CODE_SUPPRESSED) {
          codes[pos] = VQ_CHOP_CODE_SUPPRESSED;
          mode = VQ_CHOP_CODE_SUPPRESSED;
        }
        break;
      default: /* USE, REPLACE and anything unknown */
        if (mode != VQ_CHOP_CODE_WORD || (*m)[previous][cls]) {
          codes[pos] = VQ_CHOP_CODE_WORD;
          if (info) {
            if (mode == VQ_CHOP_CODE_WORD && t->implicit_separation) {
              info->table_sources[pos].type = VQ_CHOP_SOURCE_IMPLICIT;
              info->table_sources[pos].data = cp;
            } else if (seen_sep) {
              info->table_sources[pos].type = VQ_CHOP_SOURCE_SEPARATOR;
              info->table_sources[pos].data = last_sep;
            }
          }
        }
        mode = VQ_CHOP_CODE_WORD;
        previous = cls;
        break;
    }
    if (cls == VQ_CHOP_CLASS_TRAIL_SEP || cls == VQ_CHOP_CLASS_FULL_SEP) {
      last_sep = cp;
      seen_sep = 1;
    }
    pos += len;
  }
  return 0;
}

/* Evaluates a postfix program on flags with stack (32 values): *holds 1
** or 0. An empty program holds. -601 for a 33rd value, -602 for an
** operator short of values, -603 for an unknown element or not exactly one
** value at the end. */
int vqi_chop_prereq_eval(const vq_chopper_prereq_op* program, uint32_t count,
                         const uint8_t* flags, int32_t* stack, int32_t* holds) {
  *holds = 1;
  if (count == 0) return 0;
  uint32_t top = 0;
  for (uint32_t i = 0; i < count; i++) {
    const vq_chopper_prereq_op* op = &program[i];
    switch (op->type) {
      case VQ_CHOP_OP_FLAG:
        if (top >= VQ_CHOP_STACK_SIZE) return VQ_E_DEPTH;
        stack[top++] = (op->value >= 0 && op->value < VQ_CHOP_FLAG_COUNT && flags[op->value]) ? 1
                                                                                            : 0;
        break;
      case VQ_CHOP_OP_AND:
      case VQ_CHOP_OP_OR: {
        if (top < 2) return VQ_E_CHOP_STACK;
        int32_t b = stack[--top];
        int32_t a = stack[--top];
        stack[top++] = op->type == VQ_CHOP_OP_AND ? (a && b) : (a || b);
        break;
      }
      case VQ_CHOP_OP_NOT:
        if (top < 1) return VQ_E_CHOP_STACK;
        stack[top - 1] = !stack[top - 1];
        break;
      default:
        return VQ_E_STATE;
    }
  }
  if (top != 1) return VQ_E_STATE;
  *holds = stack[0] != 0;
  return 0;
}

/* The length of the regular-expression match at cursor; 0 and *matched 0
** when none. When the whole text is known to be well-formed UTF-8 (valid),
** the match skips its own check of the text, which it would otherwise
** repeat over the whole text at every position; a cursor inside a
** character then matches nothing, as the checked match would answer. */
static int try_regex(vq_session* h, const vq_chopper_rule* rule, const char* text, uint32_t n,
                     uint32_t cursor, int valid, uint32_t* length, int* matched) {
  int ov[VQ_REGEX_OVECTOR_SIZE];
  int count = 0;
  uint32_t options = VQ_REGEX_EXEC_ANCHORED;
  if (valid) {
    if (((unsigned char)text[cursor] & 0xC0) == 0x80) {
      *matched = 0;
      return 0;
    }
    options |= VQ_REGEX_EXEC_NO_UTF_CHECK;
  }
  *matched = vqi_regexlib_exec(h, &rule->regex, text, (int32_t)n, (int32_t)cursor, ov,
                               VQ_REGEX_OVECTOR_SIZE, &count, options);
  if (*matched) *length = ov[1] > ov[0] ? (uint32_t)(ov[1] - ov[0]) : 0;
  return 0;
}

/* What a rule pass knows of the next match of a regular-expression rule:
** found by one search forward from a cursor instead of a match tried at
** every position. */
typedef struct regex_ahead {
  uint32_t at;     /* the first position from the search's start where the rule
                   ** matches, n when none, REGEX_AHEAD_UNSET before a search */
  uint32_t length; /* the length of that match */
} regex_ahead;

#define REGEX_AHEAD_UNSET 0xFFFFFFFFu
#define REGEX_AHEAD_OFF 0xFFFFFFFEu /* the rule is tried at every position */

int vqi_chop_regex_next(vq_session* h, const vq_chopper_rule* rule, const char* text, uint32_t n,
                        uint32_t from, int with_gate, uint32_t* at, uint32_t* length) {
  *at = n;
  *length = 0;
  if (with_gate && vqi_chop_gate_current(rule) && rule->gate.lookbehind) {
    if (with_gate == 2) {
      vq_chop_gate_marks marks;
      const int slot = 0;
      vqi_chop_gate_marks_make(&rule, &slot, 1, (const unsigned char*)text, n, NULL, NULL, &marks);
      vqi_chop_gate_search(h, rule, text, n, from, marks.bits[0], marks.words, at, length);
    } else {
      vqi_chop_gate_search(h, rule, text, n, from, NULL, 0, at, length);
    }
    return 0;
  }
  for (uint32_t p = from; p < n; p++) {
    int matched = 0;
    int rc = try_regex(h, rule, text, n, p, 1, length, &matched);
    if (rc < 0) return rc;
    if (matched) {
      *at = p;
      return 0;
    }
  }
  *length = 0;
  return 0;
}

/* The match of a regex rule at cursor through its search ahead: a search
** from cursor when none was made or the last one found a position behind
** it. The text is well-formed UTF-8 of n bytes without a zero byte. A
** search stopped by a limit turns the rule to a match tried at every
** position, as the search cannot tell where the limit was met. A rule
** whose gate knows its lookbehind searches by the gate, by its marks when
** slot is 0 or more. */
static int regex_at(vq_session* h, const vq_chopper_rule* rule, regex_ahead* ahead,
                    const char* text, uint32_t n, uint32_t cursor, const vq_chop_gate_marks* marks,
                    int slot, uint32_t* length, int* matched) {
  if (ahead->at == REGEX_AHEAD_OFF)
    return try_regex(h, rule, text, n, cursor, 1, length, matched);
  if ((ahead->at == REGEX_AHEAD_UNSET || ahead->at < cursor) && vqi_chop_gate_current(rule) &&
      rule->gate.lookbehind) {
    vqi_chop_gate_search(h, rule, text, n, cursor, slot >= 0 ? marks->bits[slot] : NULL,
                slot >= 0 ? marks->words : 0, &ahead->at, &ahead->length);
  } else if (ahead->at == REGEX_AHEAD_UNSET || ahead->at < cursor) {
    int ov[VQ_REGEX_OVECTOR_SIZE];
    int rc = 0;
    if (vqi_regexlib_exec(h, &rule->regex, text, (int32_t)n, (int32_t)cursor, ov,
                          VQ_REGEX_OVECTOR_SIZE, &rc, VQ_REGEX_EXEC_NO_UTF_CHECK)) {
      ahead->at = (uint32_t)ov[0];
      ahead->length = ov[1] > ov[0] ? (uint32_t)(ov[1] - ov[0]) : 0;
    } else if (rc == PCRE2_ERROR_NOMATCH) {
      ahead->at = n;
    } else {
      ahead->at = REGEX_AHEAD_OFF;
      return try_regex(h, rule, text, n, cursor, 1, length, matched);
    }
  }
  *matched = ahead->at == cursor;
  if (*matched) *length = ahead->length;
  return 0;
}

/* Per cursor position, the upper-cased rest shared by the vocabulary
** rules tried there. */
typedef struct upper_cache {
  uint32_t cursor;     /* position cased, or UINT32_MAX */
  uint32_t length;     /* bytes of the cased text */
  uint32_t whole;      /* 1 when the whole rest is cased */
  int32_t locale;      /* locale code used */
} upper_cache;

/* Cases the rest of text from cursor into area->upper: a window first,
** the whole rest when whole is 1. */
static int upper_fill(vq_session* h, vq_chop_context* area, upper_cache* cache, const char* text,
                      uint32_t n, uint32_t cursor, uint32_t whole) {
  if (cache->cursor == cursor && (cache->whole || !whole)) return 0;
  uint32_t rest = n - cursor;
  uint32_t take = rest;
  if (!whole && take > UPPER_WINDOW) take = (uint32_t)vqi_utf8_cut(text + cursor, UPPER_WINDOW);
  if (take == 0) take = rest < UPPER_WINDOW ? rest : UPPER_WINDOW;
  memcpy(area->upper, text + cursor, take);
  area->upper[take] = 0;
  int rc = vqi_upper_by_locale(h, area->upper, cache->locale, VQ_CHOP_TEXT_BUFFER);
  if (rc < 0) return rc;
  cache->cursor = cursor;
  cache->length = (uint32_t)strnlen(area->upper, VQ_CHOP_TEXT_MAX);
  cache->whole = take == rest;
  return 0;
}

/* The vocabulary match at cursor: the longest (shortest with use-shortest)
** prefix of the upper-cased rest that is a word carrying the rule's
** category (any when none). The vocabulary and its category are got first
** (their failures), then the current locale that the casing needs (-707). */
static int try_vocab(vq_session* h, vq_chop_context* area, upper_cache* cache,
                     const vq_chopper_rule* rule, const char* text, uint32_t n, uint32_t cursor,
                     uint32_t* length, int* matched) {
  *matched = 0;
  vq_vocab* vocab = NULL;
  int rc = vqi_vocab_get(h, rule->vocab, &vocab);
  if (rc < 0) return rc;
  if (rule->vocab_category != 0xFFFFFFFFu) {
    const vq_category* cat = NULL;
    rc = vqi_vocab_category_get(vocab, rule->vocab_category, &cat);
    if (rc < 0) return rc;
  }
  if (cache->locale < 0) {
    int32_t code = -1;
    if (vqi_locale_current_code_get(h, &code) < 0) return VQ_E_NO_LOCALE;
    cache->locale = code;
  }
  rc = upper_fill(h, area, cache, text, n, cursor, 0);
  if (rc < 0) return rc;
  for (int pass = 0; pass < 2; pass++) {
    vq_vocab_prefix_state state;
    vqi_vocab_prefix_search_begin(vocab, &state);
    char prefix[VQ_CHOP_TEXT_BUFFER];
    uint32_t remembered = 0, exhausted = 0, len = 0;
    for (len = 1; len <= cache->length; len++) {
      prefix[len - 1] = area->upper[len - 1];
      prefix[len] = 0;
      uint32_t found = 0;
      const vq_vocab_word_entry* entry = NULL;
      vqi_vocab_prefix_search_next(vocab, &state, prefix, &found, &exhausted, &entry);
      if (found && entry) {
        int counts = rule->vocab_category == 0xFFFFFFFFu;
        for (uint32_t k = 0; !counts && k < entry->category_count; k++)
          if (entry->slots[k].category == rule->vocab_category) counts = 1;
        if (counts) {
          remembered = len;
          if (rule->use_shortest) break;
        }
      }
      if (exhausted) break;
    }
    int stopped = exhausted || (rule->use_shortest && remembered);
    if (stopped || cache->whole || pass == 1) {
      if (remembered) {
        *matched = 1;
        *length = remembered;
      }
      return 0;
    }
    rc = upper_fill(h, area, cache, text, n, cursor, 1);
    if (rc < 0) return rc;
  }
  return 0;
}

/* The word starts a rule pass marks, in the order it makes them (which
** never goes back), each position once: what it would write as codes, for
** a merge that needs the marks only. */
typedef struct rule_marks {
  uint32_t count;
  uint16_t at[VQ_CHOP_TEXT_BUFFER + 1];
} rule_marks;

/* Marks a word start at p: into the list when one is kept, else as the
** code there. */
static inline void rule_mark(int8_t* codes, rule_marks* list, uint32_t p) {
  if (!list) {
    codes[p] = VQ_CHOP_CODE_WORD;
    return;
  }
  if (list->count && list->at[list->count - 1] >= p) {
    assert(list->at[list->count - 1] == p);
    return;
  }
  list->at[list->count++] = (uint16_t)p;
}

/* The rule pass over text[0..n) (n bytes without a zero byte; text_ascii 1
** when they are all ASCII) into codes, or into starts when given (its
** codes are then left as they are). */
static int rule_pass(vq_session* h, vq_chop_context* area, const vq_chopper* chopper,
                     const char* text, uint32_t n, int text_ascii, int8_t* codes,
                     rule_marks* starts, const vq_chop_gate_bits_made* made, vq_chop_info* info) {
  /* The flag set is the initial one until a rule fires, then the output
  ** flags of the last rule that fired: it is read where it lies, never
  ** copied. */
  const uint8_t* flags = chopper->rules.initial_flags;
  const vq_ptrarray* list = &chopper->rules.rules;
  int32_t rule_count = vqi_ptrarray_count(list);
  upper_cache cache = {0xFFFFFFFFu, 0, 0, -1};
  const int valid = text_ascii || vqi_utf8_valid(text, n);
  /* On a well-formed text the regex rules search ahead (the first
  ** AHEAD_RULES rules), and the cursor moves on to the nearest position a
  ** rule that holds can match at while no other kind of rule holds. */
  enum { AHEAD_RULES = 64 };
  regex_ahead ahead[AHEAD_RULES];
  const int searching = valid && rule_count <= AHEAD_RULES;
  /* The first VQ_CHOP_GATE_MARKED rules with a lookbehind gate get their marks in
  ** one pass. */
  const vq_chopper_rule* searched[AHEAD_RULES];
  int slot[AHEAD_RULES];
  int slots = 0;
  for (int32_t r = 0; searching && r < rule_count; r++) {
    const vq_chopper_rule* rule = (const vq_chopper_rule*)vqi_ptrarray_get(list, r);
    const int gated = vqi_chop_gate_current(rule);
    const int searchable = gated ? (int)rule->gate.searchable : vqi_chop_regex_searchable(rule->regex.regex);
    ahead[r].at = searchable ? REGEX_AHEAD_UNSET : REGEX_AHEAD_OFF;
    ahead[r].length = 0;
    searched[r] = rule;
    slot[r] = -1;
    if (gated && rule->gate.lookbehind && rule->method == VQ_CHOPPER_METHOD_REGEX &&
        slots < VQ_CHOP_GATE_MARKED)
      slot[r] = slots++;
  }
  vq_chop_gate_marks marks;
  marks.slots = marks.words = 0;
  if (slots)
    vqi_chop_gate_marks_make(searched, slot, (uint32_t)rule_count, (const unsigned char*)text, n, area,
                    made, &marks);
  /* A prerequisite depends on the flags alone, and they change only when a
  ** rule fires: the outcome of each of the first PREREQ_CACHE rules is kept
  ** (-1: not yet evaluated) until the flags change. */
  enum { PREREQ_CACHE = 256 };
  int8_t prereq_holds[PREREQ_CACHE];
  const size_t cached = rule_count < PREREQ_CACHE ? (size_t)rule_count : (size_t)PREREQ_CACHE;
  memset(prereq_holds, -1, cached);
  uint32_t cursor = 0, empties = 0;
  while (cursor < n && text[cursor]) {
    const vq_chopper_rule* fired = NULL;
    uint32_t length = 0;
    uint32_t nearest = searching ? n : cursor + 1; /* where a holding rule may match next */
    for (int32_t r = 0; r < rule_count && !fired; r++) {
      const vq_chopper_rule* rule = (const vq_chopper_rule*)vqi_ptrarray_get(list, r);
      if (rule->errors) continue;
      int32_t holds = 1;
      if (r < PREREQ_CACHE && prereq_holds[r] >= 0) {
        holds = prereq_holds[r];
      } else {
        int rc = vqi_chop_prereq_eval(rule->prereq_program, rule->prereq_count, flags,
                                      area->stack, &holds);
        if (rc < 0) return rc;
        if (r < PREREQ_CACHE) prereq_holds[r] = holds ? 1 : 0;
      }
      if (!holds) continue;
      int rc;
      int matched = 0;
      if (rule->method == VQ_CHOPPER_METHOD_REGEX && searching) {
        rc = regex_at(h, rule, &ahead[r], text, n, cursor, &marks, slot[r], &length, &matched);
        uint32_t next = ahead[r].at > n ? cursor + 1 : ahead[r].at;
        if (next < nearest) nearest = next;
      } else if (rule->method == VQ_CHOPPER_METHOD_REGEX) {
        rc = try_regex(h, rule, text, n, cursor, valid, &length, &matched);
      } else if (rule->method == VQ_CHOPPER_METHOD_VOCAB)
        rc = try_vocab(h, area, &cache, rule, text, n, cursor, &length, &matched);
      else
        rc = VQ_E_GENERIC;
      if (rule->method != VQ_CHOPPER_METHOD_REGEX) nearest = cursor + 1;
      if (rc < 0) return rc;
      if (matched) fired = rule;
    }
    if (!fired) {
      /* No rule matches before nearest: the flags, and so every
      ** prerequisite, stay as they are up to there. */
      cursor = nearest > cursor ? nearest : cursor + 1;
      empties = 0;
      continue;
    }
    if (length > n - cursor) length = n - cursor;
    int changed =
        flags != fired->output_flags && memcmp(flags, fired->output_flags, VQ_CHOP_FLAG_COUNT) != 0;
    flags = fired->output_flags;
    if (changed) memset(prereq_holds, -1, cached);
    if (fired->options & VQ_CHOPPER_RULE_BREAK_BEFORE) {
      rule_mark(codes, starts, cursor);
      if (info) {
        info->rule_sources[cursor].type = VQ_CHOP_SOURCE_RULE;
        info->rule_sources[cursor].data = fired->id;
      }
    }
    if (fired->options & VQ_CHOPPER_RULE_BREAK_AFTER) {
      rule_mark(codes, starts, cursor + length);
      if (info) {
        info->rule_sources[cursor + length].type = VQ_CHOP_SOURCE_RULE;
        info->rule_sources[cursor + length].data = fired->id;
      }
    }
    if (length > 0) {
      cursor += length;
      empties = 0;
    } else if (!changed || ++empties >= VQ_CHOP_EMPTY_MATCH_LIMIT) {
      cursor++;
      empties = 0;
    }
  }
  return 0;
}

/* The priority of a piece code in the merge. */
static inline int priority(int8_t code) {
  switch (code) {
    case VQ_CHOP_CODE_WORD:
    case VQ_CHOP_CODE_UNUSED:
      return 1;
    case VQ_CHOP_CODE_SEPARATOR:
    case VQ_CHOP_CODE_SUPPRESSED:
      return 2;
    default:
      return 0;
  }
}

/* Merges the rule codes b into the table codes a over n positions. */
static void codes_merge(int8_t* a, const int8_t* b, uint32_t n, vq_chop_info* info) {
  int owner_b = 0;
  int8_t current = VQ_CHOP_CODE_CONTINUE;
  for (uint32_t i = 0; i < n; i++) {
    int8_t x = a[i], y = b[i];
    int8_t merged;
    if (x == VQ_CHOP_CODE_CONTINUE && !owner_b) {
      if (priority(y) < priority(current)) {
        merged = VQ_CHOP_CODE_CONTINUE;
      } else {
        merged = y;
        owner_b = 1;
        current = y;
      }
    } else if (y == VQ_CHOP_CODE_CONTINUE && owner_b) {
      if (priority(x) < priority(current)) {
        merged = VQ_CHOP_CODE_CONTINUE;
      } else {
        merged = x;
        owner_b = 0;
        current = x;
      }
    } else if (priority(x) < priority(y)) {
      merged = y;
      owner_b = 1;
      current = y;
    } else {
      merged = x;
      owner_b = 0;
      current = x;
    }
    a[i] = merged;
    if (info) info->merged_sources[i] = owner_b ? info->rule_sources[i] : info->table_sources[i];
  }
}

/* Merges the word starts of a rule pass (list, a text whose table codes
** start with a piece) into the table codes a of n positions, as
** codes_merge does with the rule codes they stand for, without sources:
** where the table goes on, a rule's mark starts a word when the piece it
** falls in is a word, and the table's codes stand everywhere else. The
** cost is in the marks, not in the bytes. */
static void codes_merge_marks(int8_t* a, const rule_marks* list, uint32_t n) {
  uint32_t last = 0; /* the last position before done whose merged code is not CONTINUE */
  uint32_t done = 1; /* a[0..done) is merged */
  for (uint32_t k = 0; k < list->count; k++) {
    const uint32_t i = list->at[k];
    if (i == 0) continue;
    if (i >= n) break;
    for (uint32_t q = i; q > done;)
      if (a[--q] != VQ_CHOP_CODE_CONTINUE) {
        last = q;
        break;
      }
    if (a[i] == VQ_CHOP_CODE_CONTINUE && priority(a[last]) <= priority(VQ_CHOP_CODE_WORD))
      a[i] = VQ_CHOP_CODE_WORD;
    if (a[i] != VQ_CHOP_CODE_CONTINUE) last = i;
    done = i + 1;
  }
}

/* Cuts the piece text[start..end) with code into the result. */
static int piece_cut(vq_session* h, vq_chop_context* area, const unsigned char* text,
                     uint32_t n, uint32_t start, uint32_t end, int8_t code,
                     vq_chop_result* result, uint32_t* text_length, vq_chop_info* info) {
  vq_chop_piece* piece = NULL;
  int rc = vqi_chop_piece_create(h, area->pieces, &piece, start);
  if (rc < 0) return rc;
  uint32_t bytes = 0, chars = 0, want = end - start;
  while (bytes < want) {
    /* A run of ASCII bytes is copied at once; each but a zero byte is a
    ** character. */
    uint32_t run = 0, zeros = 0;
    while (bytes + run < want && text[start + bytes + run] < 0x80)
      zeros += text[start + bytes + run++] == 0;
    if (run) {
      memcpy(piece->text + bytes, text + start + bytes, run);
      if (code != VQ_CHOP_CODE_SUPPRESSED) {
        assert(*text_length + run <= VQ_CHOP_TEXT_MAX);
        memcpy(result->text + *text_length, text + start + bytes, run);
        *text_length += run;
      }
      bytes += run;
      chars += run - zeros;
      continue;
    }
    uint32_t cp = 0;
    uint32_t len = decode(text, start + bytes, n, &cp);
    assert(start + bytes + len <= n);
    memcpy(piece->text + bytes, text + start + bytes, len);
    if (code != VQ_CHOP_CODE_SUPPRESSED) {
      assert(*text_length + len <= VQ_CHOP_TEXT_MAX);
      memcpy(result->text + *text_length, text + start + bytes, len);
      *text_length += len;
    }
    bytes += len;
    if (cp) chars++;
  }
  piece->text[bytes] = 0;
  piece->length = bytes;
  piece->char_count = chars;
  if (bytes != want) {
    vqi_chop_piece_release(piece);
    return VQ_E_STATE;
  }
  vq_ptrarray* list = code == VQ_CHOP_CODE_SEPARATOR    ? &result->separators
                      : code == VQ_CHOP_CODE_SUPPRESSED ? &result->suppressed
                                                        : &result->words;
  rc = vqi_ptrarray_append(list, piece);
  if (rc < 0) {
    vqi_chop_piece_release(piece);
    return rc;
  }
  if (info && list == &result->words && info->word_count < VQ_CHOP_TEXT_BUFFER)
    info->word_sources[info->word_count++] = info->merged_sources[start];
  return 0;
}

/* Builds the result from the merged codes of text[0..n). */
static int result_build(vq_session* h, vq_chop_context* area, const unsigned char* text,
                        uint32_t n, const int8_t* codes, vq_chop_result* result,
                        vq_chop_info* info) {
  uint32_t text_length = 0;
  int rc = 0;
  if (n > 0) {
    uint32_t start = 0;
    int8_t code = codes[0];
    for (uint32_t i = 1; i <= n; i++) {
      if (i < n && codes[i] == VQ_CHOP_CODE_CONTINUE) continue;
      rc = piece_cut(h, area, text, n, start, i, code, result, &text_length, info);
      if (rc < 0) break;
      start = i;
      if (i < n) code = codes[i];
    }
  }
  result->text[text_length] = 0;
  return rc;
}

/* Starts info afresh for a chop of n bytes: no words, no code arrays, the
** sources of positions 0..n cleared, so that it never keeps the words of
** an earlier chop, even when this one stops early. */
static void info_start(vq_chop_info* info, uint32_t n) {
  if (!info) return;
  uint32_t clear = n < VQ_CHOP_TEXT_BUFFER ? n + 1 : VQ_CHOP_TEXT_BUFFER;
  memset(info->table_sources, 0, clear * sizeof info->table_sources[0]);
  memset(info->rule_sources, 0, clear * sizeof info->rule_sources[0]);
  memset(info->merged_sources, 0, clear * sizeof info->merged_sources[0]);
  info->table_codes = info->rule_codes = NULL;
  info->word_count = 0;
}

/* Runs the passes of a chop over text (at most 1024 bytes) into the
** area: *n the bytes chopped, *codes their merged piece codes, none when
** the chopper has neither pass on. info has been started. ascii_length,
** when not -1, is the length of the text, known to be all ASCII. */
static int chop_codes(vq_session* h, vq_chop_context* area, const vq_chopper* chopper,
                      const char* text, int32_t ascii_length, vq_chop_info* info,
                      uint32_t* n_out, const int8_t** codes_out, int* ascii_out) {
  *codes_out = NULL;
  *n_out = 0;
  *ascii_out = 0;
  const vq_chopper_table* t = &chopper->table;
  int use_table = t->use_table != 0, use_rules = chopper->rules.rules_enabled != 0;
  if (!use_table && !use_rules) return 0;
  const unsigned char* bytes = (const unsigned char*)text;
  uint32_t n;
  int text_ascii;
  if (ascii_length >= 0) {
    n = (uint32_t)ascii_length > VQ_CHOP_TEXT_MAX ? VQ_CHOP_TEXT_MAX + 1 : (uint32_t)ascii_length;
    text_ascii = n <= VQ_CHOP_TEXT_MAX;
  } else {
    n = (uint32_t)strnlen(text, VQ_CHOP_TEXT_MAX + 1);
    text_ascii = n <= VQ_CHOP_TEXT_MAX && ascii_only(bytes, n);
  }
  *ascii_out = text_ascii;
  info_start(info, n);
  int rc = 0;
  /* Where the rule pass will mark gates by the area's table of gate bits
  ** (as the last chop did), the table pass writes the text's bits. */
  vq_chop_gate_bits_made made = {0, {area->gate_serials[0], area->gate_serials[1]}};
  if (use_table) {
    const int gates = use_rules && !info && (made.serials[0] || made.serials[1]);
    rc = table_pass(chopper, bytes, n, text_ascii, area->table_codes, info,
                    gates ? area->gate_table : NULL, area->gate_bits, &made.made);
    if (rc < 0) return rc;
  }
  /* Without sources, over table codes that start with a piece, the rule
  ** pass's word starts are merged from a list instead of its codes. */
  const int by_list = use_table && use_rules && !info && n > 0 &&
                      area->table_codes[0] != VQ_CHOP_CODE_CONTINUE;
  rule_marks list;
  list.count = 0;
  if (use_rules) {
    rc = by_list ? 0 : codes_preset(area->rule_codes, n);
    if (rc >= 0)
      rc = rule_pass(h, area, chopper, text, n, text_ascii, area->rule_codes,
                     by_list ? &list : NULL, &made, info);
    if (rc < 0) return rc;
  }
  if (info) {
    info->table_codes = use_table ? area->table_codes : NULL;
    info->rule_codes = use_rules ? area->rule_codes : NULL;
  }
  if (use_table && use_rules) {
    if (by_list)
      codes_merge_marks(area->table_codes, &list, n);
    else
      codes_merge(area->table_codes, area->rule_codes, n, info);
    *codes_out = area->table_codes;
  } else {
    *codes_out = use_table ? area->table_codes : area->rule_codes;
    if (info)
      memcpy(info->merged_sources, use_table ? info->table_sources : info->rule_sources,
             (n + 1) * sizeof info->merged_sources[0]);
  }
  *n_out = n;
  return 0;
}

/* Chops text with a chopper record in hand; see vqi_chopper_chop_with_info. */
int vqi_chopper_chop_record(vq_session* h, vq_chop_context* area, const vq_chopper* chopper,
                            const char* text, vq_chop_result* result, vq_chop_info* info) {
  if (!h) return VQ_E_NULL_HANDLE;
  if (!result) return VQ_E_ARG;
  info_start(info, 0);
  int rc = vqi_chop_result_init(h, result);
  if (rc < 0) return rc;
  if (!chopper || !text) return VQ_E_ARG;
  if (!area) area = vqi_chop_context_get(h);
  if (!area) return VQ_E_STATE;
  uint32_t n = 0;
  const int8_t* codes = NULL;
  int text_ascii = 0;
  rc = chop_codes(h, area, chopper, text, -1, info, &n, &codes, &text_ascii);
  if (rc < 0 || !codes) return rc;
  return result_build(h, area, (const unsigned char*)text, n, codes, result, info);
}

/*
** Chops text (UTF-8, terminated) with the chopper of index: >= 0 a chopper
** library (loaded on first use), -1 and -2 the whitespace-only built-in,
** -3 the whitespace-and-CJK one, another negative index -802. result is
** (re)initialised; its owner frees it on every path. info may be none.
** Nothing is recorded; the failure is returned: -601 for a text over 1024
** bytes, -500 while the table is edited, -601/-602/-603 of programs, -603
** for a piece boundary inside a character, -707, -600, the library
** manager's and the vocabulary's failures.
*/
int vqi_chopper_chop_with_info(vq_session* h, vq_chop_context* area, int32_t index,
                               const char* text, vq_chop_result* result, vq_chop_info* info) {
  if (!h) return VQ_E_NULL_HANDLE;
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(h, index, &chopper);
  if (rc < 0) {
    info_start(info, 0);
    if (result) (void)vqi_chop_result_init(h, result);
    return rc;
  }
  return vqi_chopper_chop_record(h, area, chopper, text, result, info);
}

int vqi_chopper_chop(vq_session* h, vq_chop_context* area, int32_t index, const char* text,
                     vq_chop_result* result) {
  return vqi_chopper_chop_with_info(h, area, index, text, result, NULL);
}

/* ---- back ends of the chop and chop-info exports ------------------------------------------ */

/* The first position of text[0..n) that lies inside a character that a
** piece boundary of codes cuts (characters decoded as cutting a piece does);
** n when every boundary falls between characters. */
static uint32_t boundary_cut_find(const unsigned char* text, uint32_t n, const int8_t* codes) {
  uint32_t pos = 0;
  while (pos < n) {
    if (text[pos] < 0x80) {
      pos++;
      continue;
    }
    uint32_t cp = 0;
    uint32_t len = decode(text, pos, n, &cp);
    for (uint32_t k = 1; k < len; k++)
      if (codes[pos + k] != VQ_CHOP_CODE_CONTINUE) return pos;
    pos += len;
  }
  return n;
}

/* The first position from i (at most n) whose code is not CONTINUE, or n,
** eight codes at a time: codes[n] is the WORD code the passes preset there,
** so that a group of eight may reach it. */
static inline uint32_t piece_end_find(const int8_t* codes, uint32_t i, uint32_t n) {
  const uint64_t continues = 0x0101010101010101ull * (uint8_t)VQ_CHOP_CODE_CONTINUE;
  while (i + 8 <= n + 1) {
    uint64_t eight;
    memcpy(&eight, codes + i, sizeof eight);
    if (eight != continues) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
      return i + (uint32_t)__builtin_ctzll(eight ^ continues) / 8;
#else
      break;
#endif
    }
    i += 8;
  }
  while (i < n && codes[i] == VQ_CHOP_CODE_CONTINUE) i++;
  return i;
}

/* Where the export of a chop's words goes. */
typedef struct words_out {
  char** strings;    /* the caller's buffers (1028 bytes each) */
  int32_t room;      /* how many */
  int32_t count;     /* words exported */
  int rc;            /* the first failure of an export */
  int warn;          /* the last warning of an export, else the import's */
  int copy_ascii;    /* an ASCII word is copied as it stands */
} words_out;

/* Exports the word text[start..end) into the next buffer, if any is left. */
static void word_export(vq_session* h, const unsigned char* text, uint32_t start, uint32_t end,
                        int text_ascii, words_out* out) {
  if (out->rc < 0 || out->count >= out->room) return;
  char* buffer = out->strings[out->count];
  if (!buffer) {
    out->rc = VQ_E_ARG;
    return;
  }
  uint32_t length = end - start;
  if (out->copy_ascii && (text_ascii || ascii_only(text + start, length))) {
    memcpy(buffer, text + start, length);
    buffer[length] = 0;
  } else {
    char word[VQ_CHOP_PIECE_TEXT_SIZE];
    memcpy(word, text + start, length);
    word[length] = 0;
    int r = vqi_string_export_short(h, word, buffer, VQ_STR_CONVERT);
    if (r < 0) {
      out->rc = r;
      return;
    }
    if (r > 0) out->warn = r;
  }
  out->count++;
}

/* Copies length bytes from source to destination, a short run by a few
** moves of fixed size (overlapping where they must) instead of a call. */
static inline void bytes_copy(char* destination, const unsigned char* source, uint32_t length) {
  if (length >= 8 && length <= 16) {
    memcpy(destination, source, 8);
    memcpy(destination + length - 8, source + length - 8, 8);
  } else if (length >= 4 && length < 8) {
    memcpy(destination, source, 4);
    memcpy(destination + length - 4, source + length - 4, 4);
  } else if (length > 0 && length < 4) {
    destination[0] = (char)source[0];
    destination[length / 2] = (char)source[length / 2];
    destination[length - 1] = (char)source[length - 1];
  } else if (length > 16) {
    memcpy(destination, source, length);
  }
}

/* The bits of the 16 codes from codes + q whose code is not CONTINUE. */
#if defined(__SSE2__)
static inline uint64_t piece_starts16(const int8_t* codes, uint32_t q) {
  const __m128i v = _mm_loadu_si128((const __m128i*)(codes + q));
  return ~(uint32_t)_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_set1_epi8(VQ_CHOP_CODE_CONTINUE))) &
         0xFFFFu;
}
#endif

/* The piece starts of codes[0..n] as bits: bit p % 64 of ends[p / 64] set
** for each position p from 1 to n whose code is not CONTINUE (codes[n] is
** the WORD code the passes preset there). codes is a work area's array of
** VQ_CHOP_TEXT_BUFFER codes. Sixteen codes at a time: the last group is the
** one that ends at n (or, for fewer than 16 codes, the array's first 16),
** its bits before the rest or after n left out. */
static void piece_starts_mark(const int8_t* codes, uint32_t n, uint64_t* ends) {
  const uint32_t words = n / 64 + 1;
  for (uint32_t w = 0; w < words; w++) ends[w] = 0;
  uint32_t p = 0;
#if defined(__SSE2__)
  static_assert(VQ_CHOP_TEXT_BUFFER >= 16, "a group of 16 codes");
  for (; p + 16 <= n + 1; p += 16) ends[p / 64] |= piece_starts16(codes, p) << (p % 64);
  if (p <= n) {
    /* p is a multiple of 16, so the n - p + 1 bits stay in one word. */
    const uint64_t rest = ((uint64_t)2 << (n - p)) - 1;
    const uint64_t bits = n + 1 >= 16 ? piece_starts16(codes, n + 1 - 16) >> (p - (n + 1 - 16))
                                      : piece_starts16(codes, 0);
    ends[p / 64] |= (bits & rest) << (p % 64);
    p = n + 1;
  }
#endif
  for (; p <= n; p++)
    ends[p / 64] |= (uint64_t)(codes[p] != VQ_CHOP_CODE_CONTINUE) << (p % 64);
  ends[0] &= ~(uint64_t)1; /* position 0 starts the first piece, ends none */
}

/* words_export_all for an ASCII text whose words go out as they stand and
** without a chop info: every word copied into the next buffer while any is
** left (a missing buffer fails the export). The piece ends are found as
** bits, each by one count of trailing zeros. */
static void words_export_ascii(const unsigned char* text, uint32_t n, const int8_t* codes,
                               words_out* out) {
  uint64_t ends[VQ_CHOP_TEXT_MAX / 64 + 1];
  piece_starts_mark(codes, n, ends);
  char** const strings = out->strings;
  const int32_t room = out->room;
  int32_t count = out->count;
  uint32_t start = 0;
  int8_t code = codes[0];
  const uint32_t words = n / 64 + 1;
  for (uint32_t w = 0; w < words && count < room; w++) {
    for (uint64_t bits = ends[w]; bits && count < room; bits &= bits - 1) {
      const uint32_t i = w * 64 + (uint32_t)__builtin_ctzll(bits);
      if (code != VQ_CHOP_CODE_SEPARATOR && code != VQ_CHOP_CODE_SUPPRESSED) {
        char* buffer = strings[count];
        if (!buffer) {
          out->rc = VQ_E_ARG;
          out->count = count;
          return;
        }
        const uint32_t length = i - start;
        bytes_copy(buffer, text + start, length);
        buffer[length] = 0;
        count++;
      }
      start = i;
      code = codes[i];
    }
  }
  out->count = count;
}

/* Cuts the merged codes of text[0..n) (text_ascii 1 when its bytes are all
** ASCII) into pieces as the result would hold them and exports the words
** straight from the text, without a result:
** the same words, failures (-603 for a boundary inside a character, found
** before anything is exported) and word sources. */
static int words_export_all(vq_session* h, const unsigned char* text, uint32_t n,
                            int text_ascii, const int8_t* codes, words_out* out,
                            vq_chop_info* info) {
  if (n == 0) return 0;
  if (text_ascii && out->copy_ascii && !info && out->rc >= 0) {
    words_export_ascii(text, n, codes, out);
    return 0;
  }
  const uint32_t cut = text_ascii ? n : boundary_cut_find(text, n, codes);
  uint32_t start = 0;
  int8_t code = codes[0];
  for (uint32_t i = 1; i <= n; i++) {
    i = piece_end_find(codes, i, n);
    if (cut < i) return VQ_E_STATE; /* this piece ends inside a character */
    if (code != VQ_CHOP_CODE_SEPARATOR && code != VQ_CHOP_CODE_SUPPRESSED) {
      if (cut == n) word_export(h, text, start, i, text_ascii, out);
      if (info && info->word_count < VQ_CHOP_TEXT_BUFFER)
        info->word_sources[info->word_count++] = info->merged_sources[start];
    }
    start = i;
    if (i < n) code = codes[i];
  }
  return 0;
}

/* Chops in_string and exports its first words into out_strings (1028
** bytes each); *num_out_strings in: buffers, out: words returned. The
** words go from the merged codes straight into the buffers; the result is
** what the chop's result would give. */
int vqx_chop_string_with_info(vq_session* handle, int32_t index, const char* in_string,
                              char** out_strings, int32_t* num_out_strings,
                              vq_chop_info* chop_info) {
  if (!handle) return VQ_E_NULL_HANDLE;
  if (*num_out_strings <= 0) return VQ_E_ARG;
  /* An ASCII text that fits imports as it stands where the session
  ** encoding holds ASCII bytes as they are: it is copied at once, its
  ** length and that it is ASCII known to the chop. (A copy still, as the
  ** caller's text may lie in one of its out buffers.) */
  char buffer[VQ_IMPORT_SHORT_BUFFER];
  int32_t ascii_length = -1;
  int warn = 0;
  const int as_is = vqi_encoding_exports_ascii_as_is(handle);
  if (as_is && in_string) {
    const size_t length = strnlen(in_string, VQ_IMPORT_SHORT_SIZE + 1);
    if (length <= VQ_IMPORT_SHORT_SIZE &&
        ascii_copy(buffer, (const unsigned char*)in_string, (uint32_t)length))
      ascii_length = (int32_t)length;
  }
  if (ascii_length < 0) {
    warn = vqi_string_import_short(handle, in_string, buffer, VQ_STR_CONVERT);
    if (warn < 0) return warn;
  }
  vq_chopper* chopper = NULL;
  int rc = vqi_chopper_get(handle, index, &chopper);
  info_start(chop_info, 0);
  if (rc < 0) return rc;
  vq_chop_context* area = vqi_chop_context_get(handle);
  if (!area) return VQ_E_STATE;
  uint32_t n = 0;
  const int8_t* codes = NULL;
  int text_ascii = 0;
  rc = chop_codes(handle, area, chopper, buffer, ascii_length, chop_info, &n, &codes, &text_ascii);
  if (rc < 0) return rc;
  words_out out = {out_strings, *num_out_strings, 0, 0, warn, as_is};
  if (codes) {
    rc = words_export_all(handle, (const unsigned char*)buffer, n, text_ascii, codes, &out,
                          chop_info);
    if (rc < 0) return rc;
  }
  if (out.rc < 0) return out.rc;
  *num_out_strings = out.count;
  return out.warn > 0 ? out.warn : 0;
}

int vqx_chop_string(vq_session* handle, int32_t index, const char* in_string, char** out_strings,
                    int32_t* num_out_strings) {
  return vqx_chop_string_with_info(handle, index, in_string, out_strings, num_out_strings, NULL);
}

int vqx_chop_info_init(vq_session* handle, vq_chop_info** chop_info) {
  (void)handle;
  *chop_info = (vq_chop_info*)calloc(1, sizeof **chop_info);
  return *chop_info ? 0 : VQ_E_MEMORY;
}

int vqx_chop_info_free(vq_session* handle, vq_chop_info* chop_info) {
  (void)handle;
  free(chop_info);
  return 0;
}

/* The word source of a word index; -800 out of range. */
static int word_source(const vq_chop_info* info, int32_t index, const vq_chop_source** out) {
  if (index < 0 || (uint32_t)index >= info->word_count) return VQ_E_RANGE;
  *out = &info->word_sources[index];
  return 0;
}

int vqx_chop_info_source_type_get(vq_session* handle, vq_chop_info* chop_info, int32_t index,
                                  int32_t* type) {
  (void)handle;
  const vq_chop_source* s = NULL;
  int rc = word_source(chop_info, index, &s);
  if (rc < 0) return rc;
  *type = (int32_t)s->type;
  return 0;
}

int vqx_chop_info_source_data_get(vq_session* handle, vq_chop_info* chop_info, int32_t index,
                                  int32_t* data) {
  (void)handle;
  const vq_chop_source* s = NULL;
  int rc = word_source(chop_info, index, &s);
  if (rc < 0) return rc;
  *data = (int32_t)s->data;
  return 0;
}
