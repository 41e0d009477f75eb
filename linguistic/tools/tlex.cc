/*
** The table-driven lexer: numbered lexer states, each a deterministic byte
** automaton whose final states name a rule (next state, token type, output
** text). A token is the longest match of at least one byte in the current
** state's automaton; tokens of the ignore type are skipped. The builder
** takes literal texts, byte classes, regular expressions and hand-made
** automata and freezes them into minimized compressed automata. Tested by
** rule_compilers_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <string>

#include "fsobject_unify.h"
#include "p_error.h"
#include "rule_compilers.h"
#include "stream_left.h"
#include "tokenizer_o.h"

namespace {

// read_tlex_o refuses a stream with any other number, so a change to the layout that write_tlex_o
// produces must change this value too.
const uint32_t kTlexVersion = 1;

// Gives back one reference. Counts of 0 and 1 both mean the last holder, and an automaton marked
// keep is left alone.
void release_atl13(AT_L13* a) {
  if (a == nullptr || a->keep != 0) return;
  if (a->ref_count < 2) free_atl13(a);
  else a->ref_count--;
}

// NULL for a number not yet created, which the rule-adding functions take as a request to do
// nothing.
tlex_builder_state* builder_state(TLEX_BUILDER* b, uint32_t id) {
  return id < b->state_count ? (tlex_builder_state*)get_parr(b->states, id) : nullptr;
}

// The target of state s on byte c in a byte automaton, or 100000000.
uint32_t atl13_step(const AT_L13* a, uint32_t s, uint32_t c) {
  // The list is searched in order, so the cost grows with the number of transitions leaving s.
  for (atl13_trans* t = a->states[s]->first; t != nullptr; t = t->next)
    if (ATL13_LABEL(t) == c) return ATL13_TARGET(t);
  return P_NONE;
}

// One lexer state's automaton walked byte by byte: directly over the
// compressed table, or through the iterator slots for any other class.
struct Walker {
  FSOBJECT* f;
  AT_DIR_13* d;
  void* it;
  explicit Walker(FSOBJECT* fso) : f(fso), d(nullptr), it(nullptr) {
    // Exactly one of d and it is used: a compressed table needs no iterator, and a null d sends
    // type and step through the class's slots.
    if (f->type_id == T_AT_DIR_13) d = (AT_DIR_13*)f->storage;
    else it = f->getTransX(f);
  }
  ~Walker() {
    // The iterator belongs to this walker, and next_tlex_token makes a new walker for each token,
    // so it has to go back here.
    if (it != nullptr) f->freeTransX(f, it);
  }
  // The rule number of a final state, or 0. The compressed table keeps it as the target of an
  // extra transition labelled final_mark, so finality is read like a step.
  uint32_t type(uint32_t s) const {
    if (d == nullptr) return f->stateType(f, s);
    uint64_t i = (uint64_t)s + d->final_mark;
    return i < d->table_size && d->checks[i] == d->final_mark ? at_dir_13_target(d, (uint32_t)i) : 0;
  }
  // Cell s + c belongs to state s only if its check equals c. State 40 on byte 97 looks at cell
  // 137 and follows it only when checks[137] is 97; otherwise the cell is empty or another
  // state's.
  uint32_t step(uint32_t s, uint32_t c) const {
    if (d == nullptr) {
      void* x = f->firstLabelTransX(f, it, s, c, 0);
      return x == nullptr ? P_NONE : f->targetX(f, x);
    }
    // These two labels are bookkeeping, not text. Without this test a byte equal to final_mark
    // would return a rule number as if it were a state.
    if (c == d->empty_mark || c == d->final_mark) return P_NONE;
    // The sum is taken in 64 bits so that a large state number cannot wrap round and pass the
    // bounds test.
    uint64_t i = (uint64_t)s + c;
    if (i >= d->table_size || d->checks[i] != c) return P_NONE;
    return at_dir_13_target(d, (uint32_t)i);
  }
};

// The automaton may be null, either because compression gave nothing or because the holder was
// never filled.
void release_holder(tlex_holder* h) {
  if (h == nullptr) return;
  if (h->fso != nullptr) h->fso->release(h->fso, 0);
  p_free(h);
}

}  // namespace

/* ---- the builder ------------------------------------------------------------ */

