/*
** The rule engine of RezizuZ libraries, its compile side: raw rules as
** added, compiling them into a tree of checks (sorted by priority, with
** derived twins for end-of-word rules when a space rule exists), the checks
** themselves, and the per-handle work area the rewrite loop runs in. See
** vqi_rezizuz.h. The step table of a compiled tree is made in tmreztab.cc;
** the rewrite loop and the runs over the table are in tmrezrun.cc
** (vqi_rezizuz_table.h says why the table and the runs exist, and
** fuzz/fuzz_rezizuz.cc holds each of them to the walk of the tree).
**
** Tested by rezizuz_rules_test.cc, rezizuz_library_test.cc and
** fuzz/fuzz_rezizuz.cc.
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

#include "vqi_error.h"
#include "vqi_rc.h"
#include "vqi_rezizuz.h"
#include "vqi_rezizuz_table.h"
#include "vqi_trace.h"
#include "vqi_util.h"
#include "vqi_workareas.h"

static const char VQ_MODULE[] = "tmrezeng";

/* ---- raw rules ------------------------------------------------------------ */

/* A zero-terminated copy of n letters, or none without memory. */
static uint32_t* letters_dup(const uint32_t* letters, uint32_t n) {
  uint32_t* copy = (uint32_t*)malloc(((size_t)n + 1) * sizeof *copy);
  if (!copy) return NULL;
  if (n) memcpy(copy, letters, (size_t)n * sizeof *copy);
  copy[n] = 0;
  return copy;
}

/* Frees a rule and its lists. */
static void raw_rule_free(vq_phx_raw_rule* rule) {
  if (!rule) return;
  free(rule->search);
  free(rule->replace);
  free(rule->emit);
  free(rule->given_search);
  free(rule);
}

/* Builds the emit list of a rule from its search and replacement: BOW first
** when the search begins with '^', the replacement, EOW last when the search
** ends with '$'. extra more elements of room are left at the end. 0 or
** -600. */
static int emit_build(vq_phx_raw_rule* rule, uint32_t extra) {
  uint32_t n = rule->search_length;
  int bow = n > 0 && rule->search[0] == '^';
  int eow = n > 0 && rule->search[n - 1] == '$';
  uint32_t count = rule->replace_length + (uint32_t)bow + (uint32_t)eow;
  free(rule->emit);
  rule->emit = NULL;
  rule->emit_count = 0;
  if (count + extra == 0) return 0;
  rule->emit = (uint32_t*)malloc((size_t)(count + extra) * sizeof *rule->emit);
  if (!rule->emit) return VQ_E_MEMORY;
  uint32_t k = 0;
  if (bow) rule->emit[k++] = VQ_PHX_BOW;
  for (uint32_t i = 0; i < rule->replace_length; i++) rule->emit[k++] = rule->replace[i];
  if (eow) rule->emit[k++] = VQ_PHX_EOW;
  rule->emit_count = (int32_t)k;
  return 0;
}

/* See vqi_rezizuz.h. */
vq_phx_raw_holder* vqi_phx_raw_holder_create(void) {
  return (vq_phx_raw_holder*)calloc(1, sizeof(vq_phx_raw_holder));
}

/* See vqi_rezizuz.h. */
void vqi_phx_raw_holder_free(vq_phx_raw_holder* holder) {
  if (!holder) return;
  for (uint32_t i = 0; i < holder->count; i++) raw_rule_free(holder->rules[i]);
  free(holder->rules);
  free(holder);
}

/* Room for one more rule in the holder. 0 or -600 (holder unchanged). */
static int holder_reserve(vq_phx_raw_holder* holder) {
  if (holder->count < holder->capacity) return 0;
  uint32_t capacity = holder->capacity ? holder->capacity * 2 : 16;
  vq_phx_raw_rule** rules =
      (vq_phx_raw_rule**)realloc(holder->rules, (size_t)capacity * sizeof *rules);
  if (!rules) return VQ_E_MEMORY;
  holder->rules = rules;
  holder->capacity = capacity;
  return 0;
}

