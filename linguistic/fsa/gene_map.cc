/*
** The generalized character mapping. Learning puts, for every letter
** occurrence of an example, the letter's context as a path into that
** letter's tree, the end state carrying the output byte. Generalization
** then votes bottom-up: a subtree whose examples all agree collapses into
** one decided state, and a disagreeing state keeps its majority output as
** a default that deeper context may refine. Compilation shares the state
** values of all trees through one table and minimizes the trees together.
*/
#include "gene_map.h"

#include <stdio.h>
#include <string.h>

#include <vector>

#include "fs_frame.h"
#include "mul_hf.h"
#include "p_error.h"
#include "p_track.h"

namespace {

// Appends one byte (0 included) to a dynamic string.
void push_byte(dstr* d, int c) {
  // Room is needed for the new byte and for the terminator after it. The length is counted, so a 0
  // byte in the middle does not end the string for callers that go by length.
  if (d->length + 2 > d->capacity) resize_dstr(d, 2 * d->length + 16);
  d->text[d->length++] = (char)c;
  d->text[d->length] = 0;
}

constexpr uint32_t letter_capacity = 1000;

// The transition of state s labelled label, or NULL.
atl13_trans* find_trans(AT_L13* a, uint32_t s, uint8_t label) {
  for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
    uint32_t l = ATL13_LABEL(t);
    if (l == label) return t;
    // Relies on the transition list being in ascending label order: once a larger label shows up,
    // the wanted one cannot follow.
    if (l > label) break;
  }
  return nullptr;
}

// The state reached from the root of a letter tree along the context, up
// to a decided state or the end of the context.
uint32_t walk_letter(AT_L13* a, const dstr* context) {
  uint32_t s = 0;
  for (uint64_t k = 0; k < context->length; k++) {
    // A decided state holds 256 plus its output, so 'y' (121) is stored as 377 and ends the walk.
    // A bare majority output is at most 255 and lets the walk go on.
    if (a->states[s]->type > GENE_MAP_DECIDED) break;
    atl13_trans* t = find_trans(a, s, (uint8_t)context->text[k]);
    // A neighbour not seen in learning ends the walk here, and the state reached so far supplies
    // its majority output as the default.
    if (t == nullptr) break;
    s = ATL13_TARGET(t);
  }
  return s;
}

struct vote {
  uint32_t output;
  uint32_t count;
};

// The verdict on one subtree. output and count carry meaning only when the state is settled and
// neither mixed nor empty; a mixed state is described by list instead.
struct state_vote {
  bool settled = false;
  bool mixed = false;
  bool empty = false;  // no example below
  uint32_t output = 0;
  uint32_t count = 0;
  std::vector<vote> list;  // mixed states: newest output first
};

void add_vote(std::vector<vote>& list, uint32_t output, uint32_t count) {
  for (vote& v : list)
    if (v.output == output) {
      v.count += count;
      return;
    }
  // A new output goes to the front. The order matters later, because the first entry with the
  // highest count wins a tie.
  list.insert(list.begin(), vote{output, count});
}

// Settles state s from its children (all settled); false when one is not.
bool settle(AT_L13* a, std::vector<state_vote>& votes, uint32_t s) {
  state_vote& me = votes[s];
  // A nonzero type marks the end of a learnt context and holds the output plus one, so that output
  // byte 0 differs from "no example". It counts as one vote and is cleared, since the type is
  // about to take on its generalized meaning.
  if (a->states[s]->type != 0) {
    me.output = a->states[s]->type - 1;
    me.count = 1;
    a->states[s]->type = 0;
    me.settled = true;
    return true;
  }
  for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next)
    if (!votes[ATL13_TARGET(t)].settled) return false;
  bool agree = true, any = false;
  uint32_t output = 0, count = 0;
  for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
    const state_vote& c = votes[ATL13_TARGET(t)];
    if (c.empty) continue;
    // One mixed child, or two children with different outputs, is enough to make this state mixed.
    // Empty children have no say.
    if (c.mixed || (any && c.output != output)) agree = false;
    if (!any) output = c.output;
    any = true;
    count += c.count;
  }
  me.settled = true;
  if (!any) {
    me.empty = true;
    return true;
  }
  if (agree) {
    me.output = output;
    me.count = count;
    return true;
  }
  me.mixed = true;
  for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next) {
    const state_vote& c = votes[ATL13_TARGET(t)];
    if (c.empty) continue;
    if (c.mixed)
      for (auto it = c.list.rbegin(); it != c.list.rend(); ++it) add_vote(me.list, it->output, it->count);
    else
      add_vote(me.list, c.output, c.count);
  }
  return true;
}

