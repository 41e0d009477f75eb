/*
** The three rule languages of the library and the shared record of their
** compiled lexers and parsers. They are bootstrapped in order: the regex
** lexer is built by hand; the lexer-rule lexer is built by hand with six of
** its rules written as regular expressions; the grammar-rule lexer is a
** lexer-rule text compiled with the two before it. The regex grammar's
** actions build the expression tree that regex_compile.cc turns into an
** automaton. Tested by rule_compilers_test.cc and regex_compile_test.cc.
*/
#include <string.h>

#include <string>
#include <vector>

#include "p_error.h"
#include "rule_compilers.h"
#include "tokenizer_o.h"

// Builds a lexer and an LR parser for each of the three rule languages and keeps them in one
// counted, process-wide record. The grammars are tables of rows that build_grammar turns into
// parsers; while a text is parsed, a row's action gets the caller's context and the values of the
// row's symbols, and either returns a tree node or adds to the context. init_rule_compilers must
// run in its fixed order, because each lexer after the first is compiled with what was built
// before it. Each init call is matched by one release_rule_compilers.
rule_compilers* the_rule_compilers = nullptr;
// Counts init calls not yet released. The record exists while this is above zero, and it is raised
// before the record is filled.
uint32_t rule_compilers_users = 0;

/* The grammar-rule lexer, written in the lexer-rule language. */
const char rule_file_lexer_text[] =
    "[0,\"#ROOT\",\"ROOT\",2]\n"
    "[0,/\\W+/,\"__ignore\",0]\n"
    "[1,/\\w+/,\"HEAD\",2]\n"
    "[1,/\\W+/,\"__ignore\",1]\n"
    "[2,/[ \\t]+/,\"__ignore\",3]\n"
    "[3,\"::=\",\"__ignore\",4]\n"
    "[4,/[ \\t]+/,\"__ignore\",5]\n"
    "[5,\"{\",\"__ignore\",7]\n"
    "[5,/\\w+/,\"TERM\",6]\n"
    "[6,/[ \\t]+/,\"__ignore\",5]\n"
    "[6,/[\\n\\r]+/,\"__ignore\",1]\n"
    "[7,/\\w+/,\"CALLBACK\",8]\n"
    "[7,/\\s+/,\"__ignore\",7]\n"
    "[8,\"}\",\"__ignore\",1]\n"
    "[8,/\\s+/,\"__ignore\",8]\n";

