/*
** Inside the RezizuZ rule engine: what its three files share. tmrezeng.cc
** compiles a library's rules into the check tree, tmreztab.cc makes the
** step table of the tree, and tmrezrun.cc rewrites a text: the rewrite loop
** (by the walk of the tree, or a letter at a time along the table's steps)
** and the scan and flat runs over the table.
**
** Why. The plain rewrite loop walks the check tree for every letter it
** reads, moving every pin that stands, and reads a letter again each time
** a rule rewinds or a grab leaves letters pending; on long texts and rule
** sets with many partial matches that is most of the time of a call. A
** compiled library therefore gets a table of what one step does from each
** set of pins reachable (VQ_PHX_RUN_STEPS: one look-up a letter instead of
** a walk), and, for libraries without twins, the matches that start at one
** letter walked once along a scan table (the scan run, VQ_PHX_RUN_SCAN),
** or each letter read again only until the run stands where it stood
** before (the flat run, VQ_PHX_RUN_ONCE). A table that would grow past its
** limits is not made, and tracing always takes the tree walk.
**
** Every run gives what the tree walk gives. fuzz/fuzz_rezizuz.cc holds each
** run a table gives by itself (vqi_phx_table_runs_limit) against the walk of
** the check tree on the same text, and rezizuz_table_test.cc covers the
** runs' edges.
*/
#ifndef VQI_REZIZUZ_TABLE_H
#define VQI_REZIZUZ_TABLE_H

#include <stdint.h>
#include <stdlib.h>

#include <algorithm>
#include <vector>

#include "vqi_rc.h"
#include "vqi_rezizuz.h"

/* ---- texts for traces and messages ------------------------------------------- */

/* Letters of a rule text as a printable UTF-8 text for traces and
** messages (markers left out), at most 1024 bytes. */
typedef struct phx_text {
  char text[VQ_REZIZUZ_TEXT_BUFFER];
} phx_text;

static inline const char* phx_text_of(phx_text* t, const uint32_t* letters) {
  uint32_t n = 0;
  while (letters && letters[n]) n++;
  vqi_phx_encode(letters, n, t->text, sizeof t->text);
  return t->text;
}

/* The library's name for messages. */
static inline const char* phx_lib_name(const vq_rezizuz* lib) {
  return lib && lib->stub ? lib->stub->name : "";
}

/* A letter as a printable byte for traces. */
static inline int phx_printable(uint32_t letter) {
  return letter >= 0x20 && letter < 0x7F ? (int)letter : '?';
}

/* ---- the check tree ------------------------------------------------------------ */

/* The position of the CHAR child of letter in an indexed node, or
** UINT32_MAX. */
static inline uint32_t phx_index_find(const vq_phx_check* node, uint32_t letter) {
  uint32_t lo = 0, hi = node->char_count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    uint32_t l = node->char_index[2 * mid];
    if (l == letter) return node->char_index[2 * mid + 1];
    if (l < letter)
      lo = mid + 1;
    else
      hi = mid;
  }
  return UINT32_MAX;
}

/* ---- checks ------------------------------------------------------------------- */

/* 1 when letter is a member of the class. */
static inline int phx_class_member(const vq_phx_class* cls, uint32_t letter) {
  for (int32_t i = 0; i < cls->count; i++)
    if (cls->members[i] == letter) return 1;
  return 0;
}

/* The check without tracing. */
static inline int phx_check_passes(uint32_t letter, const vq_phx_check* check) {
  if (letter == VQ_PHX_ANY_LETTER) return 1;
  switch (check->type) {
    case VQ_PHX_CHECK_BOW:
      return letter == VQ_PHX_BOW;
    case VQ_PHX_CHECK_EOW:
      return letter == VQ_PHX_EOW;
    case VQ_PHX_CHECK_CHAR:
      return letter == check->letter;
    case VQ_PHX_CHECK_ANY:
      return 1;
    case VQ_PHX_CHECK_CLASS:
      return phx_class_member(&check->cls, letter);
    case VQ_PHX_CHECK_NOTCLASS:
      return !phx_class_member(&check->cls, letter);
    default:
      return 0;
  }
}

