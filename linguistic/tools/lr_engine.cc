/*
** The LR(1) grammar engine of the rule languages. A grammar is assembled
** from named rules whose terminals are a lexer's token types; the builder
** computes FIRST sets and the canonical collection of LR(1) item sets
** (equal sets shared, no look-ahead merging) and freezes the actions into a
** two-tape automaton: (terminal, 0) shifts, (non-terminal, 1) gotos and
** (look-ahead, rule + 2) reduces. Because the table keeps each state's
** transitions sorted by label pair, the first transition on a symbol is the
** shift when there is one, else the reduce by the lowest rule: that order
** decides every conflict, and none is reported.
**
** lr_parse shifts and reduces over an explicit value stack, so no C
** recursion follows the depth of the input. Tested by rule_compilers_test.cc.
*/
#include <string.h>

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

#include "p_error.h"
#include "rule_compilers.h"

// A rule action stops the parse by setting the flag and filling the message; lr_parse looks after
// each action, copies the message to the parse state and ends with status 2. Both are shared by
// the whole process and cleared at the start of every lr_parse.
uint32_t lr_abort_flag = 0;
dstr* lr_abort_message = nullptr;
uint32_t lr_trace = 0;

namespace {

const char kNoRule[] = "Cannot find a grammar rule to apply.  Current string:\n";
const char kNoTerminalRule[] = "Cannot find a terminal grammar rule to apply.  Current string:\n";

iarr* rule_row(const ty_builder* b, uint32_t r) { return (iarr*)get_parr(b->rules->rows, r); }
// Position 0 holds the left side and the right side starts at 1. P_NONE comes back for a missing
// row or a position past its capacity, which is not the same as past the rule's length; rhs_len
// gives that.
uint32_t rule_sym(const ty_builder* b, uint32_t r, uint32_t pos) {
  iarr* row = rule_row(b, r);
  return row != nullptr && pos < row->capacity ? row->data[pos] : P_NONE;
}
uint32_t rhs_len(const ty_builder* b, uint32_t r) {
  return r < b->rhs_length->capacity ? b->rhs_length->data[r] : 0;
}
// A symbol without an entry counts as a non-terminal.
bool is_terminal(const ty_builder* b, uint32_t sym) {
  return sym < b->terminal->capacity && b->terminal->text[sym] == 1;
}
void set_terminal(ty_builder* b, uint32_t sym, int flag) {
  setc_dstr(b->terminal, sym, flag);
  if (b->terminal->length < sym + 1) b->terminal->length = sym + 1;
}

uint32_t symbol_of(ty_builder* b, const char* name) {
  // Looking up an unknown name adds it to the alphabet. The count grows just for a number that is
  // new, so callers can compare the result with the earlier symbol_count to see whether the name
  // was met for the first time.
  uint32_t before = b->symbols->ops.nbSymbols(b->symbols);
  uint32_t s = b->symbols->ops.getNum(b->symbols, name);
  if (s >= before && s + 1 > b->symbol_count) b->symbol_count = s + 1;
  return s;
}

std::string symbol_name(ty_builder* b, uint32_t s) {
  dstr* d = init_dstr(50);
  b->symbols->ops.getStr(b->symbols, d, s);
  std::string out(d->text, d->length);
  rm_dstr(d);
  return out;
}

item_set* new_item_set() {
  item_set* s = (item_set*)p_calloc(sizeof(item_set));
  s->items = init_iarr(1000);
  return s;
}

void free_item_set(item_set* s) {
  if (s == nullptr) return;
  rm_iarr(s->items);
  p_free(s);
}

// An LR(1) item: rule r with the first d symbols of its right side recognised, valid when the
// look-ahead is t. In a state, the items lie sorted by r, then d, then t.
struct Item {
  uint32_t r, d, t;
  bool operator<(const Item& o) const {
    if (r != o.r) return r < o.r;
    if (d != o.d) return d < o.d;
    return t < o.t;
  }
  bool operator==(const Item& o) const { return r == o.r && d == o.d && t == o.t; }
};

// Packs the three numbers into separate bit ranges, 21 bits each for d and t, so different items
// get different keys while both stay below 2097152. Rule 1, dot 2, look-ahead 3 gives 2^42 + 2 *
// 2^21 + 3.
uint64_t item_key(const Item& i) { return ((uint64_t)i.r << 42) ^ ((uint64_t)i.d << 21) ^ i.t; }

// FIRST of a non-terminal as a vector of terminals.
uint32_t first_count(const ty_builder* b, uint32_t sym) {
  return sym < b->first_count->capacity ? b->first_count->data[sym] : 0;
}
// The caller must keep k below first_count, since a symbol without FIRST entries may have no row.
uint32_t first_at(const ty_builder* b, uint32_t sym, uint32_t k) {
  iarr* row = (iarr*)get_parr(b->first->rows, sym);
  return row->data[k];
}

void add_first(ty_builder* b, uint32_t a, uint32_t x, bool* added) {
  // Numbers the pair (a, x) uniquely as long as x is below symbol_count: with 10 symbols, (3, 7)
  // becomes 37. The symbol count must therefore not change while the sets are being computed.
  uint64_t key = (uint64_t)a * b->symbol_count + x;
  // The pair map's keys are u32; a grammar of more than 65536 symbols is refused earlier.
  if (find_imap((uint32_t)key, b->first_pairs) != P_NONE) return;
  set_imap(b->first_pairs, (uint32_t)key, 1);
  // The row is extended at its current length, and the pair map above keeps it free of duplicates.
  uint32_t n = first_count(b, a);
  set_imat(b->first, a, n, x);
  set_iarr(b->first_count, a, n + 1);
  *added = true;
}

// Repeats over the rules until a whole pass adds nothing. The first symbol of a right side is
// enough, because build_lr_states refuses empty rules beforehand. For E -> E + T, T -> id, E -> T,
// the first pass gives T the terminal id and then E takes it from T.
void compute_first_sets(ty_builder* b) {
  for (uint32_t s = 0; s < b->first_count->capacity; s++) b->first_count->data[s] = 0;
  clear_imap(b->first_pairs);
  for (bool added = true; added;) {
    added = false;
    for (uint32_t r = 0; r < b->rule_count; r++) {
      uint32_t a = rule_sym(b, r, 0);
      uint32_t x = rule_sym(b, r, 1);
      if (x == P_NONE) continue;
      if (is_terminal(b, x)) {
        add_first(b, a, x, &added);
      } else {
        // For a left-recursive rule x equals a, so the row being read is the one written to; its
        // entries are all present already, so the loop adds nothing and ends.
        for (uint32_t k = 0; k < first_count(b, x); k++) add_first(b, a, first_at(b, x, k), &added);
      }
    }
  }
}

// The rules of each left side, in rule order.
std::vector<std::vector<uint32_t>> rules_by_lhs(const ty_builder* b) {
  // A non-terminal used but not defined gets an empty list, so it brings no items into a closure.
  std::vector<std::vector<uint32_t>> by(b->symbol_count + 1);
  for (uint32_t r = 0; r < b->rule_count; r++) {
    uint32_t a = rule_sym(b, r, 0);
    if (a < by.size()) by[a].push_back(r);
  }
  return by;
}

// Adds, for each item with its dot before a non-terminal B, all rules of B at dot 0, until nothing
// new appears. The look-aheads are what can follow B there: FIRST of the next symbol, or the
// item's own look-ahead when B is last.
void close_items(const ty_builder* b, std::vector<Item>& items, const std::vector<std::vector<uint32_t>>& by) {
  std::unordered_set<uint64_t> seen;
  for (const Item& i : items) seen.insert(item_key(i));
  for (size_t k = 0; k < items.size(); k++) {
    // A copy and not a reference, because push_back below may move the vector's storage.
    Item it = items[k];
    uint32_t n = rhs_len(b, it.r);
    if (it.d >= n) continue;
    uint32_t B = rule_sym(b, it.r, it.d + 1);
    if (is_terminal(b, B) || B >= by.size()) continue;
    std::vector<uint32_t> look;
    if (it.d + 1 == n) {
      look.push_back(it.t);
    } else {
      // One symbol after B is enough, since no right side is empty and so no symbol can vanish.
      // For A -> . B c with look-ahead t, the rules of B get look-ahead c.
      uint32_t X = rule_sym(b, it.r, it.d + 2);
      if (is_terminal(b, X)) look.push_back(X);
      else
        for (uint32_t j = 0; j < first_count(b, X); j++) look.push_back(first_at(b, X, j));
    }
    for (uint32_t r2 : by[B])
      for (uint32_t u : look) {
        Item ni{r2, 0, u};
        if (seen.insert(item_key(ni)).second) items.push_back(ni);
      }
  }
  // find_or_add_state compares item sets byte by byte, so equal sets must be in the same order.
  std::sort(items.begin(), items.end());
}

item_set* to_item_set(const std::vector<Item>& items) {
  item_set* s = new_item_set();
  s->count = (uint32_t)items.size();
  // Items are stored flat, three numbers each: item 2 occupies entries 6 to 8.
  resize_iarr(s->items, s->count * 3 + 1);
  for (size_t k = 0; k < items.size(); k++) {
    s->items->data[3 * k] = items[k].r;
    s->items->data[3 * k + 1] = items[k].d;
    s->items->data[3 * k + 2] = items[k].t;
  }
  return s;
}

Item item_at(const item_set* s, uint32_t k) {
  return Item{s->items->data[3 * k], s->items->data[3 * k + 1], s->items->data[3 * k + 2]};
}

lr_state_info* new_info() {
  lr_state_info* i = (lr_state_info*)p_calloc(sizeof(lr_state_info));
  i->shifts = init_iarr(10);
  i->reduces = init_iarr(10);
  i->gotos = init_iarr(10);
  return i;
}

void free_info(lr_state_info* i) {
  if (i == nullptr) return;
  rm_iarr(i->shifts);
  rm_iarr(i->reduces);
  rm_iarr(i->gotos);
  p_free(i);
}

// Pairs lie flat at 2k and 2k + 1: (symbol, target) for shifts and gotos, (look-ahead, rule) for
// reduces.
void add_pair(iarr* a, uint32_t* count, uint32_t x, uint32_t y) {
  set_iarr(a, 2 * *count, x);
  set_iarr(a, 2 * *count + 1, y);
  (*count)++;
}

// The number of the state holding exactly these items, a new one when none does.
uint32_t find_or_add_state(ty_builder* b, const std::vector<Item>& items) {
  for (uint32_t s = 0; s < b->state_count; s++) {
    item_set* set = (item_set*)b->states->data[s];
    if (set->count != items.size()) continue;
    // Expects a sorted, duplicate-free list, as close_items leaves it. The look-aheads take part
    // in the comparison, so two states that differ in look-ahead alone stay separate.
    if (memcmp(set->items->data, items.data(), items.size() * sizeof(Item)) == 0) return s;
  }
  static_assert(sizeof(Item) == 12, "items are three packed u32");
  // Both arrays are filled at the same index and the count is raised last, so states and infos
  // stay parallel.
  set_parr(b->states, b->state_count, to_item_set(items));
  set_parr(b->infos, b->state_count, new_info());
  return b->state_count++;
}

void free_states(ty_builder* b) {
  for (uint32_t s = 0; s < b->state_count; s++) {
    free_item_set((item_set*)b->states->data[s]);
    free_info((lr_state_info*)b->infos->data[s]);
    // Cleared slots and a zero count let build_lr_states run again on the same builder.
    b->states->data[s] = nullptr;
    b->infos->data[s] = nullptr;
  }
  b->state_count = 0;
}

void release_alph(alph_o* a) {
  if (a != nullptr) a->ops.release(a, 0);
}

alph_o* new_symbol_alphabet() {
  sdic* d = init_sdic(100, 0);
  add_sdic_table(d);
  alph_o* a = init_alph_o_sdic(d);
  // The builder's own reference, given back through release_alph.
  a->ref_count++;
  return a;
}

// The first transition of state s whose tape-0 label is sym, or NULL.
const mul_l4_trans* find_action(const MUL_L4* m, uint32_t s, uint32_t sym) {
  // An empty value stack reports its top state as P_NONE, which ends here as no action.
  if (s >= m->nb_states) return nullptr;
  for (const mul_l4_trans* t = m->states[s]->first; t != nullptr; t = t->next) {
    if (t->labels[0] == sym) return t;
    // Transitions are sorted by label, so a larger label means that sym does not occur further on.
    if (t->labels[0] > sym) break;
  }
  return nullptr;
}

}  // namespace

