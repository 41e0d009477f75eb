// AT_L13 storage: states, transition lists, paths, word lists, the stored
// form, union and path counts.
#include "at_l13.h"

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <initializer_list>
#include <vector>

#include "fsobject_prune.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Builds and edits a byte-labelled automaton whose states each hold a terminal type and a linked
// list of packed transitions. State 0 is where paths start; add_path_atl13 walks the known prefix
// of a key from there and appends new states for the rest, and lst_atl13 feeds it the lines of a
// stream. Transition nodes come from the automaton's pool and are not freed singly, so lists are
// dropped by clearing their heads and resetting the pool. add_trans_atl13 and its batch form
// insert by label order, and union_atl13 depends on that order. Code that changes states or
// transitions clears handles_valid, which marks the table of old handles as out of date.
void set_flag(fso_props* p, int n, uint8_t v) { FSO_FLAG(p, n) = v; }

// Sets just these five flags to 1. The others keep their value, so after reset_atl13 a flag such
// as 10 still holds what it held before.
void set_fresh_flags(fso_props* p) {
  static const int fresh[] = {1, 3, 6, 7, 9};
  for (int f : fresh) set_flag(p, f, 1);
}

// Callers go on to use the pointer they have just tested, so p_throw must not return here.
void fail_to_stderr(const char* first, const char* second) {
  p_fputs(first, p_stderr());
  p_fputs(second, p_stderr());
  p_throw();
}

// Reads the whole list instead of stopping at a larger label, so it also finds labels in an
// unsorted list. With several equal labels the first node wins. The label is compared unmasked and
// must lie in 0 to 255.
atl13_trans* find_label(AT_L13* a, uint32_t state, uint32_t label) {
  for (atl13_trans* t = a->states[state]->first; t != nullptr; t = t->next)
    if (ATL13_LABEL(t) == label) return t;
  return nullptr;
}

// Replaces the escapes of a key in place. Mode 3 knows t, n, r, backslash,
// '/' and x with two hex digits; the others know c, n and r.
void unescape(char* key, uint32_t mode) {
  // Writing into the same buffer works because an escape yields one byte for at least two read, so
  // out never passes p.
  char* out = key;
  for (char* p = key; *p != 0; p++) {
    // A backslash that is the last character stands for itself. An unknown escape also keeps its
    // backslash, and the character after it is then read afresh: in mode 0 two backslashes
    // followed by c give a backslash and a comma.
    if (*p != '\\' || p[1] == 0) {
      *out++ = *p;
      continue;
    }
    char c = p[1];
    if (mode == 3) {
      if (c == 't') { *out++ = '\t'; p++; continue; }
      if (c == 'n') { *out++ = '\n'; p++; continue; }
      if (c == 'r') { *out++ = '\r'; p++; continue; }
      if (c == '\\' || c == '/') { *out++ = c; p++; continue; }
      // The tests against 0 are needed because strchr also finds the terminator of its string, so
      // a key ending inside the escape would otherwise pass as having two digits. In mode 3, \x41
      // becomes the byte 65.
      if (c == 'x' && p[2] != 0 && p[3] != 0 && strchr("0123456789abcdefABCDEF", p[2]) != nullptr &&
          strchr("0123456789abcdefABCDEF", p[3]) != nullptr) {
        char hex[3] = {p[2], p[3], 0};
        *out++ = (char)strtol(hex, nullptr, 16);
        p += 3;
        continue;
      }
    } else {
      if (c == 'c') { *out++ = ','; p++; continue; }
      if (c == 'n') { *out++ = '\n'; p++; continue; }
      if (c == 'r') { *out++ = '\r'; p++; continue; }
    }
    *out++ = *p;
  }
  *out = 0;
}

}  // namespace

// The next line of the stream into buf (at most size - 1 bytes), cut at its
// first CR or LF. 0 with the end flag set when the data ends before a line
// feed: a last line without one is not read.
extern "C" int read_fixed_line(vstream* vs, char* buf, uint32_t size) {
  // Works on a local position and stores it back on both ways out. A line longer than size - 1
  // bytes comes out in pieces, each counted as a line of its own.
  uint32_t n = 0;
  const char* data = vs->file->data;
  uint32_t end = vs->file->size;
  uint32_t pos = vs->pos;
  while (pos < end && n < size - 1) {
    char c = data[pos++];
    buf[n++] = c;
    if (c == '\n') break;
  }
  // A full buffer without a line feed is accepted as a piece of a long line; a partly filled one
  // means the data ran out. An empty line still has n equal to 1 through its line feed, so it is
  // returned as an empty string and does not end the reading.
  if (n == 0 || (buf[n - 1] != '\n' && n < size - 1)) {
    vs->eof = 1;
    vs->pos = pos;
    return 0;
  }
  vs->pos = pos;
  buf[n] = 0;
  buf[strcspn(buf, "\r\n")] = 0;
  return 1;
}