// The reachable states of a copied into a fresh automaton in breadth-first
// order, the root staying state 0.
AT_L13* reachable_copy(AT_L13* a) {
  // FSO_NONE in number marks a state not yet reached. order is both the queue of the search and
  // the list of the states to copy.
  std::vector<uint32_t> number(a->nb_states, FSO_NONE), order;
  AT_L13* b = init_atl13(a->nb_states > 0 ? a->nb_states + 1 : 1);
  if (a->nb_states == 0) return b;
  number[0] = 0;
  order.push_back(0);
  add_state_atl13(b);
  for (size_t k = 0; k < order.size(); k++)
    for (atl13_trans* t = a->states[order[k]]->first; t != nullptr; t = t->next) {
      uint32_t to = ATL13_TARGET(t);
      if (number[to] == FSO_NONE) {
        number[to] = add_state_atl13(b) - 1;
        order.push_back(to);
      }
    }
  // Transitions are copied in a second pass, when every reachable state has its new number, so
  // that a target can be looked up whatever its place in the order.
  for (size_t k = 0; k < order.size(); k++) {
    uint32_t s = order[k];
    b->states[number[s]]->type = a->states[s]->type;
    for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next)
      add_trans_atl13(b, number[s], ATL13_LABEL(t), number[ATL13_TARGET(t)]);
  }
  return b;
}

// Replaces the content of a by that of b (b is freed).
void move_atl13(AT_L13* a, AT_L13* b) {
  // The whole records are swapped, but a keeps its own count and keep mark. Holders of the pointer
  // a therefore see new contents under an unchanged ownership.
  uint32_t ref = a->ref_count, keep = a->keep;
  std::swap(*a, *b);
  a->ref_count = ref;
  a->keep = keep;
  free_atl13(b);
}

void release_letter(AT_L13* a) {
  if (a == nullptr) return;
  // A count of 0 or 1 means this is the last holder; otherwise the tree stays alive for the
  // others.
  if (a->ref_count < 2) free_atl13(a);
  else a->ref_count--;
}

// Expects a generalized map, since during learning the types hold the output plus one. A letter
// without a tree yields '#'. The low byte of the type is the output in both cases: 377 & 255 = 121
// for a decided 'y', and 107 for a bare 'k'.
uint8_t map_letter(gene_map* map, const char* word, uint32_t pos, dstr* context) {
  AT_L13* a = map->letters[(uint8_t)word[pos]];
  if (a == nullptr || a->nb_states == 0) return '#';
  build_context_string(context, word, pos);
  return (uint8_t)(a->states[walk_letter(a, context)]->type & 0xFF);
}

// A line cut at its first CR or LF.
void cut_line(dstr* line) {
  size_t n = strcspn(line->text, "\r\n");
  line->text[n] = 0;
  line->length = n;
}

// The two blank-separated words of a mapping line: false (after the
// syntax ERROR) when the line does not hold two words of equal length.
bool split_pair(dstr* line, std::vector<char>& from, std::vector<char>& to) {
  // Each buffer is as long as the whole line plus a terminator, so neither %s can write past its
  // end. Words after the second are ignored.
  from.assign(line->length + 1, 0);
  to.assign(line->length + 1, 0);
  if (sscanf(line->text, "%s %s", from.data(), to.data()) != 2 || strlen(from.data()) != strlen(to.data())) {
    p_reportf(P_ERROR, "Incorrect syntax:\n----\n  %s\n----\n", line->text);
    return false;
  }
  return true;
}