/* 1 when the pattern stands for one space (see the space-rule spellings
** below). */
static int is_space_rule(const uint32_t* search, uint32_t n) {
  if (n == 1 && search[0] == ' ') return 1;
  if (n == 0) return 1;
  uint32_t from = 0, to = n;
  if (search[0] == '^') from = 1;
  if (to > from && search[to - 1] == '$') to--;
  static const uint32_t spellings[3][4] = {{' ', 0}, {'\\', ' ', 0}, {'[', ' ', ']', 0}};
  static const uint32_t lengths[3] = {1, 2, 3};
  for (int s = 0; s < 3; s++) {
    uint32_t m = std::min(to - from, lengths[s]);
    uint32_t i = 0;
    while (i < m && search[from + i] == spellings[s][i]) i++;
    if (i == m) return 1;
  }
  return 0;
}

/* Appends one rule to the holder: search letters (n), replacement letters
** (m), priority and flags; a pattern that stands for one space is stored as
** one space with the given text kept. 0 or -600 (holder unchanged). */
static int add_to_raw_holder(vq_session* h, vq_phx_raw_holder* holder, const uint32_t* search,
                             uint32_t n, const uint32_t* replace, uint32_t m, int32_t priority,
                             uint32_t flags) {
  static const char fn[] = "vqi_phx_add_to_raw_holder";
  int space = is_space_rule(search, n);
  int keep_given = space && !(n == 1 && search[0] == ' ');
  if (VQI_TRACING(h)) {
    vqi_trace(h, 0, VQ_MODULE, fn, "Add rule -- Priority: [%d] flags: [%d]", (int)priority,
              (int)flags);
    if (flags & VQ_PHX_FLAG_REWIND) vqi_trace(h, 0, VQ_MODULE, fn, "  rewind flag");
    if (flags & VQ_PHX_FLAG_IGNORE) vqi_trace(h, 0, VQ_MODULE, fn, "  ignore flag");
    if (flags & VQ_PHX_FLAG_RESET_BOW) vqi_trace(h, 0, VQ_MODULE, fn, "  reset bow flag");
  }
  if (holder_reserve(holder) < 0) return VQ_E_MEMORY;
  vq_phx_raw_rule* rule = (vq_phx_raw_rule*)calloc(1, sizeof *rule);
  if (!rule) return VQ_E_MEMORY;
  static const uint32_t one_space[1] = {' '};
  rule->search = space ? letters_dup(one_space, 1) : letters_dup(search, n);
  rule->search_length = space ? 1 : n;
  rule->replace = letters_dup(replace, m);
  rule->replace_length = m;
  if (keep_given) rule->given_search = letters_dup(search, n);
  if (!rule->search || !rule->replace || (keep_given && !rule->given_search) ||
      emit_build(rule, 0) < 0) {
    raw_rule_free(rule);
    return VQ_E_MEMORY;
  }
  rule->priority = priority;
  rule->flags = flags;
  rule->order = (int32_t)holder->count + 1;
  holder->rules[holder->count++] = rule;
  return 0;
}

/* See vqi_rezizuz.h. */
int vqi_phx_rule_add(vq_session* h, vq_rezizuz* lib, const char* search, const char* replace,
                     int32_t priority, uint32_t flags) {
  assert(lib != NULL && lib->raw_rules != NULL);
  if ((flags & VQ_PHX_FLAG_REWIND) && (flags & VQ_PHX_FLAG_IGNORE))
    return VQI_ERROR(h, VQ_E_NEWER, VQ_MSG_REZIZUZ_FLAGS, phx_lib_name(lib));
  uint32_t s[VQ_PHX_MAX_LETTERS + 1], r[VQ_PHX_MAX_LETTERS + 1];
  uint32_t n = vqi_phx_decode(search, 0xFFFFFFFFu, s, VQ_PHX_MAX_LETTERS);
  uint32_t m = vqi_phx_decode(replace, 0xFFFFFFFFu, r, VQ_PHX_MAX_LETTERS);
  int rc = add_to_raw_holder(h, lib->raw_rules, s, n, r, m, priority, flags);
  if (rc < 0) return rc;
  lib->rule_count++;
  return 0;
}

