/*
** Regular expressions of the pelm_regex language compiled to deterministic
** byte automata. The LR parser's actions (rule_grammars.cc) build a tree of
** typed nodes; this file compiles the tree by a Thompson construction whose
** epsilon label is 253, removes the epsilons in place and determinizes
** strictly. Label 2 and 3 mark the ends of an anchored expression.
**
** The tree is walked in post-order with an explicit stack, and the copies a
** bounded repetition needs walk an explicit queue, so an expression nested
** as deep as its text compiles without C recursion. Compilers pool their
** expression objects and build the pelm_regex parser once. Tested by
** regex_compile_test.cc.
*/
#include <stdlib.h>
#include <string.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "fsobject_det.h"
#include "p_error.h"
#include "rule_compilers.h"
#include "tokenizer_o.h"

uint32_t treg_trace = 0;

namespace {

const uint32_t kEps = 253;
const uint32_t kStartMarker = 2;
const uint32_t kEndMarker = 3;

std::string attr(type_hier* t, uint32_t node, const char* name) {
  dstr* d = init_dstr(20);
  std::string out;
  if (get_node_attr(d, node, name, t->attrs)) out.assign(d->text, d->length);
  rm_dstr(d);
  return out;
}

// The automaton under construction and the (start, end) pair of each node.
struct Build {
  AT_L13* a;
  std::vector<uint32_t> start, end;
  std::vector<uint8_t> done;  // the node was compiled (with or without a pair)
  uint32_t fresh() { return add_state_atl13(a) - 1; }
  void eps(uint32_t x, uint32_t y) { add_trans_atl13(a, x, kEps, y); }
  void trans(uint32_t x, uint32_t label, uint32_t y) { add_trans_atl13(a, x, label, y); }
  // As trans for each (labels[i], targets[i]) in turn, in one pass over x's list.
  void trans_all(uint32_t x, const std::vector<uint32_t>& labels, const std::vector<uint32_t>& targets) {
    add_trans_batch_atl13(a, x, labels.data(), targets.data(), (uint32_t)labels.size());
  }
  // A fresh start and end around the pair (*s, *e), with the way around
  // it, and with loop the way back from its end to its start: the star.
  void around(uint32_t* s, uint32_t* e, bool loop) {
    uint32_t x = fresh(), y = fresh();
    eps(x, *s);
    eps(*e, y);
    if (loop) eps(*e, *s);
    eps(x, y);
    *s = x;
    *e = y;
  }
};

bool in_w(int b) { return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '_'; }
bool in_s(int b) { return b == 32 || b == 9 || b == 10 || b == 12 || b == 13; }
bool in_d(int b) { return b >= '0' && b <= '9'; }

// The bytes of an escape class or ".", as a table.
void special_table(const std::string& text, uint8_t* table) {
  memset(table, 0, 256);
  if (text == ".") {
    for (int b = 1; b <= 252; b++) table[b] = 1;
    return;
  }
  int c = text.size() >= 2 ? (uint8_t)text[1] : 0;
  switch (c) {
    case 'a': table[7] = 1; return;
    case 'n': table[10] = 1; return;
    case 'r': table[13] = 1; return;
    case 't': table[9] = 1; return;
    case 'f': table[12] = 1; return;
    case 'e': table[27] = 1; return;
    default: break;
  }
  for (int b = 1; b <= 252; b++) {
    bool on = false;
    switch (c) {
      case 'd': on = in_d(b); break;
      case 'D': on = !in_d(b); break;
      case 'w': on = in_w(b); break;
      case 'W': on = !in_w(b); break;
      case 's': on = in_s(b); break;
      case 'S': on = !in_s(b); break;
      default: break;
    }
    table[b] = on;
  }
}

void table_leaf(Build& B, uint32_t s, uint32_t e, const uint8_t* table) {
  std::vector<uint32_t> labels, targets;
  for (uint32_t b = 0; b <= 252; b++)
    if (table[b]) labels.push_back(b);
  targets.assign(labels.size(), e);
  B.trans_all(s, labels, targets);
}

// Every state reachable from s gets a copy with its transitions; the
// copy's pair. The caller copies before it links the fragment to anything
// outside, so what is reachable is the fragment.
std::pair<uint32_t, uint32_t> copy_sub(Build& B, uint32_t s, uint32_t e) {
  std::unordered_map<uint32_t, uint32_t> copy;
  std::vector<uint32_t> queue{s};
  copy[s] = B.fresh();
  for (size_t i = 0; i < queue.size(); i++) {
    uint32_t x = queue[i];
    uint32_t cx = copy[x];
    B.a->states[cx]->type = B.a->states[x]->type;
    std::vector<std::pair<uint32_t, uint32_t>> rows;
    for (atl13_trans* t = B.a->states[x]->first; t != nullptr; t = t->next)
      rows.emplace_back(ATL13_LABEL(t), ATL13_TARGET(t));
    std::vector<uint32_t> labels, targets;
    for (auto& r : rows) {
      auto it = copy.find(r.second);
      if (it == copy.end()) {
        it = copy.emplace(r.second, B.fresh()).first;
        queue.push_back(r.second);
      }
      labels.push_back(r.first);
      targets.push_back(it->second);
    }
    B.trans_all(cx, labels, targets);  // cx is fresh: no row above is its
  }
  if (copy.find(e) == copy.end()) copy[e] = B.fresh();
  return {copy[s], copy[e]};
}

uint32_t to_count(const std::string& s) {
  if (s == "infinity") return P_NONE;
  unsigned long v = strtoul(s.c_str(), nullptr, 10);
  return v >= P_NONE ? P_NONE : (uint32_t)v;
}

// A leaf; false when it has no pair.
bool compile_leaf(Build& B, type_hier* tree, th_node* n, const regex_options* options, std::string* failure) {
  uint32_t id = n->number;
  uint8_t table[256];
  if (n->type == 18) {
    std::string name = attr(tree, id, "STRING");
    FSOBJECT* f = load_fsobject(name.c_str());
    if (f == nullptr) {
      *failure = name + ": Cannot open file";
      return false;
    }
    uint32_t e = B.fresh();
    std::vector<uint32_t> copy(f->nb_states, P_NONE);
    auto copy_of = [&](uint32_t x) {
      if (copy[x] == P_NONE) {
        copy[x] = B.fresh();
        B.a->states[copy[x]]->type = 0;
      }
      return copy[x];
    };
    void* it = f->getTransX(f);
    for (uint32_t x = 0; x < f->nb_states; x++) {
      uint32_t cx = copy_of(x);
      if (f->stateType(f, x) != 0) B.eps(cx, e);
      for (void* t = f->firstTransX(f, it, x); t != nullptr; t = f->nextTransX(f, t)) {
        uint32_t target = f->targetX(f, t);
        uint32_t label = f->labelX(f, t, 0);
        if (target < f->nb_states && label < 256) B.trans(cx, label, copy_of(target));
      }
    }
    f->freeTransX(f, it);
    uint32_t s = f->nb_states > 0 ? copy_of(0) : B.fresh();
    f->release(f, 0);
    B.start[id] = s;
    B.end[id] = e;
    return true;
  }
  uint32_t s = B.fresh(), e = B.fresh();
  B.start[id] = s;
  B.end[id] = e;
  if (n->type == 1) {
    std::string text = attr(tree, id, "STRING");
    if (text.empty()) {
      B.eps(s, e);
      return true;
    }
    uint32_t cur = s;
    for (size_t i = 0; i + 1 < text.size(); i++) {
      uint32_t next = B.fresh();
      B.trans(cur, (uint8_t)text[i], next);
      cur = next;
    }
    B.trans(cur, (uint8_t)text.back(), e);
  } else if (n->type == 5) {
    std::string text = "[" + attr(tree, id, "STRING") + "]";
    parse_class_masked(table, text.c_str(), nullptr);
    table_leaf(B, s, e, table);
  } else if (n->type == 6) {
    std::string text = "[^" + attr(tree, id, "STRING") + "]";
    parse_class_masked(table, text.c_str(), options);
    table_leaf(B, s, e, table);
  } else {
    special_table(attr(tree, id, "STRING"), table);
    table_leaf(B, s, e, table);
  }
  return true;
}

// An inner node over the pairs of its children; false when it has none.
bool compile_inner(Build& B, type_hier* tree, th_node* n, std::string* failure) {
  uint32_t id = n->number;
  std::vector<uint32_t> cs;
  for (uint32_t j = 0; j < n->child_count; j++) {
    th_node* k = (th_node*)n->children->data[j];
    if (k == nullptr || B.start[k->number] == P_NONE) return false;
    cs.push_back(k->number);
  }
  if (cs.empty()) return false;
  uint32_t s = B.start[cs[0]], e = B.end[cs[0]];
  switch (n->type) {
    case 3:
      B.around(&s, &e, true);
      break;
    case 4:
      B.eps(e, s);
      break;
    case 13: {
      // The way around the child runs between a start and an end of its
      // own: the child's start and end may be reached again through the
      // child's own loops, and a way around between those two would accept
      // what the loops read.
      B.around(&s, &e, false);
      break;
    }
    case 10:
      for (size_t i = 0; i + 1 < cs.size(); i++) B.eps(B.end[cs[i]], B.start[cs[i + 1]]);
      e = B.end[cs.back()];
      break;
    case 11: {
      uint32_t a = B.fresh(), b = B.fresh();
      for (uint32_t c : cs) {
        B.eps(a, B.start[c]);
        B.eps(B.end[c], b);
      }
      s = a;
      e = b;
      break;
    }
    case 16: {
      uint32_t m = to_count(attr(tree, id, "min"));
      uint32_t nmax = to_count(attr(tree, id, "max"));
      if (m == P_NONE) m = 0;
      if (nmax == P_NONE && m == 0) {
        B.around(&s, &e, true);
      } else if (nmax == P_NONE && m == 1) {
        B.eps(e, s);
      } else {
        // Every copy is made before the chain links the child's end to
        // the first one, so each copy is the child whole, its loops
        // included.
        uint32_t f = B.fresh();
        uint32_t copies = nmax == P_NONE ? m - 1 : (nmax == 0 ? 0 : nmax - 1);
        std::vector<std::pair<uint32_t, uint32_t>> c;
        for (uint32_t k = 0; k < copies; k++) c.push_back(copy_sub(B, s, e));
        uint32_t prev_end = e;
        for (uint32_t k = 0; k < copies; k++) {
          B.eps(prev_end, c[k].first);
          prev_end = c[k].second;
          if (nmax != P_NONE && m <= k + 2) B.eps(c[k].second, f);
        }
        if (nmax == P_NONE) {
          B.eps(prev_end, f);
          B.eps(prev_end, c.back().first);
        } else {
          if (nmax != 0 && m < 2) B.eps(e, f);
          if (m == 0) {
            // The way around the child leaves from a start of its own: the
            // child's start may be reached again through its own loops.
            uint32_t a = B.fresh();
            B.eps(a, s);
            B.eps(a, f);
            s = a;
          }
        }
        e = f;
      }
      break;
    }
    default: {
      dstr* msg = init_dstr_fmt("Unknown operator (%d)\n", (int)n->type);
      *failure = msg->text;
      rm_dstr(msg);
      p_reportf(0, "Unknown operator (%d)\n", (int)n->type);
      return false;
    }
  }
  B.start[id] = s;
  B.end[id] = e;
  return true;
}

bool is_leaf(const th_node* n) {
  return n->type == 1 || n->type == 5 || n->type == 6 || n->type == 12 || n->type == 18;
}

void release_result(regex_o* r) {
  if (r->result != nullptr) r->result->release(r->result, 0);
  r->result = nullptr;
}

}  // namespace