// Returns null after a report when capacity is 16777216 or more. With capacity 0 no table is made,
// and the first add_state_atl13 makes one of 10 entries.
extern "C" AT_L13* init_atl13(uint32_t capacity) {
  if (capacity >= AT_L13_MAX_STATES) {
    p_reportf(0, "Number of states %d is greater than 16777216 which is the maximum of AT_L13. Please use AT_L44\n",
              (int)capacity);
    return nullptr;
  }
  AT_L13* a = (AT_L13*)p_calloc(sizeof(AT_L13));
  a->props = init_props_fso(1);
  set_fresh_flags(a->props);
  a->pool = init_plmr(AT_L13_POOL_CHUNK);
  if (capacity > 0) adjust_to_size_atl13(a, capacity);
  return a;
}

// The transition nodes go with the pool and the state records with block; states holds only
// pointers into block. Null is accepted.
extern "C" void free_atl13(AT_L13* a) {
  if (a == nullptr) return;
  rm_plmr(a->pool);
  rm_props_fso(a->props);
  p_free(a->block);
  p_free(a->states);
  p_free(a->handles);
  p_free(a);
}

// Keeps the table and its capacity for reuse. The entries must be blanked because add_state_atl13
// hands them out without setting type or first, and the heads would otherwise point at nodes the
// pool may give out again.
extern "C" void reset_atl13(AT_L13* a) {
  for (uint32_t s = 0; s < a->nb_states; s++) {
    a->states[s]->type = 0;
    a->states[s]->first = nullptr;
  }
  reset_plmr(a->pool);
  a->nb_states = 0;
  a->nb_transitions = 0;
  a->handles_valid = 0;
  set_fresh_flags(a->props);
}

// Only ever grows the table: a size between the state count and the capacity changes nothing, and
// a size below the state count is refused with a warning.
extern "C" void adjust_to_size_atl13(AT_L13* a, uint32_t n) {
  if (n < a->nb_states) {
    p_fputs("WARNING adjust_to_size_atl13 0.\n", p_stderr());
    p_fputs("I can't make the size of the automaton smaller than the number of states + 1.\n", p_stderr());
    return;
  }
  if (n <= a->capacity) return;
  atl13_state** states = (atl13_state**)p_alloc((uint32_t)((uint64_t)n * sizeof(atl13_state*)));
  if (states == nullptr)
    fail_to_stderr("error 1 add_state_atl13.\n",
                   "I cannot allocate the memory necessary for this function, P_ALLOC returns NULL.\n");
  // The new entries have to be zero, since a state is taken into use without being initialised.
  atl13_state* block = (atl13_state*)p_calloc((uint32_t)((uint64_t)n * sizeof(atl13_state)));
  if (block == nullptr)
    fail_to_stderr("error 2 add_state_atl13.\n",
                   "I cannot allocate the memory necessary for this function, P_ALLOC returns NULL.\n");
  for (uint32_t s = 0; s < n; s++) states[s] = &block[s];
  // Copies all the old entries, used or not, before the old block goes. The records move to new
  // addresses, so an atl13_state pointer must not be held across a call that may add a state;
  // transition nodes stay where they are.
  for (uint32_t s = 0; s < a->capacity; s++) block[s] = *a->states[s];
  p_free(a->block);
  p_free(a->states);
  a->states = states;
  a->block = block;
  a->capacity = n;
}