// A word mapped letter by letter through letter_of(word, pos, context).
template <typename F>
uint32_t map_word(dstr* out, const char* word, uint8_t epsilon, uint32_t keep_epsilon, dstr* scratch, F letter_of) {
  // The result is rebuilt from empty on each call. With epsilon '0', a word whose letters map to a
  // and 0 gives "a", or "a0" when keep_epsilon is set.
  set_dstr(out, "");
  uint32_t n = (uint32_t)strlen(word);
  for (uint32_t i = 0; i < n; i++) {
    uint8_t o = letter_of(word, i, scratch);
    if (o == epsilon && !keep_epsilon) continue;
    push_byte(out, o);
  }
  return 1;
}

// Every non-empty line of in mapped by map_one(out, word, scratch) and
// written with a line feed.
template <typename F>
void map_stream(vstream* out, vstream* in, F map_one) {
  dstr* line = init_dstr(100);
  dstr* mapped = init_dstr(100);
  dstr* scratch = init_dstr(100);
  while (read_line_dstr(line, in)) {
    cut_line(line);
    if (line->length == 0) continue;
    map_one(mapped, line->text, scratch);
    p_fprintf(out, "%s\n", mapped->text);
  }
  rm_dstr(line);
  rm_dstr(mapped);
  rm_dstr(scratch);
}

}  // namespace

