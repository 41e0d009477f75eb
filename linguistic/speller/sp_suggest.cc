/*
** Suggestion lists. Entries are deduplicated by a linear scan (lists are
** short, bounded by the search's acceptance limits) and sorted by moving
** pointers only; the entry array keeps its order, so a list sorted once can
** still be walked in insertion order.
*/
#include "sp_suggest.h"

#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "edit_distance.h"
#include "p_track.h"

namespace {

constexpr uint32_t first_entries = 100;

// Makes room for n entries: the array grows to n + 10.
void reserve_entries(SPELLER_SUGGESTIONS* l, uint32_t n) {
  // Capacity only ever grows. Adding entry 101 to a full list of 100 allocates 111 slots.
  if (n <= l->size_solutions) return;
  uint32_t size = n + 10;
  sp_suggestion* grown = (sp_suggestion*)p_calloc(size * sizeof(sp_suggestion));
  // The whole capacity is copied, not just the used entries, because every slot owns a string; the
  // new array takes those strings over and only the slots past the old size need fresh ones.
  // Pointers in sorted still refer to the freed array after this, so the list has to be marked
  // unordered.
  if (l->solutions != nullptr) memcpy(grown, l->solutions, l->size_solutions * sizeof(sp_suggestion));
  for (uint32_t i = l->size_solutions; i < size; i++) grown[i].text = init_dstr(19);
  p_free(l->solutions);
  l->solutions = grown;
  l->size_solutions = size;
}

// Appends n bytes at the string's length (the separator may be a 0 byte,
// which cat_dstr would not step over).
void append_bytes(dstr* d, const char* s, uint64_t n) {
  // The extra byte is for the terminator written below.
  if (d->length + n + 1 > d->capacity) resize_dstr(d, 2 * (d->length + n) + 2);
  memcpy(d->text + d->length, s, n);
  d->length += n;
  d->text[d->length] = '\0';
}

// qsort passes the addresses of the array elements, which are pointers themselves, hence the
// double indirection.
int compare_pointers(const void* a, const void* b) {
  return compare_suggestions(*(sp_suggestion* const*)a, *(sp_suggestion* const*)b);
}

}  // namespace

