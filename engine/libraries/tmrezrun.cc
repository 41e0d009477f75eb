/*
** The two runs of the RezizuZ rule engine over a library's tables, with the
** areas they keep in the handle's work area: the scan run, which reads the
** matches of each start once along the scan table, and the flat run, which
** reads each letter again only until the run stands where it stood before.
** Why they exist and what holds them to the walk of the check tree:
** vqi_rezizuz_table.h.
**
** Tested by rezizuz_table_test.cc and fuzz/fuzz_rezizuz.cc.
*/
#include <assert.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <new>
#include <unordered_map>
#include <utility>
#include <vector>

#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_rezizuz_table.h"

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

/* See vqi_rezizuz_table.h. */
int vqi_phx_flat_run(phx_run* run) {
  int rc = run->table->flat_rows ? flat_run<true>(run) : flat_run<false>(run);
  vq_rezizuz_context* ctx = run->ctx;
  if (ctx->flat && ctx->flat->capacity > PHX_SCAN_KEEP) {
    vqi_phx_flat_area_free(ctx->flat);
    ctx->flat = NULL;
  }
  return rc;
}

/* See vqi_rezizuz_table.h. */
int vqi_phx_scan_run(phx_run* run) {
  int rc = scan_run(run);
  /* Arrays grown by a text that rewound far past its length go, so that
  ** one such run does not hold their memory for the life of the handle. */
  vq_rezizuz_context* ctx = run->ctx;
  if (ctx->scan &&
      (ctx->scan->capacity > PHX_SCAN_KEEP || ctx->scan->grab_capacity > 4 * PHX_SCAN_KEEP)) {
    vqi_phx_scan_area_free(ctx->scan);
    ctx->scan = NULL;
  }
  return rc;
}