extern "C" TLEX_BUILDER* init_tlex_builder(void) {
  TLEX_BUILDER* b = (TLEX_BUILDER*)p_calloc(sizeof(TLEX_BUILDER));
  sdic* d = init_sdic(100, 0);
  add_sdic_table(d);
  b->types = init_alph_o_sdic(d);
  // The builder's own reference, given back through the release slot in free_tlex_builder. A
  // frozen lexer takes another one.
  b->types->ref_count++;
  b->types->ops.getNum(b->types, "__DEFAULT");
  b->text_type = b->types->ops.getNum(b->types, "__text");
  b->values = init_iarr(10);
  b->rules = init_lset(100, 400);
  b->next_state = init_iarr(100);
  b->token_type = init_iarr(100);
  b->output_id = init_iarr(100);
  b->outputs = init_sdic(367, 0);
  // Output 0 stands for no output: its text is empty, and get_tlex_rule uses it when no output is
  // given. Real outputs are therefore numbered from 1.
  add_sdic(b->outputs, "NO_OUTPUT", 0);
  b->output_texts = init_stab(10, 100);
  set_stab(b->output_texts, 0, "");
  b->next_output = 1;
  b->states = init_parr(10);
  return b;
}

// A new builder has a count of 0, so without further references the first call frees it. A builder
// with an owner is left to that owner.
extern "C" void free_tlex_builder(TLEX_BUILDER* b) {
  if (b == nullptr || b->owner != 0) return;
  if (b->ref_count > 1) {
    b->ref_count--;
    return;
  }
  rm_iarr(b->values);
  rm_lset(b->rules);
  rm_iarr(b->next_state);
  rm_iarr(b->token_type);
  rm_iarr(b->output_id);
  rm_sdic(b->outputs);
  rm_stab(b->output_texts);
  for (uint32_t i = 0; i < b->state_count; i++) {
    tlex_builder_state* s = builder_state(b, i);
    if (s == nullptr) continue;
    release_atl13(s->aut);
    p_free(s);
  }
  rm_parr(b->states);
  b->types->ops.release(b->types, 0);
  p_free(b);
}

extern "C" uint32_t tlex_type_num(TLEX_BUILDER* b, const char* name) { return b->types->ops.getNum(b->types, name); }

// Links a type's alphabet number to the value reported in tokens. The first call also makes the
// frozen lexer carry a value table. The names __text and __ignore additionally select the type of
// class rules and the type to be skipped.
extern "C" void set_tlex_type(TLEX_BUILDER* b, const char* name, uint32_t value) {
  uint32_t type = tlex_type_num(b, name);
  set_iarr(b->values, type, value);
  b->values_declared = 1;
  if (strcmp(name, "__text") == 0) b->text_type = type;
  if (strcmp(name, "__ignore") == 0) b->ignore_type = type;
}

// Turns next state, type and output into one number that an automaton can store as a state type.
// Output texts are looked up first, so equal texts share one id.
extern "C" uint32_t get_tlex_rule(TLEX_BUILDER* b, uint32_t next_state, uint32_t type, const char* output) {
  uint32_t out = 0;
  if (output != nullptr) {
    out = find_sdic(output, b->outputs);
    if (out == P_NONE) {
      out = b->next_output++;
      add_sdic(b->outputs, output, out);
      set_stab(b->output_texts, out, output);
    }
  }
  uint32_t triple[4] = {next_state, type, out, P_SEQ_END};
  // State type 0 means not final, so rule numbers start at 1: index 0 in the set becomes rule 1.
  uint32_t rule = add_lset(b->rules, triple) + 1;
  set_iarr(b->next_state, rule, next_state);
  set_iarr(b->token_type, rule, type);
  set_iarr(b->output_id, rule, out);
  // A maximum rather than a counter, so a lower number coming back changes nothing. The frozen
  // lexer sizes its rule arrays from it.
  if (rule > b->rule_count) b->rule_count = rule;
  return rule;
}

