/*
** Every user of regular expressions in the engine (regex libraries, chopper
** rules, the chop, name filters) compiles and runs its patterns here, so the
** resource limits and the locale's casing of patterns hold alike everywhere.
**
** This file implements the regular-expression rule of the engine over
** PCRE2: storing a rule's texts, compiling it (UTF mode, then the JIT
** compiler), running it under fixed resource limits with the engine's
** 30-int offset vector, and freeing it. It also holds the pattern rewrite
** that gives case-insensitive patterns Turkish casing of the dotted and
** dotless I in Turkish locales. See vqi_regex.h for the rules this module
** keeps.
**
** Tested by ../libraries/regex_rule_test.cc.
*/
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <assert.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "vqi_error.h"
#include "vqi_regex.h"
#include "vqi_trace.h"
#include "vqi_util.h"

static const char VQ_MODULE[] = "tmregx_rule";

/* Room for the compiler's error text. */
#define VQ_REGEX_ERROR_TEXT_SIZE 256
/* Deepest group nesting the Turkish rewrite follows; deeper patterns are
** compiled as written (the compiler refuses them anyway). */
#define VQ_REGEX_REWRITE_MAX_NESTING 256

/* ======================================================================
** Turkish casing of I: the pattern rewrite
*/

/* The replacements of the four letters inside a case-insensitive scope. */
static const char TURKISH_DOTTED[] = "(?-i:[i\xC4\xB0])";  /* i, U+0130 */
static const char TURKISH_DOTLESS[] = "(?-i:[I\xC4\xB1])"; /* I, U+0131 */

namespace {

/* A growing output text. */
struct rewrite_buffer {
  char* data;
  size_t length;
  size_t capacity;
  int failed; /* 1 once an allocation failed */
};

/* Option state of one group level of the pattern. */
struct rewrite_scope {
  uint8_t caseless;
  uint8_t extended;
};

/* The whole state of one rewrite. */
struct rewrite_state {
  const char* p; /* next byte of the pattern */
  rewrite_buffer out;
  rewrite_scope now;
  rewrite_scope saved[VQ_REGEX_REWRITE_MAX_NESTING];
  uint32_t depth;
  int too_deep; /* 1 when the nesting passed the limit */
  int changed;  /* 1 once a letter was replaced */
};

}  // namespace

/* Appends n bytes to the buffer; on a failed allocation the buffer is
** marked failed and later appends do nothing. */
static void buffer_append(rewrite_buffer* b, const char* bytes, size_t n) {
  if (b->failed || n == 0) return;
  if (b->length + n + 1 > b->capacity) {
    size_t want = b->capacity ? b->capacity : 64;
    while (want < b->length + n + 1) {
      if (want > SIZE_MAX / 2) {
        b->failed = 1;
        return;
      }
      want *= 2;
    }
    char* grown = static_cast<char*>(realloc(b->data, want));
    if (!grown) {
      b->failed = 1;
      return;
    }
    b->data = grown;
    b->capacity = want;
  }
  memcpy(b->data + b->length, bytes, n);
  b->length += n;
  b->data[b->length] = '\0';
}

/* Bytes of the UTF-8 character that starts at p (1 for a stray byte),
** never reaching past the terminator. */
static size_t utf8_char_size(const char* p) {
  unsigned char lead = (unsigned char)p[0];
  size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : lead < 0xF8 ? 4 : 1;
  for (size_t i = 1; i < n; i++)
    if (p[i] == '\0') return i;
  return n;
}

/* Copies one character of the pattern to the output. */
static void copy_char(rewrite_state* s) {
  if (*s->p == '\0') return;
  size_t n = utf8_char_size(s->p);
  buffer_append(&s->out, s->p, n);
  s->p += n;
}

/* Copies the pattern up to and including the first `stop` byte (or to its
** end when there is none). */
static void copy_through(rewrite_state* s, char stop) {
  const char* end = strchr(s->p, stop);
  size_t n = end ? (size_t)(end - s->p) + 1 : strlen(s->p);
  buffer_append(&s->out, s->p, n);
  s->p += n;
}