// Returns the new number of states, so the new state's index is the result minus 1. At 16777215
// states it reports and returns the count unchanged.
extern "C" uint32_t add_state_atl13(AT_L13* a) {
  if (a->nb_states == AT_L13_MAX_STATES - 1) {
    p_report(0, "Reached the maximum number of states in AT_L13 (3 bytes). Please use AT_L44.");
    return a->nb_states;
  }
  a->handles_valid = 0;
  // The table grows while one entry is still free: with capacity 10 the ninth state is taken from
  // the table, and the tenth doubles it to 20 first.
  if (a->capacity > 0 && a->nb_states < a->capacity - 1) return ++a->nb_states;
  if (a->capacity == 0) {
    adjust_to_size_atl13(a, 10);
    a->nb_states = 1;
    return 1;
  }
  if (a->capacity < MAX_AT_L13_STATES) {
    uint64_t twice = 2ull * a->capacity;
    adjust_to_size_atl13(a, twice < MAX_AT_L13_STATES ? (uint32_t)twice : MAX_AT_L13_STATES);
    return ++a->nb_states;
  }
  p_fputs("error 0 add_state_atl13.\n", p_stderr());
  p_fprintf(p_stderr(),
            "The number of states in a single automaton is bounded by MAX_AT_L13_STATES=%d, it is thus impossible "
            "to add a new state.\n",
            (int)MAX_AT_L13_STATES);
  p_throw();
}

// A new node goes behind the nodes of equal label, so equal labels keep the order in which they
// were added. Label 97 with target 5 is packed as 0x61000005. Neither state nor target is checked,
// and the target may be a state that is yet to be added, as add_path_atl13 makes use of.
extern "C" void add_trans_atl13(AT_L13* a, uint32_t state, uint32_t label, uint32_t target) {
  atl13_trans* node = (atl13_trans*)alloc_plmr(a->pool, sizeof(atl13_trans));
  label &= 0xFF;
  node->packed = (label << 24) | (target & 0xFFFFFFu);
  node->next = nullptr;
  atl13_state* st = a->states[state];
  if (st->first == nullptr || ATL13_LABEL(st->first) > label) {
    node->next = st->first;
    st->first = node;
  } else {
    atl13_trans* t = st->first;
    while (t->next != nullptr && ATL13_LABEL(t->next) <= label) t = t->next;
    node->next = t->next;
    t->next = node;
  }
  a->nb_transitions++;
  a->handles_valid = 0;
}

/* The new nodes are sorted stably by label (by counting, or by insertion
** for a few) and merged into the list, an old node going first on equal
** labels: what inserting each after every node of a label up to its own
** gives. The work arrays are the thread's, kept between calls. */
extern "C" void add_trans_batch_atl13(AT_L13* a, uint32_t state, const uint32_t* labels, const uint32_t* targets,
                                      uint32_t n) {
  if (n == 0) return;
  // Both vectors keep their old contents between calls, so fresh is resized and then filled in
  // full before it is read.
  static thread_local std::vector<atl13_trans*> fresh, sorted;
  fresh.resize(n);
  bool in_order = true;
  for (uint32_t i = 0; i < n; i++) {
    atl13_trans* node = (atl13_trans*)alloc_plmr(a->pool, sizeof(atl13_trans));
    node->packed = ((labels[i] & 0xFF) << 24) | (targets[i] & 0xFFFFFFu);
    node->next = nullptr;
    fresh[i] = node;
    if (i > 0 && ATL13_LABEL(fresh[i - 1]) > ATL13_LABEL(node)) in_order = false;
  }
  if (!in_order && n <= 16) {
    for (uint32_t i = 1; i < n; i++) {
      atl13_trans* x = fresh[i];
      uint32_t j = i;
      for (; j > 0 && ATL13_LABEL(fresh[j - 1]) > ATL13_LABEL(x); j--) fresh[j] = fresh[j - 1];
      fresh[j] = x;
    }
  } else if (!in_order) {
    // After the running sums, at[b] is the first slot for label b; the extra entry takes the count
    // of label 255. For labels 98, 97, 98 the starts are 0 for 97 and 1 for 98, so the 97 goes to
    // slot 0 and the two 98s to slots 1 and 2 in their given order.
    uint32_t at[257] = {0};
    for (atl13_trans* x : fresh) at[ATL13_LABEL(x) + 1]++;
    for (uint32_t b = 0; b < 256; b++) at[b + 1] += at[b];
    sorted.resize(n);
    for (atl13_trans* x : fresh) sorted[at[ATL13_LABEL(x)]++] = x;
    fresh.swap(sorted);
  }
  atl13_state* st = a->states[state];
  atl13_trans* old = st->first;
  // link is the pointer field that the next node must be stored in, first the list head and then
  // the next field of the last node placed. This spares a special case for an insertion at the
  // front. The old list must already be sorted.
  atl13_trans** link = &st->first;
  for (atl13_trans* node : fresh) {
    while (old != nullptr && ATL13_LABEL(old) <= ATL13_LABEL(node)) {
      *link = old;
      link = &old->next;
      old = old->next;
    }
    *link = node;
    link = &node->next;
  }
  *link = old;
  a->nb_transitions += n;
  a->handles_valid = 0;
}