/* ---- the check tree --------------------------------------------------------- */

/* Frees a node's children (recursively), class and children array. */
static void check_clear(vq_phx_check* node) {
  for (uint32_t i = 0; i < node->child_count; i++) check_clear(&node->children[i]);
  free(node->children);
  free(node->cls.members);
  free(node->char_index);
  free(node->other_index);
  node->char_index = node->other_index = NULL;
  node->char_count = node->other_count = 0;
  node->children = NULL;
  node->child_count = node->child_capacity = 0;
  node->cls.members = NULL;
  node->cls.count = 0;
}

/* See vqi_rezizuz.h. */
void vqi_phx_tree_free(vq_phx_check* root) {
  if (!root) return;
  check_clear(root);
  free(root);
}

/* 1 when two classes have the same sorted members. */
static int class_equal(const vq_phx_class* a, const vq_phx_class* b) {
  if (a->count != b->count) return 0;
  for (int32_t i = 0; i < a->count; i++)
    if (a->members[i] != b->members[i]) return 0;
  return 1;
}

/* Moves to the child of node that makes the check (type, letter, class):
** the first equal child is reused (the class given is then freed), else a
** new child is appended taking the class over. *child; 0 or -600 (the
** class is freed). */
static int add_child_check(vq_session* h, vq_phx_check* node, uint32_t type, uint32_t letter,
                           vq_phx_class* cls, vq_phx_check** child) {
  static const char fn[] = "add_child_check";
  for (uint32_t i = 0; i < node->child_count; i++) {
    vq_phx_check* c = &node->children[i];
    if (c->type != type) continue;
    if (type == VQ_PHX_CHECK_BOW || type == VQ_PHX_CHECK_EOW || type == VQ_PHX_CHECK_ANY) {
      if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Existing check found (BOW/EOW/ANY)");
    } else if (type == VQ_PHX_CHECK_CHAR) {
      if (c->letter != letter) continue;
      if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Existing check found (CHAR)");
    } else {
      if (!class_equal(&c->cls, cls)) continue;
      if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "Existing check found (CLASS/NOTCLASS)");
      free(cls->members);
      cls->members = NULL;
    }
    *child = c;
    return 0;
  }
  if (node->child_count == node->child_capacity) {
    uint32_t capacity = node->child_capacity ? node->child_capacity * 2 : 2;
    vq_phx_check* grown =
        (vq_phx_check*)realloc(node->children, (size_t)capacity * sizeof *grown);
    if (!grown) {
      if (cls) free(cls->members);
      return VQ_E_MEMORY;
    }
    node->children = grown;
    node->child_capacity = capacity;
  }
  vq_phx_check* c = &node->children[node->child_count++];
  memset(c, 0, sizeof *c);
  c->type = type;
  c->letter = letter;
  if (cls) {
    c->cls = *cls;
    cls->members = NULL;
  }
  *child = c;
  return 0;
}

/* Ascending as signed 32-bit numbers. */
static bool signed_less(uint32_t a, uint32_t b) { return (int32_t)a < (int32_t)b; }

/* Records a pattern error of the library. */
static int pattern_error(vq_session* h, const vq_rezizuz* lib, int message) {
  return VQI_ERROR(h, VQ_E_REGEX, message, phx_lib_name(lib));
}