namespace {

/* ---- building blocks ----------------------------------------------------------- */

void text_rule(TLEX_BUILDER* b, uint32_t state, const char* text, const char* type, uint32_t next,
               const char* output = nullptr) {
  // A rule number stands for the next state, the type and the output together; the text is then
  // tied to that number in the state's automaton.
  uint32_t rule = get_tlex_rule(b, next, tlex_type_num(b, type), output);
  add_tlex_text_rule(b, state, text, rule);
}

void class_rule(TLEX_BUILDER* b, uint32_t state, const char* class_text) {
  // One entry for each byte value, working space that lives only for this call.
  uint8_t table[256];
  add_tlex_class_rule(b, state, class_text, table);
}

// A hand-made rule: the bytes of first lead from state 0 to a final state
// from which the bytes of more loop (or, for a bounded rule, go on up to
// max_len bytes in all).
void loop_rule(TLEX_BUILDER* b, uint32_t state, const uint8_t* first, const uint8_t* more, uint32_t max_len,
               const char* type, uint32_t next) {
  uint32_t rule = get_tlex_rule(b, next, tlex_type_num(b, type), nullptr);
  AT_L13* a = ((tlex_builder_state*)get_parr(b->states, state))->aut;
  uint32_t prev = 0;
  // New states are numbered from the current count, so the number is read before the state is
  // added.
  uint32_t q = a->nb_states;
  add_state_atl13(a);
  // A final state keeps the number of its rule in type, which is how a match leads back to its
  // token type and next state.
  a->states[q]->type = rule;
  // Byte 0 ends the text, so it never gets a transition.
  for (int c = 1; c < 256; c++)
    if (first[c]) add_trans_atl13(a, prev, c, q);
  if (max_len == 0) {
    for (int c = 1; c < 256; c++)
      if (more[c]) add_trans_atl13(a, q, c, q);
  } else {
    // A chain in place of a loop, with each state final. For max_len 2 there is one state after
    // the first byte and one after the second, so both "4" and "41" match, and a third digit is
    // left for the next token.
    for (uint32_t k = 1; k < max_len; k++) {
      uint32_t r = a->nb_states;
      add_state_atl13(a);
      a->states[r]->type = rule;
      for (int c = 1; c < 256; c++)
        if (more[c]) add_trans_atl13(a, q, c, r);
      q = r;
    }
  }
  FSO_FLAG(a->props, 6) = 0;
  // Cleared just for the unbounded form, the one in which a state leads back to itself.
  if (max_len == 0) FSO_FLAG(a->props, 7) = 0;
}

void digits(uint8_t* t) {
  memset(t, 0, 256);
  for (int c = '0'; c <= '9'; c++) t[c] = 1;
}

/* ---- regex tree actions -------------------------------------------------------- */

treg_context* ctx_of(void* c) { return (treg_context*)c; }
// Children are untyped: a terminal's place holds a token, a nonterminal's place the value its
// action returned. The index and the cast in each action must therefore agree with the right sides
// of its grammar rows; moving a symbol in a row means changing the action too.
tlex_token* tok(void** ch, int i) { return (tlex_token*)ch[i]; }
th_node* node(void** ch, int i) { return (th_node*)ch[i]; }

void attach(treg_context* c, th_node* parent, th_node* child) {
  // A null child, such as the value of a rule that built nothing, is passed over and leaves the
  // parent unchanged.
  if (child != nullptr) move_node_type_hier(c->tree, parent->number, P_NONE, child->number);
}

th_node* leaf_treg_node(treg_context* c, const tlex_token* t) {
  th_node* n = add_node_type_hier(c->tree);
  // Without a token the caller gets a bare node, with no STRING and no kind set here.
  if (t == nullptr) return n;
  attr_table* at = c->tree->attrs;
  uint32_t v = t->value;
  // These numbers are the token values set in init_regex_tlex_o: __text, SPECIAL_CHAR and NAME.
  // They become the node's kind as they are, so the two places must change together.
  if (v == 1 || v == 12 || v == 19) {
    // The output wins when there is one: an escaped "n" has the text "n" but the output "\n",
    // which keeps it distinct from the letter. A "." has no output and keeps its text.
    set_node_attr(at, n->number, "STRING", t->output->length != 0 ? t->output->text : t->text->text);
    n->type = v;
  } else if (v == 21 || v == 22 || v == 23) {
    uint32_t value = 0;
    if (v == 21) {
      for (uint64_t i = 0; i < t->text->length; i++) {
        int ch = (uint8_t)t->text->text[i];
        // Setting bit 0x20 turns "A" to "F" into small letters. For "4A": 4, then 4 * 16 + 10 =
        // 74.
        value = value * 16 + (uint32_t)(ch <= '9' ? ch - '0' : (ch | 0x20) - 'a' + 10);
      }
    } else {
      // The lexer dropped the leading 0 or 1 and recorded it in the token type, so the value
      // starts from it. For \101: 1, then 1 * 8 + 0 = 8, then 8 * 8 + 1 = 65.
      value = v == 22 ? 0 : 1;
      for (uint64_t i = 0; i < t->text->length && i < 7; i++) {
        int d = t->text->text[i] - '0';
        if (d < 0 || d > 7) break;  // the octal number ends at a digit base 8 does not have
        value = value * 8 + (uint32_t)d;
      }
    }
    // At most two digits reach this point, so the value fits one byte: up to 255 in hexadecimal
    // and 127 in octal.
    char one[2] = {(char)(value & 0xFF), 0};
    set_node_attr(at, n->number, "STRING", one);
    // From here on a numeric escape is ordinary text, of the same kind as __text; the node does
    // not show how the byte was written.
    n->type = 1;
  }
  return n;
}

// Makes room for one more child in front of node's children.
void prepend_child(type_hier* tree, th_node* n, th_node* child) {
  parr* ch = n->children;
  // The free slots count only while data still points where this function left it. If the array
  // was moved by other code, room_data differs and a new block is taken, as it is when the room
  // has run out.
  if (n->room_data != ch->data || n->front_room == 0) {
    uint32_t count = n->child_count;
    // Room grows with the number of children, so a long run is copied seldom: 16 slots for an
    // empty node, then 32 in front of 16 children, then 64 in front of 48.
    uint32_t room = count + 16;
    void** block = (void**)alloc_plmr(tree->pool, (uint32_t)((uint64_t)(room + count) * sizeof(void*)));
    for (uint32_t k = 0; k < count; k++) block[room + k] = ch->data[k];
    ch->data = block + room;
    // The children sit at the very end of the block, so there is no spare place behind them.
    ch->capacity = count;
    n->front_room = room;
    n->room_data = ch->data;
  }
  // The start moves down one slot and the capacity grows by one, so the end of the array stays
  // where it was.
  ch->data--;
  ch->capacity++;
  n->front_room--;
  // Must follow data at every step; otherwise the next call would take the room for lost and copy
  // the children again.
  n->room_data = ch->data;
  ch->data[0] = child;
  n->child_count++;
  child->parent = n->number;
}

// Concatenation: operands of kind CAT give their children, in order, so
// concatenations come out flat.
th_node* cat_treg_node(th_node* left, th_node* right, treg_context* c) {
  th_node* n = add_node_type_hier(c->tree);
  n->type = 10;
  // The grammar recurses on the right, so a long concatenation arrives here as the right operand
  // and grows at its front. For "abc", "b" and "c" are joined first and "a" is then put before
  // them.
  if (right != nullptr && right->type == 10) {
    parr* swap = n->children;
    // The arrays are exchanged, not copied, so each step costs the same however long the run is,
    // and the right node is left with a valid empty array.
    n->children = right->children;
    right->children = swap;
    n->child_count = right->child_count;
    // The free room in front goes along with the array; without it the next prepend would allocate
    // and copy again.
    n->front_room = right->front_room;
    n->room_data = right->room_data;
    right->child_count = 0;
    right->front_room = 0;
    right->room_data = nullptr;
    // The moved children's parent numbers are set once the tree is
    // finished (fix_parents): setting them here would cost a pass over the
    // run for every byte of a long concatenation.
  } else {
    // With a single right operand the node has one child so far; the left side is put in front of
    // it below.
    attach(c, n, right);
  }
  if (left != nullptr && left->type == 10) {
    // Taken from last to first, because each one goes to the front. In "(?:ab)c" first "b" and
    // then "a" is placed before "c", giving a, b, c.
    for (uint32_t j = left->child_count; j-- > 0;) {
      prepend_child(c->tree, n, (th_node*)left->children->data[j]);
    }
    // The children now belong to the new node; the old one must not count them too.
    left->child_count = 0;
  } else if (left != nullptr) {
    prepend_child(c->tree, n, left);
  }
  return n;
}

void* create_single(void* c, void** ch) {
  // A null context means that the text is only checked against the grammar; the actions build no
  // tree.
  if (c == nullptr) return nullptr;
  th_node* n = leaf_treg_node(ctx_of(c), tok(ch, 0));
  set_node_attr(ctx_of(c)->tree->attrs, n->number, "TYPE", "text");
  return n;
}

void* create_set(void* c, void** ch, const char* type, uint32_t kind) {
  if (c == nullptr) return nullptr;
  // The set's body is the middle child, between the brackets. It arrives as plain text, so the
  // kind given to the leaf is replaced below by 5 or 6.
  th_node* n = leaf_treg_node(ctx_of(c), tok(ch, 1));
  set_node_attr(ctx_of(c)->tree->attrs, n->number, "TYPE", type);
  n->type = kind;
  return n;
}
void* create_regset(void* c, void** ch) { return create_set(c, ch, "regset", 5); }
void* create_notregset(void* c, void** ch) { return create_set(c, ch, "notregset", 6); }

void* create_cat(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  return cat_treg_node(node(ch, 0), node(ch, 1), ctx_of(c));
}

void* make_or(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  th_node* n = add_node_type_hier(ctx_of(c)->tree);
  // Kind 11 equals the value of the OR token. Unlike concatenations, alternatives stay nested:
  // "a|b|c" becomes a with the pair of b and c.
  n->type = 11;
  attach(ctx_of(c), n, node(ch, 0));
  attach(ctx_of(c), n, node(ch, 2));
  return n;
}

void* identity_on_arg_1(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  // The group leaves no node of its own, since the shape of the tree already says what it holds
  // together. In "(?:ab)*" the star simply gets the whole concatenation as its child.
  return ch[1];
}

void* join_1(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  th_node* n = add_node_type_hier(ctx_of(c)->tree);
  // The operator's token value serves as the kind: 3 for "*", 4 for "+" and 13 for "?". One action
  // can thus serve three rows.
  n->type = tok(ch, 1)->value;
  attach(ctx_of(c), n, node(ch, 0));
  return n;
}

th_node* join_num(void* c, void** ch, const char* max) {
  th_node* n = add_node_type_hier(ctx_of(c)->tree);
  // The kind comes from the MIN_NUM token, so all three forms of a count give the same kind, 16,
  // and differ only in the attributes.
  n->type = tok(ch, 2)->value;
  attach(ctx_of(c), n, node(ch, 0));
  attr_table* at = ctx_of(c)->tree->attrs;
  set_node_attr(at, n->number, "min", tok(ch, 2)->text->text);
  // Limits are stored as text: "a{2,5}" has min "2" and max "5", "a{2,}" has max "infinity", and
  // "a{3}" has "3" for both.
  set_node_attr(at, n->number, "max", max);
  return n;
}
// Child 4 is MAX_NUM, after the operand, the brace, the minimum and the comma; only the full row
// has it.
void* join_num_full(void* c, void** ch) { return c == nullptr ? nullptr : join_num(c, ch, tok(ch, 4)->text->text); }
void* join_num_min(void* c, void** ch) { return c == nullptr ? nullptr : join_num(c, ch, "infinity"); }
void* join_num_exact(void* c, void** ch) { return c == nullptr ? nullptr : join_num(c, ch, tok(ch, 2)->text->text); }

void* add_filename(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  th_node* n = leaf_treg_node(ctx_of(c), tok(ch, 1));
  // The leaf has taken the name as its STRING; the kind is changed from that of a name to 18, that
  // of a file reference.
  n->type = 18;
  return n;
}

void* add_start_anchor(void* c, void** ch) {
  // Anchors are flags of the context and make no node; the value handed on is the expression
  // beside the anchor.
  if (c != nullptr) ctx_of(c)->start_anchor = 1;
  return ch[1];
}
void* add_end_anchor(void* c, void** ch) {
  if (c != nullptr) ctx_of(c)->end_anchor = 1;
  // Here the expression is child 0, as the anchor comes after it.
  return ch[0];
}
void* add_both_anchors(void* c, void** ch) {
  if (c != nullptr) ctx_of(c)->start_anchor = ctx_of(c)->end_anchor = 1;
  return ch[1];
}

// Every node's parent number from the links, walking down from node 0.
void fix_parents(type_hier* t) {
  // An explicit stack, so that the depth of an expression is not bounded by the call stack.
  std::vector<uint32_t> stack{0};
  while (!stack.empty()) {
    th_node* n = node_type_hier(t, stack.back());
    stack.pop_back();
    if (n == nullptr) continue;
    for (uint32_t j = 0; j < n->child_count; j++) {
      th_node* k = (th_node*)n->children->data[j];
      if (k == nullptr) continue;
      // Also repairs the children that cat_treg_node moved by exchanging arrays, which still name
      // a node that was emptied.
      k->parent = n->number;
      stack.push_back(k->number);
    }
  }
}

void* finish_treg_tree(void* c, void** ch) {
  if (c == nullptr) return nullptr;
  treg_context* x = ctx_of(c);
  // Node 0 is the tree's root. The expression is linked under it before the parents are set,
  // because fix_parents reaches only what hangs from node 0.
  attach(x, node_type_hier(x->tree, 0), node(ch, 0));
  fix_parents(x->tree);
  if (treg_trace) print_type_hier(p_stdout(), x->tree);
  return node_type_hier(x->tree, 0);
}

/* ---- lexer-rule and grammar-rule actions ------------------------------------------ */

void* add_regex_item(void* c, void** ch) {
  // The last number is the value of the REGEX type, as 6 below is that of TEXT_MATCH; it tells the
  // shared function how to read the second token. An item is reduced as soon as it is complete, so
  // rules are added in the order of the text, which decides between equally long matches.
  add_tlex_file_rule((tlex_file_context*)c, tok(ch, 0), tok(ch, 1), tok(ch, 2), tok(ch, 3), 5);
  return nullptr;
}
void* add_text_item(void* c, void** ch) {
  add_tlex_file_rule((tlex_file_context*)c, tok(ch, 0), tok(ch, 1), tok(ch, 2), tok(ch, 3), 6);
  return nullptr;
}

void* add_root(void* c, void** ch) {
  // Child 0 is the "#ROOT" word itself; the name of the root is child 1.
  set_grammar_root((ty_builder*)c, tok(ch, 1)->text->text);
  return nullptr;
}
void* add_rule(void* c, void** ch) {
  ty_builder* b = (ty_builder*)c;
  term_list* list = (term_list*)ch[1];
  add_rule_with_callback(b, tok(ch, 0)->text->text, list, nullptr);
  // The list was made by the term actions and passed up as a value. This action is its last user
  // and frees it once the rule has been added.
  free_term_list(list);
  return nullptr;
}
void* add_rule_cb(void* c, void** ch) {
  ty_builder* b = (ty_builder*)c;
  term_list* list = (term_list*)ch[1];
  // Just the callback's name is known from a rule text, so a name is passed and no function.
  add_rule_with_callback(b, tok(ch, 0)->text->text, list, tok(ch, 2)->text->text);
  free_term_list(list);
  return nullptr;
}
// The list starts with the last term of the rule, because term_list recurses on the right;
// prepend_term then puts the earlier ones in front, so "subject verb" ends in written order.
void* single_term(void*, void** ch) { return new_term_list(tok(ch, 0)->text->text); }
void* prepend_term(void*, void** ch) { return prepend_term_list((term_list*)ch[1], tok(ch, 0)->text->text); }

/* ---- grammars as tables ------------------------------------------------------------- */

struct rule_row {
  const char* lhs;
  // Seven slots hold six symbols and the closing null. The longest row, the full count with both
  // limits, uses all of them.
  const char* rhs[7];   // NULL-ended
  const char* action;   // NULL: pass-through
  lr_action_fn fn;
};

lr_parser_ref* build_grammar(tlex_o* lexer, const char* root, const rule_row* rows, size_t n,
                             lr_action_fn final_callback) {
  ty_builder* b = init_ty_builder();
  reset_ty_builder(b);
  attach_tlex_to_builder(b, lexer);
  set_grammar_root(b, root);
  for (size_t i = 0; i < n; i++) {
    // Rows are numbered in table order after the root's rule 0. When two rules could be reduced
    // the lower number wins, so the order of rows can matter.
    uint32_t r = b->rule_count;
    set_rule_lhs(b, r, rows[i].lhs);
    // Slots count from 0 and right-side positions from 1.
    for (uint32_t k = 0; rows[i].rhs[k] != nullptr; k++) set_rule_rhs(b, r, k + 1, rows[i].rhs[k]);
    if (rows[i].action != nullptr) set_rule_callback(b, r, rows[i].action, rows[i].fn);
  }
  b->final_callback = final_callback;
  build_lr_states(b);
  lr_parser* p = build_lr_parser(b);
  // A grammar that cannot be built gives null, which callers test before they use the parser.
  return p == nullptr ? nullptr : init_lr_parser_ref(p);
}

// Binding strength lies in the layers: repeat signs take just a label_or_par, so "ab*" repeats "b"
// alone and "a**" is refused; cat_arg leaves out or_regex, so "|" binds weakest. Anchors appear
// only in the top rows, at the two ends. The recursion of cat_regex on the right is what
// cat_treg_node relies on.
const rule_row kRegexRules[] = {
    {"pelm_regex", {"regex"}, nullptr, nullptr},
    {"pelm_regex", {"START_ANCHOR", "regex"}, "add_start_anchor_o", add_start_anchor},
    {"pelm_regex", {"START_ANCHOR", "regex", "END_ANCHOR"}, "add_both_anchors_o", add_both_anchors},
    {"pelm_regex", {"regex", "END_ANCHOR"}, "add_end_anchor_o", add_end_anchor},
    {"regex", {"star_or_plus"}, nullptr, nullptr},
    {"regex", {"label_or_par"}, nullptr, nullptr},
    {"regex", {"cat_regex"}, nullptr, nullptr},
    {"regex", {"or_regex"}, nullptr, nullptr},
    {"star_or_plus", {"star"}, nullptr, nullptr},
    {"star_or_plus", {"plus"}, nullptr, nullptr},
    {"star_or_plus", {"qmark"}, nullptr, nullptr},
    {"star_or_plus", {"number"}, nullptr, nullptr},
    {"star", {"label_or_par", "STAR"}, "join_1_treg_tree_o", join_1},
    {"plus", {"label_or_par", "PLUS"}, "join_1_treg_tree_o", join_1},
    {"qmark", {"label_or_par", "QMARK"}, "join_1_treg_tree_o", join_1},
    {"number", {"label_or_par", "OB", "MIN_NUM", "COMMA", "MAX_NUM", "CB"}, "join_num_treg_tree_o", join_num_full},
    {"number", {"label_or_par", "OB", "MIN_NUM", "COMMA", "CB"}, "join_num_min_treg_tree_o", join_num_min},
    {"number", {"label_or_par", "OB", "MIN_NUM", "CB"}, "join_num_exact_treg_tree_o", join_num_exact},
    {"label_or_par", {"__text"}, "create_single_treg_tree_o", create_single},
    {"label_or_par", {"regset"}, nullptr, nullptr},
    {"label_or_par", {"not_regset"}, nullptr, nullptr},
    {"label_or_par", {"par_ignore"}, nullptr, nullptr},
    {"label_or_par", {"SPECIAL_CHAR"}, "create_single_treg_tree_o", create_single},
    {"label_or_par", {"HEX"}, "create_single_treg_tree_o", create_single},
    {"label_or_par", {"OCTAL_0"}, "create_single_treg_tree_o", create_single},
    {"label_or_par", {"OCTAL_1"}, "create_single_treg_tree_o", create_single},
    {"label_or_par", {"filename"}, nullptr, nullptr},
    {"regset", {"OS", "__text", "CS"}, "create_regset_treg_tree_o", create_regset},
    {"not_regset", {"OSNOT", "__text", "CS"}, "create_notregset_treg_tree_o", create_notregset},
    {"par_ignore", {"OPIGNORE", "regex", "CP"}, "identity_on_arg_1_treg_tree_o", identity_on_arg_1},
    {"filename", {"FILENAME", "NAME", "CP"}, "add_filename_treg_tree_o", add_filename},
    {"cat_regex", {"cat_arg", "cat_arg"}, "create_cat_treg_tree_o", create_cat},
    {"cat_regex", {"cat_arg", "cat_regex"}, "create_cat_treg_tree_o", create_cat},
    {"or_regex", {"or_arg", "OR", "or_arg"}, "make_or_treg_tree_o", make_or},
    {"or_regex", {"or_arg", "OR", "or_regex"}, "make_or_treg_tree_o", make_or},
    {"cat_arg", {"label_or_par"}, nullptr, nullptr},
    {"cat_arg", {"star_or_plus"}, nullptr, nullptr},
    {"or_arg", {"label_or_par"}, nullptr, nullptr},
    {"or_arg", {"star_or_plus"}, nullptr, nullptr},
    {"or_arg", {"cat_regex"}, nullptr, nullptr},
};

// Items return no value; their actions add to the context, and the list rows exist only to allow
// any number of them from one up.
const rule_row kLexFileRules[] = {
    {"lex_file", {"lex_list"}, nullptr, nullptr},
    {"lex_list", {"lex_item"}, nullptr, nullptr},
    {"lex_list", {"lex_item", "lex_list"}, nullptr, nullptr},
    {"lex_item", {"START_STATE", "REGEX", "TOKEN_TYPE", "END_STATE"}, "add_tlex_regex_builder_rule_o", add_regex_item},
    {"lex_item", {"START_STATE", "TEXT_MATCH", "TOKEN_TYPE", "END_STATE"}, "add_tlex_text_builder_rule_o",
     add_text_item},
};

// The root line comes first and is required, followed by at least one rule. The row for a rule
// without a callback and the one with it differ only in the last symbol.
const rule_row kRuleFileRules[] = {
    {"grammar", {"root", "rule_list"}, nullptr, nullptr},
    {"root", {"ROOT", "TERM"}, "add_root_to_ty_builder_o", add_root},
    {"rule_list", {"rule"}, nullptr, nullptr},
    {"rule_list", {"rule", "rule_list"}, nullptr, nullptr},
    {"rule", {"HEAD", "term_list"}, "add_rule_to_ty_builder_o", add_rule},
    {"rule", {"HEAD", "term_list", "CALLBACK"}, "add_rule_with_callback_to_ty_builder_o", add_rule_cb},
    {"term_list", {"TERM"}, "make_single_term_list_ty_builder_o", single_term},
    {"term_list", {"TERM", "term_list"}, "prepend_to_term_list_ty_builder_o", prepend_term},
};

// Fits new_treg_context to the untyped hook of the parser.
void* new_treg_hook(lr_parser* p) { return new_treg_context(p); }

}  // namespace