// The new state gets the number state_count whatever id is, so ids must be passed in rising order
// without gaps, as add_tlex_file_rule does.
extern "C" void add_tlex_builder_state(TLEX_BUILDER* b, uint32_t id) {
  if (id < b->state_count) {
    p_reportf(0, "TLEX_BUILDER_STATE already exists (id = %u)\n", id);
    return;  // the old state stays
  }
  tlex_builder_state* s = (tlex_builder_state*)p_calloc(sizeof(tlex_builder_state));
  s->ref_count = 1;
  s->aut = init_atl13(100);
  // Every walk begins at state 0, so it has to exist before a rule is added.
  add_state_atl13(s->aut);
  set_parr(b->states, b->state_count, s);
  b->state_count++;
}

// Follows the existing path as far as it goes and adds states for the rest. On a fresh automaton,
// "ab" creates states 1 and 2; "ac" then reuses 1 and adds 3. An empty text is ignored, since a
// token has at least one byte.
extern "C" void add_tlex_text_rule(TLEX_BUILDER* b, uint32_t state, const char* text, uint32_t rule) {
  tlex_builder_state* s = builder_state(b, state);
  if (s == nullptr || text[0] == 0) return;
  AT_L13* a = s->aut;
  const unsigned char* k = (const unsigned char*)text;
  uint32_t cur = 0;
  for (size_t i = 0; k[i] != 0; i++) {
    uint32_t next = atl13_step(a, cur, k[i]);
    if (next == P_NONE) {
      // The number is taken before the state is added, because the old count is the index the new
      // state receives.
      next = a->nb_states;
      add_state_atl13(a);
      add_trans_atl13(a, cur, k[i], next);
    }
    cur = next;
  }
  // A text can end in only one rule. On a conflict the earlier rule stays; adding the same rule
  // again is harmless.
  uint32_t old = a->states[cur]->type;
  if (old != 0 && old != rule) {
    p_reportf(0,
              "The automaton contains a path labeled \"%s\", associated with a terminal state of type %d, which is "
              "incompatible with the new one (%d).\n",
              text, (int)old, (int)rule);
    return;
  }
  a->states[cur]->type = rule;
  // tlex_builder_to_tlex_o sets this flag right after minimizing, so it must not stay set once the
  // automaton has been changed.
  FSO_FLAG(a->props, 9) = 0;
}

// All bytes of the class share one rule that returns to state 0 with the text type. The caller
// supplies table, which must have room for 256 entries.
extern "C" void add_tlex_class_rule(TLEX_BUILDER* b, uint32_t state, const char* class_text, uint8_t* table) {
  uint32_t rule = get_tlex_rule(b, 0, b->text_type, nullptr);
  parse_charset_expr(table, class_text);
  char one[2] = {0, 0};
  // Starts at 1 because byte 0 ends a text and cannot be part of a token.
  for (int c = 1; c < 256; c++) {
    if (!table[c]) continue;
    one[0] = (char)c;
    add_tlex_text_rule(b, state, one, rule);
  }
}