/* ---- classes ------------------------------------------------------------------ */

extern "C" uint32_t parse_class_masked(uint8_t* table, const char* class_text, const regex_options* options) {
  uint32_t count = parse_charset_expr(table, class_text);
  bool negated = class_text[0] == '[' && class_text[1] == '^';
  if (!negated || options == nullptr || !options->use_allowed || options->allowed == nullptr) return count;
  count = 0;
  for (int b = 0; b < 256; b++) {
    if (options->allowed[b] != 1) table[b] = 0;
    count += table[b] != 0;
  }
  return count;
}

extern "C" regex_options* init_regex_options(void) { return (regex_options*)p_calloc(sizeof(regex_options)); }

extern "C" void free_regex_options(regex_options* o) {
  if (o == nullptr || o->owner != 0) return;
  if (o->ref_count > 1) {
    o->ref_count--;
    return;
  }
  p_free(o->allowed);
  p_free(o);
}

extern "C" void set_regex_allowed_bytes(regex_options* o) {
  if (o->allowed == nullptr) o->allowed = (uint8_t*)p_alloc(256);
  memset(o->allowed, 1, 256);
  memset(o->allowed, 0, 32);
  for (int b = 9; b <= 13; b++) o->allowed[b] = 1;
  o->allowed[127] = 0;
  o->use_allowed = 1;
}

