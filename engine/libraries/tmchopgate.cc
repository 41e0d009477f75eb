/*
** The gates of regex rules: reading a gate from a pattern, the scan for its
** candidate positions and the marks of a whole text. Why the gate exists
** and what holds it against the plain way: vqi_chop_gate.h.
**
** Tested by chop_gate_test.cc and fuzz/fuzz_chop_gate.cc.
*/
#include <string.h>

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <atomic>

#include "vqi_chop.h"
#include "vqi_chop_gate.h"
#include "vqi_rc.h"
#include "vqi_regex.h"

/* 1 when c is an ASCII letter or digit. */
static inline int ascii_alnum(unsigned char c) {
  return (c >= '0' && c <= '9') || ((c | 0x20) >= 'a' && (c | 0x20) <= 'z');
}

/* Marks c, and under caseless matching the other case of a letter, with
** bit. */
static void gate_mark(uint8_t* bytes, unsigned char c, uint8_t bit, int caseless) {
  bytes[c] |= bit;
  if (caseless && (c | 0x20) >= 'a' && (c | 0x20) <= 'z') bytes[c ^ 0x20] |= bit;
}

/* 1 when the pattern from p has no alternative at its top level (inside
** 1: up to the parenthesis that closes the group p lies in, which *close
** then gets when given), as far as a plain reading can tell; 0 for
** anything it does not follow (quoting, comments, callouts, extended mode,
** verbs), so that 1 is always sound. */
static int gate_single_branch(const char* p, int inside, const char** close = NULL) {
  if (close) *close = NULL;
  int depth = 0;
  while (*p) {
    switch (*p) {
      case '\\':
        if (!p[1] || p[1] == 'Q' || p[1] == 'c') return 0;
        p += 2;
        break;
      case '[':
        p++;
        if (*p == '^') p++;
        if (*p == ']') p++;
        while (*p != ']') {
          if (!*p) return 0;
          if (*p == '\\') {
            if (!p[1] || p[1] == 'Q' || p[1] == 'c') return 0;
            p += 2;
          } else if (*p == '[' && (p[1] == ':' || p[1] == '.' || p[1] == '=')) {
            const char close[3] = {p[1], ']', 0};
            const char* end = strstr(p + 2, close);
            if (!end) return 0;
            p = end + 2;
          } else {
            p++;
          }
        }
        p++;
        break;
      case '(':
        if (p[1] == '*') return 0;
        if (p[1] == '?') {
          if (p[2] == '#' || p[2] == 'C') return 0;
          for (const char* q = p + 2; (*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') ||
                                      *q == '-' || *q == '^';
               q++)
            if (*q == 'x') return 0;
        }
        depth++;
        p++;
        break;
      case ')':
        if (--depth < 0) {
          if (close) *close = p;
          return inside;
        }
        p++;
        break;
      case '|':
        if (depth == 0) return 0;
        p++;
        break;
      default:
        p++;
        break;
    }
  }
  return depth == 0;
}

/* Marks in bytes the bytes after which a match of the pattern p can
** start, when p opens with option settings (of i, m, s, n and U only)
** and a lookbehind of one ASCII letter or digit, or of a class of such
** characters and ranges between them, and has no alternative at its top
** level: a match then starts right after a character the lookbehind
** holds for. Every byte from 0x80 up is marked too, as a character beyond
** ASCII may match a letter caselessly, and every pattern under the
** Turkish rewrite holds for no more ASCII characters than as written.
** 1 when p has that shape, with *rest the pattern after the lookbehind and
** *caseless_out 1 when it is caseless, else 0 (bytes then untouched). */
static int gate_lookbehind(const char* p, uint8_t* bytes, const char** rest, int* caseless_out) {
  int caseless = 0;
  while (p[0] == '(' && p[1] == '?' && !(p[2] == '<' && p[3] == '=')) {
    int off = 0;
    const char* q = p + 2;
    for (; *q != ')'; q++) {
      if (*q == '-' && !off) {
        off = 1;
      } else if (*q == 'i') {
        caseless = !off;
      } else if (!*q || !strchr("msnU", *q)) {
        return 0;
      }
    }
    p = q + 1;
  }
  if (strncmp(p, "(?<=", 4) != 0) return 0;
  p += 4;
  uint8_t after[256] = {0};
  if (ascii_alnum((unsigned char)*p)) {
    gate_mark(after, (unsigned char)*p++, VQ_CHOP_GATE_AFTER, caseless);
  } else if (*p == '[') {
    p++;
    if (!ascii_alnum((unsigned char)*p)) return 0;
    while (*p != ']') {
      unsigned char from = (unsigned char)*p, to = from;
      if (!ascii_alnum(from)) return 0;
      if (p[1] == '-' && p[2] != ']') {
        to = (unsigned char)p[2];
        if (!ascii_alnum(to) || to < from) return 0;
        p += 3;
      } else {
        p++;
      }
      for (unsigned c = from; c <= to; c++)
        gate_mark(after, (unsigned char)c, VQ_CHOP_GATE_AFTER, caseless);
    }
    p++;
  } else {
    return 0;
  }
  /* A quantifier after the lookbehind may leave it out: no gate then. */
  if (*p != ')' || (p[1] && strchr("?*+{", p[1]) != NULL) || !gate_single_branch(p + 1, 0)) return 0;
  for (unsigned c = 0x80; c < 256; c++) after[c] |= VQ_CHOP_GATE_AFTER;
  for (unsigned c = 0; c < 256; c++) bytes[c] |= after[c];
  *rest = p + 1;
  *caseless_out = caseless;
  return 1;
}

/* The texts one of which every match of the rest p of a pattern (after its
** lookbehind) starts with, into the gate: when p opens, inside a lookahead
** that no quantifier follows or not, with a run of ASCII letters and digits (its last one left out
** when a quantifier follows it), or with a group of alternatives that are
** each such a run and no quantifier after the group. None known otherwise. */
static void gate_prefixes(const char* p, int caseless, vq_chopper_rule_gate* gate) {
  gate->prefix_count = 0;
  if (strncmp(p, "(?=", 3) == 0) {
    p += 3;
    /* A quantifier after the lookahead may leave it out, as after the
    ** lookbehind. */
    const char* close = NULL;
    if (!gate_single_branch(p, 1, &close) || !close || (close[1] && strchr("?*+{", close[1])))
      return;
  }
  uint32_t count = 0;
  uint8_t lengths[VQ_CHOP_GATE_PREFIXES];
  char texts[VQ_CHOP_GATE_PREFIXES][VQ_CHOP_GATE_PREFIX_MAX];
  if (ascii_alnum((unsigned char)*p)) {
    uint32_t length = 0;
    while (ascii_alnum((unsigned char)p[length]) && length < VQ_CHOP_GATE_PREFIX_MAX) length++;
    if (p[length] && strchr("?*+{", p[length])) length--;
    if (length == 0) return;
    memcpy(texts[0], p, length);
    lengths[0] = (uint8_t)length;
    count = 1;
  } else if (*p == '(') {
    p += strncmp(p, "(?:", 3) == 0 ? 3 : 1;
    for (;;) {
      uint32_t length = 0;
      while (ascii_alnum((unsigned char)p[length])) length++;
      if (length == 0 || length > VQ_CHOP_GATE_PREFIX_MAX || count == VQ_CHOP_GATE_PREFIXES)
        return;
      memcpy(texts[count], p, length);
      lengths[count++] = (uint8_t)length;
      p += length;
      if (*p == ')') break;
      if (*p != '|') return;
      p++;
    }
    if (p[1] && strchr("?*+{", p[1])) return;
  } else {
    return;
  }
  memcpy(gate->prefix_length, lengths, count);
  memcpy(gate->prefixes, texts, sizeof texts);
  gate->prefix_caseless = (uint32_t)caseless;
  gate->prefix_count = count;
  /* When every text has a second byte, a match goes on with one of them
  ** (or with a byte from 0x80 up, of a character that folds to one, or
  ** the rest of a first character beyond ASCII). */
  for (uint32_t k = 0; k < count; k++)
    if (lengths[k] < 2) return;
  for (unsigned c = 0; c < 256; c++) gate->bytes[c] &= (uint8_t)~VQ_CHOP_GATE_SECOND;
  for (uint32_t k = 0; k < count; k++)
    gate_mark(gate->bytes, (unsigned char)texts[k][1], VQ_CHOP_GATE_SECOND, caseless);
  for (unsigned c = 0x80; c < 256; c++) gate->bytes[c] |= VQ_CHOP_GATE_SECOND;
}

/* 1 when text[p..n) may start with one of the gate's texts: a byte from
** 0x80 up may be a character that matches a letter caselessly. */
static int gate_prefix_holds(const vq_chopper_rule_gate* gate, const unsigned char* text,
                             uint32_t p, uint32_t n) {
  if (gate->prefix_count == 0) return 1;
  for (uint32_t k = 0; k < gate->prefix_count; k++) {
    const uint32_t length = gate->prefix_length[k];
    const char* want = gate->prefixes[k];
    uint32_t i = 0;
    for (; i < length && p + i < n; i++) {
      const unsigned char c = text[p + i], w = (unsigned char)want[i];
      if (c >= 0x80) return 1;
      if (c != w && !(gate->prefix_caseless && (c | 0x20) == (w | 0x20) && (w | 0x20) >= 'a' &&
                      (w | 0x20) <= 'z'))
        break;
    }
    if (i == length) return 1;
  }
  return 0;
}

/* Marks in bytes the bytes a match of the compiled pattern can start with,
** as the compiler tells them: its first code unit (with the other case of
** a letter and every byte from 0x80 up, as the compiler does not tell
** whether it is caseless), its table of first code units, or every byte.
** No match starts inside a character: continuation bytes stay unmarked. */
static void gate_first(const pcre2_code* code, uint8_t* bytes) {
  uint32_t type = 0, unit = 0;
  const uint8_t* table = NULL;
  if (pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODETYPE, &type) != 0) type = 0;
  if (type == 1 && pcre2_pattern_info(code, PCRE2_INFO_FIRSTCODEUNIT, &unit) == 0 &&
      unit < 0x80) {
    gate_mark(bytes, (unsigned char)unit, VQ_CHOP_GATE_FIRST, 1);
    for (unsigned c = 0x80; c < 256; c++) bytes[c] |= VQ_CHOP_GATE_FIRST;
  } else if (type == 0 && pcre2_pattern_info(code, PCRE2_INFO_FIRSTBITMAP, &table) == 0 &&
             table) {
    for (unsigned c = 0; c < 256; c++)
      if (table[c / 8] & (1u << (c % 8))) bytes[c] |= VQ_CHOP_GATE_FIRST;
  } else {
    for (unsigned c = 0; c < 256; c++) bytes[c] |= VQ_CHOP_GATE_FIRST;
  }
  for (unsigned c = 0x80; c < 0xC0; c++) bytes[c] &= (uint8_t)~VQ_CHOP_GATE_FIRST;
}