/* ---- building ---------------------------------------------------------------- */

extern "C" ty_builder* init_ty_builder(void) {
  ty_builder* b = (ty_builder*)p_calloc(sizeof(ty_builder));
  b->terminal = init_dstr(100);
  b->first_count = init_iarr(100);
  b->first = init_imat();
  b->first_pairs = init_imap(1000);
  b->names = init_stab_mat();
  b->rules = init_imat();
  b->rhs_length = init_iarr(100);
  b->action_names = init_stab(100, 100);
  b->callbacks = init_parr(100);
  b->pass = init_dstr(100);
  b->states = init_parr(100);
  b->infos = init_parr(100);
  b->expanded = init_imap(100);
  b->heap = init_tuple_heap(3);
  return b;
}

extern "C" void free_ty_builder(ty_builder* b) {
  // A nonzero owner excludes the builder from release altogether. Counts of 0 and 1 both free it,
  // so a new builder needs no count of its own.
  if (b == nullptr || b->owner != 0) return;
  if (b->ref_count > 1) {
    b->ref_count--;
    return;
  }
  free_tlex_o(b->lexer);
  release_alph(b->symbols);
  free_states(b);
  rm_dstr(b->terminal);
  rm_iarr(b->first_count);
  rm_imat(b->first);
  rm_imap(b->first_pairs);
  rm_stab_mat(b->names);
  rm_imat(b->rules);
  rm_iarr(b->rhs_length);
  rm_stab(b->action_names);
  rm_parr(b->callbacks);
  rm_dstr(b->pass);
  rm_parr(b->states);
  rm_parr(b->infos);
  rm_imap(b->expanded);
  rm_tuple_heap(b->heap);
  p_free(b);
}