/* ---- the tree context ----------------------------------------------------------- */

extern "C" treg_context* new_treg_context(lr_parser* p) {
  treg_context* c = (treg_context*)p_calloc(sizeof(treg_context));
  c->tree = init_type_hier();
  // Regex trees link nodes only: no names, no duplicate check.
  c->tree->naming = 0;
  c->tree->dup_check = 0;
  reset_type_hier(c->tree);
  c->text_type = p != nullptr && p->lexer != nullptr ? p->lexer->text_type : 1;
  return c;
}

extern "C" uint32_t reset_treg_context(void* context) {
  treg_context* c = (treg_context*)context;
  if (c == nullptr) return 1;
  clear_attr_table(c->tree->attrs);
  reset_type_hier(c->tree);
  c->start_anchor = c->end_anchor = 0;
  return 1;
}

extern "C" void free_treg_context(treg_context* c) {
  if (c == nullptr || c->owner != 0) return;
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  rm_type_hier(c->tree);
  p_free(c);
}

/* ---- expressions and compilers ------------------------------------------------- */

extern "C" regex_o* init_regex_o(void) {
  regex_o* r = (regex_o*)p_calloc(sizeof(regex_o));
  r->text = init_dstr(100);
  r->context = new_treg_context(nullptr);
  r->failure = init_dstr(20);
  return r;
}

