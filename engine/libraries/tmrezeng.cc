/*
** The rule engine of RezizuZ libraries: raw rules as added, compiling them
** into a tree of checks (sorted by priority, with derived twins for
** end-of-word rules when a space rule exists), and the rewrite loop that
** walks the tree over the letters of a text with pins, collects the rules
** that match (grabs), chooses one by priority and position and emits,
** rewinds, ignores or re-marks the beginning of a word. Also the per-handle
** work area the loop runs in. See vqi_rezizuz.h.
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

static vq_phx_table* table_make(const vq_phx_check* root, const vq_phx_raw_holder* holder);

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
  lib->table = table_make(root, holder); /* none: runs walk the tree */
  lib->state = VQ_REZIZUZ_COMPILED;
  return 0;
}

/* ---- checks ------------------------------------------------------------------- */

/* 1 when letter is a member of the class. */
static int class_member(const vq_phx_class* cls, uint32_t letter) {
  for (int32_t i = 0; i < cls->count; i++)
    if (cls->members[i] == letter) return 1;
  return 0;
}

/* The check without tracing. */
static inline int check_passes(uint32_t letter, const vq_phx_check* check) {
  if (letter == VQ_PHX_ANY_LETTER) return 1;
  switch (check->type) {
    case VQ_PHX_CHECK_BOW:
      return letter == VQ_PHX_BOW;
    case VQ_PHX_CHECK_EOW:
      return letter == VQ_PHX_EOW;
    case VQ_PHX_CHECK_CHAR:
      return letter == check->letter;
    case VQ_PHX_CHECK_ANY:
      return 1;
    case VQ_PHX_CHECK_CLASS:
      return class_member(&check->cls, letter);
    case VQ_PHX_CHECK_NOTCLASS:
      return !class_member(&check->cls, letter);
    default:
      return 0;
  }
}

/* See vqi_rezizuz.h. */
int vqi_phx_do_check(vq_session* h, uint32_t letter, const vq_phx_check* check) {
  static const char fn[] = "vqi_phx_do_check";
  if (VQI_TRACING(h)) {
    vqi_trace(h, 0, VQ_MODULE, fn, "Input letter is '%c' (%d)", printable(letter), (int)letter);
    vqi_trace(h, 0, VQ_MODULE, fn, "Check type is %d", (int)check->type);
    vqi_trace(h, 0, VQ_MODULE, fn, "Checking against state char '%c' (%d)",
              printable(check->letter), (int)check->letter);
  }
  return check_passes(letter, check);
}

/* ---- the step table ------------------------------------------------------------ */

/* What a run does at one step is a function of the pins it stands at (in
** their order) and of the letter read: the root and those pins are visited,
** each child the letter passes adds its rule to the grabs and, when it goes
** on, a pin. The table holds that function for every set of pins reachable
** from none, over the letters the rules tell apart: each letter a check
** names has a symbol of its own, every other letter shares one, and the
** markers and VQ_PHX_ANY_LETTER have theirs. */

/* The stand-in for the letters no check names: above every code point,
** below the markers. */
#define PHX_OTHER_LETTER 0x0FFFFFFEu

/* At most this many states, steps (states times symbols) and child checks
** go into a table; a tree that needs more is walked, so that compiling a
** library whose partial matches combine in very many ways stays quick. */
#define PHX_TABLE_MAX_STATES 1024u
#define PHX_TABLE_MAX_STEPS (1u << 17)
#define PHX_TABLE_MAX_CHECKS (1u << 21)

/* One step: the state reached and the grabs made, grabs[grab_at ..
** grab_at + grab_count - 1] in the order the walk makes them. */
typedef struct phx_step {
  uint32_t next;
  uint32_t grab_at;
  uint32_t grab_count;
} phx_step;

/* One step of the scan table: the state one match reaches (0 when no pin
** goes on) and the order of the strongest rule it grabs, or
** PHX_SCAN_NO_RULE. */
#define PHX_NO_RULE UINT32_MAX
typedef struct phx_scan_step {
  uint16_t next;
  uint16_t rule;
} phx_scan_step;
#define PHX_SCAN_NO_RULE 0xFFFFu
/* A position a flat run has not read yet (no state of a table is it). */
#define PHX_FLAT_UNREAD 0xFFFFu

/* What a scan run reads of a rule, kept together: its emit list is
** emits[emit_at .. emit_at + emit_count). */
typedef struct phx_scan_rule {
  int32_t checks;
  int32_t split;
  uint32_t flags;
  uint32_t emit_at;
  int32_t emit_count;
} phx_scan_rule;

struct vq_phx_table {
  uint32_t symbols;                 /* per state */
  uint32_t symbol_other, symbol_bow, symbol_eow, symbol_any;
  uint32_t low[256];                /* symbol of each letter below 256 */
  std::vector<uint32_t> letters;    /* the named letters from 256, sorted */
  std::vector<uint32_t> letter_symbols;
  std::vector<phx_step> steps;      /* state * symbols + symbol; state 0 stands at no pin */
  std::vector<const vq_phx_raw_rule*> grabs;
  /* The scan table, made for a library without twins (empty otherwise):
  ** the walk of the matches that start at one letter, state * symbols +
  ** symbol, state 0 standing at no pin and state 1 at the root. A run over
  ** it reads each letter once per start instead of once per reading of
  ** the text (see scan_run). */
  std::vector<phx_scan_step> scan;
  std::vector<phx_scan_rule> by_order; /* the rules by order */
  std::vector<uint32_t> emits;         /* their emit lists */
  uint32_t depth = 0; /* most checks of a pattern; 0 without a scan table */
  /* The steps of a library with a scan table, flattened for the run that
  ** reads each text once (see flat_run): state * symbols + symbol gives the
  ** state reached and the order of the strongest rule grabbed. Empty when
  ** the library has no steps or no scan table. */
  std::vector<phx_scan_step> flat;
  /* The states of flat are the offsets of their rows (when they fit),
  ** so that a step is one look-up without a product. */
  bool flat_rows = false;
  uint32_t allowed = ~0u; /* the runs vqi_phx_table_runs_limit leaves */
};

/* See vqi_rezizuz.h. */
void vqi_phx_table_free(vq_phx_table* table) { delete table; }