/* ---- the lexers ---------------------------------------------------------------------- */

extern "C" tlex_o* init_regex_tlex_o(void) {
  TLEX_BUILDER* b = init_tlex_builder();
  // The values double as node kinds in the tree actions, so they are fixed here before any rule
  // names a type. Types missing from the list, such as OP, CP and CS, get a number when first
  // named.
  static const struct {
    const char* name;
    uint32_t value;
  } kTypes[] = {{"__text", 1},      {"__ignore", 2}, {"STAR", 3},          {"PLUS", 4},          {"QMARK", 13},
                {"OS", 5},          {"OSNOT", 6},    {"OPIGNORE", 7},      {"OR", 11},           {"SPECIAL_CHAR", 12},
                {"OB", 14},         {"CB", 15},      {"MIN_NUM", 16},      {"MAX_NUM", 17},      {"FILENAME", 18},
                {"NAME", 19},       {"COMMA", 20},   {"HEX", 21},          {"OCTAL_0", 22},      {"OCTAL_1", 23},
                {"START_ANCHOR", 24}, {"END_ANCHOR", 25}};
  for (const auto& t : kTypes) set_tlex_type(b, t.name, t.value);
  for (uint32_t s = 0; s <= 11; s++) add_tlex_builder_state(b, s);
  // The backslash makes no token; it only moves to state 1, where the next byte is read as an
  // escape.
  text_rule(b, 0, "\\", "__ignore", 1);
  text_rule(b, 0, "^", "START_ANCHOR", 0);
  text_rule(b, 0, "$", "END_ANCHOR", 0);
  // The class leaves out every byte with a meaning of its own. "]" and "}" have no rule in this
  // state either, so outside a set or a count they must be escaped.
  class_rule(b, 0, "[^*+?(){}|\\[\\].\\\\^$]");
  text_rule(b, 0, "*", "STAR", 0);
  text_rule(b, 0, "+", "PLUS", 0);
  text_rule(b, 0, "?", "QMARK", 0);
  text_rule(b, 0, "(", "OP", 0);
  // Longer than "(", so it wins whenever the whole text is there. The plain "(" becomes a token
  // that no grammar row accepts.
  text_rule(b, 0, "(?:", "OPIGNORE", 0);
  text_rule(b, 0, "(?$", "FILENAME", 7);
  text_rule(b, 0, ")", "CP", 0);
  text_rule(b, 0, "|", "OR", 0);
  text_rule(b, 0, "[", "OS", 2);
  text_rule(b, 0, "[^", "OSNOT", 2);
  text_rule(b, 0, "{", "OB", 3);
  text_rule(b, 0, ".", "SPECIAL_CHAR", 0);
  static const char kLetters[] = "anrtfedDwWsS";
  for (const char* l = kLetters; *l != 0; l++) {
    char text[2] = {*l, 0};
    char out[3] = {'\\', *l, 0};
    // The output puts the backslash back in front of the letter, which leaf_treg_node needs to
    // tell the escape from the plain letter.
    text_rule(b, 1, text, "SPECIAL_CHAR", 0, out);
  }
  text_rule(b, 1, "x", "__ignore", 9);
  // The first octal digit is swallowed, and the state it leads to decides the token type, OCTAL_0
  // or OCTAL_1, from which the digit is recovered.
  text_rule(b, 1, "0", "__ignore", 10);
  text_rule(b, 1, "1", "__ignore", 11);
  // The class excludes exactly the bytes that have rules above, so no byte has two; others, as in
  // "\*", can then be escaped.
  class_rule(b, 1, "[^anrtfedDwWsSx01]");
  // State 2: a class body, escapes taking the next byte, then "]".
  {
    uint32_t rule = get_tlex_rule(b, 2, tlex_type_num(b, "__text"), nullptr);
    AT_L13* a = ((tlex_builder_state*)get_parr(b->states, 2))->aut;
    uint8_t c_class[256];
    parse_charset_expr(c_class, "[^\\\\\\]]");
    uint32_t in = a->nb_states;
    add_state_atl13(a);
    uint32_t esc = a->nb_states;
    add_state_atl13(a);
    // Only this state is final, so a body cannot end right after a backslash that has not yet
    // taken its byte.
    a->states[in]->type = rule;
    for (int c = 1; c <= 252; c++) {
      if (c_class[c]) {
        add_trans_atl13(a, 0, c, in);
        add_trans_atl13(a, in, c, in);
      }
      // After a backslash, "]" and a second backslash are ordinary bytes too. In "[a\]b]" the body
      // is one token, a\]b with its backslash, and the last "]" closes the set.
      add_trans_atl13(a, esc, c, in);
    }
    add_trans_atl13(a, 0, '\\', esc);
    add_trans_atl13(a, in, '\\', esc);
    FSO_FLAG(a->props, 6) = 0;
    FSO_FLAG(a->props, 7) = 0;
    // No body can begin with a bare "]", so this path never meets the ones above. "[]" therefore
    // gives two brackets with no text between them, which the grammar refuses.
    text_rule(b, 2, "]", "CS", 0);
  }
  uint8_t d[256], hex[256], name[256];
  digits(d);
  memset(hex, 0, 256);
  for (int c = 0; c < 256; c++) hex[c] = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
  memset(name, 0, 256);
  // A file name is any run of bytes up to the closing parenthesis, which state 8 then takes.
  for (int c = 1; c <= 252; c++) name[c] = c != ')';
  // A count must begin with a digit: state 3 has no rule for a comma, so "{,3}" is refused.
  loop_rule(b, 3, d, d, 0, "MIN_NUM", 4);
  text_rule(b, 4, ",", "COMMA", 5);
  text_rule(b, 4, "}", "CB", 0);
  loop_rule(b, 5, d, d, 0, "MAX_NUM", 6);
  // Accepting the brace directly after the comma is what allows the open form "{2,}".
  text_rule(b, 5, "}", "CB", 0);
  text_rule(b, 6, "}", "CB", 0);
  loop_rule(b, 7, name, name, 0, "NAME", 8);
  text_rule(b, 8, ")", "CP", 0);
  loop_rule(b, 9, hex, hex, 2, "HEX", 0);
  // Accepts 8 and 9 as well; leaf_treg_node stops at the first digit that base 8 lacks.
  loop_rule(b, 10, d, d, 2, "OCTAL_0", 0);
  loop_rule(b, 11, d, d, 2, "OCTAL_1", 0);
  tlex_o* l = tlex_builder_to_tlex_o(b);
  free_tlex_builder(b);
  return l;
}