/* Copies n bytes of the pattern (fewer when it ends sooner). */
static void copy_bytes(rewrite_state* s, size_t n) {
  size_t have = strnlen(s->p, n);
  buffer_append(&s->out, s->p, have);
  s->p += have;
}

/* When the pattern at p holds one of the four letters, its replacement and
** its byte count; else null. */
static const char* turkish_letter(const char* p, size_t* size) {
  unsigned char c = (unsigned char)p[0];
  *size = 1;
  if (c == 'i') return TURKISH_DOTTED;
  if (c == 'I') return TURKISH_DOTLESS;
  if (c == 0xC4 && (unsigned char)p[1] == 0xB0) {
    *size = 2;
    return TURKISH_DOTTED;
  }
  if (c == 0xC4 && (unsigned char)p[1] == 0xB1) {
    *size = 2;
    return TURKISH_DOTLESS;
  }
  return NULL;
}

/* Opens a group level: its options start as the enclosing ones. */
static void scope_push(rewrite_state* s) {
  if (s->depth >= VQ_REGEX_REWRITE_MAX_NESTING) {
    s->too_deep = 1;
    return;
  }
  s->saved[s->depth++] = s->now;
}

/* Closes a group level: the enclosing options come back. A ')' without
** its '(' keeps the options (the compiler refuses the pattern anyway). */
static void scope_pop(rewrite_state* s) {
  if (s->depth > 0) s->now = s->saved[--s->depth];
}

/* Applies an option text such as "i", "-i", "^x", "im-sx" to the options. */
static void scope_apply_flags(rewrite_scope* scope, const char* flags, size_t n) {
  int unset = 0;
  for (size_t i = 0; i < n; i++) {
    switch (flags[i]) {
      case '^':
        scope->caseless = 0;
        scope->extended = 0;
        break;
      case '-':
        unset = 1;
        break;
      case 'i':
        scope->caseless = unset ? 0 : 1;
        break;
      case 'x':
        scope->extended = unset ? 0 : 1;
        break;
      default:
        break;
    }
  }
}

/* An escape sequence outside a class: copied as it is; \Q starts quoting.
** Returns 1 when quoting started. */
static int rewrite_escape(rewrite_state* s) {
  assert(*s->p == '\\');
  char next = s->p[1];
  if (next == '\0') {
    copy_bytes(s, 1);
    return 0;
  }
  if (next == 'Q') {
    copy_bytes(s, 2);
    return 1;
  }
  copy_bytes(s, 1); /* the backslash */
  if (next == 'c') {
    copy_bytes(s, 1);
    copy_char(s); /* \ci is control-I, not a letter */
  } else if (strchr("xoNpPgku", next) && s->p[1] == '{') {
    copy_through(s, '}');
  } else if ((next == 'g' || next == 'k') && (s->p[1] == '<' || s->p[1] == '\'')) {
    char stop = s->p[1] == '<' ? '>' : '\'';
    copy_bytes(s, 2);
    copy_through(s, stop);
  } else if (next == 'p' || next == 'P') {
    copy_bytes(s, 1);
    copy_char(s); /* one-letter property, \pL */
  } else {
    copy_char(s);
  }
  return 0;
}

/* A character class, copied as it is from its '[' to its ']'. */
static void rewrite_class(rewrite_state* s) {
  assert(*s->p == '[');
  copy_bytes(s, 1);
  if (*s->p == '^') copy_bytes(s, 1);
  if (*s->p == ']') copy_bytes(s, 1); /* a leading ']' is a member */
  while (*s->p != '\0' && *s->p != ']') {
    if (s->p[0] == '\\' && s->p[1] == 'Q') {
      const char* end = strstr(s->p + 2, "\\E");
      copy_bytes(s, end ? (size_t)(end - s->p) + 2 : strlen(s->p));
    } else if (s->p[0] == '\\') {
      copy_bytes(s, 1);
      copy_char(s);
    } else if (s->p[0] == '[' && (s->p[1] == ':' || s->p[1] == '.' || s->p[1] == '=')) {
      char closing[3] = {s->p[1], ']', '\0'};
      const char* end = strstr(s->p + 2, closing);
      copy_bytes(s, end ? (size_t)(end - s->p) + 2 : 1);
    } else {
      copy_char(s);
    }
  }
  if (*s->p == ']') copy_bytes(s, 1);
}