// Compiles the expression, marks its final states with the rule and merges it into the state's
// automaton. The rule is registered first, so a failing expression still uses up a rule number.
extern "C" void add_tlex_regex_rule(TLEX_BUILDER* b, uint32_t state, const char* expression, uint32_t next_state,
                                    const char* type_name, regex_compiler* compiler) {
  uint32_t rule = get_tlex_rule(b, next_state, tlex_type_num(b, type_name), nullptr);
  tlex_builder_state* s = builder_state(b, state);
  if (s == nullptr) return;
  AT_L13* r = compile_regex_atl13(expression, compiler);
  if (r == nullptr) {
    b->failed = 1;  // the state stays as it was; compile_tlex_text fails
    return;
  }
  // The compiler's own final types only say that the expression matched; next_tlex_token needs the
  // rule number there.
  for (uint32_t q = 0; q < r->nb_states; q++)
    if (r->states[q]->type != 0) r->states[q]->type = rule;
  AT_L13* a = s->aut;
  // A state that has only its empty start state gains nothing from a union, so the compiled
  // automaton takes its place directly and r's reference passes to the state.
  bool bare = a->nb_states <= 1 && (a->nb_states == 0 || (a->states[0]->first == nullptr && a->states[0]->type == 0));
  if (bare) {
    release_atl13(a);
    s->aut = r;
    return;
  }
  FSOBJECT* fa = atl13_to_fso(a);
  FSOBJECT* fr = atl13_to_fso(r);
  FSOBJECT* u = unify_fso(fa, fr);
  free_fso(&fa);
  free_fso(&fr);
  if (u != nullptr && u->type_id == T_AT_L13) {
    // The union's automaton is taken out of its wrapper before the wrapper goes, and the old
    // automaton is released only after the state points to the new one.
    AT_L13* ua = (AT_L13*)u->storage;
    free_fso(&u);
    s->aut = ua;
    release_atl13(a);
  } else if (u != nullptr) {
    u->release(u, 0);
  }
  release_atl13(r);
}

// Freezes the builder into a lexer that outlives it: automata are compressed, rules and outputs
// are copied into flat arrays, and the alphabet is shared by reference. The builder's automata are
// minimized in place.
extern "C" tlex_o* tlex_builder_to_tlex_o(TLEX_BUILDER* b) {
  tlex_o* l = (tlex_o*)p_calloc(sizeof(tlex_o));
  if (b->values_declared) {
    l->type_count = b->types->ops.nbSymbols(b->types);
    l->type_values = (uint32_t*)p_calloc((size_t)(l->type_count + 1) * 4);
    // Types that lie beyond the filled array, because no value was set for them, get 0.
    for (uint32_t i = 0; i < l->type_count; i++)
      l->type_values[i] = i < b->values->capacity ? b->values->data[i] : 0;
  }
  l->state_count = b->state_count;
  l->states = (tlex_holder**)p_calloc((size_t)(b->state_count + 1) * sizeof(tlex_holder*));
  for (uint32_t i = 0; i < b->state_count; i++) {
    tlex_builder_state* s = builder_state(b, i);
    AT_L13* a = s->aut;
    minimize_atl13(a, 1, nullptr, nullptr);
    FSO_FLAG(a->props, 9) = 1;
    FSO_FLAG(a->props, 6) = 3;
    AT_DIR_13* d = atl13_to_at_dir_13(a, 0, 0);
    tlex_holder* h = (tlex_holder*)p_calloc(sizeof(tlex_holder));
    h->ref_count = 1;
    h->fso = d != nullptr ? at_dir_13_to_fso(d) : nullptr;
    // The holder's reference, returned by release_holder.
    if (h->fso != nullptr && h->fso->keep == 0) h->fso->ref_count++;
    l->states[i] = h;
  }
  l->output_count = b->next_output;
  l->output_offsets = (uint32_t*)p_calloc((size_t)l->output_count * 4);
  // Texts lie end to end, each with its zero byte, and are found by offset. Outputs "", "ab" and
  // "c" give offsets 0, 1 and 4 and a pool of 6 bytes.
  std::string pool;
  for (uint32_t i = 0; i < l->output_count; i++) {
    l->output_offsets[i] = (uint32_t)pool.size();
    pool += get_stab(nullptr, b->output_texts, i);
    pool.push_back(0);
  }
  l->pool_size = (uint32_t)pool.size();
  l->pool = (char*)p_alloc(l->pool_size + 1);
  memcpy(l->pool, pool.data(), l->pool_size);
  l->types = b->types;
  if (l->types->owner == 0) l->types->ref_count++;
  l->text_type = b->text_type;
  l->ignore_type = b->ignore_type;
  // Slot 0 stays unused so that a rule number serves directly as an index.
  l->rule_slots = b->rule_count + 1;
  l->next_state = (uint32_t*)p_calloc((size_t)l->rule_slots * 4);
  l->token_type = (uint32_t*)p_calloc((size_t)l->rule_slots * 4);
  l->output_id = (uint32_t*)p_calloc((size_t)l->rule_slots * 4);
  for (uint32_t r = 1; r < l->rule_slots; r++) {
    l->next_state[r] = b->next_state->data[r];
    l->token_type[r] = b->token_type->data[r];
    l->output_id[r] = b->output_id->data[r];
  }
  return l;
}