/* See vqi_rezizuz.h. */
int vqi_phx_table_scans(const vq_phx_table* table) { return table && table->depth ? 1 : 0; }

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_table_runs(const vq_phx_table* table) {
  if (!table) return 0;
  uint32_t runs = (table->steps.empty() ? 0 : VQ_PHX_RUN_STEPS) |
                  (table->depth ? VQ_PHX_RUN_SCAN : 0) | (table->flat.empty() ? 0 : VQ_PHX_RUN_ONCE);
  return runs & table->allowed;
}

/* See vqi_rezizuz.h. */
uint32_t vqi_phx_table_runs_limit(vq_phx_table* table, uint32_t mask) {
  if (!table) return 0;
  uint32_t before = table->allowed;
  table->allowed = mask;
  return before;
}

/* The symbol of a letter. */
static inline uint32_t table_symbol(const vq_phx_table* t, uint32_t letter) {
  if (letter < 256) return t->low[letter];
  if (letter == VQ_PHX_BOW) return t->symbol_bow;
  if (letter == VQ_PHX_EOW) return t->symbol_eow;
  if (letter == VQ_PHX_ANY_LETTER) return t->symbol_any;
  auto at = std::lower_bound(t->letters.begin(), t->letters.end(), letter);
  if (at != t->letters.end() && *at == letter) return t->letter_symbols[at - t->letters.begin()];
  return t->symbol_other;
}

/* Collects the letters the checks at and below node name. */
static void named_letters(const vq_phx_check* node, std::vector<uint32_t>* out) {
  for (uint32_t i = 0; i < node->child_count; i++) {
    const vq_phx_check* c = &node->children[i];
    if (c->type == VQ_PHX_CHECK_CHAR) out->push_back(c->letter);
    if (c->type == VQ_PHX_CHECK_CLASS || c->type == VQ_PHX_CHECK_NOTCLASS)
      for (int32_t k = 0; k < c->cls.count; k++) out->push_back(c->cls.members[k]);
    named_letters(c, out);
  }
}

/* Appends to out the grabs of one step that the choice among grabs can
** tell apart from the whole group: the strongest (as find_priority_grab
** chooses within the group) and every twin, in their order. All grabs of a
** step end at the same letter, so the choice, which only ever narrows to
** the grabs up to the end of a step, chooses the same rule, and the search
** for a twin of the chosen rule sees every twin. */
static void group_keep(const std::vector<const vq_phx_raw_rule*>& group,
                       std::vector<const vq_phx_raw_rule*>* out) {
  if (group.empty()) return;
  size_t b = 0;
  for (size_t i = 1; i < group.size(); i++)
    if (group[i]->order < group[b]->order ||
        (group[i]->order == group[b]->order && group[i]->derived))
      b = i;
  for (size_t i = 0; i < group.size(); i++)
    if (i == b || group[i]->derived) out->push_back(group[i]);
}

/* A hash of a list of pins, for the states of a table being built. */
struct pins_hash {
  size_t operator()(const std::vector<const vq_phx_check*>& pins) const {
    size_t hash = pins.size();
    for (const vq_phx_check* p : pins) hash = hash * 1000003u ^ (size_t)(uintptr_t)p;
    return hash;
  }
};

/* Collects the nodes below node, in tree order. */
static void tree_nodes(const vq_phx_check* node, std::vector<const vq_phx_check*>* out) {
  for (uint32_t i = 0; i < node->child_count; i++) {
    out->push_back(&node->children[i]);
    tree_nodes(&node->children[i], out);
  }
}

/* The children of node that each symbol passes, in their order, for the
** nodes that go on. */
typedef struct phx_passing {
  std::unordered_map<const vq_phx_check*, uint32_t> slot_of;
  std::vector<uint32_t> pass_at;  /* slot * symbols + symbol: first of its children */
  std::vector<const vq_phx_check*> passing;
} phx_passing;

/* Makes the scan table of a library whose holder has no twin: from one
** start, the set of nodes a match stands at (sorted) and, per symbol, the
** set the passing children that go on make and the strongest rule among
** the passing children. Without twins every rule has an order of its own,
** so that rule is the only grab of the step the choice can take. Leaves
** the scan table empty when the holder has twins or the table grows past
** the limits of the step table. May throw std::bad_alloc. */
static void scan_make(vq_phx_table* t, const vq_phx_check* root, const vq_phx_raw_holder* holder,
                      const phx_passing& pass) {
  uint32_t depth = 1;
  for (uint32_t i = 0; i < holder->count; i++) {
    const vq_phx_raw_rule* r = holder->rules[i];
    if (r->derived || r->order != (int32_t)i) return;
    if (r->check_count > (int32_t)depth) depth = (uint32_t)r->check_count;
  }
  if (holder->count >= PHX_SCAN_NO_RULE) return;
  std::vector<std::vector<const vq_phx_check*>> states(2);
  states[1].push_back(root);
  std::unordered_map<std::vector<const vq_phx_check*>, uint32_t, pins_hash> ids;
  ids[states[0]] = 0;
  ids[states[1]] = 1;
  std::vector<phx_scan_step> scan((size_t)2 * t->symbols, phx_scan_step{0, PHX_SCAN_NO_RULE});
  std::vector<const vq_phx_check*> made;
  for (uint32_t state = 1; state < states.size(); state++) {
    if (states.size() > PHX_TABLE_MAX_STATES ||
        (uint64_t)states.size() * t->symbols > PHX_TABLE_MAX_STEPS)
      return;
    scan.resize((size_t)(state + 1) * t->symbols);
    for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
      made.clear();
      uint32_t rule = PHX_NO_RULE;
      for (const vq_phx_check* node : states[state]) {
        size_t at = (size_t)pass.slot_of.at(node) * t->symbols + symbol;
        for (uint32_t k = pass.pass_at[at]; k < pass.pass_at[at + 1]; k++) {
          const vq_phx_check* child = pass.passing[k];
          if (child->rule) rule = std::min(rule, (uint32_t)child->rule->order);
          if (child->child_count) made.push_back(child);
        }
      }
      std::sort(made.begin(), made.end());
      auto found = ids.find(made);
      if (found == ids.end()) {
        found = ids.emplace(made, (uint32_t)states.size()).first;
        states.push_back(made);
      }
      uint16_t grab = (uint16_t)(rule == PHX_NO_RULE ? PHX_SCAN_NO_RULE : rule);
      scan[(size_t)state * t->symbols + symbol] = phx_scan_step{(uint16_t)found->second, grab};
    }
  }
  t->scan = std::move(scan);
  for (uint32_t i = 0; i < holder->count; i++) {
    const vq_phx_raw_rule* r = holder->rules[i];
    t->by_order.push_back(phx_scan_rule{r->check_count, r->split, r->flags,
                                        (uint32_t)t->emits.size(), r->emit_count});
    t->emits.insert(t->emits.end(), r->emit, r->emit + r->emit_count);
  }
  /* Room to read four letters from any emit list. */
  t->emits.insert(t->emits.end(), 4, 0);
  t->depth = depth;
}