extern "C" tlex_o* init_lex_file_tlex_o(regex_compiler* compiler) {
  TLEX_BUILDER* b = init_tlex_builder();
  set_tlex_type(b, "__ignore", 2);
  set_tlex_type(b, "__text", 1);
  set_tlex_type(b, "START_STATE", 3);
  set_tlex_type(b, "END_STATE", 4);
  // add_regex_item and add_text_item pass on 5 and 6 as plain numbers, so these two values must
  // stay in step with them.
  set_tlex_type(b, "REGEX", 5);
  set_tlex_type(b, "TEXT_MATCH", 6);
  set_tlex_type(b, "TOKEN_TYPE", 7);
  for (uint32_t s = 0; s <= 11; s++) add_tlex_builder_state(b, s);
  // The four permitted spellings of a comma, with at most one blank on either side; any other
  // spacing stops the lexer.
  static const char* kComma[] = {",", " ,", ", ", " , "};
  text_rule(b, 0, "[", "__ignore", 1);
  // Everything up to the next "[" is one ignored run, so comments and line ends between items need
  // no rules of their own.
  add_tlex_regex_rule(b, 0, "[^[]+", 0, "__ignore", compiler);
  add_tlex_regex_rule(b, 1, "[0-9]+", 2, "START_STATE", compiler);
  for (const char* c : kComma) text_rule(b, 2, c, "__ignore", 3);
  // The opening delimiter alone decides whether the item holds a text or an expression.
  text_rule(b, 3, "\"", "__ignore", 4);
  text_rule(b, 3, "/", "__ignore", 5);
  // The escaped quote is an alternative of its own, so it does not end the text; the next bare
  // quote does.
  add_tlex_regex_rule(b, 4, "(?:\\\\\"|[^\"])+", 6, "TEXT_MATCH", compiler);
  add_tlex_regex_rule(b, 5, "(?:\\\\.|[^/])+", 7, "REGEX", compiler);
  for (const char* c : kComma) {
    // The closing delimiter, the comma and the opening quote of the type name are taken as one
    // piece, so state 8 starts inside the name.
    std::string t6 = std::string("\"") + c + "\"";
    std::string t7 = std::string("/") + c + "\"";
    std::string t9 = std::string("\"") + c;
    text_rule(b, 6, t6.c_str(), "__ignore", 8);
    text_rule(b, 7, t7.c_str(), "__ignore", 8);
    text_rule(b, 9, t9.c_str(), "__ignore", 10);
  }
  // At least one byte is needed, so an empty type name is not accepted.
  add_tlex_regex_rule(b, 8, "[^\"]+", 9, "TOKEN_TYPE", compiler);
  add_tlex_regex_rule(b, 10, "[0-9]+", 11, "END_STATE", compiler);
  // Back to state 0, ready for more text between items or the next "[".
  text_rule(b, 11, "]", "__ignore", 0);
  // Six rules needed the compiler; if one could not be added, no partial lexer is handed out. The
  // builder is freed in both cases.
  tlex_o* l = b->failed ? nullptr : tlex_builder_to_tlex_o(b);
  free_tlex_builder(b);
  return l;
}