extern "C" void reset_ty_builder(ty_builder* b) {
  b->rule_count = 0;
  release_alph(b->symbols);
  b->symbols = new_symbol_alphabet();
  b->symbol_count = 0;
  // The end marker is a terminal, since it serves as look-ahead. __ROOT is a non-terminal that
  // stands on the left of rule 0.
  b->end_symbol = symbol_of(b, "$$$");
  set_terminal(b, b->end_symbol, 1);
  b->root_symbol = symbol_of(b, "__ROOT");
  set_terminal(b, b->root_symbol, 0);
  b->symbol_count = b->root_symbol + 1;
}

extern "C" void attach_tlex_to_builder(ty_builder* b, tlex_o* lexer) {
  // The new reference is taken before the old lexer is released; otherwise attaching the same
  // lexer again could free it in between. The alphabet below follows the same order.
  if (lexer->owner == 0) lexer->ref_count++;
  free_tlex_o(b->lexer);
  b->lexer = lexer;
  if (lexer->types->owner == 0) lexer->types->ref_count++;
  release_alph(b->symbols);
  // The builder now shares the lexer's token-type alphabet, so a type number from the lexer is
  // directly a grammar symbol, and rule names added later get numbers in that same alphabet.
  b->symbols = lexer->types;
  b->end_symbol = symbol_of(b, "$$$");
  b->root_symbol = symbol_of(b, "__ROOT");
  b->symbol_count = b->symbols->ops.nbSymbols(b->symbols);
  // Everything known at this point starts as a terminal; set_rule_lhs turns a symbol into a
  // non-terminal once a rule defines it.
  for (uint32_t s = 0; s < b->symbol_count; s++) set_terminal(b, s, 1);
}