int vqi_chop_regex_searchable(const char* p) {
  if (!p) return 0;
  for (; *p; p++) {
    if (p[0] == '\\' && p[1]) {
      if (p[1] == 'G' || p[1] == 'K') return 0;
      p++;
    } else if (p[0] == '(' && p[1] == '*') {
      return 0;
    }
  }
  return 1;
}

/* The runs of the values from..to (inclusive) that member marks, into the
** set's slots from *used on: 0, or -1 when they do not fit. */
static int gate_set_runs(vq_chop_gate_set* set, const uint8_t* member, uint32_t from, uint32_t to,
                         uint32_t* used) {
  for (uint32_t c = from; c <= to;) {
    if (!member[c]) {
      c++;
      continue;
    }
    uint32_t end = c;
    while (end < to && member[end + 1]) end++;
    if (*used == VQ_CHOP_GATE_RUNS) return -1;
    memset(set->low[*used], (int)c, 16);
    memset(set->span[*used], (int)(end - c), 16);
    (*used)++;
    c = end + 1;
  }
  return 0;
}

/* The bytes of the gate that carry bit as a set for the 16-byte scan, the
** ASCII values folded when that takes fewer runs: 0, or -1 when the runs
** do not fit. */
static int gate_set_make(const vq_chopper_rule_gate* gate, uint8_t bit, vq_chop_gate_set* set) {
  memset(set, 0, sizeof *set);
  uint8_t member[256], folded[256] = {0};
  uint32_t count = 0, high = 0;
  for (uint32_t c = 0; c < 256; c++) {
    member[c] = (gate->bytes[c] & bit) != 0;
    count += member[c];
    if (c >= 0x80) high += member[c];
    if (c < 0x80 && member[c]) folded[c | 0x20] = 1;
  }
  if (count == 256) {
    set->all = 1;
    return 0;
  }
  set->high = high == 0x80;
  uint32_t plain_runs = 0, folded_runs = 0;
  for (uint32_t c = 0; c < 0x80; c++) {
    plain_runs += member[c] && (c == 0 || !member[c - 1]);
    folded_runs += folded[c] && (c == 0 || !folded[c - 1]);
  }
  set->fold = folded_runs < plain_runs;
  uint32_t used = 0;
  if (gate_set_runs(set, set->fold ? folded : member, 0, 0x7F, &used) < 0) return -1;
  set->ascii_runs = (uint8_t)used;
  if (!set->high && gate_set_runs(set, member, 0x80, 0xFF, &used) < 0) return -1;
  set->high_runs = (uint8_t)(used - set->ascii_runs);
  return 0;
}