// read_tlex_o also calls this on a half-read lexer. That works because unread fields are still
// zero and state_count covers only the holders already stored.
extern "C" void free_tlex_o(tlex_o* l) {
  if (l == nullptr || l->owner != 0) return;
  if (l->ref_count > 1) {
    l->ref_count--;
    return;
  }
  if (l->types != nullptr) l->types->ops.release(l->types, 0);
  for (uint32_t i = 0; i < l->state_count; i++) release_holder(l->states[i]);
  p_free(l->states);
  p_free(l->type_values);
  p_free(l->next_state);
  p_free(l->token_type);
  p_free(l->output_id);
  p_free(l->output_offsets);
  p_free(l->pool);
  p_free(l);
}

/* ---- tokens ------------------------------------------------------------------ */

extern "C" tlex_token* init_tlex_token(void) {
  tlex_token* t = (tlex_token*)p_calloc(sizeof(tlex_token));
  t->text = init_dstr(100);
  t->output = init_dstr(100);
  return t;
}

extern "C" void free_tlex_token(tlex_token* t) {
  if (t == nullptr) return;
  rm_dstr(t->text);
  rm_dstr(t->output);
  p_free(t);
}

// Copies the result of a token, with its strings duplicated. The scan position and lexer state are
// not copied, so the target cannot continue the source's scan.
extern "C" void copy_tlex_token(tlex_token* to, const tlex_token* from) {
  to->type = from->type;
  to->value = from->value;
  to->start = from->start;
  to->end = from->end;
  to->length = from->length;
  to->flag = from->flag;
  setb_dstr(to->text, from->text->text, (uint32_t)from->text->length);
  setb_dstr(to->output, from->output->text, (uint32_t)from->output->length);
  to->flag2 = from->flag2;
}

// The text is not copied, so it must stay in place and unchanged until the scan is over. Lexing
// starts in state 0.
extern "C" void start_tlex_token(tlex_token* t, const char* text) {
  t->input = text;
  t->position = text;
  t->offset = 0;
  t->lex_state = 0;
}