static void set_rule_name(ty_builder* b, uint32_t rule, uint32_t pos, const char* name) {
  set_stab_mat(b->names, rule, pos, name);
}

extern "C" void set_grammar_root(ty_builder* b, const char* name) {
  // Rule 0 is reserved for __ROOT -> name, so the root has to be set before any other rule; a
  // later call does nothing.
  if (b->rule_count != 0) return;
  uint32_t before = b->symbol_count;
  uint32_t root = symbol_of(b, name);
  if (root >= before) set_terminal(b, root, 1);
  set_imat(b->rules, 0, 0, b->root_symbol);
  set_imat(b->rules, 0, 1, root);
  set_rule_name(b, 0, 0, "__ROOT");
  set_rule_name(b, 0, 1, name);
  set_iarr(b->rhs_length, 0, 1);
  setc_dstr(b->pass, 0, 0);
  b->rule_count = 1;
}

extern "C" void set_rule_lhs(ty_builder* b, uint32_t rule, const char* name) {
  uint32_t a = symbol_of(b, name);
  // A symbol that was taken for a terminal when it appeared on a right side becomes a non-terminal
  // here, so rules may be used before they are defined.
  set_terminal(b, a, 0);
  if (rule >= b->rule_count) {
    // A number beyond the end also creates the rules in between. Those keep an empty right side
    // unless they are filled, and build_lr_states then refuses the grammar.
    b->rule_count = rule + 1;
    // A new rule passes a child's value on by default. This must come before set_rule_callback,
    // which clears the mark.
    setc_dstr(b->pass, rule, 1);
  }
  set_imat(b->rules, rule, 0, a);
  set_rule_name(b, rule, 0, name);
}

extern "C" void set_rule_rhs(ty_builder* b, uint32_t rule, uint32_t position, const char* name) {
  uint32_t before = b->symbol_count;
  uint32_t x = symbol_of(b, name);
  // A symbol seen for the first time is provisionally a terminal; a known one keeps its kind, so a
  // non-terminal defined earlier is not changed.
  if (x >= before) set_terminal(b, x, 1);
  set_imat(b->rules, rule, position, x);
  set_rule_name(b, rule, position, name);
  // Positions count from 1, and the length is the highest position set, whatever the order of the
  // calls.
  if (rhs_len(b, rule) < position) set_iarr(b->rhs_length, rule, position);
}

extern "C" void set_rule_callback(ty_builder* b, uint32_t rule, const char* action_name, lr_action_fn fn) {
  setc_dstr(b->pass, rule, 0);
  set_parr(b->callbacks, rule, (void*)fn);
  if (action_name != nullptr) set_stab(b->action_names, rule, action_name);
}

extern "C" void add_rule_with_callback(ty_builder* b, const char* lhs, const term_list* terms, const char* callback) {
  uint32_t rule = b->rule_count;
  set_rule_lhs(b, rule, lhs);
  uint32_t pos = 1;
  for (const term_list* t = terms; t != nullptr; t = t->next) set_rule_rhs(b, rule, pos++, t->text);
  // Stores the action's name alone. The function pointer comes from set_rule_callback; without
  // one, a reduction by this rule yields a null value.
  if (callback != nullptr) {
    setc_dstr(b->pass, rule, 0);
    set_stab(b->action_names, rule, callback);
  }
}

extern "C" term_list* new_term_list(const char* text) { return prepend_term_list(nullptr, text); }

// Puts a private copy of the text in front of the list, so terms must be prepended from last to
// first to read in rule order.
extern "C" term_list* prepend_term_list(term_list* list, const char* text) {
  term_list* n = (term_list*)p_calloc(sizeof(term_list));
  size_t len = strlen(text) + 1;
  n->text = (char*)p_alloc(len);
  memcpy(n->text, text, len);
  n->next = list;
  return n;
}

extern "C" void free_term_list(term_list* list) {
  while (list != nullptr) {
    term_list* next = list->next;
    p_free(list->text);
    p_free(list);
    list = next;
  }
}