int vqi_chopper_rule_gate_make(vq_session* h, const vq_regexlib_rule* regex,
                               vq_chopper_rule_gate* gate) {
  memset(gate, 0, sizeof *gate);
  if (!regex->code || !regex->regex) return 0;
  gate->searchable = (uint32_t)vqi_chop_regex_searchable(regex->regex);
  const char* rest = NULL;
  int caseless = 0;
  if (gate->searchable && gate_lookbehind(regex->regex, gate->bytes, &rest, &caseless)) {
    gate_first((const pcre2_code*)regex->code, gate->bytes);
    for (unsigned c = 0; c < 256; c++) gate->bytes[c] |= VQ_CHOP_GATE_SECOND;
    gate_prefixes(rest, caseless, gate);
    int rc = vqi_regexlib_rule_init(h, &gate->anchored, regex->regex, NULL, NULL, 0);
    if (rc >= 0) rc = vqi_regexlib_compile_anchored(h, &gate->anchored);
    if (rc >= 0 && gate->anchored.jit) {
      gate->lookbehind = 1;
      const uint8_t bits[3] = {VQ_CHOP_GATE_AFTER, VQ_CHOP_GATE_FIRST, VQ_CHOP_GATE_SECOND};
      gate->sets_ready = 1;
      for (int k = 0; k < 3; k++)
        if (gate_set_make(gate, bits[k], &gate->sets[k]) < 0) gate->sets_ready = 0;
    } else {
      vqi_regexlib_rule_texts_free(&gate->anchored);
      memset(gate->bytes, 0, sizeof gate->bytes);
      gate->prefix_count = 0;
      if (rc == VQ_E_MEMORY) {
        memset(gate, 0, sizeof *gate);
        return rc;
      }
    }
  }
  static std::atomic<uint64_t> serials{0};
  gate->serial = ++serials;
  gate->code = regex->code;
  return 0;
}