// Returns 1 with the next token, or 0 when the text is used up, nothing matches or the lexer state
// has no automaton. After 0, position shows which: it points at the zero byte at the end of the
// text, or at the byte where no token begins.
extern "C" uint32_t next_tlex_token(tlex_token* t, const tlex_o* l) {
  t->flag = 0;
  for (;;) {
    t->start = t->offset;
    if (t->lex_state >= l->state_count || l->states[t->lex_state]->fso == nullptr) return 0;
    Walker w(l->states[t->lex_state]->fso);
    const unsigned char* p = (const unsigned char*)t->position;
    uint32_t s = 0, rule = 0, length = 0;
    // Runs on past each match and remembers the last one. With rules for "a" and "abc", the text
    // "abd" yields "a": the walk dies at d, and b is read again for the next token.
    for (uint32_t i = 0; p[i] != 0; i++) {
      s = w.step(s, p[i]);
      if (s == P_NONE) break;
      uint32_t type = w.type(s);
      if (type != 0) {
        rule = type;
        length = i + 1;
      }
    }
    // The upper bound protects the rule arrays when a lexer read from a stream holds a rule number
    // they do not cover.
    if (rule == 0 || rule >= l->rule_slots) return 0;
    // The end is inclusive: a token of 3 bytes starting at 5 ends at 7.
    t->end = t->start + length - 1;
    t->length = length;
    t->offset += length;
    t->position += length;
    // Set before the ignore test, so a skipped token can still switch the lexer state.
    t->lex_state = l->next_state[rule];
    uint32_t type = l->token_type[rule];
    // An ignore type of 0 means none was declared; without the second test, tokens of type 0 would
    // be dropped.
    if (type == l->ignore_type && l->ignore_type != 0) continue;
    setb_dstr(t->text, (const char*)p, length);
    uint32_t out = l->output_id[rule];
    set_dstr(t->output, out < l->output_count ? l->pool + l->output_offsets[out] : "");
    t->type = type;
    // Without a value for the type, the field keeps what it held before the call.
    if (l->type_values != nullptr && type < l->type_count) t->value = l->type_values[type];
    return 1;
  }
}

/* ---- the lexer-rule language's items -------------------------------------------- */

extern "C" void add_tlex_file_rule(tlex_file_context* c, const tlex_token* start, const tlex_token* pattern,
                                   const tlex_token* type, const tlex_token* end, uint32_t kind) {
  if (start == nullptr || pattern == nullptr || type == nullptr || end == nullptr) return;
  if (start->value != 3 || end->value != 4) return;
  uint32_t from = (uint32_t)strtoul(start->text->text, nullptr, 10);
  uint32_t to = (uint32_t)strtoul(end->text->text, nullptr, 10);
  // A state number beyond what a text can sensibly ask for is refused.
  if (from >= 65536 || to >= 65536) {
    c->builder->failed = 1;
    return;
  }
  TLEX_BUILDER* b = c->builder;
  // Both states are created, with all those below them, because a rule leading to a state that
  // does not exist would end the scan there.
  uint32_t top = from > to ? from : to;
  while (b->state_count <= top) add_tlex_builder_state(b, b->state_count);
  const char* name = type->text->text;
  // Values follow the order in which type names first appear: the first is 0, the next 1. Later
  // uses of a name keep its value.
  if (find_sdic(name, c->type_names) == P_NONE) {
    add_sdic(c->type_names, name, c->next_type);
    set_tlex_type(b, name, c->next_type);
    c->next_type++;
  }
  if (kind == 5) {
    add_tlex_regex_rule(b, from, pattern->text->text, to, name, c->compiler);
    return;
  }
  // A text item: backslash pairs unescaped.
  const char* s = pattern->text->text;
  // Unescaping never lengthens the text, so this capacity also covers the closing zero byte.
  dstr* text = init_dstr((uint32_t)pattern->text->length + 1);
  for (size_t i = 0; s[i] != 0; i++) {
    if (s[i] == '\\') {
      if (s[i + 1] == 0) break;
      if (s[i + 1] == '\\' || s[i + 1] == '"') {
        setc_dstr(text, text->length, s[i + 1]);
        text->length++;
        i++;
        continue;
      }
    }
    setc_dstr(text, text->length, s[i]);
    text->length++;
  }
  text->text[text->length] = 0;
  uint32_t rule = get_tlex_rule(b, to, tlex_type_num(b, name), nullptr);
  add_tlex_text_rule(b, from, text->text, rule);
  rm_dstr(text);
}