/* Adds one rule's pattern to the tree from the root and puts the rule at
** the node reached. 0; -803 for a pattern error or a node that already
** ends a rule; -600. */
static int rule_to_tree(vq_session* h, const vq_rezizuz* lib, vq_phx_check* root,
                        vq_phx_raw_rule* rule) {
  const uint32_t* s = rule->search;
  uint32_t n = rule->search_length;
  vq_phx_check* node = root;
  int32_t checks = 0, split = -1;
  for (uint32_t i = 0; i < n; i++) {
    uint32_t c = s[i];
    uint32_t type = VQ_PHX_CHECK_CHAR, letter = c;
    vq_phx_class cls = {0, NULL};
    int has_class = 0;
    if (c == '\\') {
      if (i + 1 >= n) break;
      letter = s[++i];
    } else if (c == '^') {
      if (i != 0) return pattern_error(h, lib, VQ_MSG_REZIZUZ_BOW_PLACE);
      type = VQ_PHX_CHECK_BOW;
    } else if (c == '$') {
      if (i != n - 1 && !rule->derived) return pattern_error(h, lib, VQ_MSG_REZIZUZ_EOW_PLACE);
      type = VQ_PHX_CHECK_EOW;
    } else if (c == '.') {
      type = VQ_PHX_CHECK_ANY;
    } else if (c == '/') {
      if (i == 0) return pattern_error(h, lib, VQ_MSG_REZIZUZ_SPLIT_FIRST);
      if (split >= 0) return pattern_error(h, lib, VQ_MSG_REZIZUZ_SPLIT_TWICE);
      split = checks;
      continue;
    } else if (c == '[') {
      uint32_t end = i + 1;
      while (end < n && s[end] != ']') end++;
      if (end >= n) return pattern_error(h, lib, VQ_MSG_REZIZUZ_CLASS_OPEN);
      uint32_t first = i + 1;
      type = VQ_PHX_CHECK_CLASS;
      if (first < end && s[first] == '^') {
        type = VQ_PHX_CHECK_NOTCLASS;
        first++;
      }
      cls.count = (int32_t)(end - first);
      if (cls.count > 0) {
        cls.members = (uint32_t*)malloc((size_t)cls.count * sizeof *cls.members);
        if (!cls.members) return VQ_E_MEMORY;
        for (uint32_t k = first; k < end; k++) {
          uint32_t m = s[k];
          if (m == '$') m = VQ_PHX_EOW;
          else if (m == '^') m = VQ_PHX_BOW;
          cls.members[k - first] = m;
        }
        std::sort(cls.members, cls.members + cls.count, signed_less);
      }
      has_class = 1;
      i = end;
    }
    vq_phx_check* child = NULL;
    int rc = add_child_check(h, node, type, letter, has_class ? &cls : NULL, &child);
    if (rc < 0) return rc;
    node = child;
    checks++;
  }
  if (node->rule) {
    phx_text a, b;
    const uint32_t* given = rule->given_search ? rule->given_search : rule->search;
    return VQI_ERROR(h, VQ_E_REGEX, VQ_MSG_REZIZUZ_DUPLICATE, phx_lib_name(lib), phx_text_of(&a, given),
                     phx_text_of(&b, rule->replace));
  }
  node->rule = rule;
  rule->check_count = checks;
  rule->split = split >= 0 ? split : checks;
  return 0;
}

/* Makes the derived twin of rule: its search followed by one space, its
** emit list with letters turned into copies and the end marker into
** VQ_PHX_ANY_LETTER. None without memory. */
static vq_phx_raw_rule* twin_make(const vq_phx_raw_rule* rule) {
  vq_phx_raw_rule* twin = (vq_phx_raw_rule*)calloc(1, sizeof *twin);
  if (!twin) return NULL;
  twin->search = (uint32_t*)malloc(((size_t)rule->search_length + 2) * sizeof *twin->search);
  twin->replace = letters_dup(rule->replace, rule->replace_length);
  if (!twin->search || !twin->replace) {
    raw_rule_free(twin);
    return NULL;
  }
  memcpy(twin->search, rule->search, (size_t)rule->search_length * sizeof *twin->search);
  twin->search[rule->search_length] = ' ';
  twin->search[rule->search_length + 1] = 0;
  twin->search_length = rule->search_length + 1;
  twin->replace_length = rule->replace_length;
  twin->priority = rule->priority;
  twin->order = rule->order;
  twin->flags = rule->flags;
  twin->derived = 1;
  if (emit_build(twin, 1) < 0) {
    raw_rule_free(twin);
    return NULL;
  }
  twin->emit[twin->emit_count++] = VQ_PHX_ANY_LETTER;
  for (int32_t i = 0; i < twin->emit_count; i++)
    if (twin->emit[i] < VQ_PHX_LETTER_LIMIT) twin->emit[i] = VQ_PHX_COPY;
  return twin;
}