extern "C" {

SPELLER_SUGGESTIONS* init_suggestions(void) {
  SPELLER_SUGGESTIONS* l = (SPELLER_SUGGESTIONS*)p_calloc(sizeof(SPELLER_SUGGESTIONS));
  l->ref_count = 1;
  l->size_solutions = first_entries;
  l->solutions = (sp_suggestion*)p_calloc(first_entries * sizeof(sp_suggestion));
  for (uint32_t i = 0; i < first_entries; i++) l->solutions[i].text = init_dstr(100);
  return l;
}

void free_suggestions(SPELLER_SUGGESTIONS* l) {
  if (l == nullptr) return;
  // A shared list only loses a reference, and one marked keep does not even lose that.
  if (l->ref_count > 1) {
    if (!l->keep) l->ref_count--;
    return;
  }
  // Runs over the capacity, since unused slots hold strings too.
  for (uint32_t i = 0; i < l->size_solutions; i++) rm_dstr(l->solutions[i].text);
  p_free(l->solutions);
  p_free(l->sorted);
  p_free(l);
}

// Strings and arrays stay allocated, so the next search can refill the list.
void empty_suggestions(SPELLER_SUGGESTIONS* l) {
  l->nsolutions = 0;
  l->is_ordered = 0;
}

// Returns the number of entries, which stays the same for a duplicate. A duplicate can only lower
// the stored cost: "cat" at 0.3 and then at 0.1 leaves 0.1, and the reverse order gives the same.
uint32_t add_suggestion(SPELLER_SUGGESTIONS* l, const char* text, float cost) {
  for (uint32_t i = 0; i < l->nsolutions; i++) {
    if (strcmp(l->solutions[i].text->text, text) == 0) {
      if (cost < l->solutions[i].cost) {
        l->solutions[i].cost = cost;
        l->is_ordered = 0;
      }
      return l->nsolutions;
    }
  }
  reserve_entries(l, l->nsolutions + 1);
  set_dstr(l->solutions[l->nsolutions].text, text);
  l->solutions[l->nsolutions].cost = cost;
  l->nsolutions++;
  l->is_ordered = 0;
  return l->nsolutions;
}

// Costs are compared after rounding, so entries whose costs round alike are ordered by their text.
int compare_suggestions(const sp_suggestion* a, const sp_suggestion* b) {
  int64_t ra = sp_round2(a->cost), rb = sp_round2(b->cost);
  if (ra != rb) return ra < rb ? -1 : 1;
  int c = strcmp(a->text->text, b->text->text);  /* strcmp compares unsigned bytes */
  return (c > 0) - (c < 0);
}

void sort_suggestions(SPELLER_SUGGESTIONS* l) {
  // The old pointers are not copied over because the loop below rebuilds all of them.
  if (l->sorted_capacity < l->nsolutions) {
    p_free(l->sorted);
    l->sorted_capacity = l->nsolutions;
    l->sorted = (sp_suggestion**)p_calloc(l->sorted_capacity * sizeof(sp_suggestion*));
  }
  for (uint32_t i = 0; i < l->nsolutions; i++) l->sorted[i] = &l->solutions[i];
  if (l->nsolutions > 1) qsort(l->sorted, l->nsolutions, sizeof(sp_suggestion*), compare_pointers);
  l->is_ordered = 1;
}

// is_ordered has three values: 0 is insertion order, 1 means the order is in sorted, and 2 means
// the entry array itself is in order, as a merge leaves it.
sp_suggestion* suggestion_at(SPELLER_SUGGESTIONS* l, uint32_t i) {
  return l->is_ordered == 1 ? l->sorted[i] : &l->solutions[i];
}

// Walks merged in array order, so that list must be empty or come from an earlier merge. Merging
// cat 0.1, cut 0.3 with a phase of cat 0.2, cut 0.2 gives cat 0.1, cut 0.2: add_suggestion drops
// the dearer repeats.
void merge_suggestion_lists(SPELLER_SUGGESTIONS** merged, SPELLER_SUGGESTIONS* phase, SPELLER_SUGGESTIONS** spare) {
  SPELLER_SUGGESTIONS* m = *merged;
  SPELLER_SUGGESTIONS* s = *spare;
  empty_suggestions(s);
  if (phase->is_ordered != 1) sort_suggestions(phase);
  uint32_t i = 0, j = 0;
  while (i < m->nsolutions && j < phase->nsolutions) {
    sp_suggestion* p = phase->sorted[j];
    sp_suggestion* q = &m->solutions[i];
    if (p->cost <= q->cost) {
      add_suggestion(s, p->text->text, p->cost);
      j++;
    } else {
      add_suggestion(s, q->text->text, q->cost);
      i++;
    }
  }
  for (; j < phase->nsolutions; j++) add_suggestion(s, phase->sorted[j]->text->text, phase->sorted[j]->cost);
  for (; i < m->nsolutions; i++) add_suggestion(s, m->solutions[i].text->text, m->solutions[i].cost);
  // Set after the last add, as add_suggestion resets it to 0.
  s->is_ordered = 2;
  // The old merged list becomes the next spare, so the two lists alternate between phases.
  empty_suggestions(m);
  empty_suggestions(phase);
  *merged = s;
  *spare = m;
}

void restore_case_list(SPELLER_SUGGESTIONS* l, uint32_t first_upper, uint32_t all_upper, const uint8_t* upper) {
  if (!first_upper && !all_upper) return;
  for (uint32_t i = 0; i < l->nsolutions; i++) {
    dstr* t = l->solutions[i].text;
    // first_upper wins when both flags are set; an empty text has nothing to change.
    uint64_t n = first_upper ? (t->length > 0 ? 1 : 0) : t->length;
    for (uint64_t k = 0; k < n; k++) {
      uint8_t c = (uint8_t)t->text[k];
      t->text[k] = (char)(upper != nullptr ? upper[c] : (uint8_t)toupper(c));
    }
  }
}

// Expects a list in cost order, as the limit comes from the first entry. Costs 0.1, 0.3, 0.6 with
// a threshold of 0.4 give two words. offsets needs one slot more than the words written: "cat|cut"
// yields 0, 4, 7.
uint32_t write_suggestions_sp(dstr* out, uint32_t* offsets, float* costs, char separator, SPELLER_SUGGESTIONS* l,
                              uint32_t max_suggestions, float global_threshold) {
  uint64_t room = 1;
  for (uint32_t i = 0; i < l->nsolutions; i++) room += suggestion_at(l, i)->text->length + 1;
  set_dstr(out, "");
  resize_dstr(out, room);
  uint32_t n = 0;
  if (l->nsolutions > 0) {
    float limit = suggestion_at(l, 0)->cost + global_threshold;
    for (uint32_t i = 0; i < l->nsolutions && i < max_suggestions; i++) {
      sp_suggestion* e = suggestion_at(l, i);
      if (i > 0 && e->cost > limit) break;
      offsets[i] = (uint32_t)out->length;
      append_bytes(out, e->text->text, e->text->length);
      if (costs != nullptr) costs[i] = e->cost;
      n++;
      // Repeats the tests that admit the next entry, so no separator trails the last word.
      if (i + 1 < l->nsolutions && i + 1 < max_suggestions && suggestion_at(l, i + 1)->cost <= limit) {
        append_bytes(out, &separator, 1);
      }
    }
  }
  offsets[n] = (uint32_t)out->length;
  return n;
}

void dump_suggestions(vstream* vs, SPELLER_SUGGESTIONS* l) {
  p_fprintf(vs, "SPELLER_SUGGESTIONS:\n");
  p_fprintf(vs, "nsolutions: %d\n", (int)l->nsolutions);
  p_fprintf(vs, "is_ordered: %d\n", (int)l->is_ordered);
  p_fprintf(vs, "maxcost: %f\n", (double)l->maxcost);
  p_fprintf(vs, "mincost: %f\n", (double)l->mincost);
  p_fprintf(vs, "size_solutions: %d\n", (int)l->size_solutions);
  // Prints in array order, even when sorted holds another.
  for (uint32_t i = 0; i < l->nsolutions; i++)
    p_fprintf(vs, "[%d]: %s %f\n", (int)i, l->solutions[i].text->text, (double)l->solutions[i].cost);
}

}  // extern "C"