// For an automaton holding only "cat" (states 0 to 3), adding "car" follows c and a to state 2,
// then adds r from state 2 to the new state 4. Adding a known key creates nothing.
extern "C" void add_path_atl13(AT_L13* a, uint32_t, const char* key, uint32_t type) {
  FSO_FLAG(a->props, 9) = 0;
  if (key[0] == 0) return;  // an empty key changes nothing else
  if (a->nb_states == 0) add_state_atl13(a);
  // Bytes of 128 and above must be read unsigned, or they would not match the labels that
  // find_label compares them with.
  const unsigned char* k = (const unsigned char*)key;
  uint32_t cur = 0;
  size_t i = 0;
  size_t len = strlen(key);
  for (; i < len; i++) {
    atl13_trans* t = find_label(a, cur, k[i]);
    if (t == nullptr) break;
    cur = ATL13_TARGET(t);
  }
  if (i == len) {
    // Type 0 means the state ends no key yet. A state that already has another type keeps it, and
    // the conflict is only reported.
    uint32_t old = a->states[cur]->type;
    if (old != 0 && old != type)
      p_reportf(0,
                "The automaton contains a path labeled \"%s\", associated with a terminal state of type %d, which is "
                "incompatible with the new one (%d).\n",
                key, (int)old, (int)type);
    else if (old == 0)
      a->states[cur]->type = type;
  } else {
    for (; i + 1 < len; i++) {
      uint32_t label = k[i] == '/' ? ' ' : k[i];
      // The next state to be added has index nb_states, so the transition is written first and the
      // state is created right after it. Nothing may add a state between the two.
      add_trans_atl13(a, cur, label, a->nb_states);
      cur = add_state_atl13(a) - 1;
    }
    add_trans_atl13(a, cur, k[i], a->nb_states);
    cur = add_state_atl13(a) - 1;
    a->states[cur]->type = type;
  }
}

// Replaces the contents of a with at most 65536 lines and leaves the stream behind the last line
// read. State 0 exists even when no line is found.
extern "C" void lst_atl13(AT_L13* a, vstream* vs, uint32_t numbered, char sep, uint32_t, uint32_t mode) {
  reset_atl13(a);
  add_state_atl13(a);
  const uint32_t size = 1048576;
  char* line = (char*)p_alloc(size);
  char* key = (char*)p_alloc(size);
  for (uint32_t n = 0; n < AT_L13_CHUNK_LINES; n++) {
    if (!read_fixed_line(vs, line, size)) break;
    uint32_t type = FSO_WORD_TYPE;
    strcpy(key, line);
    if (numbered) {
      // The cut is made before the escapes are replaced, so in mode 0 with a comma as separator,
      // "x\cy,7" gives the key "x,y". Mode 4 cuts at the last separator, so "a,b,7" gives "a,b",
      // and a line without a separator is a plain key there.
      char* cut = mode == 4 ? strrchr(key, sep) : strchr(key, sep);
      if (cut == nullptr && mode != 4) {
        p_fputs("error lst_atl13 0.\n", p_stderr());
        p_fprintf(p_stderr(), "The line\n%s\n is incorrectly formated. One separator %c is expected.\n", line, sep);
        p_free(line);
        p_free(key);
        p_throw();
      }
      if (cut != nullptr) {
        *cut = 0;
        // One is added because type 0 marks a state that ends nothing: the number 0 is stored as
        // type 1 and 7 as type 8. The other numbered modes drop the text after the separator and
        // keep FSO_WORD_TYPE.
        if (mode == 4 || mode == 0) type = (uint32_t)(atol(cut + 1) + 1);
      }
      unescape(key, mode == 4 ? 3 : 0);
    } else {
      unescape(key, mode);
    }
    add_path_atl13(a, 0, key, type);
  }
  p_free(line);
  p_free(key);
  // Flag 10 tells union_atl13 that the lists are sorted, which holds here because each transition
  // went in through add_trans_atl13.
  static const int on[] = {1, 4, 5, 7, 10};
  for (int f : on) FSO_FLAG(a->props, f) = 1;
  FSO_FLAG(a->props, 8) = 0;
}

