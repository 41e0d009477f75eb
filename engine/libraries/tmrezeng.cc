/*
** The rule engine of RezizuZ libraries: raw rules as added, compiling them
** into a tree of checks (sorted by priority, with derived twins for
** end-of-word rules when a space rule exists), and the rewrite loop that
** walks the tree over the letters of a text with pins, collects the rules
** that match (grabs), chooses one by priority and position and emits,
** rewinds, ignores or re-marks the beginning of a word. Also the per-handle
** work area the loop runs in. See vqi_rezizuz.h.
**
** The walk of the check tree here is the plain way. A compiled library
** also gets a step table (tmreztab.cc) that the loop steps through instead,
** and the scan and flat runs over it (tmrezrun.cc) read a text with fewer
** readings of each letter; vqi_rezizuz_table.h says why they exist, and
** fuzz/fuzz_rezizuz.cc holds each of them to the tree walk.
**
** Tested by rezizuz_rules_test.cc, rezizuz_table_test.cc and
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

/* Letters of a rule text as a printable UTF-8 text for traces and
** messages (markers left out), at most 1024 bytes. */
typedef struct phx_text {
  char text[VQ_REZIZUZ_TEXT_BUFFER];
} phx_text;

static const char* phx_text_of(phx_text* t, const uint32_t* letters) {
  uint32_t n = 0;
  while (letters && letters[n]) n++;
  vqi_phx_encode(letters, n, t->text, sizeof t->text);
  return t->text;
}

/* The library's name for messages. */
static const char* lib_name(const vq_rezizuz* lib) {
  return lib && lib->stub ? lib->stub->name : "";
}

/* A letter as a printable byte for traces. */
static int printable(uint32_t letter) {
  return letter >= 0x20 && letter < 0x7F ? (int)letter : '?';
}

/* ---- UTF-8 ---------------------------------------------------------------- */

/* See vqi_rezizuz.h. A byte that does not start a well-formed character
** (stray continuation, overlong form, surrogate, beyond U+10FFFF, cut
** sequence) gives '?' and one byte is used. */
uint32_t vqi_phx_decode(const char* text, uint32_t max_bytes, uint32_t* letters, uint32_t max) {
  uint32_t n = 0, i = 0;
  const unsigned char* s = (const unsigned char*)(text ? text : "");
  while (n < max && i < max_bytes && s[i]) {
    unsigned char c = s[i];
    if (c < 0x80) {
      letters[n++] = c;
      i++;
      continue;
    }
    uint32_t need = 0, cp = 0, min = 0;
    if ((c & 0xE0) == 0xC0) {
      need = 1, cp = c & 0x1F, min = 0x80;
    } else if ((c & 0xF0) == 0xE0) {
      need = 2, cp = c & 0x0F, min = 0x800;
    } else if ((c & 0xF8) == 0xF0) {
      need = 3, cp = c & 0x07, min = 0x10000;
    } else {
      letters[n++] = '?';
      i++;
      continue;
    }
    uint32_t k = 1;
    for (; k <= need; k++) {
      if (i + k >= max_bytes || (s[i + k] & 0xC0) != 0x80) break;
      cp = (cp << 6) | (s[i + k] & 0x3F);
    }
    if (k <= need || (need && cp < min) || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
      letters[n++] = '?';
      i++;
      continue;
    }
    letters[n++] = cp;
    i += need + 1;
  }
  letters[n] = 0;
  return n;
}

/* Bytes of the UTF-8 form of a code point; 0 for a marker. */
static uint32_t utf8_size(uint32_t cp) {
  if (cp > 0x10FFFF) return 0;
  return cp < 0x80 ? 1 : cp < 0x800 ? 2 : cp < 0x10000 ? 3 : 4;
}