// Parses the rule text, filling a builder through the context record, and freezes it if every rule
// was usable. On failure it returns NULL and leaves the status and message in the compiler's
// state.
extern "C" tlex_o* compile_tlex_text(const char* text, regex_compiler* compiler) {
  init_rule_compilers();
  rule_compilers* rc = the_rule_compilers;
  // Built on first use and kept in the shared record for later calls.
  if (rc->lex_file_parser == nullptr) rc->lex_file_parser = init_lex_file_grammar(compiler);
  tlex_file_context* c = (tlex_file_context*)p_calloc(sizeof(tlex_file_context));
  c->builder = init_tlex_builder();
  c->compiler = compiler;
  c->type_names = init_sdic(251, 0);
  tlex_o* result = nullptr;
  // The items' expressions are parsed with the compiler's own parse state
  // while this parse is under way, so this one runs on a state of its own
  // whose outcome is handed to the compiler's afterwards.
  parse_state_o* state = init_parse_state_o();
  uint32_t ok = rc->lex_file_parser != nullptr && lr_parse(c, text, rc->lex_file_parser->parser, state);
  if (!ok) {
    compiler->state->status = rc->lex_file_parser != nullptr ? state->status : 2;
    set_dstr(compiler->state->message, state->message->text);
  } else if (c->builder->failed) {
    ok = 0;  // the compiler's state holds why
    // A refused expression may already have left its own status and message, which are kept. A
    // refused state number sets only the failed flag, so it gets this general message.
    if (compiler->state->status == 0) {
      compiler->state->status = 2;
      set_dstr(compiler->state->message, "A lexer rule cannot be used\n");
    }
  }
  free_value_stack(state->stack);
  rm_parr(state->children);
  rm_dstr(state->message);
  p_free(state);
  // Must come before the builder is freed, since freezing reads its states, rules and outputs.
  if (ok) result = tlex_builder_to_tlex_o(c->builder);
  free_tlex_builder(c->builder);
  rm_sdic(c->type_names);
  p_free(c);
  release_rule_compilers();
  return result;
}

/* ---- file form -------------------------------------------------------------------- */

extern "C" void write_tlex_o(vstream* vs, tlex_o* l) {
  write_u32_fs(vs, TLEX_TAG);
  write_u32_fs(vs, kTlexVersion);
  uint32_t number;
  // A lexer shared by several objects is written in full once; later occurrences hold only its
  // number.
  if (find_cookie_fs(vs, l, &number)) {
    write_cookie_ref_fs(vs, number);  // u32 0, the number
    return;
  }
  write_cookie_def_fs(vs, add_cookie_fs(vs, l));  // u32 1, the number
  if (l->types != nullptr) {
    write_u32_fs(vs, 1);
    write_alph_o(vs, l->types);
  } else {
    write_u32_fs(vs, 0);
  }
  write_u32_fs(vs, l->type_count);
  for (uint32_t i = 0; i < l->type_count; i++) write_u32_fs(vs, l->type_values[i]);
  write_u32_fs(vs, l->text_type);
  write_u32_fs(vs, l->ignore_type);
  write_u32_fs(vs, l->state_count);
  for (uint32_t i = 0; i < l->state_count; i++) {
    FSOBJECT* f = l->states[i]->fso;
    f->write(f, vs);
  }
  write_u32_fs(vs, l->rule_slots);
  for (uint32_t r = 0; r < l->rule_slots; r++) write_u32_fs(vs, l->next_state[r]);
  for (uint32_t r = 0; r < l->rule_slots; r++) write_u32_fs(vs, l->token_type[r]);
  for (uint32_t r = 0; r < l->rule_slots; r++) write_u32_fs(vs, l->output_id[r]);
  write_u32_fs(vs, l->output_count);
  for (uint32_t i = 0; i < l->output_count; i++) write_u32_fs(vs, l->output_offsets[i]);
  write_u32_fs(vs, l->pool_size);
  // Each pool byte takes a full u32, which is why the reader counts 4 stream bytes per pool byte.
  for (uint32_t i = 0; i < l->pool_size; i++) write_u32_fs(vs, (uint8_t)l->pool[i]);
}