/* Builds the table of a compiled tree: its steps, and its scan table when
** the holder has no twins. None when memory runs out, or when the steps
** would pass the limits above and no scan table is made; with a scan table
** the steps may be left empty, since runs then read the scan table. */
static vq_phx_table* table_make(const vq_phx_check* root, const vq_phx_raw_holder* holder) {
  vq_phx_table* t = new (std::nothrow) vq_phx_table();
  if (!t) return NULL;
  try {
    /* The symbols and the letter each stands for: the named letters that
    ** pass the same checks share one, and the other letters share the one
    ** of PHX_OTHER_LETTER. */
    std::vector<uint32_t> named;
    named_letters(root, &named);
    std::sort(named.begin(), named.end());
    named.erase(std::unique(named.begin(), named.end()), named.end());
    std::vector<const vq_phx_check*> nodes;
    tree_nodes(root, &nodes);
    std::map<std::vector<bool>, uint32_t> by_checks;
    std::vector<uint32_t> stand_for;
    auto symbol_of = [&](uint32_t letter) {
      std::vector<bool> passes(nodes.size());
      for (size_t i = 0; i < nodes.size(); i++) passes[i] = check_passes(letter, nodes[i]) != 0;
      auto found = by_checks.emplace(std::move(passes), (uint32_t)stand_for.size());
      if (found.second) stand_for.push_back(letter);
      return found.first->second;
    };
    t->symbol_other = symbol_of(PHX_OTHER_LETTER);
    t->symbol_bow = symbol_of(VQ_PHX_BOW);
    t->symbol_eow = symbol_of(VQ_PHX_EOW);
    t->symbol_any = symbol_of(VQ_PHX_ANY_LETTER);
    for (uint32_t l = 0; l < 256; l++) t->low[l] = t->symbol_other;
    for (uint32_t l : named) {
      if (l == VQ_PHX_BOW || l == VQ_PHX_EOW || l == VQ_PHX_ANY_LETTER) continue;
      uint32_t symbol = symbol_of(l);
      if (l < 256) {
        t->low[l] = symbol;
      } else {
        t->letters.push_back(l);
        t->letter_symbols.push_back(symbol);
      }
    }
    t->symbols = (uint32_t)stand_for.size();
    /* Per node that goes on (the root and every node of children) and per
    ** symbol, the children the symbol passes, in their order. */
    phx_passing pass;
    std::unordered_map<const vq_phx_check*, uint32_t>& slot_of = pass.slot_of;
    std::vector<uint32_t>& pass_at = pass.pass_at;
    std::vector<const vq_phx_check*>& passing = pass.passing;
    nodes.insert(nodes.begin(), root);
    for (const vq_phx_check* node : nodes) {
      if (!node->child_count && node != root) continue;
      slot_of[node] = (uint32_t)(pass_at.size() / t->symbols);
      for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
        pass_at.push_back((uint32_t)passing.size());
        for (uint32_t k = 0; k < node->child_count; k++)
          if (check_passes(stand_for[symbol], &node->children[k]))
            passing.push_back(&node->children[k]);
      }
    }
    pass_at.push_back((uint32_t)passing.size());
    /* The states, from none, each step walked as a run walks it. */
    std::vector<std::vector<const vq_phx_check*>> states(1);
    std::unordered_map<std::vector<const vq_phx_check*>, uint32_t, pins_hash> ids;
    ids[states[0]] = 0;
    std::vector<const vq_phx_check*> made;
    std::vector<const vq_phx_raw_rule*> group;
    uint64_t checks = 0;
    bool stepped = true;
    for (uint32_t state = 0; stepped && state < states.size(); state++) {
      if (states.size() > PHX_TABLE_MAX_STATES ||
          (uint64_t)states.size() * t->symbols > PHX_TABLE_MAX_STEPS ||
          checks > PHX_TABLE_MAX_CHECKS) {
        stepped = false;
        break;
      }
      for (uint32_t symbol = 0; symbol < t->symbols; symbol++) {
        made.clear();
        group.clear();
        for (size_t v = 0; v <= states[state].size(); v++) {
          const vq_phx_check* node = v == 0 ? root : states[state][v - 1];
          size_t at = (size_t)slot_of[node] * t->symbols + symbol;
          for (uint32_t k = pass_at[at]; k < pass_at[at + 1]; k++) {
            const vq_phx_check* child = passing[k];
            checks++;
            if (child->rule) group.push_back(child->rule);
            if (child->child_count) made.push_back(child);
          }
        }
        phx_step step = {0, (uint32_t)t->grabs.size(), 0};
        group_keep(group, &t->grabs);
        step.grab_count = (uint32_t)(t->grabs.size() - step.grab_at);
        /* The newest pin comes first. */
        std::reverse(made.begin(), made.end());
        auto found = ids.find(made);
        if (found == ids.end()) {
          found = ids.emplace(made, (uint32_t)states.size()).first;
          states.push_back(made);
        }
        step.next = found->second;
        t->steps.push_back(step);
      }
    }
    /* The scan table stands at the pins of one start only, so it can be
    ** made where the step table grows too large; a table without either
    ** is none. */
    if (!stepped) {
      t->steps.clear();
      t->grabs.clear();
    }
    scan_make(t, root, holder, pass);
    /* Without twins a step keeps at most its strongest grab. */
    if (stepped && t->depth && states.size() < PHX_SCAN_NO_RULE) {
      t->flat.resize(t->steps.size());
      t->flat_rows = t->steps.size() < PHX_FLAT_UNREAD;
      for (size_t i = 0; i < t->steps.size(); i++) {
        const phx_step& step = t->steps[i];
        assert(step.grab_count <= 1);
        uint16_t rule = step.grab_count ? (uint16_t)t->grabs[step.grab_at]->order : PHX_SCAN_NO_RULE;
        uint32_t next = t->flat_rows ? step.next * t->symbols : step.next;
        t->flat[i] = phx_scan_step{(uint16_t)next, rule};
      }
    }
    if (!stepped && !t->depth) {
      delete t;
      return NULL;
    }
  } catch (const std::bad_alloc&) {
    delete t;
    return NULL;
  }
  return t;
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