extern "C" {

void build_context_string(dstr* out, const char* word, uint32_t pos) {
  int64_t n = (int64_t)strlen(word);
  set_dstr(out, "");
  if ((int64_t)pos >= n) return;  /* no letter there: no context */
  // Signed 64-bit positions let left step down to -1, which is how the start of the word is
  // noticed.
  int64_t left = (int64_t)pos - 1, right = (int64_t)pos + 1;
  bool left_done = false, right_done = false;
  auto put = [out](char ch) { push_byte(out, ch); };
  // For "abcde" at position 1 the turns give a, c, then '$' as the left side ends, then d, e and
  // '$', hence "ac$de$". After one side is closed, the other side's letters follow one another
  // directly.
  while (!left_done || !right_done) {
    if (!left_done) {
      if (left < 0) {
        put('$');
        left_done = true;
      } else {
        put(word[left--]);
      }
    }
    if (!right_done) {
      if (right >= n) {
        put('$');
        right_done = true;
      } else {
        put(word[right++]);
      }
    }
  }
}

gene_map* init_gene_map(void) {
  // The zeroed record is a valid empty map: state 0, no trees and no keep mark.
  gene_map* m = (gene_map*)p_calloc(sizeof(gene_map));
  m->ref_count = 1;
  m->epsilon = '0';
  return m;
}

void free_gene_map(gene_map* m) {
  if (m == nullptr) return;
  if (m->ref_count > 1) {
    // A kept map with several holders is left entirely alone; without the mark, only the count
    // drops.
    if (!m->keep) m->ref_count--;
    return;
  }
  for (int c = 0; c < 256; c++) release_letter(m->letters[c]);
  p_free(m);
}

// to must be at least as long as from, because to[i] is read for each letter; split_pair ensures
// this for text input. For each letter, the part of its context already in the tree is followed
// and the rest is added as new states.
void add_example_gene_map(gene_map* m, const char* from, const char* to, dstr* scratch) {
  uint32_t n = (uint32_t)strlen(from);
  for (uint32_t i = 0; i < n; i++) {
    // The cast keeps bytes above 127 as indices 128 to 255 instead of negative ones.
    uint8_t letter = (uint8_t)from[i];
    if (m->letters[letter] == nullptr) m->letters[letter] = init_atl13(letter_capacity);
    AT_L13* a = m->letters[letter];
    if (a->nb_states == 0) add_state_atl13(a);
    build_context_string(scratch, from, i);
    uint32_t s = 0;
    uint64_t k = 0;
    for (; k < scratch->length; k++) {
      atl13_trans* t = find_trans(a, s, (uint8_t)scratch->text[k]);
      if (t == nullptr) break;
      s = ATL13_TARGET(t);
    }
    // The whole path exists already, so the stored output stays and a repeated context adds no
    // weight to the vote. Votes thus count distinct contexts, not lines of the example file.
    if (k == scratch->length) continue;  // the first example of a context wins
    for (; k < scratch->length; k++) {
      // A new state is numbered after its parent. Generalization leans on this order in both of
      // its sweeps.
      uint32_t next = add_state_atl13(a) - 1;
      add_trans_atl13(a, s, (uint8_t)scratch->text[k], next);
      s = next;
    }
    a->states[s]->type = (uint32_t)(uint8_t)to[i] + 1;
  }
}

// Works in three steps: settle the votes from the leaves up, turn them into types while cutting
// off agreeing subtrees, then copy what is still reachable and minimize it. It must run once per
// learnt tree, as it reads types as output plus one and leaves them in another form. The tree must
// have no cycles, since a state waits for all its children.
void generalize_letter_automaton(AT_L13* a) {
  uint32_t n = a->nb_states;
  if (n == 0) return;
  std::vector<state_vote> votes(n);
  for (bool pending = true; pending;) {
    pending = false;
    // Going down from the highest number meets children before parents, so a learnt tree settles
    // in a single sweep. Further sweeps serve automata numbered otherwise.
    for (uint32_t s = n; s-- > 0;)
      if (!votes[s].settled && !settle(a, votes, s)) pending = true;
  }
  std::vector<bool> cut(n, false);
  for (uint32_t s = 0; s < n; s++) {
    atl13_state* st = a->states[s];
    // The cut mark is passed on from parent to child. The upward sweep works because a parent has
    // the lower number and has set the mark before its child is visited.
    if (cut[s]) {
      for (atl13_trans* t = st->first; t != nullptr; t = t->next) cut[ATL13_TARGET(t)] = true;
      st->type = 0;
      st->first = nullptr;
      continue;
    }
    if (!votes[s].mixed) {
      for (atl13_trans* t = st->first; t != nullptr; t = t->next) cut[ATL13_TARGET(t)] = true;
      // All contexts below agree, so this state answers for them and its children become
      // unreachable. An empty subtree gets type 0 instead.
      st->type = votes[s].empty ? 0 : GENE_MAP_DECIDED + votes[s].output;
      st->first = nullptr;
    } else {
      const vote* best = &votes[s].list[0];
      for (const vote& v : votes[s].list)
        if (v.count > best->count) best = &v;
      st->type = best->output;
    }
  }
  // The cut states are still in a; the copy leaves them out, and minimizing then merges equal
  // subtrees, so the result may be a graph and no longer a tree.
  AT_L13* b = reachable_copy(a);
  minimize_atl13(b, 1, nullptr, nullptr);
  move_atl13(a, b);
  FSO_FLAG(a->props, 9) = 1;
}

void generalize_gene_map(gene_map* m) {
  for (int c = 0; c < 256; c++)
    if (m->letters[c] != nullptr) generalize_letter_automaton(m->letters[c]);
  m->state = 1;
}

gene_map* read_gene_map_text(vstream* vs, uint8_t epsilon) {
  gene_map* m = init_gene_map();
  m->epsilon = epsilon;
  dstr* line = init_dstr(100);
  dstr* scratch = init_dstr(100);
  std::vector<char> from, to;
  while (read_line_dstr(line, vs)) {
    cut_line(line);
    if (line->length == 0) continue;
    // A malformed line is reported by split_pair and skipped; learning goes on with the next one.
    if (split_pair(line, from, to)) add_example_gene_map(m, from.data(), to.data(), scratch);
  }
  rm_dstr(line);
  rm_dstr(scratch);
  generalize_gene_map(m);
  return m;
}

uint32_t apply_gene_map(dstr* out, const char* word, gene_map* m, uint32_t keep_epsilon, dstr* scratch) {
  return map_word(out, word, m->epsilon, keep_epsilon, scratch,
                  [m](const char* w, uint32_t i, dstr* c) { return map_letter(m, w, i, c); });
}

void apply_gene_map_stream(vstream* out, vstream* in, gene_map* m, uint32_t keep_epsilon) {
  map_stream(out, in, [m, keep_epsilon](dstr* o, const char* w, dstr* c) { apply_gene_map(o, w, m, keep_epsilon, c); });
}

void compare_gene_map(vstream* out, vstream* in, gene_map* m) {
  dstr* line = init_dstr(100);
  dstr* mapped = init_dstr(100);
  dstr* scratch = init_dstr(100);
  std::vector<char> from, to;
  while (read_line_dstr(line, in)) {
    cut_line(line);
    if (line->length == 0) continue;
    if (!split_pair(line, from, to)) continue;
    // Epsilons are kept so that the result stays aligned with the expected word, which spells them
    // out too.
    apply_gene_map(mapped, from.data(), m, 1, scratch);
    p_fprintf(out, strcmp(mapped->text, to.data()) == 0 ? "[1] %s\n" : "[0] %s\n", line->text);
  }
  rm_dstr(line);
  rm_dstr(mapped);
  rm_dstr(scratch);
}

void write_gene_map(vstream* vs, gene_map* m) {
  write_u32_fs(vs, T_GENE_MAP);
  write_u32_fs(vs, GENE_MAP_VERSION);
  // The epsilon takes one byte here but four in the compiled form, so the two headers cannot share
  // a reader.
  p_fputc(m->epsilon, vs);
  write_u32_fs(vs, m->state);
  uint32_t states = 0, transitions = 0;
  // Before generalization no tree is written: the file is then the header followed directly by the
  // end mark.
  if (m->state == 1) {
    for (int c = 0; c < 256; c++) {
      AT_L13* a = m->letters[c];
      if (a == nullptr) continue;
      write_u32_fs(vs, (uint32_t)c);
      write_atl13(vs, a);
      p_fprintf(p_stderr(), "Letter %c: %d states, %d transitions.\n", c, (int)a->nb_states, (int)a->nb_transitions);
      states += a->nb_states;
      transitions += a->nb_transitions;
    }
  }
  write_u32_fs(vs, FSO_NONE);
  p_fprintf(p_stderr(), "Total number of states: %d\n", (int)states);
  p_fprintf(p_stderr(), "Total number of transitions: %d\n", (int)transitions);
}

gene_map* read_gene_map(vstream* vs) {
  uint32_t type = read_u32_fs(vs);
  if (type != T_GENE_MAP) {
    p_reportf(P_ERROR, "Incorrect file type (%u)\n", type);
    return nullptr;
  }
  uint32_t version = read_u32_fs(vs);
  // Only versions below 101 are refused; anything from there on, the written GENE_MAP_VERSION
  // included, is read with the same layout.
  if (version < 101) {
    p_reportf(P_ERROR, "Unknown file version (%u)\n", version);
    return nullptr;
  }
  gene_map* m = init_gene_map();
  uint8_t eps = '0';
  if (p_fread(&eps, 1, 1, vs) == 1) m->epsilon = eps;
  m->state = read_u32_fs(vs);
  if (m->state != 1) {
    read_u32_fs(vs);  // the end mark
    return m;
  }
  for (;;) {
    uint32_t letter = read_u32_fs(vs);
    if (vs->eof || letter >= 256) break;  // the end mark, or a cut file
    AT_L13* a = read_atl13(vs);
    // A tree that cannot be read ends the loop, and the letters read before it are still returned.
    if (a == nullptr) break;
    // If a letter occurs twice in the file, the later tree replaces the earlier one, which is
    // released first.
    release_letter(m->letters[letter]);
    m->letters[letter] = a;
  }
  return m;
}

GENE_MAP_FSO* init_gene_map_fso(void) {
  GENE_MAP_FSO* m = (GENE_MAP_FSO*)p_calloc(sizeof(GENE_MAP_FSO));
  m->ref_count = 1;
  m->epsilon = '0';
  return m;
}

void free_gene_map_fso(GENE_MAP_FSO* m) {
  if (m == nullptr) return;
  if (m->ref_count > 1) {
    if (!m->keep) m->ref_count--;
    return;
  }
  if (m->automaton != nullptr) {
    // The iterator is freed through a slot of the automaton, so this has to come before the
    // automaton is released.
    if (m->iterator != nullptr) m->automaton->freeTransX(m->automaton, m->iterator);
    m->automaton->release(m->automaton, 0);
  }
  p_free(m);
}

// The caller keeps m and owns the result. NULL comes back, after a report, when the state values
// do not fit the table. The states end up carrying small table indices instead of the values
// themselves.
GENE_MAP_FSO* gene_map_to_fso(gene_map* m) {
  // 1. the distinct state values, letters in byte order
  std::vector<uint32_t> seen;
  for (int c = 0; c < 256; c++) {
    AT_L13* a = m->letters[c];
    if (a == nullptr) continue;
    for (uint32_t s = 0; s < a->nb_states; s++) {
      uint32_t v = a->states[s]->type;
      bool known = false;
      for (uint32_t x : seen) known |= x == v;
      if (known) continue;
      // This count is made before anything is allocated, so the early return has nothing to free.
      if (seen.size() == 255) {
        p_report(P_ERROR, "Sorry I can't handle mappings with more characters than half the ASCII (128).");
        return nullptr;
      }
      seen.push_back(v);
    }
  }
  // 2. one automaton: a start state with one transition per letter
  GENE_MAP_FSO* f = init_gene_map_fso();
  f->epsilon = m->epsilon;
  f->state = m->state;
  // Index 0 stands for value 0, so the start state and other states of type 0 stay at type 0. This
  // entry uses one of the 255 places: 255 distinct nonzero values pass the count above and still
  // fail in index_of.
  f->values[0] = 0;
  f->nb_values = 1;
  auto index_of = [f](uint32_t v) -> uint32_t {
    for (uint32_t i = 0; i < f->nb_values; i++)
      if (f->values[i] == v) return i;
    if (f->nb_values == 255) {
      p_report(P_ERROR, "Sorry, I can only handle mappings with <= 128 different characters.");
      return FSO_NONE;
    }
    f->values[f->nb_values] = v;
    return f->nb_values++;
  };
  AT_L13* all = init_atl13(1000);
  add_state_atl13(all);
  for (int c = 0; c < 256; c++) {
    AT_L13* a = m->letters[c];
    if (a == nullptr || a->nb_states == 0) continue;
    // The letter's states are appended in order, so state s becomes base + s. For the first letter
    // base is 1, as state 0 is the common start, and its state 3 becomes 4.
    uint32_t base = all->nb_states;
    for (uint32_t s = 0; s < a->nb_states; s++) {
      uint32_t k = index_of(a->states[s]->type);
      if (k == FSO_NONE) {
        free_atl13(all);
        free_gene_map_fso(f);
        return nullptr;
      }
      uint32_t t = add_state_atl13(all) - 1;
      all->states[t]->type = k;
    }
    for (uint32_t s = 0; s < a->nb_states; s++)
      for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next)
        add_trans_atl13(all, base + s, ATL13_LABEL(t), base + ATL13_TARGET(t));
    // The letter itself is the first step from the common start, leading to the root of its tree.
    // A lookup reads the letter first and its context after it.
    add_trans_atl13(all, 0, (uint32_t)c, base);
  }
  // 3. minimized, wrapped and compressed
  minimize_atl13(all, 1, nullptr, nullptr);
  FSOBJECT* plain = atl13_to_fso(all);
  mul_hf* coded = fso_to_mul_hf_buff(plain);
  plain->release(plain, 0);
  f->automaton = mul_hf_to_fso(coded);
  // One iterator is made here and reused by every lookup, so a compiled map can serve only one
  // lookup at a time.
  f->iterator = f->automaton->getTransX(f->automaton);
  return f;
}