extern "C" uint32_t build_lr_states(ty_builder* b) {
  free_states(b);
  b->failed = 0;
  for (uint32_t r = 0; r < b->rule_count; r++) {
    if (rhs_len(b, r) == 0) {
      p_report(0, "Rules with an empty right side are not supported");
      b->failed = 1;
      return 0;
    }
  }
  // The pair keys of add_first run up to symbol_count squared minus 1 and must stay below P_NONE,
  // the map's answer for a missing key.
  if ((uint64_t)b->symbol_count * b->symbol_count >= P_NONE) {
    p_report(0, "Too many grammar symbols");
    b->failed = 1;
    return 0;
  }
  compute_first_sets(b);
  std::vector<std::vector<uint32_t>> by = rules_by_lhs(b);
  // State 0 must be the closure of __ROOT -> . root with the end marker as look-ahead, because
  // lr_parse starts in state 0. free_states above guarantees that the first state added gets that
  // number.
  std::vector<Item> start{Item{0, 0, b->end_symbol}};
  close_items(b, start, by);
  find_or_add_state(b, start);
  // The list serves as its own work queue: find_or_add_state appends new states, and the loop ends
  // when each one has been expanded and no new set turned up.
  for (uint32_t i = 0; i < b->state_count; i++) {
    clear_imap(b->expanded);
    if (lr_trace) dump_lr_items(p_stdout(), b, i);
    item_set* set = (item_set*)b->states->data[i];
    for (uint32_t k = 0; k < set->count; k++) {
      set = (item_set*)b->states->data[i];  // the array may have grown
      Item it = item_at(set, k);
      uint32_t n = rhs_len(b, it.r);
      lr_state_info* info = (lr_state_info*)b->infos->data[i];
      if (it.d < n) {
        uint32_t X = rule_sym(b, it.r, it.d + 1);
        // All items with the dot before X move together into one target state, so X is handled at
        // its first item and skipped at the others.
        if (find_imap(X, b->expanded) != P_NONE) continue;
        std::vector<Item> next;
        // Starting at k misses nothing: an earlier item with X after its dot would already have
        // marked X as expanded.
        for (uint32_t k2 = k; k2 < set->count; k2++) {
          Item j = item_at(set, k2);
          if (j.d < rhs_len(b, j.r) && rule_sym(b, j.r, j.d + 1) == X) next.push_back(Item{j.r, j.d + 1, j.t});
        }
        std::sort(next.begin(), next.end());
        next.erase(std::unique(next.begin(), next.end()), next.end());
        close_items(b, next, by);
        uint32_t target = find_or_add_state(b, next);
        info = (lr_state_info*)b->infos->data[i];
        if (is_terminal(b, X)) add_pair(info->shifts, &info->shift_count, X, target);
        else add_pair(info->gotos, &info->goto_count, X, target);
        set_imap(b->expanded, X, 1);
      } else if (it.r == 0 && it.t == b->end_symbol) {
        info->accepting = 5;
      } else {
        add_pair(info->reduces, &info->reduce_count, it.t, it.r);
      }
    }
    if (lr_trace) dump_lr_actions(p_stdout(), b, i);
  }
  return 1;
}

extern "C" lr_parser* build_lr_parser(ty_builder* b) {
  // Takes over the caller's reference to the builder on both paths, so the caller must not use it
  // afterwards unless it holds another one.
  if (b->failed || b->state_count == 0) {
    free_ty_builder(b);
    return nullptr;
  }
  lr_parser* p = (lr_parser*)p_calloc(sizeof(lr_parser));
  p->lexer = b->lexer;
  if (p->lexer != nullptr && p->lexer->owner == 0) p->lexer->ref_count++;
  MUL_L4* m = init_mul_l4(b->state_count, 2);
  m->nb_states = b->state_count;
  m->alphabets[0] = b->symbols;
  // The table and the parser each hold a reference to the alphabet, because the builder gives its
  // own back below.
  hold_ref(&b->symbols->ref_count, b->symbols->owner);
  m->alphabets[1] = init_alph_o_int(init_weight_kind(1));
  hold_ref(&m->alphabets[1]->ref_count, m->alphabets[1]->owner);
  for (uint32_t i = 0; i < b->state_count; i++) {
    lr_state_info* info = (lr_state_info*)b->infos->data[i];
    if (info->accepting == 5) m->states[i]->type = 5;
    uint32_t labels[2];
    // The second label encodes the action, and its order settles conflicts: on the same symbol a
    // shift has 0 and a reduce by rule 3 has 5, so the shift comes first; between rules 3 and 7, 5
    // precedes 9.
    for (uint32_t k = 0; k < info->shift_count; k++) {
      labels[0] = info->shifts->data[2 * k];
      labels[1] = 0;
      add_trans_mul_l4(m, i, labels, info->shifts->data[2 * k + 1]);
    }
    for (uint32_t k = 0; k < info->goto_count; k++) {
      labels[0] = info->gotos->data[2 * k];
      labels[1] = 1;
      add_trans_mul_l4(m, i, labels, info->gotos->data[2 * k + 1]);
    }
    for (uint32_t k = 0; k < info->reduce_count; k++) {
      labels[0] = info->reduces->data[2 * k];
      labels[1] = info->reduces->data[2 * k + 1] + 2;
      // A reduce has no target of its own. The state points to itself, and lr_parse finds the real
      // next state through the goto of the exposed state.
      add_trans_mul_l4(m, i, labels, i);
    }
  }
  // A builder that is still held elsewhere is left without states and needs build_lr_states before
  // it can give another parser.
  free_states(b);
  p->table = m;
  p->symbols = b->symbols;
  hold_ref(&p->symbols->ref_count, p->symbols->owner);
  p->symbol_count = b->symbol_count;
  p->end_symbol = b->end_symbol;
  p->root_symbol = b->root_symbol;
  p->rule_count = p->rule_count2 = b->rule_count;
  uint32_t n = b->rule_count;
  p->rhs_length = (uint32_t*)p_calloc((size_t)(n + 1) * 4);
  p->lhs = (uint32_t*)p_calloc((size_t)(n + 1) * 4);
  p->callbacks = (lr_action_fn*)p_calloc((size_t)(n + 1) * sizeof(lr_action_fn));
  p->pass = (uint8_t*)p_calloc((size_t)n + 1);
  for (uint32_t r = 0; r < n; r++) {
    p->rhs_length[r] = rhs_len(b, r);
    p->lhs[r] = rule_sym(b, r, 0);
    p->callbacks[r] = (lr_action_fn)get_parr(b->callbacks, r);
    // A rule beyond the end of the pass marks gets the default, passing a value on.
    p->pass[r] = r < b->pass->capacity ? (uint8_t)b->pass->text[r] : 1;
  }
  p->action_names = init_pstr_list_from_stab(n, b->action_names);
  p->final_callback = b->final_callback;
  free_ty_builder(b);
  return p;
}