/* ---- the grammars ------------------------------------------------------------------------ */

// The lexer a grammar reads with: the shared record's when it holds one,
// else a new one (stored in the record when the record exists).
static tlex_o* lexer_for(tlex_o* rule_compilers::*field, tlex_o* (*make)(regex_compiler*), regex_compiler* c) {
  rule_compilers* rc = the_rule_compilers;
  if (rc != nullptr && rc->*field != nullptr) return rc->*field;
  tlex_o* l = make(c);
  if (l != nullptr && rc != nullptr) {
    rc->*field = l;
    // One reference for the record, besides the one that goes to the grammar's builder. With no
    // record the lexer belongs to its grammar alone.
    l->ref_count++;
  }
  return l;
}

static tlex_o* make_regex_lexer(regex_compiler*) { return init_regex_tlex_o(); }
// Compiled from its rule text, which takes the lexer-rule grammar and a working expression
// compiler; that is why this lexer is made last.
static tlex_o* make_rule_file_lexer(regex_compiler* c) { return compile_tlex_text(rule_file_lexer_text, c); }

extern "C" lr_parser_ref* init_pelm_regex_grammar(void) {
  tlex_o* l = lexer_for(&rule_compilers::regex_lexer, make_regex_lexer, nullptr);
  if (l == nullptr) return nullptr;
  lr_parser_ref* r = build_grammar(l, "pelm_regex", kRegexRules, sizeof(kRegexRules) / sizeof(kRegexRules[0]),
                                   finish_treg_tree);
  if (r != nullptr) {
    // Only the expression parser needs a context of its own, one that holds the tree and the
    // anchor flags; the other two write into an object given by the caller.
    r->parser->new_context = new_treg_hook;
    r->parser->reset_context = reset_treg_context;
  }
  return r;
}