void vqi_chopper_rule_gate_free(vq_chopper_rule_gate* gate) {
  vqi_regexlib_rule_texts_free(&gate->anchored);
  memset(gate, 0, sizeof *gate);
}

#if defined(__SSE2__)
/* Per byte of v, all ones when the set holds it (or, folded, its other
** case). */
static inline __m128i gate_in_set(__m128i v, const vq_chop_gate_set* set) {
  if (set->all) return _mm_set1_epi8(-1);
  __m128i in = set->high ? _mm_cmplt_epi8(v, _mm_setzero_si128()) : _mm_setzero_si128();
  const __m128i ascii = set->fold ? _mm_or_si128(v, _mm_set1_epi8(0x20)) : v;
  const uint32_t runs = (uint32_t)set->ascii_runs + set->high_runs;
  for (uint32_t k = 0; k < runs; k++) {
    const __m128i d =
        _mm_sub_epi8(k < set->ascii_runs ? ascii : v, _mm_loadu_si128((const __m128i*)set->low[k]));
    const __m128i s = _mm_loadu_si128((const __m128i*)set->span[k]);
    in = _mm_or_si128(in, _mm_cmpeq_epi8(_mm_min_epu8(d, s), d));
  }
  return in;
}
#endif

#if defined(__SSE2__)
/* Bit i set when position i of the 16 from at (at least 1, with 17 bytes
** from it) may start a match by the gate's sets. */
static inline uint32_t gate_mask16(const vq_chopper_rule_gate* gate, const unsigned char* at) {
  const __m128i before = _mm_loadu_si128((const __m128i*)(at - 1));
  const __m128i here = _mm_loadu_si128((const __m128i*)at);
  const __m128i next = _mm_loadu_si128((const __m128i*)(at + 1));
  const __m128i all = _mm_and_si128(
      _mm_and_si128(gate_in_set(before, &gate->sets[0]), gate_in_set(here, &gate->sets[1])),
      gate_in_set(next, &gate->sets[2]));
  return (uint32_t)_mm_movemask_epi8(all);
}
#endif