extern "C" void free_lr_parser(lr_parser* p) {
  if (p == nullptr || p->owner != 0) return;
  if (p->ref_count > 1) {
    p->ref_count--;
    return;
  }
  free_tlex_o(p->lexer);
  free_mul_l4(p->table, 0);
  release_alph(p->symbols);
  p_free(p->rhs_length);
  p_free(p->lhs);
  p_free(p->callbacks);
  p_free(p->pass);
  rm_pstr_list(p->action_names);
  p_free(p);
}

extern "C" lr_parser_ref* init_lr_parser_ref(lr_parser* p) {
  // The new reference takes over the caller's hold on the parser without raising its count;
  // free_lr_parser_ref releases the parser with the last reference.
  lr_parser_ref* r = (lr_parser_ref*)p_calloc(sizeof(lr_parser_ref));
  r->ref_count = 1;
  r->parser = p;
  return r;
}

extern "C" void free_lr_parser_ref(lr_parser_ref* r) {
  if (r == nullptr || r->owner != 0) return;
  if (r->ref_count > 1) {
    r->ref_count--;
    return;
  }
  free_lr_parser(r->parser);
  p_free(r);
}

/* ---- trace ---------------------------------------------------------------------- */

extern "C" void dump_lr_items(vstream* vs, ty_builder* b, uint32_t state) {
  item_set* set = (item_set*)b->states->data[state];
  p_fprintf(vs, "\n\n[[STATE %d]] (%d rules)\n", (int)state, (int)set->count);
  for (uint32_t k = 0; k < set->count; k++) {
    Item it = item_at(set, k);
    p_fprintf(vs, "%s -> ", symbol_name(b, rule_sym(b, it.r, 0)).c_str());
    uint32_t n = rhs_len(b, it.r);
    // Symbols up to the dot come first, then the dot, the rest and the look-ahead after a
    // semicolon, as in "E ->  E  .  +  T  ;$$$".
    for (uint32_t j = 1; j <= it.d; j++) p_fprintf(vs, " %s ", symbol_name(b, rule_sym(b, it.r, j)).c_str());
    p_fputs(" . ", vs);
    for (uint32_t j = it.d + 1; j <= n; j++) p_fprintf(vs, " %s ", symbol_name(b, rule_sym(b, it.r, j)).c_str());
    p_fprintf(vs, " ;%s\n", symbol_name(b, it.t).c_str());
  }
  p_fputs("\n", vs);
}

extern "C" void dump_lr_actions(vstream* vs, ty_builder* b, uint32_t state) {
  lr_state_info* info = (lr_state_info*)b->infos->data[state];
  p_fprintf(vs, "state %d transitions:\n", (int)state);
  if (info->goto_count) {
    p_fprintf(vs, "%d gotos:", (int)info->goto_count);
    for (uint32_t k = 0; k < info->goto_count; k++)
      p_fprintf(vs, "%s -> %d;", symbol_name(b, info->gotos->data[2 * k]).c_str(), (int)info->gotos->data[2 * k + 1]);
    p_fputs("\n", vs);
  }
  if (info->shift_count) {
    p_fprintf(vs, "%d shifts:", (int)info->shift_count);
    for (uint32_t k = 0; k < info->shift_count; k++)
      p_fprintf(vs, "%s -> %d;", symbol_name(b, info->shifts->data[2 * k]).c_str(),
                (int)info->shifts->data[2 * k + 1]);
    p_fputs("\n", vs);
  }
  if (info->reduce_count) {
    p_fprintf(vs, "%d reduce:", (int)info->reduce_count);
    for (uint32_t k = 0; k < info->reduce_count; k++)
      p_fprintf(vs, "%s reduce RULE %d;", symbol_name(b, info->reduces->data[2 * k]).c_str(),
                (int)info->reduces->data[2 * k + 1]);
    p_fputs("\n", vs);
  }
}