/* A callout "(?C...)": its argument may be a delimited text holding ')'. */
static void rewrite_callout(rewrite_state* s) {
  copy_bytes(s, 3); /* "(?C" */
  char open = *s->p;
  const char* delimiters = "`'\"^%#${";
  if (open != '\0' && strchr(delimiters, open)) {
    char close = open == '{' ? '}' : open;
    copy_bytes(s, 1);
    for (;;) {
      if (*s->p == '\0') return;
      if (*s->p == close && s->p[1] == close) {
        copy_bytes(s, 2); /* a doubled delimiter stands for itself */
        continue;
      }
      if (*s->p == close) {
        copy_bytes(s, 1);
        break;
      }
      copy_char(s);
    }
  }
  copy_through(s, ')');
}

/* A '(' with what follows it: groups open a level (with their own option
** letters), option settings change the current level, and references,
** comments, verbs and callouts are copied as they are. */
static void rewrite_paren(rewrite_state* s) {
  const char* p = s->p;
  assert(*p == '(');
  if (p[1] == '*') {
    /* (*pla: ...) and the other lower-case alpha assertions are groups;
    ** upper-case names are verbs and start options, copied whole. */
    const char* q = p + 2;
    int lower = 1;
    while ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '_') {
      if (*q >= 'A' && *q <= 'Z') lower = 0;
      q++;
    }
    if (q > p + 2 && *q == ':' && lower) {
      copy_bytes(s, (size_t)(q - p) + 1);
      scope_push(s);
    } else {
      copy_through(s, ')');
    }
    return;
  }
  if (p[1] != '?') {
    copy_bytes(s, 1);
    scope_push(s);
    return;
  }
  char c = p[2];
  if (c == '#') {
    copy_through(s, ')');
  } else if (c == ':' || c == '|' || c == '>' || c == '=' || c == '!' || c == '*') {
    copy_bytes(s, 3);
    scope_push(s);
  } else if (c == '<') {
    if (p[3] == '=' || p[3] == '!' || p[3] == '*') {
      copy_bytes(s, 4);
    } else {
      copy_through(s, '>'); /* (?<name> */
    }
    scope_push(s);
  } else if (c == '\'') {
    copy_bytes(s, 3);
    copy_through(s, '\''); /* (?'name' */
    scope_push(s);
  } else if (c == 'P') {
    if (p[3] == '<') {
      copy_through(s, '>'); /* (?P<name> */
      scope_push(s);
    } else {
      copy_through(s, ')'); /* (?P=name) and (?P>name) */
    }
  } else if (c == 'C') {
    rewrite_callout(s);
  } else if (c == '(') {
    /* A conditional group: the condition is an assertion (a group of its
    ** own, handled by the main loop) or a reference copied whole. */
    copy_bytes(s, 2);
    scope_push(s);
    if (s->p[1] != '?' && s->p[1] != '*') copy_through(s, ')');
  } else if (c == '&' || c == 'R' || (c >= '0' && c <= '9') ||
             ((c == '+' || c == '-') && p[3] >= '0' && p[3] <= '9')) {
    copy_through(s, ')'); /* recursion and subroutine calls */
  } else {
    const char* q = p + 2;
    while ((*q >= 'a' && *q <= 'z') || (*q >= 'A' && *q <= 'Z') || *q == '^' || *q == '-') q++;
    if (*q == ')') {
      scope_apply_flags(&s->now, p + 2, (size_t)(q - (p + 2)));
      copy_bytes(s, (size_t)(q - p) + 1);
    } else if (*q == ':') {
      scope_push(s);
      scope_apply_flags(&s->now, p + 2, (size_t)(q - (p + 2)));
      copy_bytes(s, (size_t)(q - p) + 1);
    } else {
      /* Not a construct the compiler knows: keep the levels balanced. */
      copy_bytes(s, 2);
      scope_push(s);
    }
  }
}