void write_gene_map_fso(vstream* vs, GENE_MAP_FSO* m) {
  // The check comes before the first write, so a refused map leaves the stream untouched.
  if (m->state != 1) {
    p_report(P_ERROR, "The structure cannot be saved in that state.");
    return;
  }
  write_u32_fs(vs, T_GENE_MAP_FSO);
  write_u32_fs(vs, GENE_MAP_VERSION);
  write_u32_fs(vs, m->epsilon);
  write_u32_fs(vs, m->state);
  if (m->automaton != nullptr) {
    write_u32_fs(vs, FSO_GENERIC);
    m->automaton->write(m->automaton, vs);
  } else {
    write_u32_fs(vs, FSO_NONE);
  }
  write_u32_fs(vs, m->nb_values);
  for (uint32_t i = 0; i < m->nb_values; i++) write_u32_fs(vs, m->values[i]);
}

GENE_MAP_FSO* read_gene_map_fso(vstream* vs) {
  if (read_u32_fs(vs) != T_GENE_MAP_FSO) {
    p_report(P_ERROR, "Incorrect input type.");
    return nullptr;
  }
  if (read_u32_fs(vs) < 101) {
    p_report(P_ERROR, "Unknown file version.");
    return nullptr;
  }
  GENE_MAP_FSO* m = init_gene_map_fso();
  m->epsilon = read_u32_fs(vs);
  m->state = read_u32_fs(vs);
  if (m->state != 1) {
    p_report(P_ERROR, "I can't read the object in that state.");
    // This returns a map, not NULL. It has no automaton, and its lookups answer '#'.
    return m;
  }
  if (read_u32_fs(vs) == FSO_GENERIC) {
    m->automaton = read_fso(vs);
    if (m->automaton != nullptr) m->iterator = m->automaton->getTransX(m->automaton);
  }
  uint32_t n = read_u32_fs(vs);
  if (n > 256) n = 0;  // a damaged count: no table rather than garbage
  for (uint32_t i = 0; i < n && !vs->eof; i++) {
    m->values[i] = read_u32_fs(vs);
    m->nb_values = i + 1;
  }
  // The value that ran into the end of the stream has been counted already, so it is taken back.
  if (vs->eof && m->nb_values > 0) m->nb_values--;
  return m;
}