/* ---- value stack and parse state --------------------------------------------------- */

// A token record's owner word marks it as lying on the free list (1) or
// being in use (0): the in-use list may name a record again after it was
// recycled and handed out anew, and a record must reach the free list once.
extern "C" value_stack* init_value_stack(void) {
  value_stack* s = (value_stack*)p_calloc(sizeof(value_stack));
  s->numbers = init_iarr(100);
  s->tokens = init_parr(100);
  s->values = init_parr(100);
  s->in_use = init_parr(100);
  s->free_tokens = init_parr(100);
  s->popped = init_parr(10);
  return s;
}

extern "C" void reset_value_stack(value_stack* s) {
  // The three entry arrays are not cleared, because push_value_stack overwrites all three for each
  // entry it uses.
  s->depth = 0;
  for (uint32_t i = 0; i < s->in_use_count; i++) {
    tlex_token* t = (tlex_token*)s->in_use->data[i];
    if (t->owner != 0) continue;
    t->owner = 1;
    set_parr(s->free_tokens, s->free_count++, t);
  }
  s->in_use_count = 0;
  s->popped_count = 0;
}

extern "C" void free_value_stack(value_stack* s) {
  if (s == nullptr) return;
  // Brings the records in use to the free list first, so the loop below frees each record once.
  reset_value_stack(s);
  for (uint32_t i = 0; i < s->free_count; i++) free_tlex_token((tlex_token*)s->free_tokens->data[i]);
  rm_iarr(s->numbers);
  rm_parr(s->tokens);
  rm_parr(s->values);
  rm_parr(s->in_use);
  rm_parr(s->free_tokens);
  rm_parr(s->popped);
  p_free(s);
}

// A parse stacks states and symbols alternately: state, symbol, state and so on, with 2n + 1
// entries for n symbols. State entries carry neither token nor value. When both a token and a
// value are given, the token is taken.
extern "C" void push_value_stack(value_stack* s, uint32_t number, const tlex_token* token, void* value) {
  uint32_t e = s->depth++;
  set_iarr(s->numbers, e, number);
  set_parr(s->tokens, e, nullptr);
  set_parr(s->values, e, nullptr);
  if (token != nullptr) {
    tlex_token* t = s->free_count > 0 ? (tlex_token*)s->free_tokens->data[--s->free_count] : init_tlex_token();
    t->owner = 0;
    set_parr(s->in_use, s->in_use_count++, t);
    // The entry needs its own copy, since lr_parse reads the next token into the same record.
    copy_tlex_token(t, token);
    s->tokens->data[e] = t;
  } else if (value != nullptr) {
    s->values->data[e] = value;
  }
}

extern "C" uint32_t pop_value_stack(parr* children, uint32_t n, value_stack* s) {
  s->popped_count = 0;
  // Popping n symbols removes 2n entries and must leave at least the state below them. With depth
  // 5 and n = 2, base is 0, the symbols are entries 1 and 3, and the depth drops to 1.
  if (s->depth <= 2 * n) return 0;
  uint32_t base = s->depth - 2 * n - 1;
  for (uint32_t k = 0; k < n; k++) {
    uint32_t e = base + 1 + 2 * k;
    void* v = s->tokens->data[e] != nullptr ? s->tokens->data[e] : s->values->data[e];
    // The records are just noted here, because children still points to them while the action
    // runs; recycle_popped_value_stack returns them afterwards.
    if (s->tokens->data[e] != nullptr) set_parr(s->popped, s->popped_count++, s->tokens->data[e]);
    set_parr(children, k, v);
  }
  // A null entry after the last child ends the list for the actions.
  set_parr(children, n, nullptr);
  s->depth -= 2 * n;
  return 1;
}

// A record that became the value of the reduction is kept. It goes back on the stack as a value
// and not as a token, so later pops do not list it, and reset_value_stack is what recycles it.
extern "C" void recycle_popped_value_stack(value_stack* s, const void* keep) {
  for (uint32_t i = 0; i < s->popped_count; i++) {
    tlex_token* t = (tlex_token*)s->popped->data[i];
    if (t == keep || t->owner != 0) continue;
    t->owner = 1;
    set_parr(s->free_tokens, s->free_count++, t);
  }
  s->popped_count = 0;
}

extern "C" uint32_t top_state_value_stack(const value_stack* s) {
  return s->depth == 0 ? P_NONE : s->numbers->data[s->depth - 1];
}

extern "C" parse_state_o* init_parse_state_o(void) {
  parse_state_o* s = (parse_state_o*)p_calloc(sizeof(parse_state_o));
  s->stack = init_value_stack();
  s->children = init_parr(100);
  s->message = init_dstr(100);
  return s;
}