/*
** Rewrites the four Turkish I letters of the case-insensitive scopes of
** pattern (see vqi_regex.h). Returns 1 with *out a heap text owned by the
** caller when anything was replaced; 0 with *out null when the pattern is
** to be compiled as written; -600 when memory ran out.
*/
static int turkish_rewrite(const char* pattern, char** out) {
  *out = NULL;
  rewrite_state* s = static_cast<rewrite_state*>(calloc(1, sizeof(rewrite_state)));
  if (!s) return VQ_E_MEMORY;
  s->p = pattern;
  int quoting = 0; /* inside \Q...\E */
  while (*s->p != '\0' && !s->out.failed && !s->too_deep) {
    const char* p = s->p;
    size_t size = 0;
    const char* replacement = s->now.caseless ? turkish_letter(p, &size) : NULL;
    if (quoting) {
      if (p[0] == '\\' && p[1] == 'E') {
        copy_bytes(s, 2);
        quoting = 0;
      } else if (replacement) {
        buffer_append(&s->out, "\\E", 2);
        buffer_append(&s->out, replacement, strlen(replacement));
        buffer_append(&s->out, "\\Q", 2);
        s->p += size;
        s->changed = 1;
      } else {
        copy_char(s);
      }
      continue;
    }
    switch (*p) {
      case '\\':
        quoting = rewrite_escape(s);
        break;
      case '[':
        rewrite_class(s);
        break;
      case '(':
        rewrite_paren(s);
        break;
      case ')':
        copy_bytes(s, 1);
        scope_pop(s);
        break;
      case '#':
        if (s->now.extended)
          copy_through(s, '\n');
        else
          copy_bytes(s, 1);
        break;
      default:
        if (replacement) {
          buffer_append(&s->out, replacement, strlen(replacement));
          s->p += size;
          s->changed = 1;
        } else {
          copy_char(s);
        }
        break;
    }
  }
  int rc = 0;
  if (s->out.failed) {
    rc = VQ_E_MEMORY;
  } else if (s->changed && !s->too_deep) {
    *out = s->out.data;
    s->out.data = NULL;
    rc = 1;
  }
  free(s->out.data);
  free(s);
  return rc;
}

/* 1 when the handle's current locale gets Turkish casing of I. */
static int locale_is_turkish(const vq_session* h) {
  if (!h) return 0;
  int32_t code = h->current_locale;
  return code == VQ_LOCALE_CODE_TR || code == VQ_LOCALE_CODE_TRTUR || code == VQ_LOCALE_CODE_L5;
}

/* ======================================================================
** Match resources
*/

/* The one match context with the engine's limits, made on first use and
** never changed afterwards, so every thread may use it. Null only when it
** could not be made. */
static pcre2_match_context* shared_match_context(void) {
  static pcre2_match_context* context = [] {
    pcre2_match_context* made = pcre2_match_context_create(NULL);
    if (made) {
      pcre2_set_match_limit(made, VQ_REGEX_MATCH_LIMIT);
      pcre2_set_depth_limit(made, VQ_REGEX_DEPTH_LIMIT);
      pcre2_set_heap_limit(made, VQ_REGEX_HEAP_LIMIT_KIB);
    }
    return made;
  }();
  return context;
}

namespace {
/* Match data of VQ_REGEX_PAIRS pairs kept per thread: a match never calls
** back into the engine, so one per thread serves every call. */
struct thread_match_data {
  pcre2_match_data* data = nullptr;
  ~thread_match_data() {
    if (data) pcre2_match_data_free(data);
  }
};
thread_local thread_match_data thread_data;
/* The same, read without the guard of a thread-local object that has a
** destructor. */
thread_local pcre2_match_data* thread_data_fast = nullptr;
}  // namespace