uint8_t map_letter_gene_map_fso(GENE_MAP_FSO* m, const char* word, uint32_t pos, dstr* context) {
  FSOBJECT* f = m->automaton;
  if (f == nullptr) return '#';
  // The first step takes the letter from start state 0. No such transition means that the letter
  // was not learnt.
  void* it = f->firstLabelTransX(f, m->iterator, 0, (uint8_t)word[pos], 0);
  if (it == nullptr) return '#';
  // The target is read before the loop starts, because the next search overwrites the shared
  // iterator.
  uint32_t s = f->targetX(f, it);
  build_context_string(context, word, pos);
  auto value = [m, f](uint32_t state) {
    uint32_t k = f->stateType(f, state);
    // The index comes from the automaton and may exceed a table that was cut short in the file;
    // such a state counts as value 0.
    return k < m->nb_values ? m->values[k] : 0u;
  };
  for (uint64_t k = 0; k < context->length; k++) {
    // The same stopping rule as in walk_letter, applied to the value from the table, since the
    // state's own type is just an index.
    if (value(s) > GENE_MAP_DECIDED) break;
    it = f->firstLabelTransX(f, m->iterator, s, (uint8_t)context->text[k], 0);
    if (it == nullptr) break;
    s = f->targetX(f, it);
  }
  return (uint8_t)(value(s) & 0xFF);
}

uint32_t apply_gene_map_fso(dstr* out, const char* word, GENE_MAP_FSO* m, uint32_t keep_epsilon, dstr* scratch) {
  return map_word(out, word, (uint8_t)m->epsilon, keep_epsilon, scratch,
                  [m](const char* w, uint32_t i, dstr* c) { return map_letter_gene_map_fso(m, w, i, c); });
}

void apply_gene_map_fso_stream(vstream* out, vstream* in, GENE_MAP_FSO* m, uint32_t keep_epsilon) {
  map_stream(out, in,
             [m, keep_epsilon](dstr* o, const char* w, dstr* c) { apply_gene_map_fso(o, w, m, keep_epsilon, c); });
}

}  // extern "C"