/* The first position from `from` (below n) whose byte, the byte before it
** and the byte after it (when there is one) the gate's bytes all leave, or
** n: 16 positions at a time by the runs where the gate has them. No match
** can start at 0, after no character. */
static inline uint32_t gate_candidate(const vq_chopper_rule_gate* gate,
                                      const unsigned char* text, uint32_t from, uint32_t n) {
  const uint8_t* bytes = gate->bytes;
  uint32_t p = from ? from : 1;
#if defined(__SSE2__)
  if (gate->sets_ready) {
    for (; p + 17 <= n; p += 16) {
      const uint32_t mask = gate_mask16(gate, text + p);
      if (mask) return p + (uint32_t)__builtin_ctz(mask);
    }
    /* The last 16 positions but one, as one group from n - 17 that leaves
    ** out those before p. */
    if (n >= 18 && p < n - 1) {
      const uint32_t q = n - 17;
      const uint32_t mask = gate_mask16(gate, text + q) & (0xFFFFFFFFu << (p - q));
      if (mask) return q + (uint32_t)__builtin_ctz(mask);
      p = n - 1;
    }
  }
#endif
  if (p >= n) return n;
  uint32_t before = bytes[text[p - 1]];
  for (; p < n; p++) {
    const uint32_t here = bytes[text[p]];
    if (((before >> 1) & here & VQ_CHOP_GATE_FIRST) &&
        (p + 1 >= n || (bytes[text[p + 1]] & VQ_CHOP_GATE_SECOND)))
      return p;
    before = here;
  }
  return n;
}

/* The first marked position from `from` (below n), or n. */
static inline uint32_t gate_marked(const uint64_t* bits, uint32_t words, uint32_t from,
                                   uint32_t n) {
  const uint32_t p = from ? from : 1;
  uint32_t word = (p - 1) / 64;
  if (word >= words) return n;
  uint64_t mask = bits[word] & (~(uint64_t)0 << ((p - 1) % 64));
  while (!mask) {
    if (++word >= words) return n;
    mask = bits[word];
  }
  const uint32_t at = 1 + word * 64 + (uint32_t)__builtin_ctzll(mask);
  return at < n ? at : n;
}

/* The first match of a rule with a lookbehind gate from `from`: the
** positions the gate leaves (by its marks when given, else by a scan) are
** tried in turn with the anchored pattern, each alone (a limit met at one
** makes no match there, as a match tried at that position alone answers). */
void vqi_chop_gate_search(vq_session* h, const vq_chopper_rule* rule, const char* text, uint32_t n,
                        uint32_t from, const uint64_t* marks, uint32_t words, uint32_t* at,
                        uint32_t* length) {
  const unsigned char* bytes = (const unsigned char*)text;
  for (uint32_t p = marks ? gate_marked(marks, words, from, n)
                          : gate_candidate(&rule->gate, bytes, from, n);
       p < n; p = marks ? gate_marked(marks, words, p + 1, n)
                        : gate_candidate(&rule->gate, bytes, p + 1, n)) {
    if (!gate_prefix_holds(&rule->gate, bytes, p, n)) continue;
    int ov[VQ_REGEX_OVECTOR_SIZE];
    int rc = 0;
    if (vqi_regexlib_exec(h, &rule->gate.anchored, text, (int32_t)n, (int32_t)p, ov,
                          VQ_REGEX_OVECTOR_SIZE, &rc, VQ_REGEX_EXEC_NO_UTF_CHECK)) {
      *at = p;
      *length = ov[1] > ov[0] ? (uint32_t)(ov[1] - ov[0]) : 0;
      return;
    }
  }
  *at = n;
  *length = 0;
}

/* bits[p] = table[text[p]] for p below n, one byte at a time: a vectorized
** form that puts the bytes together on the stack costs more than it saves. */
#if defined(__GNUC__) && !defined(__clang__)
__attribute__((optimize("no-tree-vectorize")))
#endif
static void gate_bits_fill(uint8_t* bits, const uint8_t* table, const unsigned char* text,
                           uint32_t n) {
  for (uint32_t p = 0; p < n; p++) bits[p] = table[text[p]];
}

