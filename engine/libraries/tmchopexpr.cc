/*
** The prerequisite expression language of chopper rules: a rule is tried
** only where its prerequisite, an expression over the flags that earlier
** rules set (names joined by "&", "|", "!" and parentheses), holds. This
** module checks an expression's syntax, with the position of the first
** fault for the editor, and compiles it into the postfix program the chop
** evaluates on a small stack (tmchop.cc), registering the flag names it
** uses. Split from the rule editing of tmchoprl.cc so the language can be
** read and changed on its own. Tested by chop_rules_test.cc and the
** fuzz_chop_prereq target.
*/
#include <assert.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_chop.h"
#include "vqi_rc.h"
#include "vqi_util.h"

/* Token kinds, numbered as the program's element types. */
enum { T_START = 0, T_AND = 1, T_OR = 2, T_NOT = 3, T_CLOSE = 4, T_OPEN = 5, T_NAME = 6,
       T_COMMA = 7, T_END = 8 };

typedef struct expr_token {
  int kind;
  size_t start;   /* byte offset */
  size_t length;  /* bytes */
} expr_token;

static int is_blank(char c) { return c == ' ' || c == '\t'; }
static int is_special(char c) { return c && strchr("!&(),|", c) != NULL; }

/* The token at or after *at; *at moves past it. */
static expr_token next_token(const char* text, size_t* at) {
  size_t i = *at;
  while (is_blank(text[i])) i++;
  expr_token t = {T_END, i, 0};
  char c = text[i];
  if (c == 0) {
    *at = i;
    return t;
  }
  t.length = 1;
  switch (c) {
    case '&': t.kind = T_AND; break;
    case '|': t.kind = T_OR; break;
    case '!': t.kind = T_NOT; break;
    case '(': t.kind = T_OPEN; break;
    case ')': t.kind = T_CLOSE; break;
    case ',': t.kind = T_COMMA; break;
    default: {
      size_t j = i;
      while (text[j] && !is_blank(text[j]) && !is_special(text[j])) j++;
      t.kind = T_NAME;
      t.length = j - i;
    }
  }
  *at = i + t.length;
  return t;
}

/* Characters (code points) of text[0..bytes). */
static uint32_t char_count(const char* text, size_t bytes) {
  uint32_t n = 0;
  for (size_t i = 0; i < bytes; i++)
    if (((unsigned char)text[i] & 0xC0) != 0x80) n++;
  return n;
}

/* 1 when token kind may follow previous. */
static int may_follow(int kind, int previous) {
  switch (kind) {
    case T_AND:
    case T_OR:
    case T_CLOSE:
      return previous == T_CLOSE || previous == T_NAME;
    case T_NOT:
      return previous == T_START || previous == T_AND || previous == T_OR || previous == T_OPEN;
    case T_OPEN:
      return previous != T_NAME;
    case T_NAME:
      return previous == T_START || previous == T_AND || previous == T_OR ||
             previous == T_NOT || previous == T_OPEN;
    default:
      return 0;
  }
}

/*
** The syntax check of a prerequisite expression: 0, or -803 with *message
** 757 (a token that may not follow the one before), 754 (a ")" without its
** "("), 756 (a ",") or 755 (a "(" open at the end) and *position, 1 plus
** the characters up to the end of the last accepted token.
*/
int vqi_chopper_expr_check(const char* text, int32_t* message, uint32_t* position) {
  *message = 0;
  *position = 0;
  if (!text) return 0;
  size_t at = 0, accepted_end = 0;
  int previous = T_START;
  int32_t depth = 0;
  for (;;) {
    expr_token t = next_token(text, &at);
    if (t.kind == T_END) break;
    int32_t failure = 0;
    if (t.kind == T_COMMA)
      failure = VQ_MSG_CHOP_EXPR_COMMA;
    else if (!may_follow(t.kind, previous))
      failure = VQ_MSG_CHOP_EXPR_TOKEN;
    else if (t.kind == T_CLOSE && depth == 0)
      failure = VQ_MSG_CHOP_EXPR_CLOSE;
    if (failure) {
      *message = failure;
      *position = 1 + char_count(text, accepted_end);
      return VQ_E_REGEX;
    }
    if (t.kind == T_OPEN) depth++;
    if (t.kind == T_CLOSE) depth--;
    previous = t.kind;
    accepted_end = t.start + t.length;
  }
  if (depth > 0) {
    *message = VQ_MSG_CHOP_EXPR_OPEN;
    *position = 1 + char_count(text, accepted_end);
    return VQ_E_REGEX;
  }
  return 0;
}