extern "C" void write_atl13(vstream* vs, AT_L13* a) {
  write_head_fs(vs, FS_FAMILY, T_AT_L13);
  write_props_fso(vs, a->props);
  write_u32_fs(vs, a->nb_states);
  write_u32_fs(vs, a->nb_transitions);
  write_u32_fs(vs, a->capacity);
  // Each state is its type, its packed transitions in list order and FSO_END, so a state without
  // transitions takes two words. read_atl13 relies on this layout.
  for (uint32_t s = 0; s < a->nb_states; s++) {
    write_u32_fs(vs, a->states[s]->type);
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) write_u32_fs(vs, t->packed);
    write_u32_fs(vs, FSO_END);
  }
}

extern "C" AT_L13* read_atl13(vstream* vs) {
  read_u32_fs(vs);
  if (read_u32_fs(vs) != T_AT_L13) {
    p_report(0, "Incorrect object type\n");
    p_throw();
  }
  fso_props* props = read_props_fso(vs);
  if (props == nullptr) p_throw();
  if (props->tapes != 1) {  // the properties of a one-tape automaton
    rm_props_fso(props);
    p_report(0, "Incorrect object type\n");
    p_throw();
  }
  uint32_t nb_states = read_u32_fs(vs);
  uint32_t nb_transitions = read_u32_fs(vs);
  uint32_t capacity = read_u32_fs(vs);
  if (!vs->eof && nb_states > AT_L13_MAX_STATES - 1) {
    rm_props_fso(props);
    p_report(0, "nb_states doesn't fit on three bytes, please use AT_L44 instead.");
    p_throw();
  }
  // Every state takes at least two words: a count beyond the bytes left is
  // a cut file, refused before the table is made.
  if (vs->eof || nb_states > (vs->file->size - vs->pos) / 8) {
    rm_props_fso(props);
    p_report(0, "Incorrect object type\n");
    p_throw();
  }
  if (!stored_capacity_fits(capacity, nb_states, (vs->file->size - vs->pos) / 8)) {
    rm_props_fso(props);
    p_reportf(0, "Corrupted automaton: a capacity of %u states is more than the file can hold.", capacity);
    p_throw();
  }
  if (capacity >= AT_L13_MAX_STATES) capacity = AT_L13_MAX_STATES - 1;
  // The table always holds every state read and one spare entry.
  if (capacity < nb_states + 1) capacity = nb_states + 1;
  AT_L13* a = init_atl13(capacity);
  // The properties read from the stream take the place of those init_atl13 made. From here on they
  // belong to a, so the failures below call free_atl13 alone.
  rm_props_fso(a->props);
  a->props = props;
  a->ref_count = 0;
  a->nb_states = nb_states;
  for (uint32_t s = 0; s < nb_states; s++) {
    a->states[s]->type = read_u32_fs(vs);
    // Nodes are appended in stored order and not sorted again.
    atl13_trans** tail = &a->states[s]->first;
    for (;;) {
      uint32_t w = read_u32_fs(vs);
      if (vs->eof) {
        free_atl13(a);
        p_report(0, "Incorrect object type\n");
        p_throw();
      }
      if (w == FSO_END) break;
      // Targets are used elsewhere as indexes into states without a test, so they are checked
      // here: with 3 states, target 2 passes and 3 is refused.
      if ((w & 0xFFFFFFu) >= nb_states) {
        free_atl13(a);
        p_reportf(0, "Corrupted automaton: target %u of state %u is not a state.", w & 0xFFFFFFu, s);
        p_throw();
      }
      atl13_trans* t = (atl13_trans*)alloc_plmr(a->pool, sizeof(atl13_trans));
      t->packed = w;
      t->next = nullptr;
      *tail = t;
      tail = &t->next;
    }
  }
  a->nb_transitions = nb_transitions;
  return a;
}

// Equal neighbouring labels count as sorted. An automaton without states gives 1.
extern "C" uint32_t is_sorted_atl13(AT_L13* a) {
  for (uint32_t s = 0; s < a->nb_states; s++)
    for (atl13_trans* t = a->states[s]->first; t != nullptr && t->next != nullptr; t = t->next)
      if (ATL13_LABEL(t) > ATL13_LABEL(t->next)) return 0;
  return 1;
}

