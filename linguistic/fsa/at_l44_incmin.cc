// The minimal automaton of a sorted list, built word by word: the states of
// the previous word's path that the next word leaves are registered by
// their signature or replaced by an equal registered state.
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

#include "at_l44_dic.h"
#include "p_error.h"
#include "p_track.h"

// Builds a minimal automaton while reading a sorted list, so the full tree of words never has to
// exist. mk_incmin_fso follows the part a word shares with what is stored, has
// replace_or_register_incmin settle the branch being left, and then appends the rest of the word.
// Settled states are kept in reg under the bytes made by signature_incmin, and a duplicate's
// number goes on free_stack for new_state_incmin. All of this rests on byte order: a branch once
// left must not be extended again.
extern "C" incmin_builder* init_incmin(void) {
  incmin_builder* b = (incmin_builder*)p_calloc(sizeof(incmin_builder));
  b->reg = init_sdic(1000000, 0);
  b->signature = init_dstr(100);
  b->free_marks = init_iarr(1000);
  b->free_stack = init_iarr(10000);
  return b;
}

// Leaves the automaton alone, because mk_incmin_fso goes on using it after the builder is gone.
extern "C" void free_incmin(incmin_builder* b) {
  if (b == nullptr) return;
  rm_sdic(b->reg);
  rm_dstr(b->signature);
  rm_iarr(b->free_marks);
  rm_iarr(b->free_stack);
  p_free(b);
}

// Two states get the same bytes exactly when type, labels and targets agree. Targets are compared
// by number, so children must be settled first. A state of type 0 with one transition gives 12
// bytes: type, label, target. Zero bytes are common, hence the lookups by length.
extern "C" uint32_t signature_incmin(dstr* buf, uint32_t s, incmin_builder* b) {
  AT_L44* a = b->automaton;
  buf->length = 0;
  auto put = [&](uint32_t v) {
    if (buf->length + 4 >= buf->capacity) resize_dstr(buf, 2 * buf->capacity + 8);
    memcpy(buf->text + buf->length, &v, 4);
    buf->length += 4;
  };
  put(a->states[s]->type);
  for (atl44_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
    put(t->label);
    put(t->target);
  }
  return (uint32_t)buf->length;
}

namespace {

void set_mark(iarr* marks, uint32_t s, uint32_t v) {
  // Takes the larger of double the capacity and s + 1: from 1000, state 1000 leads to 2000 and
  // state 5000 to 5001.
  if (s >= marks->capacity) resize_iarr(marks, s + 1 > 2 * marks->capacity ? s + 1 : 2 * marks->capacity);
  marks->data[s] = v;
}

}  // namespace

// A recycled state needs no clearing, since its transitions and type were wiped when it was freed.
extern "C" uint32_t new_state_incmin(incmin_builder* b) {
  uint32_t s;
  if (b->free_count > 0) {
    s = b->free_stack->data[--b->free_count];
  } else {
    s = add_state_at_l44(b->automaton);
  }
  set_mark(b->free_marks, s, 0);
  return s;
}

// Settles the child behind the last transition of s, deepest state first; s itself is not
// registered. Only the last transition can lead to an unsettled state, as labels arrive in
// ascending order. For "ab,1" and "ac,1", the state after "ac" has the signature of the one after
// "ab", so the transition on c is turned to that state and the duplicate is freed.
extern "C" uint32_t replace_or_register_incmin(incmin_builder* b, uint32_t s) {
  AT_L44* a = b->automaton;
  if (a->states[s]->first == nullptr) return 0;
  atl44_trans* last = a->states[s]->first;
  while (last->next != nullptr) last = last->next;
  uint32_t child = last->target;
  if (a->states[child]->first != nullptr) replace_or_register_incmin(b, child);
  uint32_t n = signature_incmin(b->signature, child, b);
  uint32_t q = find_sdic_n(b->signature->text, n, b->reg);
  if (q == FSO_NONE) {
    add_sdic_n(b->reg, b->signature->text, n, child);
    return 1;
  }
  last->target = q;
  // The child is freed: its records go back to the node pool and its
  // number is handed out again by new_state_incmin.
  for (atl44_trans* t = a->states[child]->first; t != nullptr;) {
    // Read before the node goes back to the pool, which may reuse its memory.
    atl44_trans* next = t->next;
    if (a->nodes != nullptr) give_node_pool(a->nodes, t);
    a->nb_transitions--;
    t = next;
  }
  a->states[child]->first = nullptr;
  a->states[child]->type = 0;
  set_mark(b->free_marks, child, 1);
  if (b->free_count >= b->free_stack->capacity) resize_iarr(b->free_stack, 2 * b->free_stack->capacity);
  b->free_stack->data[b->free_count++] = child;
  return 1;
}