/* Removes the twins of an earlier compile that failed, keeping the order
** of the other rules. */
static void twins_remove(vq_phx_raw_holder* holder) {
  uint32_t k = 0;
  for (uint32_t i = 0; i < holder->count; i++) {
    vq_phx_raw_rule* rule = holder->rules[i];
    if (rule->derived) {
      raw_rule_free(rule);
      continue;
    }
    rule->twin = NULL;
    holder->rules[k++] = rule;
  }
  holder->count = k;
}

/* Children from which a node gets its index. */
#define PHX_INDEX_MIN_CHILDREN 8

/* Makes the child index of every node of many children below and at node.
** 0 or -600 (what was made stays, freed with the tree). */
static int tree_index(vq_phx_check* node) {
  for (uint32_t i = 0; i < node->child_count; i++) {
    int rc = tree_index(&node->children[i]);
    if (rc < 0) return rc;
  }
  if (node->child_count < PHX_INDEX_MIN_CHILDREN) return 0;
  uint32_t chars = 0;
  for (uint32_t i = 0; i < node->child_count; i++)
    chars += node->children[i].type == VQ_PHX_CHECK_CHAR;
  node->char_index = (uint32_t*)malloc(((size_t)chars * 2 + 1) * sizeof(uint32_t));
  node->other_index =
      (uint32_t*)malloc(((size_t)(node->child_count - chars) + 1) * sizeof(uint32_t));
  if (!node->char_index || !node->other_index) return VQ_E_MEMORY;
  std::vector<std::pair<uint32_t, uint32_t>> pairs;
  for (uint32_t i = 0; i < node->child_count; i++) {
    if (node->children[i].type == VQ_PHX_CHECK_CHAR)
      pairs.push_back({node->children[i].letter, i});
    else
      node->other_index[node->other_count++] = i;
  }
  std::sort(pairs.begin(), pairs.end());
  for (const auto& p : pairs) {
    node->char_index[2 * node->char_count] = p.first;
    node->char_index[2 * node->char_count + 1] = p.second;
    node->char_count++;
  }
  return 0;
}



/* See vqi_rezizuz.h. */
int vqi_phx_compile(vq_session* h, vq_rezizuz* lib) {
  assert(lib != NULL && lib->raw_rules != NULL);
  if (lib->state != VQ_REZIZUZ_OPEN)
    return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_REZIZUZ_COMPILED, phx_lib_name(lib));
  vq_phx_raw_holder* holder = lib->raw_rules;
  twins_remove(holder);
  std::stable_sort(holder->rules, holder->rules + holder->count,
                   [](const vq_phx_raw_rule* a, const vq_phx_raw_rule* b) {
                     if (a->priority != b->priority) return a->priority > b->priority;
                     return a->order < b->order;
                   });
  int has_space = 0;
  for (uint32_t i = 0; i < holder->count; i++) {
    holder->rules[i]->order = (int32_t)i;
    const vq_phx_raw_rule* r = holder->rules[i];
    if (r->search_length == 1 && r->search[0] == ' ') has_space = 1;
  }
  if (has_space) {
    for (uint32_t i = 0; i < holder->count; i++) {
      vq_phx_raw_rule* rule = holder->rules[i];
      if (rule->derived || rule->search_length == 0 ||
          rule->search[rule->search_length - 1] != '$' || (rule->flags & VQ_PHX_FLAG_IGNORE))
        continue;
      if (holder_reserve(holder) < 0) return VQ_E_MEMORY;
      vq_phx_raw_rule* twin = twin_make(rule);
      if (!twin) return VQ_E_MEMORY;
      memmove(&holder->rules[i + 1], &holder->rules[i],
              (size_t)(holder->count - i) * sizeof *holder->rules);
      holder->rules[i] = twin;
      holder->count++;
      rule->twin = twin;
      i++; /* past the rule itself */
    }
  }
  vq_phx_check* root = (vq_phx_check*)calloc(1, sizeof *root);
  if (!root) return VQ_E_MEMORY;
  root->type = VQ_PHX_CHECK_ROOT;
  for (uint32_t i = 0; i < holder->count; i++) {
    int rc = rule_to_tree(h, lib, root, holder->rules[i]);
    if (rc < 0) {
      vqi_phx_tree_free(root);
      return rc;
    }
  }
  if (tree_index(root) < 0) {
    vqi_phx_tree_free(root);
    return VQ_E_MEMORY;
  }
  lib->fsm_root = root;
  vqi_phx_table_free(lib->table);
  lib->table = vqi_phx_table_make(root, holder); /* none: runs walk the tree */
  lib->state = VQ_REZIZUZ_COMPILED;
  return 0;
}