/* Writes the UTF-8 form of cp (utf8_size bytes) at out. */
static void utf8_put(uint32_t cp, char* out) {
  unsigned char* o = (unsigned char*)out;
  if (cp < 0x80) {
    o[0] = (unsigned char)cp;
  } else if (cp < 0x800) {
    o[0] = (unsigned char)(0xC0 | (cp >> 6));
    o[1] = (unsigned char)(0x80 | (cp & 0x3F));
  } else if (cp < 0x10000) {
    o[0] = (unsigned char)(0xE0 | (cp >> 12));
    o[1] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    o[2] = (unsigned char)(0x80 | (cp & 0x3F));
  } else {
    o[0] = (unsigned char)(0xF0 | (cp >> 18));
    o[1] = (unsigned char)(0x80 | ((cp >> 12) & 0x3F));
    o[2] = (unsigned char)(0x80 | ((cp >> 6) & 0x3F));
    o[3] = (unsigned char)(0x80 | (cp & 0x3F));
  }
}

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_encode(const uint32_t* letters, uint32_t count, char* buffer, uint32_t size) {
  if (size == 0) return 0;
  uint32_t used = 0;
  for (uint32_t i = 0; i < count; i++) {
    uint32_t n = utf8_size(letters[i]);
    if (n == 0) continue;
    if (used + n > size - 1) break;
    utf8_put(letters[i], buffer + used);
    used += n;
  }
  buffer[used] = 0;
  return used;
}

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
    return VQI_ERROR(h, VQ_E_NEWER, VQ_MSG_REZIZUZ_FLAGS, lib_name(lib));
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
  return VQI_ERROR(h, VQ_E_REGEX, message, lib_name(lib));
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
    return VQI_ERROR(h, VQ_E_REGEX, VQ_MSG_REZIZUZ_DUPLICATE, lib_name(lib), phx_text_of(&a, given),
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

/* The position of the CHAR child of letter in an indexed node, or
** UINT32_MAX. */
static inline uint32_t index_find(const vq_phx_check* node, uint32_t letter) {
  uint32_t lo = 0, hi = node->char_count;
  while (lo < hi) {
    uint32_t mid = (lo + hi) / 2;
    uint32_t l = node->char_index[2 * mid];
    if (l == letter) return node->char_index[2 * mid + 1];
    if (l < letter)
      lo = mid + 1;
    else
      hi = mid;
  }
  return UINT32_MAX;
}


/* See vqi_rezizuz.h. */
int vqi_phx_compile(vq_session* h, vq_rezizuz* lib) {
  assert(lib != NULL && lib->raw_rules != NULL);
  if (lib->state != VQ_REZIZUZ_OPEN)
    return VQI_ERROR(h, VQ_E_STATE, VQ_MSG_REZIZUZ_COMPILED, lib_name(lib));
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
    vqi_trace(h, 0, VQ_MODULE, fn, "Input letter is '%c' (%d)", printable(letter), (int)letter);
    vqi_trace(h, 0, VQ_MODULE, fn, "Check type is %d", (int)check->type);
    vqi_trace(h, 0, VQ_MODULE, fn, "Checking against state char '%c' (%d)",
              printable(check->letter), (int)check->letter);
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

static int ref_push(vq_phx_ref_stack* s, const vq_phx_raw_rule* v) {
  if (s->count == s->capacity) {
    if (s->capacity >= VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
    uint32_t capacity = phx_stack_grown(s->capacity);
    const vq_phx_raw_rule** grown =
        (const vq_phx_raw_rule**)realloc((void*)s->items, (size_t)capacity * sizeof *grown);
    if (!grown) return VQ_E_GENERIC;
    s->items = grown;
    s->capacity = capacity;
  }
  s->items[s->count++] = v;
  return 0;
}

/* Pins check: the new pin goes first in the active list. 0 or -1. */
static int pin_new(vq_phx_pin_list* list, const vq_phx_check* check) {
  if (!list->free) {
    vq_phx_pin_block* block = (vq_phx_pin_block*)calloc(1, sizeof *block);
    if (!block) return VQ_E_GENERIC;
    block->next = list->blocks;
    list->blocks = block;
    for (int i = 0; i < VQ_PHX_PIN_BLOCK; i++) {
      block->pins[i].next = list->free;
      list->free = &block->pins[i];
    }
  }
  vq_phx_pin* p = list->free;
  list->free = p->next;
  p->check = check;
  p->prev = NULL;
  p->next = list->active;
  if (list->active) list->active->prev = p;
  list->active = p;
  return 0;
}

/* Drops an active pin back to the free list. */
static void pin_drop(vq_phx_pin_list* list, vq_phx_pin* p) {
  if (p->prev)
    p->prev->next = p->next;
  else
    list->active = p->next;
  if (p->next) p->next->prev = p->prev;
  p->prev = NULL;
  p->next = list->free;
  list->free = p;
}

/* Drops every active pin. */
static void pins_drop_all(vq_phx_pin_list* list) {
  while (list->active) pin_drop(list, list->active);
}

/* Empties every stack and drops every pin; capacity is kept. */
static void context_reset(vq_rezizuz_context* ctx) {
  ctx->input.count = ctx->pending.count = ctx->output.count = 0;
  ctx->grabs.count = ctx->grab_ends.count = 0;
  pins_drop_all(&ctx->pins);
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

/* ---- the rewrite loop -------------------------------------------------------------- */

/* Traces a list of letters as "[%c]" each after a title. */
static void trace_letters(vq_session* h, const char* fn, const char* title, const uint32_t* items,
                          uint32_t from, uint32_t to) {
  char line[1024];
  uint32_t used = (uint32_t)vqi_strlcpy(line, title, sizeof line);
  for (uint32_t i = from; i < to && used + 4 < sizeof line; i++) {
    line[used++] = '[';
    line[used++] = (char)printable(items[i]);
    line[used++] = ']';
    line[used] = 0;
  }
  vqi_trace(h, 0, VQ_MODULE, fn, "%s", line);
}

/* Grabs from which the choice reads its prefixes' strongest grabs from a
** table made once, instead of looking through each prefix again. */
#define PHX_CHOICE_TABLED 64u

/* The strongest grab among grabs 0 to n - 1, moved before any grab that
** ends before it begins (see the comment in the loop). strongest, when
** given, has room for n entries and gets, per prefix, its strongest grab.
** */
static uint32_t find_priority_grab(vq_session* h, const vq_phx_raw_rule* const* rules,
                                   const uint32_t* ends, uint32_t n, uint32_t* strongest) {
  static const char fn[] = "find_priority_grab";
  if (VQI_TRACING(h)) {
    vqi_trace(h, 0, VQ_MODULE, fn, "Grab bag looks like this (# Search Ends Len):");
    for (uint32_t i = 0; i < n; i++) {
      phx_text t;
      vqi_trace(h, 0, VQ_MODULE, fn, "%d: %s %d %d\n", (int)i, phx_text_of(&t, rules[i]->search),
                (int)ends[i], (int)rules[i]->check_count);
    }
  }
  /* The procedure over grabs 0..n-1 chooses the strongest grab b; when a
  ** grab ends before b starts, the choice is made again over the grabs up to
  ** the last such one, whose own strongest grab has no earlier grab ending
  ** before it once chosen. So it is a loop over shrinking prefixes. */
  /* A later grab replaces the choice when it is stronger, or of the same
  ** order and a twin (a twin beats its own rule). */
  auto replaces = [&](uint32_t i, uint32_t b) {
    return rules[i]->order < rules[b]->order ||
           (rules[i]->order == rules[b]->order && rules[i]->derived);
  };
  if (strongest) {
    strongest[0] = 0;
    for (uint32_t i = 1; i < n; i++) strongest[i] = replaces(i, strongest[i - 1]) ? i : strongest[i - 1];
  }
  for (;;) {
    uint32_t b = 0;
    if (strongest) {
      b = strongest[n - 1];
    } else {
      for (uint32_t i = 1; i < n; i++)
        if (replaces(i, b)) b = i;
    }
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "(0 based) grab with highest priority is %d", (int)b);
    if (b == 0) return 0;
    if (VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, fn, "hipri pos=%d. Check for overlap situation", (int)b);
    int64_t limit = (int64_t)ends[b] - rules[b]->check_count;
    int64_t j;
    if (strongest) {
      /* Ends never fall: the grabs that end by limit come first. */
      j = limit < 0 ? -1
                    : (int64_t)(std::upper_bound(ends, ends + b, (uint32_t)limit) - ends) - 1;
    } else {
      j = (int64_t)b - 1;
      while (j >= 0 && (int64_t)ends[j] > limit) j--;
    }
    if (j < 0) {
      if (VQI_TRACING(h))
        vqi_trace(h, 0, VQ_MODULE, fn, "No non-overlaps found. Continuing with current hipri");
      return b;
    }
    if (VQI_TRACING(h)) {
      phx_text t;
      vqi_trace(h, 0, VQ_MODULE, fn, "Non-overlapping grab found before hi-pri: '%s'",
                phx_text_of(&t, rules[j]->search));
    }
    if (j == 0) return 0;
    if (VQI_TRACING(h)) vqi_trace(h, 0, VQ_MODULE, fn, "   determine hi-pri again.\n");
    n = (uint32_t)j + 1;
  }
}

/* The letter an emit element stands for: a copy at position i is the
** pending letter start + i; 0 when that position is past the pending
** letters (nothing is written then). */
static inline int emit_letter(const vq_rezizuz_context* ctx, const vq_phx_raw_rule* r, int32_t i,
                              uint32_t start, uint32_t* letter) {
  uint32_t e = r->emit[i];
  if (e != VQ_PHX_COPY) {
    *letter = e;
    return 1;
  }
  uint64_t at = (uint64_t)start + (uint64_t)i;
  if (at >= ctx->pending.count) return 0;
  *letter = ctx->pending.items[at];
  return 1;
}

/* Pushes the pending letters from the last down to index from back onto
** the input, so that they are read again in their order. 0 or -1. */
static int push_back_pending(vq_rezizuz_context* ctx, uint64_t from) {
  for (uint64_t i = ctx->pending.count; i > from; i--)
    if (phx_push(&ctx->input, ctx->pending.items[i - 1]) < 0) return VQ_E_GENERIC;
  return 0;
}

static const char PHX_RUN_FN[] = "phx_internal_execute";

/* Records a grab of rule ending at pending index top. 0 or -1. */
static inline int grab_add(vq_rezizuz_context* ctx, const vq_phx_raw_rule* rule, uint32_t top) {
  if (ref_push(&ctx->grabs, rule) < 0 || phx_push(&ctx->grab_ends, top) < 0) return VQ_E_GENERIC;
  return 0;
}

/* One step through the tree: every pin active now (the root first, then
** the older pins newest first) is moved by letter; new pins go before the
** root and are not visited in this step. 0 or -1. */
static int step_walk(phx_run* run, uint32_t letter, uint32_t top) {
  vq_session* h = run->h;
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  vq_phx_pin_list* pins = &ctx->pins;
  const char* fn = PHX_RUN_FN;
  if (pin_new(pins, run->lib->fsm_root) < 0) return VQ_E_GENERIC;
  for (vq_phx_pin* p = pins->active; p;) {
    vq_phx_pin* next = p->next;
    const vq_phx_check* node = p->check;
    /* A child the letter passes: grab its rule, pin it when it goes on. */
    auto positive = [&](const vq_phx_check* child) -> int {
      if (tracing) vqi_trace(h, 0, VQ_MODULE, fn, "  Positive. Pin '%c'", printable(letter));
      if (child->rule) {
        if (tracing) {
          phx_text a, b;
          vqi_trace(h, 0, VQ_MODULE, fn, "Grabbing '%s' (int pos %d)--> '%s'",
                    phx_text_of(&a, child->rule->search), (int)top,
                    phx_text_of(&b, child->rule->replace));
        }
        if (grab_add(ctx, child->rule, top) < 0) return VQ_E_GENERIC;
      }
      if (child->child_count && pin_new(pins, child) < 0) return VQ_E_GENERIC;
      return 0;
    };
    if (node->char_index && !tracing && letter != VQ_PHX_ANY_LETTER) {
      /* The same children in the same order: the CHAR child of the
      ** letter merged into the other children by position. */
      uint32_t at = index_find(node, letter);
      for (uint32_t k = 0; k <= node->other_count; k++) {
        uint32_t other = k < node->other_count ? node->other_index[k] : UINT32_MAX;
        if (at < other) {
          if (positive(&node->children[at]) < 0) return VQ_E_GENERIC;
          at = UINT32_MAX;
        }
        if (other != UINT32_MAX && phx_check_passes(letter, &node->children[other]) &&
            positive(&node->children[other]) < 0)
          return VQ_E_GENERIC;
      }
    } else {
      for (uint32_t k = 0; k < node->child_count; k++) {
        const vq_phx_check* child = &node->children[k];
        if (!(tracing ? vqi_phx_do_check(h, letter, child) : phx_check_passes(letter, child)))
          continue;
        if (positive(child) < 0) return VQ_E_GENERIC;
      }
    }
    pin_drop(pins, p);
    p = next;
  }
  return 0;
}

/* The same step through the library's step table. 0 or -1. */
static inline int step_table(phx_run* run, uint32_t letter, uint32_t top) {
  const vq_phx_table* t = run->table;
  const phx_step* step = &run->steps[(size_t)run->state * t->symbols + phx_table_symbol(t, letter)];
  run->state = step->next;
  const vq_phx_raw_rule* const* grabs = run->grabs + step->grab_at;
  for (uint32_t i = 0; i < step->grab_count; i++)
    if (grab_add(run->ctx, grabs[i], top) < 0) return VQ_E_GENERIC;
  return 0;
}

/* Writes every pending letter unchanged: no rule matched them. 0 or -1. */
static int emit_pending(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (run->tracing)
    trace_letters(run->h, PHX_RUN_FN, "No grabs...Emit int-stack: ", ctx->pending.items, 0,
                  ctx->pending.count);
  for (uint32_t i = 0; i < ctx->pending.count; i++)
    if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  ctx->pending.count = 0;
  return 0;
}

/* The replacement of a rule read again: the pending letters after its split
** go back onto the input, then its emit list. 0 or -1. */
static int apply_rewind(phx_run* run, const vq_phx_raw_rule* r, uint32_t start, uint64_t rest) {
  vq_rezizuz_context* ctx = run->ctx;
  if (run->tracing)
    trace_letters(run->h, PHX_RUN_FN, "Push-back post: ", ctx->pending.items,
                  (uint32_t)std::min<uint64_t>(rest, ctx->pending.count), ctx->pending.count);
  if (push_back_pending(ctx, rest) < 0) return VQ_E_GENERIC;
  if (run->tracing && r->emit_count)
    trace_letters(run->h, PHX_RUN_FN, "Push-back repl: ", r->emit, 0, (uint32_t)r->emit_count);
  for (int32_t i = r->emit_count; i > 0; i--) {
    uint32_t l;
    if (emit_letter(ctx, r, i - 1, start, &l) && phx_push(&ctx->input, l) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* The replacement of a rule written: its emit list (or, for an ignoring
** rule, the matched letters unchanged), the letters after its split back
** onto the input. 0 or -1. */
static int apply_emit(phx_run* run, const vq_phx_raw_rule* r, uint32_t start, uint64_t rest) {
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  if (!(r->flags & VQ_PHX_FLAG_IGNORE)) {
    if (tracing && r->emit_count)
      trace_letters(run->h, PHX_RUN_FN, "Emit repl: ", r->emit, 0, (uint32_t)r->emit_count);
    for (int32_t i = 0; i < r->emit_count; i++) {
      uint32_t l;
      if (emit_letter(ctx, r, i, start, &l) && phx_push(&ctx->output, l) < 0) return VQ_E_GENERIC;
    }
  }
  if (tracing)
    trace_letters(run->h, PHX_RUN_FN, "Push-back post: ", ctx->pending.items,
                  (uint32_t)std::min<uint64_t>(rest, ctx->pending.count), ctx->pending.count);
  if (push_back_pending(ctx, rest) < 0) return VQ_E_GENERIC;
  if (r->flags & VQ_PHX_FLAG_IGNORE) {
    uint64_t last = std::min<uint64_t>((uint64_t)ctx->pending.count, rest);
    if (tracing)
      vqi_trace(run->h, 0, VQ_MODULE, PHX_RUN_FN, "IGNORE flag set, emit pos %d - %d: ",
                (int)start, (int)last - 1);
    for (uint64_t i = start; i < last; i++)
      if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* After a rule that re-marks the beginning of a word: BOW goes onto the
** input. 0 or -1. */
static int apply_reset_bow(phx_run* run, const vq_phx_raw_rule* r, uint32_t start) {
  vq_rezizuz_context* ctx = run->ctx;
  /* A rule that consumed nothing but a beginning-of-word marker would put
  ** the same marker back before the same letters for ever: each such
  ** application costs a rewind, and none is left, it puts none. */
  int only_bow =
      r->split == 1 && start < ctx->pending.count && ctx->pending.items[start] == VQ_PHX_BOW;
  if (only_bow) {
    if (run->budget <= 0) return 0;
    run->budget--;
  }
  if (run->tracing) vqi_trace(run->h, 0, VQ_MODULE, PHX_RUN_FN, "Pushing BOW onto input stack");
  return phx_push(&ctx->input, VQ_PHX_BOW) < 0 ? VQ_E_GENERIC : 0;
}

/* Applies the grab the priorities choose to the pending letters: the
** letters before its match are written, the rule (or its twin when the
** twin matched too) rewinds or writes, and the grabs start afresh. 0 or
** -1. */
static int apply_grab(phx_run* run) {
  vq_session* h = run->h;
  vq_rezizuz_context* ctx = run->ctx;
  const int tracing = run->tracing;
  if (tracing)
    trace_letters(h, PHX_RUN_FN, "Grabs exist...int-stack: ", ctx->pending.items, 0,
                  ctx->pending.count);
  uint32_t* strongest = NULL;
  if (ctx->grabs.count > PHX_CHOICE_TABLED) {
    if (phx_stack_room(&ctx->choice, ctx->grabs.count) < 0) return VQ_E_GENERIC;
    strongest = ctx->choice.items;
  }
  uint32_t w = ctx->grabs.count == 1
                   ? 0
                   : find_priority_grab(h, ctx->grabs.items, ctx->grab_ends.items,
                                        ctx->grabs.count, strongest);
  const vq_phx_raw_rule* r = ctx->grabs.items[w];
  uint32_t end = ctx->grab_ends.items[w];
  if (tracing) {
    phx_text t;
    vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "Preferred repl: '%s' ending at stack pos %d",
              phx_text_of(&t, r->replace), (int)end);
  }
  int64_t first = (int64_t)end - r->check_count + 1;
  assert(first >= 0);
  uint32_t start = first > 0 ? (uint32_t)first : 0;
  if (tracing) trace_letters(h, PHX_RUN_FN, "Emit pre: ", ctx->pending.items, 0, start);
  for (uint32_t i = 0; i < start; i++)
    if (phx_push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
  if (r->twin)
    for (uint32_t g = 0; g < ctx->grabs.count; g++)
      if (ctx->grabs.items[g] == r->twin) {
        r = r->twin;
        break;
      }
  uint64_t rest = (uint64_t)start + (uint64_t)r->split;
  int rc;
  if ((r->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0) {
    run->budget--;
    rc = apply_rewind(run, r, start, rest);
  } else {
    rc = apply_emit(run, r, start, rest);
  }
  if (rc == 0 && (r->flags & VQ_PHX_FLAG_RESET_BOW)) rc = apply_reset_bow(run, r, start);
  if (rc < 0) return rc;
  ctx->pending.count = 0;
  ctx->grabs.count = 0;
  ctx->grab_ends.count = 0;
  return 0;
}

/* The rewrite loop over the filled input stack into the output stack: each
** letter read moves the pins (through the step table when the library has
** one and no trace is written); once no pin stands, the pending letters are
** written, or the chosen grab is applied. 0; 114 (recorded) when the input
** ran out with the budget at 0; -603 when the work area was not empty; -1
** when a push cannot grow. */
static int phx_internal_execute(vq_session* h, const vq_rezizuz* lib, vq_rezizuz_context* ctx,
                                bool ascii) {
  if (ctx->grabs.count || ctx->grab_ends.count || ctx->output.count || ctx->pending.count ||
      ctx->pins.active)
    return VQ_E_STATE;
  phx_run run = {h, lib, ctx, VQI_TRACING(h),
                 2 * (int64_t)lib->rule_count * (int64_t)ctx->input.count, 0,
                 NULL, NULL, NULL, ascii};
  if (run.tracing) vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "Maximum rewinds: %d", (int)run.budget);
  const uint32_t runs = lib->table && !run.tracing ? vqi_phx_table_runs(lib->table) : 0;
  const int tabled = (runs & VQ_PHX_RUN_STEPS) != 0;
  if (runs) {
    run.table = lib->table;
    run.steps = lib->table->steps.data();
    run.grabs = lib->table->grabs.data();
  }
  if (runs & VQ_PHX_RUN_ONCE) {
    if (vqi_phx_flat_run(&run) < 0) return VQ_E_GENERIC;
  } else if (runs & VQ_PHX_RUN_SCAN) {
    if (vqi_phx_scan_run(&run) < 0) return VQ_E_GENERIC;
  }
  while (ctx->input.count) {
    uint32_t letter = ctx->input.items[--ctx->input.count];
    if (run.tracing)
      vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "--Incoming letter-->'%c'", printable(letter));
    if (phx_push(&ctx->pending, letter) < 0) return VQ_E_GENERIC;
    uint32_t top = ctx->pending.count - 1;
    if ((tabled ? step_table(&run, letter, top) : step_walk(&run, letter, top)) < 0)
      return VQ_E_GENERIC;
    if (ctx->input.count == 0) {
      if (run.tracing) {
        vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "End of input string");
        if (ctx->pins.active) vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "    Release dangling pin");
      }
      pins_drop_all(&ctx->pins);
      run.state = 0;
    }
    if (tabled ? run.state != 0 : ctx->pins.active != NULL) {
      if (run.tracing)
        trace_letters(h, PHX_RUN_FN, "Int-stack: ", ctx->pending.items, 0, ctx->pending.count);
      continue;
    }
    if ((ctx->grabs.count == 0 ? emit_pending(&run) : apply_grab(&run)) < 0) return VQ_E_GENERIC;
  }
  if (run.budget > 0) return 0;
  return VQI_ERROR(h, VQ_W_REZIZUZ_REWINDS, VQ_MSG_REZIZUZ_REWINDS, lib_name(lib));
}

/* Lays out the n letters of a text on an input stack (items, room for 3n),
** to be read from its top: the words from the last letter back, each word
** as EOW, letters, BOW. Letters are uint32_t letters or, for an ASCII text,
** its bytes. Returns the elements laid out. */
template <typename Letter>
static inline uint32_t layout_text(const Letter* letters, uint32_t n, uint32_t* items) {
  uint32_t count = 0;
  for (uint32_t i = n; i > 0; i--) {
    uint32_t c = letters[i - 1];
    if (c == ' ') {
      items[count++] = c;
      continue;
    }
    if (i == n || letters[i] == ' ') items[count++] = VQ_PHX_EOW;
    items[count++] = c;
    if (i == 1 || letters[i - 2] == ' ') items[count++] = VQ_PHX_BOW;
  }
  return count;
}

/* The letters of an input whose letters kept (VQ_PHX_MAX_LETTERS) are all
** ASCII, which are its bytes as vqi_phx_decode would decode them, and in
** *spaced whether a space is among them; UINT32_MAX for any other input. */
static inline uint32_t ascii_letters(const char* input, bool* spaced) {
  const unsigned char* s = (const unsigned char*)input;
  const uint32_t n = (uint32_t)strnlen(input, VQ_PHX_MAX_LETTERS);
  /* A count known before the loop lets the compiler test many bytes at a
  ** time. */
  unsigned char high = 0, space = 0;
  for (uint32_t i = 0; i < n; i++) {
    high |= s[i];
    space |= s[i] == ' ';
  }
  *spaced = space != 0;
  return high & 0x80 ? UINT32_MAX : n;
}

/* See vqi_rezizuz.h. */
int vqi_phx_execute(vq_session* h, const vq_rezizuz* lib, vq_rezizuz_context* ctx,
                    const char* input, char* output, uint32_t room) {
  output[0] = 0;
  if (!input || !input[0]) return 0;
  if (!lib || lib->state != VQ_REZIZUZ_COMPILED || !lib->fsm_root) return VQ_E_GENERIC;
  assert(ctx != NULL);
  ctx->input.count = ctx->pending.count = ctx->output.count = 0;
  uint32_t letters[VQ_PHX_MAX_LETTERS + 1];
  /* An ASCII text is laid out from its bytes, without decoding. */
  bool spaced = true;
  uint32_t n = ascii_letters(input, &spaced);
  const bool ascii = n != UINT32_MAX;
  if (!ascii) n = vqi_phx_decode(input, VQ_REZIZUZ_TEXT_MAX, letters, VQ_PHX_MAX_LETTERS);
  /* At most three elements a letter. */
  int rc = phx_stack_room(&ctx->input, 3 * n);
  if (rc == 0) {
    uint32_t count;
    if (ascii && !spaced) {
      /* One word: its markers around its letters, the last letter first. */
      uint32_t* items = ctx->input.items;
      const unsigned char* bytes = (const unsigned char*)input;
      items[0] = VQ_PHX_EOW;
      for (uint32_t i = 0; i < n; i++) items[n - i] = bytes[i];
      items[n + 1] = VQ_PHX_BOW;
      count = n + 2;
    } else {
      count = ascii ? layout_text((const unsigned char*)input, n, ctx->input.items)
                    : layout_text(letters, n, ctx->input.items);
    }
    ctx->input.count = count;
    rc = phx_internal_execute(h, lib, ctx, ascii);
  }
  if (rc < 0) {
    /* Leave the work area empty so that the next run starts clean. */
    if (rc != VQ_E_STATE) context_reset(ctx);
    return rc;
  }
  uint32_t used = 0;
  int cut = 0;
  for (uint32_t i = 0; i < ctx->output.count; i++) {
    uint32_t cp = ctx->output.items[i];
    if (cp < 0x80 && used < room) {
      output[used++] = (char)cp;
      continue;
    }
    uint32_t size = utf8_size(cp);
    if (size == 0) continue;
    if (size > room - used) {
      cut = 1;
      break;
    }
    utf8_put(cp, output + used);
    used += size;
  }
  output[used] = 0;
  ctx->output.count = 0;
  if (cut) return VQI_ERROR(h, VQ_W_REZIZUZ_CUT, VQ_MSG_REZIZUZ_CUT, lib_name(lib));
  return rc;
}