/* The PCRE2 match options of the engine's exec options. */
static uint32_t exec_options(uint32_t options) {
  uint32_t result = 0;
  if (options & VQ_REGEX_EXEC_ANCHORED) result |= PCRE2_ANCHORED;
  if (options & VQ_REGEX_EXEC_NOTEMPTY) result |= PCRE2_NOTEMPTY;
  if (options & VQ_REGEX_EXEC_NOTEMPTY_ATSTART) result |= PCRE2_NOTEMPTY_ATSTART;
  if (options & VQ_REGEX_EXEC_NO_JIT) result |= PCRE2_NO_JIT;
  if (options & VQ_REGEX_EXEC_NO_UTF_CHECK) result |= PCRE2_NO_UTF_CHECK;
  return result;
}

/* The name of the limit behind a match result, or null for any other. */
static const char* limit_name(int rc) {
  switch (rc) {
    case PCRE2_ERROR_MATCHLIMIT:
      return "match";
    case PCRE2_ERROR_DEPTHLIMIT:
      return "depth";
    case PCRE2_ERROR_HEAPLIMIT:
      return "heap";
    case PCRE2_ERROR_JIT_STACKLIMIT:
      return "JIT stack";
    default:
      return NULL;
  }
}

/* ======================================================================
** The rule services
*/

/*
** Stores copies of the three texts in the rule; see vqi_regex.h. On failure
** the rule is left with null texts and no compiled form.
*/
int vqi_regexlib_rule_init(vq_session* h, vq_regexlib_rule* rule, const char* regex,
                           const char* substitution, const char* notes, uint32_t options) {
  (void)h;
  if (!rule) return VQ_E_ARG;
  memset(rule, 0, sizeof *rule);
  rule->options = options;
  rule->encoding = VQ_REGEX_ENCODING_NONE;
  if (!regex || regex[0] == '\0') return VQ_E_ARG;
  rule->regex = vqi_strdup(regex);
  rule->substitution = vqi_strdup(substitution ? substitution : "");
  rule->notes = vqi_strdup(notes ? notes : "");
  if (!rule->regex || !rule->substitution || !rule->notes) {
    vqi_regexlib_rule_texts_free(rule);
    return VQ_E_MEMORY;
  }
  return VQ_OK;
}

/*
** Compiles the rule's regex in UTF mode and the further compile options
** (with the Turkish rewrite in the Turkish locales) and JIT-compiles it;
** see vqi_regex.h.
*/
static int compile_with(vq_session* h, vq_regexlib_rule* rule, uint32_t extra) {
  if (!rule || !rule->regex || rule->regex[0] == '\0') return VQ_E_ARG;
  if (rule->code) pcre2_code_free(reinterpret_cast<pcre2_code*>(rule->code));
  rule->code = NULL;
  rule->jit = 0;

  char* rewritten = NULL;
  if (locale_is_turkish(h)) {
    int rc = turkish_rewrite(rule->regex, &rewritten);
    if (rc < 0) return rc;
  }
  int error = 0;
  PCRE2_SIZE offset = 0;
  pcre2_code* code = NULL;
  if (rewritten) {
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rewritten), PCRE2_ZERO_TERMINATED,
                         PCRE2_UTF | extra, &error, &offset, NULL);
    if (!code && VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, "vqi_regexlib_compile",
                "Turkish form '%s' of '%s' does not compile; compiling it as written", rewritten,
                rule->regex);
    free(rewritten);
  }
  if (!code)
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(rule->regex), PCRE2_ZERO_TERMINATED,
                         PCRE2_UTF | extra, &error, &offset, NULL);
  if (!code) {
    if (error == PCRE2_ERROR_HEAP_FAILED) return VQ_E_MEMORY;
    PCRE2_UCHAR text[VQ_REGEX_ERROR_TEXT_SIZE];
    if (pcre2_get_error_message(error, text, sizeof text) == PCRE2_ERROR_BADDATA)
      vqi_strlcpy(reinterpret_cast<char*>(text), "unknown error", sizeof text);
    uint32_t at = offset > UINT32_MAX ? UINT32_MAX : (uint32_t)offset;
    return VQI_ERROR(h, VQ_E_REGEX, VQ_MSG_REGEX_COMPILE, rule->regex,
                     reinterpret_cast<const char*>(text), (unsigned)at);
  }

  /* The study step: JIT compilation; the interpreter serves when it fails. */
  int jit = pcre2_jit_compile(code, PCRE2_JIT_COMPLETE);
  rule->jit = jit == 0 ? 1 : 0;
  if (jit != 0 && VQI_TRACING(h))
    vqi_trace(h, 0, VQ_MODULE, "vqi_regexlib_compile",
              "JIT compilation of '%s' failed (%d); the interpreter runs it", rule->regex, jit);
  rule->code = reinterpret_cast<struct pcre2_real_code_8*>(code);
  return VQ_OK;
}