extern "C" FSOBJECT* mk_incmin_fso(const char* name, uint32_t to_at_l13) {
  vstream* vs = p_fopen(name, "r");
  if (vs == nullptr) {
    p_reportf(0, "Unable to open %s.", name);
    return nullptr;
  }
  incmin_builder* b = init_incmin();
  b->automaton = init_at_l44(1000000, init_node_pool());
  AT_L44* a = b->automaton;
  new_state_incmin(b);
  dstr* line = init_dstr(1024);
  std::string previous;
  while (read_line_dstr(line, vs)) {
    std::string text(line->text, line->length);
    // The last comma separates the number, so "a,b,7" is the word "a,b" with number 7. Lines
    // without a comma are skipped silently.
    size_t cut = text.rfind(',');
    if (text.empty() || cut == std::string::npos) continue;
    std::string word = text.substr(0, cut);
    uint32_t number = (uint32_t)atol(text.c_str() + cut + 1);
    // Strings compare their bytes as unsigned, as memcmp does.
    if (word.compare(previous) <= 0) {
      p_reportf(0, "List not sorted: %s and %s in the wrong order", previous.c_str(), word.c_str());
      previous = word;
      continue;
    }
    previous = word;
    uint32_t s = 0;
    size_t i = 0;
    for (; i < word.size(); i++) {
      atl44_trans* t = a->states[s]->first;
      while (t != nullptr && t->label < (uint8_t)word[i]) t = t->next;
      if (t == nullptr || t->label != (uint8_t)word[i]) break;
      s = t->target;
    }
    // Must come before the new suffix: add_trans_at_l44 would put a new last transition behind the
    // old one, and the old branch would no longer be reached.
    if (a->states[s]->first != nullptr) replace_or_register_incmin(b, s);
    for (; i < word.size(); i++) {
      uint32_t t = new_state_incmin(b);
      a = b->automaton;
      // Only the word's last state gets a type, the number plus 1, so number 0 still differs from
      // the 0 of inner states.
      if (i + 1 == word.size()) a->states[t]->type = number + 1;
      add_trans_at_l44(a, s, (uint8_t)word[i], t);
      s = t;
    }
  }
  rm_dstr(line);
  p_fclose(vs);
  // No further word will push out the final path, so it is settled here from the start state.
  replace_or_register_incmin(b, 0);
  free_incmin(b);
  FSOBJECT* f;
  if (to_at_l13) {
    AT_L13* c = init_atl13(a->nb_states);
    // State numbers are kept, so targets can be copied unchanged. Freed states are copied too, as
    // empty states that nothing leads to.
    for (uint32_t s = 0; s < a->nb_states; s++) {
      add_state_atl13(c);
      c->states[s]->type = a->states[s]->type;
      for (atl44_trans* t = a->states[s]->first; t != nullptr; t = t->next) add_trans_atl13(c, s, t->label, t->target);
    }
    free_at_l44(a);
    f = atl13_to_fso(c);
  } else {
    f = at_l44_to_fso(a);
  }
  fso_props* p = f->props(f);
  FSO_FLAG(p, 7) = 1;
  FSO_FLAG(p, 6) = 0;
  p->tape_flags[0] = 1;
  return f;
}