extern "C" void free_regex_o(regex_o* r) {
  if (r == nullptr || r->owner != 0) return;
  if (r->ref_count > 1) {
    r->ref_count--;
    return;
  }
  rm_dstr(r->text);
  free_treg_context(r->context);
  release_result(r);
  rm_dstr(r->failure);
  p_free(r);
}

extern "C" regex_compiler* init_regex_compiler(void) {
  regex_compiler* c = (regex_compiler*)p_calloc(sizeof(regex_compiler));
  c->pool = init_parr(20);
  c->in_use = init_dstr(20);
  c->state = init_parse_state_o();
  return c;
}

extern "C" void free_regex_compiler(regex_compiler* c) {
  if (c == nullptr || c->owner != 0) return;
  if (c->ref_count > 1) {
    c->ref_count--;
    return;
  }
  for (uint32_t i = 0; i < c->pooled; i++) free_regex_o((regex_o*)c->pool->data[i]);
  rm_parr(c->pool);
  rm_dstr(c->in_use);
  free_lr_parser_ref(c->parser);
  free_parse_state_o(c->state);
  p_free(c);
}

extern "C" regex_o* get_regex_o(regex_compiler* c) {
  for (uint32_t i = 0; i < c->pooled; i++) {
    if (c->in_use->text[i] != 0) continue;
    c->in_use->text[i] = 1;
    regex_o* r = (regex_o*)c->pool->data[i];
    r->state = 0;
    r->determinized = 0;
    return r;
  }
  regex_o* r = init_regex_o();
  set_parr(c->pool, c->pooled, r);
  setc_dstr(c->in_use, c->pooled, 1);
  c->pooled++;
  return r;
}