int vqi_regexlib_compile(vq_session* h, vq_regexlib_rule* rule) {
  return compile_with(h, rule, 0);
}

int vqi_regexlib_compile_anchored(vq_session* h, vq_regexlib_rule* rule) {
  return compile_with(h, rule, PCRE2_ANCHORED);
}

/* The engine's match data of this thread; none when memory runs out. */
static pcre2_match_data* engine_match_data(void) {
  pcre2_match_data* data = thread_data_fast;
  if (!data) {
    if (!thread_data.data) thread_data.data = pcre2_match_data_create(VQ_REGEX_PAIRS, NULL);
    data = thread_data_fast = thread_data.data;
  }
  return data;
}

/* Whether a match with these PCRE2 options may go straight into the rule's
** compiled code: a JIT-compiled rule over a text known to be well-formed,
** which pcre2_match would reach after checks that hold here (the offset is
** checked before), and the JIT takes these options as pcre2_match would. */
static const uint32_t jit_options = PCRE2_NOTEMPTY | PCRE2_NOTEMPTY_ATSTART;
static bool straight_in(const vq_regexlib_rule* rule, uint32_t match_options) {
  return rule->jit && (match_options & PCRE2_NO_UTF_CHECK) &&
         (match_options & ~(PCRE2_NO_UTF_CHECK | jit_options)) == 0;
}

/* One match of the rule from start, into ovector's pairs; PCRE2's code. */
static int run_match(vq_session* h, const vq_regexlib_rule* rule, pcre2_match_data* data,
                     pcre2_match_context* context, uint32_t match_options, bool straight,
                     const char* text, size_t size, int32_t start, int* ovector, uint32_t pairs) {
  const pcre2_code* code = reinterpret_cast<const pcre2_code*>(rule->code);
  PCRE2_SPTR subject = reinterpret_cast<PCRE2_SPTR>(text);
  int rc;
  if (straight)
    rc = pcre2_jit_match(code, subject, size, (PCRE2_SIZE)start, match_options & jit_options, data,
                         context);
  else
    rc = pcre2_match(code, subject, size, (PCRE2_SIZE)start, match_options, data, context);
  if (rc == PCRE2_ERROR_JIT_STACKLIMIT)
    rc = pcre2_match(code, subject, size, (PCRE2_SIZE)start, match_options | PCRE2_NO_JIT, data,
                     context);
  if (pairs == 0 && rc > 0) rc = 0; /* even group 0 does not fit */

  if (rc < 0) {
    const char* limit = limit_name(rc);
    if (limit && VQI_TRACING(h))
      vqi_trace(h, 0, VQ_MODULE, "vqi_regexlib_exec",
                "Match of '%s' stopped at the %s limit (rc = %d); counted as no match",
                rule->regex, limit, rc);
  }

  if (ovector && rc >= 0 && pairs > 0) {
    /* -1 for every pair (the engine's ten in one go), then the pairs the
    ** match set. */
    const PCRE2_SIZE* offsets = pcre2_get_ovector_pointer(data);
    uint32_t set = rc == 0 || (uint32_t)rc > pairs ? pairs : (uint32_t)rc;
    if (pairs == VQ_REGEX_PAIRS) {
      for (int k = 0; k < 2 * VQ_REGEX_PAIRS; k++) ovector[k] = -1;
    } else {
      for (uint32_t k = set; k < pairs; k++) ovector[2 * k] = ovector[2 * k + 1] = -1;
    }
    for (uint32_t i = 0; i < set; i++) {
      const bool unset = offsets[2 * i] == PCRE2_UNSET;
      ovector[2 * i] = unset ? -1 : (int)offsets[2 * i];
      ovector[2 * i + 1] = unset ? -1 : (int)offsets[2 * i + 1];
    }
  }
  return rc;
}