/* Input and stack precedences by token kind (index = kind 0..6). */
static const int kInputPrec[7] = {0, 3, 3, 4, 2, 9, 9};
static const int kStackPrec[7] = {0, 3, 3, 4, 9, 2, 9};

/* Appends one element to a growing program. 0 or -600. */
static int program_append(vq_chopper_prereq_op** program, uint32_t* count, uint32_t* capacity,
                          uint32_t type, int32_t value) {
  if (*count == *capacity) {
    uint32_t grown = *capacity ? *capacity * 2 : 8;
    vq_chopper_prereq_op* p =
        (vq_chopper_prereq_op*)realloc(*program, (size_t)grown * sizeof *p);
    if (!p) return VQ_E_MEMORY;
    *program = p;
    *capacity = grown;
  }
  (*program)[*count].type = type;
  (*program)[*count].value = value;
  (*count)++;
  return 0;
}

/*
** Compiles text by operator precedence into a heap postfix program (a
** ")" closes its own "(" and is not kept pending; *program none and
** *count 0 for an empty expression), turning flag
** names into ids of table. -601 beyond 31 pending entries, -803 for a ","
** (nothing recorded), -600, or the flag table's failure; on failure
** nothing is handed out.
*/
int vqi_chopper_expr_compile(vq_session* h, const vq_chopper* chopper,
                             vq_chopper_flag_table* table, const char* text,
                             vq_chopper_prereq_op** program, uint32_t* count) {
  *program = NULL;
  *count = 0;
  if (!text) return 0;
  struct {
    int kind;
    int32_t value;
  } stack[VQ_CHOP_PENDING_MAX + 1];
  uint32_t top = 0; /* stack[0] is the bottom mark */
  stack[0].kind = T_START;
  stack[0].value = -1;
  vq_chopper_prereq_op* out = NULL;
  uint32_t n = 0, capacity = 0;
  size_t at = 0;
  int rc = 0;
  for (;;) {
    expr_token t = next_token(text, &at);
    if (t.kind == T_END) break;
    if (t.kind == T_COMMA) {
      rc = VQ_E_REGEX;
      break;
    }
    int32_t value = -1;
    if (t.kind == T_NAME) {
      char name[VQ_CHOP_FLAG_NAME_MAX + 1];
      vqi_chopper_flag_name_cut(name, text + t.start, t.length);
      uint32_t id = 0;
      rc = vqi_chopper_flag_id_make(h, chopper, table, name, &id);
      if (rc < 0) break;
      value = (int32_t)id;
    }
    /* A ")" pops down to its own "(" and goes with it: popping on past
    ** it would take the operators of the enclosing group out of order. */
    int matched = 0;
    while (top > 0 && kInputPrec[t.kind] <= kStackPrec[stack[top].kind]) {
      int k = stack[top].kind;
      if (k != T_OPEN && k != T_CLOSE) {
        rc = program_append(&out, &n, &capacity, (uint32_t)k, stack[top].value);
        if (rc < 0) break;
      }
      top--;
      if (k == T_OPEN && t.kind == T_CLOSE) {
        matched = 1;
        break;
      }
    }
    if (rc < 0) break;
    if (matched) continue;
    if (top + 1 > VQ_CHOP_PENDING_MAX) {
      rc = VQ_E_DEPTH;
      break;
    }
    top++;
    stack[top].kind = t.kind;
    stack[top].value = value;
  }
  while (rc >= 0 && top > 0) {
    int k = stack[top].kind;
    if (k != T_OPEN && k != T_CLOSE) rc = program_append(&out, &n, &capacity, (uint32_t)k,
                                                         stack[top].value);
    top--;
  }
  if (rc < 0) {
    free(out);
    return rc;
  }
  *program = out;
  *count = n;
  return 0;
}