/* Makes the marks of the gates of rules[0..count) (slot[r] their slot, -1
** for the rules without one) over text[0..n): each byte's gate bits for
** every marked rule by one table (the area's, when it was made from the
** same gates; area none: a table of its own), unless the table pass wrote
** them into the area by this table (made), then the marks 16 positions at
** a time. */
void vqi_chop_gate_marks_make(const vq_chopper_rule* const* rules, const int* slot,
                            uint32_t count, const unsigned char* text, uint32_t n,
                            vq_chop_context* area, const vq_chop_gate_bits_made* made,
                            vq_chop_gate_marks* marks) {
  /* Three bits per slot: FIRST, AFTER, SECOND. */
  const vq_chopper_rule* marked[VQ_CHOP_GATE_MARKED] = {NULL, NULL};
  uint64_t serials[VQ_CHOP_GATE_MARKED] = {0, 0};
  marks->slots = 0;
  for (uint32_t r = 0; r < count; r++) {
    if (slot[r] < 0) continue;
    marked[slot[r]] = rules[r];
    serials[slot[r]] = rules[r]->gate.serial;
    if ((uint32_t)slot[r] + 1 > marks->slots) marks->slots = (uint32_t)slot[r] + 1;
  }
  uint8_t own[256];
  uint8_t* table = area ? area->gate_table : own;
  if (!area || area->gate_serials[0] != serials[0] || area->gate_serials[1] != serials[1]) {
    memset(table, 0, 256);
    if (marked[0])
      for (uint32_t c = 0; c < 256; c++) table[c] |= marked[0]->gate.bytes[c];
    if (marked[1])
      for (uint32_t c = 0; c < 256; c++) table[c] |= (uint8_t)(marked[1]->gate.bytes[c] * 8);
    if (area) memcpy(area->gate_serials, serials, sizeof serials);
  }
  /* The bits of text[0..n), then SECOND alone at n (a match may end the
  ** text there as far as its second byte goes) and none beyond. */
  uint8_t own_bits[sizeof area->gate_bits];
  uint8_t* bits = area ? area->gate_bits : own_bits;
  if (!area || !made || !made->made || made->serials[0] != serials[0] ||
      made->serials[1] != serials[1])
    gate_bits_fill(bits, table, text, n);
  memset(bits + n, 0, 32);
  bits[n] = (uint8_t)(VQ_CHOP_GATE_SECOND | VQ_CHOP_GATE_SECOND << 3);
  /* Groups of 16 positions, four to a word, each word stored once made. */
  const uint32_t groups = n > 1 ? (n - 1 + 15) / 16 : 0;
  marks->words = (groups + 3) / 4;
  uint64_t word[VQ_CHOP_GATE_MARKED] = {0, 0};
  for (uint32_t g = 0; g < groups; g++) {
    const uint32_t p = 1 + g * 16;
    for (int s = 0; s < (int)marks->slots; s++) {
      uint32_t mask = 0;
#if defined(__SSE2__)
      const __m128i after = _mm_set1_epi8((char)(VQ_CHOP_GATE_AFTER << 3 * s));
      const __m128i first = _mm_set1_epi8((char)(VQ_CHOP_GATE_FIRST << 3 * s));
      const __m128i second = _mm_set1_epi8((char)(VQ_CHOP_GATE_SECOND << 3 * s));
      const __m128i a = _mm_and_si128(_mm_loadu_si128((const __m128i*)(bits + p - 1)), after);
      const __m128i f = _mm_and_si128(_mm_loadu_si128((const __m128i*)(bits + p)), first);
      const __m128i x = _mm_and_si128(_mm_loadu_si128((const __m128i*)(bits + p + 1)), second);
      mask = (uint32_t)_mm_movemask_epi8(_mm_and_si128(
          _mm_and_si128(_mm_cmpeq_epi8(a, after), _mm_cmpeq_epi8(f, first)),
          _mm_cmpeq_epi8(x, second)));
#else
      for (uint32_t k = 0; k < 16; k++)
        if ((bits[p + k - 1] >> 3 * s & VQ_CHOP_GATE_AFTER) &&
            (bits[p + k] >> 3 * s & VQ_CHOP_GATE_FIRST) &&
            (bits[p + k + 1] >> 3 * s & VQ_CHOP_GATE_SECOND))
          mask |= 1u << k;
#endif
      word[s] |= (uint64_t)mask << (16 * (g % 4));
      if (g % 4 == 3 || g + 1 == groups) {
        marks->bits[s][g / 4] = word[s];
        word[s] = 0;
      }
    }
  }
}