extern "C" lr_parser_ref* init_lex_file_grammar(regex_compiler* compiler) {
  tlex_o* l = lexer_for(&rule_compilers::lex_file_lexer, init_lex_file_tlex_o, compiler);
  if (l == nullptr) return nullptr;
  // No final callback: by the end of the text the item actions have already done all the work.
  return build_grammar(l, "lex_file", kLexFileRules, sizeof(kLexFileRules) / sizeof(kLexFileRules[0]), nullptr);
}

extern "C" lr_parser_ref* init_rule_file_grammar(regex_compiler* compiler) {
  tlex_o* l = lexer_for(&rule_compilers::rule_file_lexer, make_rule_file_lexer, compiler);
  if (l == nullptr) return nullptr;
  return build_grammar(l, "grammar", kRuleFileRules, sizeof(kRuleFileRules) / sizeof(kRuleFileRules[0]), nullptr);
}

/* ---- the shared record ------------------------------------------------------------------- */

extern "C" uint32_t init_rule_compilers(void) {
  if (rule_compilers_users != 0) {
    rule_compilers_users++;
    return 1;
  }
  // Counted from the start, so that the lexer-rule compilation below finds
  // the record it is filling.
  rule_compilers_users = 1;
  regex_compiler* tmp = init_regex_compiler();
  // Zeroed memory, so every field is null until it has been built; lexer_for tests for exactly
  // that.
  the_rule_compilers = (rule_compilers*)p_calloc(sizeof(rule_compilers));
  rule_compilers* rc = the_rule_compilers;
  // Comes first because its lexer is made by hand and needs no compiler; the next two steps
  // compile expressions with it.
  rc->regex_parser = init_pelm_regex_grammar();
  if (rc->regex_parser != nullptr) {
    rc->regex_parser->ref_count++;  // the temporary compiler borrows it
    tmp->parser = rc->regex_parser;
  }
  // Before the grammar-rule parser, whose lexer is itself a lexer-rule text.
  rc->lex_file_parser = init_lex_file_grammar(tmp);
  rc->rule_file_parser = init_rule_file_grammar(tmp);
  // Drops the reference taken above for the temporary compiler; the record keeps its own, so the
  // parser lives on.
  free_regex_compiler(tmp);
  return 1;
}

extern "C" void release_rule_compilers(void) {
  // The count is unsigned, so going below zero would wrap to a huge number and the next init would
  // take the record for present.
  if (rule_compilers_users == 0) return;
  if (--rule_compilers_users == 0) {
    free_rule_compilers();
    // Cleared after the call, because free_rule_compilers finds the record through this pointer.
    the_rule_compilers = nullptr;
  }
}

extern "C" void free_rule_compilers(void) {
  rule_compilers* rc = the_rule_compilers;
  // A record with a nonzero owner is not freed here.
  if (rc == nullptr || rc->owner != 0) return;
  // With other holders left, only one reference is given up and the contents stay.
  if (rc->ref_count > 1) {
    rc->ref_count--;
    return;
  }
  // Gives up the record's own references to the lexers; those held on behalf of the parsers are
  // counted apart.
  free_tlex_o(rc->regex_lexer);
  free_tlex_o(rc->lex_file_lexer);
  free_tlex_o(rc->rule_file_lexer);
  free_lr_parser_ref(rc->regex_parser);
  free_lr_parser_ref(rc->lex_file_parser);
  free_lr_parser_ref(rc->rule_file_parser);
  p_free(rc);
}