// State i of out stands for pair i of pairs, a state of first and a state of second reached by the
// same bytes. Both out and pairs must come in empty, or the two numberings would not match. If an
// input is unsorted, out is left untouched after a report.
extern "C" void union_atl13(AT_L13* out, AT_L13* first, AT_L13* second, lset2* pairs) {
  AT_L13* in[2] = {first, second};
  static const char* const unsorted[2] = {"<aut1> should have lexicographically ordered transitions\n",
                                          "<aut2> should have lexicographically ordered transitions\n"};
  for (int k = 0; k < 2; k++) {
    if (FSO_FLAG(in[k]->props, 10) == 1) continue;
    if (!is_sorted_atl13(in[k])) {
      p_report(0, unsorted[k]);
      return;
    }
    FSO_FLAG(in[k]->props, 10) = 1;
  }
  const uint32_t none = FSO_END;
  add_lset2(pairs, 0, 0);
  // The loop end is read anew each turn, because following transitions appends newly met pairs
  // that still need their own state.
  for (uint32_t i = 0; i < pairs->count; i++) {
    add_state_atl13(out);
    uint32_t p = pairs->first[i], q = pairs->second[i];
    // The range test lets the starting pair (0, 0) work when one input has no states. If both
    // states are terminal, the type from first wins: 2 and 5 give 2.
    uint32_t tp = p != none && p < first->nb_states ? first->states[p]->type : 0;
    uint32_t tq = q != none && q < second->nb_states ? second->states[q]->type : 0;
    out->states[i]->type = tp != 0 ? tp : tq;
    atl13_trans* a = p != none && p < first->nb_states ? first->states[p]->first : nullptr;
    atl13_trans* b = q != none && q < second->nb_states ? second->states[q]->first : nullptr;
    // Steps through two sorted lists together. With 97 to 1 in first, and 97 to 2 and 98 to 3 in
    // second, label 97 leads to the pair (1, 2) and 98 to (none, 3).
    while (a != nullptr || b != nullptr) {
      uint32_t label, n;
      if (b == nullptr || (a != nullptr && ATL13_LABEL(a) < ATL13_LABEL(b))) {
        label = ATL13_LABEL(a);
        n = add_lset2(pairs, ATL13_TARGET(a), none);
        a = a->next;
      } else if (a == nullptr || ATL13_LABEL(b) < ATL13_LABEL(a)) {
        label = ATL13_LABEL(b);
        n = add_lset2(pairs, none, ATL13_TARGET(b));
        b = b->next;
      } else {
        label = ATL13_LABEL(a);
        n = add_lset2(pairs, ATL13_TARGET(a), ATL13_TARGET(b));
        a = a->next;
        b = b->next;
      }
      add_trans_atl13(out, i, label, n);
    }
  }
  clear_lset2(pairs);
  fso_props* f = first->props;
  fso_props* s = second->props;
  if (FSO_FLAG(f, 1) == 1 && FSO_FLAG(s, 1) == 1) {
    FSO_FLAG(out->props, 1) = 1;
    FSO_FLAG(out->props, 8) = 0;
  }
  for (int k : {6, 7}) {
    uint8_t x = FSO_FLAG(f, k), y = FSO_FLAG(s, k);
    // The result is 1 if both inputs have 1, 0 if either has 0, and 3 otherwise.
    FSO_FLAG(out->props, k) = (x == 1 && y == 1) ? 1 : (x != 0 && y != 0) ? 3 : 0;
  }
  FSO_FLAG(out->props, 4) = 1;
  FSO_FLAG(out->props, 10) = 1;
  FSO_FLAG(out->props, 5) = (FSO_FLAG(f, 5) == 1 && FSO_FLAG(s, 5) == 1) ? 1 : 3;
}

// The counting is done by the general routine on a temporary FSOBJECT around a. The results arrive
// in counts; the return value is the constant 1.
extern "C" uint32_t count_paths_atl13(uint32_t* counts, AT_L13* a) {
  FSOBJECT* f = atl13_to_fso(a);
  count_paths_fso(counts, f);
  free_fso(&f);
  return 1;
}

extern "C" uint32_t rm_dead_states_atl13(AT_L13* out, AT_L13* a, iarr* marks) {
  FSOBJECT* f = atl13_to_fso(a);
  FSOBJECT* o = out != nullptr ? atl13_to_fso(out) : nullptr;
  // The last argument is 1 when there is no out, which makes the routine trim a itself. The flags
  // are then set on whichever automaton received the result.
  uint32_t live = rm_dead_states_fso(o, f, marks, out != nullptr ? 0 : 1);
  AT_L13* result = out != nullptr ? out : a;
  free_fso(&f);
  if (o != nullptr) free_fso(&o);
  FSO_FLAG(result->props, 5) = 1;
  if (out != nullptr) FSO_FLAG(out->props, 3) = 1;
  return live;
}