extern "C" void free_parse_state_o(parse_state_o* s) {
  if (s == nullptr || s->owner != 0) return;
  if (s->ref_count > 1) {
    s->ref_count--;
    return;
  }
  free_value_stack(s->stack);
  rm_parr(s->children);
  rm_dstr(s->message);
  p_free(s);
  // The abort message belongs to the process and not to this state, so the last release of any
  // parse state drops it; the next lr_parse makes a new one.
  rm_dstr(lr_abort_message);
  lr_abort_message = nullptr;
  lr_abort_flag = 0;
}

/* ---- parsing ------------------------------------------------------------------------ */

extern "C" uint32_t lr_parse(void* context, const char* text, lr_parser* parser, parse_state_o* state) {
  value_stack* stack = state->stack;
  reset_value_stack(stack);
  set_dstr(state->message, "");
  lr_abort_flag = 0;
  if (lr_abort_message == nullptr) lr_abort_message = init_dstr(100);
  set_dstr(lr_abort_message, "");
  state->status = 0;
  tlex_token* tok = init_tlex_token();
  start_tlex_token(tok, text);
  uint32_t result = 0;
  // Error messages quote the input from here, so the token that could not be used is still part of
  // the text shown.
  const char* shifted_end = text;  // after the last shifted token
  const MUL_L4* table = parser->table;
  auto fail = [&](uint32_t status, const char* prefix, const char* rest) {
    state->status = status;
    set_dstr(state->message, prefix);
    cat_dstr(state->message, rest);
  };
  auto aborted = [&]() {
    if (!lr_abort_flag) return false;
    state->status = 2;
    set_dstr(state->message, lr_abort_message->text);
    return true;
  };
  // Failure to get a first token gives status 1 with the whole text as message, without the test
  // for the end of the text that follows later tokens.
  if (!next_tlex_token(tok, parser->lexer)) {
    fail(1, "", text);
    free_tlex_token(tok);
    return 0;
  }
  push_value_stack(stack, 0, nullptr, nullptr);
  uint32_t symbol = tok->type;
  for (;;) {
    if (symbol == P_NONE) break;
    uint32_t top = top_state_value_stack(stack);
    const mul_l4_trans* t = find_action(table, top, symbol);
    if (t == nullptr) {
      // Acceptance is considered just when the end marker has no transition, so a reduce on the
      // end marker comes first even in an accepting state.
      if (symbol == parser->end_symbol && top < table->nb_states && table->states[top]->type == 5) {
        result = 1;
        // The one symbol left is the root, and its value is handed over as children[0]. An abort
        // raised by this last callback still turns the result into 0.
        if (parser->final_callback != nullptr && pop_value_stack(state->children, 1, stack)) {
          parser->final_callback(context, state->children->data);
          if (aborted()) result = 0;
        }
      } else {
        fail(2, symbol == parser->end_symbol ? kNoTerminalRule : kNoRule, shifted_end);
      }
      break;
    }
    uint32_t action = t->labels[1];
    uint32_t target = MUL_L4_TARGET(table, t);
    if (action == 0) {
      push_value_stack(stack, symbol, tok, nullptr);
      push_value_stack(stack, target, nullptr, nullptr);
      // Must be saved before the next call, which moves the position on.
      shifted_end = tok->position;
      if (next_tlex_token(tok, parser->lexer)) {
        symbol = tok->type;
      } else if (*tok->position != 0) {
        fail(1, "", shifted_end);
        break;
      } else {
        symbol = parser->end_symbol;
      }
      continue;
    }
    if (action == 1) {  // a goto on a terminal: no grammar has one
      fail(2, kNoRule, shifted_end);
      break;
    }
    // Undoes the shift of 2 applied when the table was built. The look-ahead is not consumed, so
    // the loop tries the same symbol again after the reduction.
    uint32_t rule = action - 2;
    if (rule >= parser->rule_count || !pop_value_stack(state->children, parser->rhs_length[rule], stack)) {
      fail(2, kNoRule, shifted_end);
      break;
    }
    void** children = state->children->data;
    void* value = nullptr;
    if (parser->pass[rule]) {
      // Takes the first child that is not null. Tokens count as children, so a passing rule E -> (
      // E ) yields the token of the opening bracket and not the inner value.
      for (uint32_t k = 0; k < parser->rhs_length[rule] && value == nullptr; k++) value = children[k];
    } else if (parser->callbacks[rule] != nullptr) {
      value = parser->callbacks[rule](context, children);
    }
    if (aborted()) break;
    // The actions copy what they need of a token: the records go back to
    // the free list, so a long text does not keep one record per token.
    recycle_popped_value_stack(stack, value);
    // The pop uncovered the state that was on top before the right side began; its goto on the
    // left side gives the state to continue in.
    uint32_t exposed = top_state_value_stack(stack);
    const mul_l4_trans* g = find_action(table, exposed, parser->lhs[rule]);
    if (g == nullptr) {
      p_report(0, "Missing LRI state transition\n");
      state->status = 2;
      break;
    }
    // Symbol first, then state, which keeps the alternation that pop_value_stack relies on.
    push_value_stack(stack, parser->lhs[rule], nullptr, value);
    push_value_stack(stack, MUL_L4_TARGET(table, g), nullptr, nullptr);
  }
  free_tlex_token(tok);
  return result;
}