/*
** Runs the compiled rule on the text; see vqi_regex.h for the vector rule
** and the limits.
*/
int vqi_regexlib_exec(vq_session* h, const vq_regexlib_rule* rule, const char* text,
                      int32_t length, int32_t start, int* ovector, int ovector_size,
                      int* rc_out, uint32_t options) {
  if (!rule || !rule->code || !text) {
    if (rc_out) *rc_out = PCRE2_ERROR_NOMATCH;
    return 0;
  }
  size_t size = length < 0 ? strlen(text) : (size_t)length;
  if (start < 0 || (size_t)start > size || size > (size_t)INT_MAX) {
    if (rc_out) *rc_out = PCRE2_ERROR_BADOFFSET;
    return 0;
  }

  /* A given vector of n ints holds n / 3 pairs; without one the engine's
  ** ten pairs decide whether the groups fit. */
  uint32_t pairs = VQ_REGEX_PAIRS;
  if (ovector) pairs = ovector_size >= 3 ? (uint32_t)(ovector_size / 3) : 0;
  const bool own_data = pairs != VQ_REGEX_PAIRS;
  pcre2_match_data* data =
      own_data ? pcre2_match_data_create(pairs ? pairs : 1, NULL) : engine_match_data();
  pcre2_match_context* context = shared_match_context();
  if (!data || !context) {
    if (own_data && data) pcre2_match_data_free(data);
    if (rc_out) *rc_out = PCRE2_ERROR_NOMEMORY;
    return 0;
  }
  const uint32_t match_options = exec_options(options);
  int rc = run_match(h, rule, data, context, match_options, straight_in(rule, match_options), text,
                     size, start, ovector, pairs);
  if (own_data) pcre2_match_data_free(data);
  if (rc_out) *rc_out = rc;
  return rc > 0 ? 1 : 0;
}

int vqi_regexlib_matcher_ready(vq_regexlib_matcher* m, const vq_regexlib_rule* rule,
                               uint32_t options, int* rc_out) {
  m->rule = rule;
  if (!rule || !rule->code) {
    if (rc_out) *rc_out = PCRE2_ERROR_NOMATCH;
    return 0;
  }
  m->data = engine_match_data();
  m->context = shared_match_context();
  if (!m->data || !m->context) {
    if (rc_out) *rc_out = PCRE2_ERROR_NOMEMORY;
    return 0;
  }
  m->options = exec_options(options);
  m->straight = straight_in(rule, m->options);
  return 1;
}

int vqi_regexlib_matcher_exec(vq_session* h, const vq_regexlib_matcher* m, const char* text,
                              size_t size, int32_t start, int* ovector, int* rc_out) {
  if (!text || start < 0 || (size_t)start > size || size > (size_t)INT_MAX) {
    if (rc_out) *rc_out = text ? PCRE2_ERROR_BADOFFSET : PCRE2_ERROR_NOMATCH;
    return 0;
  }
  int rc = run_match(h, m->rule, m->data, m->context, m->options, m->straight, text, size, start,
                     ovector, VQ_REGEX_PAIRS);
  if (rc_out) *rc_out = rc;
  return rc > 0 ? 1 : 0;
}

/* Frees the rule's texts and compiled form; see vqi_regex.h. */
int vqi_regexlib_rule_texts_free(vq_regexlib_rule* rule) {
  if (!rule) return VQ_OK;
  free(rule->regex);
  free(rule->substitution);
  free(rule->notes);
  rule->regex = rule->substitution = rule->notes = NULL;
  if (rule->code) pcre2_code_free(reinterpret_cast<pcre2_code*>(rule->code));
  rule->code = NULL;
  rule->jit = 0;
  return VQ_OK;
}

int vqi_regexlib_rule_free(vq_regexlib_rule* rule) { return vqi_regexlib_rule_texts_free(rule); }