// Reads the fields in exactly the order write_tlex_o emits them. Any failure in the body sets bad,
// which skips the remaining sections and ends in a single cleanup.
extern "C" tlex_o* read_tlex_o(vstream* vs) {
  if (read_u32_fs(vs) != TLEX_TAG) {
    p_report(0, "Incorrect file type\n");
    return nullptr;
  }
  if (read_u32_fs(vs) != kTlexVersion) {
    p_report(0, "Unknown version\n");
    return nullptr;
  }
  uint32_t is_def = read_u32_fs(vs);
  uint32_t number = read_u32_fs(vs);
  // A back reference returns the object read earlier, without taking a new reference for the
  // caller.
  if (is_def == 0) return (tlex_o*)get_cookie_obj_fs(number, vs);
  tlex_o* l = (tlex_o*)p_calloc(sizeof(tlex_o));
  // Registered before the body is read, matching the writer, which assigns the number before it
  // writes the body.
  set_cookie_obj_fs(number, l, vs);
  bool bad = false;
  if (read_u32_fs(vs) == 1) {
    l->types = read_alph_o(vs);
    if (l->types == nullptr) bad = true;
    else if (l->types->owner == 0) l->types->ref_count++;
  }
  // Allocates before reading, so n must first have passed stream_holds; otherwise a damaged count
  // could ask for a huge block.
  auto read_array = [&](uint32_t n) {
    uint32_t* a = (uint32_t*)p_calloc((size_t)(n + 1) * 4);
    for (uint32_t i = 0; i < n; i++) a[i] = read_u32_fs(vs);
    return a;
  };
  if (!bad) {
    l->type_count = read_u32_fs(vs);
    if (!stream_holds(vs, l->type_count, 4)) bad = true;
    else if (l->type_count != 0) l->type_values = read_array(l->type_count);
  }
  if (!bad) {
    l->text_type = read_u32_fs(vs);
    l->ignore_type = read_u32_fs(vs);
    uint32_t n = read_u32_fs(vs);
    if (!stream_holds(vs, n, 8)) bad = true;
    else {
      l->states = (tlex_holder**)p_calloc((size_t)(n + 1) * sizeof(tlex_holder*));
      for (uint32_t i = 0; i < n && !bad; i++) {
        FSOBJECT* f = read_fso(vs);
        if (f == nullptr) {
          bad = true;
          break;
        }
        tlex_holder* h = (tlex_holder*)p_calloc(sizeof(tlex_holder));
        h->ref_count = 1;
        h->fso = f;
        if (f->keep == 0) f->ref_count++;
        // Raised only once the holder is complete, so that cleanup after a later failure sees no
        // empty slot.
        l->states[l->state_count++] = h;
      }
    }
  }
  if (!bad) {
    l->rule_slots = read_u32_fs(vs);
    // Three arrays follow with 4 bytes per slot each, hence 12.
    if (!stream_holds(vs, l->rule_slots, 12)) bad = true;
    else {
      l->next_state = read_array(l->rule_slots);
      l->token_type = read_array(l->rule_slots);
      l->output_id = read_array(l->rule_slots);
    }
  }
  if (!bad) {
    l->output_count = read_u32_fs(vs);
    if (!stream_holds(vs, l->output_count, 4)) bad = true;
    else l->output_offsets = read_array(l->output_count);
  }
  if (!bad) {
    l->pool_size = read_u32_fs(vs);
    if (!stream_holds(vs, l->pool_size, 4)) bad = true;
    else {
      // The extra byte stays zero, so even a pool without a final zero byte ends its last text.
      l->pool = (char*)p_calloc((size_t)l->pool_size + 1);
      for (uint32_t i = 0; i < l->pool_size; i++) l->pool[i] = (char)(read_u32_fs(vs) & 0xFF);
      // An offset outside the pool is moved to that extra zero byte and reads as an empty text.
      for (uint32_t i = 0; i < l->output_count; i++)
        if (l->output_offsets[i] >= l->pool_size) l->output_offsets[i] = l->pool_size;
    }
  }
  if (bad) {
    p_report(0, "Incorrect file type\n");
    free_tlex_o(l);
    return nullptr;
  }
  return l;
}