extern "C" void put_regex_o(regex_compiler* c, regex_o* r) {
  for (uint32_t i = 0; i < c->pooled; i++) {
    if (c->in_use->text[i] == 0 || c->pool->data[i] != r) continue;
    c->in_use->text[i] = 0;
    release_result(r);
    return;
  }
}

extern "C" uint32_t parse_regex_o(regex_o* r, regex_compiler* c) {
  if (r->state != 1) return 0;
  if (c->parser == nullptr) c->parser = init_pelm_regex_grammar();
  if (c->parser == nullptr || c->parser->parser == nullptr) return 0;
  lr_parser* p = c->parser->parser;
  reset_treg_context(r->context);
  r->context->text_type = p->lexer->text_type;
  return lr_parse(r->context, r->text->text, p, c->state);
}

extern "C" void treg_tree_to_fso(regex_o* r, regex_options* options) {
  type_hier* tree = r->context->tree;
  set_dstr(r->failure, "");
  release_result(r);
  uint32_t top = child_id_type_hier(0, 0, tree);
  if (top == P_NONE) {
    set_dstr(r->failure, "Empty expression tree\n");
    return;
  }
  Build B;
  B.a = init_atl13(2 * tree->node_count + 10);
  B.a->props->tape_value2[0] = kEps;
  add_state_atl13(B.a);  // state 0, the initial state
  B.start.assign(tree->node_count, P_NONE);
  B.end.assign(tree->node_count, P_NONE);
  B.done.assign(tree->node_count, 0);
  std::string failure;
  std::vector<uint32_t> stack{top};
  std::vector<uint32_t> next_child{0};  // per stack entry, the next child to look at
  while (!stack.empty() && failure.empty()) {
    th_node* n = node_type_hier(tree, stack.back());
    if (n == nullptr) {
      failure = "Damaged expression tree\n";
      break;
    }
    if (is_leaf(n)) {
      if (!compile_leaf(B, tree, n, options, &failure) && failure.empty()) failure = "Damaged expression tree\n";
      B.done[n->number] = 1;
      stack.pop_back();
      next_child.pop_back();
      continue;
    }
    uint32_t pending = P_NONE;
    for (uint32_t& j = next_child.back(); j < n->child_count && pending == P_NONE; j++) {
      th_node* c = (th_node*)n->children->data[j];
      if (c != nullptr && c->number < B.done.size() && !B.done[c->number]) pending = c->number;
    }
    if (pending != P_NONE) {
      stack.push_back(pending);
      next_child.push_back(0);
      continue;
    }
    if (!compile_inner(B, tree, n, &failure) && failure.empty()) failure = "Damaged expression tree\n";
    B.done[n->number] = 1;
    stack.pop_back();
    next_child.pop_back();
  }
  if (!failure.empty()) {
    set_dstr(r->failure, failure.c_str());
    free_atl13(B.a);
    return;
  }
  uint32_t s = B.start[top], e = B.end[top];
  treg_context* ctx = r->context;
  bool anchored = ctx->start_anchor || ctx->end_anchor;
  bool markers = anchored && !(options != nullptr && options->no_markers);
  if (!markers) {
    B.eps(0, s);
  } else {
    B.trans(0, kStartMarker, s);
    if (ctx->end_anchor) {
      uint32_t f = B.fresh();
      B.trans(e, kEndMarker, f);
      e = f;
    }
  }
  B.a->states[e]->type = FSO_WORD_TYPE;
  fso_props* p = B.a->props;
  FSO_FLAG(p, 3) = 3;
  FSO_FLAG(p, 6) = 3;
  FSO_FLAG(p, 7) = 3;
  FSO_FLAG(p, 2) = 1;  // it holds epsilon transitions
  p->ext1 = markers ? ctx->start_anchor : 0;
  p->ext2 = markers ? ctx->end_anchor : 0;
  p->ext3 = markers ? 1 : 0;
  FSOBJECT* f = atl13_to_fso(B.a);
  alph_o* alph = f->getAlph(f, 0);
  if (alph != nullptr && alph->ops.getEpsilon != nullptr && alph->ops.setEpsilon != nullptr &&
      alph->ops.getEpsilon(alph) != kEps)
    alph->ops.setEpsilon(alph, kEps);
  rm_epsilon_fso(f, nullptr);
  f->nb_states = B.a->nb_states;
  f->nb_transitions = B.a->nb_transitions;
  r->result = f;
  f->ref_count++;
}