/* ---- checks ------------------------------------------------------------------- */

/* See vqi_rezizuz.h. */
int vqi_phx_do_check(vq_session* h, uint32_t letter, const vq_phx_check* check) {
  static const char fn[] = "vqi_phx_do_check";
  if (VQI_TRACING(h)) {
    vqi_trace(h, 0, VQ_MODULE, fn, "Input letter is '%c' (%d)", phx_printable(letter), (int)letter);
    vqi_trace(h, 0, VQ_MODULE, fn, "Check type is %d", (int)check->type);
    vqi_trace(h, 0, VQ_MODULE, fn, "Checking against state char '%c' (%d)",
              phx_printable(check->letter), (int)check->letter);
  }
  return phx_check_passes(letter, check);
}

/* ---- the work area -------------------------------------------------------------- */

/* Makes a stack with room for 64. 0 or -600. */
static int stack_init(vq_phx_stack* s) {
  s->items = (uint32_t*)malloc(64 * sizeof *s->items);
  s->count = 0;
  s->capacity = s->items ? 64 : 0;
  return s->items ? 0 : VQ_E_MEMORY;
}

static int ref_stack_init(vq_phx_ref_stack* s) {
  s->items = (const vq_phx_raw_rule**)malloc(64 * sizeof *s->items);
  s->count = 0;
  s->capacity = s->items ? 64 : 0;
  return s->items ? 0 : VQ_E_MEMORY;
}

/* Makes the handle's RezizuZ work area: the five stacks with room for 64
** and an empty pin list. 0 and *area, or -600 with nothing left made. */
int vqi_rezizuz_context_create(void** area) {
  *area = NULL;
  vq_rezizuz_context* ctx = (vq_rezizuz_context*)calloc(1, sizeof *ctx);
  if (!ctx) return VQ_E_MEMORY;
  if (stack_init(&ctx->input) < 0 || stack_init(&ctx->pending) < 0 ||
      stack_init(&ctx->output) < 0 || ref_stack_init(&ctx->grabs) < 0 ||
      stack_init(&ctx->grab_ends) < 0) {
    vqi_rezizuz_context_free(ctx);
    return VQ_E_MEMORY;
  }
  *area = ctx;
  return 0;
}

/* Frees a work area with its stacks and pin blocks; none is accepted. 0. */
int vqi_rezizuz_context_free(void* area) {
  vq_rezizuz_context* ctx = (vq_rezizuz_context*)area;
  if (!ctx) return 0;
  free(ctx->input.items);
  free(ctx->pending.items);
  free(ctx->output.items);
  free((void*)ctx->grabs.items);
  free(ctx->grab_ends.items);
  free(ctx->choice.items);
  vqi_phx_scan_area_free(ctx->scan);
  vqi_phx_flat_area_free(ctx->flat);
  for (vq_phx_pin_block* b = ctx->pins.blocks; b;) {
    vq_phx_pin_block* next = b->next;
    free(b);
    b = next;
  }
  free(ctx);
  return 0;
}

