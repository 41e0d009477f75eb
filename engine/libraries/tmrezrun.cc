/*
** Rewriting a text with a compiled RezizuZ library: the rewrite loop, which
** reads the letters of the text with pins in the check tree (the plain
** way) or a letter at a time along the library's step table, collects the
** rules that match, chooses one by priority and position and emits,
** rewinds, ignores or re-marks the beginning of a word; and the two runs
** over the table that read a text with fewer readings of each letter: the
** scan run (the matches of each start read once along the scan table) and
** the flat run (each letter read again only until the run stands where it
** stood before). Why the table and the runs exist and what holds them to
** the walk of the tree: vqi_rezizuz_table.h. The runs, the loop and the
** pins stay in one file, so that the compiler can fold the runs into the
** loop.
**
** Tested by rezizuz_rules_test.cc, rezizuz_table_test.cc and
** fuzz/fuzz_rezizuz.cc.
*/
#include <assert.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <new>
#include <utility>
#include <vector>

#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_rezizuz_table.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"

/* The rule engine's traces name one module, whichever of its files writes
** them. */
static const char VQ_MODULE[] = "tmrezeng";

/* ---- UTF-8 ---------------------------------------------------------------- */

/* See vqi_rezizuz.h. A byte that does not start a well-formed character
** (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut
** sequence) gives '?' and one byte is used. */
uint32_t vqi_phx_decode(const char* text, uint32_t max_bytes, uint32_t* letters, uint32_t max) {
  uint32_t n = 0, i = 0;
  const unsigned char* s = (const unsigned char*)(text ? text : "");
  while (n < max && i < max_bytes && s[i]) {
    unsigned char c = s[i];
    if (c < 0x80) {
      letters[n++] = c;
      i++;
      continue;
    }
    uint32_t need = 0, cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) {
      need = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      need = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      need = 3, cp = c & 0x07, min = 0x10000;
    } else {
      letters[n++] = '?';
      i++;
      continue;
    }
    uint32_t k = 1;
    for (; k <= need; k++) {
      if (i + k >= max_bytes || (s[i + k] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (k <= need || (need && cp < min) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      letters[n++] = '?';
      i++;
      continue;
    }
    letters[n++] = cp;
    i += need + 1;
  }
  letters[n] = 0;
  return n;
}

/* Bytes of the UTF-8 form of a code point; 0 for a marker. */
static uint32_t phx_utf8_size(uint32_t cp) {
  if (cp > 0x10FFFF) return 0;
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

/* Writes the UTF-8 form of cp (phx_utf8_size bytes) at out. */
static void phx_utf8_put(uint32_t cp, char* out) {
  unsigned char* o = (unsigned char*)out;
  if (cp < 0x80) {
    o[0] = (unsigned char)cp;
  } else if (cp < 0x800) {
    o[0] = (unsigned char)(0xC0 | (cp >> 6));
    o[1] = (unsigned char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    o[0] = (unsigned char)(0xE0 | (cp >> 12));
    o[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    o[2] = (unsigned char)(0x80 | (cp & 0x3F));
  } else {
    o[0] = (unsigned char)(0xF0 | (cp >> 18));
    o[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
    o[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    o[3] = (unsigned char)(0x80 | (cp & 0x3F));
  }
}

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_encode(const uint32_t* letters, uint32_t count, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t n = phx_utf8_size(letters[i]);
    if (n == 0) continue;
    if (used + n > size - 1) break;
    phx_utf8_put(letters[i], buffer + used);
    used += n;
  }
  buffer[used] = 0;
  return used;
}

static int ref_push(vq_phx_ref_stack* s, const vq_phx_raw_rule* v) {
  if (s->count == s->capacity) {
    if (s->capacity >= VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
    uint32_t capacity = phx_stack_grown(s->capacity);
    const vq_phx_raw_rule** grown =
        (const vq_phx_raw_rule**)realloc((void*)s->items, (size_t)capacity * sizeof *grown);
    if (!grown) return VQ_E_GENERIC;
    s->items = grown;
    s->capacity = capacity;
  }
  s->items[s->count++] = v;
  return 0;
}

/* Pins check: the new pin goes first in the active list. 0 or -1. */
static int pin_new(vq_phx_pin_list* list, const vq_phx_check* check) {
  if (!list->free) {
    vq_phx_pin_block* block = (vq_phx_pin_block*)calloc(1, sizeof *block);
    if (!block) return VQ_E_GENERIC;
    block->next = list->blocks;
    list->blocks = block;
    for (int i = 0; i < VQ_PHX_PIN_BLOCK; i++) {
      block->pins[i].next = list->free;
      list->free = &block->pins[i];
    }
  }
  vq_phx_pin* p = list->free;
  list->free = p->next;
  p->check = check;
  p->prev = NULL;
  p->next = list->active;
  if (list->active) list->active->prev = p;
  list->active = p;
  return 0;
}

/* Drops an active pin back to the free list. */
static void pin_drop(vq_phx_pin_list* list, vq_phx_pin* p) {
  if (p->prev)
    p->prev->next = p->next;
  else
    list->active = p->next;
  if (p->next) p->next->prev = p->prev;
  p->prev = NULL;
  p->next = list->free;
  list->free = p;
}

/* Drops every active pin. */
static void pins_drop_all(vq_phx_pin_list* list) {
  while (list->active) pin_drop(list, list->active);
}

/* Empties every stack and drops every pin; capacity is kept. */
static void context_reset(vq_rezizuz_context* ctx) {
  ctx->input.count = ctx->pending.count = ctx->output.count = 0;
  ctx->grabs.count = ctx->grab_ends.count = 0;
  pins_drop_all(&ctx->pins);
}

/* ---- the scan area ------------------------------------------------------------ */

/* A grab of a scan run: the strongest rule (its order) of the matches from
** one start that end at position end of the input stack. */
typedef struct phx_scan_grab {
  uint32_t end;
  uint32_t rule;
} phx_scan_grab;

/* Positions are indexes of the input stack (0 the bottom, read last); the
** starts are the positions at or below the top, each the first letter of
** the matches the run would begin there. Per start: ext, the lowest
** position after whose reading one of its matches still stands at a pin
** (the start + 1 when none does after its own letter), and its grabs,
** grabs[grab_at[start] .. grab_at[start + 1]). Per position: best, the
** order of the strongest grab ending there from any start, and alive, the
** starts whose matches stand at a pin after it (standing is 1 where alive
** is not 0, so that the last position where none stands is one memrchr).
** link is, per position, the nearest position below it whose best is
** stronger (for a position without a grab, the nearest below with one),
** or -1: from the top down, the links give the grabs that are stronger
** than every grab above them, among which the choice falls. */
struct vq_phx_scan_area {
  uint32_t capacity;
  uint32_t* symbol; /* per position, the table symbol of its letter */
  int32_t* ext;
  uint32_t* grab_at;
  uint32_t* best;
  int32_t* link;
  int32_t* records;  /* the links of a window, from its top down */
  int32_t dirty;     /* the lowest position whose best changed since the links were made */
  uint16_t* alive;
  uint8_t* standing;
  phx_scan_grab* grabs;
  uint32_t grab_count;
  uint32_t grab_capacity;
};

void vqi_phx_scan_area_free(vq_phx_scan_area* a) {
  if (!a) return;
  free(a->symbol);
  free(a->ext);
  free(a->grab_at);
  free(a->best);
  free(a->link);
  free(a->records);
  free(a->alive);
  free(a->standing);
  free(a->grabs);
  free(a);
}

/* Grows an array to capacity elements; it stays as it was on failure. */
template <typename T>
static bool array_grow(T** items, uint32_t capacity) {
  T* grown = (T*)realloc((void*)*items, (size_t)capacity * sizeof(T));
  if (grown) *items = grown;
  return grown != NULL;
}

/* Room for positions 0 to need - 1 (and grab_at[need]). 0 or -1. */
static int scan_area_reserve(vq_phx_scan_area* a, uint32_t need) {
  if (need < a->capacity) return 0;
  uint64_t capacity = a->capacity ? a->capacity : 64;
  while (capacity <= need) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  uint32_t c = (uint32_t)capacity;
  /* Every array is tried, so that the capacity holds for all of them. */
  bool grown = array_grow(&a->symbol, c) & array_grow(&a->ext, c) & array_grow(&a->grab_at, c) &
               array_grow(&a->best, c) & array_grow(&a->link, c) & array_grow(&a->records, c) &
               array_grow(&a->alive, c) & array_grow(&a->standing, c);
  if (!grown) return VQ_E_GENERIC;
  a->capacity = c;
  return 0;
}

/* Room for more grabs. 0 or -1. */
static int scan_grabs_reserve(vq_phx_scan_area* a, uint64_t more) {
  if (a->grab_capacity - a->grab_count >= more) return 0;
  uint64_t capacity = a->grab_capacity ? a->grab_capacity : 256;
  while (capacity - a->grab_count < more) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  phx_scan_grab* grown = (phx_scan_grab*)realloc(a->grabs, (size_t)capacity * sizeof *grown);
  if (!grown) return VQ_E_GENERIC;
  a->grabs = grown;
  a->grab_capacity = (uint32_t)capacity;
  return 0;
}

/* ---- the flat area ------------------------------------------------------------ */

/* Texts of at most this many letters and markers are short (see
** flat_run). */
#define PHX_FLAT_SHORT 48u

/* What a run that reads a text once along the steps keeps per position of
** the input stack (0 the bottom, read last): the table symbol of its
** letter, set when the letter is pushed; the state the run stood at after
** reading it the last time (PHX_FLAT_UNREAD before) and the order of the
** strongest rule grabbed at that reading (PHX_SCAN_NO_RULE for none). The
** steps from there on make a chain that ends at end, the first position at
** or below it after which no pin stands (or 0); stronger is the first
** position below it on that chain whose grab is stronger than its own, or
** -1 (both kept in runs over long texts only). */
typedef struct phx_flat_pos {
  uint32_t symbol;
  uint16_t state;
  uint16_t grab;
  int32_t end;
  int32_t stronger;
} phx_flat_pos;

/* A record of a window: where its grab ends, and the grab. */
typedef struct phx_flat_record {
  int32_t at;
  uint32_t grab;
} phx_flat_record;

struct vq_phx_flat_area {
  uint32_t capacity; /* positions */
  phx_flat_pos* pos;
  /* A window's grabs that are stronger than every grab read before them,
  ** in the order read. */
  phx_flat_record* records;
};

void vqi_phx_flat_area_free(vq_phx_flat_area* a) {
  if (!a) return;
  free(a->pos);
  free(a->records);
  free(a);
}

/* Room for positions 0 to need - 1. 0 or -1. */
static int flat_area_reserve(vq_phx_flat_area* a, uint64_t need) {
  if (need <= a->capacity) return 0;
  uint64_t capacity = a->capacity ? a->capacity : 64;
  while (capacity < need) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  phx_flat_pos* pos = (phx_flat_pos*)realloc(a->pos, (size_t)capacity * sizeof *pos);
  if (pos) a->pos = pos;
  phx_flat_record* records =
      (phx_flat_record*)realloc(a->records, (size_t)capacity * sizeof *records);
  if (records) a->records = records;
  if (!pos || !records) return VQ_E_GENERIC;
  a->capacity = (uint32_t)capacity;
  return 0;
}

/* ---- the rewrite loop -------------------------------------------------------------- */

/* Traces a list of letters as "[%c]" each after a title. */
static void trace_letters(vq_session* h, const char* fn, const char* title, const uint32_t* items,
                          uint32_t from, uint32_t to) {
  char line[1024];
  uint32_t used = (uint32_t)vqi_strlcpy(line, title, sizeof line);
  for (uint32_t i = from; i < to && used + 4 < sizeof line; i++) {
    line[used++] = '[';
    line[used++] = (char)phx_printable(items[i]);
    line[used++] = ']';
    line[used] = 0;
  }
  vqi_trace(h, 0, VQ_MODULE, fn, "%s", line);
}

/* Grabs from which the choice reads its prefixes' strongest grabs from a
** table made once, instead of looking through each prefix again. */
#define PHX_CHOICE_TABLED 64u

/* The strongest grab among grabs 0 to n - 1, moved before any grab that
** ends before it begins (see the comment in the loop). strongest, when
** given, has room for n entries and gets, per prefix, its strongest grab.
** */
static uint32_t find_priority_grab(vq_session* h, const vq_phx_raw_rule* const* rules,
                                   const uint32_t* ends, uint32_t n, uint32_t* strongest) {
  static const char fn[] = "find_priority_grab";
  if (VQI_TRACING(h)) {
    vqi_trace(h, 0, VQ_MODULE, fn, "Grab bag looks like this (# Search Ends Len):");
    for (uint32_t i = 0; i < n; i++) {
      phx_text t;
      vqi_trace(h, 0, VQ_MODULE, fn, "%d: %s %d %d\n", (int)i, phx_text_of(&t, rules[i]->search),
                (int)ends[i], (int)rules[i]->check_count);
    }
  }
  /* The procedure over grabs 0..n-1 chooses the strongest grab b; when a
  ** grab ends before b starts, the choice is made again over the grabs up to
  ** the last such one, whose own strongest grab has no earlier grab ending
  ** before it once chosen. So it is a loop over shrinking prefixes. */
  /* A later grab replaces the choice when it is stronger, or of the same
  ** order and a twin (a twin beats its own rule). */
  auto replaces = [&](uint32_t i, uint32_t b) {
    return rules[i]->order < rules[b]->order ||
           (rules[i]->order == rules[b]->order && rules[i]->derived);
  };
  if (strongest) {
    strongest[0] = 0;
    for (uint32_t i = 1; i < n; i++) strongest[i] = replaces(i, strongest[i - 1]) ? i : strongest[i - 1];
  }
  for (;;) {
    uint32_t b = 0;
    if (strongest) {
      b = strongest[n - 1];
    } else {
      for (uint32_t i = 1; i < n; i++)
        if (replaces(i, b)) b = i;
    }
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "(0 based) grab with highest priority is %d", (int)b);
    if (b == 0) return 0;
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "hipri pos=%d. Check for overlap situation", (int)b);
    int64_t limit = (int64_t)ends[b] - rules[b]->check_count;
    int64_t j;
    if (strongest) {
      /* Ends never fall: the grabs that end by limit come first. */
      j = limit < 0 ? -1
                    : (int64_t)(std::upper_bound(ends, ends + b, (uint32_t)limit) - ends) - 1;
    } else {
      j = (int64_t)b - 1;
      while (j >= 0 && (int64_t)ends[j] > limit) j--;
    }
    if (j < 0) {
      if (VQI_TRACING(h))
        vqi_trace(h, 0, VQ_MODULE, fn, "No non-overlaps found. Continuing with current hipri");
      return b;
    }
    if (VQI_TRACING(h)) {
      phx_text t;
      vqi_trace(h, 0, VQ_MODULE, fn, "Non-overlapping grab found before hi-pri: '%s'",
                phx_text_of(&t, rules[j]->search));
    }
    if (j == 0) return 0;
    if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "   determine hi-pri again.\n");
    n = (uint32_t)j + 1;
  }
}

/* The letter an emit element stands for: a copy at position i is the
** pending letter start + i; 0 when that position is past the pending
** letters (nothing is written then). */
static inline int emit_letter(const vq_rezizuz_context* ctx, const vq_phx_raw_rule* r, int32_t i,
                              uint32_t start, uint32_t* letter) {
  uint32_t e = r->emit[i];
  if (e != VQ_PHX_COPY) {
    *letter = e;
    return 1;
  }
  uint64_t at = (uint64_t)start + (uint64_t)i;
  if (at >= ctx->pending.count) return 0;
  *letter = ctx->pending.items[at];
  return 1;
}

/* Pushes the pending letters from the last down to index from back onto
** the input, so that they are read again in their order. 0 or -1. */
static int push_back_pending(vq_rezizuz_context* ctx, uint64_t from) {
  for (uint64_t i = ctx->pending.count; i > from; i--)
    if (phx_push(&ctx->input, ctx->pending.items[i - 1]) < 0) return VQ_E_GENERIC;
  return 0;
}

static const char PHX_RUN_FN[] = "phx_internal_execute";

/* Records a grab of rule ending at pending index top. 0 or -1. */
static inline int grab_add(vq_rezizuz_context* ctx, const vq_phx_raw_rule* rule, uint32_t top) {
  if (ref_push(&ctx->grabs, rule) < 0 || phx_push(&ctx->grab_ends, top) < 0) return VQ_E_GENERIC;
  return 0;
}

/* One step through the tree: every pin active now (the root first, then
** the older pins newest first) is moved by letter; new pins go before the
** root and are not visited in this step. 0 or -1. */
static int step_walk(phx_run* run, uint32_t letter, uint32_t top) {
  vq_session* h = run->h;
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  vq_phx_pin_list* pins = &ctx->pins;
  const char* fn = PHX_RUN_FN;
  if (pin_new(pins, run->lib->fsm_root) < 0) return VQ_E_GENERIC;
  for (vq_phx_pin* p = pins->active; p;) {
    vq_phx_pin* next = p->next;
    const vq_phx_check* node = p->check;
    /* A child the letter passes: grab its rule, pin it when it goes on. */
    auto positive = [&](const vq_phx_check* child) -> int {
      if (tracing) vqi_trace(h, 0, VQ_MODULE, fn, "  Positive. Pin '%c'", phx_printable(letter));
      if (child->rule) {
        if (tracing) {
          phx_text a, b;
          vqi_trace(h, 0, VQ_MODULE, fn, "Grabbing '%s' (int pos %d)--> '%s'",
                    phx_text_of(&a, child->rule->search), (int)top,
                    phx_text_of(&b, child->rule->replace));
        }
        if (grab_add(ctx, child->rule, top) < 0) return VQ_E_GENERIC;
      }
      if (child->child_count && pin_new(pins, child) < 0) return VQ_E_GENERIC;
      return 0;
    };
    if (node->char_index && !tracing && letter != VQ_PHX_ANY_LETTER) {
      /* The same children in the same order: the CHAR child of the
      ** letter merged into the other children by position. */
      uint32_t at = phx_index_find(node, letter);
      for (uint32_t k = 0; k <= node->other_count; k++) {
        uint32_t other = k < node->other_count ? node->other_index[k] : UINT32_MAX;
        if (at < other) {
          if (positive(&node->children[at]) < 0) return VQ_E_GENERIC;
          at = UINT32_MAX;
        }
        if (other != UINT32_MAX && phx_check_passes(letter, &node->children[other]) &&
            positive(&node->children[other]) < 0)
          return VQ_E_GENERIC;
      }
    } else {
      for (uint32_t k = 0; k < node->child_count; k++) {
        const vq_phx_check* child = &node->children[k];
        if (!(tracing ? vqi_phx_do_check(h, letter, child) : phx_check_passes(letter, child)))
          continue;
        if (positive(child) < 0) return VQ_E_GENERIC;
      }
    }
    pin_drop(pins, p);
    p = next;
  }
  return 0;
}

/* The same step through the library's step table. 0 or -1. */
static inline int step_table(phx_run* run, uint32_t letter, uint32_t top) {
  const vq_phx_table* t = run->table;
  const phx_step* step = &run->steps[(size_t)run->state * t->symbols + phx_table_symbol(t, letter)];
  run->state = step->next;
  const vq_phx_raw_rule* const* grabs = run->grabs + step->grab_at;
  for (uint32_t i = 0; i < step->grab_count; i++)
    if (grab_add(run->ctx, grabs[i], top) < 0) return VQ_E_GENERIC;
  return 0;
}

/* Writes every pending letter unchanged: no rule matched them. 0 or -1. */
static int emit_pending(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (run->tracing)
    trace_letters(run->h, PHX_RUN_FN, "No grabs...Emit int-stack: ", ctx->pending.items, 0,
                  ctx->pending.count);
  for (uint32_t i = 0; i < ctx->pending.count; i++)
    if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  ctx->pending.count = 0;
  return 0;
}

/* The replacement of a rule read again: the pending letters after its split
** go back onto the input, then its emit list. 0 or -1. */
static int apply_rewind(phx_run* run, const vq_phx_raw_rule* r, uint32_t start, uint64_t rest) {
  vq_rezizuz_context* ctx = run->ctx;
  if (run->tracing)
    trace_letters(run->h, PHX_RUN_FN, "Push-back post: ", ctx->pending.items,
                  (uint32_t)std::min<uint64_t>(rest, ctx->pending.count), ctx->pending.count);
  if (push_back_pending(ctx, rest) < 0) return VQ_E_GENERIC;
  if (run->tracing && r->emit_count)
    trace_letters(run->h, PHX_RUN_FN, "Push-back repl: ", r->emit, 0, (uint32_t)r->emit_count);
  for (int32_t i = r->emit_count; i > 0; i--) {
    uint32_t l;
    if (emit_letter(ctx, r, i - 1, start, &l) && phx_push(&ctx->input, l) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* The replacement of a rule written: its emit list (or, for an ignoring
** rule, the matched letters unchanged), the letters after its split back
** onto the input. 0 or -1. */
static int apply_emit(phx_run* run, const vq_phx_raw_rule* r, uint32_t start, uint64_t rest) {
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  if (!(r->flags & VQ_PHX_FLAG_IGNORE)) {
    if (tracing && r->emit_count)
      trace_letters(run->h, PHX_RUN_FN, "Emit repl: ", r->emit, 0, (uint32_t)r->emit_count);
    for (int32_t i = 0; i < r->emit_count; i++) {
      uint32_t l;
      if (emit_letter(ctx, r, i, start, &l) && phx_push(&ctx->output, l) < 0) return VQ_E_GENERIC;
    }
  }
  if (tracing)
    trace_letters(run->h, PHX_RUN_FN, "Push-back post: ", ctx->pending.items,
                  (uint32_t)std::min<uint64_t>(rest, ctx->pending.count), ctx->pending.count);
  if (push_back_pending(ctx, rest) < 0) return VQ_E_GENERIC;
  if (r->flags & VQ_PHX_FLAG_IGNORE) {
    uint64_t last = std::min<uint64_t>((uint64_t)ctx->pending.count, rest);
    if (tracing)
      vqi_trace(run->h, 0, VQ_MODULE, PHX_RUN_FN, "IGNORE flag set, emit pos %d - %d: ",
                (int)start, (int)last - 1);
    for (uint64_t i = start; i < last; i++)
      if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* After a rule that re-marks the beginning of a word: BOW goes onto the
** input. 0 or -1. */
static int apply_reset_bow(phx_run* run, const vq_phx_raw_rule* r, uint32_t start) {
  vq_rezizuz_context* ctx = run->ctx;
  /* A rule that consumed nothing but a beginning-of-word marker would put
  ** the same marker back before the same letters for ever: each such
  ** application costs a rewind, and none is left, it puts none. */
  int only_bow =
      r->split == 1 && start < ctx->pending.count && ctx->pending.items[start] == VQ_PHX_BOW;
  if (only_bow) {
    if (run->budget <= 0) return 0;
    run->budget--;
  }
  if (run->tracing) vqi_trace(run->h, 0, VQ_MODULE, PHX_RUN_FN, "Pushing BOW onto input stack");
  return phx_push(&ctx->input, VQ_PHX_BOW) < 0 ? VQ_E_GENERIC : 0;
}

/* Applies the grab the priorities choose to the pending letters: the
** letters before its match are written, the rule (or its twin when the
** twin matched too) rewinds or writes, and the grabs start afresh. 0 or
** -1. */
static int apply_grab(phx_run* run) {
  vq_session* h = run->h;
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  if (tracing)
    trace_letters(h, PHX_RUN_FN, "Grabs exist...int-stack: ", ctx->pending.items, 0,
                  ctx->pending.count);
  uint32_t* strongest = NULL;
  if (ctx->grabs.count > PHX_CHOICE_TABLED) {
    if (phx_stack_room(&ctx->choice, ctx->grabs.count) < 0) return VQ_E_GENERIC;
    strongest = ctx->choice.items;
  }
  uint32_t w = ctx->grabs.count == 1
                   ? 0
                   : find_priority_grab(h, ctx->grabs.items, ctx->grab_ends.items,
                                        ctx->grabs.count, strongest);
  const vq_phx_raw_rule* r = ctx->grabs.items[w];
  uint32_t end = ctx->grab_ends.items[w];
  if (tracing) {
    phx_text t;
    vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "Preferred repl: '%s' ending at stack pos %d",
              phx_text_of(&t, r->replace), (int)end);
  }
  int64_t first = (int64_t)end - r->check_count + 1;
  assert(first >= 0);
  uint32_t start = first > 0 ? (uint32_t)first : 0;
  if (tracing) trace_letters(h, PHX_RUN_FN, "Emit pre: ", ctx->pending.items, 0, start);
  for (uint32_t i = 0; i < start; i++)
    if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  if (r->twin)
    for (uint32_t g = 0; g < ctx->grabs.count; g++)
      if (ctx->grabs.items[g] == r->twin) {
        r = r->twin;
        break;
      }
  uint64_t rest = (uint64_t)start + (uint64_t)r->split;
  int rc;
  if ((r->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0) {
    run->budget--;
    rc = apply_rewind(run, r, start, rest);
  } else {
    rc = apply_emit(run, r, start, rest);
  }
  if (rc == 0 && (r->flags & VQ_PHX_FLAG_RESET_BOW)) rc = apply_reset_bow(run, r, start);
  if (rc < 0) return rc;
  ctx->pending.count = 0;
  ctx->grabs.count = 0;
  ctx->grab_ends.count = 0;
  return 0;
}

/* ---- the scan run ----------------------------------------------------------------- */

/* Adds the positions from from up to the top of the input (letters just
** pushed) as starts, in rising order: per start, its grabs and ext read
** along the scan table, and what they add to best and alive. 0 or -1. */
static int scan_add(phx_run* run, vq_phx_scan_area* a, int32_t from) {
  const int32_t top = (int32_t)run->ctx->input.count - 1;
  if (top < from) return 0;
  const vq_phx_table* t = run->table;
  /* A walk takes at most depth steps; each writes a grab, kept when a
  ** rule matched. */
  if (scan_area_reserve(a, (uint32_t)top + 1) < 0 ||
      scan_grabs_reserve(a, (uint64_t)(top - from + 1) * (t->depth + 1)) < 0)
    return VQ_E_GENERIC;
  const uint32_t* items = run->ctx->input.items;
  const phx_scan_step* scan = t->scan.data();
  const uint32_t symbols = t->symbols;
  uint32_t* symbol = a->symbol;
  uint32_t* best = a->best;
  uint16_t* alive = a->alive;
  uint8_t* standing = a->standing;
  int32_t* exts = a->ext;
  uint32_t* grab_at = a->grab_at;
  phx_scan_grab* grabs = a->grabs;
  for (int32_t p = from; p <= top; p++) {
    symbol[p] = phx_table_symbol(t, items[p]);
    best[p] = PHX_NO_RULE;
    alive[p] = 0;
    standing[p] = 0;
  }
  uint32_t count = a->grab_count;
  int32_t dirty = std::min(a->dirty, from);
  for (int32_t p = from; p <= top; p++) {
    const uint32_t at = count;
    grab_at[p] = at;
    uint32_t row = symbols; /* the root's */
    int32_t ext;
    for (int32_t j = p;; j--) {
      phx_scan_step step = scan[row + symbol[j]];
      uint32_t rule = step.rule == PHX_SCAN_NO_RULE ? PHX_NO_RULE : step.rule;
      grabs[count] = phx_scan_grab{(uint32_t)j, rule};
      count += rule != PHX_NO_RULE;
      best[j] = std::min(best[j], rule);
      row = (uint32_t)step.next * symbols;
      if (row == 0 || j == 0) {
        ext = row ? j : j + 1;
        break;
      }
    }
    if (count > at) dirty = std::min(dirty, (int32_t)grabs[count - 1].end);
    exts[p] = ext;
    for (int32_t k = ext; k <= p; k++) {
      alive[k]++;
      standing[k] = 1;
    }
  }
  a->grab_count = count;
  a->dirty = dirty;
  return 0;
}

/* Makes the links from the lowest changed position up to the top. */
static void scan_link(vq_phx_scan_area* a, int32_t top) {
  const uint32_t* best = a->best;
  int32_t* link = a->link;
  for (int32_t e = a->dirty; e <= top; e++) {
    int32_t c = e - 1;
    while (c >= 0 && best[c] >= best[e]) c = link[c];
    link[e] = c;
  }
  a->dirty = INT32_MAX;
}

/* Takes the starts above keep (up to old_top) away: the positions at or
** below keep lose what those starts added to alive and to best. */
static void scan_drop(vq_phx_scan_area* a, int32_t keep, int32_t old_top) {
  uint16_t* alive = a->alive;
  uint8_t* standing = a->standing;
  const int32_t* ext = a->ext;
  const uint32_t* grab_at = a->grab_at;
  const phx_scan_grab* grabs = a->grabs;
  const uint32_t count = a->grab_count;
  int32_t lowest = keep + 1; /* the lowest end of a grab taken away */
  for (int32_t i = keep + 1; i <= old_top; i++) {
    for (int32_t k = ext[i]; k <= keep; k++) standing[k] = --alive[k] != 0;
    uint32_t last = i < old_top ? grab_at[i + 1] : count;
    for (uint32_t g = grab_at[i]; g < last; g++) lowest = std::min(lowest, (int32_t)grabs[g].end);
  }
  const uint32_t kept = grab_at[keep + 1];
  a->grab_count = kept;
  if (lowest > keep) return;
  if (lowest < a->dirty) a->dirty = lowest;
  /* The grabs ending at lowest or above come from starts at or above it. */
  uint32_t* best = a->best;
  for (int32_t e = lowest; e <= keep; e++) best[e] = PHX_NO_RULE;
  for (uint32_t g = grab_at[lowest]; g < kept; g++) {
    const phx_scan_grab grab = grabs[g];
    if ((int32_t)grab.end >= lowest) best[grab.end] = std::min(best[grab.end], grab.rule);
  }
}

/* The grab the choice among grabs takes in a window whose records (the
** links from its first grab down to its bottom) are records[0 .. n - 1]:
** the strongest rule; when a grab ends before it begins, the choice is
** made again among the grabs that do (see find_priority_grab). With every
** rule of an order of its own, the strongest grab ending at a position is
** the only one there that can be chosen, and of two grabs of one rule the
** first read is; the strongest grab above a position is then the lowest
** record above it. Gives the rule's order and *start, the position of its
** first letter. */
static uint32_t scan_choose_records(const vq_phx_table* t, const vq_phx_scan_area* a, uint32_t n,
                                    int32_t* start) {
  const int32_t* records = a->records;
  int32_t first = records[0];
  uint32_t i = n - 1;
  for (;;) {
    uint32_t m = a->best[records[i]];
    *start = records[i] + t->by_order[m].checks - 1;
    if (first <= *start) return m;
    while (records[i] <= *start) i--;
  }
}


/* Windows of at most this many letters are chosen in by reading their
** grabs, without the links. */
#define PHX_SCAN_SHORT 32

/* The same choice in the window from the top r down to k, whose first grab
** ends at first, read position by position. */
static uint32_t scan_choose_short(const vq_phx_table* t, const vq_phx_scan_area* a, int32_t r,
                                  int32_t k, int32_t first, int32_t* start) {
  const uint32_t* best = a->best;
  int32_t lo = k;
  for (;;) {
    uint32_t m = PHX_NO_RULE;
    int32_t end = -1;
    for (int32_t e = r; e >= lo; e--)
      if (best[e] < m) {
        m = best[e];
        end = e;
      }
    *start = end + t->by_order[m].checks - 1;
    if (first <= *start) return m;
    lo = *start + 1;
  }
}

/* The rewrite loop over a scan table. It gives what the loop over the step
** table gives, without reading a letter again: a window is the letters
** from the top to the first position after which no match that began in
** the window stands, its grabs are those of its starts, and a letter
** pushed back keeps its position, so that what its start found holds. 0
** or -1. */
static int scan_run(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (!ctx->scan) {
    ctx->scan = (vq_phx_scan_area*)calloc(1, sizeof *ctx->scan);
    if (!ctx->scan) return VQ_E_GENERIC;
  }
  vq_phx_scan_area* a = ctx->scan;
  a->grab_count = 0;
  a->dirty = INT32_MAX;
  if (scan_add(run, a, 0) < 0) return VQ_E_GENERIC;
  vq_phx_stack* in = &ctx->input;
  while (in->count) {
    int32_t r = (int32_t)in->count - 1;
    int32_t k = r;
    while (k >= 0 && k > r - 16 && a->standing[k]) k--;
    if (k >= 0 && a->standing[k]) {
      const void* none = memrchr(a->standing, 0, (size_t)k + 1);
      k = none ? (int32_t)((const uint8_t*)none - a->standing) : 0;
    }
    if (k < 0) k = 0;
    uint32_t held = 0;
    int32_t first = r;
    if (r - k < PHX_SCAN_SHORT) {
      while (first >= k && a->best[first] == PHX_NO_RULE) first--;
      held = first >= k;
    } else {
      if (a->dirty <= r) scan_link(a, r);
      for (int32_t c = a->best[r] != PHX_NO_RULE ? r : a->link[r]; c >= k; c = a->link[c])
        a->records[held++] = c;
    }
    if (held == 0) {
      /* No rule matched: the window is written as it is. No match of its
      ** starts reaches below it. */
      for (int32_t i = r; i >= k; i--)
        if (phx_push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
      in->count = (uint32_t)k;
      a->grab_count = a->grab_at[k];
      continue;
    }
    int32_t start = 0;
    uint32_t order = r - k < PHX_SCAN_SHORT
                         ? scan_choose_short(run->table, a, r, k, first, &start)
                         : scan_choose_records(run->table, a, held, &start);
    const phx_scan_rule* rule = &run->table->by_order[order];
    const uint32_t* emit = run->table->emits.data() + rule->emit_at;
    for (int32_t i = r; i > start; i--)
      if (phx_push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
    assert(rule->split >= 1);
    int32_t keep = start - rule->split; /* the positions read again */
    /* The emit list's letters, a copy at i being the letter at start - i
    ** when it is in the window. */
    uint32_t letters[VQ_PHX_MAX_LETTERS + 8];
    const int32_t room = (int32_t)(sizeof letters / sizeof *letters);
    int32_t n = 0;
    for (int32_t i = 0; i < rule->emit_count && n < room; i++) {
      uint32_t e = emit[i];
      if (e != VQ_PHX_COPY)
        letters[n++] = e;
      else if (start - i >= k)
        letters[n++] = in->items[start - i];
    }
    int rewind = (rule->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0;
    if (rewind) {
      run->budget--;
    } else if (!(rule->flags & VQ_PHX_FLAG_IGNORE)) {
      for (int32_t i = 0; i < n; i++)
        if (phx_push(&ctx->output, letters[i]) < 0) return VQ_E_GENERIC;
    } else {
      for (int32_t i = start; i > keep; i--)
        if (phx_push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
    }
    const int bow = phx_reset_bow_due(run, rule, in->items[start]);
    in->count = (uint32_t)(keep + 1);
    scan_drop(a, keep, r);
    if (rewind)
      for (int32_t i = n; i > 0; i--)
        if (phx_push(in, letters[i - 1]) < 0) return VQ_E_GENERIC;
    if (bow && phx_push(in, VQ_PHX_BOW) < 0) return VQ_E_GENERIC;
    if (scan_add(run, a, keep + 1) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* ---- the flat run ----------------------------------------------------------------- */

/* Pushes letters[n - 1] .. letters[0] onto the input of a flat run, so
** that letters[0] is read next; the new positions are unread. 0 or -1. */
static int flat_push(phx_run* run, vq_phx_flat_area* a, const uint32_t* letters, int32_t n) {
  vq_phx_stack* in = &run->ctx->input;
  if (n <= 0) return 0;
  if (phx_stack_room(in, (uint32_t)n) < 0 || flat_area_reserve(a, (uint64_t)in->count + n) < 0)
    return VQ_E_GENERIC;
  for (int32_t i = n; i > 0; i--) {
    uint32_t l = letters[i - 1];
    a->pos[in->count] = phx_flat_pos{phx_table_symbol(run->table, l), PHX_FLAT_UNREAD, 0, 0, -1};
    in->items[in->count++] = l;
  }
  return 0;
}

/* The rewrite loop along the flattened steps of a library without twins.
** It gives what the loop over the step table gives, reading each letter
** again only until the run stands where it stood the last time it read
** that letter: a window starts at no pin at the top of the input, and a
** letter below a rule that applies keeps its position, so once the state
** after a letter is the one kept there, every later step of the window is
** the one kept too (the state a step reaches, its grab and whether it
** ends the window follow from the state before it and the letter). A
** window ends where no pin stands, or at the bottom; its grabs are then
** the kept ones, at most one per letter. The choice among them (see
** find_priority_grab) takes the strongest grab; when a grab ends before it
** begins, the choice is made again among the grabs that do. With every
** rule of an order of its own, the strongest grab ending at a letter is
** the only one there that can be chosen, and of two grabs of one rule the
** first read is, so the choice falls among the records: the grabs
** stronger than every grab read before them. 0 or -1. */
template <bool kRows>
static int flat_run(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (!ctx->flat) {
    ctx->flat = (vq_phx_flat_area*)calloc(1, sizeof *ctx->flat);
    if (!ctx->flat) return VQ_E_GENERIC;
  }
  vq_phx_flat_area* a = ctx->flat;
  const vq_phx_table* t = run->table;
  const phx_scan_step* flat = t->flat.data();
  const phx_scan_rule* by_order = t->by_order.data();
  const uint32_t symbols = t->symbols;
  vq_phx_stack* in = &ctx->input;
  vq_phx_stack* out = &ctx->output;
  if (flat_area_reserve(a, in->count) < 0) return VQ_E_GENERIC;
  /* Windows of short texts are short: their kept steps are read one by
  ** one. A long text keeps the links of its chains, so that a window's
  ** kept steps cost a jump per record. */
  const bool linked = in->count > PHX_FLAT_SHORT;
  if (run->ascii && !linked) {
    /* A short run reads end and stronger nowhere, and the symbol of an
    ** ASCII letter or a marker is chosen without a branch. */
    const uint32_t bow = t->symbol_bow, eow = t->symbol_eow;
    for (uint32_t p = 0; p < in->count; p++) {
      const uint32_t l = in->items[p];
      const uint32_t marker = l == VQ_PHX_BOW ? bow : eow;
      a->pos[p].symbol = l < 256 ? t->low[l & 0xFF] : marker;
      a->pos[p].state = PHX_FLAT_UNREAD;
      a->pos[p].grab = 0;
    }
  } else {
    for (uint32_t p = 0; p < in->count; p++)
      a->pos[p] = phx_flat_pos{phx_table_symbol(t, in->items[p]), PHX_FLAT_UNREAD, 0, 0, -1};
  }
  while (in->count) {
    const int32_t r = (int32_t)in->count - 1;
    phx_flat_pos* pos = a->pos;
    phx_flat_record* records = a->records;
    uint32_t strongest = PHX_SCAN_NO_RULE, held = 0;
    uint32_t state = 0;
    bool kept = false;
    int32_t k = r;
    /* The letters read again, up to where the run stands as it stood. */
    for (;; k--) {
      phx_flat_pos* q = &pos[k];
      /* The step is read as one word and kept as it is (state, grab), so
      ** that the next state is a plain load away from the one before. */
      const phx_scan_step* at = &flat[(kRows ? state : (size_t)state * symbols) + q->symbol];
      const uint32_t next = at->next;
      const uint32_t rule = at->rule;
      kept = q->state == next;
      static_assert(sizeof *at == 2 * sizeof q->state && offsetof(phx_flat_pos, grab) ==
                        offsetof(phx_flat_pos, state) + sizeof q->state,
                    "a step and a kept step share their layout");
      memcpy(&q->state, at, sizeof *at);
      state = next;
      /* A record, without a branch that the data decides. */
      records[held] = phx_flat_record{k, rule};
      held += rule < strongest;
      strongest = std::min<uint32_t>(strongest, rule);
      if (kept || state == 0 || k == 0) break;
    }
    const int32_t read = k; /* the lowest position read */
    if (state != 0 && k != 0 && linked) {
      /* The kept steps: their records through the links to stronger
      ** grabs, since a position no stronger than the strongest so far
      ** passes over every position up to its link. */
      const int32_t end = pos[k - 1].end;
      for (int32_t c = k - 1; c >= end; c = pos[c].stronger)
        if (pos[c].grab < strongest) {
          strongest = pos[c].grab;
          records[held++] = phx_flat_record{c, pos[c].grab};
        }
      k = end;
    } else if (state != 0 && k != 0) {
      /* The kept steps one by one, in a short text. */
      for (k--;; k--) {
        const phx_flat_pos q = pos[k];
        records[held] = phx_flat_record{k, q.grab};
        held += q.grab < strongest;
        strongest = std::min<uint32_t>(strongest, q.grab);
        if (q.state == 0 || k == 0) break;
      }
    }
    /* The chain of the positions read, from the lowest up. */
    for (int32_t e = read; linked && e <= r; e++) {
      phx_flat_pos* q = &pos[e];
      if (q->state == 0 || e == 0) {
        q->end = e;
        q->stronger = -1;
        continue;
      }
      const int32_t end = pos[e - 1].end;
      int32_t c = e - 1;
      while (c >= end && pos[c].grab >= q->grab) c = pos[c].stronger;
      q->end = end;
      q->stronger = c >= end ? c : -1;
    }
    if (held == 0) {
      /* No rule matched: the window is written as it is. */
      if (phx_stack_room(out, (uint32_t)(r - k + 1)) < 0) return VQ_E_GENERIC;
      for (int32_t i = r; i >= k; i--) out->items[out->count++] = in->items[i];
      in->count = (uint32_t)k;
      continue;
    }
    /* The choice among the records, from the strongest. */
    uint32_t order;
    int32_t start;
    for (uint32_t i = held - 1;;) {
      order = records[i].grab;
      start = records[i].at + by_order[order].checks - 1;
      if (records[0].at <= start) break;
      while (records[i].at <= start) i--;
    }
    const phx_scan_rule* rule = &by_order[order];
    /* Without twins an emit list holds no copies: its letters go out or
    ** back as they are. */
    const uint32_t* letters = t->emits.data() + rule->emit_at;
    const int32_t n = rule->emit_count;
    assert(rule->split >= 1);
    const int32_t keep = start - rule->split; /* the positions read again */
    const int rewind = (rule->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0;
    const int ignore = !rewind && (rule->flags & VQ_PHX_FLAG_IGNORE);
    /* The letters before the match, then the replacement or, for an
    ** ignoring rule, the matched letters unchanged. */
    uint32_t written =
        (uint32_t)(r - start) + (rewind ? 0 : ignore ? (uint32_t)(start - keep) : (uint32_t)n);
    if (phx_stack_room(out, written) < 0) return VQ_E_GENERIC;
    uint32_t* o = out->items + out->count;
    /* Up to four letters go as four, without a loop whose length the data
    ** decides, where the stack has room past them (emit lists are padded). */
    const bool wide = out->capacity - out->count >= written + 4;
    if (wide && r - start <= 4 && r >= 3) {
      const uint32_t* from = in->items + r - 3;
      o[0] = from[3];
      o[1] = from[2];
      o[2] = from[1];
      o[3] = from[0];
      o += r - start;
    } else {
      for (int32_t i = r; i > start; i--) *o++ = in->items[i];
    }
    if (rewind) {
      run->budget--;
    } else if (!ignore && wide && n <= 4) {
      memcpy(o, letters, 4 * sizeof *o);
      o += n;
    } else if (!ignore) {
      for (int32_t i = 0; i < n; i++) *o++ = letters[i];
    } else {
      for (int32_t i = start; i > keep; i--) *o++ = in->items[i];
    }
    out->count = (uint32_t)(o - out->items);
    const int bow = phx_reset_bow_due(run, rule, in->items[start]);
    in->count = (uint32_t)(keep + 1);
    if (rewind && flat_push(run, a, letters, n) < 0) return VQ_E_GENERIC;
    if (bow) {
      static const uint32_t bow_marker[1] = {VQ_PHX_BOW};
      if (flat_push(run, a, bow_marker, 1) < 0) return VQ_E_GENERIC;
    }
  }
  return 0;
}

/* The rewrite loop over the filled input stack into the output stack: each
** letter read moves the pins (through the step table when the library has
** one and no trace is written); once no pin stands, the pending letters are
** written, or the chosen grab is applied. 0; 114 (recorded) when the input
** ran out with the budget at 0; -603 when the work area was not empty; -1
** when a push cannot grow. */
static int phx_internal_execute(vq_session* h, const vq_rezizuz* lib, vq_rezizuz_context* ctx,
                                bool ascii) {
  if (ctx->grabs.count || ctx->grab_ends.count || ctx->output.count || ctx->pending.count ||
      ctx->pins.active)
    return VQ_E_STATE;
  phx_run run = {h, lib, ctx, VQI_TRACING(h),
                 2 * (int64_t)lib->rule_count * (int64_t)ctx->input.count, 0,
                 NULL, NULL, NULL, ascii};
  if (run.tracing) vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "Maximum rewinds: %d", (int)run.budget);
  const uint32_t runs = lib->table && !run.tracing ? vqi_phx_table_runs(lib->table) : 0;
  const int tabled = (runs & VQ_PHX_RUN_STEPS) != 0;
  if (runs) {
    run.table = lib->table;
    run.steps = lib->table->steps.data();
    run.grabs = lib->table->grabs.data();
  }
  if (runs & VQ_PHX_RUN_ONCE) {
    int rc = lib->table->flat_rows ? flat_run<true>(&run) : flat_run<false>(&run);
    if (ctx->flat && ctx->flat->capacity > PHX_SCAN_KEEP) {
      vqi_phx_flat_area_free(ctx->flat);
      ctx->flat = NULL;
    }
    if (rc < 0) return VQ_E_GENERIC;
  } else if (runs & VQ_PHX_RUN_SCAN) {
    int rc = scan_run(&run);
    /* Arrays grown by a text that rewound far past its length go, so that
    ** one such run does not hold their memory for the life of the handle. */
    if (ctx->scan &&
        (ctx->scan->capacity > PHX_SCAN_KEEP || ctx->scan->grab_capacity > 4 * PHX_SCAN_KEEP)) {
      vqi_phx_scan_area_free(ctx->scan);
      ctx->scan = NULL;
    }
    if (rc < 0) return VQ_E_GENERIC;
  }
  while (ctx->input.count) {
    uint32_t letter = ctx->input.items[--ctx->input.count];
    if (run.tracing)
      vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "--Incoming letter-->'%c'", phx_printable(letter));
    if (phx_push(&ctx->pending, letter) < 0) return VQ_E_GENERIC;
    uint32_t top = ctx->pending.count - 1;
    if ((tabled ? step_table(&run, letter, top) : step_walk(&run, letter, top)) < 0)
      return VQ_E_GENERIC;
    if (ctx->input.count == 0) {
      if (run.tracing) {
        vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "End of input string");
        if (ctx->pins.active) vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "    Release dangling pin");
      }
      pins_drop_all(&ctx->pins);
      run.state = 0;
    }
    if (tabled ? run.state != 0 : ctx->pins.active != NULL) {
      if (run.tracing)
        trace_letters(h, PHX_RUN_FN, "Int-stack: ", ctx->pending.items, 0, ctx->pending.count);
      continue;
    }
    if ((ctx->grabs.count == 0 ? emit_pending(&run) : apply_grab(&run)) < 0) return VQ_E_GENERIC;
  }
  if (run.budget > 0) return 0;
  return VQI_ERROR(h, VQ_W_REZIZUZ_REWINDS, VQ_MSG_REZIZUZ_REWINDS, phx_lib_name(lib));
}

/* Lays out the n letters of a text on an input stack (items, room for 3n),
** to be read from its top: the words from the last letter back, each word
** as EOW, letters, BOW. Letters are uint32_t letters or, for an ASCII text,
** its bytes. Returns the elements laid out. */
template <typename Letter>
static inline uint32_t layout_text(const Letter* letters, uint32_t n, uint32_t* items) {
  uint32_t count = 0;
  for (uint32_t i = n; i > 0; i--) {
    uint32_t c = letters[i - 1];
    if (c == ' ') {
      items[count++] = c;
      continue;
    }
    if (i == n || letters[i] == ' ') items[count++] = VQ_PHX_EOW;
    items[count++] = c;
    if (i == 1 || letters[i - 2] == ' ') items[count++] = VQ_PHX_BOW;
  }
  return count;
}

/* The letters of an input whose letters kept (VQ_PHX_MAX_LETTERS) are all
** ASCII, which are its bytes as vqi_phx_decode would decode them, and in
** *spaced whether a space is among them; UINT32_MAX for any other input. */
static inline uint32_t ascii_letters(const char* input, bool* spaced) {
  const unsigned char* s = (const unsigned char*)input;
  const uint32_t n = (uint32_t)strnlen(input, VQ_PHX_MAX_LETTERS);
  /* A count known before the loop lets the compiler test many bytes at a
  ** time. */
  unsigned char high = 0, space = 0;
  for (uint32_t i = 0; i < n; i++) {
    high |= s[i];
    space |= s[i] == ' ';
  }
  *spaced = space != 0;
  return high & 0x80 ? UINT32_MAX : n;
}

/* See vqi_rezizuz.h. */
int vqi_phx_execute(vq_session* h, const vq_rezizuz* lib, vq_rezizuz_context* ctx,
                    const char* input, char* output, uint32_t room) {
  output[0] = 0;
  if (!input || !input[0]) return 0;
  if (!lib || lib->state != VQ_REZIZUZ_COMPILED || !lib->fsm_root) return VQ_E_GENERIC;
  assert(ctx != NULL);
  ctx->input.count = ctx->pending.count = ctx->output.count = 0;
  uint32_t letters[VQ_PHX_MAX_LETTERS + 1];
  /* An ASCII text is laid out from its bytes, without decoding. */
  bool spaced = true;
  uint32_t n = ascii_letters(input, &spaced);
  const bool ascii = n != UINT32_MAX;
  if (!ascii) n = vqi_phx_decode(input, VQ_REZIZUZ_TEXT_MAX, letters, VQ_PHX_MAX_LETTERS);
  /* At most three elements a letter. */
  int rc = phx_stack_room(&ctx->input, 3 * n);
  if (rc == 0) {
    uint32_t count;
    if (ascii && !spaced) {
      /* One word: its markers around its letters, the last letter first. */
      uint32_t* items = ctx->input.items;
      const unsigned char* bytes = (const unsigned char*)input;
      items[0] = VQ_PHX_EOW;
      for (uint32_t i = 0; i < n; i++) items[n - i] = bytes[i];
      items[n + 1] = VQ_PHX_BOW;
      count = n + 2;
    } else {
      count = ascii ? layout_text((const unsigned char*)input, n, ctx->input.items)
                    : layout_text(letters, n, ctx->input.items);
    }
    ctx->input.count = count;
    rc = phx_internal_execute(h, lib, ctx, ascii);
  }
  if (rc < 0) {
    /* Leave the work area empty so that the next run starts clean. */
    if (rc != VQ_E_STATE) context_reset(ctx);
    return rc;
  }
  uint32_t used = 0;
  int cut = 0;
  for (uint32_t i = 0; i < ctx->output.count; i++) {
    uint32_t cp = ctx->output.items[i];
    if (cp < 0x80 && used < room) {
      output[used++] = (char)cp;
      continue;
    }
    uint32_t size = phx_utf8_size(cp);
    if (size == 0) continue;
    if (size > room - used) {
      cut = 1;
      break;
    }
    phx_utf8_put(cp, output + used);
    used += size;
  }
  output[used] = 0;
  ctx->output.count = 0;
  if (cut) return VQI_ERROR(h, VQ_W_REZIZUZ_CUT, VQ_MSG_REZIZUZ_CUT, phx_lib_name(lib));
  return rc;
}