extern "C" uint32_t build_regex_o(regex_o* r, regex_options* options, regex_compiler* c) {
  if (!parse_regex_o(r, c)) return 0;
  treg_tree_to_fso(r, options);
  if (r->result == nullptr) {
    c->state->status = 2;
    set_dstr(c->state->message, r->failure->text);
    return 0;
  }
  if (r->determinized != 1) {
    FSOBJECT* d = det_default_fso(0, r->result, 0);
    release_result(r);
    if (d == nullptr) {
      c->state->status = 2;
      set_dstr(c->state->message, "The expression cannot be determinized\n");
      return 0;
    }
    r->result = d;
    d->ref_count++;
    r->determinized = 1;
  }
  return 1;
}

extern "C" FSOBJECT* compile_regex_fso(const char* text, regex_options* options, regex_compiler* compiler) {
  regex_options* own_options = options == nullptr ? init_regex_options() : nullptr;
  regex_compiler* own = compiler == nullptr ? init_regex_compiler() : nullptr;
  regex_compiler* c = compiler != nullptr ? compiler : own;
  regex_o* r = get_regex_o(c);
  set_dstr(r->text, text);
  r->state = 1;
  FSOBJECT* result = nullptr;
  if (build_regex_o(r, options != nullptr ? options : own_options, c)) {
    result = r->result;
    result->ref_count++;
  }
  put_regex_o(c, r);
  free_regex_compiler(own);
  free_regex_options(own_options);
  return result;
}

extern "C" AT_L13* compile_regex_atl13(const char* text, regex_compiler* compiler) {
  FSOBJECT* f = compile_regex_fso(text, nullptr, compiler);
  if (f == nullptr) return nullptr;
  if (f->type_id != T_AT_L13) {
    f->release(f, 0);
    return nullptr;
  }
  AT_L13* a = (AT_L13*)f->storage;
  free_fso(&f);  // the record goes; the storage keeps what others hold
  return a;
}

/* ---- trace ------------------------------------------------------------------------ */

extern "C" void print_treg_node(vstream* vs, th_node* n) {
  p_fprintf(vs, "NODE %d (NB_CHLD=%d)", (int)n->number, (int)n->child_count);
  std::string s = n->tree != nullptr ? attr(n->tree, n->number, "STRING") : std::string();
  switch (n->type) {
    case 1: p_fputs(s.c_str(), vs); break;
    case 3: p_fputs("STAR", vs); break;
    case 4: p_fputs("PLUS", vs); break;
    case 5: p_fprintf(vs, "REGSET:%s", s.c_str()); break;
    case 6: p_fprintf(vs, "NOT REGSET:%s", s.c_str()); break;
    case 7: p_fputs("OPENING PAREN IGNORE", vs); break;
    case 8: p_fputs("OPENING PAREN", vs); break;
    case 9: p_fputs("CLOSING PAREN", vs); break;
    case 10: p_fputs("CAT", vs); break;
    case 11: p_fputs("OR", vs); break;
    case 12: p_fprintf(vs, "SPECIAL CHAR: %s", s.c_str()); break;
    default: p_fputs("<Unknown token type>", vs); break;
  }
  p_fputs(":", vs);
  for (uint32_t j = 0; j < n->child_count; j++) {
    th_node* c = (th_node*)get_parr(n->children, j);
    if (c != nullptr) p_fprintf(vs, "->%d;", (int)c->number);
  }
  p_fputs("\n", vs);
}