/* ---- the step table ------------------------------------------------------------ */

/* What a run does at one step is a function of the pins it stands at (in
** their order) and of the letter read: the root and those pins are visited,
** each child the letter passes adds its rule to the grabs and, when it goes
** on, a pin. The table holds that function for every set of pins reachable
** from none, over the letters the rules tell apart: each letter a check
** names has a symbol of its own, every other letter shares one, and the
** markers and VQ_PHX_ANY_LETTER have theirs. */

/* The stand-in for the letters no check names: above every code point,
** below the markers. */
#define PHX_OTHER_LETTER 0x0FFFFFFEu

/* At most this many states, steps (states times symbols) and child checks
** go into a table; a tree that needs more is walked, so that compiling a
** library whose partial matches combine in very many ways stays quick. */
#define PHX_TABLE_MAX_STATES 1024u
#define PHX_TABLE_MAX_STEPS (1u << 17)
#define PHX_TABLE_MAX_CHECKS (1u << 21)

/* One step: the state reached and the grabs made, grabs[grab_at ..
** grab_at + grab_count - 1] in the order the walk makes them. */
typedef struct phx_step {
  uint32_t next;
  uint32_t grab_at;
  uint32_t grab_count;
} phx_step;

/* One step of the scan table: the state one match reaches (0 when no pin
** goes on) and the order of the strongest rule it grabs, or
** PHX_SCAN_NO_RULE. */
#define PHX_NO_RULE UINT32_MAX
typedef struct phx_scan_step {
  uint16_t next;
  uint16_t rule;
} phx_scan_step;
#define PHX_SCAN_NO_RULE 0xFFFFu
/* A position a flat run has not read yet (no state of a table is it). */
#define PHX_FLAT_UNREAD 0xFFFFu

/* What a scan run reads of a rule, kept together: its emit list is
** emits[emit_at .. emit_at + emit_count). */
typedef struct phx_scan_rule {
  int32_t checks;
  int32_t split;
  uint32_t flags;
  uint32_t emit_at;
  int32_t emit_count;
} phx_scan_rule;

struct vq_phx_table {
  uint32_t symbols;                 /* per state */
  uint32_t symbol_other, symbol_bow, symbol_eow, symbol_any;
  uint32_t low[256];                /* symbol of each letter below 256 */
  std::vector<uint32_t> letters;    /* the named letters from 256, sorted */
  std::vector<uint32_t> letter_symbols;
  std::vector<phx_step> steps;      /* state * symbols + symbol; state 0 stands at no pin */
  std::vector<const vq_phx_raw_rule*> grabs;
  /* The scan table, made for a library without twins (empty otherwise):
  ** the walk of the matches that start at one letter, state * symbols +
  ** symbol, state 0 standing at no pin and state 1 at the root. A run over
  ** it reads each letter once per start instead of once per reading of
  ** the text (see scan_run). */
  std::vector<phx_scan_step> scan;
  std::vector<phx_scan_rule> by_order; /* the rules by order */
  std::vector<uint32_t> emits;         /* their emit lists */
  uint32_t depth = 0; /* most checks of a pattern; 0 without a scan table */
  /* The steps of a library with a scan table, flattened for the run that
  ** reads each text once (see flat_run): state * symbols + symbol gives the
  ** state reached and the order of the strongest rule grabbed. Empty when
  ** the library has no steps or no scan table. */
  std::vector<phx_scan_step> flat;
  /* The states of flat are the offsets of their rows (when they fit),
  ** so that a step is one look-up without a product. */
  bool flat_rows = false;
  uint32_t allowed = ~0u; /* the runs vqi_phx_table_runs_limit leaves */
};

/* The symbol of a letter. */
static inline uint32_t phx_table_symbol(const vq_phx_table* t, uint32_t letter) {
  if (letter < 256) return t->low[letter];
  if (letter == VQ_PHX_BOW) return t->symbol_bow;
  if (letter == VQ_PHX_EOW) return t->symbol_eow;
  if (letter == VQ_PHX_ANY_LETTER) return t->symbol_any;
  auto at = std::lower_bound(t->letters.begin(), t->letters.end(), letter);
  if (at != t->letters.end() && *at == letter) return t->letter_symbols[at - t->letters.begin()];
  return t->symbol_other;
}