/* The capacity a full stack of capacity grows to: doubled, at most
** VQ_PHX_STACK_LIMIT. Growing by a fixed step would copy the stack over
** and over as a rewinding rule set fills it up to the limit. */
static inline uint32_t stack_grown(uint32_t capacity) {
  uint32_t grown = capacity < 32 ? 64 : capacity * 2;
  return grown > VQ_PHX_STACK_LIMIT ? VQ_PHX_STACK_LIMIT : grown;
}

/* Pushes a letter, doubling the room when full. 0, or -1 when the stack
** cannot grow (memory, or VQ_PHX_STACK_LIMIT reached). */
static inline int push(vq_phx_stack* s, uint32_t v) {
  if (s->count == s->capacity) {
    if (s->capacity >= VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
    uint32_t capacity = stack_grown(s->capacity);
    uint32_t* grown = (uint32_t*)realloc(s->items, (size_t)capacity * sizeof *grown);
    if (!grown) return VQ_E_GENERIC;
    s->items = grown;
    s->capacity = capacity;
  }
  s->items[s->count++] = v;
  return 0;
}

/* Room for n more elements on a stack, grown as push grows it. 0, or -1
** when the stack cannot hold them (memory, or VQ_PHX_STACK_LIMIT), where n
** pushes one by one would have failed too. */
static inline int stack_room(vq_phx_stack* s, uint32_t n) {
  if ((uint64_t)s->count + n <= s->capacity) return 0;
  if ((uint64_t)s->count + n > VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
  uint32_t capacity = s->capacity;
  while (capacity < s->count + n) capacity = stack_grown(capacity);
  uint32_t* grown = (uint32_t*)realloc(s->items, (size_t)capacity * sizeof *grown);
  if (!grown) return VQ_E_GENERIC;
  s->items = grown;
  s->capacity = capacity;
  return 0;
}

static int ref_push(vq_phx_ref_stack* s, const vq_phx_raw_rule* v) {
  if (s->count == s->capacity) {
    if (s->capacity >= VQ_PHX_STACK_LIMIT) return VQ_E_GENERIC;
    uint32_t capacity = stack_grown(s->capacity);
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

/* ---- the scan area ------------------------------------------------------------ */

/* A grab of a scan run: the strongest rule (its order) of the matches from
** one start that end at position end of the input stack. */
typedef struct phx_scan_grab {
  uint32_t end;
  uint32_t rule;
} phx_scan_grab;

/* Positions are indexes of the input stack (0 the bottom, read last); the
** starts are the positions at or below the top, each the first letter of
** the matches the run would begin there. Per start: ext, the lowest
** position after whose reading one of its matches still stands at a pin
** (the start + 1 when none does after its own letter), and its grabs,
** grabs[grab_at[start] .. grab_at[start + 1]). Per position: best, the
** order of the strongest grab ending there from any start, and alive, the
** starts whose matches stand at a pin after it (standing is 1 where alive
** is not 0, so that the last position where none stands is one memrchr).
** link is, per position, the nearest position below it whose best is
** stronger (for a position without a grab, the nearest below with one),
** or -1: from the top down, the links give the grabs that are stronger
** than every grab above them, among which the choice falls. */
struct vq_phx_scan_area {
  uint32_t capacity;
  uint32_t* symbol; /* per position, the table symbol of its letter */
  int32_t* ext;
  uint32_t* grab_at;
  uint32_t* best;
  int32_t* link;
  int32_t* records;  /* the links of a window, from its top down */
  int32_t dirty;     /* the lowest position whose best changed since the links were made */
  uint16_t* alive;
  uint8_t* standing;
  phx_scan_grab* grabs;
  uint32_t grab_count;
  uint32_t grab_capacity;
};

static void scan_area_free(vq_phx_scan_area* a) {
  if (!a) return;
  free(a->symbol);
  free(a->ext);
  free(a->grab_at);
  free(a->best);
  free(a->link);
  free(a->records);
  free(a->alive);
  free(a->standing);
  free(a->grabs);
  free(a);
}

/* Grows an array to capacity elements; it stays as it was on failure. */
template <typename T>
static bool array_grow(T** items, uint32_t capacity) {
  T* grown = (T*)realloc((void*)*items, (size_t)capacity * sizeof(T));
  if (grown) *items = grown;
  return grown != NULL;
}

/* Room for positions 0 to need - 1 (and grab_at[need]). 0 or -1. */
static int scan_area_reserve(vq_phx_scan_area* a, uint32_t need) {
  if (need < a->capacity) return 0;
  uint64_t capacity = a->capacity ? a->capacity : 64;
  while (capacity <= need) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  uint32_t c = (uint32_t)capacity;
  /* Every array is tried, so that the capacity holds for all of them. */
  bool grown = array_grow(&a->symbol, c) & array_grow(&a->ext, c) & array_grow(&a->grab_at, c) &
               array_grow(&a->best, c) & array_grow(&a->link, c) & array_grow(&a->records, c) &
               array_grow(&a->alive, c) & array_grow(&a->standing, c);
  if (!grown) return VQ_E_GENERIC;
  a->capacity = c;
  return 0;
}

/* Room for more grabs. 0 or -1. */
static int scan_grabs_reserve(vq_phx_scan_area* a, uint64_t more) {
  if (a->grab_capacity - a->grab_count >= more) return 0;
  uint64_t capacity = a->grab_capacity ? a->grab_capacity : 256;
  while (capacity - a->grab_count < more) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  phx_scan_grab* grown = (phx_scan_grab*)realloc(a->grabs, (size_t)capacity * sizeof *grown);
  if (!grown) return VQ_E_GENERIC;
  a->grabs = grown;
  a->grab_capacity = (uint32_t)capacity;
  return 0;
}

/* ---- the flat area ------------------------------------------------------------ */

/* Texts of at most this many letters and markers are short (see
** flat_run). */
#define PHX_FLAT_SHORT 48u

/* What a run that reads a text once along the steps keeps per position of
** the input stack (0 the bottom, read last): the table symbol of its
** letter, set when the letter is pushed; the state the run stood at after
** reading it the last time (PHX_FLAT_UNREAD before) and the order of the
** strongest rule grabbed at that reading (PHX_SCAN_NO_RULE for none). The
** steps from there on make a chain that ends at end, the first position at
** or below it after which no pin stands (or 0); stronger is the first
** position below it on that chain whose grab is stronger than its own, or
** -1 (both kept in runs over long texts only). */
typedef struct phx_flat_pos {
  uint32_t symbol;
  uint16_t state;
  uint16_t grab;
  int32_t end;
  int32_t stronger;
} phx_flat_pos;

/* A record of a window: where its grab ends, and the grab. */
typedef struct phx_flat_record {
  int32_t at;
  uint32_t grab;
} phx_flat_record;

struct vq_phx_flat_area {
  uint32_t capacity; /* positions */
  phx_flat_pos* pos;
  /* A window's grabs that are stronger than every grab read before them,
  ** in the order read. */
  phx_flat_record* records;
};

static void flat_area_free(vq_phx_flat_area* a) {
  if (!a) return;
  free(a->pos);
  free(a->records);
  free(a);
}

/* Room for positions 0 to need - 1. 0 or -1. */
static int flat_area_reserve(vq_phx_flat_area* a, uint64_t need) {
  if (need <= a->capacity) return 0;
  uint64_t capacity = a->capacity ? a->capacity : 64;
  while (capacity < need) capacity *= 2;
  if (capacity > UINT32_MAX) return VQ_E_GENERIC;
  phx_flat_pos* pos = (phx_flat_pos*)realloc(a->pos, (size_t)capacity * sizeof *pos);
  if (pos) a->pos = pos;
  phx_flat_record* records =
      (phx_flat_record*)realloc(a->records, (size_t)capacity * sizeof *records);
  if (records) a->records = records;
  if (!pos || !records) return VQ_E_GENERIC;
  a->capacity = (uint32_t)capacity;
  return 0;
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
  scan_area_free(ctx->scan);
  flat_area_free(ctx->flat);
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
    if (push(&ctx->input, ctx->pending.items[i - 1]) < 0) return VQ_E_GENERIC;
  return 0;
}

/* What the loop carries from step to step. */
typedef struct phx_run {
  vq_session* h;
  const vq_rezizuz* lib;
  vq_rezizuz_context* ctx;
  int tracing;
  int64_t budget; /* rewinds left */
  uint32_t state; /* with a step table: the state the run stands at */
  /* With a step table: its parts, read at every step. */
  const vq_phx_table* table;
  const phx_step* steps;
  const vq_phx_raw_rule* const* grabs;
  /* The input holds ASCII letters and the word markers only. */
  bool ascii;
} phx_run;

static const char PHX_RUN_FN[] = "phx_internal_execute";

/* Records a grab of rule ending at pending index top. 0 or -1. */
static inline int grab_add(vq_rezizuz_context* ctx, const vq_phx_raw_rule* rule, uint32_t top) {
  if (ref_push(&ctx->grabs, rule) < 0 || push(&ctx->grab_ends, top) < 0) return VQ_E_GENERIC;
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
        if (other != UINT32_MAX && check_passes(letter, &node->children[other]) &&
            positive(&node->children[other]) < 0)
          return VQ_E_GENERIC;
      }
    } else {
      for (uint32_t k = 0; k < node->child_count; k++) {
        const vq_phx_check* child = &node->children[k];
        if (!(tracing ? vqi_phx_do_check(h, letter, child) : check_passes(letter, child)))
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
  const phx_step* step = &run->steps[(size_t)run->state * t->symbols + table_symbol(t, letter)];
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
    if (push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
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
    if (emit_letter(ctx, r, i - 1, start, &l) && push(&ctx->input, l) < 0) return VQ_E_GENERIC;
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
      if (emit_letter(ctx, r, i, start, &l) && push(&ctx->output, l) < 0) return VQ_E_GENERIC;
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
      if (push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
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
  return push(&ctx->input, VQ_PHX_BOW) < 0 ? VQ_E_GENERIC : 0;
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
    if (stack_room(&ctx->choice, ctx->grabs.count) < 0) return VQ_E_GENERIC;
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
    if (push(&ctx->output, ctx->pending.items[i]) < 0) return VQ_E_GENERIC;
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

/* Whether a rule applied over a table run puts BOW back onto the input, as
** apply_reset_bow decides: a rule that consumed nothing but the
** beginning-of-word marker at first costs a rewind, and puts none when
** none is left. */
static inline int reset_bow_due(phx_run* run, const phx_scan_rule* rule, uint32_t first) {
  if (!(rule->flags & VQ_PHX_FLAG_RESET_BOW)) return 0;
  int only_bow = rule->split == 1 && first == VQ_PHX_BOW;
  if (!only_bow) return 1;
  if (run->budget <= 0) return 0;
  run->budget--;
  return 1;
}

/* ---- the scan run ----------------------------------------------------------------- */

/* Adds the positions from from up to the top of the input (letters just
** pushed) as starts, in rising order: per start, its grabs and ext read
** along the scan table, and what they add to best and alive. 0 or -1. */
static int scan_add(phx_run* run, vq_phx_scan_area* a, int32_t from) {
  const int32_t top = (int32_t)run->ctx->input.count - 1;
  if (top < from) return 0;
  const vq_phx_table* t = run->table;
  /* A walk takes at most depth steps; each writes a grab, kept when a
  ** rule matched. */
  if (scan_area_reserve(a, (uint32_t)top + 1) < 0 ||
      scan_grabs_reserve(a, (uint64_t)(top - from + 1) * (t->depth + 1)) < 0)
    return VQ_E_GENERIC;
  const uint32_t* items = run->ctx->input.items;
  const phx_scan_step* scan = t->scan.data();
  const uint32_t symbols = t->symbols;
  uint32_t* symbol = a->symbol;
  uint32_t* best = a->best;
  uint16_t* alive = a->alive;
  uint8_t* standing = a->standing;
  int32_t* exts = a->ext;
  uint32_t* grab_at = a->grab_at;
  phx_scan_grab* grabs = a->grabs;
  for (int32_t p = from; p <= top; p++) {
    symbol[p] = table_symbol(t, items[p]);
    best[p] = PHX_NO_RULE;
    alive[p] = 0;
    standing[p] = 0;
  }
  uint32_t count = a->grab_count;
  int32_t dirty = std::min(a->dirty, from);
  for (int32_t p = from; p <= top; p++) {
    const uint32_t at = count;
    grab_at[p] = at;
    uint32_t row = symbols; /* the root's */
    int32_t ext;
    for (int32_t j = p;; j--) {
      phx_scan_step step = scan[row + symbol[j]];
      uint32_t rule = step.rule == PHX_SCAN_NO_RULE ? PHX_NO_RULE : step.rule;
      grabs[count] = phx_scan_grab{(uint32_t)j, rule};
      count += rule != PHX_NO_RULE;
      best[j] = std::min(best[j], rule);
      row = (uint32_t)step.next * symbols;
      if (row == 0 || j == 0) {
        ext = row ? j : j + 1;
        break;
      }
    }
    if (count > at) dirty = std::min(dirty, (int32_t)grabs[count - 1].end);
    exts[p] = ext;
    for (int32_t k = ext; k <= p; k++) {
      alive[k]++;
      standing[k] = 1;
    }
  }
  a->grab_count = count;
  a->dirty = dirty;
  return 0;
}

/* Makes the links from the lowest changed position up to the top. */
static void scan_link(vq_phx_scan_area* a, int32_t top) {
  const uint32_t* best = a->best;
  int32_t* link = a->link;
  for (int32_t e = a->dirty; e <= top; e++) {
    int32_t c = e - 1;
    while (c >= 0 && best[c] >= best[e]) c = link[c];
    link[e] = c;
  }
  a->dirty = INT32_MAX;
}

/* Takes the starts above keep (up to old_top) away: the positions at or
** below keep lose what those starts added to alive and to best. */
static void scan_drop(vq_phx_scan_area* a, int32_t keep, int32_t old_top) {
  uint16_t* alive = a->alive;
  uint8_t* standing = a->standing;
  const int32_t* ext = a->ext;
  const uint32_t* grab_at = a->grab_at;
  const phx_scan_grab* grabs = a->grabs;
  const uint32_t count = a->grab_count;
  int32_t lowest = keep + 1; /* the lowest end of a grab taken away */
  for (int32_t i = keep + 1; i <= old_top; i++) {
    for (int32_t k = ext[i]; k <= keep; k++) standing[k] = --alive[k] != 0;
    uint32_t last = i < old_top ? grab_at[i + 1] : count;
    for (uint32_t g = grab_at[i]; g < last; g++) lowest = std::min(lowest, (int32_t)grabs[g].end);
  }
  const uint32_t kept = grab_at[keep + 1];
  a->grab_count = kept;
  if (lowest > keep) return;
  if (lowest < a->dirty) a->dirty = lowest;
  /* The grabs ending at lowest or above come from starts at or above it. */
  uint32_t* best = a->best;
  for (int32_t e = lowest; e <= keep; e++) best[e] = PHX_NO_RULE;
  for (uint32_t g = grab_at[lowest]; g < kept; g++) {
    const phx_scan_grab grab = grabs[g];
    if ((int32_t)grab.end >= lowest) best[grab.end] = std::min(best[grab.end], grab.rule);
  }
}

/* The grab the choice among grabs takes in a window whose records (the
** links from its first grab down to its bottom) are records[0 .. n - 1]:
** the strongest rule; when a grab ends before it begins, the choice is
** made again among the grabs that do (see find_priority_grab). With every
** rule of an order of its own, the strongest grab ending at a position is
** the only one there that can be chosen, and of two grabs of one rule the
** first read is; the strongest grab above a position is then the lowest
** record above it. Gives the rule's order and *start, the position of its
** first letter. */
static uint32_t scan_choose_records(const vq_phx_table* t, const vq_phx_scan_area* a, uint32_t n,
                                    int32_t* start) {
  const int32_t* records = a->records;
  int32_t first = records[0];
  uint32_t i = n - 1;
  for (;;) {
    uint32_t m = a->best[records[i]];
    *start = records[i] + t->by_order[m].checks - 1;
    if (first <= *start) return m;
    while (records[i] <= *start) i--;
  }
}

/* Positions the scan area keeps room for between runs (and four times as
** many grabs). */
#define PHX_SCAN_KEEP 65536u

/* Windows of at most this many letters are chosen in by reading their
** grabs, without the links. */
#define PHX_SCAN_SHORT 32

/* The same choice in the window from the top r down to k, whose first grab
** ends at first, read position by position. */
static uint32_t scan_choose_short(const vq_phx_table* t, const vq_phx_scan_area* a, int32_t r,
                                  int32_t k, int32_t first, int32_t* start) {
  const uint32_t* best = a->best;
  int32_t lo = k;
  for (;;) {
    uint32_t m = PHX_NO_RULE;
    int32_t end = -1;
    for (int32_t e = r; e >= lo; e--)
      if (best[e] < m) {
        m = best[e];
        end = e;
      }
    *start = end + t->by_order[m].checks - 1;
    if (first <= *start) return m;
    lo = *start + 1;
  }
}

/* The rewrite loop over a scan table. It gives what the loop over the step
** table gives, without reading a letter again: a window is the letters
** from the top to the first position after which no match that began in
** the window stands, its grabs are those of its starts, and a letter
** pushed back keeps its position, so that what its start found holds. 0
** or -1. */
static int scan_run(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (!ctx->scan) {
    ctx->scan = (vq_phx_scan_area*)calloc(1, sizeof *ctx->scan);
    if (!ctx->scan) return VQ_E_GENERIC;
  }
  vq_phx_scan_area* a = ctx->scan;
  a->grab_count = 0;
  a->dirty = INT32_MAX;
  if (scan_add(run, a, 0) < 0) return VQ_E_GENERIC;
  vq_phx_stack* in = &ctx->input;
  while (in->count) {
    int32_t r = (int32_t)in->count - 1;
    int32_t k = r;
    while (k >= 0 && k > r - 16 && a->standing[k]) k--;
    if (k >= 0 && a->standing[k]) {
      const void* none = memrchr(a->standing, 0, (size_t)k + 1);
      k = none ? (int32_t)((const uint8_t*)none - a->standing) : 0;
    }
    if (k < 0) k = 0;
    uint32_t held = 0;
    int32_t first = r;
    if (r - k < PHX_SCAN_SHORT) {
      while (first >= k && a->best[first] == PHX_NO_RULE) first--;
      held = first >= k;
    } else {
      if (a->dirty <= r) scan_link(a, r);
      for (int32_t c = a->best[r] != PHX_NO_RULE ? r : a->link[r]; c >= k; c = a->link[c])
        a->records[held++] = c;
    }
    if (held == 0) {
      /* No rule matched: the window is written as it is. No match of its
      ** starts reaches below it. */
      for (int32_t i = r; i >= k; i--)
        if (push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
      in->count = (uint32_t)k;
      a->grab_count = a->grab_at[k];
      continue;
    }
    int32_t start = 0;
    uint32_t order = r - k < PHX_SCAN_SHORT
                         ? scan_choose_short(run->table, a, r, k, first, &start)
                         : scan_choose_records(run->table, a, held, &start);
    const phx_scan_rule* rule = &run->table->by_order[order];
    const uint32_t* emit = run->table->emits.data() + rule->emit_at;
    for (int32_t i = r; i > start; i--)
      if (push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
    assert(rule->split >= 1);
    int32_t keep = start - rule->split; /* the positions read again */
    /* The emit list's letters, a copy at i being the letter at start - i
    ** when it is in the window. */
    uint32_t letters[VQ_PHX_MAX_LETTERS + 8];
    const int32_t room = (int32_t)(sizeof letters / sizeof *letters);
    int32_t n = 0;
    for (int32_t i = 0; i < rule->emit_count && n < room; i++) {
      uint32_t e = emit[i];
      if (e != VQ_PHX_COPY)
        letters[n++] = e;
      else if (start - i >= k)
        letters[n++] = in->items[start - i];
    }
    int rewind = (rule->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0;
    if (rewind) {
      run->budget--;
    } else if (!(rule->flags & VQ_PHX_FLAG_IGNORE)) {
      for (int32_t i = 0; i < n; i++)
        if (push(&ctx->output, letters[i]) < 0) return VQ_E_GENERIC;
    } else {
      for (int32_t i = start; i > keep; i--)
        if (push(&ctx->output, in->items[i]) < 0) return VQ_E_GENERIC;
    }
    const int bow = reset_bow_due(run, rule, in->items[start]);
    in->count = (uint32_t)(keep + 1);
    scan_drop(a, keep, r);
    if (rewind)
      for (int32_t i = n; i > 0; i--)
        if (push(in, letters[i - 1]) < 0) return VQ_E_GENERIC;
    if (bow && push(in, VQ_PHX_BOW) < 0) return VQ_E_GENERIC;
    if (scan_add(run, a, keep + 1) < 0) return VQ_E_GENERIC;
  }
  return 0;
}

/* ---- the flat run ----------------------------------------------------------------- */

/* Pushes letters[n - 1] .. letters[0] onto the input of a flat run, so
** that letters[0] is read next; the new positions are unread. 0 or -1. */
static int flat_push(phx_run* run, vq_phx_flat_area* a, const uint32_t* letters, int32_t n) {
  vq_phx_stack* in = &run->ctx->input;
  if (n <= 0) return 0;
  if (stack_room(in, (uint32_t)n) < 0 || flat_area_reserve(a, (uint64_t)in->count + n) < 0)
    return VQ_E_GENERIC;
  for (int32_t i = n; i > 0; i--) {
    uint32_t l = letters[i - 1];
    a->pos[in->count] = phx_flat_pos{table_symbol(run->table, l), PHX_FLAT_UNREAD, 0, 0, -1};
    in->items[in->count++] = l;
  }
  return 0;
}

/* The rewrite loop along the flattened steps of a library without twins.
** It gives what the loop over the step table gives, reading each letter
** again only until the run stands where it stood the last time it read
** that letter: a window starts at no pin at the top of the input, and a
** letter below a rule that applies keeps its position, so once the state
** after a letter is the one kept there, every later step of the window is
** the one kept too (the state a step reaches, its grab and whether it
** ends the window follow from the state before it and the letter). A
** window ends where no pin stands, or at the bottom; its grabs are then
** the kept ones, at most one per letter. The choice among them (see
** find_priority_grab) takes the strongest grab; when a grab ends before it
** begins, the choice is made again among the grabs that do. With every
** rule of an order of its own, the strongest grab ending at a letter is
** the only one there that can be chosen, and of two grabs of one rule the
** first read is, so the choice falls among the records: the grabs
** stronger than every grab read before them. 0 or -1. */
template <bool kRows>
static int flat_run(phx_run* run) {
  vq_rezizuz_context* ctx = run->ctx;
  if (!ctx->flat) {
    ctx->flat = (vq_phx_flat_area*)calloc(1, sizeof *ctx->flat);
    if (!ctx->flat) return VQ_E_GENERIC;
  }
  vq_phx_flat_area* a = ctx->flat;
  const vq_phx_table* t = run->table;
  const phx_scan_step* flat = t->flat.data();
  const phx_scan_rule* by_order = t->by_order.data();
  const uint32_t symbols = t->symbols;
  vq_phx_stack* in = &ctx->input;
  vq_phx_stack* out = &ctx->output;
  if (flat_area_reserve(a, in->count) < 0) return VQ_E_GENERIC;
  /* Windows of short texts are short: their kept steps are read one by
  ** one. A long text keeps the links of its chains, so that a window's
  ** kept steps cost a jump per record. */
  const bool linked = in->count > PHX_FLAT_SHORT;
  if (run->ascii && !linked) {
    /* A short run reads end and stronger nowhere, and the symbol of an
    ** ASCII letter or a marker is chosen without a branch. */
    const uint32_t bow = t->symbol_bow, eow = t->symbol_eow;
    for (uint32_t p = 0; p < in->count; p++) {
      const uint32_t l = in->items[p];
      const uint32_t marker = l == VQ_PHX_BOW ? bow : eow;
      a->pos[p].symbol = l < 256 ? t->low[l & 0xFF] : marker;
      a->pos[p].state = PHX_FLAT_UNREAD;
      a->pos[p].grab = 0;
    }
  } else {
    for (uint32_t p = 0; p < in->count; p++)
      a->pos[p] = phx_flat_pos{table_symbol(t, in->items[p]), PHX_FLAT_UNREAD, 0, 0, -1};
  }
  while (in->count) {
    const int32_t r = (int32_t)in->count - 1;
    phx_flat_pos* pos = a->pos;
    phx_flat_record* records = a->records;
    uint32_t strongest = PHX_SCAN_NO_RULE, held = 0;
    uint32_t state = 0;
    bool kept = false;
    int32_t k = r;
    /* The letters read again, up to where the run stands as it stood. */
    for (;; k--) {
      phx_flat_pos* q = &pos[k];
      /* The step is read as one word and kept as it is (state, grab), so
      ** that the next state is a plain load away from the one before. */
      const phx_scan_step* at = &flat[(kRows ? state : (size_t)state * symbols) + q->symbol];
      const uint32_t next = at->next;
      const uint32_t rule = at->rule;
      kept = q->state == next;
      static_assert(sizeof *at == 2 * sizeof q->state && offsetof(phx_flat_pos, grab) ==
                        offsetof(phx_flat_pos, state) + sizeof q->state,
                    "a step and a kept step share their layout");
      memcpy(&q->state, at, sizeof *at);
      state = next;
      /* A record, without a branch that the data decides. */
      records[held] = phx_flat_record{k, rule};
      held += rule < strongest;
      strongest = std::min<uint32_t>(strongest, rule);
      if (kept || state == 0 || k == 0) break;
    }
    const int32_t read = k; /* the lowest position read */
    if (state != 0 && k != 0 && linked) {
      /* The kept steps: their records through the links to stronger
      ** grabs, since a position no stronger than the strongest so far
      ** passes over every position up to its link. */
      const int32_t end = pos[k - 1].end;
      for (int32_t c = k - 1; c >= end; c = pos[c].stronger)
        if (pos[c].grab < strongest) {
          strongest = pos[c].grab;
          records[held++] = phx_flat_record{c, pos[c].grab};
        }
      k = end;
    } else if (state != 0 && k != 0) {
      /* The kept steps one by one, in a short text. */
      for (k--;; k--) {
        const phx_flat_pos q = pos[k];
        records[held] = phx_flat_record{k, q.grab};
        held += q.grab < strongest;
        strongest = std::min<uint32_t>(strongest, q.grab);
        if (q.state == 0 || k == 0) break;
      }
    }
    /* The chain of the positions read, from the lowest up. */
    for (int32_t e = read; linked && e <= r; e++) {
      phx_flat_pos* q = &pos[e];
      if (q->state == 0 || e == 0) {
        q->end = e;
        q->stronger = -1;
        continue;
      }
      const int32_t end = pos[e - 1].end;
      int32_t c = e - 1;
      while (c >= end && pos[c].grab >= q->grab) c = pos[c].stronger;
      q->end = end;
      q->stronger = c >= end ? c : -1;
    }
    if (held == 0) {
      /* No rule matched: the window is written as it is. */
      if (stack_room(out, (uint32_t)(r - k + 1)) < 0) return VQ_E_GENERIC;
      for (int32_t i = r; i >= k; i--) out->items[out->count++] = in->items[i];
      in->count = (uint32_t)k;
      continue;
    }
    /* The choice among the records, from the strongest. */
    uint32_t order;
    int32_t start;
    for (uint32_t i = held - 1;;) {
      order = records[i].grab;
      start = records[i].at + by_order[order].checks - 1;
      if (records[0].at <= start) break;
      while (records[i].at <= start) i--;
    }
    const phx_scan_rule* rule = &by_order[order];
    /* Without twins an emit list holds no copies: its letters go out or
    ** back as they are. */
    const uint32_t* letters = t->emits.data() + rule->emit_at;
    const int32_t n = rule->emit_count;
    assert(rule->split >= 1);
    const int32_t keep = start - rule->split; /* the positions read again */
    const int rewind = (rule->flags & VQ_PHX_FLAG_REWIND) && run->budget > 0;
    const int ignore = !rewind && (rule->flags & VQ_PHX_FLAG_IGNORE);
    /* The letters before the match, then the replacement or, for an
    ** ignoring rule, the matched letters unchanged. */
    uint32_t written =
        (uint32_t)(r - start) + (rewind ? 0 : ignore ? (uint32_t)(start - keep) : (uint32_t)n);
    if (stack_room(out, written) < 0) return VQ_E_GENERIC;
    uint32_t* o = out->items + out->count;
    /* Up to four letters go as four, without a loop whose length the data
    ** decides, where the stack has room past them (emit lists are padded). */
    const bool wide = out->capacity - out->count >= written + 4;
    if (wide && r - start <= 4 && r >= 3) {
      const uint32_t* from = in->items + r - 3;
      o[0] = from[3];
      o[1] = from[2];
      o[2] = from[1];
      o[3] = from[0];
      o += r - start;
    } else {
      for (int32_t i = r; i > start; i--) *o++ = in->items[i];
    }
    if (rewind) {
      run->budget--;
    } else if (!ignore && wide && n <= 4) {
      memcpy(o, letters, 4 * sizeof *o);
      o += n;
    } else if (!ignore) {
      for (int32_t i = 0; i < n; i++) *o++ = letters[i];
    } else {
      for (int32_t i = start; i > keep; i--) *o++ = in->items[i];
    }
    out->count = (uint32_t)(o - out->items);
    const int bow = reset_bow_due(run, rule, in->items[start]);
    in->count = (uint32_t)(keep + 1);
    if (rewind && flat_push(run, a, letters, n) < 0) return VQ_E_GENERIC;
    if (bow) {
      static const uint32_t bow_marker[1] = {VQ_PHX_BOW};
      if (flat_push(run, a, bow_marker, 1) < 0) return VQ_E_GENERIC;
    }
  }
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
    int rc = lib->table->flat_rows ? flat_run<true>(&run) : flat_run<false>(&run);
    if (ctx->flat && ctx->flat->capacity > PHX_SCAN_KEEP) {
      flat_area_free(ctx->flat);
      ctx->flat = NULL;
    }
    if (rc < 0) return VQ_E_GENERIC;
  } else if (runs & VQ_PHX_RUN_SCAN) {
    int rc = scan_run(&run);
    /* Arrays grown by a text that rewound far past its length go, so that
    ** one such run does not hold their memory for the life of the handle. */
    if (ctx->scan &&
        (ctx->scan->capacity > PHX_SCAN_KEEP || ctx->scan->grab_capacity > 4 * PHX_SCAN_KEEP)) {
      scan_area_free(ctx->scan);
      ctx->scan = NULL;
    }
    if (rc < 0) return VQ_E_GENERIC;
  }
  while (ctx->input.count) {
    uint32_t letter = ctx->input.items[--ctx->input.count];
    if (run.tracing)
      vqi_trace(h, 0, VQ_MODULE, PHX_RUN_FN, "--Incoming letter-->'%c'", printable(letter));
    if (push(&ctx->pending, letter) < 0) return VQ_E_GENERIC;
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
  int rc = stack_room(&ctx->input, 3 * n);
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