/* Positions the scan area keeps room for between runs (and four times as
** many grabs). */
#define PHX_SCAN_KEEP 65536u

/* Makes the step table (and, for a library without twins, the scan and
** flat tables) of a compiled check tree; none when the tree needs more
** than the table's limits or memory runs out (the tree is walked then). */
vq_phx_table* vqi_phx_table_make(const vq_phx_check* root, const vq_phx_raw_holder* holder);

/* ---- the work area's stacks --------------------------------------------------- */

/* The capacity a full stack of capacity grows to: doubled, at most
** VQ_PHX_STACK_LIMIT. Growing by a fixed step would copy the stack over
** and over as a rewinding rule set fills it up to the limit. */
static inline uint32_t phx_stack_grown(uint32_t capacity) {
  uint32_t grown = capacity < 32 ? 64 : capacity * 2;
  return grown > VQ_PHX_STACK_LIMIT ? VQ_PHX_STACK_LIMIT : grown;
}

/* Pushes a letter, doubling the room when full. 0, or -1 when the stack
** cannot grow (memory, or VQ_PHX_STACK_LIMIT reached). */
static inline int phx_push(vq_phx_stack* s, uint32_t v) {
  if (s->count == s->capacity) {
    if (s->capacity >= VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
    uint32_t capacity = phx_stack_grown(s->capacity);
    uint32_t* grown = (uint32_t*)realloc(s->items, (size_t)capacity * sizeof *grown);
    if (!grown) return VQ_E_GENERIC;
    s->items = grown;
    s->capacity = capacity;
  }
  s->items[s->count++] = v;
  return 0;
}

/* Room for n more elements on a stack, grown as push grows it. 0, or -1
** when the stack cannot hold them (memory, or VQ_PHX_STACK_LIMIT), where n
** pushes one by one would have failed too. */
static inline int phx_stack_room(vq_phx_stack* s, uint32_t n) {
  if ((uint64_t)s->count + n <= s->capacity) return 0;
  if ((uint64_t)s->count + n > VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
  uint32_t capacity = s->capacity;
  while (capacity < s->count + n) capacity = phx_stack_grown(capacity);
  uint32_t* grown = (uint32_t*)realloc(s->items, (size_t)capacity * sizeof *grown);
  if (!grown) return VQ_E_GENERIC;
  s->items = grown;
  s->capacity = capacity;
  return 0;
}

/* ---- the runs ------------------------------------------------------------------ */

/* What the loop carries from step to step. */
typedef struct phx_run {
  vq_session* h;
  const vq_rezizuz* lib;
  vq_rezizuz_context* ctx;
  int tracing;
  int64_t budget; /* rewinds left */
  uint32_t state; /* with a step table: the state the run stands at */
  /* With a step table: its parts, read at every step. */
  const vq_phx_table* table;
  const phx_step* steps;
  const vq_phx_raw_rule* const* grabs;
  /* The input holds ASCII letters and the word markers only. */
  bool ascii;
} phx_run;

/* Whether a rule applied over a table run puts BOW back onto the input, as
** apply_reset_bow decides: a rule that consumed nothing but the
** beginning-of-word marker at first costs a rewind, and puts none when
** none is left. */
static inline int phx_reset_bow_due(phx_run* run, const phx_scan_rule* rule, uint32_t first) {
  if (!(rule->flags & VQ_PHX_FLAG_RESET_BOW)) return 0;
  int only_bow = rule->split == 1 && first == VQ_PHX_BOW;
  if (!only_bow) return 1;
  if (run->budget <= 0) return 0;
  run->budget--;
  return 1;
}

/* Free the areas of the scan and the flat run (tmrezrun.cc); none is
** accepted. */
void vqi_phx_scan_area_free(vq_phx_scan_area* a);
void vqi_phx_flat_area_free(vq_phx_flat_area* a);

#endif /* VQI_REZIZUZ_TABLE_H */
